// Start-up wiring of the picture file layer: the GIF and TIFF codecs and the
// LZW coders they call through the default hooks. Without this call GIF
// cannot be read or written and LZW TIFF files cannot be read.
#pragma once

namespace imageio {
void IEInstallCoders();
}
