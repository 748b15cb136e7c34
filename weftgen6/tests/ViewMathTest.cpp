/*
 * Checks the arithmetic behind the view: zoom and scroll steps, the place of a printed picture on
 * its page, and the running status text. The calculations are plain functions of their arguments.
 * StatusText remembers its text and position between calls, so the order of calls in its test
 * matters.
 */
#include "ViewMath.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ViewMath, ZoomSteps)
{
    std::vector<int> out;
    // Ends where a step changes nothing, so a zoom without a lowest value would loop for ever.
    for (int z = 100; z != ZoomOut(z); z = ZoomOut(z))
        out.push_back(ZoomOut(z));
    EXPECT_EQ(out, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 25}));
    std::vector<int> in;
    for (int z = 25; z != ZoomIn(z); z = ZoomIn(z))
        in.push_back(ZoomIn(z));
    EXPECT_EQ(in.front(), 35);
    EXPECT_EQ(in[in.size() - 2], 195);
    EXPECT_EQ(in.back(), 200);
    EXPECT_EQ(in.size(), 18u);
    EXPECT_EQ(Zoomed(333, 75), 249);
}

TEST(ViewMath, ScrollSteps)
{
    EXPECT_EQ(ScrollLineStep(50), 1);
    EXPECT_EQ(ScrollLineStep(1000), 11);
    EXPECT_EQ(ScrollLineStep(1100), 11);
    EXPECT_EQ(ScrollPageStep(1000), 100);
}

// In the first case the height is 200 × 1000 / 400 = 500, leaving (1400 − 500) / 2 = 450 above.
TEST(ViewMath, PrintRectangle)
{
    // A picture wider than the page's proportions fills the width, centred down.
    EXPECT_EQ(PrintRect(1000, 1400, 400, 200), (PrintPlacement{0, 450, 1000, 500}));
    // A taller one fills the height, centred across.
    EXPECT_EQ(PrintRect(1000, 1400, 100, 400), (PrintPlacement{325, 0, 350, 1400}));
    EXPECT_EQ(PrintRect(1000, 1000, 10, 10), (PrintPlacement{0, 0, 1000, 1000}));
    EXPECT_EQ(PrintRect(0, 1000, 10, 10), PrintPlacement{});
}

TEST(ViewMath, StatusTextCutsAndScrolls)
{
    StatusText s;
    s.Set(std::string(45, 'x'));
    EXPECT_EQ(s.Text().size(), 40u);
    s.Set("abcd");
    EXPECT_EQ(s.NextScrolled(), "abcd");
    EXPECT_EQ(s.NextScrolled(), "bcda");
    s.Set("abcd"); // the same text keeps running
    EXPECT_EQ(s.NextScrolled(), "cdab");
    s.Set("wxyz");
    EXPECT_EQ(s.NextScrolled(), "wxyz");
    s.Set("");
    EXPECT_EQ(s.NextScrolled(), "");
}
