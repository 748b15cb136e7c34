/*
 * Builds and runs a dialog for two whole numbers, two colours and a background. The numbers sit in
 * IntSliderEdit objects, which keep slider and edit in step themselves, so no UpdateData() is
 * needed here. Their callbacks write the record while the user works, and OnOK() checks both edits
 * before it stores the numbers and the wizard flag. exec() loads the record through OnInitDialog()
 * before the modal loop starts.
 */
#include "DiceDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

CDiceDlg::CDiceDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Dice Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with throwing dice");
    QCheckBox* check = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(check);

    auto* grid = new QGridLayout;
    // The dialog is the parent of the object and of its slider and edit, so Qt deletes all three
    // with it.
    m_across = new IntSliderEdit(this, "1427", "1428", DICE_MIN, DICE_MAX);
    grid->addWidget(new QLabel("Number of die (horizontally)", this), 0, 0);
    grid->addWidget(m_across->slider, 0, 1);
    grid->addWidget(m_across->edit, 0, 2);
    m_area = new IntSliderEdit(this, "1429", "1432", DICE_MIN, DICE_MAX);
    grid->addWidget(new QLabel("Area covered by die", this), 1, 0);
    grid->addWidget(m_area->slider, 1, 1);
    grid->addWidget(m_area->edit, 1, 2);
    layout->addLayout(grid);
    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "Dice color...", 1430, 1018, &m_Dice.m_crDice);
    AddColourButton(this, colours, "Dot color...", 1431, 1019, &m_Dice.m_crDot);
    layout->addLayout(colours);
    m_background = MakeBackgroundGroup(this, &m_Dice.m_Background, "&Colors", "Image", "&Select Colors...",
                                       [this] { Enable(); });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(check);
    connect(check, &QCheckBox::clicked, this, &CDiceDlg::Enable);
    // Set() does not call these, so loading the dialog does not write to the record; moving a
    // slider or leaving an edit does.
    m_across->changed = [this](int v) { m_Dice.m_uDiceAcross = uint32_t(v); };
    m_area->changed = [this](int v) { m_Dice.m_uAreaCovered = uint32_t(v); };
    connect(buttons, &QDialogButtonBox::accepted, this, &CDiceDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CDiceDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDiceDlg::OnInitDialog()
{
    m_bWizard = m_Dice.m_iWizardChooses;
    // Capped as an unsigned number first, so that a huge record value cannot turn negative in the
    // cast to int.
    m_area->Set(int(std::min<uint32_t>(m_Dice.m_uAreaCovered, 1000000)));
    m_across->Set(int(std::min<uint32_t>(m_Dice.m_uDiceAcross, 1000000)));
    ShowBackgroundChoice(m_background, m_Dice.m_Background);
    Enable();
}

// "&Select Colors..." serves only the designed background.
void CDiceDlg::Enable()
{
    ApplyWizardRule();
    // With the wizard on, the button stays as ApplyWizardRule() left it.
    if (!m_bWizard)
        m_background.designer->setEnabled(!m_Dice.m_Background.m_bUseOriginal);
}

void CDiceDlg::OnOK()
{
    // The || stops at the first refused edit, so the area is not checked while the number across
    // is wrong. Nothing has been stored by then and the dialog stays open.
    if (!m_across->Validate(0, 10000) || !m_area->Validate(0, 1000))
        return;
    m_Dice.m_iWizardChooses = m_bWizard;
    m_Dice.m_uDiceAcross = uint32_t(m_across->Value());
    m_Dice.m_uAreaCovered = uint32_t(m_area->Value());
    accept();
}
