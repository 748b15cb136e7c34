/*
 * Installs the codecs, then sets the factory that makes a TIEMetafile on each call.
 */
#include "Iecoders.h"

#include "Iemetafile.h"
#include "Imageio.h"

#include <memory>

namespace imageio {

void IEInstallCoders()
{
    IEInstallCodecs();
    gIEMetafileRendererFactory = [] { return std::unique_ptr<TIEMetafileRenderer>(std::make_unique<TIEMetafile>()); };
}

} // namespace imageio
