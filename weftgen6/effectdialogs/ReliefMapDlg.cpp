/*
 * Edits four ordered levels of a relief record on vertical sliders, together with its colour and
 * contour choices. A slider movement goes through OnVScroll, which limits the level by its
 * neighbours, writes it to the record at once and has ShowLevel redraw slider and read-out. The
 * wizard, earth and contour choices wait for OnOK instead. exec() must load the record through
 * OnInitDialog before the window runs.
 */
#include "ReliefMapDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These three tables run in parallel and share the index k with m_levels and LevelOf, so a change
// of order has to be made in all of them.
constexpr int kSliders[4] = {1161, 1162, 1163, 1164};
constexpr int kReadOuts[4] = {1184, 1185, 1186, 1187};
const char* const kLabels[4] = {"Sea Level", "Hill", "Rock", "Snow Line"};

} // namespace

CReliefMapDlg::CReliefMapDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Aerial View Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    QCheckBox* wizard = DlgCheckBox(this, "Wizard chooses", 1142);
    layout->addWidget(wizard);
    m_earth = DlgCheckBox(this, "Earth", 1209);
    layout->addWidget(m_earth);
    m_contours = new QComboBox(this);
    m_contours->setObjectName("1245");
    m_contours->addItems({"No contours", "Contours", "Numbered Contours"});
    layout->addWidget(m_contours);
    auto* grid = new QGridLayout;
    for (int k = 0; k < 4; ++k) {
        grid->addWidget(new QLabel(kLabels[k], this), 0, k, Qt::AlignHCenter);
        m_levels[k] = DlgSlider(this, kSliders[k], true);
        m_levels[k]->setRange(0, 255);
        // Position 0 on top, as the platform's vertical sliders have it:
        // with position 255 - level the high levels stand at the top.
        m_levels[k]->setInvertedAppearance(true);
        // Keys and wheel are turned round as well: Page Up lowers the position, and because the
        // level is 255 minus the position, it raises the level.
        m_levels[k]->setInvertedControls(true);
        m_levels[k]->setMinimumHeight(140);
        grid->addWidget(m_levels[k], 1, k, Qt::AlignHCenter);
        auto* readOut = new QLabel(this);
        readOut->setObjectName(QString::number(kReadOuts[k]));
        readOut->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        readOut->setAlignment(Qt::AlignCenter);
        readOut->setMinimumWidth(48);
        grid->addWidget(readOut, 2, k, Qt::AlignHCenter);
        // k is captured by value because the loop variable is gone by the time the slider moves.
        connect(m_levels[k], &QSlider::valueChanged, this, [this, k] { OnVScroll(k); });
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(wizard);
    connect(wizard, &QCheckBox::clicked, this, &CReliefMapDlg::Enable);
    connect(m_earth, &QCheckBox::clicked, this, [this](bool on) { m_bEarth = on ? 1 : 0; });
    connect(buttons, &QDialogButtonBox::accepted, this, &CReliefMapDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CReliefMapDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Returns the address of the record's own field, so writing through it changes the record. k must
// be 0 to 3.
int32_t* CReliefMapDlg::LevelOf(int k)
{
    int32_t* levels[4] = {&m_ReliefMap.m_iSeaLevel, &m_ReliefMap.m_iHill, &m_ReliefMap.m_iRock,
                          &m_ReliefMap.m_iSnowLine};
    return levels[k];
}

void CReliefMapDlg::ShowLevel(int k)
{
    const int level = *LevelOf(k);
    // Whole percent, rounded down: level 128 gives 12800 / 255 = 50. The 64-bit product keeps a
    // very large stored level from overflowing when multiplied by 100.
    SetControlTxt(this, std::to_string(kReadOuts[k]).c_str(), "%d%%", int(int64_t(level) * 100 / 255));
    // setValue would otherwise call OnVScroll, which writes to the record. Blocked, a stored 300
    // merely shows at position 0 and is not altered by being displayed.
    const QSignalBlocker block(m_levels[k]);
    m_levels[k]->setValue(255 - std::clamp(level, 0, 255));
}

void CReliefMapDlg::OnInitDialog()
{
    m_bWizard = m_ReliefMap.m_iWizardChooses;
    m_bEarth = m_ReliefMap.m_bEarthColours;
    m_earth->setChecked(m_bEarth != 0);
    for (int k = 0; k < 4; ++k)
        ShowLevel(k);
    // Without contours the numbered flag is ignored; with them it picks between entries 2 and 1.
    // OnOK does the reverse.
    m_contours->setCurrentIndex(!m_ReliefMap.m_bContours ? 0 : m_ReliefMap.m_bNumbered ? 2 : 1);
    Enable();
}

// A level stays between its neighbours, equal ones allowed.
void CReliefMapDlg::OnVScroll(int k)
{
    // Example for k = 1: position 55 means level 200; if the rock level is 180, the hill is cut to
    // 180 and ShowLevel puts the slider back to position 75. The upper neighbour is applied last,
    // so it wins if the two are out of order.
    int level = 255 - m_levels[k]->value();
    if (k > 0)
        level = std::max(level, int(*LevelOf(k - 1)));
    if (k < 3)
        level = std::min(level, int(*LevelOf(k + 1)));
    *LevelOf(k) = level;
    ShowLevel(k);
}

void CReliefMapDlg::Enable()
{
    ApplyWizardRule(); // the read-outs are not inputs and stay as they are
}

void CReliefMapDlg::OnOK()
{
    m_ReliefMap.m_iWizardChooses = m_bWizard;
    m_ReliefMap.m_bEarthColours = m_bEarth;
    // Entry 1 stores contours without numbers and entry 2 stores both flags; entry 0 or no
    // selection (-1) clears both.
    const int choice = m_contours->currentIndex();
    m_ReliefMap.m_bContours = choice == 1 || choice == 2 ? 1 : 0;
    m_ReliefMap.m_bNumbered = choice == 2 ? 1 : 0;
    accept();
}
