/*
 * Builds a dialog that edits m_Haaisi in place: the colour buttons get pointers to its colours,
 * and the slider writes the ring count on each change. exec() first loads the slider and the
 * wizard flag from the record. OnOK therefore has only the wizard flag left to store.
 */
#include "HaaisiDlg.h"

#include "DlgControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

CHaaisiDlg::CHaaisiDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Haaisi Parameters");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    AddColourButton(colourLayout, this, "Fore 1...", "1132", "1014", &m_Haaisi.m_crFore1);
    AddColourButton(colourLayout, this, "Fore 2...", "1133", "1018", &m_Haaisi.m_crFore2);
    AddColourButton(colourLayout, this, "Background...", "1214", "1213", &m_Haaisi.m_crBackground);
    layout->addWidget(colours);

    m_detail = DlgSlider(this, "1215", HAAISI_MIN_RINGS, HAAISI_MAX_RINGS);
    layout->addWidget(m_detail);
    layout->addWidget(new QLabel("Low----   Detail   ----High", this), 0, Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Connected after the slider has been given its range, so only later changes reach the record.
    connect(m_detail, &QSlider::valueChanged, this, [this](int v) { m_Haaisi.m_iRings = v; });
    connect(buttons, &QDialogButtonBox::accepted, this, &CHaaisiDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CHaaisiDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CHaaisiDlg::OnInitDialog()
{
    m_bWizard = m_Haaisi.m_iWizardChooses;
    // Without the blocker, setValue would fire the handler that writes m_iRings. A record value
    // outside the slider's range would then be replaced by the nearest limit merely by opening the
    // dialog.
    const QSignalBlocker block(m_detail);
    m_detail->setValue(m_Haaisi.m_iRings);
    ApplyWizardRule();
}

void CHaaisiDlg::OnOK()
{
    m_Haaisi.m_iWizardChooses = m_bWizard;
    accept();
}
