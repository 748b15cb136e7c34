#include "Pngfiltw.h"

namespace imageio {

void WritePNGStream(TStream&, dib::Dib&, TIOParamsVals&, TProgressRec& progress)
{
    progress.Fail(kPNGWriteError);
}

} // namespace imageio
