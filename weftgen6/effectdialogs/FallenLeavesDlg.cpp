/*
 * Builds the leaves dialog and carries its settings between the controls and the record
 * m_FallenLeaves. The caller fills the record first; exec() then loads the controls from it and
 * runs the dialog. While it is open, the number pairs and the switches write straight into the
 * record, so the record may have changed even when the dialog is cancelled. The size text and leaf
 * type wait in m_csSize and m_csType, which UpdateData moves to and from the controls. OnOK checks
 * the input, then stores the wizard flag, the switches and the leaf type.
 */
#include "FallenLeavesDlg.h"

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

namespace {

// Same order as the check boxes in m_switches, so one index picks both a box and its field. Piling
// must stay at 0, because the click handler tests for that index.
uint8_t FallenLeavesParams::*const kSwitches[3] = {&FallenLeavesParams::m_bPiling, &FallenLeavesParams::m_bShading,
                                                   &FallenLeavesParams::m_bAngling};

} // namespace

CFallenLeavesDlg::CFallenLeavesDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Fallen Leaves Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_leaves = new IntSliderEdit(this, "1269", "1268", LEAVES_MIN_COUNT, LEAVES_MAX_COUNT);
    m_area = new IntSliderEdit(this, "1261", "1258", LEAVES_MIN_AREA, LEAVES_MAX_AREA);
    // The slider moves in whole steps from 0 to 10000 while the size is a double; m_size below
    // ties the two together.
    QSlider* sizeSlider = DlgSlider(this, "1262", 0, 10000);
    m_sizeEdit = DlgEdit(this, "1263", 10);
    const struct {
        const char* label;
        QWidget* slider;
        QWidget* edit;
    } rows[3] = {{"Number of leaves", m_leaves->slider, m_leaves->edit},
                 {"Size of leaves (% of image diagonal)", sizeSlider, m_sizeEdit},
                 {"Area of piled leaves (%)", m_area->slider, m_area->edit}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r].label, this), r, 0);
        grid->addWidget(rows[r].slider, r, 1);
        grid->addWidget(rows[r].edit, r, 2);
    }
    layout->addLayout(grid);
    // The buddy keeps the addresses of the record's size and of m_csSize, so it relies on both
    // living as long as the dialog.
    m_size = {.pVal = &m_FallenLeaves.m_dLeafSize, .min = LEAVES_MIN_SIZE, .max = LEAVES_MAX_SIZE,
              .pcsBuddy = &m_csSize, .pDlg = this, .pSld = sizeSlider};

    auto* row = new QHBoxLayout;
    const char* kSwitchText[3] = {"Piling", "Shading", "Angling"};
    for (int i = 0; i < 3; ++i) {
        // The ids run on from the index: 1271 for piling, 1272 for shading, 1273 for angling.
        m_switches[i] = DlgCheckBox(this, kSwitchText[i], 1271 + i);
        row->addWidget(m_switches[i]);
    }
    row->addWidget(new QLabel("Leaf type", this));
    m_type = new QComboBox(this);
    m_type->setObjectName("1274");
    m_type->addItems({"Ordinary", "Maple", "Mixed"});
    row->addWidget(m_type);
    layout->addLayout(row);
    m_background = MakeBackgroundGroup(this, &m_FallenLeaves.m_Background, "Colors", "Image", "Select colors...",
                                       [this] {
                                           Enable();
                                           UpdateData(false);
                                       });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(check, &QCheckBox::clicked, this, &CFallenLeavesDlg::Enable);
    m_leaves->changed = [this](int v) { m_FallenLeaves.m_iLeaves = v; };
    m_area->changed = [this](int v) { m_FallenLeaves.m_iPiledArea = v; };
    connect(sizeSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_size); });
    connect(m_sizeEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_size); });
    // The clicked signal comes from the user and not from setChecked, so OnInitDialog can set the
    // boxes without these handlers writing back.
    for (int i = 0; i < 3; ++i)
        connect(m_switches[i], &QCheckBox::clicked, this, [this, i](bool on) {
            m_FallenLeaves.*kSwitches[i] = on ? 1 : 0;
            // Piling is the one switch that decides whether other controls are enabled, namely the
            // piled area.
            if (i == 0)
                Enable();
        });
    // The list keeps its text current, so that refilling the controls (a
    // slider moved, a radio clicked) does not undo a choice.
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_csType = t.left(22); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CFallenLeavesDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Overridden so that the controls are loaded before the event loop starts; show() or open() would
// skip that step.
int CFallenLeavesDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CFallenLeavesDlg::OnInitDialog()
{
    m_bWizard = m_FallenLeaves.m_iWizardChooses;
    for (int i = 0; i < 3; ++i)
        m_switches[i]->setChecked(m_FallenLeaves.*kSwitches[i] != 0);
    m_leaves->Set(m_FallenLeaves.m_iLeaves);
    m_area->Set(m_FallenLeaves.m_iPiledArea);
    InitDoubleSliderBuddy(m_size);
    // These words must match the list's entries, since UpdateData selects by text and an unknown
    // text leaves the selection as it was. Any type other than maple or mixed shows as "Ordinary".
    m_csType = m_FallenLeaves.m_iLeafType == LEAVES_MAPLE   ? "Maple"
               : m_FallenLeaves.m_iLeafType == LEAVES_MIXED ? "Mixed"
                                                            : "Ordinary";
    // Comes after the size buddy and m_csType are set up, because it copies both strings into the
    // controls.
    UpdateData(false);
    Enable();
}

// Saving goes no further than the two strings; OnOK turns m_csType into the record's value. The
// result is always true, so callers need not test it.
bool CFallenLeavesDlg::UpdateData(bool save)
{
    if (save) {
        m_csSize = m_sizeEdit->text().left(10);
        m_csType = m_type->currentText().left(22);
        return true;
    }
    ShowBackgroundChoice(m_background, m_FallenLeaves.m_Background);
    m_sizeEdit->setText(m_csSize.left(10));
    m_type->setCurrentText(m_csType);
    return true;
}

// The designer serves designed colours only, the piled area piling only.
void CFallenLeavesDlg::Enable()
{
    // The wizard rule goes first. The finer rules below apply only with the wizard off, so the
    // early return keeps them from overriding it.
    ApplyWizardRule();
    if (m_bWizard)
        return;
    m_background.designer->setEnabled(!m_FallenLeaves.m_Background.m_bUseOriginal);
    const bool piling = m_FallenLeaves.m_bPiling != 0;
    m_area->slider->setEnabled(piling);
    m_area->edit->setEnabled(piling);
}

void CFallenLeavesDlg::OnOK()
{
    // The area is not checked if the leaf count fails. Either failure leaves the dialog open with
    // the wizard flag and leaf type not yet stored.
    if (!m_leaves->Validate(100, 3000) || !m_area->Validate(0, 100))
        return;
    UpdateData(true);
    // At least one of the three must be ticked, and this holds even when the wizard chooses.
    bool any = false;
    for (QCheckBox* s : m_switches)
        any = any || s->isChecked();
    if (!any) {
        AlertBox("You should choose at least one of\nPiling, Shading, Angling");
        return;
    }
    m_FallenLeaves.m_iWizardChooses = m_bWizard;
    for (int i = 0; i < 3; ++i)
        m_FallenLeaves.*kSwitches[i] = m_switches[i]->isChecked() ? 1 : 0;
    // The second letter tells the types apart: "Maple" gives 'a', "Mixed" gives 'i', and
    // "Ordinary" gives 'r' and falls through to the default. A text shorter than two letters gives
    // a null character and so also means ordinary. A new entry needs a second letter of its own.
    const QChar second = m_csType.size() > 1 ? m_csType.at(1) : QChar();
    m_FallenLeaves.m_iLeafType = second == 'a' ? LEAVES_MAPLE : second == 'i' ? LEAVES_MIXED : LEAVES_ORDINARY;
    accept();
}
