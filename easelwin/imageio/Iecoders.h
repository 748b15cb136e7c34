// Start-up wiring of the picture file layer: the GIF and TIFF codecs and the
// LZW coders they call through the default hooks, and the metafile renderer.
// Without this call GIF cannot be read or written, LZW TIFF files cannot be
// read and metafiles cannot be imported.
#pragma once

namespace imageio {
// Everything, the metafile renderer (drawn with Qt) included.
void IEInstallCoders();
// The codecs and coders alone, for programs that do without Qt.
void IEInstallCodecs();
}
