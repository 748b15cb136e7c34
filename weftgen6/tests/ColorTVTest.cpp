/*
 * Checks an effect that redraws a picture as cells of red, green and blue stripes, each cell
 * coloured from one sampled point of the original. Runs at levels 1, 2 and 4 compare single output
 * pixels with values worked out by hand, and others cover parameter limits, seeded choices,
 * stopping and the settings dialog. The stop flag is shared by the tests, so those that run the
 * filter clear it first.
 */
#include "ColorTV.h"
#include "ColorTVDlg.h"
#include "EffectSupport.h"
#include "FilterThread.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <cstring>
#include <QSlider>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Takes y from the top, while rows are stored bottom first and bytes as blue, green, red. In a
// picture 40 high, y = 0 reads stored row 39.
Rgb At(const CDADC& p, int x, int y)
{
    const uint8_t* q = p.Bits() + size_t(p.Height() - 1 - y) * size_t(p.RowBytes()) + size_t(x) * 3;
    return {q[2], q[1], q[0]};
}

void Fill(CDADC& p, uint8_t v)
{
    std::memset(p.Bits(), v, p.ImageBytes());
}

using TvRun = EffectRun;

TEST(ColorTVTest, WhiteOriginalGivesThreeStripesAtEachLevel)
{
    AbortFlag() = 0;
    for (int a : {1, 2, 4}) {
        TvRun run(40, 40, a);
        Fill(run.in, 255);
        ColorTVParams p; // pixel size 19: stripes of 6, a 1-pixel gap
        ASSERT_TRUE(ApplyColorTVFilter(p, run.ctx)) << a;
        const int y = 5 * a;
        for (int x = 0; x < 19 * a; ++x) {
            // At level 2 the stripes are 12 wide and the gap is x = 36 and 37. The blue stripe
            // also carries a third of its strength in red and green: 255 / 3 = 85.
            Rgb want = x < 6 * a ? Rgb{255, 0, 0} : x < 12 * a ? Rgb{0, 255, 0} : x < 18 * a ? Rgb{85, 85, 255} : Rgb{0, 0, 0};
            ASSERT_EQ(At(run.out, x, y), want) << "level " << a << " x " << x;
        }
        // Second cell starts at 19 original pixels.
        EXPECT_EQ(At(run.out, 19 * a, y), (Rgb{255, 0, 0})) << a;
        // The last column (x = 38) samples at the clamped point and is clipped.
        EXPECT_EQ(At(run.out, 38 * a, y), (Rgb{255, 0, 0})) << a;
    }
}

TEST(ColorTVTest, SamplesCellCentreAndScalesWithLevel)
{
    AbortFlag() = 0;
    TvRun one(9, 9, 1), four(9, 9, 4);
    for (TvRun* r : {&one, &four}) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                // Same addressing as `At`, with 8 as the last row of a picture 9 high.
                uint8_t* q = r->in.Bits() + size_t(8 - y) * size_t(r->in.RowBytes()) + size_t(x) * 3;
                // Each channel encodes the position, so an output colour tells which point was
                // sampled. The largest values, 240, 160 and 16, fit in a byte.
                q[0] = uint8_t(30 * x);  // blue
                q[1] = uint8_t(20 * y);  // green
                q[2] = uint8_t(x + y);   // red
            }
        ColorTVParams p;
        // Size 3 gives stripes one pixel wide and leaves no gap.
        p.m_iPixelSize = 3;
        ASSERT_TRUE(ApplyColorTVFilter(p, r->ctx));
    }
    // Cell (3, 6) samples (4, 7).
    EXPECT_EQ(At(one.out, 3, 6), (Rgb{11, 0, 0}));
    // Point (4, 7) holds red 4 + 7 = 11, green 20 * 7 = 140 and blue 30 * 4 = 120. The blue stripe
    // adds 120 / 3 = 40 to the other two channels.
    EXPECT_EQ(At(one.out, 4, 6), (Rgb{0, 140, 0}));
    EXPECT_EQ(At(one.out, 5, 6), (Rgb{40, 40, 120}));
    // Each level 1 pixel must become a solid 4 x 4 block at level 4.
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(At(four.out, (3 + k) * 4 + dx, 6 * 4 + dy), At(one.out, 3 + k, 6));
}

TEST(ColorTVTest, RedrawIsByteIdentical)
{
    AbortFlag() = 0;
    for (int a : {1, 2, 4}) {
        // Neither 23 nor 17 is a multiple of 3, while the chosen sizes are, so cells get cut off
        // at the right and bottom edges.
        TvRun first(23, 17, a), second(23, 17, a);
        for (size_t i = 0; i < first.in.ImageBytes(); ++i)
            first.in.Bits()[i] = second.in.Bits()[i] = uint8_t(i * 13 + 5);
        ColorTVParams p;
        SeedRandom(77);
        p.AutoChoose();
        ColorTVParams q;
        // Seeding again restarts the generator, so `q` draws the same numbers as `p`.
        SeedRandom(77);
        q.AutoChoose();
        ASSERT_EQ(p.m_iPixelSize, q.m_iPixelSize);
        ASSERT_TRUE(ApplyColorTVFilter(p, first.ctx));
        ASSERT_TRUE(ApplyColorTVFilter(q, second.ctx));
        EXPECT_EQ(0, std::memcmp(first.out.Bits(), second.out.Bits(), first.out.ImageBytes())) << a;
    }
}

TEST(ColorTVTest, CheckClampsAndRandomChoiceIsAMultipleOfThree)
{
    struct Case { int in, out; } cases[] = {{-5, 3}, {0, 3}, {2, 3}, {3, 3}, {19, 19}, {36, 36}, {37, 36}, {1000, 36}};
    for (auto c : cases) {
        ColorTVParams p;
        p.m_iPixelSize = c.in;
        // GoodParams corrects the value in place and still returns true. It only clamps to 3..36:
        // 19 stays 19 although it is no multiple of 3.
        EXPECT_TRUE(p.GoodParams());
        EXPECT_EQ(p.m_iPixelSize, c.out) << c.in;
    }
    SeedRandom(1);
    for (int i = 0; i < 200; ++i) {
        ColorTVParams p;
        p.AutoChoose();
        EXPECT_EQ(p.m_iPixelSize % 3, 0);
        EXPECT_GE(p.m_iPixelSize, 3);
        EXPECT_LE(p.m_iPixelSize, 36);
        EXPECT_EQ(p.m_iWizardChooses, 1);
        EXPECT_EQ(p.m_crBackground, 0u);
    }
}

TEST(ColorTVTest, MismatchedPicturesAndStopGiveFalse)
{
    AbortFlag() = 0;
    TvRun bad(10, 10, 1);
    CDADC wrong(30, 10);
    bad.ctx.pdcFil = &wrong;
    ColorTVParams p;
    EXPECT_FALSE(ApplyColorTVFilter(p, bad.ctx));
    TvRun stopped(40, 40, 1);
    Fill(stopped.in, 255);
    // Set before the filter starts, yet the first row of cells is still drawn. y = 5 lies in that
    // row, y = 30 in the second, which covers 19 to 37.
    AbortFlag() = 1;
    EXPECT_FALSE(ApplyColorTVFilter(p, stopped.ctx));
    // The flag outlives this test, so it is cleared before anything else runs.
    AbortFlag() = 0;
    EXPECT_EQ(At(stopped.out, 0, 5), (Rgb{255, 0, 0}));   // first row drawn
    EXPECT_EQ(At(stopped.out, 0, 30), (Rgb{0, 0, 0}));    // later rows not
}

TEST(ColorTVTest, DialogSliderStepsOfThreeAndWizardToggle)
{
    CColorTVDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Color Television");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.Slider()->minimum(), 1);
    EXPECT_EQ(dlg.Slider()->maximum(), 12);
    EXPECT_EQ(dlg.Slider()->value(), 6);
    EXPECT_FALSE(dlg.Slider()->isEnabled());
    dlg.OnWizardClicked();
    EXPECT_TRUE(dlg.Slider()->isEnabled());
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The slider counts in threes, so 1..12 stands for 3..36. The default 19 shows as position 6,
    // and OK stores 6 * 3 = 18 even though the slider was not moved.
    EXPECT_EQ(dlg.m_ColorTV.m_iPixelSize, 18);
    EXPECT_EQ(dlg.m_ColorTV.m_iWizardChooses, 0);
}

} // namespace
