// The settings dialogs of Dice, Embroidery, Flowers, Fendlaw, Op Art,
// Spider's Web and StarDust: how "Wizard chooses" holds the inputs, the
// buttons that serve only one mode, sliders and edits, and what OK gives.
#include "DiceDlg.h"
#include "EmbroideryDlg.h"
#include "FendlawDlg.h"
#include "FilSpec.h"
#include "FlowersDlg.h"
#include "OpArtDlg.h"
#include "SpiderWebDlg.h"
#include "StarDustDlg.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace {

// The inputs a user changes: every slider, edit, list, button and check box
// but OK, Cancel and the wizard box.
std::vector<QWidget*> Inputs(CXformDlg& dlg)
{
    std::vector<QWidget*> out;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Names beginning with "qt_" belong to Qt's own inner widgets; counting those or unnamed
        // helpers would tie the expected totals to Qt's internals. The wizard box is left out
        // because it stays usable while the others are held.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || w == dlg.WizardBox())
            continue;
        if (qobject_cast<QSlider*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractButton*>(w))
            out.push_back(w);
    }
    return out;
}

// The record's wizard flag set: every input is disabled; cleared with the
// box: `enabledAfter` of them are enabled (the rest serve another mode).
void WizardHoldsTheInputs(CXformDlg& dlg, const char* title, size_t inputs, size_t enabledAfter)
{
    EXPECT_EQ(dlg.windowTitle(), title);
    // A clear box would make the click below turn the wizard on, so the helper stops here. ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_TRUE(dlg.WizardBox()->isChecked()) << title;
    const auto all = Inputs(dlg);
    EXPECT_EQ(all.size(), inputs) << title;
    for (QWidget* w : all)
        EXPECT_FALSE(w->isEnabled()) << title << " " << w->objectName().toStdString();
    // click() sends clicked as well as toggled, as a user's click does; setChecked() would send
    // only toggled. The box stays clear afterwards, and the rest of each calling test relies on
    // that to work the inputs.
    dlg.WizardBox()->click();
    size_t enabled = 0;
    for (QWidget* w : all)
        enabled += w->isEnabled();
    EXPECT_EQ(enabled, enabledAfter) << title;
}

// Queues `answer` for the modal dialog of type D that the caller is about to open. The opening
// click blocks in the dialog's own event loop, so this has to be called before it; the timer then
// fires inside that loop. While no such dialog is active it looks again 5 ms later, 401 times at
// most with the default, about two seconds.
template <typename D>
void AnswerNext(std::function<void(D*)> answer, int triesLeft = 400)
{
    QTimer::singleShot(5, [answer, triesLeft] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()))
            answer(d);
        else if (triesLeft > 0)
            AnswerNext<D>(answer, triesLeft - 1);
    });
}

// To be called before the click that opens the dialog. The colour is captured by value, since this
// function has returned when the answer runs.
void AnswerColourDialog(QColor colour)
{
    AnswerNext<QColorDialog>([colour](QColorDialog* d) {
        d->setCurrentColor(colour);
        d->accept();
    });
}

// The object names are numeric control ids as text. The result is null unless a child has both the
// name and the type W, and callers use it at once, so the two must match.
template <typename W = QAbstractButton>
W* Find(QWidget& dlg, const char* id)
{
    return dlg.findChild<W*>(id);
}

// setText() does not send editingFinished, which Qt emits on Enter or loss of focus, so it is sent
// by hand to make the dialog take the text.
void Type(QLineEdit* edit, const char* text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

TEST(GridEffectDialogs, Dice)
{
    CDiceDlg dlg;
    dlg.OnInitDialog();
    // "&Select Colors..." serves only the designed background.
    WizardHoldsTheInputs(dlg, "Dice Settings", 9, 9);
    // With the original picture as background the colour button has no use and is disabled; the
    // record changes at once, before OK.
    Find(dlg, "1401")->click();
    EXPECT_FALSE(Find(dlg, "1130")->isEnabled());
    EXPECT_EQ(dlg.m_Dice.m_Background.m_bUseOriginal, 1);
    // 150 is above the limit: the slider stops at 100, and OK stores 100.
    Type(dlg.Across()->edit, "150");
    EXPECT_EQ(dlg.Across()->slider->value(), 100);
    dlg.Area()->slider->setValue(30);
    AnswerColourDialog(QColor(1, 2, 3));
    Find(dlg, "1431")->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Dice.m_uDiceAcross, 100u);
    EXPECT_EQ(dlg.m_Dice.m_uAreaCovered, 30u);
    EXPECT_EQ(dlg.m_Dice.m_crDot, RGB(1, 2, 3));
    EXPECT_EQ(dlg.m_Dice.m_iWizardChooses, 0);
}

TEST(GridEffectDialogs, Embroidery)
{
    CEmbroideryDlg dlg;
    dlg.OnInitDialog();
    WizardHoldsTheInputs(dlg, "Embroidery settings", 6, 6);
    dlg.Detail()->setValue(180);
    dlg.Coverage()->setValue(20);
    dlg.Age()->setValue(90);
    dlg.Bordered()->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.m_Embroidery.m_uStitchesAcross, 180u);
    EXPECT_EQ(dlg.m_Embroidery.m_iCoverage, 20);
    EXPECT_EQ(dlg.m_Embroidery.m_iAge, 90);
    EXPECT_EQ(dlg.m_Embroidery.m_bBordered, 1);
    EXPECT_EQ(dlg.m_Embroidery.m_iWizardChooses, 0);
}

TEST(GridEffectDialogs, Flowers)
{
    CFlowersDlg dlg;
    dlg.OnInitDialog();
    // 5 buddies × 2, 3 number pairs × 2, variability, 3 colours, derived.
    WizardHoldsTheInputs(dlg, "Flowers Settings", 21, 21);
    dlg.Derived()->click();
    EXPECT_FALSE(dlg.FlowerColour()->isEnabled());
    EXPECT_EQ(dlg.m_Flowers.m_bDerivedFromImage, 1);
    Type(Find<QLineEdit>(dlg, "1231"), "4.5");
    EXPECT_EQ(dlg.m_Flowers.m_dLeafSize, 4.5);
    // Twelve petals are cut to the slider's maximum of 9, which is also what OK stores.
    Type(dlg.Petals()->edit, "12");
    EXPECT_EQ(dlg.Petals()->slider->value(), 9);
    // Slider position 100 stands for 0.45, the same ceiling that GoodParams keeps.
    dlg.Variability()->setValue(100);
    EXPECT_DOUBLE_EQ(dlg.m_Flowers.m_dVariability, 0.45);
    dlg.FlowerCount()->slider->setValue(0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Flowers.m_iFlowers, 0);
    EXPECT_EQ(dlg.m_Flowers.m_iPetals, 9);
    EXPECT_EQ(dlg.m_Flowers.m_iWizardChooses, 0);
}

TEST(GridEffectDialogs, Fendlaw)
{
    CFendlawDlg dlg;
    dlg.OnInitDialog();
    WizardHoldsTheInputs(dlg, "Fendlaw settings", 9, 9);
    // A lower limit works the same way: 3 is raised to 8 on the slider and in the record.
    Type(dlg.Tiles()->edit, "3");
    EXPECT_EQ(dlg.Tiles()->slider->value(), 8);
    dlg.Bordered()->click();
    EXPECT_EQ(dlg.m_Fendlaw.m_bBordered, 0);
    AnswerColourDialog(QColor(9, 8, 7));
    Find(dlg, "1296")->click(); // "Color 2": the dark cells
    dlg.OnOK();
    EXPECT_EQ(dlg.m_Fendlaw.m_iTiles, 8);
    EXPECT_EQ(dlg.m_Fendlaw.m_crPalette[0], RGB(9, 8, 7));
    EXPECT_EQ(dlg.m_Fendlaw.m_iWizardChooses, 0);
}

TEST(GridEffectDialogs, OpArt)
{
    COpArtDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.WizardBox()->objectName(), "1110");
    // The untouched default of 24 shows as typed; OK clamps it.
    EXPECT_EQ(dlg.Squares()->edit->text(), "24");
    WizardHoldsTheInputs(dlg, "Op Art Settings", 9, 9);
    EXPECT_TRUE(Find<QRadioButton>(dlg, "1116")->isChecked());
    Find(dlg, "1114")->click();
    EXPECT_EQ(dlg.Geometry(), 1);
    AnswerColourDialog(QColor(4, 5, 6));
    Find(dlg, "1119")->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_OpArt.m_iSquaresAcross, 32);
    EXPECT_EQ(dlg.m_OpArt.m_iGeometry, 1);
    EXPECT_EQ(dlg.m_OpArt.m_Background.m_crColor1, RGB(4, 5, 6));
}

TEST(GridEffectDialogs, SpiderWeb)
{
    CSpiderWebDlg dlg;
    dlg.OnInitDialog();
    // The colour buttons serve "Fixed", which both colourings start with.
    WizardHoldsTheInputs(dlg, "Spider's Web Settings", 20, 20);
    // setCurrentIndex() does not send activated, which Qt keeps for choices made by the user, so
    // the signal follows by hand.
    dlg.ThreadColouring()->setCurrentIndex(0);
    emit dlg.ThreadColouring()->activated(0);
    EXPECT_EQ(dlg.m_SpiderWeb.m_iThreadColouring, WEBCOL_FROM_IMAGE);
    EXPECT_FALSE(dlg.ThreadColour()->isEnabled());
    EXPECT_TRUE(dlg.DropColour()->isEnabled());
    Type(dlg.Rings()->edit, "200");
    Type(dlg.Spokes()->edit, "1000");
    Type(Find<QLineEdit>(dlg, "1417"), "0.4");
    EXPECT_NEAR(dlg.m_SpiderWeb.m_dGravity, 0.4, 1e-6); // a slider step
    dlg.Threads()->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_SpiderWeb.m_uRings, 50u);
    EXPECT_EQ(dlg.m_SpiderWeb.m_uSpokes, 75u);
    EXPECT_EQ(dlg.m_SpiderWeb.m_bThreadsVisible, 0);
}

TEST(GridEffectDialogs, StarDust)
{
    CStarDustDlg dlg;
    dlg.OnInitDialog();
    WizardHoldsTheInputs(dlg, "Stardust Settings", 9, 9);
    Type(dlg.Stars()->edit, "9000");
    EXPECT_EQ(dlg.Stars()->slider->value(), 6000);
    dlg.Energy()->slider->setValue(0);
    // 12 is cut to 10.0 as soon as the edit is finished, before OK.
    Type(dlg.SpikeEdit(), "12");
    EXPECT_EQ(dlg.m_StarDust.m_dSpikeSize, 10.0);
    dlg.Halos()->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.m_StarDust.m_iStars, 6000);
    EXPECT_EQ(dlg.m_StarDust.m_iBackgroundEnergy, 0);
    EXPECT_EQ(dlg.m_StarDust.m_bHalos, 0);

    // Through the specification, OK with the wizard off clears wizard-all.
    CFilSpec spec;
    spec.SetType(41);
    // OpenChooseParams blocks until its dialog closes, so the actions are queued before the call.
    // The wizard box goes first: clearing it frees the sliders and lets OK clear the wizard flag
    // of the whole specification.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CStarDustDlg*>(QApplication::activeModalWidget())) {
            d->WizardBox()->click();
            d->Spiked()->slider->setValue(77);
            d->OnOK();
        }
    });
    EXPECT_TRUE(OpenChooseParams(spec));
    EXPECT_EQ(RecordOf<41>(spec).m_iSpiked, 77);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0);
}
