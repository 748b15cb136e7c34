#include "Grids.h"
#include "Log.h"
#include "TestSupport.h"

#include <cmath>

namespace {

// The error a grid logged for the end of the idea; it is taken here so
// that no later idea shows it.
std::string TakePendingError()
{
    RecordedBoxes boxes;
    TheLog().ShowPendingError();
    const std::vector<std::string> texts = boxes.Texts();
    return texts.empty() ? std::string() : texts.back();
}

} // namespace

TEST(Grids, SquareGridSizesAndReplacements)
{
    struct Case {
        int w, h, across;
        unsigned wantAcross, wantDown, cellW, cellH;
    } cases[] = {
        {400, 300, 40, 40, 30, 10, 10},
        {400, 300, 3, 125, 2, 3, 150},    // a bad count: 125 across, rows from the count asked for
        {400, 300, 377, 125, 282, 3, 1},
        {10, 1000, 4, 4, 400, 2, 2},
        {1000, 10, 4, 4, 1, 250, 10},     // no whole row: one
        {0, -5, 40, 40, 40, 1, 1},        // bad sizes become 10 × 10
        {400, 300, -7, 125, 1, 3, 300},   // a negative count gives one row, not a wrapped product
    };
    for (const Case& c : cases) {
        const CSquareGrid g(SIZE{c.w, c.h}, c.across);
        EXPECT_EQ(g.m_uAcross, c.wantAcross) << c.w << "x" << c.h << " " << c.across;
        EXPECT_EQ(g.m_uDown, c.wantDown) << c.w << "x" << c.h << " " << c.across;
        EXPECT_EQ(g.m_uCellWidth, c.cellW) << c.across;
        EXPECT_EQ(g.m_uCellHeight, c.cellH) << c.across;
        EXPECT_EQ(g.m_iTotal, int(c.wantAcross * c.wantDown));
    }
    EXPECT_NE(TakePendingError().find("square grid constructor"), std::string::npos);
}

TEST(Grids, SquareGridCellsSpreadOverThePicture)
{
    const CSquareGrid g(SIZE{400, 300}, 40);
    EXPECT_DOUBLE_EQ(g.m_dCellSize, 10.0);
    EXPECT_EQ(g.GetCellCentre(0, 0), (gdi::POINT{5, 5}));
    EXPECT_EQ(g.GetCellCentre(39, 29), (gdi::POINT{395, 295}));
    EXPECT_EQ(g.GetCellRect(39, 29), (gdi::RECT{390, 290, 400, 300}));
    // Out of range: the middle cell; the checked form says so as an error.
    TakePendingError();
    EXPECT_EQ(g.GetCellCentre(40, -1), g.GetCellCentre(20, 15));
    EXPECT_EQ(TakePendingError(), "");
    EXPECT_EQ(g.GetCellCentreChecked(40, 0), g.GetCellCentre(20, 0));
    EXPECT_NE(TakePendingError().find("CSquareGrid::GCC x index out of range (40)"), std::string::npos);
    // A width that is no multiple of the count still reaches the far edge.
    const CSquareGrid odd(SIZE{103, 50}, 10);
    EXPECT_EQ(odd.GetCellCentre(9, 0).x, 97);
}

TEST(Grids, CircularGridRingsAndNodes)
{
    const CCircGrid g(SIZE{100, 100}, 100);
    EXPECT_DOUBLE_EQ(g.m_dCellSize, 10.0);
    EXPECT_EQ(g.m_uRings, 14u);
    EXPECT_NEAR(g.m_dOuterRadius, 70.71, 0.01);
    const unsigned firstRings[] = {1, 3, 9, 15, 21, 28, 34, 40, 47, 53, 59, 65};
    int total = 0;
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(g.GetRingNodeCount(r), firstRings[r]) << r;
    for (unsigned r = 1; r < g.m_uRings; ++r)
        total += int(g.GetRingNodeCount(int(r)));
    EXPECT_EQ(g.m_iTotal, total);
    EXPECT_NEAR(g.GetRingRadius(1), 5.44, 0.01);
    EXPECT_EQ(g.GetRingNodeCount(99), g.GetRingNodeCount(13));
    // The centre, node 0 straight below it, the outer ring through the corners.
    EXPECT_EQ(g.GetNodeCenter(0, 5), (gdi::POINT{50, 50}));
    EXPECT_EQ(g.GetNodeCenter(1, 0), (gdi::POINT{50, 55}));
    const gdi::POINT outer = g.GetNodeCenter(13, 0);
    EXPECT_EQ(outer, (gdi::POINT{50, 120}));
    // Bad ring and node numbers are replaced by the last ring and the middle node.
    EXPECT_EQ(g.GetNodeCenter(50, 0), g.GetNodeCenter(13, 0));
    EXPECT_EQ(g.GetNodeCenter(1, 7), g.GetNodeCenter(1, 1));
    EXPECT_NE(TakePendingError().find("CCircGrid::GetNodeCenter 1, iNode error"), std::string::npos);

    // Wanted counts are kept within 8 and 750.
    struct Case { int wanted, as; } counts[] = {{5, 8}, {-3, 8}, {2000, 750}};
    for (auto c : counts) {
        const CCircGrid a(SIZE{320, 200}, c.wanted), b(SIZE{320, 200}, c.as);
        EXPECT_EQ(a.m_uRings, b.m_uRings) << c.wanted;
        EXPECT_EQ(a.m_iTotal, b.m_iTotal) << c.wanted;
    }
    // No size: one pixel, and every radius is a number.
    const CCircGrid none(SIZE{0, 0}, 100);
    EXPECT_TRUE(std::isfinite(none.GetRingRadius(none.m_uRings - 1)));
}
