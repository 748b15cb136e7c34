/*
 * Edits the ripple width and two colours of m_LiquidEnergy. The width reaches the record through
 * the changed callback while the user works, and once more from the slider in OnOK; the colour
 * buttons are given pointers to the record's colours. exec() loads the controls first, so the
 * record must be filled before it is called.
 */
#include "LiquidEnergyDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CLiquidEnergyDlg::CLiquidEnergyDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Liquid Energy Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    m_ripple = new IntSliderEdit(this, "1182", "1181", LIQUID_MIN_RIPPLE, LIQUID_MAX_RIPPLE);
    auto* ripple = new QGridLayout;
    ripple->addWidget(new QLabel("Ripple Width", this), 0, 0, 1, 3);
    ripple->addWidget(new QLabel("Min", this), 1, 0);
    ripple->addWidget(new QLabel("Max", this), 1, 1, Qt::AlignRight);
    ripple->addWidget(m_ripple->slider, 2, 0, 1, 2);
    ripple->addWidget(m_ripple->edit, 2, 2);
    layout->addLayout(ripple);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    AddColourButton(colourLayout, this, "Energy", "1131", "1013", &m_LiquidEnergy.m_crEnergy);
    AddColourButton(colourLayout, this, "Liquid", "1130", "1017", &m_LiquidEnergy.m_crLiquid);
    layout->addWidget(colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Keeps the record current between loading and OK. The callback captures this, and so relies
    // on the dialog being alive when it runs.
    m_ripple->changed = [this](int v) { m_LiquidEnergy.m_iRippleWidth = v; };
    connect(buttons, &QDialogButtonBox::accepted, this, &CLiquidEnergyDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CLiquidEnergyDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CLiquidEnergyDlg::OnInitDialog()
{
    m_ripple->Set(m_LiquidEnergy.m_iRippleWidth);
    m_bWizard = m_LiquidEnergy.m_iWizardChooses;
    ApplyWizardRule();
}

void CLiquidEnergyDlg::OnOK()
{
    // An entry that fails the check for 1 to 1000 keeps the dialog open, with the wizard flag not
    // yet stored.
    if (!m_ripple->Validate(1, 1000))
        return;
    m_LiquidEnergy.m_iWizardChooses = m_bWizard;
    // Reads the slider rather than the edit, so the stored width lies within the slider's own
    // range even though the check above uses 1 to 1000.
    m_LiquidEnergy.m_iRippleWidth = m_ripple->slider->value();
    accept();
}
