// Net: a net of threads stretched over a background. Vertical threads,
// horizontal threads or both run across the picture, each pushed sideways
// by the force field, so the picture shows as distortions of a regular
// mesh; an optional wide, half-toned pass under the threads softens them.
#pragma once

#include "Background.h"
#include "DC.h"
#include "XformUnit.h"

#include <atomic>
#include <cstdint>

constexpr int NET_MIN_THREADS = 20;
constexpr int NET_MAX_THREADS = 200;

enum NetGeometry : int32_t { NET_HORIZONTAL = 0, NET_VERTICAL = 1, NET_GRID = 2 };

struct NetParams {
    int32_t m_iWizardChooses = 1;
    COLORREF m_crThread = 0xFFFFFF;
    BackgroundParams m_Background;
    int32_t m_iThreads = 110; // vertical threads across the picture
    int32_t m_iGeometry = NET_GRID;
    int32_t m_bBlur = 1;

    bool GoodParams();
    void AutoChoose(SIZE originalSize);
};

// Draws into the context's drawing; false when a picture or the force
// field is missing, or the user stopped. Worker thread.
bool ApplyNetFilter(const NetParams& params, XformContext& context);

// One pass of threads with the selected pen, reported within the stage
// start..end.
void DrawNetThreads(gdi::DC& dc, SIZE drawingSize, const uint8_t* field, SIZE originalSize, const NetParams& params,
                    int aa, const XformContext& context, int stageStart, int stageEnd);

template <>
struct XformUnit<28> {
    using Params = NetParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice& c) { p.AutoChoose(c.size); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyNetFilter(p, c); }
};
