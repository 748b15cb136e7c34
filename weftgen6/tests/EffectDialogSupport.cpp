/*
 * Operates an effect's settings dialog from inside its own event loop and checks what is stored
 * afterwards. Opening the dialog blocks until it closes, so each step is queued on a zero timer
 * first and runs once the dialog is up. The queued code finds the dialog among the visible
 * windows, gathers its inputs, toggles the wizard box and presses a button, which lets the blocked
 * call return.
 */
#include "EffectDialogSupport.h"

#include "FilSpec.h"
#include "XformDlgTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

// Hidden dialogs are passed over, so it finds one only while it is showing, as from a timer
// running inside the dialog's loop.
CXformDlg* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CXformDlg*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The dialog must contain a button box, as the search result is used unchecked.
QPushButton* DialogButton(QWidget* dlg, QDialogButtonBox::StandardButton which)
{
    return dlg->findChild<QDialogButtonBox*>()->button(which);
}

std::vector<QWidget*> Inputs(CXformDlg* dlg)
{
    std::vector<QWidget*> inputs;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // An editable combo box has a line edit of its own as a child; it is left out so that the
        // combo box counts once.
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                           qobject_cast<QComboBox*>(w) ||
                           (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()));
        if (input && w != dlg->WizardBox() && !qobject_cast<QDialogButtonBox*>(w->parentWidget()))
            inputs.push_back(w);
    }
    return inputs;
}

void ExpectWizardRuleOkAndCancel(const WizardCase& c, std::size_t minInputs)
{
    CFilSpec spec;
    spec.SetType(c.effect);
    bool checked = false;
    // The references captured here stay valid because OpenChooseParams below does not return
    // before the dialog closes.
    QTimer::singleShot(0, [&] {
        CXformDlg* dlg = OpenDialog();
        // A failed ASSERT leaves only this lambda, so `checked` stays false and the test outside
        // fails as well.
        ASSERT_TRUE(dlg) << c.effect;
        EXPECT_EQ(dlg->windowTitle(), c.title);
        EXPECT_TRUE(dlg->WizardBox()->isChecked());
        // Gathered once, before the click, so the same widgets are compared in both states.
        const std::vector<QWidget*> inputs = Inputs(dlg);
        EXPECT_GE(inputs.size(), minInputs) << c.title;
        for (QWidget* w : inputs)
            EXPECT_FALSE(w->isEnabled()) << c.title << " " << w->objectName().toStdString();
        dlg->WizardBox()->click();
        for (QWidget* w : inputs) {
            // Compares the text of the names, not the pointers.
            const bool off = std::any_of(c.stillDisabled.begin(), c.stillDisabled.end(),
                                         [&](const char* id) { return w->objectName() == id; });
            EXPECT_EQ(w->isEnabled(), !off) << c.title << " " << w->objectName().toStdString();
        }
        EXPECT_TRUE(DialogButton(dlg, QDialogButtonBox::Ok)->isEnabled());
        // Set before the click on OK, which ends the dialog.
        checked = true;
        DialogButton(dlg, QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(OpenChooseParams(spec)) << c.title;
    EXPECT_TRUE(checked);
    EXPECT_EQ(*spec.WizardFlag(c.effect), 0) << c.title;
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0) << c.title;

    // Cancel keeps the record.
    spec.m_bWizardChoosesAll = 1;
    QTimer::singleShot(0, [&] {
        CXformDlg* dlg = OpenDialog();
        ASSERT_TRUE(dlg);
        // Toggling the box gives Cancel a change to discard.
        dlg->WizardBox()->click();
        DialogButton(dlg, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(OpenChooseParams(spec)) << c.title;
    EXPECT_EQ(*spec.WizardFlag(c.effect), 0) << c.title;
    EXPECT_EQ(spec.m_bWizardChoosesAll, 1) << c.title;
}
