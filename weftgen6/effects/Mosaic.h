// Mosaic: the picture rebuilt from small four-sided tiles, each filled with
// the original's colour under it, laid on a designed floor with uneven gaps
// between them: in a rectangular grid, in rings of wedges round the centre,
// or a grid outside an inscribed disc of rings. Edges facing a chosen light
// side can be drawn as highlight lines.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <atomic>
#include <cstdint>

constexpr double MOSAIC_MIN_TILE = 1.0;
constexpr double MOSAIC_MAX_TILE = 8.0;
constexpr double MOSAIC_MIN_SPACING = 5.0;
constexpr double MOSAIC_MAX_SPACING = 40.0;

enum MosaicGeometry : int32_t { MOSAIC_RECTANGULAR = 0, MOSAIC_CIRCULAR = 1, MOSAIC_RECT_AND_CIRCLE = 2 };

struct MosaicParams {
    MosaicParams() = default;

    double m_dTileSize = (MOSAIC_MIN_TILE + MOSAIC_MAX_TILE) / 2;        // percent of the original's width
    double m_dSpacing = (MOSAIC_MIN_SPACING + MOSAIC_MAX_SPACING) / 2;   // percent of the tile side
    int32_t m_eGeom = MOSAIC_CIRCULAR;
    BackgroundParams m_Background;
    COLORREF m_crHilite = 0xFFFFFF;
    int32_t m_iHiliteSide = 1; // 0 off, 1..8 top-left clockwise to left
    int32_t m_iWizardChooses = 1;

    bool GoodParams();
    void AutoChoose(SIZE originalSize);
};

// Draws into the context's drawing. False when a picture is missing or the
// geometry is unknown; true when it ran, also when it was stopped.
bool ApplyMosaicFilter(const MosaicParams& params, XformContext& context);

// The two drawing routines; true when they ran, also when stopped early.
bool MakeRectangularMosaic(gdi::DC& drawing, const gdi::DC& original, SIZE drawingSize, SIZE originalSize,
                           const MosaicParams& params, int aa, const XformContext& context);
bool MakeCircularMosaic(gdi::DC& drawing, const gdi::DC& original, SIZE drawingSize, SIZE originalSize,
                        const MosaicParams& params, int aa, const XformContext& context);

// The highlight's divisor for tiles of side `side` (10 × side, at least 1)
// and the light's index (the highlight side).
void SetupHiliting(int* divisor, int* lightIndex, int side, const MosaicParams& params);
// Draws the edges of the closed outline that face the light.
void HiliteTileEdges(gdi::DC& drawing, int divisor, int lightIndex, const gdi::POINT* points, int count,
                     const MosaicParams& params, int aa);

template <>
struct XformUnit<27> {
    using Params = MosaicParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyMosaicFilter(p, c); }
    static constexpr XformField<Params> kFields[] = {
        {"tile", SetMember<Params, &Params::m_dTileSize>},
        {"spacing", SetMember<Params, &Params::m_dSpacing>},
        {"geometry", SetMember<Params, &Params::m_eGeom>},
        {"bg-color1", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor1>},
        {"bg-color2", SetMember<Params, &Params::m_Background, &BackgroundParams::m_crColor2>},
        {"bg-geometry", SetMember<Params, &Params::m_Background, &BackgroundParams::m_iGeometry>},
        {"highlight", SetMember<Params, &Params::m_crHilite>},
        {"side", SetMember<Params, &Params::m_iHiliteSide>},
    };
};
