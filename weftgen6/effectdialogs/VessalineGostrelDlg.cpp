/*
 * Builds a dialog of four slider and edit pairs, a steadiness slider and a wizard box, all working
 * on m_VessalineGostrel. exec() loads the record into them through OnInitDialog, and each
 * control's handler then writes its own field as it changes. OnOK reads the edits again, checks
 * them and stores everything once more before accepting. Cancel leaves the handlers' changes in
 * the record, so the result of exec() has to decide whether it is used.
 */
#include "VessalineGostrelDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CVessalineGostrelDlg::CVessalineGostrelDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Vessalyne Gostrel Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with Nolwe and Ebbrin");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_across = new IntSliderEdit(this, "1085", "1090", 1, VESSALINE_MAX_COPIES);
    m_down = new IntSliderEdit(this, "1086", "1091", 1, VESSALINE_MAX_COPIES);
    m_splodge = new IntSliderEdit(this, "1087", "1093", 2, 10);
    m_inks = new IntSliderEdit(this, "1088", "1092", VESSALINE_MIN_INKS, VESSALINE_MAX_INKS);
    // One row per pair: its label, its controls and the record field it feeds, so layout and
    // wiring cannot drift apart. A new pair needs a row here, and also its own lines in
    // OnInitDialog and OnOK.
    const struct {
        const char* label;
        IntSliderEdit* pair;
        int32_t VessalineGostrelParams::*field;
    } rows[] = {{"Horizontal images", m_across, &VessalineGostrelParams::m_iCopiesAcross},
                {"Vertical images", m_down, &VessalineGostrelParams::m_iCopiesDown},
                {"Splodge", m_splodge, &VessalineGostrelParams::m_iSplodge},
                {"Number of inks", m_inks, &VessalineGostrelParams::m_iInks}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(r.label, this), row, 0);
        grid->addWidget(r.pair->slider, row, 1);
        grid->addWidget(r.pair->edit, row, 2);
        r.pair->slider->setTickPosition(QSlider::TicksBelow);
        r.pair->slider->setTickInterval(1);
        // The member pointer is copied into the handler because rows is local and gone once the
        // constructor ends; capturing r by reference would dangle.
        r.pair->changed = [this, field = r.field](int v) { m_VessalineGostrel.*field = v; };
        ++row;
    }
    layout->addLayout(grid);

    layout->addWidget(new QLabel("Ebbrin's hand is", this));
    m_steadiness = DlgSlider(this, "1095", 1, 10);
    m_steadiness->setTickPosition(QSlider::TicksBelow);
    m_steadiness->setTickInterval(1);
    auto* hand = new QHBoxLayout;
    hand->addWidget(new QLabel("Weak", this));
    hand->addWidget(m_steadiness, 1);
    hand->addWidget(new QLabel("Strong", this));
    layout->addLayout(hand);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(m_steadiness, &QSlider::valueChanged, this, [this](int v) { m_VessalineGostrel.m_iSteadiness = v; });
    connect(check, &QCheckBox::clicked, this, [this] { m_VessalineGostrel.m_iWizardChooses = m_bWizard; });
    connect(buttons, &QDialogButtonBox::accepted, this, &CVessalineGostrelDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CVessalineGostrelDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CVessalineGostrelDlg::OnInitDialog()
{
    m_across->Set(m_VessalineGostrel.m_iCopiesAcross);
    m_down->Set(m_VessalineGostrel.m_iCopiesDown);
    m_splodge->Set(m_VessalineGostrel.m_iSplodge);
    m_inks->Set(m_VessalineGostrel.m_iInks);
    {
        // Keeps loading from writing back. A steadiness of 12 would show as 10, the slider's top,
        // and without the blocker valueChanged would put that 10 into the record at once; with it,
        // the 12 stays until the slider is moved or OK stores its position.
        const QSignalBlocker block(m_steadiness);
        m_steadiness->setValue(m_VessalineGostrel.m_iSteadiness);
    }
    m_bWizard = m_VessalineGostrel.m_iWizardChooses;
    ApplyWizardRule();
}

void CVessalineGostrelDlg::OnOK()
{
    // The standard exchange: each edit's number, checked to 0 to 100, is
    // its field.
    int across = 0, down = 0, splodge = 0, inks = 0;
    // The numbers go into locals first, so the record's fields are set only when all four pass.
    // The first one that fails ends the test and the dialog stays open.
    if (!m_across->Validate(0, 100, &across) || !m_down->Validate(0, 100, &down) ||
        !m_splodge->Validate(0, 100, &splodge) || !m_inks->Validate(0, 100, &inks))
        return;
    m_VessalineGostrel.m_iCopiesAcross = across;
    m_VessalineGostrel.m_iCopiesDown = down;
    m_VessalineGostrel.m_iSplodge = splodge;
    m_VessalineGostrel.m_iInks = inks;
    m_VessalineGostrel.m_iSteadiness = m_steadiness->value();
    m_VessalineGostrel.m_iWizardChooses = m_bWizard;
    accept();
}
