/*
 * Edits a star record with three whole-number pairs, one real-valued slider with its edit, and two
 * check boxes. exec() loads the record through OnInitDialog and then runs the window. Changes to
 * the numbers and the halo box go straight to the record through callbacks, and OnOK validates the
 * three numbers and stores them again with the flags. The spike size travels through m_SpikeBuddy,
 * whose text UpdateData exchanges with the edit.
 */
#include "StarDustDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CStarDustDlg::CStarDustDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Stardust Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with Stardust design");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    // The first id names the edit and the second the slider; the limits that follow are those of
    // the pair.
    m_stars = new IntSliderEdit(this, "1061", "1004", STARDUST_MIN_STARS, STARDUST_MAX_STARS);
    m_stars->slider->setTickInterval(1000);
    m_stars->slider->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(new QLabel("Number of stars", this), 0, 0);
    grid->addWidget(m_stars->slider, 0, 1);
    grid->addWidget(m_stars->edit, 0, 2);
    m_spiked = new IntSliderEdit(this, "1062", "1005", STARDUST_MIN_SPIKED, STARDUST_MAX_SPIKED);
    grid->addWidget(new QLabel("Stars with spikes (% of total stars)", this), 1, 0);
    grid->addWidget(m_spiked->slider, 1, 1);
    grid->addWidget(m_spiked->edit, 1, 2);
    m_halos = new QCheckBox("Spiked stars have &Halos", this);
    m_halos->setObjectName("1143");
    grid->addWidget(m_halos, 2, 0, 1, 3);
    // The slider counts whole positions from 0 to 10000, while the limits of the real value itself
    // are given to m_SpikeBuddy below.
    m_spikeSlider = DlgSlider(this, "1007", 0, 10000);
    m_spikeEdit = DlgEdit(this, "1064", 12);
    grid->addWidget(new QLabel("Spike Diameter (% of image)", this), 3, 0);
    grid->addWidget(m_spikeSlider, 3, 1);
    grid->addWidget(m_spikeEdit, 3, 2);
    m_energy = new IntSliderEdit(this, "1063", "1006", STARDUST_MIN_ENERGY, STARDUST_MAX_ENERGY);
    grid->addWidget(new QLabel("Background Energy", this), 4, 0);
    grid->addWidget(m_energy->slider, 4, 1);
    grid->addWidget(m_energy->edit, 4, 2);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The buddy needs the slider's pointer, so it is filled after the slider has been made. Its
    // value pointer leads into the record, which is why OnOK has no line for the spike size.
    m_SpikeBuddy = {.pVal = &m_StarDust.m_dSpikeSize, .min = STARDUST_MIN_SPIKE, .max = STARDUST_MAX_SPIKE,
                    .pcsBuddy = &m_csSpike, .pDlg = this, .pSld = m_spikeSlider};
    m_stars->changed = [this](int v) { m_StarDust.m_iStars = v; };
    m_spiked->changed = [this](int v) { m_StarDust.m_iSpiked = v; };
    m_energy->changed = [this](int v) { m_StarDust.m_iBackgroundEnergy = v; };
    // clicked reports the user's clicks and not setChecked, so loading the box in OnInitDialog
    // does not come back through here.
    connect(m_halos, &QCheckBox::clicked, this, [this](bool on) { m_StarDust.m_bHalos = on ? 1 : 0; });
    connect(m_spikeSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_SpikeBuddy); });
    connect(m_spikeEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SpikeBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CStarDustDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CStarDustDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Just the spike text passes through here, in either direction, cut to the 12 characters its edit
// was made with. The text is not parsed, so the result is true in both cases.
bool CStarDustDlg::UpdateData(bool save)
{
    if (save)
        m_csSpike = m_spikeEdit->text();
    else
        m_spikeEdit->setText(m_csSpike.left(12));
    return true;
}

// Runs at each exec(), so a reused dialog shows the record as it stands then. No control here
// depends on another, so the wizard rule is applied directly and no separate Enable is needed.
void CStarDustDlg::OnInitDialog()
{
    m_bWizard = m_StarDust.m_iWizardChooses;
    m_halos->setChecked(m_StarDust.m_bHalos != 0);
    m_stars->Set(m_StarDust.m_iStars);
    m_energy->Set(m_StarDust.m_iBackgroundEnergy);
    m_spiked->Set(m_StarDust.m_iSpiked);
    // Comes before UpdateData(false), which writes the buddy's string m_csSpike to the edit; in
    // the other order the edit would show the string's earlier content.
    InitDoubleSliderBuddy(m_SpikeBuddy);
    ApplyWizardRule();
    UpdateData(false);
}

void CStarDustDlg::OnOK()
{
    // The checks stop at the first failure and leave the window open, before this method has
    // stored anything.
    if (!m_stars->Validate(10, 32000) || !m_energy->Validate(0, 100) || !m_spiked->Validate(0, 100))
        return;
    m_StarDust.m_iWizardChooses = m_bWizard;
    m_StarDust.m_bHalos = m_halos->isChecked() ? 1 : 0;
    // The numbers are read from the pairs once more, so the record ends up with the values just
    // checked, whichever callbacks have run before.
    m_StarDust.m_iStars = m_stars->Value();
    m_StarDust.m_iBackgroundEnergy = m_energy->Value();
    m_StarDust.m_iSpiked = m_spiked->Value();
    accept();
}
