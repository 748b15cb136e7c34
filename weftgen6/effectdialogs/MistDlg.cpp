/*
 * Edits the two colours and the wizard flag of a MistParams record in a modal dialog. The caller
 * fills m_Mist before exec(), which loads the flag and then blocks until the dialog closes. The
 * colour buttons are given pointers into m_Mist itself, while the wizard flag is worked on in
 * m_bWizard and reaches the record only in OnOK().
 */
#include "MistDlg.h"

#include "DlgControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

CMistDlg::CMistDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Mist Formation Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with pea soup");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);
    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    AddColourButton(colourLayout, this, "Color A", "1131", "1013", &m_Mist.m_crA);
    AddColourButton(colourLayout, this, "Color B", "1130", "1017", &m_Mist.m_crB);
    layout->addWidget(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMistDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CMistDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CMistDlg::OnInitDialog()
{
    // The flag is loaded before the rule is applied, so the first display follows this record's
    // choice.
    m_bWizard = m_Mist.m_iWizardChooses;
    ApplyWizardRule();
}

void CMistDlg::OnOK()
{
    m_Mist.m_iWizardChooses = m_bWizard;
    accept();
}
