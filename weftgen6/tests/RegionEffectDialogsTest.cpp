// The settings dialogs of Crazy Paving, Cubist, Futurist, Phases, Tekno
// Frag, Welkrin and Vorticist: each opened on the specification as the
// program opens it, the wizard rule, each dialog's own rules, OK and Cancel.
#include "CrazyPavingDlg.h"
#include "CubistDlg.h"
#include "FilSpec.h"
#include "FuturistDlg.h"
#include "PhasesDlg.h"
#include "TeknoFragDlg.h"
#include "EffectDialogSupport.h"
#include "TestSupport.h"
#include "VorticistDlg.h"
#include "WelkrinDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace {




// Controls are looked up by their numeric id, which serves as the Qt object name. The result is
// null when no child of type T has that name, and the tests use it unchecked.
template <typename T>
T* Child(QWidget* dlg, int id)
{
    return dlg->findChild<T*>(QString::number(id));
}

} // namespace

TEST(RegionEffectDialogs, WizardDisablesEverythingAndOkStoresTheUsersChoice)
{
    const WizardCase cases[] = {
        {5, "Crazy Paving Settings", {}},   {7, "Cubist Settings", {}},
        {16, "Futurist Settings", {}},      {34, "Phases settings", {"1253"}},
        {43, "Tekno Cubism Settings", {}},  {45, "Thurlen Welkrin Settings", {}},
        {46, "Vorticist Settings", {}},
    };
    for (const WizardCase& c : cases)
        ExpectWizardRuleOkAndCancel(c, 2);
}

TEST(RegionEffectDialogs, SlidersListsAndEditsReachTheRecord)
{
    CCrazyPavingDlg paving;
    paving.m_CrazyPaving.m_iWizardChooses = 0;
    paving.OnInitDialog();
    auto* border = Child<QComboBox>(&paving, 1362);
    EXPECT_EQ(border->currentIndex(), 2);
    border->setCurrentIndex(1);
    EXPECT_EQ(paving.m_CrazyPaving.m_iBorder, CRAZY_HORIZONTAL_BORDERS);
    border->setCurrentIndex(0);
    EXPECT_EQ(paving.m_CrazyPaving.m_iBorder, CRAZY_NO_BORDERS);
    Child<QSlider>(&paving, 1367)->setValue(80);
    EXPECT_EQ(paving.m_CrazyPaving.m_uMerge, 80u);
    // setText alone does not emit editingFinished, so the test emits it to make the dialog take
    // the text over; 40 is then cut to CRAZY_MAX_TILE.
    Child<QLineEdit>(&paving, 1355)->setText("40");
    Child<QLineEdit>(&paving, 1355)->editingFinished();
    EXPECT_EQ(paving.m_CrazyPaving.m_dTileSize, CRAZY_MAX_TILE);

    CFuturistDlg futurist;
    futurist.m_Futurist.m_iWizardChooses = 0;
    futurist.OnInitDialog();
    // QSlider limits 10000 to its own maximum, which must stand for FUTURIST_MAX_FREEDOM; the edit
    // box follows and shows 0.50.
    futurist.Slider(1350)->setValue(10000);
    EXPECT_EQ(futurist.m_Futurist.m_dColorFreedom, FUTURIST_MAX_FREEDOM);
    EXPECT_EQ(futurist.Edit(1351)->text().trimmed(), "0.50");
    // In the other direction the edit box drives the slider: -2 becomes 0 in the record, and the
    // slider moves to 0.
    futurist.Edit(1353)->setText("-2");
    futurist.Edit(1353)->editingFinished();
    EXPECT_EQ(futurist.m_Futurist.m_dTriangleShare, 0.0);
    EXPECT_EQ(futurist.Slider(1352)->value(), 0);

    CWelkrinDlg welkrin;
    welkrin.OnInitDialog();
    // The click has to turn the wizard off, which the last check of this test confirms with
    // m_iWizardChooses at 0.
    welkrin.WizardBox()->click();
    welkrin.Slider(1425)->setValue(700);
    EXPECT_EQ(welkrin.Edit(1424)->text(), "700");
    // The 3 is raised to 5, which shows first on the slider and, after OK, in the record.
    welkrin.Edit(1261)->setText("3");
    welkrin.Edit(1261)->editingFinished();
    EXPECT_EQ(welkrin.Slider(1258)->value(), 5);
    DialogButton(&welkrin, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(welkrin.result(), QDialog::Accepted);
    EXPECT_EQ(welkrin.m_Welkrin.m_uSigns, 700u);
    EXPECT_EQ(welkrin.m_Welkrin.m_uAreaPercent, 5u);
    EXPECT_EQ(welkrin.m_Welkrin.m_iWizardChooses, 0);
}

TEST(RegionEffectDialogs, VorticistZoneCountsTypedOutOfRangeAreKeptDrawable)
{
    // The box takes 0 to 1999, but OK with the count still in it stores a
    // count the drawing can use.
    for (const auto& [typed, stored] : {std::pair{"1999", 20u}, {"1", 5u}, {"0", 5u}, {"13", 13u}}) {
        // Each value gets a new dialog, since OK ends the dialog and one pass must not leave its
        // count to the next.
        CVorticistDlg dlg;
        dlg.m_Vorticist.m_iWizardChooses = 0;
        dlg.OnInitDialog();
        // No editingFinished is sent, so OK itself must read the box and bring the count into 5 to
        // 20: 1999 becomes 20, 0 and 1 become 5, and 13 stays.
        dlg.Edit(1112)->setText(typed);
        DialogButton(&dlg, QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << typed;
        EXPECT_EQ(dlg.m_Vorticist.m_uZones, stored) << typed;
    }
    CVorticistDlg dlg;
    dlg.OnInitDialog();
    dlg.Edit(1112)->setText("2000");
    bool refused = false;
    // Queued before the click because OK blocks inside the message box's own event loop; the timer
    // fires there and closes the box, and without it the test would hang.
    QTimer::singleShot(0, &dlg, [&] {
        // The range box is modal: close it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QMessageBox")) {
                refused = true;
                w->close();
            }
    });
    DialogButton(&dlg, QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(refused);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The refused OK leaves the dialog usable, so the slider still writes to the record.
    dlg.Slider(1099)->setValue(0);
    EXPECT_EQ(dlg.m_Vorticist.m_dMixing, 0.0);
}

TEST(RegionEffectDialogs, ColourSourcesAndTextureEnableTheirButtons)
{
    CTeknoFragDlg tekno;
    tekno.m_TeknoFrag.m_iWizardChooses = 0;
    tekno.OnInitDialog();
    EXPECT_TRUE(tekno.Radio(1088)->isChecked());
    EXPECT_TRUE(tekno.Button(1131)->isEnabled());
    // Only the first colour's button follows this choice; 1278 belongs to the second colour and
    // stays enabled until 1277 is clicked.
    tekno.Radio(1089)->click();
    EXPECT_EQ(tekno.m_TeknoFrag.m_bColor1Solid, 0);
    EXPECT_FALSE(tekno.Button(1131)->isEnabled());
    EXPECT_TRUE(tekno.Button(1278)->isEnabled());
    tekno.Radio(1277)->click();
    EXPECT_EQ(tekno.m_TeknoFrag.m_bColor2Solid, 0);
    EXPECT_FALSE(tekno.Button(1278)->isEnabled());
    tekno.Background().image->click();
    EXPECT_EQ(tekno.m_TeknoFrag.m_Background.m_bUseOriginal, 1);
    EXPECT_FALSE(tekno.Background().designer->isEnabled());
    tekno.Edit(1280)->setText("5000");
    tekno.Edit(1280)->editingFinished();
    EXPECT_EQ(tekno.m_TeknoFrag.m_iCount, TEKNO_MAX_COUNT);
    // Going back to the solid colour enables the button again, so the rule is checked in both
    // directions.
    tekno.Radio(1088)->click();
    EXPECT_TRUE(tekno.Button(1131)->isEnabled());

    CPhasesDlg phases;
    phases.m_Phases.m_iWizardChooses = 0;
    phases.OnInitDialog();
    EXPECT_FALSE(phases.Button(1253)->isEnabled());
    phases.Textured()->click();
    EXPECT_TRUE(phases.Button(1253)->isEnabled());
    EXPECT_EQ(phases.m_Phases.m_bTextured, 1);
    phases.Slider(1251)->setValue(60);
    EXPECT_EQ(phases.Edit(1252)->text(), "60");
    // 70 lies above the limit, so the slider, and after OK the record, must hold
    // PHASES_MAX_ACROSS.
    phases.Edit(1250)->setText("70");
    phases.Edit(1250)->editingFinished();
    EXPECT_EQ(phases.Slider(1249)->value(), PHASES_MAX_ACROSS);
    phases.OnOK();
    EXPECT_EQ(phases.result(), QDialog::Accepted);
    EXPECT_EQ(phases.m_Phases.m_iAcross, PHASES_MAX_ACROSS);
    EXPECT_EQ(phases.m_Phases.m_iDiameter, 60);
    EXPECT_EQ(phases.m_Phases.m_bTextured, 1);
}
