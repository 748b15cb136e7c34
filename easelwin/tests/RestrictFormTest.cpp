// The restrictions dialog: OK, Cancel and Default, the status text, the
// range colours, and every rule chosen in the dialog as it reaches the
// painter.
#include "ChannelForm1.h"
#include "PainterTestSupport.h"
#include "RestrictForm1.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

struct RestrictRig {
    PainterState form;
    TRestrictForm dialog{form};
    QString status;
    RestrictRig()
    {
        dialog.ShowStatus = [this](const QString& t) { status = t; };
    }
    void Choose(int rule, int epsilon)
    {
        dialog.Rest[size_t(rule)]->setChecked(true);
        dialog.TrackEpsi->setValue(epsilon);
    }
};

} // namespace

TEST(RestrictForm, OkTakesTheChoiceCancelKeepsTheOldOne)
{
    RestrictRig r;
    r.Choose(7, 20);
    r.dialog.RestOK->click();
    EXPECT_EQ(r.dialog.RestIndex, 7);
    EXPECT_EQ(r.dialog.RestEpsilon, 20);
    EXPECT_EQ(r.status, "Restrict: 7");
    EXPECT_EQ(r.dialog.result(), QDialog::Accepted);

    r.Choose(3, 50);
    EXPECT_EQ(r.dialog.LabEpsi->text(), "50");
    r.dialog.RestNOK->click();
    EXPECT_EQ(r.dialog.RestIndex, 7);
    EXPECT_EQ(r.dialog.RestEpsilon, 20);
    EXPECT_EQ(r.dialog.result(), QDialog::Rejected);
    // Reopening shows the kept choice.
    r.dialog.FormActivate();
    EXPECT_TRUE(r.dialog.Rest[7]->isChecked());
    EXPECT_EQ(r.dialog.TrackEpsi->value(), 20);
    EXPECT_EQ(r.dialog.LabEpsi->text(), "20");
}

TEST(RestrictForm, DefaultChangesNothingUntilOk)
{
    RestrictRig r;
    r.Choose(12, 64);
    r.dialog.RestOK->click();
    r.dialog.RestDef->click();
    EXPECT_TRUE(r.dialog.Rest[0]->isChecked());
    EXPECT_EQ(r.dialog.TrackEpsi->value(), 0);
    r.dialog.RestNOK->click();
    EXPECT_EQ(r.dialog.RestIndex, 12);
    EXPECT_EQ(r.dialog.RestEpsilon, 64);

    r.dialog.RestDef->click();
    r.dialog.RestOK->click();
    EXPECT_EQ(r.dialog.RestIndex, 0);
    EXPECT_EQ(r.dialog.RestEpsilon, 0);
    EXPECT_EQ(r.status, "Restrict: 0");
}

TEST(RestrictForm, RuleButtonsAreTheOnlyTaggedControlsBelowOneHundred)
{
    RestrictRig r;
    EXPECT_EQ(r.dialog.LabEpsi->property("Tag").toInt(), 100);
    EXPECT_EQ(r.dialog.ColorLow->property("Tag").toInt(), 100);
    EXPECT_EQ(r.dialog.Rest[16]->property("Tag").toInt(), 16);
    EXPECT_EQ(r.dialog.Rest[5]->text(), "  5. Red ch. maximum: R = MAX(R,G,B) + Epsilon ");
    EXPECT_EQ(r.dialog.windowTitle(), "Color restrictions ...");
    for (int rule = 0; rule < TRestrictForm::kRuleCount; ++rule) {
        r.dialog.Rest[size_t(rule)]->setChecked(true);
        EXPECT_EQ(r.dialog.SelectedRule(), rule);
    }
    r.dialog.TrackEpsi->setValue(200);
    EXPECT_EQ(r.dialog.TrackEpsi->value(), 128);
}

TEST(RestrictForm, RangeColoursChangeAtOnceEvenOnCancel)
{
    RestrictRig r;
    std::optional<uint32_t> answer = 0x1E140A; // R 10, G 20, B 30
    r.dialog.ChooseColour = [&](uint32_t) { return answer; };
    r.dialog.ColorLow->click();
    r.dialog.RestNOK->click();
    EXPECT_EQ(r.form.RangeLowColor.Color, 0x1E140Au);
    EXPECT_EQ(r.form.RangeLowColor.Bgr, (std::array<uint8_t, 4>{30, 20, 10, 0}));
    EXPECT_FLOAT_EQ(r.form.RangeLowColor.Factor, 1.0f);
    EXPECT_NE(r.dialog.ColorLow->styleSheet().indexOf("#0a141e"), -1);

    answer.reset(); // the user closed the colour dialog
    r.dialog.ColorHigh->click();
    EXPECT_EQ(r.form.RangeHighColor.Color, 0u);
}

// Seven pixels, each rule chosen in the dialog with epsilon 5, applied as a
// whole-picture action: which pixels take the result.
TEST(RestrictForm, EveryRuleThroughThePainter)
{
    const Bgr3 pixels[7] = {
        {0, 0, 0},       // black (the background colour)
        {255, 255, 255}, // white (the foreground colour)
        {10, 20, 30},    // red high, green middle, blue low
        {100, 102, 98},  // grey within 5
        {30, 10, 20},    // blue high, red middle, green low
        {20, 30, 10},    // green high, blue middle, red low
        {12, 25, 30},    // red high but green within 5 of it; blue low
    };
    const Bgr3 result = {77, 88, 99};
    const struct {
        int rule;
        const char* changed; // one character per pixel
        bool pickRange;
    } cases[] = {
        {0, "1111111", false},  {1, "0111111", false},  {2, "1000000", false},  {3, "0100000", false},
        {4, "1101000", false},  {5, "0010000", false},  {6, "0000100", false},  {7, "0000010", false},
        {8, "0000010", false},  {9, "0010000", false},  {10, "0000100", false}, {11, "0000100", false},
        {12, "0000010", false}, {13, "0010001", false}, {14, "1010101", false}, {15, "1000000", false},
        {16, "1000000", false}, {16, "0010111", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        PaintRig rig(7, 1);
        ScriptedRandom odd({1, 2});
        rig.state.Random = odd.Ref();
        std::vector<uint8_t> out(rig.work.Stride() * 1);
        for (int col = 0; col < 7; ++col) {
            rig.SetDisplay(0, col, pixels[col]);
            std::copy(result.begin(), result.end(), out.begin() + col * 3);
        }
        TRestrictForm restrict(rig.state);
        TChannelForm channels(rig.state);
        if (c.pickRange) {
            uint32_t next = 0x0A0A0A; // low: 10 in every channel
            restrict.ChooseColour = [&](uint32_t) { return std::optional<uint32_t>(next); };
            restrict.ColorLow->click();
            next = 0x1E1E1E; // high 30 in every channel
            restrict.ColorHigh->click();
        }
        restrict.Rest[size_t(c.rule)]->setChecked(true);
        restrict.TrackEpsi->setValue(5);
        restrict.RestOK->click();
        ReadChannelSettings(rig.state, channels, restrict);
        ASSERT_FALSE(rig.state.ApplyWithCapacity(rig.display.Bits8(), out.data(), rig.state.Channels.Transparency));
        std::string changed;
        for (int col = 0; col < 7; ++col)
            changed += rig.Display(0, col) == result ? '1' : rig.Display(0, col) == pixels[col] ? '0' : '?';
        EXPECT_EQ(changed, c.changed);
    }
}
