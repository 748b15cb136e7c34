// Op Art: a regular grid of outlined squares on a plain ground; the force
// field under each square turns it, sizes it, or stretches it into a wide
// or tall rectangle, so the picture shows as an optical-art pattern.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr int OPART_MIN_SQUARES = 32;
constexpr int OPART_MAX_SQUARES = 128;

enum OpArtGeometry : int32_t { OPART_ROTATION = 0, OPART_SIZE = 1, OPART_ROTATION_SIZE = 2, OPART_STRETCH = 3 };

struct OpArtParams {
    int32_t m_iWizardChooses = 1;
    int32_t m_bOutlineOnly = 0;
    int32_t m_iSquaresAcross = 24; // below the check's minimum: untouched defaults draw 32
    int32_t m_iGeometry = OPART_STRETCH;
    COLORREF m_crLine = 0xFFFFFF;
    BackgroundParams m_Background; // colour 1 is the ground

    // Squares across into 32..128, then no more than the original is wide.
    bool GoodParams(SIZE original);
    void AutoChoose(SIZE original);
};

// The shapes of one cell of c drawing pixels round (cx, cy) for the field
// value v (0 to 255).
void MakeRotatedSquare(gdi::POINT corners[4], int c, int cx, int cy, int v);
gdi::RECT MakeSizedSquare(int c, int cx, int cy, int v);
void MakeRotatedSizedSquare(gdi::POINT corners[4], int c, int cx, int cy, int v);
gdi::RECT MakeStretchedRect(int c, int cx, int cy, int v);

// Draws into the context's drawing; false when the pictures are missing,
// the force field cannot be made, the grid has no cell or the user
// stopped. Draws no random numbers. Worker thread.
bool ApplyOpArtFilter(const OpArtParams& params, XformContext& context);

template <>
struct XformUnit<31> {
    using Params = OpArtParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE size) { return p.GoodParams(size); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyOpArtFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"squares", SetMember<Params, &Params::m_iSquaresAcross>},
        {"geometry", SetMember<Params, &Params::m_iGeometry>},
        {"outline", SetMember<Params, &Params::m_bOutlineOnly>},
        {"line", SetMember<Params, &Params::m_crLine>},
        {"background", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
    };
};
