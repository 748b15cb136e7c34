// The per-pixel paint engine that every tool page shares: the painter slot
// and pixel cursor, the fixed-point blends of a paint value into a pixel by
// brush capacity and stroke-mask level, channel clamps, draw modes, the
// restriction test, the random terms, colour records, HSV and line geometry.
//
// `PainterState` holds the main window's painter fields under their own
// names; the main window embeds it (or derives from it) and its pages set
// the cursor and install a painter. Everything here runs on the window
// thread only; no painter call may overlap another.
#pragma once

#include "BrushSpec.h"
#include "Geneticcolor.h"
#include "Random31.h"

#include <array>
#include <cstdint>
#include <functional>

namespace dib {
class Dib;
}

// The draw modes' list items: 0..20 make the Draw page's list, and the Shift
// page's list adds the two bump modes.
inline constexpr const char* kDrawModeNames[23] = {
    "Normal", "XOR",      "AND",     "OR",    "ADD",   "SUB",    "cADD",     "cSUB",
    "Higher", "Lower",    "Mean",    "MinMax", "Random", "Equalize", "Burn", "sADD",
    "sSUB",   "Multiply", "Modulo",  "A x B", "Intensity", "Bump", "Bump color"};

// Where the Draw and Ornament pages take their paint colour ("Color choice").
inline constexpr const char* kColourSourceNames[6] = {"Foreground", "Background", "Mixed",
                                                      "SolidMix",   "Gradient",   "SolidGradient"};

// One colour as the painters use it.
struct ColorSpec {
    uint32_t Color = 0;                    // 0x00BBGGRR, red in the low byte
    std::array<uint8_t, 4> Bgr{0, 0, 0, 0}; // pixel order; byte 3 is carried along
    float Factor = 1.0f;                   // multiplier of the paint term; exactly 1.0 = none

    bool operator==(const ColorSpec&) const = default;
};

// Where the painter reads and writes: the current pixel in every buffer.
struct PixelCursor {
    uint8_t* CurDisplay = nullptr; // B, G, R in the display picture (written)
    uint8_t* CurWork = nullptr;    // the same pixel in the committed work copy
    uint8_t* CurMask = nullptr;    // stroke mask: the level asked for
    uint8_t* CurLevel = nullptr;   // level map: the level already applied
    int32_t CurRow = 0;            // bottom-up row
    int32_t CurCol = 0;
};

// The painter slot: one operation of the main window called once per pixel,
// reading everything from the window and the cursor. A plain function
// pointer with its object, so a call costs one indirect jump.
struct PixelPainter {
    void (*call)(void*) = nullptr;
    void* self = nullptr;

    template <auto Member, class T>
    static PixelPainter Of(T* object)
    {
        return PixelPainter{[](void* p) { (static_cast<T*>(p)->*Member)(); }, object};
    }
    explicit operator bool() const { return call != nullptr; }
    void operator()() const { call(self); }
};

// Segment geometry: end points, the end rotated about the start, length and
// direction in degrees (y pointing up).
struct LineRecord {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, RotX = 0, RotY = 0, Length = 0, Angle = 0;
};

struct HsvValue {
    float h = -1.0f, s = 0.0f, v = 0.0f;
};

// Channel switches, whole-picture transparency, pixel variation, mutation.
struct ChannelSpec {
    bool ChannelB = true, ChannelG = true, ChannelR = true;
    int32_t Transparency = 0;
    int32_t PixelVary = 0;
    int32_t Mutation = 0;
};

// The restriction test's block: the Adjust page's five words first, then the
// rule (0 or less: no test) and its tolerance.
struct RestrictBlock {
    std::array<int32_t, 5> Adjust{0, 0, 0, 0, 0};
    int32_t RestrictIndex = 0;
    int32_t RestrictEpsilon = 0;
};

struct PainterState : PixelCursor, BrushTypeSettings, BumpSettings {
    static constexpr int32_t Capacity = kCapacity;
    static constexpr int32_t CapacityShift = kCapacityShift;

    // Pixel memory of the open picture (bottom-up rows, 24-bit BGR and 8-bit).
    uint8_t* DisplayBits = nullptr;
    uint8_t* WorkBits = nullptr;
    uint8_t* LevelBits = nullptr;
    uint8_t* MaskBits = nullptr;
    int32_t ImageWidth = 0, ImageHeight = 0, MaxX = -1, MaxY = -1;
    int32_t RowPad24 = 0, RowStride24 = 0, RowPad8 = 0, RowStride8 = 0;

    // Background tile that caps mask levels; tiles are on while TileBits is set.
    // Its rows are exactly TileWidth bytes.
    const uint8_t* TileBits = nullptr;
    int32_t TileWidth = 0, TileHeight = 0;

    // Rows and columns painted since the masks were cleared; ends exclusive.
    int32_t ChangedRowFrom = 0, ChangedRowTo = 0, ChangedColFrom = 0, ChangedColTo = 0;

    PixelPainter Painter;
    PixelPainter DabPainter;

    ColorSpec PaintColor, ForeColor, BackColor, DivColor, LowColor, HighColor;
    ColorSpec CastColor, RangeLowColor, RangeHighColor;
    std::array<ColorSpec, 256> GradientPalette{};
    ColorSpec GradientPaint;

    BrushSpec Brush;
    ChannelSpec Channels;
    RestrictBlock Restrict;

    int32_t DrawMode = 0;
    bool DrawComplement = false;
    int32_t DrawModeParam = 0;
    float BumpFactor = 1.0f;

    // Outputs of BumpTerm.
    int32_t BumpAdd = 0;
    int32_t BumpWeight = 0;

    RandomRef Random = RuntimeRandom().Ref();
    // Called before each row of a whole-picture pass with (row, height) and
    // at the end with (100, 100); true means the user asked to stop.
    std::function<bool(int, int)> Progress;

    PainterState();

    // Points the buffer fields at four pictures of one size (display and work
    // 24-bit, level and mask 8-bit). False, and nothing attached, otherwise.
    bool AttachPicture(dib::Dib& display, dib::Dib& work, dib::Dib& level, dib::Dib& mask);
    void DetachPicture();
    // Sets the cursor on (row, col) of the attached buffers.
    void SetCursor(int32_t row, int32_t col);
    // Calls the installed painter on every pixel of the rows and columns
    // given (ends exclusive, clipped to the picture); the same painter serves
    // strokes and whole-picture passes.
    void PaintArea(int32_t rowFrom, int32_t rowTo, int32_t colFrom, int32_t colTo);

    // Painters and blends.
    void BlendBrushPixel();
    void BlendTwoColourPixel(bool solid, const ColorSpec& second);
    void BlendDrawModePixel(bool solid);
    void BlendPixelInPlace();
    void BlendColourIntoPixel(uint8_t* pixel, int32_t alpha, const ColorSpec& colour);
    // The Draw page over the whole display picture: every pixel that passes
    // the restriction is combined with the paint colour by the draw mode and
    // blended in by the whole-picture transparency, exactly as
    // CombineDrawMode and BlendColourIntoPixel do it one pixel at a time.
    // Progress is asked before each row; false when it stopped the pass
    // (the rows done stay).
    // `rowsDone` (optional) is told every few rows finished, while they are
    // still in the cache.
    // `mirror` (optional), a picture laid out as the display, gets each row
    // (with its padding) as the display has it once the row is done: the
    // rows done before a stop are in both, the others are left as they were.
    bool DrawModePass(const std::function<void(int32_t rowFrom, int32_t rowTo)>& rowsDone = {},
                      uint8_t* mirror = nullptr);
    bool ApplyWithCapacity(uint8_t* picture, const uint8_t* result, int32_t alpha);
    // ApplyWithCapacity's blend of rows rowFrom..rowTo (ends exclusive),
    // without progress; both buffers are given by their row 0.
    void BlendResultRows(uint8_t* picture, const uint8_t* result, int32_t alpha, int32_t rowFrom, int32_t rowTo);
    void BlendSampled(const uint8_t* source, uint8_t* dst, double x, double y, bool interpolate);
    void BumpTerm(uint8_t mask, int32_t weight);

    // Random terms.
    bool KeepRandomPixel();
    int32_t PixelVariation();
    void CrossColors(const uint8_t* a, uint8_t* b);

    // Channel arithmetic within the channel's LowColor / HighColor limits.
    static int32_t ClampChannel(int32_t v, uint8_t low, uint8_t high)
    {
        if (low >= high)
            return 0;
        return v > high ? high : v < low ? low : v;
    }
    static int32_t SwapClampChannel(int32_t v, uint8_t low, uint8_t high)
    {
        if (low >= high)
            return 0;
        return v > high ? low : v < low ? high : v;
    }
    static int32_t WrapChannel(int32_t v, uint8_t low, uint8_t high);
    ColorSpec CombineDrawMode(const uint8_t* pixel, uint8_t c0, uint8_t c1, uint8_t c2, int32_t bits, bool complement,
                              int32_t mode);
    int32_t CombineChannel(uint8_t a, uint8_t b, uint8_t divisor, int32_t mode, int32_t channel) const;
    ColorSpec CrossProductColour(const ColorSpec& pixel, const ColorSpec& colour) const;
    static int32_t MiddleChannel(int32_t maxIndex, int32_t minIndex);
    bool PassesRestriction(const uint8_t* pixel, RestrictBlock block);

    // Colour records.
    static ColorSpec SetColourRecord(const ColorSpec& in);
    static ColorSpec SetColourRecordBgr(const ColorSpec& in);
    ColorSpec JitterColour(const ColorSpec& in);
    void StampMask(uint8_t* mask8);

    static int32_t FallOff(int32_t a, int32_t b);
    static HsvValue RgbToHsv(uint8_t r, uint8_t g, uint8_t b);
    static ColorSpec HsvToRgb(float h, float s, float v);
    static LineRecord LineGeometry(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static LineRecord RotatePoint(const LineRecord& in, double angle);

private:
    struct Weights;
    Weights PixelWeights(uint8_t mask);
    template <class Prepare, class Mix>
    void BlendMaskedPixel(Prepare prepare, Mix mix);
    uint8_t* MostDifferentMaskNeighbour() const;
    // The mutation term of one channel; no call and no draw while it is off.
    int32_t Mutate(uint8_t value) { return Channels.Mutation ? MutateColorBits(value, Channels.Mutation, Random) : value; }
};

// A colour record from a TColor (0x00BBGGRR).
ColorSpec MakeColourRecord(uint32_t color);
