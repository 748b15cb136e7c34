// Packed bitmaps from outside: a ".bmp" file, the clipboard's packed form
// and the tagged archive record, then the picture section reading the same
// bytes as a file. Whatever is accepted must draw and map without reading
// past its block.
#include "FuzzSupport.h"
#include "DibSection.h"
#include "PackedDib.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace {

void Exercise(const controls::CDib& dib)
{
    if (dib.Empty())
        return;
    const QImage image = dib.CreateBitmap();
    if (image.isNull())
        __builtin_trap();
    // Small pictures are also mapped onto a parallelogram.
    if (dib.GetWidth() <= 64 && dib.GetHeight() > 0 && dib.GetHeight() <= 64) {
        controls::CDib out, mask;
        int x = 0, y = 0;
        dib.Transform(0, 0, 20, 5, 3, 17, 23, 22, out, mask, x, y);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    controls::CDib dib;
    dib.ReadBmpBytes(data, size);
    Exercise(dib);

    controls::CDib packed;
    packed.FromPackedDIB(data, size);
    Exercise(packed);

    controls::CArchive ar(data, size);
    controls::CDib record;
    record.Serialize(ar);
    Exercise(record);

    const fuzzsupport::TempFile file(data, size, ".bmp");
    controls::CDIBSection section;
    if (section.Load(file.Name()))
        section.ToImage();
    return 0;
}
