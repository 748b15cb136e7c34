/*
 * Points the four default LZW hooks of GIF and TIFF at this library's coders, then installs both
 * picture codecs.
 */
#include "Iecoders.h"

#include "Giffilter.h"
#include "Giflzw.h"
#include "Imageio.h"
#include "Tiffilt.h"
#include "Tiflzw.h"

namespace imageio {

void IEInstallCoders()
{
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    DefGIF_LZWCOMPFUNC = GIFLZWCompress;
    DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
    DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    InstallGIFCodec();
    InstallTIFFCodec();
}

} // namespace imageio
