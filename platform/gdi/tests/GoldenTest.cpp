// The pixel rules, pinned: each case draws on a small picture and must give
// exactly the picture drawn beside it ('.' ground, '#' pen, 'o' brush, 'P'
// and 'B' pen and brush merged into the ground).
#include "Canvas.h"

#include <functional>
#include <gtest/gtest.h>

using namespace gdi;
using namespace gdi::test;

namespace {

// One case: the size of the picture, what to draw, and the rows expected. The art needs height
// rows of width characters, each ending in '\n', to match what Art returns. The function is a
// plain pointer, so the lambdas in the table must not capture anything.
struct Golden {
    const char* name;
    int width, height;
    void (*draw)(Canvas&, DC&);
    const char* art;
};

// Found by the test library through the argument's type, so a failing case is shown by name and
// not as raw bytes. It has to stay in Golden's namespace.
void PrintTo(const Golden& g, std::ostream* os)
{
    *os << g.name;
}

// Sets the picture from an art string in the legend's characters.
void Paint(Canvas& c, const char* art)
{
    int x = 0, y = 0;
    for (const char* p = art; *p; ++p) {
        if (*p == '\n') {
            // A newline starts the next row and takes up no column.
            ++y, x = 0;
            continue;
        }
        // Looks the legend up backwards, from character to colour. A character that is not in it
        // leaves its pixel alone, yet still moves one column on.
        for (const auto& [colour, ch] : kLegend)
            if (ch == *p)
                c.dc->SetPixelV(x, y, colour);
        ++x;
    }
}

Pen PenOf(int width)
{
    return Pen(PS_SOLID, width, kPen);
}

// Polygon closes the figure itself, so the last point does not repeat the first.
const POINT kSquare[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
// The edges cross one another, so the middle is enclosed twice. That is where the two fill modes
// give different pictures.
const POINT kStar[] = {{5, 0}, {8, 10}, {0, 3}, {10, 3}, {2, 10}};

// Each case starts with the one-pixel kPen and the kBrush that DrawExactly selects, and states
// only what differs. Names become test names, so they must be unique and hold only letters, digits
// or underscores.
const Golden kCases[] = {
    {"LineLeavesOutItsLastPixel", 8, 2, [](Canvas&, DC& dc) { dc.MoveTo(0, 0), dc.LineTo(5, 0); },
     "#####...\n"
     "........\n"},
    {"ShallowLineStepsEvenly", 10, 5, [](Canvas&, DC& dc) { dc.MoveTo(0, 0), dc.LineTo(9, 4); },
     "##........\n"
     "..##......\n"
     "....##....\n"
     "......##..\n"
     "........#.\n"},
    {"SteepLineUpwards", 5, 10, [](Canvas&, DC& dc) { dc.MoveTo(4, 9), dc.LineTo(0, 0); },
     ".....\n"
     "#....\n"
     ".#...\n"
     ".#...\n"
     "..#..\n"
     "..#..\n"
     "...#.\n"
     "...#.\n"
     "....#\n"
     "....#\n"},
    {"PolylinePaintsEachPixelOnce", 8, 4,
     [](Canvas&, DC& dc) {
         // Exclusive-or would undo a pixel painted twice.
         dc.SetROP2(R2_XORPEN);
         // The second leg runs back over the first, from column 6 to column 3. Those pixels would
         // return to '.' if painted again. The end point (3, 3) stays ground because a thin line
         // leaves out its last pixel.
         const POINT p[] = {{0, 0}, {6, 0}, {3, 0}, {0, 3}, {3, 3}};
         dc.Polyline(p, 5);
     },
     "PPPPPPP.\n"
     "..P.....\n"
     ".P......\n"
     "PPP.....\n"},
    {"WidthThreeCoversThreeRows", 12, 7,
     [](Canvas&, DC& dc) { dc.SelectObject(PenOf(3)), dc.MoveTo(2, 3), dc.LineTo(9, 3); },
     "............\n"
     "............\n"
     ".##########.\n"
     ".##########.\n"
     ".##########.\n"
     "............\n"
     "............\n"},
    {"WidthTwoCoversTwoRowsUpAndLeft", 12, 7,
     [](Canvas&, DC& dc) { dc.SelectObject(PenOf(2)), dc.MoveTo(2, 3), dc.LineTo(9, 3); },
     "............\n"
     "............\n"
     ".#########..\n"
     ".#########..\n"
     "............\n"
     "............\n"
     "............\n"},
    {"WideDiagonalHasRoundCaps", 14, 12,
     [](Canvas&, DC& dc) { dc.SelectObject(PenOf(5)), dc.MoveTo(3, 3), dc.LineTo(10, 8); },
     "..............\n"
     "..###.........\n"
     ".#####........\n"
     ".#######......\n"
     ".########.....\n"
     "..#########...\n"
     "...#########..\n"
     ".....########.\n"
     "......#######.\n"
     "........#####.\n"
     ".........###..\n"
     "..............\n"},
    {"WidePolylineJoinsRound", 11, 10,
     [](Canvas&, DC& dc) {
         dc.SelectObject(PenOf(3));
         // Wide lines do cover their end points: the pen reaches one pixel past (8, 2) to column
         // 9, and one below (2, 7) to row 8. The corner at (2, 2) is filled without a gap.
         const POINT p[] = {{2, 7}, {2, 2}, {8, 2}};
         dc.Polyline(p, 3);
     },
     "...........\n"
     ".#########.\n"
     ".#########.\n"
     ".#########.\n"
     ".###.......\n"
     ".###.......\n"
     ".###.......\n"
     ".###.......\n"
     ".###.......\n"
     "...........\n"},
    {"RectangleOutlineAroundInterior", 6, 6, [](Canvas&, DC& dc) { dc.Rectangle(0, 0, 4, 4); },
     "####..\n"
     "#oo#..\n"
     "#oo#..\n"
     "####..\n"
     "......\n"
     "......\n"},
    {"RectangleWithoutPenLosesRightAndBottom", 6, 6,
     [](Canvas&, DC& dc) { dc.SelectObject(StockPen(NULL_PEN)), dc.Rectangle(0, 0, 4, 4); },
     "ooo...\n"
     "ooo...\n"
     "ooo...\n"
     "......\n"
     "......\n"
     "......\n"},
    {"RectangleCornersSwapped", 6, 6, [](Canvas&, DC& dc) { dc.Rectangle(4, 5, 1, 2); },
     "......\n"
     "......\n"
     ".###..\n"
     ".#o#..\n"
     ".###..\n"
     "......\n"},
    {"WideRectangleStraddlesItsEdge", 10, 9,
     [](Canvas&, DC& dc) { dc.SelectObject(PenOf(3)), dc.Rectangle(2, 2, 8, 7); },
     "..........\n"
     ".########.\n"
     ".########.\n"
     ".########.\n"
     ".###oo###.\n"
     ".########.\n"
     ".########.\n"
     ".########.\n"
     "..........\n"},
    {"MergePenOrsPenAndBrushAlike", 6, 6,
     [](Canvas&, DC& dc) { dc.SetROP2(R2_MERGEPEN), dc.Rectangle(0, 0, 5, 5); },
     "PPPPP.\n"
     "PBBBP.\n"
     "PBBBP.\n"
     "PBBBP.\n"
     "PPPPP.\n"
     "......\n"},
    {"EmptyEllipsePaintsNothing", 6, 6, [](Canvas&, DC& dc) { dc.Ellipse(0, 0, 0, 5); },
     "......\n"
     "......\n"
     "......\n"
     "......\n"
     "......\n"
     "......\n"},
    {"EllipseSamplesPixelCentres", 13, 11, [](Canvas&, DC& dc) { dc.Ellipse(1, 1, 12, 10); },
     ".............\n"
     "....#####....\n"
     "..##ooooo##..\n"
     "..#ooooooo#..\n"
     ".#ooooooooo#.\n"
     ".#ooooooooo#.\n"
     ".#ooooooooo#.\n"
     "..#ooooooo#..\n"
     "..##ooooo##..\n"
     "....#####....\n"
     ".............\n"},
    {"EllipseWithoutPenIsOneSmaller", 13, 11,
     [](Canvas&, DC& dc) { dc.SelectObject(StockPen(NULL_PEN)), dc.Ellipse(1, 1, 12, 10); },
     ".............\n"
     "....oooo.....\n"
     "..oooooooo...\n"
     ".oooooooooo..\n"
     ".oooooooooo..\n"
     ".oooooooooo..\n"
     ".oooooooooo..\n"
     "..oooooooo...\n"
     "....oooo.....\n"
     ".............\n"
     ".............\n"},
    {"WideCircleRing", 15, 15,
     [](Canvas&, DC& dc) {
         dc.SelectObject(PenOf(3)), dc.SelectObject(StockBrush(NULL_BRUSH));
         // The pen runs through the centres of the outermost pixels, columns 3 and 11, and covers
         // one more on each side. The middle row therefore shows columns 2 to 4 and 10 to 12.
         dc.Ellipse(3, 3, 12, 12);
     },
     "...............\n"
     "...............\n"
     ".....#####.....\n"
     "....#######....\n"
     "...#########...\n"
     "..####...####..\n"
     "..###.....###..\n"
     "..###.....###..\n"
     "..###.....###..\n"
     "..####...####..\n"
     "...#########...\n"
     "....#######....\n"
     ".....#####.....\n"
     "...............\n"
     "...............\n"},
    {"RoundRectCorners", 14, 10, [](Canvas&, DC& dc) { dc.RoundRect(1, 1, 13, 9, 8, 6); },
     "..............\n"
     "...########...\n"
     "..#oooooooo#..\n"
     ".#oooooooooo#.\n"
     ".#oooooooooo#.\n"
     ".#oooooooooo#.\n"
     ".#oooooooooo#.\n"
     "..#oooooooo#..\n"
     "...########...\n"
     "..............\n"},
    {"ArcRunsCounterClockwise", 13, 8, [](Canvas&, DC& dc) { dc.Arc(1, 1, 12, 12, 12, 6, 0, 6); },
     ".............\n"
     "....#####....\n"
     "...#.....#...\n"
     "..#.......#..\n"
     ".#.........#.\n"
     ".#.........#.\n"
     ".............\n"
     ".............\n"},
    {"ArcClockwiseTakesTheOtherSide", 13, 13,
     [](Canvas&, DC& dc) { dc.SetArcDirection(AD_CLOCKWISE), dc.Arc(1, 1, 12, 12, 12, 0, 12, 12); },
     ".............\n"
     ".............\n"
     ".............\n"
     "..........#..\n"
     "...........#.\n"
     "...........#.\n"
     "...........#.\n"
     "...........#.\n"
     "...........#.\n"
     "..........#..\n"
     ".............\n"
     ".............\n"
     ".............\n"},
    {"WideArcHasRoundCaps", 15, 13,
     [](Canvas&, DC& dc) { dc.SelectObject(PenOf(3)), dc.Arc(2, 2, 13, 13, 13, 2, 2, 13); },
     "...............\n"
     ".....#####.....\n"
     "...#########...\n"
     "..##########...\n"
     "..####...###...\n"
     ".####..........\n"
     ".###...........\n"
     ".###...........\n"
     ".###...........\n"
     ".####..........\n"
     "..###..........\n"
     "..###..........\n"
     "...............\n"},
    {"BezierFollowsItsControls", 16, 10,
     [](Canvas&, DC& dc) {
         // The two middle points only pull the curve and lie outside the picture. Halfway along,
         // the curve is at x = (0 + 15 + 30 + 15) / 8 = 7.5 and y = (8 - 12 + 48 + 2) / 8 = 5.75.
         // The end pixel (15, 2) is left out, as for a line.
         const POINT p[] = {{0, 8}, {5, -4}, {10, 16}, {15, 2}};
         dc.PolyBezier(p, 4);
     },
     "................\n"
     "................\n"
     "................\n"
     "...............#\n"
     "...###........#.\n"
     "..#...##......#.\n"
     ".#......#....#..\n"
     ".#.......####...\n"
     "#...............\n"
     "................\n"},
    {"SquarePolygonFillsSixteen", 6, 6,
     [](Canvas&, DC& dc) { dc.SelectObject(StockPen(NULL_PEN)), dc.Polygon(kSquare, 4); },
     "oooo..\n"
     "oooo..\n"
     "oooo..\n"
     "oooo..\n"
     "......\n"
     "......\n"},
    {"SquarePolygonOutlineReachesItsCorners", 6, 6, [](Canvas&, DC& dc) { dc.Polygon(kSquare, 4); },
     "#####.\n"
     "#ooo#.\n"
     "#ooo#.\n"
     "#ooo#.\n"
     "#####.\n"
     "......\n"},
    {"StarEvenOdd", 11, 11,
     [](Canvas&, DC& dc) { dc.SelectObject(StockPen(NULL_PEN)), dc.Polygon(kStar, 5); },
     "...........\n"
     "...........\n"
     "....oo.....\n"
     ".ooo..ooo..\n"
     "..oo..oo...\n"
     "...........\n"
     "...o..o....\n"
     "...oooo....\n"
     "..oo..oo...\n"
     "..o....o...\n"
     "...........\n"},
    {"StarWinding", 11, 11,
     [](Canvas&, DC& dc) {
         // The star's middle is wound twice in the same direction, which is not zero, so WINDING
         // fills it. ALTERNATE counts two crossings there and leaves it open, as the case before
         // shows.
         dc.SelectObject(StockPen(NULL_PEN)), dc.SetPolyFillMode(WINDING), dc.Polygon(kStar, 5);
     },
     "...........\n"
     "...........\n"
     "....oo.....\n"
     ".oooooooo..\n"
     "..oooooo...\n"
     "...oooo....\n"
     "...oooo....\n"
     "...oooo....\n"
     "..oo..oo...\n"
     "..o....o...\n"
     "...........\n"},
    {"ClipLimitsFillsAndLines", 10, 6,
     [](Canvas&, DC& dc) {
         // Columns 2 to 6 and rows 1 to 3 stay open, fifteen pixels in all.
         const Region r = Region::CreateRect(2, 1, 7, 4);
         dc.SelectClipRgn(&r);
         dc.FillSolidRect(0, 0, 10, 6, kBrush);
         // The line starts and ends outside the clip. It must keep the steps it would have had
         // unclipped, and not be drawn afresh from where it enters.
         dc.MoveTo(0, 5), dc.LineTo(9, 0);
     },
     "..........\n"
     "..ooooo...\n"
     "..ooo##...\n"
     "..o##oo...\n"
     "..........\n"
     "..........\n"},
    {"StretchMirrorsWhenSignsDiffer", 6, 2,
     [](Canvas&, DC& dc) {
         Canvas source(3, 2);
         Paint(source, "#o.\n"
                       "o.#\n");
         // A negative width runs leftwards from column 5 and includes it, so six columns end at 0.
         // The source row "#o." is doubled and mirrored to "..oo##". FillSolidRect differs here:
         // its starting corner is left out.
         dc.StretchBlt(5, 0, -6, 2, *source.dc, 0, 0, 3, 2, SRCCOPY);
     },
     "..oo##\n"
     "##..oo\n"},
    {"StretchFlipsUpsideDown", 3, 4,
     [](Canvas&, DC& dc) {
         Canvas source(3, 2);
         Paint(source, "#o.\n"
                       "o.#\n");
         // The source starts at row 1 and runs upwards, so its lower row comes out on top, each
         // row twice.
         dc.StretchBlt(0, 0, 3, 4, *source.dc, 0, 1, 3, -2, SRCCOPY);
     },
     "o.#\n"
     "o.#\n"
     "#o.\n"
     "#o.\n"},
    {"OverlappingBlitReadsTheOldPixels", 6, 1,
     [](Canvas& c, DC& dc) {
         Paint(c, "#o.#o.\n");
         // Copying in place from left to right would read column 0 after it had been written to
         // column 1, and smear '#' over the whole row.
         dc.BitBlt(1, 0, 5, 1, dc, 0, 0, SRCCOPY);
     },
     "##o.#o\n"},
    {"OverlappingStretchReadsTheOldPixels", 6, 1,
     [](Canvas& c, DC& dc) {
         Paint(c, "#o....\n");
         // Column 2 of the result comes from column 1 of the source, which already holds '#' once
         // column 1 of the result is written. The source must be taken as it was before the first
         // write.
         dc.StretchBlt(0, 0, 6, 1, dc, 0, 0, 3, 1, SRCCOPY);
     },
     "##oo..\n"},
    {"BlitSkipsWhatLiesOutsideTheSource", 5, 2,
     [](Canvas&, DC& dc) {
         Canvas source(2, 1);
         Paint(source, "#o\n");
         // Target column x reads source column x - 1, so only columns 1 and 2 of the first row
         // have a source pixel. The others keep the ground and do not turn black.
         dc.BitBlt(0, 0, 5, 2, *source.dc, -1, 0, SRCCOPY);
     },
     ".#o..\n"
     ".....\n"},
};

class GoldenPictures : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenPictures, DrawExactly)
{
    const Golden& g = GetParam();
    Canvas c(g.width, g.height);
    // Set before the case runs, so a case can still replace either one.
    c.dc->SelectObject(PenOf(1));
    c.dc->SelectObject(Brush(kBrush));
    g.draw(c, *c.dc);
    // The leading newline puts both pictures on lines of their own in a failure message, so that
    // their columns line up.
    EXPECT_EQ("\n" + c.Art(), std::string("\n") + g.art);
}

INSTANTIATE_TEST_SUITE_P(Rules, GoldenPictures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoldenPixels, GetPixelOutsideIsInvalid)
{
    Canvas c(4, 3);
    // One step over each of the four sides, then a pair of extreme numbers that an offset computed
    // too early would overflow on.
    const POINT outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, INT32_MAX}};
    for (const POINT& p : outside) {
        EXPECT_EQ(c.dc->GetPixel(p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        // SetPixel reports a pixel it could not write with the same value that GetPixel gives for
        // one it could not read.
        EXPECT_EQ(c.dc->SetPixel(p.x, p.y, kPen), CLR_INVALID);
    }
    EXPECT_EQ(c.dc->GetPixel(3, 2), kGround);
    // Outside the clip counts as outside too.
    const Region r = Region::CreateRect(0, 0, 2, 2);
    c.dc->SelectClipRgn(&r);
    // The same pixel was readable just above; only the clip has changed.
    EXPECT_EQ(c.dc->GetPixel(3, 2), CLR_INVALID);
    EXPECT_EQ(c.dc->GetPixel(1, 1), kGround);
}

} // namespace
