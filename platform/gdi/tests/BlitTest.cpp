// One-bit pictures and the blits: masks drawn with the same pixel rules as
// colour pictures, the raster operations, the expansion of one bit into the
// text and background colours, stretching, mirroring and copies within one
// picture, pinned by small pictures and checked against a per-pixel model.
#include "Canvas.h"

#include <gtest/gtest.h>
#include <random>

using namespace gdi;
using namespace gdi::test;

namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;

// The mask's pixels as rows of '#' (black, 0) and '.' (white, 1).
std::string MaskArt(const DC& mask)
{
    std::string s;
    for (int y = 0; y < mask.Height(); ++y) {
        // Whatever is not exactly black prints as '.', so the art relies on a mask reading back as
        // pure black or white.
        for (int x = 0; x < mask.Width(); ++x)
            s += mask.GetPixel(x, y) == kBlack ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Fills the picture row by row from the caller's generator, so a fixed seed repeats the same
// picture from run to run. The list must not be empty, because size() - 1 would wrap round. On a
// mask each colour is first reduced to black or white by SetPixelV.
void RandomPixels(DC& dc, std::mt19937& rng, const std::vector<COLORREF>& colours)
{
    std::uniform_int_distribution<size_t> pick(0, colours.size() - 1);
    for (int y = 0; y < dc.Height(); ++y)
        for (int x = 0; x < dc.Width(); ++x)
            dc.SetPixelV(x, y, colours[pick(rng)]);
}

// Reads the picture row by row, so pixel (x, y) is at index y * width + x; the model test indexes
// its expected pixels the same way.
std::vector<COLORREF> Pixels(const DC& dc)
{
    std::vector<COLORREF> p;
    for (int y = 0; y < dc.Height(); ++y)
        for (int x = 0; x < dc.Width(); ++x)
            p.push_back(dc.GetPixel(x, y));
    return p;
}

// The masked copy the effects make: where the mask is black the source
// shows, where it is white the destination stays.
void MaskedCopy(DC& dest, const DC& source, const DC& mask)
{
    const int w = dest.Width(), h = dest.Height();
    // The mask is one bit deep and is expanded through these colours when it is blitted: black
    // must become all zeros and white all ones for SRCAND to clear or keep whole pixels.
    dest.SetBkColor(kWhite);
    dest.SetTextColor(kBlack);
    // With d = 0x123456 and s = 0x654321 the first step leaves d ^ s = 0x777777. A black mask
    // pixel clears that to 0 and the last step gives s; a white one keeps it and the last step
    // gives d back. The order matters, as the second XOR has to undo the first.
    dest.BitBlt(0, 0, w, h, source, 0, 0, SRCINVERT);
    dest.BitBlt(0, 0, w, h, mask, 0, 0, SRCAND);
    dest.BitBlt(0, 0, w, h, source, 0, 0, SRCINVERT);
}

TEST(MaskedCopy, AllBlackMaskCopiesTheSource)
{
    std::mt19937 rng(1);
    // A width of 37 ends each one-bit row part-way through a byte, so the leftover pixels at the
    // right edge are tested as well.
    Canvas dest(37, 11), source(37, 11);
    RandomPixels(*dest.dc, rng, {0x123456, 0xFEDCBA, 0x00FF00});
    RandomPixels(*source.dc, rng, {0x654321, 0x0000FF, 0xFFFFFF, 0});
    const auto mask = DC::CreateMonochrome(37, 11);
    mask->FillSolidRect(0, 0, 37, 11, kBlack);
    MaskedCopy(*dest.dc, *source.dc, *mask);
    EXPECT_EQ(Pixels(*dest.dc), Pixels(*source.dc));
}

TEST(MaskedCopy, AllWhiteMaskLeavesThePicture)
{
    std::mt19937 rng(2);
    Canvas dest(37, 11), source(37, 11);
    RandomPixels(*dest.dc, rng, {0x123456, 0xFEDCBA, 0x00FF00});
    RandomPixels(*source.dc, rng, {0x654321, 0x0000FF, 0xFFFFFF, 0});
    // Taken before the three blits, because the two XOR steps do change the picture and must
    // cancel out exactly.
    const std::vector<COLORREF> before = Pixels(*dest.dc);
    const auto mask = DC::CreateMonochrome(37, 11);
    mask->FillSolidRect(0, 0, 37, 11, kWhite);
    MaskedCopy(*dest.dc, *source.dc, *mask);
    EXPECT_EQ(Pixels(*dest.dc), before);
}

TEST(MaskedCopy, MixedMaskChoosesPerPixel)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        // Widths from 1 to 70 give rows shorter than a byte as well as rows that run past 32 and
        // 64 bits.
        const int w = std::uniform_int_distribution<int>(1, 70)(rng), h = std::uniform_int_distribution<int>(1, 9)(rng);
        Canvas dest(w, h), source(w, h);
        RandomPixels(*dest.dc, rng, {0x123456, 0xFEDCBA, 0x00FF00, 0});
        RandomPixels(*source.dc, rng, {0x654321, 0x0000FF, 0xFFFFFF, 0});
        const auto mask = DC::CreateMonochrome(w, h);
        RandomPixels(*mask, rng, {kBlack, kWhite});
        // All three pictures are read up front, since dest is overwritten and the check needs its
        // old pixels for the white parts of the mask.
        const std::vector<COLORREF> before = Pixels(*dest.dc), from = Pixels(*source.dc), m = Pixels(*mask);
        MaskedCopy(*dest.dc, *source.dc, *mask);
        const std::vector<COLORREF> after = Pixels(*dest.dc);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], m[i] == kBlack ? from[i] : before[i]) << "round " << round << " pixel " << i;
    }
}

// Destination columns 0 and 1 read source column 0, and 2 and 3 read column 1; rows work the same
// way. Source pixel (1, 1) is never set, so the '.' block shows the ground colour a new Canvas
// starts with.
TEST(Stretch, TwoByTwoToFourByFourReplicates)
{
    Canvas source(2, 2), dest(4, 4);
    source.dc->SetPixelV(0, 0, kPen);
    source.dc->SetPixelV(1, 0, kBrush);
    source.dc->SetPixelV(0, 1, kBrush | kGround);
    EXPECT_TRUE(dest.dc->StretchBlt(0, 0, 4, 4, *source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dest.Art(), "##oo\n"
                          "##oo\n"
                          "BB..\n"
                          "BB..\n");
}

// A negative source width counts down from the given origin, which is itself included: destination
// column i reads source column 3 - i. Starting at 4 instead would read outside the picture.
TEST(Stretch, NegativeSourceWidthReversesColumns)
{
    Canvas source(4, 1), dest(4, 1);
    const COLORREF row[] = {kPen, kBrush, kGround, kPen | kGround};
    for (int x = 0; x < 4; ++x)
        source.dc->SetPixelV(x, 0, row[x]);
    // From the last column leftwards.
    EXPECT_TRUE(dest.dc->StretchBlt(0, 0, 4, 1, *source.dc, 3, 0, -4, 1, SRCCOPY));
    EXPECT_EQ(dest.Art(), "P.o#\n");
}

TEST(OneBit, MaskExpandsIntoTextAndBackgroundColours)
{
    const auto mask = DC::CreateMonochrome(10, 2);
    mask->FillSolidRect(0, 0, 10, 2, kWhite);
    // Black covers columns 3 to 7 of the first row, so the run crosses no row end but starts and
    // stops inside a byte's worth of pixels.
    mask->FillSolidRect(3, 0, 5, 1, kBlack);
    mask->SetPixelV(9, 1, kBlack);
    Canvas c(10, 2);
    c.dc->SetTextColor(kPen);
    c.dc->SetBkColor(kBrush);
    EXPECT_TRUE(c.dc->BitBlt(0, 0, 10, 2, *mask, 0, 0, SRCCOPY));
    EXPECT_EQ(c.Art(), "ooo#####oo\n"
                       "ooooooooo#\n");
    // Stretched and mirrored: columns from the right, each twice.
    Canvas wide(8, 1);
    wide.dc->SetTextColor(kPen);
    wide.dc->SetBkColor(kBrush);
    // The destination runs leftwards from column 7 and the source rightwards from column 2.
    // Columns 7 and 6 read mask column 2, which is white and gives 'o'; columns 5 to 0 read the
    // black columns 3 to 5 and give '#'.
    EXPECT_TRUE(wide.dc->StretchBlt(7, 0, -8, 1, *mask, 2, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(wide.Art(), "######oo\n");
}

TEST(OneBit, ColourBecomesOneWhereItIsTheSourceBackground)
{
    Canvas source(6, 1);
    source.dc->SetPixelV(1, 0, kPen);
    source.dc->SetPixelV(4, 0, kPen);
    source.dc->SetPixelV(5, 0, kBrush);
    // The background colour of the source decides here, not that of the mask. The comparison is
    // for equality rather than nearness: columns 1 and 4 match kPen and turn white, while the
    // brush pixel in column 5 turns black like the rest.
    source.dc->SetBkColor(kPen);
    const auto mask = DC::CreateMonochrome(6, 1);
    EXPECT_TRUE(mask->BitBlt(0, 0, 6, 1, *source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(MaskArt(*mask), "#.##.#\n");
}

TEST(OneBit, ShapesCoverTheSamePixelsAsInColour)
{
    // Any drawing in black and white gives the same picture on a mask as
    // on a colour picture, whatever the bit offsets of its spans.
    std::mt19937 rng(4);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        const int w = coord(1, 45), h = coord(1, 20);
        const auto mask = DC::CreateMonochrome(w, h);
        const auto colour = DC::CreateCompatible(w, h);
        // Points may lie up to 5 pixels outside the picture, so clipping at all four edges is
        // exercised. They are drawn before the loop over the two pictures, which must both get
        // identical calls.
        const POINT p[] = {{coord(-5, w + 5), coord(-5, h + 5)}, {coord(-5, w + 5), coord(-5, h + 5)},
                           {coord(-5, w + 5), coord(-5, h + 5)}, {coord(-5, w + 5), coord(-5, h + 5)}};
        const int width = coord(0, 4), shape = round % 5;
        const COLORREF pen = coord(0, 1) ? kWhite : kBlack, brush = coord(0, 1) ? kWhite : kBlack;
        for (DC* dc : {mask.get(), colour.get()}) {
            // The ground is laid before R2_XORPEN is selected. As 2, 5 and 7 share no factor, 200
            // rounds pair each shape with both grounds, with and without the XOR mode.
            dc->FillSolidRect(0, 0, w, h, round % 2 ? kWhite : kBlack);
            dc->SelectObject(Pen(PS_SOLID, width, pen));
            dc->SelectObject(Brush(brush));
            if (round % 7 == 0)
                dc->SetROP2(R2_XORPEN);
            switch (shape) {
            case 0: dc->Polygon(p, 4); break;
            case 1: dc->Rectangle(p[0].x, p[0].y, p[1].x, p[1].y); break;
            case 2: dc->Ellipse(p[0].x, p[0].y, p[1].x, p[1].y); break;
            case 3: dc->MoveTo(p[0].x, p[0].y), dc->LineTo(p[1].x, p[1].y); break;
            default: dc->FillSolidRect(p[0].x, p[0].y, p[1].x - p[0].x, 3, pen); break;
            }
        }
        ASSERT_EQ(Pixels(*mask), Pixels(*colour)) << "round " << round << " shape " << shape;
    }
}

TEST(OneBit, ColoursBecomeTheNearerOfBlackAndWhite)
{
    const auto mask = DC::CreateMonochrome(4, 1);
    EXPECT_EQ(mask->GetPixel(0, 0), kBlack); // new masks start black
    // SetPixel returns the colour actually stored. By squared distance a colour is nearer to white
    // when its channels add up to more than 382.5, which agrees with these four: 384 for 0x808080,
    // 381 for 0x7F7F7F, 255 for 0x0000FF and 510 for 0x00FFFF.
    EXPECT_EQ(mask->SetPixel(0, 0, 0x808080), kWhite);
    EXPECT_EQ(mask->SetPixel(1, 0, 0x7F7F7F), kBlack);
    EXPECT_EQ(mask->SetPixel(2, 0, 0x0000FF), kBlack);
    EXPECT_EQ(mask->SetPixel(3, 0, 0x00FFFF), kWhite);
    EXPECT_EQ(mask->GetPixel(4, 0), CLR_INVALID);
    EXPECT_EQ(MaskArt(*mask), ".##.\n");
    // Raster operations work on the bits.
    mask->SelectObject(Pen(PS_SOLID, 1, kWhite));
    // XOR with white inverts a bit. LineTo leaves out its end point, so columns 0 to 2 flip and
    // column 3 stays white: ".##." becomes "#...".
    mask->SetROP2(R2_XORPEN);
    mask->MoveTo(0, 0), mask->LineTo(3, 0);
    EXPECT_EQ(MaskArt(*mask), "#...\n");
    EXPECT_FALSE(DC::CreateMonochrome(0, 3));
}

TEST(OneBit, OverlappingCopyReadsTheOldBits)
{
    const auto mask = DC::CreateMonochrome(20, 1);
    mask->FillSolidRect(0, 0, 20, 1, kWhite);
    for (int x : {0, 2, 3, 9, 10})
        mask->SetPixelV(x, 0, kBlack);
    // Copying in place from left to right would fail at column 8: it reads column 5, which by then
    // holds the black of column 2 instead of its old white. Columns 0 to 2 lie outside the
    // destination and keep their pixels.
    EXPECT_TRUE(mask->BitBlt(3, 0, 17, 1, *mask, 0, 0, SRCCOPY));
    EXPECT_EQ(MaskArt(*mask), "#.##.##.....##......\n");
    // Mirroring a row onto itself overlaps completely. Without a copy of the old bits the right
    // half would read the left half after it was overwritten, and the result would be symmetric.
    EXPECT_TRUE(mask->StretchBlt(0, 0, 20, 1, *mask, 19, 0, -20, 1, SRCCOPY));
    EXPECT_EQ(MaskArt(*mask), "......##.....##.##.#\n");
}

// What one destination pixel of a blit becomes, straight from the rules:
// source index origin ± i × |source extent| / |extent|, the depth
// conversion, then the operation written out channel by channel.
struct Model {
    // Destination origin and extents, then source origin and extents. Negative extents run
    // leftwards or upwards from the origin pixel. The test fills this aggregate by position, so
    // the order of the fields matters.
    int x, y, w, h, sx, sy, sw, sh;
    uint32_t rop;
    // text and bk belong to the destination and colour a one-bit source; sourceBk belongs to the
    // source and applies when colour is reduced to one bit.
    COLORREF text, bk, sourceBk;

    // Maps one destination coordinate to its source coordinate along a single axis, or INT32_MIN
    // when the blit does not cover it. With origin 7, extent -8, source origin 2 and source extent
    // 4, d = 4 gives i = 3, k = 1 and source column 3.
    static int Source(int d, int origin, int extent, int sOrigin, int sExtent)
    {
        // Any extent of 0 blits nothing.
        const int i = extent > 0 ? d - origin : origin - d;
        // With an extent of 0 no i can pass both range tests, so the division below never sees a
        // zero divisor.
        if (sExtent == 0 || i < 0 || i >= std::abs(extent))
            return INT32_MIN;
        // Rounding down repeats pixels when enlarging and skips them when shrinking: 7 source
        // columns squeezed into 4 are read at 0, 1, 3 and 5.
        const int k = int(int64_t(i) * std::abs(sExtent) / std::abs(extent));
        return sExtent > 0 ? sOrigin + k : sOrigin - k;
    }

    static uint8_t Op(uint32_t rop, uint8_t s, uint8_t d)
    {
        switch (rop) {
        case SRCCOPY: return s;
        case SRCINVERT: return uint8_t(s ^ d);
        case SRCAND: return uint8_t(s & d);
        case 0x00EE0086: return uint8_t(s | d);            // SRCPAINT
        case 0x00330008: return uint8_t(~s);               // NOTSRCCOPY
        // Any code without a case of its own lands here, so an operation added to the test's list
        // needs its case above.
        default: return uint8_t(~(s | d));                 // NOTSRCERASE
        }
    }

    // CLR_INVALID: the pixel stays.
    COLORREF Expect(const DC& source, const DC& dest, int dx, int dy) const
    {
        // A coordinate inside the blit can still fall outside the source picture. GetPixel then
        // answers CLR_INVALID, and that destination pixel is expected to stay as it was.
        const int px = Source(dx, x, w, sx, sw), py = Source(dy, y, h, sy, sh);
        const COLORREF s = px == INT32_MIN || py == INT32_MIN ? CLR_INVALID : source.GetPixel(px, py);
        if (s == CLR_INVALID)
            return CLR_INVALID;
        const COLORREF d = dest.GetPixel(dx, dy);
        const bool monoSource = source.Picture().Bits() == 1, monoDest = dest.Picture().Bits() == 1;
        if (monoDest) {
            // A bit is widened to 0xFF or 0 so that Op, including its inversions, works on it like
            // on a colour channel; any one bit of the result then gives the answer.
            const uint8_t sb = monoSource ? (s == kWhite ? 0xFF : 0) : (s == sourceBk ? 0xFF : 0);
            return Op(rop, sb, d == kWhite ? 0xFF : 0) & 1 ? kWhite : kBlack;
        }
        const COLORREF sc = monoSource ? (s == kWhite ? bk : text) : s;
        COLORREF out = 0;
        for (int shift : {0, 8, 16})
            out |= COLORREF(Op(rop, uint8_t(sc >> shift), uint8_t(d >> shift))) << shift;
        return out;
    }
};

TEST(Blits, EveryDepthAndOperationFollowsThePerPixelModel)
{
    std::mt19937 rng(5);
    auto num = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint32_t rops[] = {SRCCOPY, SRCINVERT, SRCAND, 0x00EE0086, 0x00330008, 0x001100A6};
    const std::vector<COLORREF> palette = {0x123456, 0xFEDCBA, 0x00FF00, kBlack, kWhite};
    for (int round = 0; round < 600; ++round) {
        // Four successive rounds go through the four combinations of one-bit and colour source and
        // destination.
        const bool monoSource = round % 2 == 1, monoDest = round % 4 >= 2;
        const int sw0 = num(1, 40), sh0 = num(1, 8), dw0 = num(1, 40), dh0 = num(1, 8);
        auto make = [](bool mono, int w, int h) { return mono ? DC::CreateMonochrome(w, h) : DC::CreateCompatible(w, h); };
        const auto source = make(monoSource, sw0, sh0);
        const auto dest = make(monoDest, dw0, dh0);
        RandomPixels(*source, rng, palette);
        RandomPixels(*dest, rng, palette);
        // Origins and extents reach beyond both pictures and may be negative or 0, so blits that
        // are partly or wholly outside, mirrored or empty all come up.
        Model m{num(-5, dw0 + 5), num(-3, dh0 + 3), num(-45, 45), num(-10, 10), num(-5, sw0 + 5), num(-3, sh0 + 3),
                num(-45, 45), num(-10, 10), rops[size_t(num(0, 5))], palette[size_t(num(0, 4))],
                palette[size_t(num(0, 4))], palette[size_t(num(0, 4))]};
        dest->SetTextColor(m.text);
        dest->SetBkColor(m.bk);
        source->SetBkColor(m.sourceBk);
        // Now and then the destination is its own source, read as it was.
        const bool self = round % 7 == 3;
        // The destination's own background now serves as the source background, because both are
        // the same DC.
        if (self)
            m.sourceBk = m.bk;
        const DC& from = self ? *dest : *source;
        // A clip limits the pixels written; the model reads without it.
        const Region clip = Region::CreateRect(num(0, dw0), num(0, dh0), num(0, dw0), num(0, dh0));
        const bool clipped = round % 5 == 0;
        const RECT box = clipped ? clip.Box() : RECT{0, 0, dw0, dh0};
        // The expectation starts as the old picture and must be complete before the blit, since
        // the model reads source and destination pixels live, and in a self blit both come from
        // dest.
        std::vector<COLORREF> expected = Pixels(*dest);
        for (int dy = box.top; dy < box.bottom; ++dy)
            for (int dx = box.left; dx < box.right; ++dx) {
                const COLORREF e = m.Expect(from, *dest, dx, dy);
                if (e != CLR_INVALID)
                    expected[size_t(dy * dw0 + dx)] = e;
            }
        dest->SelectClipRgn(clipped ? &clip : nullptr);
        // Success is required even if an extent is 0 or nothing overlaps; such a blit just changes
        // no pixel.
        ASSERT_TRUE(dest->StretchBlt(m.x, m.y, m.w, m.h, from, m.sx, m.sy, m.sw, m.sh, m.rop));
        // Lifting the clip first keeps the read-back independent of how GetPixel treats pixels
        // outside it.
        dest->SelectClipRgn(nullptr);
        ASSERT_EQ(Pixels(*dest), expected) << "round " << round << (self ? " self" : "") << " rop " << std::hex << m.rop << std::dec << " dest "
                                           << m.x << "," << m.y << " " << m.w << "x" << m.h << " source " << m.sx
                                           << "," << m.sy << " " << m.sw << "x" << m.sh;
    }
}

// Refusal means a false return, unlike a blit that covers nothing, which still returns true.
TEST(Blits, PatternOperationsAreRefused)
{
    Canvas c(2, 2);
    const auto mask = DC::CreateMonochrome(2, 2);
    for (uint32_t rop : {0x00F00021u, 0x005A0049u, 0x01CC0020u})
        EXPECT_FALSE(c.dc->BitBlt(0, 0, 2, 2, *mask, 0, 0, rop)) << std::hex << rop;
}

} // namespace
