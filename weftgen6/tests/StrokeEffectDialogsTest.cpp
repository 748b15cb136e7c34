// The settings dialogs of Bubble, Explode, Zemvo, Mad Painter, Net, Old
// Film, Drubwick, Quivenne and Swarms: each opened on the specification as
// the program opens it, the wizard rule, each dialog's own rules, OK and
// Cancel.
#include "BubbleDlg.h"
#include "DrubwickDlg.h"
#include "ExplodeDlg.h"
#include "FilSpec.h"
#include "MadPainterDlg.h"
#include "NetDlg.h"
#include "OldFilmDlg.h"
#include "QuivenneDlg.h"
#include "SwarmsDlg.h"
#include "EffectDialogSupport.h"
#include "TestSupport.h"
#include "ZemvoDlg.h"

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
#include <functional>

TEST(StrokeEffectDialogs, WizardDisablesEverythingAndOkStoresTheUsersChoice)
{
    // Controls still disabled with the wizard off, by each dialog's rules
    // and the record's defaults.
    const WizardCase cases[] = {
        {2, "Bubble Settings", {"1035"}},    {12, "Explode Settings", {"1224", "1226"}},
        {21, "Zemvo Settings", {}},          {23, "Mad Painter Settings", {}},
        {28, "Net settings", {}},            {30, "Old Film Settings", {}},
        {35, "Hulvane Drubwick settings", {}}, {39, "Amsolet Quivenne Settings", {}},
        {42, "Swarm Settings", {}},
    };
    for (const WizardCase& c : cases)
        ExpectWizardRuleOkAndCancel(c, 3);
}

TEST(StrokeEffectDialogs, BubbleHighlightAndBackground)
{
    CBubbleDlg dlg;
    // The wizard is switched off in the record before OnInitDialog, so the controls start out
    // under the dialog's own rules and no click on the wizard box is needed.
    dlg.m_Bubble.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Button(1100)->isChecked());
    EXPECT_FALSE(dlg.Button(1035)->isEnabled());
    // The highlight buttons count up from 1100, so 1106 stores position 6. Any position but 0
    // would need the colour button, and here 1035 becomes enabled.
    dlg.Button(1106)->click();
    EXPECT_EQ(dlg.m_Bubble.m_iHilitePos, 6);
    EXPECT_TRUE(dlg.Button(1035)->isEnabled());
    EXPECT_TRUE(dlg.Button(1130)->isEnabled());
    dlg.Button(1401)->click();
    EXPECT_EQ(dlg.m_Bubble.m_Background.m_bUseOriginal, 1);
    EXPECT_FALSE(dlg.Button(1130)->isEnabled());
    // Typed counts are kept within the slider; sizes likewise.
    dlg.CountEdit()->setText("9000");
    // Setting text from code moves no focus, so the handler is called by hand. It pulls 9000 down
    // to 7500 and updates both the record and the slider.
    dlg.OnKillFocusCount();
    EXPECT_EQ(dlg.m_Bubble.m_iNumBubbles, 7500);
    EXPECT_EQ(dlg.CountSlider()->value(), 7500);
    dlg.SizeEdit()->setText("0.1");
    dlg.OnKillFocusSize();
    EXPECT_EQ(dlg.m_Bubble.m_dSize, 0.5);
    dlg.CountSlider()->setValue(200);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Bubble.m_iNumBubbles, 200);
}

TEST(StrokeEffectDialogs, ExplodeColourButtonsFollowTheImageBoxes)
{
    CExplodeDlg dlg;
    dlg.m_Explode.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.Button(1224)->isEnabled());
    dlg.Button(1143)->click(); // start colour chosen, not taken from the image
    EXPECT_TRUE(dlg.Button(1224)->isEnabled());
    // Each colour button follows its own box: releasing the start colour leaves the end colour
    // tied to the image.
    EXPECT_FALSE(dlg.Button(1226)->isEnabled());
    dlg.Slider(1234)->setValue(0);
    dlg.Slider(1230)->setValue(10000);
    dlg.Edit(1229)->setText("100");
    // 100 is below the range, so the stored count rises to 500.
    dlg.OnKillFocusTraces();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Explode.m_bStartFromImage, 0);
    EXPECT_EQ(dlg.m_Explode.m_bEndFromImage, 1);
    EXPECT_EQ(dlg.m_Explode.m_iGravity, 0);
    EXPECT_EQ(dlg.m_Explode.m_iTraces, 500);
    EXPECT_EQ(dlg.m_Explode.m_dTraceLength, 15.0);
}

TEST(StrokeEffectDialogs, SlidersAndEditsReachTheRecord)
{
    CZemvoDlg zemvo;
    zemvo.OnInitDialog();
    // The record starts with the wizard on, so this click turns it off before the other controls
    // are used.
    zemvo.WizardCheck()->click();
    zemvo.StrokesEdit()->setText("5000");
    zemvo.OnKillFocusStrokes();
    EXPECT_EQ(zemvo.StrokesSlider()->value(), 50);
    // The slider position is scaled on its way to the record: 10000 is stored as a freedom of 0.5.
    // The stroke sliders, by contrast, hold the count itself.
    zemvo.FreedomSlider()->setValue(10000);
    zemvo.OnOK();
    EXPECT_EQ(zemvo.m_Zemvo.m_iStrokesAcross, 50);
    EXPECT_EQ(zemvo.m_Zemvo.m_dColorFreedom, 0.5);

    CMadPainterDlg painter;
    painter.OnInitDialog();
    painter.WizardCheck()->click();
    painter.Slider(1171)->setValue(0);
    painter.Slider(1167)->setValue(9000);
    painter.Background().image->click();
    EXPECT_FALSE(painter.Background().designer->isEnabled());
    painter.OnOK();
    EXPECT_EQ(painter.m_MadPainter.m_dMadness, 0.0);
    EXPECT_EQ(painter.m_MadPainter.m_iStrokes, 9000);
    EXPECT_EQ(painter.m_MadPainter.m_Background.m_bUseOriginal, 1);

    COldFilmDlg film;
    film.OnInitDialog();
    // Qt lets code set a slider or an edit even while it is disabled, so dirt and scratches can be
    // changed before the wizard is off. A click on a disabled box does nothing, so the order of
    // the two clicks below matters.
    film.DirtSlider()->setValue(150);
    EXPECT_EQ(film.DirtEdit()->text(), "150");
    film.ScratchesEdit()->setText("99");
    film.OnKillFocusScratches();
    EXPECT_EQ(film.ScratchesSlider()->value(), 40);
    film.Check(1142)->click();
    film.Check(1222)->click();
    film.OnOK();
    EXPECT_EQ(film.m_OldFilm.m_iDirt, 150);
    EXPECT_EQ(film.m_OldFilm.m_iScratches, 40);
    EXPECT_EQ(film.m_OldFilm.m_bSprockets, 1);
    EXPECT_EQ(film.m_OldFilm.m_iWizardChooses, 0);

    // Drubwick's controls write the record at once.
    CDrubwickDlg drips;
    drips.OnInitDialog();
    drips.WizardCheck()->click();
    EXPECT_EQ(drips.m_Drubwick.m_iWizardChooses, 0);
    drips.Slider(1261)->setValue(15);
    // Read before any OnOK, because the value must already be in the record at this point.
    EXPECT_EQ(drips.m_Drubwick.m_iMargin, 15);
    drips.Edit(1264)->setText("99");
    drips.OnKillFocusCount();
    EXPECT_EQ(drips.m_Drubwick.m_iDripCount, 400);
    drips.Edit(1263)->setText("0.125");
    // setText does not emit editingFinished, so the signal is emitted by hand to make the dialog
    // take the width.
    drips.Edit(1263)->editingFinished();
    EXPECT_DOUBLE_EQ(drips.m_Drubwick.m_dDripWidth, 0.125);
}

TEST(StrokeEffectDialogs, NetGeometryFromTheList)
{
    for (const char* entry : {"Horizontal", "Vertical", "Grid"}) {
        CNetDlg dlg;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.Geometry()->currentText(), "Grid");
        dlg.WizardCheck()->click();
        // For "Grid" the selection does not change, so that pass shows that the initial choice is
        // stored without a change of entry.
        dlg.Geometry()->setCurrentText(entry);
        // Blur starts switched on, so one click clears it and the record must hold 0.
        dlg.BlurCheck()->click();
        dlg.ThreadsSlider()->setValue(35);
        EXPECT_EQ(dlg.ThreadsEdit()->text(), "35");
        dlg.OnOK();
        // The first letter of the entry is enough to pick the expected constant, as the three
        // names begin differently.
        EXPECT_EQ(dlg.m_Net.m_iGeometry, entry[0] == 'H' ? NET_HORIZONTAL : entry[0] == 'V' ? NET_VERTICAL : NET_GRID);
        EXPECT_EQ(dlg.m_Net.m_bBlur, 0);
        EXPECT_EQ(dlg.m_Net.m_iThreads, 35);
    }
}

TEST(StrokeEffectDialogs, QuivenneKeepsItsLinesDrawable)
{
    // The edit accepts 0 to 1000; OK keeps the lines within the slider, so
    // no record of one line or none comes out of the dialog.
    for (const char* typed : {"0", "1", "500"}) {
        CQuivenneDlg dlg;
        dlg.OnInitDialog();
        dlg.WizardCheck()->click();
        dlg.Edit(1387)->setText(typed);
        // No focus handler runs before this call, so OnOK itself must read the edit and limit the
        // number: 0 and 1 become 10, and 500 becomes 100.
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_Quivenne.m_iLines, typed[0] == '5' ? 100 : 10) << typed;
    }
    CQuivenneDlg dlg;
    dlg.OnInitDialog();
    dlg.WizardCheck()->click();
    dlg.Background().image->click();
    EXPECT_FALSE(dlg.Background().designer->isEnabled());
    dlg.Edit(1387)->setText("30");
    // 30 lies inside the range, so it passes unchanged, this time through the focus handler and
    // before OK.
    dlg.OnKillFocusLines();
    EXPECT_EQ(dlg.m_Quivenne.m_iLines, 30);
    dlg.OnOK();
    EXPECT_EQ(dlg.m_Quivenne.m_Background.m_bUseOriginal, 1);
}

TEST(StrokeEffectDialogs, SwarmsRefusesARecordWithoutAFlag)
{
    // Collects the message texts so that the refusal can be compared below. It is created before
    // the dialog so that it is in place when OnOK complains.
    RecordedBoxes boxes;
    CSwarmsDlg dlg;
    dlg.OnInitDialog();
    dlg.Button(1127)->click();
    EXPECT_TRUE(dlg.Button(1131)->isEnabled());
    dlg.Check(1128)->click();
    EXPECT_FALSE(dlg.Button(1131)->isEnabled()); // pencil mode: no stick colour
    dlg.Check(1126)->click();                    // angle off: no flag left
    dlg.OnOK();
    // The refusal leaves the result at 0 and the dialog usable, so the same object can be
    // corrected and accepted below.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Choose at least one of:\nAngle, Intensity, Size"});
    // Turning on the size flag is enough to satisfy the rule; the angle flag stays off.
    dlg.Check(1125)->click();
    // OnOK reads this edit without a focus handler and raises -300 to 200.
    dlg.CountEdit()->setText("-300");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Swarms.m_iStickCount, 200);
    EXPECT_EQ(dlg.m_Swarms.m_bSizeByIntensity, 1);
    EXPECT_EQ(dlg.m_Swarms.m_bAngleByIntensity, 0);
    EXPECT_EQ(dlg.m_Swarms.m_bColorsFromImage, 1);
}
