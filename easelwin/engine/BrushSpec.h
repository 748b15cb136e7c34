// The brush record that every stroke, shape and automatic brush reads, the
// per-type page settings beside it and the bump-shading settings. The
// defaults are what the brush dialog's Default followed by OK produces.
#pragma once

#include <cstdint>

// Fixed-point one of the painters' weights (100 %) and its shift.
inline constexpr int32_t kCapacity = 0x400000;
inline constexpr int32_t kCapacityShift = 22;

struct BrushSpec {
    int32_t BrushCapacity = kCapacity;
    int32_t PenSize = 10;
    int32_t BrushType = 1;
    bool RoundTip = true;
    int32_t FalloffStep = 106954752; // FallOff(10, 100): 25.5 levels a ring
    int32_t FalloffPercent = 100;
    int32_t Chalk = 0;
    bool InvertIntensity = false;
    bool PlainBrush = false;
    int32_t LineThickness = 0;
    int32_t PointCount = 0;
    int32_t IntensityVary = 0;
    int32_t LineSpacing = 0;
    int32_t Jitter = 0;
    int32_t Repeat = 0;
    int32_t SizeFade = 2;
    int32_t SizeFadeMode = 0;
    int32_t CapacityFade = 0;
    int32_t CapacityFadeMode = 0;
    bool ConnectedDrawing = true;
    float SizeVary = 0.0f;
    float CapVary = 0.0f;
    int32_t ColorVary = 0;
    int32_t Step = 2;
    int32_t SprayRingStep = 1;
    bool FalloffSizeAdjust = true;
    int32_t BlurKernel = 3;
    int32_t BlurMargin = 0;
    bool BlurMask = false;
    bool BumpOn = false;
    int32_t ScratchKind = 0;
    int32_t ScratchCount = 0;
    int32_t ScratchThickness = 1;

    bool operator==(const BrushSpec&) const = default;
};

// Raw control positions of the brush-type pages, kept so that the pages come
// back as they were.
struct BrushTypeSettings {
    int32_t Br1Falloff = 100;
    int32_t Br3Thickness = 2, Br3Points = 6, Br3Vary = 0;
    bool Br3Auto = true;
    int32_t Br3Density = 101;
    int32_t Br4Thickness = 2, Br4Points = 6, Br4Vary = 0;
    bool Br4Auto = true;
    int32_t Br5Thickness = 2, Br5Points = 6, Br5Vary = 0;
    bool Br5Auto = true;
    int32_t Br6Thickness = 2, Br6Vary = 0, Br6Falloff = 0, Br6Spacing = 0;
    int32_t Br6Mode = 1; // 1 "Vary intensity", 2 "Perform falloff"

    bool operator==(const BrushTypeSettings&) const = default;
};

// Bump shading: how the mask's slope towards a lighting neighbour brightens
// or darkens the paint.
struct BumpSettings {
    float BumpScale = 1.0f;
    int32_t BumpRoughness = 0;
    int32_t BumpLimit = 64;
    int32_t BumpOffsetX = 1;
    int32_t BumpOffsetY = -1;
    // 0: the neighbour at the offset; 2 (both offsets 0): the 3 x 3
    // neighbour whose mask level differs most.
    int32_t BumpNeighbourMode = 0;

    bool operator==(const BumpSettings&) const = default;
};
