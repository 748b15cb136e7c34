// The resizable dialog base and the customisable tool bar: controls that
// follow the dialog's growth, the Apply and OK protocol, the tool bar's
// saved arrangement, the Customize dialog's reset, embedded controls and
// separator widths.
#include "CustToolBar.h"
#include "NSFlexDialog.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace controls;

namespace {

// A dialog of 200 × 100 with one button for each kind of constraint. The size and the places are
// set before AddControl(), because the growth is measured from them.
class FlexDialog : public CNSFlexDialog {
public:
    FlexDialog()
    {
        resize(200, 100);
        for (int i = 0; i < 4; ++i) {
            controls[i] = new QPushButton(this);
            controls[i]->setGeometry(10, 10 + 20 * i, 40, 15);
        }
        AddControl(controls[0], NSFlexXFixed, NSFlexYFixed);
        AddControl(controls[1], NSFlexXMove, NSFlexYMove);
        AddControl(controls[2], NSFlexXStretch, NSFlexYStretch);
        // Half of the width's growth goes to both values, so the button moves by half and keeps
        // its width.
        AddControl(controls[3], CNSFlexConstraint{0.5f, 0.5f}, NSFlexYFixed);
        apply = new QPushButton("&Apply", this);
        SetApplyButton(apply);
    }
    // The hook behind Apply and OK: it counts the calls and gives the answer the test has chosen,
    // where false refuses the changes.
    bool ApplyChanges(int) override
    {
        ++applied;
        return accepts;
    }
    QPushButton* controls[4];
    QPushButton* apply;
    int applied = 0;
    bool accepts = true;
};

// A tool bar takes its pictures from one strip of images side by side, each 16 pixels wide here.
QPixmap Strip(int images)
{
    QPixmap strip(16 * images, 16);
    strip.fill(Qt::darkBlue);
    return strip;
}

} // namespace

TEST(FlexDialog, ControlsFollowTheGrowthFromTheirRecordedPlaces)
{
    FlexDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.MinimumTrackSize(), QSize(200, 100));
    EXPECT_FALSE(dialog.apply->isEnabled());

    // Grows by 101 × 50. The moving button goes from (10, 30) to (111, 80), and the stretching one
    // from 40 × 15 to 141 × 65. The odd width is there to show the rounding of the half share.
    dialog.resize(301, 150);
    QApplication::processEvents();
    EXPECT_EQ(dialog.controls[0]->geometry(), QRect(10, 10, 40, 15));
    EXPECT_EQ(dialog.controls[1]->geometry(), QRect(111, 80, 40, 15));
    EXPECT_EQ(dialog.controls[2]->geometry(), QRect(10, 50, 141, 65));
    EXPECT_EQ(dialog.controls[3]->geometry(), QRect(60, 70, 40, 15)); // 101 × 0.5 truncates to 50

    // Back to the opening size: every control where it started.
    dialog.resize(200, 100);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        // Places are worked out from the recorded ones and not from the last size, so the half
        // pixel dropped above leaves no drift.
        EXPECT_EQ(dialog.controls[i]->geometry(), QRect(10, 10 + 20 * i, 40, 15)) << i;
    }
    EXPECT_EQ(dialog.minimumSize(), QSize(200, 100));
}

TEST(FlexDialog, ApplyAndOkGoThroughTheHook)
{
    FlexDialog dialog;
    dialog.show();
    dialog.SetModified(true);
    EXPECT_TRUE(dialog.apply->isEnabled());
    // While the hook refuses, Apply stays enabled and OK keeps the dialog open. The click and the
    // accept() each asked it once, hence the count of 2.
    dialog.accepts = false;
    dialog.apply->click();
    EXPECT_TRUE(dialog.apply->isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.applied, 2);
    dialog.accepts = true;
    dialog.apply->click();
    // Only changes that were accepted count as applied and turn the button off again.
    EXPECT_FALSE(dialog.apply->isEnabled());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CustToolBar, StateBlocksAreCheckedAndRoundTripThroughTheProfile)
{
    std::vector<TBBUTTON> three(3);
    three[1].idCommand = 0;
    three[1].fsStyle = TBSTYLE_SEP;
    three[2].idCommand = 7;
    const std::vector<uint8_t> block = EncodeToolBarState(three);
    // A block is 4 bytes with the count and 20 for each button: 4 + 3 × 20 = 64.
    EXPECT_EQ(block.size(), 64u);
    EXPECT_EQ(DecodeToolBarState(block.data(), block.size()), three);
    // The size must fit the count exactly: one byte too few is refused, and so is a count of 200
    // in a block that holds three buttons.
    EXPECT_FALSE(DecodeToolBarState(block.data(), block.size() - 1));
    std::vector<uint8_t> lying = block;
    lying[0] = 200;
    EXPECT_FALSE(DecodeToolBarState(lying.data(), lying.size()));

    QTemporaryDir dir;
    registry::Key key("Software\\Test\\Bars", dir.path().toStdString());
    CCustToolBar bar("Tools", nullptr, 0xE800);
    EXPECT_EQ(bar.StateEntry(), "ToolBar State(0xE800)");
    // The 0 stands for a separator and uses no image, so three images serve these four entries.
    ASSERT_TRUE(bar.LoadButtons(Strip(3), 16, QColor(192, 192, 192), {101, 0, 102, 103}));
    EXPECT_EQ(bar.AllButtons().size(), 4u);

    // Customising: remove a button, then reset to the arrangement at the
    // start, or with Ctrl to the complete set.
    bar.BeginAdjust();
    std::vector<TBBUTTON> two = {bar.AllButtons()[3], bar.AllButtons()[0]};
    bar.SetButtons(two);
    EXPECT_EQ(bar.GetButtons().size(), 2u);
    // Saved while only 103 and 101 are on the bar, in that order. The resets that follow don't
    // touch the saved copy, which the second bar reads below.
    bar.SaveState(key, "Bars");
    bar.ResetButtons(false);
    EXPECT_EQ(bar.GetButtons(), bar.AllButtons());
    bar.SetButtons(two);
    bar.EndAdjust();
    // A new BeginAdjust() remembers the arrangement of that moment, now the two buttons. Reset
    // without Ctrl therefore gives 2 even from an empty bar, and with Ctrl the full 4.
    bar.BeginAdjust();
    bar.SetButtons({});
    bar.ResetButtons(false);
    EXPECT_EQ(bar.GetButtons().size(), 2u);
    bar.ResetButtons(true);
    EXPECT_EQ(bar.GetButtons().size(), 4u);
    bar.EndAdjust();

    // The saved arrangement comes back, with a configured separator width.
    key.WriteInteger("Bars", "Separator Width", 12);
    CCustToolBar again("Tools", nullptr, 0xE800);
    ASSERT_TRUE(again.LoadButtons(Strip(3), 16, QColor(192, 192, 192), {101, 0, 102, 103}));
    again.RestoreState(key, "Bars", true);
    ASSERT_EQ(again.GetButtons().size(), 2u);
    EXPECT_EQ(again.GetButtons()[0].idCommand, 103);
    EXPECT_EQ(again.SeparatorWidth(), 12);

    // A change made later saves itself into the remembered section.
    again.SetButtons(again.AllButtons());
    // No key is passed: the bar uses the one it was restored from. Reading through a second key
    // object shows that the change reached the disk, with all four buttons in 4 + 20 × 4 = 84
    // bytes.
    again.OnToolBarChange();
    registry::Key reread("Software\\Test\\Bars", dir.path().toStdString());
    ASSERT_TRUE(reread.Load());
    const auto saved = reread.ReadBinary("Bars", "ToolBar State(0xE800)");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 4u + 20u * 4u);
    for (QAction* action : again.actions())
        if (action->property("separator").toBool()) {
            EXPECT_EQ(qobject_cast<CToolBarSeparator*>(again.widgetForAction(action))->SeparatorWidth(), 12);
        }
}

TEST(CustToolBar, EmbeddedControlsHideWithTheirButtonAndTheDialogRearranges)
{
    CCustToolBar bar("Tools", nullptr, 1);
    ASSERT_TRUE(bar.LoadButtons(Strip(2), 16, QColor(), {11, 12}));
    auto* control = new QPushButton("Embedded");
    bar.SetControl(12, control);
    bar.show();
    EXPECT_TRUE(control->isVisible());
    // Taking button 12 off the bar hides its control but doesn't delete it, so the same control is
    // back once the button is.
    bar.SetButtons({bar.AllButtons()[0]});
    bar.OnToolBarChange();
    EXPECT_FALSE(control->isVisible());
    bar.SetButtons(bar.AllButtons());
    bar.OnToolBarChange();
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(bar.FindControl(12), control);

    CCustomizeToolBarDlg dialog(&bar);
    EXPECT_EQ(dialog.Current()->count(), 2);
    EXPECT_EQ(dialog.Available()->count(), 1); // the separator
    // Row 0 is command 11. Removing it moves it to the available list beside the separator, which
    // is offered there from the start.
    dialog.Current()->setCurrentRow(0);
    dialog.RemoveSelected();
    EXPECT_EQ(bar.GetButtons().size(), 1u);
    EXPECT_EQ(dialog.Available()->count(), 2);
    dialog.Available()->setCurrentRow(0); // a separator
    dialog.Current()->setCurrentRow(0);
    // The chosen entry goes in before the selected row of the current list, so the separator, with
    // command 0, comes first.
    dialog.AddSelected();
    EXPECT_EQ(bar.GetButtons().size(), 2u);
    EXPECT_EQ(bar.GetButtons()[0].idCommand, 0);
    // Returns to the arrangement the dialog was opened with, commands 11 and 12.
    dialog.Reset();
    EXPECT_EQ(bar.GetButtons().size(), 2u);
    EXPECT_EQ(bar.GetButtons()[0].idCommand, 11);
}
