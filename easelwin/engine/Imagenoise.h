// Noise textures: random walks drawn into the work copy from seeds coloured
// by the picture (Pixels, Lines, Crossing over), and value noise sampled from
// a small tileable random kernel and shaped into patterns (Linear 2D,
// Turbulence, Marble, Skin, Woodrings) that modulate the picture through a
// colour scheme or become the user's mask. Plain C++ over the stroke engine.
#pragma once

#include "Ipl.h"
#include "Strokeengine.h"

#include <cstdint>

inline constexpr const char* kNoiseTypeNames[8] = {"Pixels", "Lines",      "Crossing over", "Linear 2D",
                                                   "Turbulence", "Marble", "Skin",          "Woodrings"};
inline constexpr const char* kNoiseSchemeNames[4] = {"Mixed BF", "Gradient", "Intensity", "Save as mask"};

// Float to the nearest integer, halves to even.
int32_t RoundToInt(double v);

enum NoiseType : int32_t { NoisePixels, NoiseLines, NoiseCrossing, NoiseLinear2D, NoiseTurbulence, NoiseMarble,
                           NoiseSkin, NoiseWoodrings };
enum NoiseScheme : int32_t { SchemeMixedBF, SchemeGradient, SchemeIntensity, SchemeMask };

// The Noise page's controls.
struct NoiseSettings {
    int32_t Type = NoisePixels;
    int32_t WalkMode = 1; // 1 "Repeat", 2 "Propagate", 3 "Tree", 0 none
    int32_t Step = 1;     // 1..99999
    int32_t Range = 1;    // 1..9999
    int32_t Iterations = 1; // 1..9999
    bool RangeDecrease = false;
    bool LeavesOnly = false;
    int32_t Octaves = 1;  // 1..99
    float Scale = 1.0f;   // 1..99
    bool Normalise = true;
    bool Invert = false;
    int32_t Scheme = SchemeMixedBF;
};

class TNoiseEngine {
public:
    static constexpr int32_t kNoiseActionKind = 25;
    static constexpr int kDefaultKernelSide = 40;
    static constexpr int kMinKernelSide = 3, kMaxKernelSide = 200;

    explicit TNoiseEngine(TStrokeEngine& engine);
    ~TNoiseEngine();
    TNoiseEngine(const TNoiseEngine&) = delete;
    TNoiseEngine& operator=(const TNoiseEngine&) = delete;

    // Takes the settings (out-of-range values fall back into range) and
    // installs the painter of their type; the region step of strokes draws
    // the walks under each dab.
    void Install(const NoiseSettings& settings);
    const NoiseSettings& Settings() const { return s_; }

    // The whole picture; false without a picture or when stopped (what was
    // done is kept and applied).
    bool NoiseAppClick();
    // Walk noise over the rows and columns given (ends exclusive) of the
    // work copy; false when stopped.
    bool NoiseWalkPass(int32_t rowFrom, int32_t rowTo, bool showProgress, int32_t colTo, int32_t colFrom);
    // One walk from (x, y) (view row), drawn in its order without recursion.
    void NoiseWalk(int32_t y, int32_t x, int32_t dirY, int32_t dirX, uint8_t (&colour)[3]);
    bool NoiseKernelPass();

    // Painters.
    void NoiseWalkPixel();
    void NoiseKernelPixel();

    // The kernel.
    int32_t NoiseKernelWidth = kDefaultKernelSide, NoiseKernelHeight = kDefaultKernelSide;
    IplImagePtr NoiseKernelImage;
    // (Re)builds the kernel at NoiseKernelWidth x NoiseKernelHeight.
    void BuildNoiseKernel();
    float Kernel(int c, int r) const;
    float SampleNoiseKernel(double x, double y) const;
    float NoiseOctaves(int n, bool normalise, double x, double y) const;
    // The type's value s at kernel position (x, y).
    float PatternValue(double x, double y) const;
    // The type's pixel routine: `bytes` channels (3, or 1 for the mask).
    void NoisePixel(uint8_t* pixel, int bytes, double x, double y);
    float NoiseValue = 0.0f;

    // Walk steps done in the last pass (for tests of the walk's shape).
    int64_t WalkSteps = 0;

private:
    // Asks the progress routine about the walk pass's current row; true
    // once Escape stopped the pass.
    bool WalkStopped();

    TStrokeEngine& e_;
    NoiseSettings s_;
    bool showProgress_ = false, stopped_ = false;
    // A stroke's walk ran long enough to show progress; Escape stopped a
    // stroke's walks until the settings are installed again.
    bool polling_ = false, strokeStopped_ = false;
    int32_t rowFrom_ = 0, rowTo_ = 0, row_ = 0;
    int64_t sincePoll_ = 0;
};
