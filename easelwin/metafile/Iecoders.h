// Start-up wiring of the whole picture file layer: the codecs
// (IEInstallCodecs, Imageio.h) and the metafile renderer, which draws with
// Qt. Without this call metafiles cannot be imported.
#pragma once

namespace imageio {
void IEInstallCoders();
}
