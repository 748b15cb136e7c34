/*
 * Edits a cloud record through five colour buttons, a real-valued horizon slider and two integer
 * sliders. The horizon goes through a SliderBuddy and the text m_csHorizon, which UpdateData
 * exchanges with the edit; coverage and detail are IntSliderEdit objects that report new values
 * through a callback. These controls are bound to m_Clouds itself, and OnOK adds the wizard flag
 * and has the two integers validated. The record has to be filled before exec, which loads it into
 * the controls.
 */
#include "CloudsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CCloudsDlg::CCloudsDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Cloud Formation Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    // The button gets the address of its colour in the dialog's record, as do the four below, so
    // OnOK has no colours to copy.
    AddColourButton(colourLayout, this, "High Sky", "1174", "1175", &m_Clouds.m_crHighSky);
    AddColourButton(colourLayout, this, "Low Sky", "1179", "1178", &m_Clouds.m_crLowSky);
    AddColourButton(colourLayout, this, "Backlight", "1185", "1184", &m_Clouds.m_crBacklight);
    AddColourButton(colourLayout, this, "Cloud Light", "1181", "1180", &m_Clouds.m_crCloudLight);
    AddColourButton(colourLayout, this, "Cloud Dark", "1183", "1182", &m_Clouds.m_crCloudDark);
    layout->addWidget(colours);

    auto* grid = new QGridLayout;
    m_horizonSlider = DlgSlider(this, "1176", 0, 10000);
    m_horizonEdit = DlgEdit(this, "1177", 8);
    grid->addWidget(new QLabel("Horizon Effect", this), 0, 0);
    grid->addWidget(m_horizonSlider, 0, 1);
    grid->addWidget(m_horizonEdit, 0, 2);
    m_coverage = new IntSliderEdit(this, "1062", "1005", CLOUDS_MIN_COVERAGE, CLOUDS_MAX_COVERAGE);
    grid->addWidget(new QLabel("Cloud coverage", this), 1, 0);
    grid->addWidget(m_coverage->slider, 1, 1);
    grid->addWidget(m_coverage->edit, 1, 2);
    m_detail = new IntSliderEdit(this, "1063", "1006", CLOUDS_MIN_DETAIL, CLOUDS_MAX_DETAIL);
    grid->addWidget(new QLabel("Cloud detail", this), 2, 0);
    grid->addWidget(m_detail->slider, 2, 1);
    grid->addWidget(m_detail->edit, 2, 2);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Binds addresses, not values: the record may still be assigned after construction, and
    // OnInitDialog then reads what it holds.
    m_HorizonBuddy = {.pVal = &m_Clouds.m_dHorizonEffect, .min = CLOUDS_MIN_HORIZON, .max = CLOUDS_MAX_HORIZON,
                      .pcsBuddy = &m_csHorizon, .pDlg = this, .pSld = m_horizonSlider};
    // The callbacks put a new coverage or detail straight into the record, so neither needs a copy
    // in this class.
    m_coverage->changed = [this](int v) { m_Clouds.m_iCoverage = v; };
    m_detail->changed = [this](int v) { m_Clouds.m_iDetail = v; };
    connect(m_horizonSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_HorizonBuddy); });
    connect(m_horizonEdit, &QLineEdit::editingFinished, this, &CCloudsDlg::OnKillFocusHorizon);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCloudsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CCloudsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Concerns the horizon text alone and cannot fail. The cut to 8 characters matches the limit given
// to DlgEdit.
bool CCloudsDlg::UpdateData(bool save)
{
    if (save)
        m_csHorizon = m_horizonEdit->text();
    else
        m_horizonEdit->setText(m_csHorizon.left(8));
    return true;
}

void CCloudsDlg::OnInitDialog()
{
    // Loaded before ApplyWizardRule, so that the enabling follows the record and not an earlier
    // state.
    m_bWizard = m_Clouds.m_iWizardChooses;
    InitDoubleSliderBuddy(m_HorizonBuddy);
    m_coverage->Set(m_Clouds.m_iCoverage);
    m_detail->Set(m_Clouds.m_iDetail);
    ApplyWizardRule();
    // Comes after the horizon buddy is initialised, since it copies m_csHorizon, the text bound to
    // that buddy, into the edit.
    UpdateData(false);
}

void CCloudsDlg::OnKillFocusHorizon()
{
    OnKillFocusDoubleSliderBuddy(m_HorizonBuddy);
}

void CCloudsDlg::OnOK()
{
    // Stored ahead of the validation, so the flag is in the record even when OK is refused; the
    // next OK stores it again.
    m_Clouds.m_iWizardChooses = m_bWizard;
    // Coverage is checked against 0 and 100, detail against 2 and 10. Because of the ||, detail is
    // not looked at while coverage fails, so one press of OK deals with one bad entry at a time.
    if (!m_coverage->Validate(0, 100) || !m_detail->Validate(2, 10))
        return;
    accept();
}
