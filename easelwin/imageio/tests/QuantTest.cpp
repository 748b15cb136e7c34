// Colour quantizers: palettes of at most n colours, exact colours for
// pictures that have few, and the network for palettes above 256.
#include "Imageio.h"
#include "ImageioTestUtil.h"
#include "Neurquant.h"
#include "Stdquant.h"

#include <gtest/gtest.h>

#include <set>

using namespace imageio;

namespace {

// Mean per-channel error of the picture mapped through the palette.
double MeanError(const dib::Dib& picture, const TIEQuantizer& q, const std::vector<TRGB>& pal)
{
    double total = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGB c = iotest::GetPixel(picture, x, y);
            const int i = q.GetRGBIndex(c);
            EXPECT_GE(i, 0);
            EXPECT_LT(i, int(pal.size()));
            // EXPECT only records the failure and carries on, so this return keeps a bad index
            // from reading outside pal. 255 is the largest error a channel can have, far above the
            // limits the tests set.
            if (i < 0 || i >= int(pal.size()))
                return 255;
            const TRGB p = pal[size_t(i)];
            total += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b);
        }
    return total / (3.0 * picture.Width() * picture.Height());
}

// A photo-like picture: smooth changes in all three channels.
dib::Dib Smooth(int w, int h)
{
    // The divisions by w - 1 and h - 1 need both sizes to be at least 2. Each channel runs from 0
    // to exactly 255: with w = 120, x = 119 gives 119 * 255 / 119 = 255.
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            iotest::SetPixel(d, x, y, TRGB{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)),
                                           uint8_t((x + y) * 255 / (w + h - 2))});
    return d;
}

} // namespace

TEST(QuantMedianCut, FewColoursAreKeptExactly)
{
    // {0, 0, 0}, {1, 2, 3} and {3, 2, 1} agree in the top five bits of each channel, so a palette
    // built from 5-bit cells alone would merge them. Asking for five entries shows that they are
    // kept apart.
    const std::vector<TRGB> colors = {{255, 255, 255}, {0, 0, 0}, {1, 2, 3}, {3, 2, 1}, {128, 64, 250}};
    dib::Dib picture = iotest::FewColors(20, 10, colors);
    // n = 5 is the exact fit; the larger sizes check that spare entries do not raise the count of
    // colours made.
    for (int n : {5, 16, 256}) {
        std::vector<TRGB> pal(static_cast<size_t>(n));
        TIEQuantizer q(picture, pal.data(), n - 1, n, -1, 0);
        EXPECT_EQ(q.ColorsMade(), 5);
        for (const TRGB& c : colors)
            EXPECT_EQ(pal[size_t(q.GetRGBIndex(c))], c) << n; // white stays 255, 255, 255
    }
    // A colour absent from the picture maps to its nearest palette colour.
    std::vector<TRGB> pal(16);
    TIEQuantizer q(picture, pal.data(), 15, 16, -1, 0);
    EXPECT_EQ(pal[size_t(q.GetRGBIndex(TRGB{250, 250, 250}))], (TRGB{255, 255, 255}));
}

TEST(QuantMedianCut, ManyColoursGiveAtMostNAndStayClose)
{
    // Every pixel here has its own colour, since x steps one channel by more than 2 and y another:
    // 120 * 90 = 10800 colours, far above any n below.
    dib::Dib picture = Smooth(120, 90);
    for (int n : {2, 16, 64, 256}) {
        std::vector<TRGB> pal(static_cast<size_t>(n));
        TIEQuantizer q(picture, pal.data(), n - 1, n, -1, 0);
        EXPECT_GE(q.ColorsMade(), 1);
        EXPECT_LE(q.ColorsMade(), n);
        std::set<int> used;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                used.insert(q.GetRGBIndex(iotest::GetPixel(picture, x, y)));
        // A palette entry may go unused by the picture, so the distinct indices are bounded by the
        // count made but need not equal it.
        EXPECT_LE(int(used.size()), q.ColorsMade());
        // The closeness limit applies only to the full palette; two or sixteen colours cannot
        // follow three smooth ramps that well.
        if (n == 256) {
            EXPECT_LE(MeanError(picture, q, pal), 5.0);
        }
    }
}

TEST(QuantMedianCut, CellsOfNoBoxMapToZeroAndFewCellsGiveFewEntries)
{
    // 640 colours in only two 5-bit cells: two boxes, not 256.
    dib::Dib picture;
    picture.Create(40, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            // i runs from 0 to 319 in each half, and its base-8 digits become the channels: 319
            // gives 7, 7, 4. All values stay within 0 to 7, and adding 200 gives 200 to 207, so
            // each half fills a single 5-bit cell (0 and 25 in every channel).
            const int i = (y % 8) * 40 + x;
            const TRGB inCell{uint8_t(i % 8), uint8_t(i / 8 % 8), uint8_t(i / 64 % 8)};
            iotest::SetPixel(picture, x, y,
                             y < 8 ? inCell : TRGB{uint8_t(200 + inCell.b), uint8_t(200 + inCell.g), uint8_t(200 + inCell.r)});
        }
    std::vector<TRGB> pal(256);
    int made = 0;
    TMedianCutHandle st = CreateMedianCutQuantizer(picture, pal.data(), 255, 256, &made);
    EXPECT_EQ(made, 2);
    // No pixel falls in the cell of this colour, so the lookup has no box to report and must give
    // 0. Both colours on the next line do occur in the picture.
    EXPECT_EQ(MedianCutFindIndex(*st, TRGB{100, 0, 100}), 0);
    EXPECT_NE(MedianCutFindIndex(*st, TRGB{0, 0, 0}), MedianCutFindIndex(*st, TRGB{200, 200, 200}));
    // Lookups dereference the handle, so they must come before this call, which also has to reset
    // the caller's handle to null.
    FreeMedianCutQuantizer(st);
    EXPECT_EQ(st, nullptr);
}

TEST(QuantNeural, LargePalettesComeFromTheNetwork)
{
    dib::Dib picture = Smooth(200, 150);
    std::vector<TRGB> pal(512);
    TIEQuantizer q(picture, pal.data(), 511, 512, -1, 0);
    // Unlike the median cut tests, which accept fewer entries, this one expects the network to
    // fill the whole palette.
    EXPECT_EQ(q.ColorsMade(), 512);
    EXPECT_LE(MeanError(picture, q, pal), 5.0);

    // Tiny pictures and fixed qualities do not trip the learning schedule.
    dib::Dib tiny = iotest::FewColors(3, 2, {{10, 20, 30}, {200, 100, 0}});
    std::vector<TRGB> small(300);
    // Six pixels against 300 entries, with 90 in place of the -1 used elsewhere. The point is that
    // construction finishes and lookup gives an index that is not negative; the colour found is
    // not compared.
    TIEQuantizer t(tiny, small.data(), 299, 300, 90, 0);
    EXPECT_GE(t.GetRGBIndex(TRGB{10, 20, 30}), 0);
}
