// Damage reports: what was drawn on the screen since the last look, and the
// few bands a grab copies to cover it.
#include "XTestSupport.h"

#include "DamageWatch.h"

#include <ostream>
#include <vector>

namespace screen {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of Rect.
// Failed comparisons then print coordinates instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* o)
{
    *o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace screen

using screen::Rect;
using screentest::ColourWindow;

namespace {

// Whether the union of `rects` covers every pixel of `r`.
bool Covers(const std::vector<Rect>& rects, const Rect& r)
{
    // An empty `r` has no pixels to visit and counts as covered. The band test relies on that for
    // damage wholly outside the area.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            bool in = false;
            for (const Rect& q : rects)
                in = in || q.Contains(x, y);
            if (!in)
                return false;
        }
    return true;
}

} // namespace

TEST(DamageTest, BandsCoverWhatChangedInsideTheArea)
{
    // The bands expected below follow from the vertical gaps: rows ending at 210 and starting at
    // 215 become one band, while 160 and 300 stay apart. In the last case the first two overlap
    // and the third starts 5 below 200, so one band runs from 110 to 206.
    const Rect area{100, 100, 500, 400};
    struct Case {
        const char* what;
        std::vector<Rect> damaged;
        std::vector<Rect> bands;
    } cases[] = {
        {"nothing", {}, {}},
        {"outside only", {{0, 0, 50, 50}, {600, 500, 700, 600}}, {}},
        {"clipped to the area", {{50, 50, 150, 120}}, {{100, 100, 150, 120}}},
        {"rows close together join, as wide as both",
         {{300, 200, 310, 210}, {120, 215, 130, 230}},
         {{120, 200, 310, 230}}},
        {"rows far apart stay apart, from the top",
         {{200, 300, 260, 320}, {140, 150, 160, 160}},
         {{140, 150, 160, 160}, {200, 300, 260, 320}}},
        {"a band that grows down takes in what it reaches",
         {{110, 110, 120, 200}, {400, 150, 420, 160}, {300, 205, 310, 206}},
         {{110, 110, 420, 206}}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> got = screen::CoverBands(c.damaged, area, 16);
        EXPECT_EQ(got, c.bands) << c.what;
        for (const Rect& d : c.damaged)
            EXPECT_TRUE(Covers(got, d.Intersect(area))) << c.what;
    }
}

TEST(DamageTest, AWindowDrawnOnTheScreenIsReported)
{
    REQUIRE_DISPLAY(conn);
    const auto watch = screen::DamageWatch::Open(*conn);
    if (!watch)
        GTEST_SKIP() << "the display offers no damage reports";
    std::vector<Rect> damaged;
    // Takes away damage from before the window is shown, while keeping it in `damaged`.
    ASSERT_TRUE(watch->Take(damaged));
    const Rect where{211, 137, 211 + 53, 137 + 29};
    ColourWindow win(*conn, where.left, where.top, where.Width(), where.Height(), 0x22AA44);
    win.Show();
    conn->Sync();
    // Reports may arrive late and in pieces, so each round adds to the earlier ones until together
    // they cover the window.
    ASSERT_TRUE(screentest::WaitUntil([&] {
        std::vector<Rect> more;
        if (!watch->Take(more))
            return false;
        damaged.insert(damaged.end(), more.begin(), more.end());
        return Covers(damaged, where);
    }));
    // Taken once, it is forgotten: unmapping the window damages it again.
    std::vector<Rect> after;
    ASSERT_TRUE(watch->Take(after));
    // Had Take kept old reports, the window's area would still be covered here, and the wait after
    // Hide would prove nothing.
    EXPECT_FALSE(Covers(after, where));
    win.Hide();
    conn->Sync();
    EXPECT_TRUE(screentest::WaitUntil([&] {
        std::vector<Rect> more;
        watch->Take(more);
        after.insert(after.end(), more.begin(), more.end());
        return Covers(after, where);
    }));
}
