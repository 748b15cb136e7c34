/*
 * Builds the text effect's dialog and moves its settings between the controls and m_Text. exec()
 * loads them through OnInitDialog; the font, colour choice, letter count and phrase then reach
 * m_Text while the dialog is open, and OnOK checks the count and phrase once more before
 * accepting. ShowChoices sets the radio buttons from the record and Enable decides which buttons
 * can be used, so a change of choice calls both. Cancel does not undo what m_Text has already
 * received.
 */
#include "TextDlg.h"

#include "ChooseFontDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int kPhraseMax = 200; // characters the edit takes

} // namespace

CTextDlg::CTextDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Text Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Phrase", this), 0, 0);
    m_phrase = DlgEdit(this, 1266, kPhraseMax);
    m_phrase->setMinimumWidth(320);
    m_phrase->setAlignment(Qt::AlignLeft);
    grid->addWidget(m_phrase, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Number of letters (in width of image)", this), 1, 0, 1, 3);
    m_letters = new IntSliderEdit(this, "1179", "1178", TEXT_MIN_LETTERS, TEXT_MAX_LETTERS);
    grid->addWidget(m_letters->slider, 2, 0, 1, 2);
    grid->addWidget(m_letters->edit, 2, 2);
    m_font = DlgPushButton(this, "&Font:", "1265");
    grid->addWidget(m_font, 3, 0);
    m_faceName = new QLabel(this);
    m_faceName->setObjectName("1267");
    m_faceName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(m_faceName, 3, 1, 1, 2);
    layout->addLayout(grid);

    auto* letters = new QGroupBox("Letters", this);
    auto* lettersLayout = new QHBoxLayout(letters);
    auto* radios = new QVBoxLayout;
    m_overtype = DlgRadioButton(letters, "S&olid color overtype", 1088);
    m_fromImage = DlgRadioButton(letters, "I&mage", 1089);
    auto* group = new QButtonGroup(letters);
    // These ids are stored as they are in m_bColorsFromImage, so overtype has to stay 0 and image
    // 1.
    group->addButton(m_overtype, 0);
    group->addButton(m_fromImage, 1);
    radios->addWidget(m_overtype);
    radios->addWidget(m_fromImage);
    lettersLayout->addLayout(radios);
    m_colour = AddColourButton(this, lettersLayout, "Select", 1131, 1118, &m_Text.m_crText);
    layout->addWidget(letters);
    m_paper = MakeBackgroundGroup(this, &m_Text.m_Background, "&Colors", "&Image", "&Select Colors", [this] {
        Enable();
        ShowChoices();
    });
    m_paper.box->setTitle("Paper");
    layout->addWidget(m_paper.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(wizard);
    // The record takes m_bWizard, not the box's state, so SetWizardCheck has to be connected first
    // to have it current here.
    connect(wizard, &QCheckBox::clicked, this, [this] {
        m_Text.m_iWizardChooses = m_bWizard;
        Enable();
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_Text.m_bColorsFromImage = id;
        Enable();
        ShowChoices();
    });
    m_letters->changed = [this](int v) { m_Text.m_iLettersAcross = v; };
    connect(m_phrase, &QLineEdit::editingFinished, this, [this] {
        const std::string bytes = PhraseBytes(m_phrase->text());
        // The array is cleared first and at most its size less one is copied, so a zero byte
        // always ends the phrase. A longer phrase is cut short here without a message; OnOK looks
        // at the whole text again and refuses it.
        std::memset(m_Text.m_szPhrase, 0, sizeof m_Text.m_szPhrase);
        std::memcpy(m_Text.m_szPhrase, bytes.data(), std::min(bytes.size(), sizeof m_Text.m_szPhrase - 1));
    });
    connect(m_font, &QPushButton::clicked, this, &CTextDlg::OnFont);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CTextDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Only reflects the record and writes nothing to it. The two letter radios get opposite states, so
// one of them is checked whatever nonzero value the field holds.
void CTextDlg::ShowChoices()
{
    ShowBackgroundChoice(m_paper, m_Text.m_Background);
    m_overtype->setChecked(!m_Text.m_bColorsFromImage);
    m_fromImage->setChecked(m_Text.m_bColorsFromImage != 0);
}

void CTextDlg::OnInitDialog()
{
    // A phrase that fills the array without an end cannot be shown.
    const bool ended = std::memchr(m_Text.m_szPhrase, '\0', sizeof m_Text.m_szPhrase) != nullptr;
    // The end is looked for before the array is read as a phrase. setText does not emit
    // editingFinished, so filling the box leaves the record's bytes as they were.
    m_phrase->setText(ended ? PhraseText(m_Text.m_szPhrase, sizeof m_Text.m_szPhrase) : QString("Errors"));
    m_faceName->setText(QString::fromStdString(gdi::FaceNameOf(m_Text.m_Font)).left(32));
    m_bWizard = m_Text.m_iWizardChooses;
    m_letters->Set(m_Text.m_iLettersAcross);
    ShowChoices();
    Enable();
}

// ApplyWizardRule sets the general state first; the two colour buttons are then narrowed to the
// choices that use them. While the wizard chooses, they are left as the rule set them.
void CTextDlg::Enable()
{
    ApplyWizardRule();
    if (!m_bWizard) {
        m_colour->setEnabled(!m_Text.m_bColorsFromImage);
        m_paper.designer->setEnabled(!m_Text.m_Background.m_bUseOriginal);
    }
}

void CTextDlg::OnFont()
{
    // The chooser works on the record's font directly, so only the name on show is left to
    // refresh, and only when the chooser reports a change.
    if (ChooseFontDlg(m_Text.m_Font, this))
        m_faceName->setText(QString::fromStdString(gdi::FaceNameOf(m_Text.m_Font)));
}

// Both checks come before the phrase is written, so a refusal leaves the dialog open with the
// typed text still in its box. The letter count is not copied here, as m_letters->changed passes
// it to the record.
void CTextDlg::OnOK()
{
    if (!m_letters->Validate(1, 500))
        return;
    const std::string bytes = PhraseBytes(m_phrase->text());
    // Compares bytes, not characters, and refuses equality too, since one byte must stay free for
    // the ending zero: an array of 8 would take 7 bytes and refuse 8.
    if (bytes.size() >= sizeof m_Text.m_szPhrase) {
        AlertBox("Too many characters in the phrases");
        return;
    }
    std::memset(m_Text.m_szPhrase, 0, sizeof m_Text.m_szPhrase);
    std::memcpy(m_Text.m_szPhrase, bytes.data(), bytes.size());
    m_Text.m_iWizardChooses = m_bWizard;
    accept();
}
