// The settings dialogs of Blue China, Cross Stitch, Dalmation Illusion,
// Image Chaos Order and Pop-Art: each opened on the specification as the
// program opens it, the wizard rule, OK and Cancel, and each dialog's own
// rules.
#include "BlueChinaDlg.h"
#include "CrossStitchDlg.h"
#include "DalmationDlg.h"
#include "FilSpec.h"
#include "ImageChaosDlg.h"
#include "PopArtDlg.h"
#include "EffectDialogSupport.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {




// Controls carry their numeric id as object name. The result is null for an unknown id, and the
// tests use it directly, so the id must exist in the dialog.
QAbstractButton* Button(QWidget* dlg, int id)
{
    return dlg->findChild<QAbstractButton*>(QString::number(id));
}

} // namespace

TEST(BandEffectDialogs, WizardDisablesEverythingAndOkStoresTheUsersChoice)
{
    // Each row pairs an effect number, as passed to CFilSpec::SetType, with the title its dialog
    // must show.
    const WizardCase cases[] = {
        {1, "Blue China Settings", {}},
        {6, "Cross Stitch Settings", {}},
        {8, "Dalmation Illusion Settings", {}},
        {18, "Image Chaos Settings", {}},
        {36, "Pop Art Settings", {}},
    };
    for (const WizardCase& c : cases)
        ExpectWizardRuleOkAndCancel(c, 3);
}

TEST(BandEffectDialogs, BlueChinaFrameHatchAndSliders)
{
    CBlueChinaDlg dlg;
    // Set before OnInitDialog, which fills the controls from the record; with the wizard on they
    // would be disabled.
    dlg.m_BlueChina.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_TRUE(Button(&dlg, 1313)->isChecked());
    EXPECT_TRUE(Button(&dlg, 1323)->isChecked());
    Button(&dlg, 1315)->click();
    Button(&dlg, 1324)->click();
    EXPECT_EQ(dlg.m_BlueChina.m_iFrameKind, 2);
    EXPECT_EQ(dlg.m_BlueChina.HatchGeom, 1);
    dlg.FrameEdit()->setText("40");
    // setText does not emit editingFinished, so the test emits it to have the dialog take over the
    // typed text.
    dlg.FrameEdit()->editingFinished();
    dlg.DensitySlider()->setValue(dlg.DensitySlider()->minimum());
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // 40 is above the limit and is brought down to 10; the slider's minimum stands for a density
    // of 0.2.
    EXPECT_EQ(dlg.m_BlueChina.m_dFrameWidth, 10.0);
    EXPECT_EQ(dlg.m_BlueChina.m_dDensity, 0.2);
    EXPECT_EQ(dlg.m_BlueChina.m_iFrameKind, 2);
}

TEST(BandEffectDialogs, CountsAreKeptWithinTheirSliders)
{
    CCrossStitchDlg stitch;
    stitch.m_CrossStitch.m_iWizardChooses = 0;
    stitch.OnInitDialog();
    stitch.StitchesEdit()->setText("900");
    // Called by hand, since no focus moves in a dialog that is not shown. 900 is cut to 150, the
    // slider's upper end.
    stitch.OnKillFocusStitches();
    EXPECT_EQ(stitch.StitchesSlider()->value(), 150);
    stitch.OnOK();
    EXPECT_EQ(stitch.m_CrossStitch.m_uStitchesAcross, 150u);

    CImageChaosDlg chaos;
    chaos.m_ImageChaos.m_iWizardChooses = 0;
    chaos.OnInitDialog();
    chaos.AcrossEdit()->setText("1");
    chaos.OnKillFocusAcross();
    chaos.DownSlider()->setValue(10);
    // Looked up by its text, as is the expected value below, so the test does not depend on the
    // order of the list.
    chaos.TypeList()->setCurrentIndex(chaos.TypeList()->findText("Ellipses"));
    chaos.OnTypeChanged();
    chaos.OnOK();
    // The typed 1 is raised to the minimum of 2, while 10 is within range and stays.
    EXPECT_EQ(chaos.m_ImageChaos.m_uAcross, 2u);
    EXPECT_EQ(chaos.m_ImageChaos.m_uDown, 10u);
    EXPECT_EQ(chaos.m_ImageChaos.m_iSubBlockType, GetSubBlockTypeFromDesc("Ellipses"));
}

TEST(BandEffectDialogs, PopArtShapesAndWizardGoStraightToTheRecord)
{
    CPopArtDlg dlg;
    dlg.OnInitDialog();
    // The wizard starts switched on, so one click turns it off. The record is read without OnOK,
    // since this dialog writes each change at once.
    dlg.WizardBox()->click();
    EXPECT_EQ(dlg.m_PopArt.m_iWizardChooses, 0);
    for (int band = 0; band < POPART_BANDS; ++band) {
        EXPECT_EQ(dlg.Shape(band)->count(), 3);
        // There are three shapes, so the remainder gives the bands 0, 1, 2 and then 0 again.
        dlg.Shape(band)->setCurrentIndex(band % 3);
        dlg.OnShapeChanged(band);
        EXPECT_EQ(dlg.m_PopArt.m_Features[band].m_iGeometry, band % 3);
    }
    dlg.SizeEdit(2)->setText("9");
    dlg.SizeEdit(2)->editingFinished();
    // 9 is cut to 2.5, the largest size a band may have.
    EXPECT_EQ(dlg.m_PopArt.m_Features[2].m_dSize, 2.5);
}
