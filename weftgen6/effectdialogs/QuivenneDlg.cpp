/*
 * Builds a settings window over one QuivenneParams record and runs it modally. exec() first loads
 * the record through OnInitDialog, then hands control to Qt until OnOK accepts or the window is
 * rejected. The three real-valued settings go through SliderBuddy entries that point straight into
 * the record, while the line count, wizard flag and background choice live in members that OnOK
 * copies back. UpdateData moves values between members and controls, so the members must be
 * current before UpdateData(false) redraws from them.
 */
#include "QuivenneDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

// The sliders must exist before the buddies are filled in, because Slider() finds them by object
// name and would return null earlier. The slider and edit signals are connected after that.
CQuivenneDlg::CQuivenneDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Amsolet Quivenne Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with Amsolet Quivenne");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    const struct {
        const char* title;
        int slider, edit;
    } kGroups[] = {{"Frequency", 1432, 1431}, {"Image force", 1434, 1433}, {"Number of lines", 1386, 1387},
                   {"Amplitude", 1437, 1436}};
    int cell = 0;
    for (const auto& g : kGroups) {
        auto* box = new QGroupBox(g.title, this);
        auto* row = new QHBoxLayout(box);
        row->addWidget(DlgSlider(this, g.slider), 1);
        row->addWidget(DlgEdit(this, g.edit, 11));
        // Fills the grid two to a row: cell 2, the number of lines, lands at row 1, column 0, and
        // cell 3, the amplitude, beside it.
        grid->addWidget(box, cell / 2, cell % 2);
        ++cell;
    }
    layout->addLayout(grid);
    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "Top Wave...", 1435, 1118, &m_Quivenne.m_crTop);
    colours->addSpacing(12);
    AddColourButton(this, colours, "Bottom Wave...", 1121, 1122, &m_Quivenne.m_crBottom);
    colours->addStretch(1);
    layout->addLayout(colours);
    // The callback saves first because Enable decides by m_iRadio, which still holds the previous
    // choice until UpdateData(true) has read the radio buttons.
    m_background = MakeBackgroundGroup(this, &m_Quivenne.m_Background, "&Colors", "Image", "&Select Colors...",
                                       [this] {
                                           UpdateData(true);
                                           Enable();
                                       });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // A buddy ties one double in the record to its limits, its slider and the string that
    // UpdateData exchanges with the edit. The pointers lead into this dialog's own members, so
    // they live as long as it does.
    m_ForceBuddy = {.pVal = &m_Quivenne.m_dImageForce, .min = QUIVENNE_MIN_FORCE, .max = QUIVENNE_MAX_FORCE,
                    .pcsBuddy = &m_csForce, .pDlg = this, .pSld = Slider(1434)};
    m_AmplitudeBuddy = {.pVal = &m_Quivenne.m_dAmplitude, .min = QUIVENNE_MIN_AMPLITUDE,
                        .max = QUIVENNE_MAX_AMPLITUDE, .pcsBuddy = &m_csAmplitude, .pDlg = this, .pSld = Slider(1437)};
    m_FrequencyBuddy = {.pVal = &m_Quivenne.m_dFrequency, .min = QUIVENNE_MIN_FREQUENCY,
                        .max = QUIVENNE_MAX_FREQUENCY, .pcsBuddy = &m_csFrequency, .pDlg = this, .pSld = Slider(1432)};
    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CQuivenneDlg::Enable);
    // The four sliders share one handler that refreshes everything, whereas an edit that loses
    // focus updates just its own value.
    for (int id : {1432, 1434, 1386, 1437})
        connect(Slider(id), &QSlider::valueChanged, this, &CQuivenneDlg::OnSliderMoved);
    connect(Edit(1387), &QLineEdit::editingFinished, this, &CQuivenneDlg::OnKillFocusLines);
    connect(Edit(1431), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_FrequencyBuddy); });
    connect(Edit(1433), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_ForceBuddy); });
    connect(Edit(1436), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_AmplitudeBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CQuivenneDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CQuivenneDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CQuivenneDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CQuivenneDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CQuivenneDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_ForceBuddy);
    InitDoubleSliderBuddy(m_AmplitudeBuddy);
    InitDoubleSliderBuddy(m_FrequencyBuddy);
    // A negative count is raised to 0 before the conversion, since -1 as unsigned would become
    // 4294967295.
    m_uLines = unsigned(std::max(m_Quivenne.m_iLines, 0));
    {
        // Without the blocker, setRange or setValue could run OnSliderMoved, which would overwrite
        // m_uLines with the slider's position. A stored count outside the slider's range would
        // then be lost before it was shown.
        const QSignalBlocker block(Slider(1386));
        Slider(1386)->setRange(QUIVENNE_MIN_LINES, QUIVENNE_MAX_LINES);
        Slider(1386)->setValue(int(m_uLines));
    }
    m_bWizard = m_Quivenne.m_iWizardChooses;
    m_iRadio = m_Quivenne.m_Background.m_bUseOriginal ? 1 : 0;
    UpdateData(false);
    // setChecked does not emit clicked, so filling in the wizard box does not run Enable by
    // itself.
    Enable();
}

// The general wizard rule goes first and the designer button is then narrowed further. With the
// wizard on, the rule's result stands; otherwise the button needs the colours choice, m_iRadio 0,
// so 1 (image) and -1 (none) both disable it.
void CQuivenneDlg::Enable()
{
    ApplyWizardRule();
    if (!m_bWizard)
        m_background.designer->setEnabled(m_iRadio == 0);
}

// Saving reads the flags and texts before the number, so these members are current even when the
// number is refused and false is returned.
bool CQuivenneDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csForce = Edit(1433)->text();
        m_csFrequency = Edit(1431)->text();
        m_csAmplitude = Edit(1436)->text();
        m_iRadio = m_background.image->isChecked() ? 1 : (m_background.colours->isChecked() ? 0 : -1);
        // ExchangeInt works on an int while the member is unsigned, hence the local copy. A
        // refused entry returns before the copy is stored, leaving m_uLines as it was.
        int lines = int(m_uLines);
        if (!ui::ExchangeInt(Edit(1387), lines, true, 0, 1000, IntRangeMessage()))
            return false;
        m_uLines = unsigned(lines);
        return true;
    }
    m_wizard->setChecked(m_bWizard != 0);
    // The cut at 11 characters matches the length given to DlgEdit when these edits were made.
    Edit(1433)->setText(m_csForce.left(11));
    Edit(1431)->setText(m_csFrequency.left(11));
    Edit(1436)->setText(m_csAmplitude.left(11));
    int lines = int(m_uLines);
    ui::ExchangeInt(Edit(1387), lines, false, 0, 1000, IntRangeMessage());
    // Button 1400 is colours and 1401 is the image, so m_iRadio 1 gives 1401; -1 is passed on as
    // no selection.
    CheckRadioButton(m_background.box, 1400, 1401, m_iRadio < 0 ? -1 : 1400 + m_iRadio);
    return true;
}

void CQuivenneDlg::OnSliderMoved()
{
    OnDoubleSliderScroll(m_ForceBuddy);
    OnDoubleSliderScroll(m_AmplitudeBuddy);
    OnDoubleSliderScroll(m_FrequencyBuddy);
    m_uLines = unsigned(Slider(1386)->value());
    UpdateData(false);
}

void CQuivenneDlg::OnKillFocusLines()
{
    // The helper wants a pointer to unsigned but the record's field is signed, so the value makes
    // a round trip through a local, with negatives raised to 0 on the way in.
    unsigned record = unsigned(std::max(m_Quivenne.m_iLines, 0));
    OnKillFocusSliderUIntBuddy(m_uLines, &record, this, Slider(1386), QUIVENNE_MIN_LINES, QUIVENNE_MAX_LINES, false);
    m_Quivenne.m_iLines = int(record);
}

// Returning without accept() keeps the window open after a refused number, and this method has
// then written nothing to the record.
void CQuivenneDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_Quivenne.m_iWizardChooses = m_bWizard;
    // The edit accepts numbers the waves cannot be spaced by; they are kept
    // within the slider's range.
    m_Quivenne.m_iLines = std::clamp(int(m_uLines), QUIVENNE_MIN_LINES, QUIVENNE_MAX_LINES);
    // A missing choice, -1, is stored as 0, the same as colours.
    m_Quivenne.m_Background.m_bUseOriginal = m_iRadio == 1 ? 1 : 0;
    accept();
}
