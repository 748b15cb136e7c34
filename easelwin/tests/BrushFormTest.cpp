// The brush specification dialog: record in on showing, record out on OK
// only, defaults and dependent ranges.
#include "BrushForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A dialog over a main-window state that starts as at program start.
struct BrushRig {
    // The dialog works on this state by reference, so state must be declared before form: it is
    // then built first and destroyed last.
    PainterState state;
    TBrushForm form{state};
    BrushRig()
    {
        // SetDefaults sets the controls and ApplySettings writes them to the record, so the order
        // matters: the other way round would store whatever the controls held before.
        form.SetDefaults();
        form.ApplySettings();
    }
    // show() does not block, so the test can work the controls directly afterwards; showing also
    // loads the record into them.
    void Open() { form.show(); }
};

TEST(BrushForm, DefaultsThenApplyGiveTheRecordDefaults)
{
    PainterState state;
    // Values off their defaults in the record and both settings groups; the comparisons below
    // would prove nothing if the state already held defaults.
    state.Brush.PenSize = 55;
    state.Brush.Chalk = 2;
    state.BumpLimit = 3;
    state.Br3Points = 40;
    TBrushForm form(state);
    form.SetDefaults();
    form.ApplySettings();
    EXPECT_EQ(state.Brush, BrushSpec{});
    // The state derives from the settings groups; the cast picks out one group to compare with a
    // fresh one.
    EXPECT_EQ(static_cast<BrushTypeSettings&>(state), BrushTypeSettings{});
    EXPECT_EQ(static_cast<BumpSettings&>(state), BumpSettings{});
    // The fall-off is computed from pen size 10 and 100 percent.
    EXPECT_EQ(state.Brush.FalloffStep, PainterState::FallOff(10, 100));
}

TEST(BrushForm, ShowingLoadsTheRecord)
{
    BrushRig rig;
    BrushSpec& b = rig.state.Brush;
    b.BrushType = 4;
    b.PenSize = 30;
    // Full capacity is 0x400000 = 4194304; 30 percent of it is 1258291.2, cut to 1258291.
    b.BrushCapacity = 1258291; // 30 %
    b.Step = 7;
    b.SizeVary = 0.25f;
    b.Chalk = 2;
    b.RoundTip = false;
    // A quarter of 0x400000, hence 25 on the slider below.
    b.CapacityFade = 0x100000;
    b.SizeFadeMode = 3;
    rig.state.BumpScale = 2.5f;
    rig.state.BumpOffsetX = -2;
    rig.state.BumpOffsetY = 3;
    rig.state.Br4Thickness = 9;
    rig.Open();
    // The buttons and pages count from 0 and the types from 1, so type 4 is entry 3.
    EXPECT_TRUE(rig.form.BrBt[3]->isChecked());
    EXPECT_EQ(rig.form.BrushBook->currentIndex(), 3);
    // The size slider stands one above the pen size, 31 for 30; the step slider does the same, 8
    // for 7. The spin boxes show the real value.
    EXPECT_EQ(rig.form.TrackSize->value(), 31);
    EXPECT_EQ(rig.form.SizeEdit->value(), 30);
    EXPECT_EQ(rig.form.TrackQpct->value(), 30);
    EXPECT_EQ(rig.form.QpctEdit->value(), 30);
    EXPECT_EQ(rig.form.TrackStep->value(), 8);
    EXPECT_EQ(rig.form.TrackSizeVary->value(), 25);
    EXPECT_EQ(rig.form.TrackCFade->value(), 25);
    EXPECT_EQ(rig.form.FH_combo1->currentIndex(), 3);
    EXPECT_TRUE(rig.form.Br_rand->isChecked());
    EXPECT_TRUE(rig.form.BrushShape2->isChecked());
    // The bump scale slider counts quarters: 2.5 x 4 = 10.
    EXPECT_EQ(rig.form.Br_track1->value(), 10);
    EXPECT_EQ(rig.form.PendingOffsetX(), -2);
    EXPECT_EQ(rig.form.PendingOffsetY(), 3);
    // Br4Thickness holds the slider position itself, so 9 comes back as 9, without the offset of
    // one used for LineThickness.
    EXPECT_EQ(rig.form.SprayPages[1].thickness->value(), 9);
}

TEST(BrushForm, CancelLeavesTheRecordAndReopeningShowsIt)
{
    BrushRig rig;
    const BrushSpec before = rig.state.Brush;
    // Copies just the bump part of the state, to compare after Cancel.
    const BumpSettings bumpBefore = rig.state;
    rig.Open();
    rig.form.TrackSize->setValue(60);
    rig.form.TrackQpct->setValue(20);
    rig.form.Br_bump->setChecked(true);
    rig.form.Shift[0]->click();
    rig.form.BrushDef->click(); // Default changes some record fields at once...
    rig.form.TrackSize->setValue(60);
    rig.form.BrushCancel->click();
    EXPECT_FALSE(rig.form.isVisible());
    EXPECT_EQ(rig.state.Brush, before); // ...which here already held their defaults
    EXPECT_EQ(static_cast<BumpSettings&>(rig.state), bumpBefore);

    rig.Open();
    EXPECT_EQ(rig.form.TrackSize->value(), before.PenSize + 1);
    // The 20 typed before Cancel is gone: showing loads from the record, not from what the
    // controls last held.
    EXPECT_EQ(rig.form.TrackQpct->value(), 100);
    rig.form.BrushCancel->click();
}

TEST(BrushForm, DefaultThenCancelChangesOnlyItsFewFields)
{
    BrushRig rig;
    BrushSpec& b = rig.state.Brush;
    // Six of these fields are among those Default writes straight to the record. Pen size 40 and
    // jitter 5 are not, and must outlast Default followed by Cancel.
    b.BrushType = 3;
    b.Chalk = 2;
    b.InvertIntensity = true;
    b.PlainBrush = true;
    b.RoundTip = false;
    b.SprayRingStep = 9;
    b.PenSize = 40;
    b.Jitter = 5;
    // Copied before the dialog opens, then given just the changes that Default makes at once.
    BrushSpec expected = b;
    rig.Open();
    rig.form.BrushDef->click();
    rig.form.BrushCancel->click();
    expected.BrushType = 1;
    expected.Chalk = 0;
    expected.InvertIntensity = false;
    expected.PlainBrush = false;
    expected.RoundTip = true;
    expected.SprayRingStep = 1;
    EXPECT_EQ(b, expected);
}

TEST(BrushForm, DefaultThenOkRestoresTheDefaults)
{
    BrushRig rig;
    rig.Open();
    TBrushForm& f = rig.form;
    f.BrBt[4]->click();
    f.SizeEdit->setValue(70);
    f.QpctEdit->setValue(10);
    f.StepEdit->setValue(9);
    f.ColorVaryEdit->setValue(12);
    f.JitterEdit->setValue(4);
    f.LoopEdit->setValue(3);
    f.Br_rand->setChecked(true);
    f.Br_invert->setChecked(true);
    f.Br_bump->setChecked(true);
    f.Br_edit2->setValue(3);
    f.Shift[2]->click();
    f.FH_combo1->setCurrentIndex(4);
    f.FH_chk1->setChecked(false);
    f.BrS_track2->setValue(50);
    f.BrushOK->click();
    // Makes sure that the first OK really changed the record; otherwise the reset below would pass
    // without doing anything.
    ASSERT_NE(rig.state.Brush, BrushSpec{});

    rig.Open();
    f.BrushDef->click();
    EXPECT_EQ(f.BrushBook->currentIndex(), 0);
    f.BrushOK->click();
    EXPECT_EQ(rig.state.Brush.BrushType, 1);
    BrushSpec expected;
    // Lines and points of the type used before are not touched by type 1.
    expected.LineThickness = rig.state.Brush.LineThickness;
    expected.PointCount = rig.state.Brush.PointCount;
    EXPECT_EQ(rig.state.Brush, expected);
    EXPECT_EQ(static_cast<BumpSettings&>(rig.state), BumpSettings{});
}

TEST(BrushForm, OkWritesTheRecord)
{
    BrushRig rig;
    rig.Open();
    rig.form.SizeEdit->setValue(24);
    // 75 percent of 4194304 is exactly 3145728. It also leaves room for the fade of 30, which may
    // not exceed the capacity.
    rig.form.QpctEdit->setValue(75);
    rig.form.CFadeEdit->setValue(30);
    rig.form.StepEdit->setValue(5);
    rig.form.JitterEdit->setValue(50); // held to the slider's 20
    rig.form.BrushShape2->setChecked(true);
    rig.form.Br_blur->setChecked(true);
    rig.form.Br_edit->setValue(5);
    rig.form.Br_edit1->setValue(2.5);
    rig.form.Br_edit2->setValue(99);
    // The centre button sets both offsets to 0, where the outer ones move them by one.
    rig.form.Shift[4]->click(); // centre: (0, 0)
    rig.form.FH_combo2->setCurrentIndex(2);
    rig.form.BrS_comb1->setCurrentIndex(4);
    rig.form.BrushOK->click();

    const BrushSpec& b = rig.state.Brush;
    EXPECT_FALSE(rig.form.isVisible());
    EXPECT_EQ(b.PenSize, 24);
    EXPECT_EQ(b.BrushCapacity, 3145728);
    EXPECT_EQ(rig.form.TrackCFade->value(), 30);
    EXPECT_EQ(b.CapacityFade, 1258291);
    EXPECT_EQ(b.CapacityFadeMode, 2);
    EXPECT_EQ(b.Step, 5);
    EXPECT_EQ(b.Jitter, 20);
    EXPECT_FALSE(b.RoundTip);
    EXPECT_TRUE(b.BlurMask);
    EXPECT_EQ(b.BlurKernel, 5);
    // The blur margin is the kernel plus a quarter of the pen size: 5 + 6 = 11.
    EXPECT_EQ(b.BlurMargin, 5 + 24 / 4);
    EXPECT_EQ(b.ScratchKind, 4);
    EXPECT_EQ(rig.form.Br_track1->value(), 10);
    EXPECT_FLOAT_EQ(rig.state.BumpScale, 2.5f);
    EXPECT_EQ(rig.state.BumpLimit, 99);
    EXPECT_EQ(rig.state.BumpNeighbourMode, 2);
    EXPECT_EQ(b.FalloffStep, PainterState::FallOff(24, 100));
    // Capacity below 100, blur and fall-off each rule out the plain brush.
    EXPECT_FALSE(b.PlainBrush);
}

TEST(BrushForm, PlainBrushOnlyWithoutEveryEffect)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the form as argument.
        void (*setup)(TBrushForm&);
        bool plain;
    } cases[] = {
        {"type 1 at 0 % falloff", [](TBrushForm& f) { f.Br1_track1->setValue(0); }, true},
        {"hard brush", [](TBrushForm& f) { f.BrBt[1]->click(); }, true},
        {"falloff", [](TBrushForm&) {}, false},
        {"capacity below 100", [](TBrushForm& f) { f.BrBt[1]->click(); f.QpctEdit->setValue(99); }, false},
        {"blur", [](TBrushForm& f) { f.BrBt[1]->click(); f.Br_blur->setChecked(true); }, false},
        {"bump", [](TBrushForm& f) { f.BrBt[1]->click(); f.Br_bump->setChecked(true); }, false},
        {"intensity variation",
         [](TBrushForm& f) {
             f.BrBt[2]->click();
             f.SprayPages[0].vary->setValue(10);
         },
         false},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so that no effect carries over into the next. The hard brush is
        // plain by itself, so in the cases built on it only the added effect can turn the result
        // false.
        BrushRig rig;
        rig.Open();
        c.setup(rig.form);
        rig.form.BrushOK->click();
        EXPECT_EQ(rig.state.Brush.PlainBrush, c.plain) << c.name;
    }
}

TEST(BrushForm, PenSizeDrivesTheDependentRanges)
{
    BrushRig rig;
    rig.Open();
    TBrushForm& f = rig.form;
    // Slider 41 means pen size 40. Thickness may go to half the slider, rounded up: 41 / 2 gives
    // 21. Points may go to the full 41, and the automatic count is 21 as well.
    f.TrackSize->setValue(41);
    f.TrackSFade->setValue(41);
    EXPECT_EQ(f.SFadeEdit->value(), 40);
    EXPECT_EQ(f.SprayPages[0].thickness->maximum(), 21);
    EXPECT_EQ(f.SprayPages[0].points->maximum(), 41);
    EXPECT_EQ(f.SprayPages[0].points->value(), 21); // automatic point count
    EXPECT_FALSE(f.SprayPages[0].points->isEnabled());
    // Switching automatic off on one page frees the points slider of that page; the other page
    // keeps its own setting.
    f.SprayPages[1].automatic->setChecked(false);
    EXPECT_TRUE(f.SprayPages[1].points->isEnabled());
    // Put at the maximum on purpose, so that the smaller pen below has to push it down.
    f.SprayPages[0].thickness->setValue(21);

    // A smaller pen lowers the positions to the new maxima.
    f.SizeEdit->setValue(19); // TrackSize 20
    EXPECT_EQ(f.TrackSize->value(), 20);
    EXPECT_EQ(f.TrackSFade->maximum(), 20);
    EXPECT_EQ(f.TrackSFade->value(), 20);
    EXPECT_EQ(f.SFadeEdit->value(), 19);
    // Slider 20 gives a maximum of 10, and the position falls from 21 to 10. The label shows the
    // value, one less than the position.
    EXPECT_EQ(f.SprayPages[0].thickness->value(), 10);
    EXPECT_EQ(f.SprayPages[0].thicknessLab->text(), QStringLiteral("9"));
    EXPECT_EQ(f.Br6_track1->maximum(), 10);

    // Capacity fading is limited by the capacity.
    f.QpctEdit->setValue(40);
    f.CFadeEdit->setValue(70);
    EXPECT_EQ(f.TrackCFade->value(), 40);
    EXPECT_EQ(f.CFadeEdit->value(), 40);

    // Pen size 3 (TrackSize 4) disables the thickness and points sliders.
    f.BrS_track1->setValue(9);
    // Half of 4 is 2, which leaves the sliders no room to move; they rest at 2 and are disabled.
    f.TrackSize->setValue(4);
    for (const auto& p : f.SprayPages) {
        EXPECT_FALSE(p.thickness->isEnabled());
        EXPECT_FALSE(p.points->isEnabled());
        EXPECT_EQ(p.thickness->value(), 2);
        EXPECT_EQ(p.points->value(), 2);
    }
    EXPECT_FALSE(f.Br6_track1->isEnabled());
    EXPECT_EQ(f.Br6_track2->value(), 2);
    // The scratch slider follows only when a scratch slider changes.
    EXPECT_TRUE(f.BrS_track1->isEnabled());
    // This change brings the scratch thickness up to date with the pen: 9 drops to 2 and the
    // slider is disabled.
    f.BrS_track2->setValue(5);
    EXPECT_FALSE(f.BrS_track1->isEnabled());
    EXPECT_EQ(f.BrS_track1->value(), 2);
    EXPECT_EQ(f.BrS_lab2->text(), QStringLiteral("5"));

    // Pen size 1 leaves no size fading.
    f.TrackSize->setValue(2);
    EXPECT_FALSE(f.TrackSFade->isEnabled());
    EXPECT_EQ(f.TrackSFade->value(), 2);
    f.BrushCancel->click();
}

TEST(BrushForm, PairedControlsMirror)
{
    BrushRig rig;
    rig.Open();
    TBrushForm& f = rig.form;
    // Qt reports a new value only when it differs from the old one, so a pair that sets each other
    // comes to rest. Here 2.5 x 4 = 10, and 7 / 4 = 1.75 on the way back.
    f.Br_edit1->setValue(2.5);
    EXPECT_EQ(f.Br_track1->value(), 10);
    f.Br_track1->setValue(7);
    EXPECT_DOUBLE_EQ(f.Br_edit1->value(), 1.75);
    f.Br_track3->setValue(33);
    EXPECT_EQ(f.Br_edit3->value(), 33);
    f.TrackStep->setValue(10);
    // The step slider runs one ahead of its box, where the colour variation pair below is equal.
    EXPECT_EQ(f.StepEdit->value(), 9);
    f.ColorVaryEdit->setValue(77);
    EXPECT_EQ(f.TrackColorVary->value(), 77);
    f.BrushCancel->click();
}

TEST(BrushForm, LightOffsetButtons)
{
    BrushRig rig;
    rig.Open();
    TBrushForm& f = rig.form;
    // The default offset is one right and one down; upwards counts as positive.
    EXPECT_EQ(f.PendingOffsetX(), 1);
    EXPECT_EQ(f.PendingOffsetY(), -1);
    // The nine buttons are numbered row by row from the top left. A click adds one step:
    // north-west takes (1, -1) to (0, 0).
    f.Shift[0]->click(); // NW
    EXPECT_EQ(f.PendingOffsetX(), 0);
    EXPECT_EQ(f.PendingOffsetY(), 0);
    // Two clicks south-east give (2, -2), and one east makes it (3, -2).
    f.Shift[8]->click(); // SE
    f.Shift[8]->click();
    f.Shift[5]->click(); // E
    EXPECT_EQ(f.PendingOffsetX(), 3);
    EXPECT_EQ(f.PendingOffsetY(), -2);
    EXPECT_EQ(f.ShiftLR->text(), QStringLiteral("3"));
    EXPECT_EQ(f.ShiftUD->text(), QStringLiteral("-2"));
    // Until here the offsets were only pending; OK writes them to the state.
    f.BrushOK->click();
    EXPECT_EQ(rig.state.BumpOffsetX, 3);
    EXPECT_EQ(rig.state.BumpOffsetY, -2);
    EXPECT_EQ(rig.state.BumpNeighbourMode, 0);
}

TEST(BrushForm, TypePagesWriteTheirSettings)
{
    {
        BrushRig rig;
        rig.Open();
        TBrushForm& f = rig.form;
        f.BrBt[2]->click();
        EXPECT_EQ(f.BrushBook->currentIndex(), 2);
        // The size goes first, because it sets the range that the thickness has to fit into.
        f.SizeEdit->setValue(40); // TrackSize 41
        f.SprayPages[0].thickness->setValue(5);
        f.SprayPages[0].vary->setValue(30);
        f.Br3_track4->setValue(51);
        f.BrushOK->click();
        const BrushSpec& b = rig.state.Brush;
        EXPECT_EQ(b.BrushType, 3);
        // Slider position 5 is stored as 4.
        EXPECT_EQ(b.LineThickness, 4);
        EXPECT_EQ(b.IntensityVary, 30);
        EXPECT_EQ(b.PointCount, 20); // automatic: ceil(41 / 2) - 1
        // (100 - 50) * 0.01 * 40 is 20, plus 1 makes 21. The 50 is the slider's 51 less one, while
        // Br3Density keeps 51.
        EXPECT_EQ(b.SprayRingStep, 21); // (100 - 50) * 0.01 * 40 + 1
        EXPECT_EQ(b.FalloffPercent, 0);
        EXPECT_EQ(rig.state.Br3Density, 51);
    }
    {
        // Line pattern with fall-off: pen 20, thickness 3, spacing 2 gives 5 rings.
        BrushRig rig;
        rig.Open();
        TBrushForm& f = rig.form;
        f.BrBt[5]->click();
        f.SizeEdit->setValue(20);
        f.Br6_track1->setValue(3);
        f.Br6_track2->setValue(2);
        f.Br6_track4->setValue(40);
        f.Br6_rad2->setChecked(true);
        f.BrushOK->click();
        // The fall-off runs over the 5 rings, not over the pen size of 20.
        EXPECT_EQ(rig.state.Brush.FalloffStep, PainterState::FallOff(5, 40));
        EXPECT_EQ(rig.state.Brush.FalloffPercent, 40);
        // Thickness slider 3 is stored as 2, while spacing 2 is stored unchanged.
        EXPECT_EQ(rig.state.Brush.LineThickness, 2);
        EXPECT_EQ(rig.state.Brush.LineSpacing, 2);
        EXPECT_EQ(rig.state.Br6Mode, 2);
    }
    for (int pen : {1, 2}) {
        // A pen narrower than one line pair: a hard edge, no division by zero.
        BrushRig rig;
        rig.Open();
        TBrushForm& f = rig.form;
        f.BrBt[5]->click();
        f.Br6_track4->setValue(50);
        f.Br6_rad2->setChecked(true);
        // The size is set last, so the pen shrinks with fall-off and line mode already chosen.
        f.SizeEdit->setValue(pen);
        f.BrushOK->click();
        // Full capacity times 255, that is 1069547520, which still fits a signed 32-bit int.
        EXPECT_EQ(rig.state.Brush.FalloffStep, 0x400000 * 255) << pen;
    }
}

} // namespace
