/*
 * Edits the two block counts and the sub-block type of m_ImageChaos. The counts live in m_uAcross
 * and m_uDown while the dialog is open: sliders write them, UpdateData exchanges them with the
 * edits, and OnOK clamps them into the record. The type takes a shorter path and goes into the
 * record as soon as the user picks it. exec() runs OnInitDialog first, which fills the list and
 * the working counts.
 */
#include "ImageChaosDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

CImageChaosDlg::CImageChaosDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Image Chaos Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with image chaos");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    m_acrossSlider = DlgSlider(this, 1393);
    m_acrossEdit = DlgEdit(this, 1394);
    m_downSlider = DlgSlider(this, 1395);
    m_downEdit = DlgEdit(this, 1396);
    m_type = new QComboBox(this);
    m_type->setObjectName("1397");
    grid->addWidget(new QLabel("Detail (horizontal)", this), 0, 0, 1, 2);
    grid->addWidget(m_acrossSlider, 1, 0);
    grid->addWidget(m_acrossEdit, 1, 1);
    grid->addWidget(new QLabel("Detail (vertical)", this), 2, 0, 1, 2);
    grid->addWidget(m_downSlider, 3, 0);
    grid->addWidget(m_downEdit, 3, 1);
    grid->addWidget(new QLabel("Type:", this), 4, 0);
    grid->addWidget(m_type, 4, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_acrossSlider, &QSlider::valueChanged, this, &CImageChaosDlg::OnSliderMoved);
    connect(m_downSlider, &QSlider::valueChanged, this, &CImageChaosDlg::OnSliderMoved);
    connect(m_acrossEdit, &QLineEdit::editingFinished, this, &CImageChaosDlg::OnKillFocusAcross);
    connect(m_downEdit, &QLineEdit::editingFinished, this, &CImageChaosDlg::OnKillFocusDown);
    // activated fires for a user's choice only, so filling the list in OnInitDialog does not write
    // the type back to the record.
    connect(m_type, &QComboBox::activated, this, &CImageChaosDlg::OnTypeChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImageChaosDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CImageChaosDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CImageChaosDlg::OnInitDialog()
{
    m_bWizard = m_ImageChaos.m_iWizardChooses;
    m_uAcross = m_ImageChaos.m_uAcross;
    m_uDown = m_ImageChaos.m_uDown;
    for (auto [slider, value] : {std::pair{m_acrossSlider, m_uAcross}, std::pair{m_downSlider, m_uDown}}) {
        // A signal here would run OnSliderMoved, which reads both sliders: setting the first would
        // overwrite m_uDown from the second before that one has its value.
        const QSignalBlocker block(slider);
        slider->setRange(int(IMAGECHAOS_MIN_BLOCKS), int(IMAGECHAOS_MAX_BLOCKS));
        // The cap is applied while the value is still unsigned, so a huge count cannot turn
        // negative in the conversion to int. Values below the range are raised by the slider
        // itself.
        slider->setValue(int(std::min(value, IMAGECHAOS_MAX_BLOCKS)));
    }
    // Cleared first because exec() may run more than once on the same dialog, and the types would
    // otherwise be listed again.
    m_type->clear();
    for (int t = 0; t < IMAGECHAOS_TYPES; ++t)
        m_type->addItem(QString::fromStdString(GetSubBlockTypeDesc(t)));
    m_type->setCurrentText(QString::fromStdString(GetSubBlockTypeDesc(m_ImageChaos.m_iSubBlockType)));
    ApplyWizardRule();
    UpdateData(false);
}

bool CImageChaosDlg::UpdateData(bool save)
{
    // Works on an int copy capped at 1000 and writes it back only when saving succeeded, so a
    // rejected entry leaves the count as it was.
    const auto exchange = [&](QLineEdit* edit, unsigned& value) {
        int v = int(std::min(value, 1000u));
        const bool ok = ui::ExchangeInt(edit, v, save, 0, 1000, IntRangeMessage());
        if (save && ok)
            value = unsigned(v);
        return ok;
    };
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        // The && stops at the first failure: a bad horizontal count leaves the vertical edit
        // unread.
        return exchange(m_acrossEdit, m_uAcross) && exchange(m_downEdit, m_uDown);
    }
    m_wizard->setChecked(m_bWizard != 0);
    exchange(m_acrossEdit, m_uAcross);
    exchange(m_downEdit, m_uDown);
    return true;
}

// Serves both sliders and takes both positions each time, so moving one also resets the other
// count to its own slider's position. The record is not touched here.
void CImageChaosDlg::OnSliderMoved()
{
    m_uAcross = unsigned(m_acrossSlider->value());
    m_uDown = unsigned(m_downSlider->value());
    UpdateData(false);
}

void CImageChaosDlg::OnKillFocusAcross()
{
    // The helper gets both the working count and the address of the record's field, together with
    // the slider and its limits.
    OnKillFocusSliderUIntBuddy(m_uAcross, &m_ImageChaos.m_uAcross, this, m_acrossSlider, IMAGECHAOS_MIN_BLOCKS,
                               IMAGECHAOS_MAX_BLOCKS, false);
}

void CImageChaosDlg::OnKillFocusDown()
{
    OnKillFocusSliderUIntBuddy(m_uDown, &m_ImageChaos.m_uDown, this, m_downSlider, IMAGECHAOS_MIN_BLOCKS,
                               IMAGECHAOS_MAX_BLOCKS, false);
}

void CImageChaosDlg::OnTypeChanged()
{
    if (m_type->currentIndex() < 0) {
        AlertBox("Could not get string selection");
        return;
    }
    // The type is looked up from its description rather than from the list index, so the order of
    // the list does not matter.
    m_ImageChaos.m_iSubBlockType = GetSubBlockTypeFromDesc(m_type->currentText().toStdString());
}

void CImageChaosDlg::OnOK()
{
    UpdateData(true);
    // A count typed past the sliders' range is held to it.
    m_ImageChaos.m_iWizardChooses = m_bWizard;
    // UpdateData accepts 0 to 1000, which need not match the block limits; the clamp also raises a
    // typed 0 to the minimum if that is higher.
    m_ImageChaos.m_uAcross = std::clamp(m_uAcross, IMAGECHAOS_MIN_BLOCKS, IMAGECHAOS_MAX_BLOCKS);
    m_ImageChaos.m_uDown = std::clamp(m_uDown, IMAGECHAOS_MIN_BLOCKS, IMAGECHAOS_MAX_BLOCKS);
    accept();
}
