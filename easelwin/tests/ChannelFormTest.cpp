// The transparency and channels dialog: Default and OK, the colour pickers,
// what an action reads from it, and each channel switch as it reaches the
// painter.
#include "ChannelForm1.h"
#include "PainterTestSupport.h"
#include "RestrictForm1.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

TEST(ChannelForm, DefaultResetsControlsAndColoursAtOnce)
{
    PainterState form;
    TChannelForm dialog(form);
    // Replaces the colour chooser, so no window opens. The current colour passed in is ignored and
    // each of the three buttons gets the same pick.
    dialog.ChooseColour = [](uint32_t) { return std::optional<uint32_t>(0x204060); };
    dialog.ColorDiv->click();
    dialog.ColorLow->click();
    dialog.ColorHigh->click();
    // A pick takes effect at once, in pixel order.
    EXPECT_EQ(form.DivColor.Color, 0x204060u);
    // The low byte of the number is red, while the bytes lie blue first: 0x204060 becomes 0x20,
    // 0x40, 0x60 and a zero.
    EXPECT_EQ(form.LowColor.Bgr, (std::array<uint8_t, 4>{0x20, 0x40, 0x60, 0}));
    EXPECT_EQ(form.HighColor.Color, 0x204060u);

    dialog.TrackTrans->setValue(30);
    dialog.TrackPixelVary->setValue(40);
    dialog.TrackMutate->setValue(50);
    EXPECT_EQ(dialog.LabTrans->text(), "30");
    EXPECT_EQ(dialog.LabPixelVary->text(), "40");
    EXPECT_EQ(dialog.LabMutate->text(), "50");
    dialog.CRed->setChecked(false);
    dialog.CBlue->setChecked(false);

    // Default writes the three colours to the state at once: white, black and white. OK is not
    // clicked, so none of the checks below can owe their result to it.
    dialog.Chann_def->click(); // and closed without OK
    EXPECT_EQ(form.DivColor, MakeColourRecord(0xFFFFFF));
    EXPECT_EQ(form.LowColor, MakeColourRecord(0));
    EXPECT_EQ(form.HighColor, MakeColourRecord(0xFFFFFF));
    EXPECT_EQ(dialog.TrackTrans->value() + dialog.TrackPixelVary->value() + dialog.TrackMutate->value(), 0);
    EXPECT_TRUE(dialog.CRed->isChecked() && dialog.CGreen->isChecked() && dialog.CBlue->isChecked());
    // The button carries its colour in its style sheet, so the reset has to repaint it too, not
    // just change the record.
    EXPECT_NE(dialog.ColorLow->styleSheet().indexOf("#000000"), -1);

    // An empty optional is a choice that was cancelled; the colour must then stay as it was.
    dialog.ChooseColour = [](uint32_t) { return std::optional<uint32_t>(); };
    dialog.ColorDiv->click();
    EXPECT_EQ(form.DivColor.Color, 0xFFFFFFu);
}

TEST(ChannelForm, OkTakesThePixelVariation)
{
    PainterState form;
    TChannelForm dialog(form);
    dialog.TrackPixelVary->setValue(25);
    // Unlike the colours, the pixel variation waits for OK.
    EXPECT_EQ(form.Channels.PixelVary, 0);
    dialog.Chann_OK->click();
    EXPECT_EQ(form.Channels.PixelVary, 25);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), "Transparency & channels of interest");
}

TEST(ChannelForm, ActionsReadTheControlsAsTheyStand)
{
    PainterState form;
    TChannelForm dialog(form);
    TRestrictForm restrict(form);
    // Transparency is the slider's share of 0x400000 and mutation its share of 8, both cut down to
    // whole numbers. For 12, 0.12 x 8 = 0.96 gives 0; for 13, 1.04 gives 1, and 545259.52 becomes
    // 545259.
    const struct {
        int slider;
        int32_t transparency, mutation;
    } cases[] = {{0, 0, 0}, {12, 503316, 0}, {13, 545259, 1}, {50, 0x200000, 4}, {100, 0x400000, 8}};
    for (const auto& c : cases) {
        dialog.TrackTrans->setValue(c.slider);
        dialog.TrackMutate->setValue(c.slider);
        dialog.TrackPixelVary->setValue(c.slider);
        // No OK is clicked: the settings are read straight from the controls, and the pixel
        // variation goes over unscaled.
        ReadChannelSettings(form, dialog, restrict);
        EXPECT_EQ(form.Channels.Transparency, c.transparency) << c.slider;
        EXPECT_EQ(form.Channels.Mutation, c.mutation) << c.slider;
        EXPECT_EQ(form.Channels.PixelVary, c.slider);
    }
    // The same call also takes the restriction index and tolerance from the other dialog.
    restrict.RestIndex = 9;
    restrict.RestEpsilon = 17;
    ReadChannelSettings(form, dialog, restrict);
    EXPECT_EQ(form.Restrict.RestrictIndex, 9);
    EXPECT_EQ(form.Restrict.RestrictEpsilon, 17);
}

// One pixel painted by a whole-picture action through the dialog's
// switches and transparency.
TEST(ChannelForm, EachSwitchThroughThePainter)
{
    // The bytes are in the order blue, green, red, so red alone changes the last one: {10, 20,
    // 130}.
    const Bgr3 old = {10, 20, 30};
    const Bgr3 result = {110, 120, 130};
    // At transparency 50 the result lies halfway: (10 + 110) / 2 = 60 for blue. At 100 the old
    // pixel stays. A channel that is off keeps its old byte whatever the transparency.
    const struct {
        bool red, green, blue;
        int transparency;
        Bgr3 expect;
    } cases[] = {
        {true, true, true, 0, {110, 120, 130}},   {true, false, false, 0, {10, 20, 130}},
        {false, true, false, 0, {10, 120, 30}},   {false, false, true, 0, {110, 20, 30}},
        {false, false, false, 0, {10, 20, 30}},   {true, true, false, 0, {10, 120, 130}},
        {true, true, true, 50, {60, 70, 80}},     {true, true, true, 100, {10, 20, 30}},
        {false, true, true, 50, {60, 70, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << c.green << c.blue << " " << c.transparency);
        PaintRig rig(1, 1);
        rig.SetDisplay(0, 0, old);
        TChannelForm dialog(rig.state);
        TRestrictForm restrict(rig.state);
        dialog.CRed->setChecked(c.red);
        dialog.CGreen->setChecked(c.green);
        dialog.CBlue->setChecked(c.blue);
        dialog.TrackTrans->setValue(c.transparency);
        // Must follow the control changes, as it copies what the switches and sliders hold at this
        // moment.
        ReadChannelSettings(rig.state, dialog, restrict);
        // Pixels are passed as four bytes, with the last one 0.
        uint8_t out[4] = {result[0], result[1], result[2], 0};
        ASSERT_FALSE(rig.state.ApplyWithCapacity(rig.display.Bits8(), out, rig.state.Channels.Transparency));
        EXPECT_EQ(rig.Display(0, 0), c.expect);
    }
}

// A brush stroke with only the red channel on changes only red bytes; the
// limit colours picked in the dialog clamp what it paints.
TEST(ChannelForm, StrokeHonoursRedOnlyAndTheLimitColours)
{
    PaintRig rig(1, 1);
    rig.SetDisplay(0, 0, {10, 20, 30});
    // Display and work bitmap start with the same pixel, so a difference in the display afterwards
    // comes from the stroke.
    rig.SetWork(0, 0, {10, 20, 30});
    rig.Mask(0, 0) = 255;
    rig.Level(0, 0) = 0;
    TChannelForm dialog(rig.state);
    TRestrictForm restrict(rig.state);
    dialog.CGreen->setChecked(false);
    dialog.CBlue->setChecked(false);
    // The pick has 0 for green and blue, so the upper limit for those two is 0. As both channels
    // are off, their bytes must still stay at 20 and 10.
    dialog.ChooseColour = [](uint32_t) { return std::optional<uint32_t>(0x0000C8); }; // red 200
    dialog.ColorHigh->click();
    ReadChannelSettings(rig.state, dialog, restrict);
    // 250 lies above the red limit of 200, so the stroke has to stop at 200.
    rig.state.PaintColor = BgrColour({250, 250, 250});
    rig.state.SetCursor(0, 0);
    rig.state.BlendBrushPixel();
    // Blue and green are untouched, and red went from 30 to the limit, not to 250.
    EXPECT_EQ(rig.Display(0, 0), (Bgr3{10, 20, 200}));
}
