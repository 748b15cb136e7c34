/*
 * Runs a modal dialog over the phases record, finding its controls by their numeric object names
 * through Slider, Edit and Button. UpdateData moves values between the controls and the working
 * members, while slider moves and the texture box write both the members and m_Phases at once.
 * OnOK reads the edits a last time before it stores the numbers and flags. The dialog must be
 * opened with exec, which loads the controls through OnInitDialog.
 */
#include "PhasesDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CPhasesDlg::CPhasesDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Phases settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Number of planets (in x)", this), 0, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1249), 1, 0);
    grid->addWidget(DlgEdit(this, 1250), 1, 1);
    grid->addWidget(new QLabel("Planet diameter (%)", this), 2, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1251), 3, 0);
    grid->addWidget(DlgEdit(this, 1252), 3, 1);
    layout->addLayout(grid);
    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "Planet Color", 1131, 1013, &m_Phases.m_crPlanet);
    AddColourButton(this, colours, "Texture", 1253, 1254, &m_Phases.m_crTexture);
    AddColourButton(this, colours, "Background", 1130, 1017, &m_Phases.m_crBackground);
    layout->addLayout(colours);
    m_textured = DlgCheckBox(this, "Textured surface", 1255);
    layout->addWidget(m_textured);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CPhasesDlg::Enable);
    // The handler flips its own member and doesn't ask the box, so the two must start out equal;
    // UpdateData(false) sees to that. It listens to clicked, which setChecked doesn't emit, so
    // filling the box from code can't flip the member.
    connect(m_textured, &QCheckBox::clicked, this, [this] {
        m_bTextured = m_bTextured ? 0 : 1;
        Enable();
        m_Phases.m_bTextured = m_bTextured;
    });
    connect(Slider(1249), &QSlider::valueChanged, this, &CPhasesDlg::OnSliderMoved);
    connect(Slider(1251), &QSlider::valueChanged, this, &CPhasesDlg::OnSliderMoved);
    connect(Edit(1250), &QLineEdit::editingFinished, this, [this] {
        OnKillFocusSliderIntBuddy(m_iAcross, &m_Phases.m_iAcross, this, Slider(1249), PHASES_MIN_ACROSS,
                                  PHASES_MAX_ACROSS, false);
    });
    connect(Edit(1252), &QLineEdit::editingFinished, this, [this] {
        OnKillFocusSliderIntBuddy(m_iDiameter, &m_Phases.m_iDiameter, this, Slider(1251), PHASES_MIN_DIAMETER,
                                  PHASES_MAX_DIAMETER, false);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhasesDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CPhasesDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CPhasesDlg::Slider(int id) const
{
    // findChild matches type and name together: Slider(1250) gives null, since 1250 is an edit.
    // Callers use the result unchecked, so the id must be one the constructor gave to a slider.
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CPhasesDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

QPushButton* CPhasesDlg::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CPhasesDlg::OnInitDialog()
{
    m_bWizard = m_Phases.m_iWizardChooses;
    m_bTextured = m_Phases.m_bTextured ? 1 : 0;
    m_iAcross = m_Phases.m_iAcross;
    m_iDiameter = m_Phases.m_iDiameter;
    {
        // Both sliders report to OnSliderMoved, which stores both positions. Unblocked, setting
        // the first to 20 while the second still stood at 0 would write diameter 0 over a 40 just
        // loaded, and the second slider would then be set to 0.
        const QSignalBlocker a(Slider(1249)), b(Slider(1251));
        Slider(1249)->setRange(PHASES_MIN_ACROSS, PHASES_MAX_ACROSS);
        Slider(1249)->setValue(m_iAcross);
        Slider(1251)->setRange(PHASES_MIN_DIAMETER, PHASES_MAX_DIAMETER);
        Slider(1251)->setValue(m_iDiameter);
    }
    Enable();
    UpdateData(false);
}

void CPhasesDlg::Enable()
{
    // ApplyWizardRule runs first and the next step refines its result: with the wizard off, the
    // texture's colour button is usable only for a textured surface.
    ApplyWizardRule();
    if (!m_bWizard)
        Button(1253)->setEnabled(m_bTextured != 0);
}

bool CPhasesDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_bTextured = m_textured->isChecked() ? 1 : 0;
        // The && stops at the first failure: if the count is refused, the diameter isn't read. The
        // two flags are already updated by then, but OnOK returns without storing them.
        return ui::ExchangeInt(Edit(1250), m_iAcross, true, 1, 500, IntRangeMessage()) &&
               ui::ExchangeInt(Edit(1252), m_iDiameter, true, 0, 101, IntRangeMessage());
    }
    m_wizard->setChecked(m_bWizard != 0);
    m_textured->setChecked(m_bTextured != 0);
    ui::ExchangeInt(Edit(1250), m_iAcross, false, 1, 500, IntRangeMessage());
    ui::ExchangeInt(Edit(1252), m_iDiameter, false, 0, 101, IntRangeMessage());
    return true;
}

void CPhasesDlg::OnSliderMoved()
{
    m_iAcross = m_Phases.m_iAcross = Slider(1249)->value();
    SetControlTxt(this, "1250", "%d", m_iAcross);
    m_iDiameter = m_Phases.m_iDiameter = Slider(1251)->value();
    SetControlTxt(this, "1252", "%d", m_iDiameter);
}

void CPhasesDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_Phases.m_iAcross = m_iAcross;
    m_Phases.m_iDiameter = m_iDiameter;
    m_Phases.m_iWizardChooses = m_bWizard;
    m_Phases.m_bTextured = m_bTextured;
    accept();
}
