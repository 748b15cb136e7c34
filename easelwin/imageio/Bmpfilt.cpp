#include "Bmpfilt.h"

namespace imageio {

int BMPReadStream(TStream&, dib::Dib&, int64_t, bool, TIOParamsVals&, TProgressRec& progress)
{
    progress.Fail("BMP reading is not ready");
    return 0;
}

void BMPWriteStream(TStream&, dib::Dib&, TIOParamsVals&, TProgressRec& progress)
{
    progress.Fail("BMP writing is not ready");
}

bool IsBMPStream(TStream& stream)
{
    uint16_t word = 0;
    const int64_t start = stream.Position();
    const bool yes = stream.Size() > 14 && stream.ReadU16(word) && word == 0x4D42;
    stream.Seek(start);
    return yes;
}

} // namespace imageio
