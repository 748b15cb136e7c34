/*
 * Checks the vector, matrix and vertex-list arithmetic and the polygon drawing built on it.
 * Matrices act on column vectors, with the move in the fourth column, so in a product the
 * right-hand factor is applied first. Bad indices and overfull lists are expected to raise a
 * message box and carry on with a fallback, and RecordedBoxes catches those texts. Drawing is
 * tested on a small picture turned into rows of characters, so that a wrong pixel is visible in
 * the failure output.
 */
#include "Geometry.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kEps = 1e-9;

TEST(Geometry, BuildTransformScalesTurnsAndMoves)
{
    // Scale 2, a quarter turn, then a move to (10, 20).
    const CMatrix m = BuildTransform(CVec(2, 2, 0), PI / 2, CVec(10, 20, 0));
    struct Case { CVec in; double x, y; };
    // The order is scale, turn, move: the x axis goes (1, 0), (2, 0), (0, 2), (10, 22). Moving
    // before turning would land it elsewhere.
    for (const Case& c : {Case{g_XAxis, 10, 22}, Case{g_YAxis, 8, 20}, Case{g_ZeroVec, 10, 20}}) {
        const CVec out = TransformPoint(m, c.in);
        EXPECT_NEAR(out.x, c.x, kEps);
        EXPECT_NEAR(out.y, c.y, kEps);
        EXPECT_EQ(out.w, 0.0);
    }
    // Directions ignore the move.
    const CVec d = TransformDirection(m, g_XAxis);
    EXPECT_NEAR(d.x, 0.0, kEps);
    EXPECT_NEAR(d.y, 2.0, kEps);
}

TEST(Geometry, RotationAboutEachAxis)
{
    struct Case { int axis; int a, b; };
    // For each axis, `a` and `b` are the two other rows, ordered so that the positive sine sits at
    // (a, b). Swapping them would turn the opposite way.
    for (const Case& c : {Case{0, 2, 1}, Case{1, 0, 2}, Case{2, 1, 0}}) {
        const CMatrix m = RotationMatrix(0.5, c.axis);
        EXPECT_EQ(m.getval(c.a, c.a), std::cos(0.5));
        EXPECT_EQ(m.getval(c.b, c.b), std::cos(0.5));
        EXPECT_EQ(m.getval(c.a, c.b), std::sin(0.5));
        EXPECT_EQ(m.getval(c.b, c.a), -std::sin(0.5));
        EXPECT_EQ(m.getval(c.axis, c.axis), 1.0) << c.axis;
        EXPECT_EQ(m.getval(3, 3), 1.0);
    }
}

TEST(Geometry, TransformKeepsOnlyTheFirstThreeRows)
{
    // A new matrix is the identity, so the fourth-column 5 is the sole change to x: 1 + 5 = 6.
    CMatrix m;
    for (int c = 0; c < 4; ++c)
        m.setval(3, c, 7.0);
    m.setval(0, 3, 5.0);
    const CVec v = TransformPoint(m, CVec(1, 2, 3));
    EXPECT_EQ(v.x, 6.0);
    EXPECT_EQ(v.y, 2.0);
    EXPECT_EQ(v.z, 3.0);
    // Row 3 is filled with sevens, which would show up in w if the transform read it; w comes back
    // as 0 instead.
    EXPECT_EQ(v.w, 0.0);
    // The translation acts first and is then scaled, hence a move of 1 × 2 in x and 1 × 4 in z.
    const CMatrix p = ScaleMatrix(CVec(2, 3, 4)) * TranslationMatrix(CVec(1, 1, 1));
    EXPECT_EQ(p.getval(0, 3), 2.0);
    EXPECT_EQ(p.getval(2, 3), 4.0);
    EXPECT_EQ(p.getval(1, 1), 3.0);
}

TEST(Geometry, BadIndicesAreReportedAndReplaced)
{
    struct Case {
        std::function<double()> call;
        double result;
        const char* message;
    };
    // The cases share `v` and `m` by reference. The bad writes must leave them untouched, since
    // later cases still expect the original elements.
    CVec v(1, 2, 3);
    CMatrix m;
    // A bad read falls back to element 0, or to (0, 0) in a matrix, both 1 here; a bad write is
    // dropped.
    const Case cases[] = {
        {[&] { return v[4]; }, 1.0, "Bad index for CVec operator[4]"},
        {[&] { return v[-1]; }, 1.0, "Bad index for CVec operator[-1]"},
        {[&] { v.setval(5, 9); return v.x + v.y + v.z + v.w; }, 6.0, "Bad size in setval:5"},
        {[&] { return m.getval(4, 0); }, 1.0, "CMatrix::getval, bad row:4"},
        {[&] { return m.getval(0, 9); }, 1.0, "CMatrix::getval, bad column:9"},
        {[&] { return m.getval(-1, 0); }, 1.0, "CMatrix::getval, bad row:-1"},
        {[&] { m.setval(0, 4, 5); return m.getval(0, 0); }, 1.0, "CMatrix::setval, bad column:4"},
        {[&] { m.setval(-3, 0, 5); return m.getval(0, 0); }, 1.0, "CMatrix::setval, bad row:-3"},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps the count at exactly one box.
        RecordedBoxes boxes;
        EXPECT_EQ(c.call(), c.result) << c.message;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(boxes.boxes[0].icon, MB_ICONEXCLAMATION);
    }
    // A rotation about a negative axis names rows that do not exist: it
    // is reported rather than written outside the matrix.
    RecordedBoxes boxes;
    const CMatrix r = RotationMatrix(1.0, -4);
    EXPECT_FALSE(boxes.boxes.empty());
    // Of the two cosines a rotation puts on the diagonal, the sum allows for just one; the other
    // entries keep their identity value 1.
    EXPECT_EQ(r.getval(0, 0) + r.getval(1, 1) + r.getval(2, 2), 3.0 - 1.0 + std::cos(1.0));
}

TEST(Geometry, VertexListFillsToCapacityAndKeepsBounds)
{
    RecordedBoxes boxes;
    CVertexList list;
    EXPECT_EQ(list.m_Label, "0");
    EXPECT_EQ(list.m_iClosed, 1);
    // The list holds 128 vertices, so the 129th, (128, -128), is reported and dropped. It must not
    // widen the bounds either, which is why they end at 127 and -127.
    for (int i = 0; i < 129; ++i)
        list.AddVertex(i, -i, 0.5);
    EXPECT_EQ(list.GetCount(), 128);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"AddVertex overflow error"});
    EXPECT_EQ(list.GetMin().x, 0.0);
    EXPECT_EQ(list.GetMin().y, -127.0);
    EXPECT_EQ(list.GetMax().x, 127.0);
    EXPECT_EQ(list.GetVertex(127).x, 127.0);

    boxes.boxes.clear();
    EXPECT_EQ(list.GetVertex(128).x, 0.0); // vertex 0
    EXPECT_EQ(list.GetVertex(-1).y, 0.0);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"AddVertex out of range error", "AddVertex out of range error"}));

    // Clear empties the list but keeps the old bounds, label and closed state; Reset is needed
    // before measuring a new shape.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetMax().x, 127.0);
    list.m_iClosed = 0;
    list.m_Label = "leaf";
    list.Reset();
    EXPECT_EQ(list.m_iClosed, 1);
    EXPECT_EQ(list.m_Label, "0");
    // The empty bounds are inverted, minimum far above maximum, so that the first vertex added
    // replaces both.
    EXPECT_EQ(list.GetMin().x, 1e100);
    EXPECT_EQ(list.GetMax().y, -1e100);
}

TEST(Geometry, VectorHelpers)
{
    const CVec a(1, 2, 3), b(4, 6, 3);
    // The differences in x and y are 3 and 4, giving exactly 5.
    EXPECT_EQ(PlanarDistance(a, b), 5.0);
    const CVec mid = Interpolate(a, b, 0.5);
    EXPECT_EQ(mid.x, 2.5);
    EXPECT_EQ(mid.y, 4.0);
    const CVec pts[] = {a, b, CVec(-2, 9, 7)};
    const CVec sum = SumVecs(pts, 3);
    EXPECT_EQ(sum.x, 3.0);
    EXPECT_EQ(sum.z, 13.0);
    CVec lo, hi;
    VecBounds(lo, hi, pts, 3);
    EXPECT_EQ(lo.x, -2.0);
    EXPECT_EQ(hi.y, 9.0);
    EXPECT_EQ(hi.z, 7.0);
    // A count of zero overwrites the earlier bounds with the inverted empty ones, so callers must
    // not take them for a real extent.
    VecBounds(lo, hi, pts, 0);
    EXPECT_EQ(lo.x, 1e100);
    EXPECT_EQ(hi.z, -1e100);
}

TEST(Geometry, JittersDrawInTheirOrder)
{
    SeedRandom(99);
    // Separate declarators are evaluated left to right, which fixes the order x, y, z. As
    // arguments of one call their order would be up to the compiler.
    const double dx = RandomReal(-2, 2), dy = RandomReal(-2, 2), dz = RandomReal(-2, 2);
    SeedRandom(99);
    CVec v(10, 20, 30);
    v.Jitter(2);
    EXPECT_EQ(v.x, 10 + dx);
    EXPECT_EQ(v.y, 20 + dy);
    EXPECT_EQ(v.z, 30 + dz);
    SeedRandom(99);
    const CVec p = CVec(10, 20, 30).PlanarJitter(2);
    EXPECT_EQ(p.x, 10 + dx);
    EXPECT_EQ(p.y, 20 + dy);
    EXPECT_EQ(p.z, 0.0);
    // After two draws the generator is at the one that gave `dz`, so the planar form must not draw
    // for z and throw it away.
    EXPECT_EQ(RandomReal(-2, 2), dz); // two draws only
}

// A square of side 1 drawn 6 pixels wide at (2, 2) on a 10 × 10 picture;
// returns the picture as rows of '.', '#' (outline) and 'o' (fill).
std::string DrawSquare(CVertexList& list, uint8_t filled, double width, COLORREF* penAfter = nullptr)
{
    dib::Dib picture;
    picture.Create(10, 10, 24);
    gdi::DC dc(picture);
    // A pen of an unusual colour is selected first, so the caller can tell whether drawing puts it
    // back.
    const gdi::Pen before(gdi::PS_SOLID, 1, 0x123456);
    dc.SelectObject(before);
    PolyStyle style;
    // COLORREF keeps red in the low byte, so the outline is red and the fill green.
    style.m_crOutline = 0x0000FF;
    style.m_crFill = 0x00FF00;
    style.m_bFilled = filled;
    style.m_dOutlineWidth = width;
    // Scaling by 6 and moving by 2 puts the corners at 2 and 8, which covers 7 pixels a side with
    // both ends counted.
    DrawTransformedPolygon(dc, list, style, CVec(6, 6, 1), 0.0, CVec(2, 2, 0));
    if (penAfter)
        *penAfter = dc.GetCurrentPen().Color();
    // The white stock brush is a new DC's default, so the fill brush must have been deselected
    // again.
    EXPECT_EQ(dc.GetCurrentBrush(), gdi::StockBrush(gdi::WHITE_BRUSH));
    std::string art;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            art += c == 0x0000FF ? '#' : (c == 0x00FF00 ? 'o' : '.');
        }
        art += '\n';
    }
    return art;
}

TEST(Geometry, DrawsClosedFilledOutlinedAndOpenLists)
{
    CVertexList square;
    for (const CVec& v : {CVec(0, 0, 0), CVec(1, 0, 0), CVec(1, 1, 0), CVec(0, 1, 0)})
        square.AddVertex(v);
    COLORREF pen = 0;
    // A width of 1.9 still gives a one-pixel outline: the fraction is cut off, not rounded up.
    const std::string filled = DrawSquare(square, 1, 1.9, &pen);
    EXPECT_EQ(pen, 0x123456u); // the caller's pen is back
    EXPECT_EQ(filled, "..........\n"
                      "..........\n"
                      "..#######.\n"
                      "..#ooooo#.\n"
                      "..#ooooo#.\n"
                      "..#ooooo#.\n"
                      "..#ooooo#.\n"
                      "..#ooooo#.\n"
                      "..#######.\n"
                      "..........\n");
    const std::string outline = DrawSquare(square, 0, 1.0);
    EXPECT_EQ(outline.find('o'), std::string::npos);
    // The outline of a 7 × 7 square is 4 × 7 pixels less the 4 corners counted twice, 24.
    EXPECT_EQ(std::count(outline.begin(), outline.end(), '#'), 24);
    // An open list is a polyline, never filled, and never closed.
    square.m_iClosed = 0;
    // The last point, (2, 8), stays blank because a GDI polyline leaves out its end pixel; a
    // closed shape covers it.
    EXPECT_EQ(DrawSquare(square, 1, 1.0), "..........\n"
                                          "..........\n"
                                          "..#######.\n"
                                          "........#.\n"
                                          "........#.\n"
                                          "........#.\n"
                                          "........#.\n"
                                          "........#.\n"
                                          "...######.\n"
                                          "..........\n");
    CVertexList empty;
    EXPECT_EQ(DrawSquare(empty, 1, 1.0).find_first_not_of(".\n"), std::string::npos);
}

TEST(Geometry, HugeOrUndefinedCoordinatesDrawSafely)
{
    CVertexList list;
    // Converting a double to an integer is undefined in C++ when the value does not fit or is not
    // a number, so such values have to be limited before they become pixel positions.
    list.AddVertex(1e300, -1e300, 0);
    list.AddVertex(std::nan(""), 5, 0);
    list.AddVertex(5, std::numeric_limits<double>::infinity(), 0);
    dib::Dib picture;
    picture.Create(8, 8, 24);
    gdi::DC dc(picture);
    PolyStyle style;
    style.m_bFilled = 1;
    // The outline width is converted too, so it gets its own undefined and oversized values. No
    // pixels are compared; the test asks only that both calls finish.
    style.m_dOutlineWidth = std::nan("");
    DrawPolygonWithMatrix(dc, list, style, g_Identity);
    style.m_dOutlineWidth = 1e30;
    DrawPolygonWithMatrix(dc, list, style, g_Identity);
    SUCCEED(); // the sanitizers watch the conversions
}

} // namespace
