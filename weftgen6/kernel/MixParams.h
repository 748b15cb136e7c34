// How an idea's drawing is blended with the original: the mix type, its own
// selection colour, the percent of original and the sharpness. The mixer
// (Mixer.h) applies it; Web Fade keeps one in its record for its geometry.
// A plain record; AutoChoose draws from the calling thread's generator.
#pragma once

#include "Hsv.h"

struct MixParams {
    MixParams() = default;
    // A random mix for an idea of effect `effect` (window thread's draws).
    void AutoChoose(int effect);

    int m_iMixType = 0; // 0 to 12, see GetMixTypeDesc
    CHsv m_Hsv;         // the colour type 12 measures against
    int m_iPercentOrig = 50;
    int m_iMixSharpness = 50;
};
