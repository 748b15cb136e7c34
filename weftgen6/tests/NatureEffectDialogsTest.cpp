// The settings dialogs of Fallen Leaves, Ivy, Pearls, Peeling Plaster and
// Primitive Art, and the brick wall's: the wizard rule, each dialog's own
// rules, what OK gives.
#include "BrickWallDlg.h"
#include "EffectDialogSupport.h"
#include "FallenLeavesDlg.h"
#include "FilSpec.h"
#include "IvyDlg.h"
#include "PearlsDlg.h"
#include "PeelingPlasterDlg.h"
#include "PrimitiveArtDlg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace {

// Drives the settings dialogs without a user: a test fills a dialog's record, calls OnInitDialog
// to load the controls, then moves sliders, types into edits and clicks buttons, comparing the
// record with the controls after each step. Some values reach the record at once and others only
// at OK, so where a check stands among the steps is part of what it tests. Nested modal dialogs
// are answered by AnswerNext, which has to be called before the click that opens one. Type stands
// in for keyboard entry.
template <typename D>
void AnswerNext(std::function<void(D*)> answer, int triesLeft = 400)
{
    // The click that opens a modal dialog does not return until the dialog closes, so the answer
    // has to run from a timer inside the dialog's own event loop. With 400 retries at 5 ms each,
    // the dialog has about two seconds to appear.
    QTimer::singleShot(5, [answer, triesLeft] {
        // A modal widget of another type counts as not there yet and uses up one try.
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()))
            answer(d);
        else if (triesLeft > 0)
            AnswerNext<D>(answer, triesLeft - 1);
    });
}

void Type(QLineEdit* edit, const char* text)
{
    // setText does not emit editingFinished, the signal sent when a user presses Enter or leaves
    // the field, so it is emitted by hand.
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

TEST(NatureEffectDialogs, WizardDisablesEverythingAndOkStoresTheUsersChoice)
{
    const WizardCase cases[] = {
        {13, "Fallen Leaves Settings", {}},
        {20, "Ivy Settings", {"1133"}},
        {32, "Pearls on Silk", {}},
        {33, "Peeling plaster", {}},
        {37, "Primitive Art Settings", {}},
    };
    for (const WizardCase& c : cases)
        ExpectWizardRuleOkAndCancel(c, 5);
}

TEST(NatureEffectDialogs, BrickWallSlidersEditsAndColours)
{
    CBrickWallDlg dlg;
    dlg.m_BrickWall.m_dBrickSize = 30; // shown at the slider's end
    dlg.OnInitDialog();
    // Positions 0 to 10000 span brick sizes 5 to 20, so 30 is shown as 20.00 at position 10000.
    EXPECT_EQ(dlg.Slider(2)->value(), 10000);
    EXPECT_EQ(dlg.Edit(2)->text().trimmed(), "20.00");
    dlg.Slider(0)->setValue(0);
    EXPECT_EQ(dlg.m_BrickWall.m_dGeomRegularity, 0.0);
    // The regularities run from 0 to 1: a typed 3 is cut to 1.0, and the slider follows to its
    // end.
    Type(dlg.Edit(1), "3");
    EXPECT_EQ(dlg.m_BrickWall.m_dColorRegularity, 1.0);
    EXPECT_EQ(dlg.Slider(1)->value(), 10000);
    AnswerNext<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    dlg.BrickButton()->click();
    EXPECT_EQ(dlg.m_BrickWall.m_crBrick, RGB(1, 2, 3));
}

TEST(NatureEffectDialogs, IvyGroundRadiosEnableTheirButtonsAndTheWallDialogRuns)
{
    CIvyDlg dlg;
    dlg.m_Ivy.m_iWizardChooses = 0;
    dlg.m_Ivy.m_iAreaCovered = 5; // the wizard's: shown at the slider's least, 10 on OK
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Ground(0)->isChecked());
    EXPECT_TRUE(dlg.Designer()->isEnabled());
    EXPECT_FALSE(dlg.WallButton()->isEnabled());
    // Three radios share two flags: the wall sets m_bWall, while the image radio clears it and
    // sets m_bUseOriginal. A ground's own button is enabled only while that ground is chosen.
    dlg.Ground(2)->click();
    EXPECT_EQ(dlg.m_Ivy.m_bWall, 1);
    EXPECT_FALSE(dlg.Designer()->isEnabled());
    EXPECT_TRUE(dlg.WallButton()->isEnabled());
    AnswerNext<CBrickWallDlg>([](CBrickWallDlg* d) {
        // Position 0 is the smallest brick, 5.0. It reaches the ivy's own wall record because this
        // dialog is accepted.
        d->Slider(2)->setValue(0);
        d->accept();
    });
    dlg.WallButton()->click();
    EXPECT_EQ(dlg.m_Ivy.m_BrickWall.m_dBrickSize, 5.0);
    dlg.Ground(1)->click();
    EXPECT_EQ(dlg.m_Ivy.m_bWall, 0);
    EXPECT_EQ(dlg.m_Ivy.m_Background.m_bUseOriginal, 1);
    EXPECT_FALSE(dlg.Designer()->isEnabled());
    dlg.LeafSlider()->setValue(10000);
    EXPECT_EQ(dlg.m_Ivy.m_dLeafSize, 6.0);
    // 1000 is cut to the limit of 200, which the slider shows at once; the record's density is
    // checked after OK.
    Type(dlg.Density()->edit, "1000");
    EXPECT_EQ(dlg.Density()->slider->value(), 200);
    DialogButton(&dlg, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Ivy.m_iDensity, 200);
    EXPECT_EQ(dlg.m_Ivy.m_iAreaCovered, 10);
}

TEST(NatureEffectDialogs, FallenLeavesSwitchesTypeAndAtLeastOneSwitch)
{
    // Has to exist before the OK click that is refused, so that the message is recorded.
    RecordedBoxes boxes;
    CFallenLeavesDlg dlg;
    dlg.m_FallenLeaves.m_iWizardChooses = 0;
    dlg.m_FallenLeaves.m_iLeafType = LEAVES_MAPLE;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.LeafType()->currentText(), "Maple");
    EXPECT_TRUE(dlg.Area()->slider->isEnabled());
    dlg.Switch(0)->click(); // piling off: its area goes grey
    EXPECT_FALSE(dlg.Area()->slider->isEnabled());
    EXPECT_FALSE(dlg.Area()->edit->isEnabled());
    // With piling already off, these two clicks leave no switch on, so OK reports it once and the
    // dialog is not accepted.
    dlg.Switch(1)->click();
    dlg.Switch(2)->click();
    DialogButton(&dlg, QDialogButtonBox::Ok)->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "You should choose at least one of\nPiling, Shading, Angling");
    // Angling back on is enough for the second OK to succeed.
    dlg.Switch(2)->click();
    dlg.LeafType()->setCurrentText("Mixed");
    dlg.SizeSlider()->setValue(0);
    EXPECT_EQ(dlg.m_FallenLeaves.m_dLeafSize, 2.0);
    Type(dlg.Leaves()->edit, "99");
    EXPECT_EQ(dlg.m_FallenLeaves.m_iLeaves, 150);
    dlg.Background().image->click();
    EXPECT_FALSE(dlg.Background().designer->isEnabled());
    DialogButton(&dlg, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_FallenLeaves.m_bPiling, 0);
    EXPECT_EQ(dlg.m_FallenLeaves.m_bShading, 0);
    EXPECT_EQ(dlg.m_FallenLeaves.m_bAngling, 1);
    EXPECT_EQ(dlg.m_FallenLeaves.m_iLeafType, LEAVES_MIXED);
    EXPECT_EQ(dlg.m_FallenLeaves.m_Background.m_bUseOriginal, 1);
}

TEST(NatureEffectDialogs, PearlsWriteTheRecordAsTheyChange)
{
    CPearlsDlg dlg;
    dlg.OnInitDialog();
    dlg.WizardBox()->click();
    EXPECT_EQ(dlg.m_Pearls.m_iWizardChooses, 0); // at once, without OK
    dlg.Count()->slider->setValue(240);
    EXPECT_EQ(dlg.m_Pearls.m_iPearls, 240);
    // The edit cuts 95 to the nearer limit, 90, unlike PearlsParams::GoodParams, which turns an
    // area out of range into 50.
    Type(dlg.Area()->edit, "95");
    EXPECT_EQ(dlg.m_Pearls.m_iAreaCovered, 90);
    Type(dlg.SizeEdit(), "0.1");
    EXPECT_EQ(dlg.m_Pearls.m_dSize, 0.5);
    // Cancel does not roll the dialog's record back: the 240 written by the slider stays.
    DialogButton(&dlg, QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dlg.m_Pearls.m_iPearls, 240);
}

TEST(NatureEffectDialogs, PeelingPlasterSlidersAndWall)
{
    CPeelingPlasterDlg dlg;
    dlg.m_PeelingPlaster.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.WallButton()->isEnabled());
    dlg.Thickness()->slider->setValue(100);
    EXPECT_EQ(dlg.m_PeelingPlaster.m_iThickness, 100);
    Type(dlg.Area()->edit, "5");
    EXPECT_EQ(dlg.m_PeelingPlaster.m_iAreaCovered, 10);
    AnswerNext<CBrickWallDlg>([](CBrickWallDlg* d) {
        // Would make the regularity 1.0 if accepted; after reject the plaster's wall keeps its
        // default of 0.75.
        d->Slider(0)->setValue(10000);
        d->reject();
    });
    dlg.WallButton()->click();
    EXPECT_EQ(dlg.m_PeelingPlaster.m_BrickWall.m_dGeomRegularity, 0.75); // cancelled
    DialogButton(&dlg, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(NatureEffectDialogs, PrimitiveArtShapesAndValuesAtOk)
{
    // Each row holds the shape in the record, the name shown for it, the name then chosen and the
    // shape stored at OK. The values are not list positions: triangle is 4. An unknown 9 shows as
    // None, and choosing None again changes no selection, yet 0 replaces the 9.
    for (const auto& [shape, shown, chosen, stored] :
         {std::tuple{1, "Square", "Triangle", 4}, {2, "Circle", "None", 0}, {4, "Triangle", "Square", 1},
          {0, "None", "Circle", 2}, {9, "None", "None", 0}}) {
        CPrimitiveArtDlg dlg;
        dlg.m_PrimitiveArt.m_iWizardChooses = 0;
        dlg.m_PrimitiveArt.m_iShape = shape;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.Shape()->currentText(), shown) << shape;
        dlg.Shape()->setCurrentText(chosen);
        // Density waits for OK, so the record still holds its default of 190, while the width
        // slider below writes 6.0 at once.
        dlg.Density()->slider->setValue(100);
        EXPECT_EQ(dlg.m_PrimitiveArt.m_iDensity, 190); // not before OK
        dlg.WidthSlider()->setValue(10000);
        EXPECT_EQ(dlg.m_PrimitiveArt.m_dFeatureWidth, 6.0);
        DialogButton(&dlg, QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_PrimitiveArt.m_iShape, stored) << shape;
        EXPECT_EQ(dlg.m_PrimitiveArt.m_iDensity, 100);
    }
}
