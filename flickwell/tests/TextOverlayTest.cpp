// The caption and time/date texts on the movie's frames: the opaque box's
// size and place, a transparent text without a box, and when each is shown.
#include "TextOverlay.h"

#include <gtest/gtest.h>

#include <string>

using namespace flickwell;

namespace {

// Sets only the place; the other members keep their defaults.
CTextOverlaySpec Placed(int posX, int posY)
{
    CTextOverlaySpec s;
    s.PosX = posX;
    s.PosY = posY;
    return s;
}

// Pixels lie in memory as blue, green, red, while the colours in the settings have red in the
// lowest byte, so the order is turned round: the bytes 80 00 00 become 0x800000, a dark blue. A
// fourth byte in 32-bit frames is ignored.
uint32_t RefAt(const dib::Dib& frame, int x, int y)
{
    const uint8_t* p = frame.ViewRow(y) + x * (frame.Bits() / 8);
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

// Pixels of `color` in the frame, and their bounds.
struct Found {
    // The starting bounds are inside out, so the first pixel found sets all four. With a count of
    // 0 they mean nothing.
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Found Find(const dib::Dib& frame, uint32_t color)
{
    Found f;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if (RefAt(frame, x, y) == color) {
                ++f.count;
                f.left = std::min(f.left, x), f.right = std::max(f.right, x);
                f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
            }
    return f;
}

} // namespace

TEST(TextOverlay, TheOpaqueBoxFitsTheTextAndSitsAtItsPlace)
{
    // The expected boxes are two characters wider than the text and one and a half characters
    // high: (10 + 2) × 8 = 96 and 16 × 3 / 2 = 24. PosX runs from 0 to 32 and PosY from 0 to 512
    // over the space left free: (320 - 96) × 16 / 32 = 112. Fractions are dropped, as in (50 - 19)
    // × 256 / 512 = 15.
    struct Case {
        int posX, posY, chars, charW, charH, frameW, frameH;
        TextBox box;
    } cases[] = {
        // 10 characters 8 wide, 16 high, top centre of 320: 96 × 24.
        {16, 0, 10, 8, 16, 320, 240, {112, 0, 208, 24}},
        {0, 0, 10, 8, 16, 320, 240, {0, 0, 96, 24}},
        {32, 512, 10, 8, 16, 320, 240, {224, 216, 320, 240}},
        {16, 256, 3, 7, 13, 101, 50, {33, 15, 68, 34}},
        // Wider than the frame: the frame's width.
        {32, 0, 50, 8, 16, 320, 240, {0, 0, 320, 24}},
        // A frame not taller than one character: a box of height 0.
        {32, 512, 4, 8, 16, 320, 16, {272, 16, 320, 16}},
        {0, 0, 4, 8, 16, 320, 20, {0, 0, 48, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpaqueTextBox(Placed(c.posX, c.posY), c.chars, c.charW, c.charH, c.frameW, c.frameH), c.box)
            << c.posX << "/" << c.posY << " " << c.chars << " chars in " << c.frameW << "x" << c.frameH;
}

TEST(TextOverlay, TheTimeStampReadsTimeThenDate)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March.
    t.tm_year = 2026 - 1900, t.tm_mon = 2, t.tm_mday = 7;
    t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
    const std::string text = TimeDateText(t);
    EXPECT_NE(text.find("09:05:03"), std::string::npos) << text;
    // The date with its dashes is 11 characters and has a space on either side, which makes the 13
    // compared here.
    EXPECT_EQ(text.substr(text.size() - 13), " 07-Mar-2026 ") << text;
}

TEST(TextOverlay, ACaptionDrawsInItsBoxOrStraightOnThePicture)
{
    RecorderSetup setup;
    std::string error;
    // A caption with nothing to show gives a null overlay.
    EXPECT_FALSE(PrepareCaptionOverlay(setup, error)); // switched off
    setup.showCaption = true;
    EXPECT_FALSE(PrepareCaptionOverlay(setup, error)); // no text
    setup.caption.String = "Hello";
    setup.caption.PosX = 16;
    setup.caption.PosY = 512;
    // Text and box need different colours because Find() matches exact values; a pixel blended
    // from both counts as neither.
    setup.caption.TextColor = 0x00FF00;
    setup.caption.BackgroundColor = 0x800000;
    setup.caption.FontFaceName = "DejaVu Sans";
    setup.caption.FontHeight = -16;
    auto caption = PrepareCaptionOverlay(setup, error);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->Where(), ITakeOverlay::Layer::Movie);

    OverlayFrame f;
    for (int bits : {24, 32}) {
        dib::Dib frame;
        frame.Create(320, 240, bits);
        caption->Draw(dib::ViewOf(frame), f);
        // The box spans the bottom centre; the text is inside it.
        const Found box = Find(frame, 0x800000);
        EXPECT_GT(box.count, 0);
        EXPECT_EQ(box.bottom, 239);
        // Equal margins on both sides: a box from column 100 to 219 gives 100 + 219 + 1 = 320.
        EXPECT_EQ(box.left + box.right + 1, 320) << "centred";
        const Found text = Find(frame, 0x00FF00);
        EXPECT_GT(text.count, 20) << bits;
        EXPECT_GT(text.left, box.left);
        EXPECT_LT(text.right, box.right);
        EXPECT_GE(text.top, box.top);
    }

    // Transparent: no box, the text at the top left of the whole frame.
    setup.caption.Transparent = 1;
    setup.caption.PosX = 0;
    setup.caption.PosY = 0;
    // Prepared again, so that the overlay is made from the changed settings.
    caption = PrepareCaptionOverlay(setup, error);
    dib::Dib frame;
    frame.Create(320, 240, 24);
    caption->Draw(dib::ViewOf(frame), f);
    // The background colour is still set, so finding none of it shows that Transparent alone
    // leaves out the box.
    EXPECT_EQ(Find(frame, 0x800000).count, 0);
    const Found text = Find(frame, 0x00FF00);
    EXPECT_GT(text.count, 20);
    EXPECT_LT(text.left, 8);
    EXPECT_LT(text.bottom, 24);
}

TEST(TextOverlay, TheTimeStampCanStopAfterItsDuration)
{
    RecorderSetup setup;
    setup.showTimeDate = true;
    setup.timeDate.TextColor = 0xFFFFFF;
    setup.timeDate.Transparent = 1;
    setup.autoTimeDate = true;
    setup.timeDateDuration = 3;
    std::string error;
    auto stamp = PrepareTimeDateOverlay(setup, error);
    ASSERT_TRUE(stamp);
    OverlayFrame f;
    // The wall time is what the stamp prints; whether it is shown depends on movieMs, set in the
    // loop.
    f.wallTime = std::chrono::system_clock::now();
    // The duration is in whole seconds and its last second counts in full: 3999 ms is still second
    // 3, which is not past 3, while 4000 ms is second 4 and hides the stamp.
    for (const auto& [ms, shown] : {std::pair{0, true}, std::pair{3999, true}, std::pair{4000, false}}) {
        f.movieMs = ms;
        // A new frame for each time, so a stamp drawn earlier can't be counted again.
        dib::Dib frame;
        frame.Create(320, 60, 24);
        stamp->Draw(dib::ViewOf(frame), f);
        EXPECT_EQ(Find(frame, 0xFFFFFF).count > 0, shown) << ms << " ms";
    }
}
