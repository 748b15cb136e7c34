#include "ChFilDlg.h"
#include "FilSpec.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Runs `dlg` modally and presses the button with `text` once it shows.
template <typename Dlg>
int RunAndPress(Dlg& dlg, const QString& text, std::function<void()> before = nullptr)
{
    QTimer::singleShot(0, &dlg, [&] {
        if (before)
            before();
        for (QPushButton* b : dlg.template findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return;
            }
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
    dlg.m_iFilter = 12;
    dlg.m_bWizardChooses = 1;
    bool disabled = false;
    EXPECT_EQ(RunAndPress(dlg, "None", [&] { disabled = !dlg.List()->isEnabled() && dlg.List()->currentIndex() == 12; }),
              QDialog::Rejected);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(dlg.m_iFilter, NULLFILTER);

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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CChFilDlg*>(w); d && d->isVisible()) {
                EXPECT_EQ(d->List()->currentIndex(), 27);
                d->accept();
            }
    });
    EXPECT_TRUE(spec.ChooseEffectDlg(usage));
    EXPECT_EQ(spec.GetType(), 27);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CChFilDlg*>(w); d && d->isVisible())
                d->reject();
    });
    EXPECT_FALSE(spec.ChooseEffectDlg(usage));
    EXPECT_EQ(spec.GetType(), 27); // Cancel keeps
}

TEST(EffectDialogs, ImageQualityAndProperties)
{
    RecordedBoxes rec;
    CAntiAliasDlg aa;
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
    CAntiAliasDlg keep;
    keep.m_iLevel = 2;
    EXPECT_EQ(RunAndPress(keep, "Cancel", [&] { keep.Radio(4)->setChecked(true); }), QDialog::Rejected);
    EXPECT_EQ(keep.m_iLevel, 2);

    CImagePropsDlg props;
    props.m_csPixels = QString("%1 by %2").arg(640).arg(480);
    props.m_csBytes = QString("%1Kbytes").arg(640 * 480 * 3 / 1024);
    EXPECT_EQ(RunAndPress(props, "OK"), QDialog::Accepted);
    EXPECT_EQ(props.FieldText(1107), "640 by 480");
    EXPECT_EQ(props.FieldText(1108), "900Kbytes");
}
