#include "Pngfilt.h"

namespace imageio {

void ReadPNGStream(TStream&, dib::Dib&, TIOParamsVals&, TProgressRec& progress, bool)
{
    progress.Fail("PNG reading is not ready");
}

bool IsPNGStream(TStream&)
{
    return false;
}

} // namespace imageio
