/*
 * Draws a random blend from the thread's generator; the order and number of draws are part of what
 * a seed reproduces.
 */
#include "MixParams.h"

#include "Utils.h"

void MixParams::AutoChoose(int effect)
{
    m_iPercentOrig = RandomInt(35, 75);
    m_iMixSharpness = 50;
    if (effect == 26 || effect == 33) {
        if (RandomBool())
            m_iMixType = 0;
        else
            m_iMixType = 1 + RandomInt(1, 4);
        return;
    }
    if (RandomInt(0, 100) < 56) {
        m_iMixType = 0;
    } else if (RandomInt(0, 100) > 55) {
        m_iMixType = 9;
        m_iPercentOrig = RandomInt(80, 95);
        m_iMixSharpness = RandomInt(40, 50);
    } else {
        // Type 2 appears twice, so it comes up two times in seven; a draw of 7 gives type 11.
        static const int kByDraw[7] = {2, 3, 4, 5, 2, 7, 11};
        const int k = RandomInt(1, 7);
        m_iMixType = kByDraw[k - 1];
        if (k == 7)
            m_iMixSharpness = 70;
    }
}
