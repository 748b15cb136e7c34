// The mask kit of the band effects: masks by force-field range, masked
// copies, band limits and hatching.
#include "Log.h"
#include "Masks.h"
#include "Paint1.h"
#include "Paint24.h"
#include "TestSupport.h"

#include <cstring>
#include <random>

namespace {

int CountBits(const gdi::DC& mask, int bit)
{
    int n = 0;
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            n += gdi::paint1::Get(mask.Picture(), x, y) == bit;
    return n;
}

void Noise(CDADC& p, unsigned seed)
{
    std::mt19937 r(seed);
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y, r() & 0xFFFFFF);
}

std::vector<uint8_t> Bytes(const CDADC& p)
{
    return {p.Bits(), p.Bits() + p.ImageBytes()};
}

// Takes the pending level-1 error (shown into the recorder) and returns it.
std::string PendingError()
{
    RecordedBoxes boxes;
    TheLog().ShowPendingError();
    const auto texts = boxes.Texts();
    return texts.empty() ? "" : texts.back();
}

} // namespace

TEST(Masks, RangeMaskMarksEachFieldValueInItsBlock)
{
    // A 4 × 3 field of the values 0, 20, ..., 220 into a mask twice as large.
    const SIZE size{4, 3};
    uint8_t field[12];
    for (int i = 0; i < 12; ++i)
        field[i] = uint8_t(20 * i);
    auto mask = CreateMonochromeDC(8, 6);
    ASSERT_TRUE(mask);
    struct Case {
        int low, high, black;
    } cases[] = {{0, 255, 48}, {200, 100, 0}, {40, 60, 8}, {220, 220, 4}, {0, 0, 4}};
    for (const Case& c : cases) {
        SetMaskForRange(mask.get(), c.low, c.high, field, size, 2);
        EXPECT_EQ(CountBits(*mask, 0), c.black) << c.low << ".." << c.high;
    }
    // Both limits count: 40 and 60 are the field's (2, 0) and (3, 0).
    SetMaskForRange(mask.get(), 40, 60, field, size, 2);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(gdi::paint1::Get(mask->Picture(), x, y), x >= 4 && y < 2 ? 0 : 1) << x << "," << y;
}

TEST(Masks, ProblemsGoToTheLogWithoutABox)
{
    // From the worker a box would wait for the window thread: the mask's
    // and copy's complaints are kept for the end of the idea instead.
    RecordedBoxes boxes;
    const uint8_t field[4] = {};
    auto colour = gdi::DC::CreateCompatible(4, 4);
    SetMaskForRange(nullptr, 0, 255, field, SIZE{2, 2}, 1);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_NE(PendingError().find("Bad pMask in SetMaskFor Range"), std::string::npos);
    auto mask = CreateMonochromeDC(2, 2);
    SetMaskForRange(mask.get(), 0, 255, nullptr, SIZE{2, 2}, 1);
    EXPECT_NE(PendingError().find("Bad pFF in SetMaskFor Range"), std::string::npos);
    SetMaskForRange(colour.get(), 0, 255, field, SIZE{2, 2}, 1);
    EXPECT_NE(PendingError().find("Bad pMask"), std::string::npos);

    CDADC a(100, 80), b(100, 81);
    auto big = CreateMonochromeDC(100, 81);
    EXPECT_FALSE(TransparentBlit(&a, &b, big.get()));
    EXPECT_NE(PendingError().find("y size mismatch (80 81) in TransparentBlit"), std::string::npos);
    EXPECT_FALSE(TransparentBlit(&a, &a, CreateMonochromeDC(10, 10).get()));
    EXPECT_NE(PendingError().find("Bad pMask"), std::string::npos);
    EXPECT_FALSE(TransparentBlit(nullptr, &a, big.get()));
    EXPECT_NE(PendingError().find("Bad pDest"), std::string::npos);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(Masks, TransparentBlitTakesTheSourceWhereTheMaskIsBlack)
{
    CDADC dest(37, 23), source(37, 23);
    Noise(dest, 1);
    Noise(source, 2);
    const auto before = Bytes(dest);
    auto mask = CreateMonochromeDC(37, 23);
    mask->FillSolidRect(0, 0, 37, 23, 0xFFFFFF);
    ASSERT_TRUE(TransparentBlit(&dest, &source, mask.get()));
    EXPECT_EQ(Bytes(dest), before);
    mask->FillSolidRect(0, 0, 37, 23, 0);
    ASSERT_TRUE(TransparentBlit(&dest, &source, mask.get()));
    EXPECT_EQ(Bytes(dest), Bytes(source));

    // A mixed mask gives what the three blits (source XOR, mask AND, source
    // XOR) give.
    Noise(dest, 3);
    std::mt19937 r(4);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            gdi::paint1::Set(mask->Picture(), x, y, int(r() & 1));
    for (int y = 3; y < 9; ++y)
        for (int x = 8; x < 32; ++x)
            gdi::paint1::Set(mask->Picture(), x, y, y & 1); // whole bytes of each kind
    CDADC expected(37, 23);
    std::memcpy(expected.Bits(), dest.Bits(), dest.ImageBytes());
    gdi::DC e(expected.Dib());
    const gdi::DC s(source.Dib());
    e.SetBkColor(0xFFFFFF);
    e.SetTextColor(0);
    e.BitBlt(0, 0, 37, 23, s, 0, 0, gdi::SRCINVERT);
    e.BitBlt(0, 0, 37, 23, *mask, 0, 0, gdi::SRCAND);
    e.BitBlt(0, 0, 37, 23, s, 0, 0, gdi::SRCINVERT);
    ASSERT_TRUE(TransparentBlit(&dest, &source, mask.get()));
    EXPECT_EQ(Bytes(dest), Bytes(expected));
}

TEST(Masks, BandLimits)
{
    struct Case {
        double v;
        std::array<int32_t, 4> limits;
    } cases[] = {{0.5, {63, 126, 191, 254}},
                 // 0.8 is a little above four fifths in binary, so the last
                 // limit falls just short of 255 in double arithmetic.
                 {0.8, {102, 204, 306, 254}},
                 {0.2, {25, 50, 76, 254}},
                 {0.95, {102, 204, 306, 254}}, // kept within 0.2 to 0.8
                 {0.0, {25, 50, 76, 254}}};
    for (const Case& c : cases) {
        std::array<int32_t, 4> limits{};
        SetBandLimits(limits, c.v, 0.2, 0.8);
        EXPECT_EQ(limits, c.limits) << c.v;
    }
}

TEST(Masks, HatchLinesLieOnTheirSpacing)
{
    // 100 × 50, spacing 10, one pixel wide: row y of a hatch falling right
    // is black where x - y is a multiple of 10, falling left where x + y is.
    for (const bool left : {false, true}) {
        CDADC p(100, 50);
        gdi::DC dc(p.Dib());
        dc.FillSolidRect(0, 0, 100, 50, 0xFFFFFF);
        DrawDiagonalHatch(dc, SIZE{100, 50}, 10, 1, 0, left);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                const int k = left ? x + y : x - y + 100;
                EXPECT_EQ(dc.GetPixel(x, y) == 0, k % 10 == 0) << left << " " << x << "," << y;
            }
    }
    CDADC p(30, 20);
    gdi::DC dc(p.Dib());
    dc.FillSolidRect(0, 0, 30, 20, 0xFFFFFF);
    DrawVerticalHatch(dc, SIZE{30, 20}, 8, 2, 0);
    DrawHorizontalHatch(dc, SIZE{30, 20}, 8, 1, 0);
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            black += dc.GetPixel(x, y) == 0;
    // Columns 0, 8, 16, 24 two wide (the first half off the picture) and rows 0, 8, 16.
    EXPECT_GT(black, 3 * 30);
    EXPECT_EQ(dc.GetPixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(dc.GetPixel(8, 4), 0u);
    EXPECT_EQ(dc.GetPixel(4, 8), 0u);

    // A stop ends the hatch after its first line.
    std::atomic<int> stop{1};
    dc.FillSolidRect(0, 0, 30, 20, 0xFFFFFF);
    DrawVerticalHatch(dc, SIZE{30, 20}, 8, 1, 0, &stop);
    EXPECT_EQ(dc.GetPixel(0, 5), 0u);
    EXPECT_EQ(dc.GetPixel(8, 5), 0xFFFFFFu);
}
