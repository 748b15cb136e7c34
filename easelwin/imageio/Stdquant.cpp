#include "Stdquant.h"

namespace imageio {

struct TMedianCutState {
    int dummy = 0;
};

void TMedianCutDeleter::operator()(TMedianCutState* state) const
{
    delete state;
}

TMedianCutHandle CreateMedianCutQuantizer(const dib::Dib&, TRGB*, int, int, int* made)
{
    if (made)
        *made = 0;
    return TMedianCutHandle(new TMedianCutState);
}

int MedianCutFindIndex(const TMedianCutState&, TRGB)
{
    return 0;
}

void FreeMedianCutQuantizer(TMedianCutHandle& state)
{
    state.reset();
}

} // namespace imageio
