/*
 * Builds the letters dialog and keeps its controls in step with the record m_FallenLetters. exec()
 * loads the controls from the record before the dialog runs. After that most changes reach the
 * record at once, either through small handlers or through UpdateData(true), so that a later
 * UpdateData(false) refills the controls with current values. OnOK saves once more, refuses input
 * with no letters or with neither picture option, strips white space from the letters and accepts.
 */
#include "FallenLettersDlg.h"

#include "ChooseFontDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>

CFallenLettersDlg::CFallenLettersDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Fallen Letters Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Letters:", this), 0, 0);
    // This limit counts typed characters; UpdateData clips again by bytes when it fills the
    // record.
    m_text = DlgEdit(this, 1177, FALLEN_TEXT_SIZE - 2);
    m_text->setAlignment(Qt::AlignLeft);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Total Number of Letters", this), 1, 0, 1, 3);
    m_count = new IntSliderEdit(this, "1179", "1178", FALLEN_MIN_LETTERS, FALLEN_MAX_LETTERS);
    grid->addWidget(m_count->slider, 2, 0, 1, 2);
    grid->addWidget(m_count->edit, 2, 2);
    grid->addWidget(new QLabel("Average Letter Size (% of diagonal)", this), 3, 0, 1, 3);
    QSlider* sizeSlider = DlgSlider(this, "1180", 0, 10000);
    m_sizeEdit = DlgEdit(this, 1181, 8);
    grid->addWidget(sizeSlider, 4, 0, 1, 2);
    grid->addWidget(m_sizeEdit, 4, 2);
    m_intensity = DlgCheckBox(this, "&Intensity", 1124);
    m_size = DlgCheckBox(this, "&Size", 1125);
    grid->addWidget(m_intensity, 5, 0);
    grid->addWidget(m_size, 5, 1);
    m_font = DlgPushButton(this, "&Font:", "1265");
    m_faceName = new QLabel(this);
    m_faceName->setObjectName("1267");
    m_faceName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(m_font, 6, 0);
    grid->addWidget(m_faceName, 6, 1, 1, 2);
    layout->addLayout(grid);

    auto* colour = new QGroupBox("Letter Color", this);
    auto* colourLayout = new QHBoxLayout(colour);
    m_colouring = new QComboBox(colour);
    m_colouring->setObjectName("1183");
    // The index in this list is stored as the colouring value, so the order of the entries must
    // agree with the FALLEN_ constants.
    m_colouring->addItems({"Single Solid", "Based on Image", "Random"});
    colourLayout->addWidget(m_colouring);
    // The button gets the address of the record's colour, so neither UpdateData nor OnOK has to
    // copy it.
    m_solid = AddColourButton(this, colourLayout, "Solid", 1131, 1013, &m_FallenLetters.m_crLetter);
    layout->addWidget(colour);
    m_background = MakeBackgroundGroup(this, &m_FallenLetters.m_Background, "&Colors", "&Image", "Choose colors...",
                                       [this] {
                                           Enable();
                                           UpdateData(false);
                                       });
    m_background.box->setTitle("Background color");
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Both pointers lead to members of this dialog, the record's size and m_sizeText, so they stay
    // valid while it exists.
    m_sizeBuddy = {.pVal = &m_FallenLetters.m_dLetterSize, .min = FALLEN_MIN_SIZE, .max = FALLEN_MAX_SIZE,
                   .pcsBuddy = &m_sizeText, .pDlg = this, .pSld = sizeSlider};
    SetWizardCheck(wizard);
    connect(wizard, &QCheckBox::clicked, this, &CFallenLettersDlg::Enable);
    connect(sizeSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_sizeBuddy); });
    connect(m_sizeEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_sizeBuddy); });
    m_count->changed = [this](int v) { m_FallenLetters.m_iLetters = v; };
    connect(m_intensity, &QCheckBox::clicked, this,
            [this](bool on) { m_FallenLetters.m_bIntensity = on ? 1 : 0; });
    connect(m_size, &QCheckBox::clicked, this, [this](bool on) { m_FallenLetters.m_bSizeByImage = on ? 1 : 0; });
    // Saves the letters as soon as the field is left. Otherwise a refill after choosing a font or
    // a background would put the old letters back.
    connect(m_text, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
    // This signal also fires when code changes the index, which is why UpdateData blocks it. The
    // save precedes Enable because Enable reads the colouring from the record.
    connect(m_colouring, &QComboBox::currentIndexChanged, this, [this] {
        UpdateData(true);
        Enable();
    });
    // The refill brings the new face name into its label; it is skipped when the font dialog
    // returns false.
    connect(m_font, &QPushButton::clicked, this, [this] {
        if (ChooseFontDlg(m_FallenLetters.m_Font, this))
            UpdateData(false);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CFallenLettersDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFallenLettersDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The text, colouring and size text between the record and the controls;
// the check boxes and the letters are written as they change.
bool CFallenLettersDlg::UpdateData(bool save)
{
    if (save) {
        const std::string bytes = PhraseBytes(m_text->text());
        // Clearing the whole buffer first removes the tail of a longer earlier text. As the copy
        // takes at most one byte less than the buffer holds, the last byte stays zero and the text
        // is always terminated.
        std::memset(m_FallenLetters.m_szText, 0, sizeof m_FallenLetters.m_szText);
        std::memcpy(m_FallenLetters.m_szText, bytes.data(),
                    std::min(bytes.size(), sizeof m_FallenLetters.m_szText - 1));
        // With nothing selected the index is -1, which is stored as 0, the first entry.
        m_FallenLetters.m_iColouring = std::max(0, m_colouring->currentIndex());
        m_sizeText = m_sizeEdit->text();
        return true;
    }
    ShowBackgroundChoice(m_background, m_FallenLetters.m_Background);
    m_text->setText(PhraseText(m_FallenLetters.m_szText, sizeof m_FallenLetters.m_szText));
    {
        // Without the blocker, a changed index would call UpdateData(true) in the middle of this
        // refill. That would read the size field before its new text is set below, and so replace
        // m_sizeText with the old text.
        const QSignalBlocker block(m_colouring);
        // A value outside the list shows as the nearest entry, for example 7 as 2. The record
        // changes only at the next save.
        m_colouring->setCurrentIndex(std::clamp(int(m_FallenLetters.m_iColouring), 0, 2));
    }
    m_intensity->setChecked(m_FallenLetters.m_bIntensity != 0);
    m_size->setChecked(m_FallenLetters.m_bSizeByImage != 0);
    m_faceName->setText(QString::fromStdString(gdi::FaceNameOf(m_FallenLetters.m_Font)).left(32));
    m_sizeEdit->setText(m_sizeText.left(8));
    return true;
}

void CFallenLettersDlg::OnInitDialog()
{
    m_bWizard = m_FallenLetters.m_iWizardChooses;
    m_count->Set(m_FallenLetters.m_iLetters);
    // Has to run before UpdateData(false), which shows the m_sizeText this buddy points to.
    InitDoubleSliderBuddy(m_sizeBuddy);
    UpdateData(false);
    Enable();
}

void CFallenLettersDlg::Enable()
{
    ApplyWizardRule();
    // These two rules refine the wizard rule and are left out while the wizard chooses. The solid
    // colour button serves single solid colouring alone.
    if (!m_bWizard) {
        m_background.designer->setEnabled(!m_FallenLetters.m_Background.m_bUseOriginal);
        m_solid->setEnabled(m_FallenLetters.m_iColouring == FALLEN_SINGLE_SOLID);
    }
}

void CFallenLettersDlg::OnOK()
{
    // Saves first, so that the checks below see what the controls hold now, whichever field has
    // the focus.
    UpdateData(true);
    if (!m_count->Validate(0, 4000))
        return;
    // The picture must steer at least one of the two, landing place or size.
    if (!m_FallenLetters.m_bIntensity && !m_FallenLetters.m_bSizeByImage) {
        AlertBox("You must choose at least one of\nIntensity Size");
        return;
    }
    // Tested before white space is removed, so that an empty field and one with only spaces get
    // different messages.
    if (m_FallenLetters.m_szText[0] == '\0') {
        AlertBox("You must type at least one character\nin the \"Letters\" box");
        return;
    }
    // This edits the record's text in place, so "a b" is accepted as "ab". If nothing remains, the
    // dialog stays open and the next OK reads the letters from the field again.
    if (RemoveWhiteSpaceInPlace(m_FallenLetters.m_szText) == 0) {
        AlertBox("You must type at least one (non space) character\nin the \"Letters\" box");
        return;
    }
    m_FallenLetters.m_iWizardChooses = m_bWizard;
    // Takes the number from the control that has just been validated.
    m_FallenLetters.m_iLetters = m_count->Value();
    accept();
}
