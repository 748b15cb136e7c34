// TIFF reader over arbitrary bytes: every page, parameters only and in full,
// and page deletion, must stay inside their buffers and end.
#include "Giflzw.h"
#include "Tiffilt.h"
#include "Tiflzw.h"

#include <cstddef>
#include <cstdint>

using namespace imageio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int page = 0; page < 2; ++page) {
        for (bool paramsOnly : {true, false}) {
            TMemoryStream stream(data, size);
            TIOParamsVals params;
            params.TIFF_LZWDecompFunc = TIFFLZWDecompress;
            params.TIFF_ImageIndex = page;
            bool abort = false;
            TProgressRec progress;
            progress.AbortFlag = &abort;
            dib::Dib bitmap;
            int count = 0;
            TIFFReadStream(bitmap, stream, count, &params, progress, paramsOnly);
        }
    }
    TMemoryStream copy(data, size);
    _DeleteTIFFImStream(copy, 0);
    return 0;
}
