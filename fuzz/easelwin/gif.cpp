// GIF reader over arbitrary bytes, with the multi-image operations that walk
// outside files: deleting an image and adding the loop extension.
#include "Giffilter.h"
#include "Giflzw.h"

#include <cstddef>
#include <cstdint>

using namespace imageio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int image = 0; image < 2; ++image) {
        for (bool paramsOnly : {true, false}) {
            TMemoryStream stream(data, size);
            TIOParamsVals params;
            params.GIF_LZWDecompFunc = GIFLZWDecompress;
            params.GIF_ImageIndex = image;
            bool abort = false;
            TProgressRec progress;
            progress.AbortFlag = &abort;
            dib::Dib bitmap;
            int count = 0;
            ReadGifStream(stream, bitmap, count, params, progress, paramsOnly);
        }
    }
    std::vector<uint8_t> file(data, data + size);
    int kept = 0;
    GifDeleteImage(file, 0, kept);
    GifCheckAnimate(file);
    GifMakeAnimate(file, 0, 10, 10);
    return 0;
}
