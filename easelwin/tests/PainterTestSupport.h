// Small pictures and a scripted random source for the painter tests.
#pragma once

#include "Dib.h"
#include "Pixelpainter.h"

#include <array>
#include <cstdint>
#include <vector>

// Hands out the given values in turn (and counts the draws).
struct ScriptedRandom {
    // Ref() hands out the address of this object, so it must stay in place for as long as a
    // painter may draw from it.
    std::vector<uint32_t> values;
    size_t next = 0;
    size_t draws = 0;

    explicit ScriptedRandom(std::vector<uint32_t> v) : values(std::move(v)) {}
    RandomRef Ref() { return RandomRef{&Draw, this}; }
    static uint32_t Draw(void* self)
    {
        auto* s = static_cast<ScriptedRandom*>(self);
        ++s->draws;
        // The list wraps round: {5, 9} gives 5, 9, 5 and so on. The empty check comes first
        // because a modulo by zero is undefined, so an empty list gives 0 each time.
        const uint32_t v = s->values.empty() ? 0 : s->values[s->next % s->values.size()];
        ++s->next;
        return v;
    }
};

// A painter state over its own display, work, level and mask pictures.
struct PaintRig {
    dib::Dib display, work, level, mask;
    PainterState state;
    Random31 seeded{1234};

    PaintRig(int width, int height)
    {
        // Three bytes a pixel for display and work, one for level and mask. All four share one
        // size, so a row and column mean the same pixel in each.
        display.Create(width, height, 24);
        work.Create(width, height, 24);
        level.Create(width, height, 8);
        mask.Create(width, height, 8);
        state.AttachPicture(display, work, level, mask);
        state.Random = seeded.Ref();
    }
    void SetWork(int row, int col, std::array<uint8_t, 3> bgr)
    {
        // The helpers take row before column, while Pixel24 takes column first, hence the swap.
        uint8_t* p = work.Pixel24(col, row);
        p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
    }
    void SetDisplay(int row, int col, std::array<uint8_t, 3> bgr)
    {
        uint8_t* p = display.Pixel24(col, row);
        p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
    }
    std::array<uint8_t, 3> Display(int row, int col)
    {
        const uint8_t* p = display.Pixel24(col, row);
        return {p[0], p[1], p[2]};
    }
    // A reference is returned, so a test can set the mask byte as well as read it.
    uint8_t& Mask(int row, int col) { return mask.Row(row)[col]; }
    uint8_t& Level(int row, int col) { return level.Row(row)[col]; }
};

using Bgr3 = std::array<uint8_t, 3>;

inline ColorSpec BgrColour(Bgr3 bgr, float factor = 1.0f)
{
    ColorSpec c;
    c.Bgr = {bgr[0], bgr[1], bgr[2], 0};
    c.Factor = factor;
    return PainterState::SetColourRecordBgr(c);
}
