// The Retouch page's strokes: seventeen retouch kinds applied under the
// brush's dabs (3x3 filters, colour adjustments, draw modes, two kernels of
// their own, pushing a lifted patch along the stroke, smudging). Plain C++
// over the stroke engine: the page reads its controls into RetouchSettings
// and passes the mouse on.
#pragma once

#include "Colorexchange.h"
#include "Filter3painter.h"
#include "Imagewarp.h"
#include "Strokeengine.h"

#include <cstdint>

inline constexpr const char* kRetouchNames[17] = {
    "Soften",  "Sharpen", "Lighten",  "Darken",   "Higher", "Lower",     "SPREAD", "Stretch", "Squeez",
    "Equalize", "Burn",   "Gray",     "Negative", "Intensity", "Bump",   "Push",   "Smudge"};
enum RetouchKind : int32_t {
    RetouchSoften, RetouchSharpen, RetouchLighten, RetouchDarken, RetouchHigher, RetouchLower, RetouchSpread,
    RetouchStretch, RetouchSqueeze, RetouchEqualize, RetouchBurn, RetouchGray, RetouchNegative, RetouchIntensity,
    RetouchBump, RetouchPush, RetouchSmudge
};

struct RetouchSettings {
    int32_t Kind = RetouchSpread;
    bool StartColor = true;     // "Start color" (else "Move color")
    bool PickJittered = false;  // "Pick jitterd", checked and enabled
    bool UpdateOnDemand = false;
    bool Wrap = false;          // "Wrap FH"
    bool JitteredHand = false;  // the popup's "Jittered Hand"
};

class TRetouchEngine {
public:
    explicit TRetouchEngine(TStrokeEngine& engine);
    ~TRetouchEngine();

    // Reads the settings and installs the kind's painter and dab closure.
    void Prepare(const RetouchSettings& settings);
    // The stroke: press (drag mode 21), moves, release.
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);

    // The two kernels of the page (painter contract).
    void RetouchGrayPixel();
    void RetouchNegativePixel();
    // Dab closures.
    void DrawStrokeDab();
    void PushAlongSegment();
    void SmudgeDab();
    // Lifts the patch under a round dab at the stroke's point, and lays it
    // centred on (x, memory row y).
    void BeginDab();
    void PushComposite(int x, int y);
    void ReleaseFloatImages();

    int32_t RetouchKindNow = RetouchSpread;
    bool StartColorFlag = true;
    bool ContinuousUpdate = true;
    int32_t CompositeType = 5;

private:
    template <bool Grey>
    void Kernel();
    void PickPaintColour(int x, int y);

    TStrokeEngine& e_;
    TFilter3Painter filter_;
    TColourPages colours_;
    TWarpEngine warp_;
    IplImagePtr float_, floatMask_;
    int32_t patchLeft_ = 0, patchRow_ = 0, patchWidth_ = 0, patchHeight_ = 0, pickX_ = 0, pickY_ = 0;
    bool moved_ = false;
};
