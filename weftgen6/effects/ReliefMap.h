// Relief Map: the picture as a coloured relief map seen from the air. The
// force field is a height map: below the sea level stays sea, the rest is
// coloured by height band (lowland, upland, rock, snow) and shaded by the
// slope to the pixel above; contour lines, optionally labelled with heights
// in metres, may lie over the map.
#pragma once

#include "XformUnit.h"

#include <cstdint>

struct ReliefMapParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bEarthColours = 1; // 0: five colours the generator draws
    int32_t m_bContours = 0;
    int32_t m_bNumbered = 0; // labels on the contours (read only with contours)
    int32_t m_iSnowLine = 204;
    int32_t m_iRock = 153;
    int32_t m_iHill = 102;
    int32_t m_iSeaLevel = 51;

    // Clamps nothing: false when the levels are out of order (hill below the
    // sea level, rock below the hill, snow line below the rock).
    bool GoodParams() const;
    void AutoChoose(CHsv& selection);
};

// The five colours of a run.
struct ReliefColours {
    COLORREF sea, lowland, upland, rock, snow;
};
ReliefColours ChooseReliefColours(const ReliefMapParams& params);

enum ReliefClass { RELIEF_SEA, RELIEF_LOWLAND, RELIEF_UPLAND, RELIEF_BLEND, RELIEF_ROCK, RELIEF_SNOW };
ReliefClass ClassifyRelief(int value, const ReliefMapParams& params, double& blend);
// The colour shaded by the rise from the previous land value.
COLORREF ShadeReliefColour(ReliefClass c, int value, int previous, COLORREF colour, const ReliefMapParams& params);

// Worker thread; false when the pictures are missing, the field cannot be
// made or the user stopped.
bool ApplyReliefMapFilter(const ReliefMapParams& params, XformContext& context);

template <>
struct XformUnit<38> {
    using Params = ReliefMapParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyReliefMapFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"earth", SetMember<Params, &Params::m_bEarthColours>},
        {"contours", SetMember<Params, &Params::m_bContours>},
        {"numbered", SetMember<Params, &Params::m_bNumbered>},
        {"snow", SetMember<Params, &Params::m_iSnowLine>},
        {"rock", SetMember<Params, &Params::m_iRock>},
        {"hill", SetMember<Params, &Params::m_iHill>},
        {"sea", SetMember<Params, &Params::m_iSeaLevel>},
    };
};
