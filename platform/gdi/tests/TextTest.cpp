// Text: the installed fonts and the faces the programs name, metrics and
// extents, alignment and escapement, the background modes, clipping, and
// the pixels of rendered strings pinned by checksums, so that a change of
// the glyph rules shows at once.
#include "Canvas.h"
#include "Fonts.h"
#include "Text.h"

#include <climits>
#include <gtest/gtest.h>
#include <thread>

using namespace gdi;
using namespace gdi::test;

namespace {

LogFont FontOf(const char* face, int height, int escapement = 0, int weight = 400, bool italic = false)
{
    LogFont f;
    f.faceName = face;
    f.height = height;
    f.escapement = escapement;
    f.weight = weight;
    f.italic = italic;
    return f;
}

// Every test here needs the font files the project installs.
class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::string> faces = InstalledFontFaces();
        if (std::find(faces.begin(), faces.end(), "Liberation Sans") == faces.end())
            GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup-deps installs fonts-liberation2)";
    }
};

// The ink of a canvas: the rectangle around every pixel that is not ground.
RECT Ink(const DC& dc, COLORREF ground)
{
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < dc.Height(); ++y)
        for (int x = 0; x < dc.Width(); ++x)
            if (dc.GetPixel(x, y) != ground)
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
}

uint64_t Checksum(const dib::Dib& picture)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < picture.ByteSize(); ++i)
        h = (h ^ picture.Bits8()[i]) * 1099511628211ull;
    return h;
}

TEST_F(Text, InstalledFacesAndTheFacesProgramsName)
{
    const std::vector<std::string> faces = InstalledFontFaces();
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    for (const std::string& face : faces)
        EXPECT_EQ(FontFaceFor(face), face);
    const std::pair<const char*, const char*> names[] = {
        {"Arial", "Liberation Sans"},    {"arial", "Liberation Sans"},          {"", "Liberation Sans"},
        {"Wingdings", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Tahoma", "DejaVu Sans"},        {"dejavu sans mono", "DejaVu Sans Mono"},
    };
    for (const auto& [asked, drawn] : names)
        EXPECT_EQ(FontFaceFor(asked), drawn) << asked;
    Font font;
    EXPECT_TRUE(font.CreateFontIndirect(FontOf("Arial", -20)));
    EXPECT_EQ(font.Description().faceName, "Arial");
    EXPECT_TRUE(font.CreateFontIndirect(FontOf("No Such Face", 10)));
}

TEST_F(Text, ExtentsFollowTheFontFilesMetrics)
{
    Canvas c(10, 10);
    DC& dc = *c.dc;
    // At a character height of 2048 pixels a pixel is a font unit: the
    // advances and the Windows ascent and descent of the file itself.
    dc.SelectObject(Font(FontOf("Arial", -2048)));
    EXPECT_EQ(dc.GetTextExtent("A"), (SIZE{1366, 1854 + 434}));
    EXPECT_EQ(dc.GetTextExtent("\x80"), (SIZE{1139, 2288})); // the euro sign of code page 1252
    EXPECT_EQ(dc.GetTextExtent("AA\x80"), (SIZE{2 * 1366 + 1139, 2288}));
    // A character height of 20: advances and metrics rounded to pixels.
    dc.SelectObject(Font(FontOf("Arial", -20)));
    EXPECT_EQ(dc.GetTextExtent("A"), (SIZE{13, 18 + 4}));
    EXPECT_EQ(dc.GetTextExtent(""), (SIZE{0, 22}));
    // A cell height is kept exactly, whatever the face.
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "DejaVu Serif"})
        for (int height : {1, 7, 16, 33, 100}) {
            dc.SelectObject(Font(FontOf(face, height)));
            EXPECT_EQ(dc.GetTextExtent("Wg").cy, height) << face;
        }
    // Each character's advance is rounded on its own; turning changes nothing.
    dc.SelectObject(Font(FontOf("Arial", 37)));
    const SIZE word = dc.GetTextExtent("Mumble");
    int sum = 0;
    for (const char ch : std::string("Mumble"))
        sum += dc.GetTextExtent(std::string(1, ch)).cx;
    EXPECT_EQ(word.cx, sum);
    dc.SelectObject(Font(FontOf("Arial", 37, 450)));
    EXPECT_EQ(dc.GetTextExtent("Mumble"), word);
    // Height 0 is a cell of 16, as is the stock font's.
    dc.SelectObject(Font(FontOf("Arial", 0)));
    EXPECT_EQ(dc.GetTextExtent("x").cy, 16);
    dc.SelectObject(StockFont(SYSTEM_FONT));
    EXPECT_EQ(dc.GetTextExtent("x").cy, 16);
    EXPECT_GT(dc.GetTextExtent("x").cx, 0);
}

TEST_F(Text, AlignmentNamesAPointOfTheCell)
{
    struct Case {
        unsigned align;
        int dx, dy; // where the cell lies: 0 right of (below) the point, -1 across it, -2 left of (above) it
    };
    const Case cases[] = {
        {TA_TOP | TA_LEFT, 0, 0},      {TA_TOP | TA_CENTER, -1, 0},      {TA_TOP | TA_RIGHT, -2, 0},
        {TA_BASELINE | TA_LEFT, 0, -1}, {TA_BASELINE | TA_CENTER, -1, -1}, {TA_BOTTOM | TA_RIGHT, -2, -2},
    };
    for (const Case& k : cases) {
        Canvas c(120, 80);
        DC& dc = *c.dc;
        dc.SelectObject(Font(FontOf("Arial", 30)));
        const SIZE e = dc.GetTextExtent("Hxy");
        EXPECT_EQ(dc.SetTextAlign(k.align), TA_TOP | TA_LEFT);
        EXPECT_EQ(dc.GetTextAlign(), k.align);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(kBrush);
        dc.SetTextColor(kPen);
        ASSERT_TRUE(dc.TextOut(60, 40, "Hxy"));
        const int ascent = 30 - 6; // Liberation Sans: 1854 of 2288 units above the baseline, rounded
        const int left = 60 - (k.dx == 0 ? 0 : k.dx == -1 ? e.cx / 2 : e.cx);
        const int top = 40 + (k.dy == 0 ? 0 : k.dy == -1 ? -ascent : -30);
        // The cell is painted exactly; the glyphs lie inside it.
        EXPECT_EQ(Ink(dc, kGround), (RECT{left, top, left + e.cx, top + 30})) << k.align;
        const std::string art = c.Art();
        EXPECT_EQ(std::count(art.begin(), art.end(), 'o') + std::count(art.begin(), art.end(), '#'), e.cx * 30);
        // 'H' sits on the baseline: its lowest ink is the row above it.
        int lowest = -1;
        for (int y = 0; y < 80; ++y)
            for (int x = left; x < left + 8; ++x)
                if (dc.GetPixel(x, y) == kPen)
                    lowest = y;
        EXPECT_EQ(lowest, top + ascent - 1) << k.align;
    }
    Canvas c(4, 4);
    for (unsigned bad : {1u, 4u, 16u, 32u, 0x100u, GDI_ERROR})
        EXPECT_EQ(c.dc->SetTextAlign(bad), GDI_ERROR) << bad;
    EXPECT_EQ(c.dc->GetTextAlign(), TA_TOP | TA_LEFT);
}

TEST_F(Text, EscapementTurnsTheCellAboutTheReferencePoint)
{
    // Quarter turns counter-clockwise: the cell of width cx and height cy
    // turns about the reference point (60, 60) onto whole pixels.
    for (const int escapement : {0, 900, 1800, 2700, -900, 3600 + 1800}) {
        Canvas c(120, 120);
        DC& dc = *c.dc;
        dc.SelectObject(Font(FontOf("Arial", 20, escapement)));
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(kBrush);
        const SIZE e = dc.GetTextExtent("Turn");
        ASSERT_TRUE(dc.TextOut(60, 60, "Turn"));
        RECT expect;
        switch ((escapement % 3600 + 3600) % 3600) {
        case 0: expect = {60, 60, 60 + e.cx, 60 + e.cy}; break;
        case 900: expect = {60, 60 - e.cx, 60 + e.cy, 60}; break;
        case 1800: expect = {60 - e.cx, 60 - e.cy, 60, 60}; break;
        default: expect = {60 - e.cy, 60, 60, 60 + e.cx}; break;
        }
        EXPECT_EQ(Ink(dc, kGround), expect) << escapement;
    }
}

TEST_F(Text, BackgroundModesClipAndRasterOperation)
{
    Canvas c(80, 30);
    DC& dc = *c.dc;
    dc.SelectObject(Font(FontOf("Arial", 24)));
    dc.SetTextColor(kPen);
    dc.SetBkColor(kBrush);
    // Transparent: only glyph pixels change, each to the text colour, and
    // the raster operation does not apply (XOR would undo a second pass).
    dc.SetBkMode(TRANSPARENT);
    dc.SetROP2(R2_XORPEN);
    dc.TextOut(2, 2, "Wax");
    const std::string once = c.Art();
    dc.TextOut(2, 2, "Wax");
    EXPECT_EQ(c.Art(), once);
    EXPECT_EQ(once.find_first_not_of(".#\n"), std::string::npos);
    EXPECT_NE(once.find('#'), std::string::npos);
    // Clipped to an ellipse: the same pixels inside it, none outside.
    Canvas clipped(80, 30);
    const Region oval = Region::CreateElliptic(5, 0, 60, 30);
    clipped.dc->SelectClipRgn(&oval);
    clipped.dc->SelectObject(Font(FontOf("Arial", 24)));
    clipped.dc->SetTextColor(kPen);
    clipped.dc->SetBkMode(TRANSPARENT);
    clipped.dc->TextOut(2, 2, "Wax");
    const std::string inside = clipped.Art();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const size_t i = size_t(y * 81 + x);
            ASSERT_EQ(inside[i], oval.PtInRegion(x, y) ? once[i] : '.') << x << "," << y;
        }
    // On a mask the text colour becomes a bit.
    const auto mask = DC::CreateMonochrome(80, 30);
    mask->SelectObject(Font(FontOf("Arial", 24)));
    mask->SetTextColor(0xFFFFFF);
    mask->SetBkMode(TRANSPARENT);
    mask->TextOut(2, 2, "Wax");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(mask->GetPixel(x, y) == 0xFFFFFF, once[size_t(y * 81 + x)] == '#') << x << "," << y;
}

TEST_F(Text, SmallLettersPinned)
{
    Canvas c(28, 12);
    c.dc->SelectObject(Font(FontOf("Arial", -12)));
    c.dc->SetTextColor(kPen);
    c.dc->SetBkMode(TRANSPARENT);
    c.dc->TextOut(1, 0, "HiT4");
    EXPECT_EQ("\n" + c.Art(), "\n"
                              "............................\n"
                              "............................\n"
                              "...........#................\n"
                              "..#.....#....#######....#...\n"
                              "..#.....#.......#......##...\n"
                              "..#.....#..#....#.....#.#...\n"
                              "..#######..#....#....##.#...\n"
                              "..#.....#..#....#....#..#...\n"
                              "..#.....#..#....#...######..\n"
                              "..#.....#..#....#.......#...\n"
                              "..#.....#..#....#.......#...\n"
                              "............................\n");
}

TEST_F(Text, RenderedStringsArePinned)
{
    // Checksums of whole pictures: any change of glyph outlines, placement
    // or filling shows here. They hold for the font files of
    // fonts-liberation2 and fonts-dejavu-core as the project installs them.
    struct Case {
        const char* face;
        int height, escapement, weight;
        bool italic;
        unsigned align;
        uint64_t checksum;
    };
    const Case cases[] = {
        {"Arial", -9, 0, 400, false, TA_TOP | TA_LEFT, 0x2da3d3a6f551b955ull},
        {"Arial", 16, 0, 400, false, TA_TOP | TA_CENTER, 0xa4f034cfae0bd945ull},
        {"Arial", 40, 0, 700, false, TA_BASELINE | TA_CENTER, 0xfe5d75b135e9f945ull},
        {"Arial", 28, 450, 400, false, TA_BASELINE | TA_CENTER, 0x60c9542c88dfa665ull},
        {"Arial", 28, 1234, 400, true, TA_TOP | TA_LEFT, 0xfb79a44383101b15ull},
        {"Times New Roman", 30, 2700, 400, false, TA_TOP | TA_LEFT, 0x0b3084fe3033bb65ull},
        {"DejaVu Sans", 22, 3300, 400, true, TA_BASELINE | TA_CENTER, 0x1023320c50f5fc25ull},
    };
    for (const Case& k : cases) {
        Canvas c(240, 160);
        c.dc->SelectObject(Font(FontOf(k.face, k.height, k.escapement, k.weight, k.italic)));
        c.dc->SetTextColor(kPen);
        c.dc->SetBkMode(TRANSPARENT);
        c.dc->SetTextAlign(k.align);
        ASSERT_TRUE(c.dc->TextOut(120, 80, "Quartz \x80 46 g\xe9"));
        EXPECT_EQ(Checksum(c.picture), k.checksum) << k.face << " " << k.height << " at " << k.escapement;
    }
}

TEST_F(Text, RedrawsIdenticallyOnAnyThread)
{
    auto draw = [] {
        Canvas c(200, 100);
        c.dc->SelectObject(Font(FontOf("Liberation Serif", 33, 150, 700, true)));
        c.dc->SetBkMode(TRANSPARENT);
        c.dc->TextOut(10, 40, "Same everywhere");
        return Checksum(c.picture);
    };
    const uint64_t here = draw();
    uint64_t there = 0;
    std::thread([&] { there = draw(); }).join();
    EXPECT_EQ(there, here);
    EXPECT_EQ(draw(), here);
}

TEST_F(Text, ExtremeNumbersStayFiniteAndInThePicture)
{
    // Every double the text rules compute passes a checked conversion;
    // under the sanitizers an unchecked NaN or overflow stops the test.
    const auto start = std::chrono::steady_clock::now();
    const std::string longText(20000, 'W');
    for (int height : {INT_MIN, -1, 0, 1, 1 << 16, INT_MAX})
        for (int escapement : {INT_MIN, -1, 1, 899, 3599, INT_MAX})
            for (const POINT at : {POINT{INT_MIN, INT_MIN}, POINT{INT_MAX, INT_MAX}, POINT{5, 5}, POINT{INT_MIN, 5}}) {
                Canvas c(30, 20);
                c.dc->SelectObject(Font(FontOf("Arial", height, escapement)));
                c.dc->SetBkMode(OPAQUE);
                for (unsigned align : {TA_TOP | TA_LEFT, TA_BASELINE | TA_CENTER, TA_BOTTOM | TA_RIGHT}) {
                    c.dc->SetTextAlign(align);
                    EXPECT_TRUE(c.dc->TextOut(at.x, at.y, "Wy\x80"));
                }
                c.dc->TextOut(at.x, at.y, longText);
                const SIZE e = c.dc->GetTextExtent(longText);
                EXPECT_GE(e.cx, 0);
                EXPECT_GE(e.cy, 0);
                EXPECT_EQ(c.dc->GetPixel(30, 0), CLR_INVALID);
            }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

} // namespace

TEST(TextRecords, FixedFontRecordAndCodePage)
{
    gdi::LOGFONT lf;
    lf.lfHeight = -30, lf.lfWeight = 700, lf.lfItalic = 1, lf.lfEscapement = 450;
    SetFaceName(lf, "A face name longer than thirty-one bytes");
    EXPECT_EQ(FaceNameOf(lf), "A face name longer than thirty-");
    // A name that fills the array without a terminator stops at its end.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 'x');
    EXPECT_EQ(FaceNameOf(lf).size(), 32u);
    SetFaceName(lf, "Arial");
    const LogFont l = ToLogFont(lf);
    EXPECT_EQ(l.faceName, "Arial");
    EXPECT_EQ(l.height, -30);
    EXPECT_EQ(l.weight, 700);
    EXPECT_TRUE(l.italic);
    EXPECT_EQ(l.escapement, 450);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(text::ToCodePage1252(text::FromCodePage1252(uint8_t(b))), b) << b;
    EXPECT_EQ(text::FromCodePage1252(0x80), u'\u20AC');
    EXPECT_EQ(text::ToCodePage1252(u'\u2019'), 0x92);
    EXPECT_EQ(text::ToCodePage1252(u'\u0416'), -1); // Cyrillic: not in the code page
}
