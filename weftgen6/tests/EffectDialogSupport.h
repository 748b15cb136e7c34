// What every effect's settings dialog is held to, shared by the tests of
// each family of effects: the dialog found on the screen, its buttons and
// inputs, and the wizard rule with OK and Cancel.
#pragma once

#include "XformDlg.h"

#include <QDialogButtonBox>

#include <cstddef>
#include <vector>

class QPushButton;
class QWidget;

// The settings dialog shown on the screen, or null.
CXformDlg* OpenDialog();

QPushButton* DialogButton(QWidget* dlg, QDialogButtonBox::StandardButton which);

// Inputs of the dialog other than the wizard box, OK and Cancel.
std::vector<QWidget*> Inputs(CXformDlg* dlg);

struct WizardCase {
    int effect;
    const char* title;
    // Controls still disabled with the wizard off, by the dialog's own rules
    // on the record's defaults (object names).
    std::vector<const char*> stillDisabled;
};

// Opens the effect's dialog on a specification as the program does: with
// "Wizard chooses" on every input is disabled, off every input but the
// listed ones is enabled; OK stores the person's choice and Cancel keeps
// the record.
void ExpectWizardRuleOkAndCancel(const WizardCase& c, std::size_t minInputs);
