// Data that reaches an annotation library through the clipboard or a drop:
// the first byte picks the format the rest arrives under (a whole item,
// text, a ".bmp", a picture in any format Qt reads). Whatever becomes an item
// must go out again and come back as the same item; the rest read as a whole
// item also goes out, block by block, as a copy or drag would offer it.
#include "CatWnd.h"
#include "CatalogueOb.h"

#include <QByteArray>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kFormats[] = {
    controls::CCatalogueOb::kClipboardFormat,
    "text/plain",
    "image/bmp",
    "application/x-qt-image",
};

// The blocks a pasted item keeps: never the library's own record.
size_t KeptBlocks(const controls::CCatalogueOb& item)
{
    size_t n = 0;
    for (const auto& block : item.Blocks())
        n += block.name != controls::CCatalogueOb::kPropertyBlock;
    return n;
}

void RoundTrip(const controls::CCatalogueOb& item)
{
    QMimeData out;
    controls::CCatWnd::OfferItem(item, out);
    std::string error;
    auto back = controls::CCatWnd::ItemFromData(out, 32, error);
    if (!back || back->GetName() != item.GetName() || back->Blocks().size() != KeptBlocks(item))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QMimeData in;
    in.setData(kFormats[data[0] % std::size(kFormats)],
               QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    std::string error;
    if (auto item = controls::CCatWnd::ItemFromData(in, 32, error))
        RoundTrip(*item);
    if (auto item = controls::CCatalogueOb::FromStream(data + 1, size - 1, error))
        RoundTrip(*item);
    return 0;
}
