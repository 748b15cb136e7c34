/*
 * Edits an OldFilmParams record in a modal dialog through working copies. OnInitDialog() loads the
 * record into members and sliders, UpdateData() exchanges members with the boxes and edits, and
 * OnOK() stores everything after both numbers have passed their range checks. While the dialog is
 * open, moving a slider changes only the members and the edit texts; the edits' focus handlers
 * also pass on the address of the record field.
 */
#include "OldFilmDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

COldFilmDlg::COldFilmDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Old Film Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with out of date films");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    m_dirtSlider = DlgSlider(this, 1219);
    m_dirtEdit = DlgEdit(this, 1221);
    m_scratchesSlider = DlgSlider(this, 1220);
    m_scratchesEdit = DlgEdit(this, 1224);
    grid->addWidget(new QLabel("Dirtiness of film", this), 0, 0, 1, 2);
    grid->addWidget(m_dirtSlider, 1, 0);
    grid->addWidget(m_dirtEdit, 1, 1);
    grid->addWidget(new QLabel("Vertical scratches", this), 2, 0, 1, 2);
    grid->addWidget(m_scratchesSlider, 3, 0);
    grid->addWidget(m_scratchesEdit, 3, 1);
    layout->addLayout(grid);
    // No pointer to these two boxes is kept; Check() finds them again by id.
    layout->addWidget(DlgCheckBox(this, "Sprockets", 1222));
    layout->addWidget(DlgCheckBox(this, "Film processiong errors", 1223));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_dirtSlider, &QSlider::valueChanged, this, &COldFilmDlg::OnSliderMoved);
    connect(m_scratchesSlider, &QSlider::valueChanged, this, &COldFilmDlg::OnSliderMoved);
    connect(m_dirtEdit, &QLineEdit::editingFinished, this, &COldFilmDlg::OnKillFocusDirt);
    connect(m_scratchesEdit, &QLineEdit::editingFinished, this, &COldFilmDlg::OnKillFocusScratches);
    connect(buttons, &QDialogButtonBox::accepted, this, &COldFilmDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int COldFilmDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QCheckBox* COldFilmDlg::Check(int id) const
{
    // Null if no check box has this id; UpdateData() uses the result untested, so 1222 and 1223
    // have to exist.
    return findChild<QCheckBox*>(QString::number(id));
}

void COldFilmDlg::OnInitDialog()
{
    m_iDirt = m_OldFilm.m_iDirt;
    m_iScratches = m_OldFilm.m_iScratches;
    {
        // OnSliderMoved() copies both sliders into the members, so both are blocked together.
        // Otherwise setting the dirt slider would replace a freshly loaded m_iScratches of 7 with
        // the old position of the scratches slider, say 0.
        const QSignalBlocker a(m_dirtSlider), b(m_scratchesSlider);
        m_dirtSlider->setRange(0, OLDFILM_MAX_DIRT);
        m_dirtSlider->setValue(m_iDirt);
        m_dirtSlider->setTickInterval(5);
        m_scratchesSlider->setRange(0, OLDFILM_MAX_SCRATCHES);
        m_scratchesSlider->setValue(m_iScratches);
        m_scratchesSlider->setTickInterval(5);
    }
    m_bWizard = m_OldFilm.m_iWizardChooses;
    // Any nonzero flag in the record is reduced to 1.
    m_bErrors = m_OldFilm.m_bProcessingErrors != 0;
    m_bSprockets = m_OldFilm.m_bSprockets != 0;
    ApplyWizardRule();
    UpdateData(false);
}

bool COldFilmDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_bErrors = Check(1223)->isChecked() ? 1 : 0;
        m_bSprockets = Check(1222)->isChecked() ? 1 : 0;
        // The && stops at the first refusal: if the dirt value fails, the scratches edit is not
        // read and m_iScratches keeps its value. The check boxes have been taken over by then in
        // either case.
        return ui::ExchangeInt(m_dirtEdit, m_iDirt, true, -1000, 1000, IntRangeMessage()) &&
               ui::ExchangeInt(m_scratchesEdit, m_iScratches, true, 0, 100, IntRangeMessage());
    }
    m_wizard->setChecked(m_bWizard != 0);
    Check(1223)->setChecked(m_bErrors != 0);
    Check(1222)->setChecked(m_bSprockets != 0);
    ui::ExchangeInt(m_dirtEdit, m_iDirt, false, -1000, 1000, IntRangeMessage());
    ui::ExchangeInt(m_scratchesEdit, m_iScratches, false, 0, 100, IntRangeMessage());
    return true;
}

void COldFilmDlg::OnSliderMoved()
{
    // Both sliders share this slot, so both values are taken whichever one moved. The texts are
    // set directly instead of through UpdateData(false), which would reset the sprocket and error
    // boxes from members that do not follow clicks until the next save.
    m_iDirt = m_dirtSlider->value();
    // The names are those of the edits made in the constructor: 1221 for dirt, 1224 for scratches.
    SetControlTxt(this, "1221", "%d", m_iDirt);
    m_iScratches = m_scratchesSlider->value();
    SetControlTxt(this, "1224", "%d", m_iScratches);
}

void COldFilmDlg::OnKillFocusDirt()
{
    // The helper gets both the working copy and the record field, with the same limits the slider
    // was given.
    OnKillFocusSliderIntBuddy(m_iDirt, &m_OldFilm.m_iDirt, this, m_dirtSlider, 0, OLDFILM_MAX_DIRT, false);
}

void COldFilmDlg::OnKillFocusScratches()
{
    OnKillFocusSliderIntBuddy(m_iScratches, &m_OldFilm.m_iScratches, this, m_scratchesSlider, 0,
                              OLDFILM_MAX_SCRATCHES, false);
}

void COldFilmDlg::OnOK()
{
    // A refused number keeps the dialog open, and none of the assignments below happen.
    if (!UpdateData(true))
        return;
    m_OldFilm.m_iWizardChooses = m_bWizard;
    m_OldFilm.m_iDirt = m_iDirt;
    m_OldFilm.m_iScratches = m_iScratches;
    m_OldFilm.m_bProcessingErrors = m_bErrors;
    m_OldFilm.m_bSprockets = m_bSprockets;
    accept();
}
