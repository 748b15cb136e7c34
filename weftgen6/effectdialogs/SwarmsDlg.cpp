/*
 * Edits a swarm record through integer copies of its flags and its stick count. OnInitDialog fills
 * the copies from the record, UpdateData moves them to and from the controls, and OnOK checks them
 * and writes them back. Handlers that redraw must save first, because UpdateData(false) overwrites
 * the check boxes from the copies. Enable is part of that redraw, so the state of the buttons
 * follows the copies too.
 */
#include "SwarmsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CSwarmsDlg::CSwarmsDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Swarm Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1127);
    layout->addWidget(wizard);
    auto* sticks = new QGroupBox("Number of sticks", this);
    auto* sticksRow = new QHBoxLayout(sticks);
    // Slider and edit are children of the group box, not of the dialog. Lookups by id still reach
    // such children, because findChild searches the whole tree below the dialog.
    m_countSlider = DlgSlider(sticks, 1123);
    m_countEdit = DlgEdit(sticks, 1122);
    sticksRow->addWidget(m_countSlider, 1);
    sticksRow->addWidget(m_countEdit);
    layout->addWidget(sticks);
    // These three boxes belong together: OnOK insists that at least one of them is ticked.
    auto* byIntensity = new QHBoxLayout;
    byIntensity->addWidget(DlgCheckBox(this, "&Intensity", 1124));
    byIntensity->addWidget(DlgCheckBox(this, "&Size", 1125));
    byIntensity->addWidget(DlgCheckBox(this, "&Angle", 1126));
    layout->addLayout(byIntensity);
    auto* colours = new QGroupBox("Colors", this);
    auto* coloursRow = new QHBoxLayout(colours);
    coloursRow->addWidget(DlgCheckBox(colours, "From &Image", 1128));
    AddColourButton(this, coloursRow, "Fore", 1131, 1013, &m_Swarms.m_crStick);
    AddColourButton(this, coloursRow, "Back", 1130, 1017, &m_Swarms.m_crBackground);
    layout->addWidget(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(wizard);
    connect(wizard, &QCheckBox::clicked, this, &CSwarmsDlg::Enable);
    // Flips the stored flag instead of reading the box, and Enable then sets the box from the
    // flag. This works as long as box and flag agree before the click, which OnInitDialog sets up
    // and UpdateData keeps.
    connect(Check(1128), &QCheckBox::clicked, this, [this] {
        m_bFromImage = m_bFromImage ? 0 : 1;
        Enable();
    });
    connect(m_countSlider, &QSlider::valueChanged, this, &CSwarmsDlg::OnSliderMoved);
    connect(m_countEdit, &QLineEdit::editingFinished, this, &CSwarmsDlg::OnKillFocusCount);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSwarmsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CSwarmsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The id is the widget's object name in decimal. An id without a check box gives null, and the
// callers here use the result unchecked, so ids must match those in the constructor.
QCheckBox* CSwarmsDlg::Check(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

QAbstractButton* CSwarmsDlg::Button(int id) const
{
    return findChild<QAbstractButton*>(QString::number(id));
}

void CSwarmsDlg::OnInitDialog()
{
    m_bAngle = m_Swarms.m_bAngleByIntensity != 0;
    m_bIntensity = m_Swarms.m_bIntensitySelects != 0;
    m_bSize = m_Swarms.m_bSizeByIntensity != 0;
    m_bFromImage = m_Swarms.m_bColorsFromImage != 0;
    m_bWizard = m_Swarms.m_iWizardChooses;
    m_iCount = m_Swarms.m_iStickCount;
    {
        // Without the blocker a change of value would run OnSliderMoved, whose UpdateData(true)
        // reads the boxes before they are filled and would overwrite the flags just loaded.
        const QSignalBlocker block(m_countSlider);
        m_countSlider->setRange(SWARMS_MIN_STICKS, SWARMS_MAX_STICKS);
        m_countSlider->setValue(m_iCount);
    }
    // Also brings the buttons up to date, as UpdateData(false) calls Enable.
    UpdateData(false);
}

// Only the stick colour's button, 1131, depends on taking colours from the image; the background's
// button is left to the wizard rule. With the wizard on, that rule decides for both.
void CSwarmsDlg::Enable()
{
    ApplyWizardRule();
    Check(1128)->setChecked(m_bFromImage != 0);
    if (!m_bWizard)
        Button(1131)->setEnabled(!m_bFromImage);
}

// Saving takes the boxes first and the count last, so the flags are current even if the number is
// refused. The limits of -300 and 50000 are those of the edit, not of the slider, and OnOK narrows
// them.
bool CSwarmsDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = WizardBox()->isChecked() ? 1 : 0;
        m_bAngle = Check(1126)->isChecked() ? 1 : 0;
        m_bIntensity = Check(1124)->isChecked() ? 1 : 0;
        m_bSize = Check(1125)->isChecked() ? 1 : 0;
        m_bFromImage = Check(1128)->isChecked() ? 1 : 0;
        return ui::ExchangeInt(m_countEdit, m_iCount, true, -300, 50000, IntRangeMessage());
    }
    Check(1126)->setChecked(m_bAngle != 0);
    Check(1124)->setChecked(m_bIntensity != 0);
    Check(1125)->setChecked(m_bSize != 0);
    Enable();
    ui::ExchangeInt(m_countEdit, m_iCount, false, -300, 50000, IntRangeMessage());
    return true;
}

void CSwarmsDlg::OnSliderMoved()
{
    // Saves the boxes so that the redraw below does not undo recent ticks. The result is not
    // needed, since the slider's value replaces the count in the next line.
    UpdateData(true);
    m_iCount = m_countSlider->value();
    UpdateData(false);
}

void CSwarmsDlg::OnKillFocusCount()
{
    // Hands over both the working copy and the record's field, with the slider's limits instead of
    // the wider ones that UpdateData uses.
    OnKillFocusSliderIntBuddy(m_iCount, &m_Swarms.m_iStickCount, this, m_countSlider, SWARMS_MIN_STICKS,
                              SWARMS_MAX_STICKS, false);
}

void CSwarmsDlg::OnOK()
{
    // Both checks come before the first write below, and either one leaves the window open by
    // returning without accept().
    if (!UpdateData(true))
        return;
    if (!m_bAngle && !m_bIntensity && !m_bSize) {
        AlertBox("Choose at least one of:\nAngle, Intensity, Size");
        return;
    }
    // The copies hold 0 or 1, so narrowing them to the record's byte flags loses nothing.
    m_Swarms.m_bAngleByIntensity = uint8_t(m_bAngle);
    m_Swarms.m_bIntensitySelects = uint8_t(m_bIntensity);
    m_Swarms.m_bSizeByIntensity = uint8_t(m_bSize);
    // The edit takes numbers the drawing cannot count to (down to -300);
    // the count is kept within the slider's range.
    m_Swarms.m_iStickCount = std::clamp(m_iCount, SWARMS_MIN_STICKS, SWARMS_MAX_STICKS);
    m_Swarms.m_bColorsFromImage = uint8_t(m_bFromImage);
    m_Swarms.m_iWizardChooses = m_bWizard;
    accept();
}
