// The 3x3 filter page's five rules at one pixel, worked out by hand on a
// 3x3 picture, with the edges (repeated or wrapped), the divisor and bias,
// the channel limits and words that would overflow 32 bits.
#include "Filter3painter.h"
#include "PainterTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Memory rows bottom first: row 0 is 10 20 30, row 1 40 50 60, row 2 70 80
// 90; channel c adds c. So the centre pixel's elements (top-left first as
// seen) are 70 80 90 / 40 50 60 / 10 20 30.
void Ramp(PaintRig& rig)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int v = 10 + 30 * row + 10 * col;
            rig.SetWork(row, col, {uint8_t(v), uint8_t(v + 1), uint8_t(v + 2)});
        }
}

void Flat(PaintRig& rig)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            rig.SetWork(row, col, {77, 77, 77});
}

struct RuleCase {
    std::string name;
    std::array<int32_t, 9> k;
    int32_t divisor, bias, rule;
    bool wrap;
    int col, row;
    Bgr3 want;
    bool flat = false;
};

TEST(Filter3Rules, EachRuleAtOnePixel)
{
    constexpr int32_t M = INT_MAX, m = INT_MIN;
    const RuleCase cases[] = {
        {"Linear blur", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, 1, false, 1, 1, {50, 51, 52}},
        {"Linear truncates toward zero", {0, 0, 0, 0, -1, 0, 0, 0, 0}, 4, 20, 1, false, 1, 1, {8, 8, 7}},
        {"Linear clamps below", {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1, 128, 1, false, 1, 1, {0, 0, 0}},
        {"Emboss on a flat area", {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1, 128, 1, false, 1, 1, {128, 128, 128}, true},
        {"Blur at a corner repeats the edges", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, 1, false, 0, 0, {23, 24, 25}},
        {"Corner without wrap", {0, 0, 0, 0, 0, 0, 1, 0, 0}, 1, 0, 1, false, 0, 0, {10, 11, 12}},
        {"Corner with wrap takes the opposite corner", {0, 0, 0, 0, 0, 0, 1, 0, 0}, 1, 0, 1, true, 0, 0,
         {90, 91, 92}},
        {"Top edge with wrap reads the bottom row", {0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 1, true, 1, 2, {20, 21, 22}},
        {"Closest colour", {1, 0, 0, 0, 0, 0, 0, 0, 2}, 3, 0, 2, false, 1, 1, {40, 41, 42}},
        {"Closest colour to zero weights", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 5, 2, false, 1, 1, {15, 16, 17}},
        {"Difference", {2, 2, 2, 2, 2, 2, 2, 2, 2}, 1, 128, 3, false, 1, 1, {48, 48, 48}},
        {"Difference on a flat area gives the bias", {3, 3, 3, 3, 3, 3, 3, 3, 3}, 1, 7, 3, false, 1, 1, {7, 7, 7},
         true},
        {"MinMax", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0, 4, false, 1, 1, {10, 11, 12}},
        {"MinMax with a weight sum of 0", {0, 0, 1, 0, 0, 0, 1, 0, 0}, 1, 0, 4, false, 1, 1, {90, 91, 92}},
        {"ArithBool with nothing to do keeps the foreground", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 1, 5, false, 1, 1,
         {101, 51, 26}},
        {"ArithBool XOR", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0, 5, false, 1, 1, {162, 15, 110}},
        {"ArithBool AND of the complements", {-2, -2, -2, -2, -2, -2, -2, -2, -2}, 1, 0, 5, false, 1, 1, {128, 0, 0}},
        {"ArithBool keeps the byte for codes out of range", {m, M, 12, -12, 0, 0, 0, 0, 0}, 1, 0, 5, false, 1, 1,
         {200, 100, 50}},
        {"A rule out of range paints the foreground", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, 6, false, 1, 1,
         {200, 100, 50}},
        // Typed words may be anything: sums are held in 64 bits and clamped.
        {"Huge weights clamp high", {M, M, M, M, M, M, M, M, M}, 1, 0, 1, false, 1, 1, {255, 255, 255}},
        {"Huge negative weights clamp low", {m, m, m, m, m, m, m, m, m}, 1, M, 1, false, 1, 1, {0, 0, 0}},
        {"Huge divisor", {M, M, M, M, M, M, M, M, M}, m, 255, 1, false, 1, 1, {0, 0, 0}},
        {"Closest colour with huge weights", {M, M, M, M, M, M, M, M, M}, 1, 0, 2, false, 1, 1, {90, 91, 92}},
        {"Difference with huge weights", {m, M, m, M, M, M, m, M, m}, 1, 0, 3, false, 1, 1, {255, 255, 255}},
        {"MinMax with huge weights", {M, M, M, M, M, M, M, M, M}, 1, 0, 4, false, 1, 1, {10, 11, 12}},
    };
    for (const RuleCase& c : cases) {
        PaintRig rig(3, 3);
        c.flat ? Flat(rig) : Ramp(rig);
        rig.state.ForeColor = BgrColour({200, 100, 50});
        rig.state.LowColor = BgrColour({0, 0, 0});
        rig.state.HighColor = BgrColour({255, 255, 255});
        FilterBlock block{};
        std::copy(c.k.begin(), c.k.end(), block.begin());
        block[filterword::Divisor] = c.divisor;
        block[filterword::Bias] = c.bias;
        block[filterword::Rule] = c.rule;
        block[filterword::Wrap] = c.wrap ? 1 : 0;
        TFilter3Painter f(rig.state);
        f.Install(block);
        EXPECT_EQ(f.Filter(c.col, c.row), c.want) << c.name;
    }
}

TEST(Filter3Rules, OnePixelWideAndChannelLimits)
{
    // One column: with or without wrap the column is its own neighbour; the
    // rows above and below are repeated at the edges or wrapped.
    PaintRig rig(1, 3);
    for (int row = 0; row < 3; ++row)
        rig.SetWork(row, 0, {uint8_t(9 * (row + 1)), 0, 0});
    FilterBlock block{};
    block.fill(0);
    block[1] = 1; // the pixel above on screen
    block[filterword::Divisor] = 1;
    block[filterword::Rule] = 1;
    TFilter3Painter f(rig.state);
    for (bool wrap : {false, true}) {
        block[filterword::Wrap] = wrap;
        f.Install(block);
        EXPECT_EQ(f.Filter(0, 2)[0], wrap ? 9 : 27) << "wrap " << wrap;
        EXPECT_EQ(f.Filter(0, 0)[0], 18) << "wrap " << wrap;
    }

    // A channel whose low limit is not below its high limit turns 0 for
    // every rule; a divisor of 0 counts as 1.
    rig.state.LowColor = BgrColour({0, 200, 0});
    rig.state.HighColor = BgrColour({255, 200, 255});
    rig.state.ForeColor = BgrColour({60, 60, 60});
    block.fill(1);
    block[filterword::Divisor] = 0;
    block[filterword::Bias] = 30;
    block[filterword::Wrap] = 0;
    for (int rule = 1; rule <= 5; ++rule) {
        block[filterword::Rule] = rule;
        f.Install(block);
        EXPECT_EQ(f.Filter(0, 1)[1], 0) << "rule " << rule;
        EXPECT_NE(f.Filter(0, 1)[0], 0) << "rule " << rule;
    }
}

} // namespace
