/*
 * Edits a BanyaParams record in a settings dialog. The caller fills m_Banya before exec(), which
 * loads the square count and the wizard flag into the controls. Those two return to the record in
 * OnOK, while the colour buttons are given the addresses of the record's own fields.
 */
#include "BanyaDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CBanyaDlg::CBanyaDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Banya Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    m_squares = new IntSliderEdit(this, "1112", "1111", BANYA_MIN_SQUARES, BANYA_MAX_SQUARES);
    auto* squares = new QHBoxLayout;
    squares->addWidget(new QLabel("Num. Squares", this));
    squares->addWidget(m_squares->slider, 1);
    squares->addWidget(m_squares->edit);
    layout->addLayout(squares);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    // These pointers lead into m_Banya, so the record has to be filled by assignment and must stay
    // in place while the dialog lives.
    AddColourButton(colourLayout, this, "&ShapeColor", "1123", "1124", &m_Banya.m_crShape);
    AddColourButton(colourLayout, this, "&Background", "1119", "1120", &m_Banya.m_crBackground);
    AddColourButton(colourLayout, this, "&Odd Color", "1186", "1187", &m_Banya.m_crOdd);
    AddColourButton(colourLayout, this, "&Even Color", "1121", "1122", &m_Banya.m_crEven);
    layout->addWidget(colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBanyaDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CBanyaDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CBanyaDlg::OnInitDialog()
{
    m_squares->Set(m_Banya.m_iSquaresAcross);
    m_bWizard = m_Banya.m_iWizardChooses;
    ApplyWizardRule();
}

// Both values are stored before the text is checked, so when Validate fails the dialog stays open
// with the record already updated.
void CBanyaDlg::OnOK()
{
    // The count as last exchanged; the edit's text must still pass its check.
    m_Banya.m_iSquaresAcross = m_squares->Value();
    m_Banya.m_iWizardChooses = m_bWizard;
    if (!m_squares->Validate(2, 200))
        return;
    accept();
}
