// Pop-Art: the picture posterised into four brightness bands of the force
// field, each printed as a flat pattern of its own (a checkerboard of
// squares or diagonal stripes in a fore colour on a back colour), like an
// enlarged screen print.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>

constexpr double POPART_MIN_SIZE = 0.5;
constexpr double POPART_MAX_SIZE = 2.5;
constexpr int POPART_BANDS = 4;

enum PopGeometry : int32_t { POP_DOTS = 0, POP_LEFT_STRIPES = 1, POP_RIGHT_STRIPES = 2 };

// One band's pattern.
struct CPopFeature {
    int32_t m_iGeometry = POP_DOTS;
    COLORREF m_crFore = 0x32FF32;
    COLORREF m_crBack = 0xFF00FF;
    double m_dSize = 1.5; // cell size, percent of the drawing's diagonal

    void Randomise();
    // Fills the whole of size with the pattern; a stop ends it early.
    void Draw(gdi::DC& dc, SIZE size, const std::atomic<int>* stop = &AbortFlag()) const;
};

struct PopArtParams {
    int32_t m_iWizardChooses = 1;
    CPopFeature m_Features[POPART_BANDS]; // "Dark", "Darkish", "Lightish", "Light"

    bool GoodParams();
    // Also sets the selection colour's smoothing.
    void AutoChoose(CHsv& selection);
};

// A checkerboard of about n-pixel squares over (0, 0, w, h), the first
// square at the top left filled.
void DrawCheckerSquares(gdi::DC& dc, SIZE size, int n, COLORREF colour, const std::atomic<int>* stop = &AbortFlag());

// Draws into the context's drawing; false when a picture, the force field
// or the mask is missing, or the user stopped. Worker thread.
bool ApplyPopArtFilter(const PopArtParams& params, XformContext& context);

template <>
struct XformUnit<36> {
    using Params = PopArtParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.selection); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyPopArtFilter(p, c); }
};
