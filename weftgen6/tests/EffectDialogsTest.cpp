/*
 * Works dialogs as a user would and checks what they leave in their public fields. Since exec()
 * blocks, each modal test queues a zero-delay timer first; its callback runs inside the dialog's
 * own event loop, reads or changes widgets and then closes the dialog. Values seen while it is
 * open go into locals and are asserted once exec() has returned. The wizard test needs no event
 * loop: it builds a sample dialog on CXformDlg and reads the enabled state of its widgets
 * directly.
 */
#include "ChFilDlg.h"
#include "FilSpec.h"
#include "TestSupport.h"
#include "XformDlg.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Runs `dlg` modally and presses the button with `text` once it shows.
template <typename Dlg>
int RunAndPress(Dlg& dlg, const QString& text, std::function<void()> before = nullptr)
{
    // Queued before exec(), so it fires once the modal loop runs. Capturing by reference works
    // because this function does not return until the dialog has closed, and `dlg` as context
    // object drops the callback if the dialog goes first.
    QTimer::singleShot(0, &dlg, [&] {
        if (before)
            before();
        // The text must match exactly, including any & that marks a shortcut.
        for (QPushButton* b : dlg.template findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                // Leaving here keeps an accepted dialog from falling through to the reject()
                // below.
                return;
            }
        // Without a matching button the dialog is still closed, so exec() returns instead of
        // waiting forever.
        dlg.reject();
    });
    return dlg.exec();
}

} // namespace

TEST(EffectDialogs, ChooseEffectListsTheTableAndNoneGivesNull)
{
    CChFilDlg dlg;
    ASSERT_EQ(dlg.List()->count(), NUM_XFORMS);
    EXPECT_EQ(dlg.List()->itemText(0), "Banya");
    EXPECT_EQ(dlg.List()->itemText(49), "Wood");
    // Set before the dialog runs: the list must show entry 12 and yet be disabled, because the
    // wizard chooses.
    dlg.m_iFilter = 12;
    dlg.m_bWizardChooses = 1;
    bool disabled = false;
    EXPECT_EQ(RunAndPress(dlg, "None", [&] { disabled = !dlg.List()->isEnabled() && dlg.List()->currentIndex() == 12; }),
              QDialog::Rejected);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(dlg.m_iFilter, NULLFILTER);

    // The wizard box ends as it began after two clicks, so the list's choice counts: 3 goes in, 41
    // comes out, and the wizard flag stays 0.
    CChFilDlg pick;
    pick.m_iFilter = 3;
    EXPECT_EQ(RunAndPress(pick, "OK", [&] {
                  pick.WizardBox()->click(); // on, then off again
                  pick.WizardBox()->click();
                  pick.List()->setCurrentIndex(41);
              }),
              QDialog::Accepted);
    EXPECT_EQ(pick.m_iFilter, 41);
    EXPECT_EQ(pick.m_bWizardChooses, 0);
}

TEST(EffectDialogs, ChooseEffectOnTheSpecification)
{
    int usage[NUM_XFORMS] = {};
    CFilSpec spec;
    spec.m_bWizardChoosesAll = 0;
    // A new specification (Null) preselects Mosaic; OK takes it.
    QTimer::singleShot(0, [] {
        // ChooseEffectDlg makes its own dialog, so the callback has to look for it among the
        // application's top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CChFilDlg*>(w); d && d->isVisible()) {
                EXPECT_EQ(d->List()->currentIndex(), 27);
                d->accept();
            }
    });
    EXPECT_TRUE(ChooseEffectDlg(spec, usage));
    EXPECT_EQ(spec.GetType(), 27);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CChFilDlg*>(w); d && d->isVisible())
                d->reject();
    });
    // Type 27 from the first round is still set, so a rejected dialog that wrote back anything
    // else would show in the next check.
    EXPECT_FALSE(ChooseEffectDlg(spec, usage));
    EXPECT_EQ(spec.GetType(), 27); // Cancel keeps
}

TEST(EffectDialogs, ImageQualityAndProperties)
{
    RecordedBoxes rec;
    CAntiAliasDlg aa;
    // Level 3 has no radio button of its own: the dialog reports it in a message and checks button
    // 1 instead.
    aa.m_iLevel = 3;
    bool normal = false;
    EXPECT_EQ(RunAndPress(aa, "Apply Now", [&] {
                  normal = aa.Radio(1)->isChecked();
                  aa.Radio(4)->setChecked(true);
              }),
              QDialog::Accepted);
    EXPECT_TRUE(normal);
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"DDE:Bad AA level=3"});
    EXPECT_EQ(aa.m_iLevel, 4);
    EXPECT_EQ(aa.m_bApplyNow, 1);
    // Button 4 is checked before Cancel, yet the level must stay 2: only accepting writes the
    // choice back.
    CAntiAliasDlg keep;
    keep.m_iLevel = 2;
    EXPECT_EQ(RunAndPress(keep, "Cancel", [&] { keep.Radio(4)->setChecked(true); }), QDialog::Rejected);
    EXPECT_EQ(keep.m_iLevel, 2);

    CImagePropsDlg props;
    props.m_csXform = "Quivenne (Amsolet)";
    props.m_csPixels = QString("%1 by %2").arg(640).arg(480);
    // 640 * 480 pixels of 3 bytes are 921600 bytes, and divided by 1024 that gives the 900
    // expected below.
    props.m_csBytes = QString("%1Kbytes").arg(640 * 480 * 3 / 1024);
    props.m_csOriginal = "holiday-20";
    props.m_csSavedAs = "(unsaved)";
    props.m_csSequence = "Image #20 in the sequence";
    // Collects the texts that do not fit, so a failure prints them. They are measured while the
    // dialog is open, when the fields have their final widths.
    std::vector<std::string> cut;
    EXPECT_EQ(RunAndPress(props, "OK",
                          [&] {
                              // Every text shows whole, from its start.
                              for (QLineEdit* e : props.findChildren<QLineEdit*>())
                                  if (e->cursorPosition() != 0 ||
                                      e->fontMetrics().horizontalAdvance(e->text()) + 8 > e->width())
                                      cut.push_back(e->text().toStdString());
                          }),
              QDialog::Accepted);
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(props.FieldText(1107), "640 by 480");
    EXPECT_EQ(props.FieldText(1108), "900Kbytes");
}

namespace {

// An effect dialog with one input of every kind the effects use.
struct SampleEffectDlg : CXformDlg {
    // Each widget takes the dialog as parent, so Qt deletes them with it and no destructor is
    // needed.
    QSlider* slider = new QSlider(this);
    QLineEdit* edit = new QLineEdit(this);
    QComboBox* combo = new QComboBox(this);
    QSpinBox* spin = new QSpinBox(this);
    QPushButton* colour = new QPushButton("Colour...", this);
    QRadioButton* radio = new QRadioButton("Squares", this);
    QCheckBox* option = new QCheckBox("Outline only", this);
    QLabel* label = new QLabel("F1 for help", this);
    QCheckBox* wizard = new QCheckBox("&Wizard chooses", this);
    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    explicit SampleEffectDlg(int wizardFlag)
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{slider, edit, combo, spin, colour, radio, option, label,
                                                          wizard, buttons})
            layout->addWidget(w);
        // The box is registered and the flag set before ApplyWizardRule, so that the inputs start
        // out in the state the flag asks for.
        SetWizardCheck(wizard);
        m_bWizard = wizardFlag;
        ApplyWizardRule();
    }
    // Label, wizard box and OK/Cancel are left out because they stay enabled whatever the wizard
    // flag says.
    std::vector<QWidget*> Inputs() const { return {slider, edit, combo, spin, colour, radio, option}; }
};

} // namespace

TEST(EffectDialogs, WizardCheckDisablesEveryOtherInput)
{
    SampleEffectDlg dlg(1);
    EXPECT_TRUE(dlg.WizardBox()->isChecked());
    for (QWidget* w : dlg.Inputs())
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(dlg.wizard->isEnabled());
    EXPECT_TRUE(dlg.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(dlg.buttons->button(QDialogButtonBox::Cancel)->isEnabled());
    EXPECT_TRUE(dlg.label->isEnabled());
    dlg.wizard->click();
    EXPECT_FALSE(dlg.wizard->isChecked());
    for (QWidget* w : dlg.Inputs())
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // Called directly, without a click, the handler flips the box itself: it was unchecked and
    // must now be checked, with the inputs disabled again.
    dlg.OnWizardClicked();
    EXPECT_TRUE(dlg.wizard->isChecked());
    EXPECT_FALSE(dlg.slider->isEnabled());
    SampleEffectDlg user(0);
    EXPECT_FALSE(user.wizard->isChecked());
    EXPECT_TRUE(user.combo->isEnabled());
}
