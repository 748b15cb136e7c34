// The cursor overlay's effects: the highlight under the cursor, the growing
// rings or discs after a click, and the click sounds, drawn frame by frame.
#include "CursorImage.h"
#include "CursorOverlay.h"
#include "TakeOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flickwell;

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000; // 0x00BBGGRR

struct CountingSounds final : ITakeSounds {
    int downs = 0, ups = 0;
    void ClickDown() override { ++downs; }
    void ClickUp() override { ++ups; }
};

// A 1 × 1 fully transparent cursor: it leaves the frame as it is.
screen::CursorImage InvisibleCursor(int x, int y)
{
    screen::CursorImage c;
    c.picture.Create(1, 1, 32);
    c.x = x, c.y = y;
    return c;
}

struct Pixel {
    uint8_t b, g, r;
    uint32_t Ref() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
};

Pixel At(const dib::Dib& frame, int x, int y)
{
    const uint8_t* p = frame.ViewRow(y) + x * (frame.Bits() / 8);
    return Pixel{p[0], p[1], p[2]};
}

// How far right of (cx, cy) the figure in `color` reaches along the row.
int Reach(const dib::Dib& frame, int cx, int cy, uint32_t color)
{
    int reach = -1;
    for (int x = cx; x < frame.Width(); ++x)
        if (At(frame, x, cy).Ref() == color)
            reach = x - cx;
    return reach;
}

struct Take {
    RecorderSetup setup;
    std::unique_ptr<ITakeOverlay> overlay;
    screen::CursorImage cursor = InvisibleCursor(140, 90);
    std::vector<screen::InputEdge> clicks;
    CountingSounds sounds;
    OverlayFrame f;

    void Prepare()
    {
        std::string error;
        overlay = PrepareCursorOverlay(setup, error);
        ASSERT_TRUE(overlay);
        f.area = RegionRect{100, 50, 80, 80};
        f.cursor = &cursor;
        f.clicks = &clicks;
        f.sounds = &sounds;
        f.captureRate = 15;
    }
    // One frame of black, 24 or 32 bits, with the clicks given.
    dib::Dib Frame(std::vector<screen::InputEdge> edges, int bits = 24)
    {
        clicks = std::move(edges);
        dib::Dib frame;
        frame.Create(80, 80, bits);
        overlay->Draw(dib::ViewOf(frame), f);
        return frame;
    }
};

const screen::InputEdge kLeftDown{screen::InputEdge::ButtonDown, 1}, kLeftUp{screen::InputEdge::ButtonUp, 1};
const screen::InputEdge kRightDown{screen::InputEdge::ButtonDown, 3};

} // namespace

TEST(CursorEffects, AClickDrawsAThirdOfASecondOfGrowingRings)
{
    EXPECT_EQ(ClickEffectFrames(15), 5);
    EXPECT_EQ(ClickEffectFrames(30), 10);
    EXPECT_EQ(ClickEffectFrames(2), 1); // at least one frame
    EXPECT_EQ(ClickEffectFrames(0), 1);

    for (int bits : {24, 32}) {
        Take t;
        t.setup.highlightClicks = true;
        t.setup.leftClickSize = 30;
        t.setup.leftClickColor = kRed;
        t.Prepare();
        // At 15 frames a second: radii 30/5, 30/4, 30/3, 30/2, 30, then none.
        std::vector<int> reaches;
        reaches.push_back(Reach(t.Frame({kLeftDown, kLeftUp}, bits), 40, 40, kRed));
        for (int i = 0; i < 5; ++i)
            reaches.push_back(Reach(t.Frame({}, bits), 40, 40, kRed));
        // The pen, 2 pixels wide, covers the pixels whose centres lie
        // within one pixel of the circle, the radius's own pixel the last.
        EXPECT_EQ(reaches, (std::vector<int>{6, 7, 10, 15, 30, -1})) << bits << " bits";
    }
}

TEST(CursorEffects, ARightClickWaitsForTheLeftFigureAndDiscsFill)
{
    Take t;
    t.setup.highlightClicks = true;
    t.setup.leftClickSize = t.setup.rightClickSize = 20;
    t.setup.leftClickColor = kRed;
    t.setup.rightClickColor = kBlue;
    t.setup.rightClickShape = 1; // "Circle": a filled disc
    t.Prepare();
    t.f.captureRate = 6; // two frames a figure

    dib::Dib first = t.Frame({kLeftDown});
    EXPECT_EQ(Reach(first, 40, 40, kRed), 10);
    // The right press while the left figure runs draws no right figure.
    dib::Dib second = t.Frame({kRightDown});
    EXPECT_EQ(Reach(second, 40, 40, kRed), 20);
    EXPECT_EQ(Reach(second, 40, 40, kBlue), -1);
    EXPECT_EQ(Reach(t.Frame({}), 40, 40, kBlue), -1);

    dib::Dib disc = t.Frame({kRightDown});
    EXPECT_EQ(At(disc, 40, 40).Ref(), kBlue); // the centre is filled
    EXPECT_EQ(Reach(disc, 40, 40, kBlue), 10);
    // Shapes other than rings and discs draw nothing; the counter still runs.
    t.setup.leftClickShape = 5;
    t.Prepare();
    t.f.captureRate = 6;
    dib::Dib none = t.Frame({kLeftDown});
    EXPECT_EQ(Reach(none, 40, 40, kRed), -1);
}

TEST(CursorEffects, ClicksSoundWithoutTheCursorAndOnlyInsideTheArea)
{
    Take t;
    t.setup.drawCursor = false;
    t.setup.clickAudio = true;
    t.setup.highlightClicks = true;
    t.Prepare();
    // A press and its release within one frame both sound.
    dib::Dib frame = t.Frame({kLeftDown, kLeftUp, kRightDown});
    EXPECT_EQ(t.sounds.downs, 2);
    EXPECT_EQ(t.sounds.ups, 1);
    EXPECT_EQ(Reach(frame, 40, 40, 0x0000FF), -1) << "no figure without the cursor";
    // A release whose press was not heard (the pointer was outside) is silent.
    t.cursor.x = 300;
    t.Frame({kLeftUp});
    t.cursor.x = 140;
    t.Frame({kLeftUp});
    EXPECT_EQ(t.sounds.ups, 1);
    // Middle-button presses are no clicks.
    t.Frame({{screen::InputEdge::ButtonDown, 2}});
    EXPECT_EQ(t.sounds.downs, 2);
}

TEST(CursorEffects, TheHighlightTintsLikeAHighlighterPenOrCoversTheFrame)
{
    struct Case {
        int translucent;
        uint8_t under;      // grey level of the frame
        uint32_t expected;  // the highlight's centre afterwards
    } cases[] = {
        {2, 255, 0x00FFFF}, // translucent on white: the colour
        {2, 0x40, 0x004040}, // translucent on grey: the grey ANDed with it
        {1, 0, 0x008080},    // semi: half the colour (rounded up)
        {0, 0x40, 0x00FFFF}, // opaque: the colour
    };
    for (const Case& c : cases) {
        Take t;
        t.setup.highlightCursor = true;
        t.setup.highlightShape = 7000; // circle
        t.setup.highlightSize = 20;
        t.setup.highlightColor = 0x00FFFF; // yellow
        t.setup.highlightTranslucent = c.translucent;
        t.Prepare();
        dib::Dib frame;
        frame.Create(80, 80, 32);
        for (int y = 0; y < 80; ++y)
            std::fill_n(frame.ViewRow(y), 80 * 4, c.under);
        t.overlay->Draw(dib::ViewOf(frame), t.f);
        EXPECT_EQ(At(frame, 40, 40).Ref(), c.expected) << "style " << c.translucent;
        // A circle of 20: nothing 11 pixels away from the centre.
        EXPECT_EQ(At(frame, 51, 40).r, c.under) << "style " << c.translucent;
        EXPECT_EQ(At(frame, 40, 51).r, c.under) << "style " << c.translucent;
    }

    // Rectangle, rounded rectangle and ellipse lose a quarter at top and
    // bottom: a 20 × 10 box around the pointer.
    Take t;
    t.setup.highlightCursor = true;
    t.setup.highlightShape = 2000;
    t.setup.highlightSize = 20;
    t.setup.highlightTranslucent = 0;
    t.Prepare();
    dib::Dib frame = t.Frame({});
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (At(frame, x, y).Ref() == 0x00FFFF) {
                top = top < 0 ? y : top, bottom = y;
                left = left < 0 ? x : std::min(left, x), right = std::max(right, x);
            }
    EXPECT_EQ(top, 35);
    EXPECT_EQ(bottom, 44);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(right, 49);
}

TEST(CursorEffects, TheCustomCursorReplacesThePointersPicture)
{
    Take t;
    auto custom = std::make_shared<CursorPicture>();
    custom->picture.Create(3, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = custom->picture.ViewRow(y) + x * 4;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255; // opaque blue
        }
    custom->hotX = 2, custom->hotY = 2;
    t.setup.customCursor = custom;
    t.Prepare();
    dib::Dib frame = t.Frame({});
    // Hot spot (2, 2) on the pointer at (40, 40): the picture covers 38..40.
    EXPECT_EQ(At(frame, 38, 38).Ref(), kBlue);
    EXPECT_EQ(At(frame, 40, 40).Ref(), kBlue);
    EXPECT_EQ(At(frame, 41, 40).Ref(), 0u);
    EXPECT_EQ(At(frame, 37, 38).Ref(), 0u);
}
