/*
 * Edits a NumberPuzzleParams record in a modal dialog, partly directly and partly through members.
 * The tile count is kept twice, unsigned in m_uTiles and signed in the record, and the slider and
 * edit handlers update both. Scramble power goes through a SliderBuddy that points at the record.
 * The border and number flags stay in members until OnOK(), and each change of them runs Enable()
 * again, because the two colour buttons depend on them.
 */
#include "NumberPuzzleDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

CNumberPuzzleDlg::CNumberPuzzleDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Number Puzzle Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);
    auto* tiles = new QGroupBox("Tiles (horizontally)", this);
    auto* tilesLayout = new QHBoxLayout(tiles);
    m_tiles = DlgSlider(this, 1384);
    // The range is set before valueChanged is connected, so it cannot reach the handler that
    // writes the record.
    m_tiles->setRange(PUZZLE_MIN_TILES, PUZZLE_MAX_TILES);
    m_tilesEdit = DlgEdit(this, 1385, 4);
    tilesLayout->addWidget(m_tiles);
    tilesLayout->addWidget(m_tilesEdit);
    layout->addWidget(tiles);
    auto* scramble = new QGroupBox("Scramble Power", this);
    auto* scrambleLayout = new QHBoxLayout(scramble);
    QSlider* scrambleSlider = DlgSlider(this, "1382", 0, 10000);
    m_scrambleEdit = DlgEdit(this, 1383, 11);
    scrambleLayout->addWidget(scrambleSlider);
    scrambleLayout->addWidget(m_scrambleEdit);
    layout->addWidget(scramble);
    auto* colours = new QGroupBox("Colors", this);
    auto* coloursLayout = new QVBoxLayout(colours);
    auto* bordersRow = new QHBoxLayout;
    m_borders = DlgCheckBox(this, "Tiles have borders", 1144);
    bordersRow->addWidget(m_borders);
    m_tileColour = AddColourButton(this, bordersRow, "Tiles...", 1365, 1378, &m_NumberPuzzle.m_crTile);
    coloursLayout->addLayout(bordersRow);
    auto* numbersRow = new QHBoxLayout;
    m_numbers = DlgCheckBox(this, "Tiles have numbers", 1143);
    numbersRow->addWidget(m_numbers);
    m_numberColour = AddColourButton(this, numbersRow, "Numbers...", 1379, 1249, &m_NumberPuzzle.m_crNumber);
    coloursLayout->addLayout(numbersRow);
    layout->addWidget(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Filled after the slider exists, as the pointer is copied. The number format is added in
    // OnInitDialog().
    m_scramble = {.pVal = &m_NumberPuzzle.m_dScramblePower, .min = 0.0, .max = 100.0, .pcsBuddy = &m_scrambleText,
                  .pDlg = this, .pSld = scrambleSlider};
    SetWizardCheck(wizard);
    connect(wizard, &QCheckBox::clicked, this, &CNumberPuzzleDlg::Enable);
    // clicked comes from the user only, so the setChecked() calls in UpdateData(false) do not run
    // this handler or the one for numbers.
    connect(m_borders, &QCheckBox::clicked, this, [this](bool on) {
        m_bBorders = on ? 1 : 0;
        Enable();
    });
    connect(m_numbers, &QCheckBox::clicked, this, [this](bool on) {
        m_bNumbers = on ? 1 : 0;
        Enable();
    });
    connect(scrambleSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_scramble); });
    connect(m_scrambleEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_scramble); });
    connect(m_tiles, &QSlider::valueChanged, this, [this](int v) {
        // Member and record are both set before the refresh, which prints m_uTiles in the edit.
        m_uTiles = unsigned(v);
        m_NumberPuzzle.m_iTilesAcross = v;
        UpdateData(false);
    });
    connect(m_tilesEdit, &QLineEdit::editingFinished, this, [this] {
        // The helper takes an unsigned pointer while the record is signed, so the count passes
        // through a local. A negative record is raised to 0 first, since a cast alone would wrap
        // it to a huge number.
        unsigned record = unsigned(std::max(0, int(m_NumberPuzzle.m_iTilesAcross)));
        OnKillFocusSliderUIntBuddy(m_uTiles, &record, this, m_tiles, PUZZLE_MIN_TILES, PUZZLE_MAX_TILES, false);
        m_NumberPuzzle.m_iTilesAcross = int32_t(record);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CNumberPuzzleDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CNumberPuzzleDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool CNumberPuzzleDlg::UpdateData(bool save)
{
    // Capped while still unsigned, so the conversion to int cannot overflow and the value fits the
    // 0 to 1000 range used below: 5000 would be shown as 1000, with m_uTiles itself unchanged.
    int tiles = int(std::min(m_uTiles, 1000u));
    if (save) {
        m_scrambleText = m_scrambleEdit->text();
        // If the number is refused, m_uTiles keeps its old value, although the scramble text has
        // already been taken.
        if (!ui::ExchangeInt(m_tilesEdit, tiles, true, 0, 1000, IntRangeMessage()))
            return false;
        m_uTiles = unsigned(tiles);
        return true;
    }
    m_borders->setChecked(m_bBorders != 0);
    m_numbers->setChecked(m_bNumbers != 0);
    m_scrambleEdit->setText(m_scrambleText.left(11));
    ui::ExchangeInt(m_tilesEdit, tiles, false, 0, 1000, IntRangeMessage());
    return true;
}

void CNumberPuzzleDlg::OnInitDialog()
{
    m_bWizard = m_NumberPuzzle.m_iWizardChooses;
    m_bNumbers = m_NumberPuzzle.m_bNumbers ? 1 : 0;
    m_bBorders = m_NumberPuzzle.m_bBorders ? 1 : 0;
    // Set before the buddy is first used. The format pads to six characters: 12.5 becomes " 12.50"
    // and 100 becomes "100.00", both within the edit's eleven.
    m_scramble.format = "%6.2f";
    InitDoubleSliderBuddy(m_scramble);
    {
        // Unblocked, the valueChanged handler would write the clamped slider value into the record
        // merely because the dialog was opened.
        const QSignalBlocker block(m_tiles);
        m_tiles->setValue(std::clamp(int(m_NumberPuzzle.m_iTilesAcross), PUZZLE_MIN_TILES, PUZZLE_MAX_TILES));
    }
    // Only the lower end is limited, so the edit may show a count beyond the slider's range. A
    // record of -1 gives 0; cast directly, it would become a huge unsigned number and be shown as
    // 1000.
    m_uTiles = unsigned(std::max(0, int(m_NumberPuzzle.m_iTilesAcross)));
    UpdateData(false);
    Enable();
}

void CNumberPuzzleDlg::Enable()
{
    ApplyWizardRule();
    // With the user in control, each colour button also needs its own feature switched on.
    if (!m_bWizard) {
        m_numberColour->setEnabled(m_bNumbers != 0);
        m_tileColour->setEnabled(m_bBorders != 0);
    }
}

void CNumberPuzzleDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    // Tile count and scramble power are absent here because their handlers work on the record
    // directly.
    m_NumberPuzzle.m_bNumbers = m_bNumbers == 1 ? 1 : 0;
    m_NumberPuzzle.m_iWizardChooses = m_bWizard;
    m_NumberPuzzle.m_bBorders = m_bBorders == 1 ? 1 : 0;
    accept();
}
