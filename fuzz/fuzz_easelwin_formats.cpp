// Easelwin's PCX, TGA, JPEG, ICO and CUR readers and the metafile renderer
// on the same bytes: the first byte picks the reader.
#include "Icofilt.h"
#include "Iemetafile.h"
#include "Ietgafil.h"
#include "Imageio.h"
#include "Jpegfilt.h"
#include "Pcxfilter.h"

#include <cstddef>
#include <cstdint>

// Sends the bytes after the selector to one of six readers, chosen by the first byte modulo 6.
// Five share one stream, bitmap and parameter set; the metafile case takes its own copy of the
// bytes. Results are ignored, as only the decoding itself is exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    using namespace imageio;
    // Set before any reader runs; the value is 4,194,304.
    imageio::gIEMaxPixels = 4 << 20;
    const unsigned which = data[0] % 6;
    TMemoryStream stream(data + 1, size - 1);
    dib::Dib bitmap;
    TIOParamsVals params;
    bool abort = false;
    TProgressRec progress;
    progress.AbortFlag = &abort;
    switch (which) {
    case 0: ReadPcxStream(stream, bitmap, 0, false, params, progress); break;
    // The check's answer is ignored, so the reader also meets data the check would reject.
    case 1: TryTGA(stream); ReadTGAStream(stream, bitmap, 0, false, params, progress); break;
    case 2: ReadJPegStream(stream, bitmap, 0, false, params, progress); break;
    case 3: ICOTryStream(stream); ICOReadStream(stream, bitmap, 0, false, params, progress); break;
    case 4: CURTryStream(stream); CURReadStream(stream, bitmap, 0, false, params, progress); break;
    default: {
        TIEMetafile metafile;
        int width = 0, height = 0;
        bool enhanced = false;
        if (metafile.LoadFromBytes(std::vector<uint8_t>(data + 1, data + size), width, height, enhanced)) {
            // Draws at a fixed size, whatever width and height the metafile reported.
            bitmap.Create(64, 48, 24);
            metafile.Draw(bitmap);
        }
        break;
    }
    }
    return 0;
}
