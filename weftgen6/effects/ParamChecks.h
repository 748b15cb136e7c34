// What the effects' record checks share: a member outside its range is
// brought into it, and a real that is not a number takes the lower bound,
// so that no record a dialog or a damaged stored value can hold reaches a
// generator's integer conversions or divisions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline void ClampParam(int32_t& v, int32_t lo, int32_t hi)
{
    v = std::clamp(v, lo, hi);
}

inline void ClampParam(double& v, double lo, double hi)
{
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// A flag stored as a number: anything but 0 is set.
template <typename T>
void ClampFlag(T& v)
{
    v = v != 0 ? 1 : 0;
}
