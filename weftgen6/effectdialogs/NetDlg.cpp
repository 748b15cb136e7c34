/*
 * Edits a NetParams record mostly through working copies. OnInitDialog() copies the record into
 * members, UpdateData() moves values between members and widgets, and OnOK() writes them back once
 * the thread count has passed its range check. The thread colour and the background controls are
 * given pointers into m_Net instead. Enable() sets what can be used and has to run again whenever
 * the wizard box or the background choice changes.
 */
#include "NetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CNetDlg::CNetDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Net settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with this dialog");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    m_threadsSlider = DlgSlider(this, 1192);
    m_threadsEdit = DlgEdit(this, 1193);
    grid->addWidget(new QLabel("Number of vertical threads", this), 0, 0, 1, 2);
    grid->addWidget(m_threadsSlider, 1, 0);
    grid->addWidget(m_threadsEdit, 1, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Geometry:", this));
    m_geometry = new QComboBox(this);
    m_geometry->setObjectName("1190");
    // A sorted list, as the template has it.
    m_geometry->addItems({"Grid", "Horizontal", "Vertical"});
    row->addWidget(m_geometry);
    m_blur = DlgCheckBox(this, "Thread &Blur", 1191);
    row->addWidget(m_blur);
    AddColourButton(this, row, "Foreground", 1131, 1013, &m_Net.m_crThread);
    layout->addLayout(row);
    // The callback runs both steps because the choice affects whether the designer button is
    // enabled as well as what the group shows.
    m_background = MakeBackgroundGroup(this, &m_Net.m_Background, "&Colors", "&Image", "Select colors...", [this] {
        Enable();
        UpdateData(false);
    });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CNetDlg::Enable);
    connect(m_blur, &QCheckBox::clicked, this, [this] { m_bBlur = m_blur->isChecked() ? 1 : 0; });
    connect(m_threadsSlider, &QSlider::valueChanged, this, &CNetDlg::OnSliderMoved);
    connect(m_threadsEdit, &QLineEdit::editingFinished, this, &CNetDlg::OnKillFocusThreads);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNetDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CNetDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CNetDlg::OnInitDialog()
{
    m_bWizard = m_Net.m_iWizardChooses;
    m_iThreads = m_Net.m_iThreads;
    m_bBlur = m_Net.m_bBlur != 0;
    {
        // Without the blocker, setRange() or setValue() could fire OnSliderMoved(), whose
        // UpdateData(true) would read widgets not yet filled and overwrite the flags just loaded.
        const QSignalBlocker block(m_threadsSlider);
        m_threadsSlider->setRange(NET_MIN_THREADS, NET_MAX_THREADS);
        m_threadsSlider->setValue(m_iThreads);
    }
    // A value that is neither horizontal nor vertical is shown as "Grid".
    m_csGeometry = m_Net.m_iGeometry == NET_HORIZONTAL ? "Horizontal" : m_Net.m_iGeometry == NET_VERTICAL ? "Vertical" : "Grid";
    UpdateData(false);
    Enable();
}

void CNetDlg::Enable()
{
    // The general rule goes first and the designer button is narrowed afterwards: with the wizard
    // off, it is enabled only if the original is not used as background.
    ApplyWizardRule();
    if (!m_bWizard)
        m_background.designer->setEnabled(!m_Net.m_Background.m_bUseOriginal);
}

bool CNetDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_bBlur = m_blur->isChecked() ? 1 : 0;
        m_csGeometry = m_geometry->currentText().left(20);
        // The result speaks for the thread count alone; the flags and the geometry have been taken
        // over even when it is false.
        return ui::ExchangeInt(m_threadsEdit, m_iThreads, true, 20, 2000, IntRangeMessage());
    }
    ShowBackgroundChoice(m_background, m_Net.m_Background);
    m_wizard->setChecked(m_bWizard != 0);
    ui::ExchangeInt(m_threadsEdit, m_iThreads, false, 20, 2000, IntRangeMessage());
    // The combo box is not editable, so this selects the item with exactly this text; m_csGeometry
    // must match one of the items.
    m_geometry->setCurrentText(m_csGeometry);
    m_blur->setChecked(m_bBlur != 0);
    return true;
}

void CNetDlg::OnSliderMoved()
{
    // The widgets are read first because the geometry box has no handler of its own: the redraw
    // below would otherwise put back the old choice. The slider value is stored after that, so it
    // wins over the number in the edit.
    UpdateData(true);
    m_iThreads = m_threadsSlider->value();
    UpdateData(false);
}

void CNetDlg::OnKillFocusThreads()
{
    OnKillFocusSliderIntBuddy(m_iThreads, &m_Net.m_iThreads, this, m_threadsSlider, NET_MIN_THREADS,
                              NET_MAX_THREADS, false);
}

void CNetDlg::OnOK()
{
    // A rejected number leaves the dialog open and the fields below unwritten.
    if (!UpdateData(true))
        return;
    m_Net.m_iWizardChooses = m_bWizard;
    // Taken from the slider, which cannot leave NET_MIN_THREADS to NET_MAX_THREADS, and not from
    // m_iThreads, which may hold any number the edit accepts.
    m_Net.m_iThreads = m_threadsSlider->value();
    // The first letter decides: "Horizontal" gives H, "Vertical" gives V, and "Grid" or an empty
    // text falls through to NET_GRID. Item texts need to keep distinct first letters.
    const QChar first = m_csGeometry.isEmpty() ? QChar() : m_csGeometry.front();
    m_Net.m_iGeometry = first == 'H' ? NET_HORIZONTAL : first == 'V' ? NET_VERTICAL : NET_GRID;
    m_Net.m_bBlur = m_bBlur;
    accept();
}
