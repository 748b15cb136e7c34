/*
 * Checks the helpers that keep a number, its text in an edit box and a slider in step. A fake
 * dialog stands between the text variable and the box, so a test can type by setting `typed` and
 * then call the handler for leaving the box or moving the slider. Recorded message boxes show
 * which settings the helpers refuse.
 */
#include "DlgHelpers.h"
#include "TestSupport.h"

#include <QSlider>

namespace {
// Saving copies the typed text into `*buddy`, and loading copies it back. `buddy` must be set
// before UpdateData is called, as it is used without a check.
struct FakeDialog : DataExchange {
    int reads = 0, writes = 0;
    QString typed; // what the edit box holds
    QString* buddy = nullptr;
    bool UpdateData(bool save) override
    {
        if (save) {
            ++reads;
            *buddy = typed;
        } else {
            ++writes;
            typed = *buddy;
        }
        return true;
    }
};
} // namespace

TEST(SliderBuddy, PositionMapping)
{
    EXPECT_EQ(SliderPosFromValue(0.25, 0, 1, false), 2500);
    EXPECT_EQ(SliderPosFromValue(0.25, 0, 1, true), 7500);
    // The position is the share of the range times 10000: (3 - 2) / (6 - 2) = 0.25 gives 2500.
    // Passing true flips it to 10000 - 2500 = 7500.
    EXPECT_EQ(SliderPosFromValue(3, 2, 6, false), 2500);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(2500, 0, 1, false), 0.25);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(7500, 0, 1, true), 0.25);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(10000, -1, 1, false), 1);
}

TEST(SliderBuddy, EditSliderAndValueStayTied)
{
    RecordedBoxes rec;
    QSlider slider;
    FakeDialog dlg;
    QString text;
    dlg.buddy = &text;
    double value = -3;
    SliderBuddy b;
    b.pVal = &value, b.pcsBuddy = &text, b.pDlg = &dlg, b.pSld = &slider;

    // Must come before the other handlers: a new QSlider ends at 99, and the position 10000
    // expected below needs the wider range.
    InitDoubleSliderBuddy(b);
    EXPECT_EQ(value, -3); // shown clamped, member untouched
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(text, "  0.00");

    // Leaving the box reads the text, clamps 7 to 1, then rewrites the text and the slider from
    // the clamped value.
    dlg.typed = "7";
    OnKillFocusDoubleSliderBuddy(b);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(text, "  1.00");
    EXPECT_EQ(slider.value(), 10000);

    dlg.typed = "abc";
    OnKillFocusDoubleSliderBuddy(b);
    EXPECT_EQ(value, 1.0);

    slider.setValue(2500);
    OnDoubleSliderScroll(b);
    EXPECT_DOUBLE_EQ(value, 0.25);
    EXPECT_EQ(dlg.typed, "  0.25");
    EXPECT_TRUE(rec.boxes.empty());

    b.format = "%d";
    OnDoubleSliderScroll(b);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "ImOk:Format=<%d>");
    b.format = "%6.2f";
    b.max = 0;
    InitDoubleSliderBuddy(b);
    EXPECT_EQ(rec.boxes.back().text, "ImOk5 :  0.000 <=  0.000 ");
}

TEST(SliderBuddy, IntegerSliders)
{
    RecordedBoxes rec;
    QSlider slider;
    slider.setRange(0, 100);
    int value = 150, copy = 0;
    // 150 is clamped to 100 and copied. A vertical slider counts from the other end, so 100 on
    // 0..100 sits at position 0.
    OnKillFocusSliderIntBuddy(value, &copy, nullptr, &slider, 0, 100, true);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(copy, 100);
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(40);
    value = 5;
    // A vertical slider with a minimum other than 0 is refused with a box, and the slider stays at
    // 40.
    OnKillFocusSliderIntBuddy(value, nullptr, nullptr, &slider, 1, 100, true);
    EXPECT_EQ(slider.value(), 40);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "OKFSIB(iMin=1,iMax=100,bVertical=1)");
    unsigned u = 7;
    OnKillFocusSliderUIntBuddy(u, nullptr, nullptr, &slider, 10, 20, false);
    EXPECT_EQ(u, 10u);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(ColorRectFor(QRect(3, 4, 20, 10)), QRect(3, 4, 18, 8));
}
