/*
 * Builds the Vorticist dialog around a zone count and a mixing amount, each with a slider and an
 * edit, plus two colours. The count lives in m_uZones while the dialog is open: the slider sets
 * it, UpdateData moves it to and from its edit, and OnOK puts it in the record within the allowed
 * range. Mixing goes through m_MixingBuddy, which points at the record's field and at m_csMixing.
 * exec() has to run OnInitDialog before anything is shown.
 */
#include "VorticistDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CVorticistDlg::CVorticistDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Vorticist Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Number of Vortex Zones", this), 0, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1111), 1, 0);
    grid->addWidget(DlgEdit(this, 1112), 1, 1);
    grid->addWidget(new QLabel("Mixing with Other Colors", this), 2, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1099), 3, 0);
    grid->addWidget(DlgEdit(this, 1113, 11), 3, 1);
    layout->addLayout(grid);
    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "Other Color &1", 1186, 1187, &m_Vorticist.m_crOther1);
    AddColourButton(this, colours, "Other Color &2", 1121, 1122, &m_Vorticist.m_crOther2);
    layout->addLayout(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddy keeps addresses of members of this dialog and the slider found by its id, so it
    // can only be filled once the slider exists.
    m_MixingBuddy = {.pVal = &m_Vorticist.m_dMixing, .min = VORTICIST_MIN_MIXING, .max = VORTICIST_MAX_MIXING,
                     .pcsBuddy = &m_csMixing, .pDlg = this, .pSld = Slider(1099)};
    SetWizardCheck(m_wizard);
    connect(Slider(1111), &QSlider::valueChanged, this, &CVorticistDlg::OnSliderMoved);
    connect(Slider(1099), &QSlider::valueChanged, this, &CVorticistDlg::OnSliderMoved);
    connect(Edit(1112), &QLineEdit::editingFinished, this, &CVorticistDlg::OnKillFocusZones);
    connect(Edit(1113), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_MixingBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CVorticistDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CVorticistDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CVorticistDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CVorticistDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CVorticistDlg::OnInitDialog()
{
    m_uZones = m_Vorticist.m_uZones;
    {
        // Loading must not count as a move: OnSliderMoved would replace m_uZones with the slider's
        // clamped value and touch the mixing buddy before its set-up below. With a range of 5 to
        // 20, a record of 50 puts the slider at 20 while the edit still shows 50.
        const QSignalBlocker block(Slider(1111));
        Slider(1111)->setRange(int(VORTICIST_MIN_ZONES), int(VORTICIST_MAX_ZONES));
        Slider(1111)->setValue(int(std::min(m_uZones, VORTICIST_MAX_ZONES)));
    }
    m_bWizard = m_Vorticist.m_iWizardChooses;
    InitDoubleSliderBuddy(m_MixingBuddy);
    UpdateData(false);
    ApplyWizardRule();
}

bool CVorticistDlg::UpdateData(bool save)
{
    // Limited while still unsigned, because a huge count turned into an int first could come out
    // negative; 4000000000 becomes 1999 here.
    int zones = int(std::min(m_uZones, 1999u));
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csMixing = Edit(1113)->text().left(11);
        // On failure m_uZones keeps its old value, though the wizard state and mixing text have
        // already been taken from the controls.
        if (!ui::ExchangeInt(Edit(1112), zones, true, 0, 1999, IntRangeMessage()))
            return false;
        m_uZones = unsigned(zones);
        return true;
    }
    m_wizard->setChecked(m_bWizard != 0);
    Edit(1113)->setText(m_csMixing.left(11));
    ui::ExchangeInt(Edit(1112), zones, false, 0, 1999, IntRangeMessage());
    return true;
}

void CVorticistDlg::OnSliderMoved()
{
    // The count is stored before the mixing buddy runs, so that any later UpdateData(false) shows
    // the new number. The record's own count is not written here; that waits for OnOK.
    m_uZones = unsigned(Slider(1111)->value());
    SetControlTxt(this, "1112", "%d", int(m_uZones));
    OnDoubleSliderScroll(m_MixingBuddy);
}

void CVorticistDlg::OnKillFocusZones()
{
    OnKillFocusSliderUIntBuddy(m_uZones, &m_Vorticist.m_uZones, this, Slider(1111), VORTICIST_MIN_ZONES,
                               VORTICIST_MAX_ZONES, false);
}

void CVorticistDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // A count typed and confirmed with Enter has not left its box yet; it
    // keeps to the slider's range like one that has, since the drawing
    // needs 5 to 20 zones.
    m_Vorticist.m_uZones = std::clamp(m_uZones, VORTICIST_MIN_ZONES, VORTICIST_MAX_ZONES);
    m_Vorticist.m_iWizardChooses = m_bWizard;
    accept();
}
