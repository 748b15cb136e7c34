/*
 * Builds the flowers dialog and keeps its controls in step with the record m_Flowers. The five
 * widths and sizes are driven by the table kBuddies, whose index also selects the slider buddy and
 * text in m_buddies. exec() loads the controls from the record before the dialog runs; UpdateData
 * moves only the five texts, while the handlers write the other settings as they change. OnOK
 * validates the three counts, then stores them with the wizard flag.
 */
#include "FlowersDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One slider with its text field: the label, the object names of both controls, the field of the
// record they edit and its range. The edit's name must be unique in the dialog, because UpdateData
// finds the field by it.
struct BuddyRow {
    const char* label;
    const char* slider;
    const char* edit;
    // A pointer to member, so the constant table can name a field before any record exists; the
    // constructor applies it to m_Flowers.
    double FlowersParams::*value;
    double min, max;
};
// In the order the dialog sets them up.
const BuddyRow kBuddies[5] = {
    {"Width", "1234", "1233", &FlowersParams::m_dLeafWidth, FLOWERS_MIN_WIDTH, FLOWERS_MAX_WIDTH},
    {"Size", "1232", "1231", &FlowersParams::m_dLeafSize, FLOWERS_MIN_SIZE, FLOWERS_MAX_SIZE},
    {"Width", "1240", "1239", &FlowersParams::m_dPetalWidth, FLOWERS_MIN_WIDTH, FLOWERS_MAX_WIDTH},
    {"Size", "1238", "1237", &FlowersParams::m_dPetalSize, FLOWERS_MIN_SIZE, FLOWERS_MAX_SIZE},
    {"Size", "1251", "1250", &FlowersParams::m_dCentreSize, FLOWERS_MIN_CENTRE, FLOWERS_MAX_CENTRE},
};

} // namespace

CFlowersDlg::CFlowersDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Flowers Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on designing flowers");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);
    m_derived = new QCheckBox("Derived from original image", this);
    m_derived->setObjectName("1275");
    layout->addWidget(m_derived);

    QGridLayout* groups[3];
    const char* kGroups[3] = {"Leaves", "Petals", "Flower centre"};
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(kGroups[g], this);
        groups[g] = new QGridLayout(box);
        layout->addWidget(box);
    }
    for (int k = 0; k < 5; ++k) {
        // Indexes 0 and 1 go to the leaves, 2 and 3 to the petals and 4 to the centre. Within a
        // pair the even index is the width, so 1 - k % 2 puts it in row 1 and the size in row 0;
        // the centre has only a size, in row 0. Reordering the table breaks this layout.
        QGridLayout* grid = groups[k < 2 ? 0 : k < 4 ? 1 : 2];
        const int row = k < 4 ? 1 - k % 2 : 0; // size above width
        QSlider* slider = DlgSlider(this, kBuddies[k].slider, 0, 10000);
        grid->addWidget(new QLabel(kBuddies[k].label, this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(DlgEdit(this, kBuddies[k].edit, 6), row, 2);
        // The buddy points at the text beside it in m_buddies[k] and into m_Flowers, so neither
        // may move once this is set.
        m_buddies[k].buddy = {.pVal = &(m_Flowers.*kBuddies[k].value), .min = kBuddies[k].min, .max = kBuddies[k].max,
                              .pcsBuddy = &m_buddies[k].text, .pDlg = this, .pSld = slider};
        connect(slider, &QSlider::valueChanged, this, [this, k] { OnDoubleSliderScroll(m_buddies[k].buddy); });
        // The search goes through nested children, so it finds the edit even though the layout has
        // placed it inside a group box.
        connect(findChild<QLineEdit*>(kBuddies[k].edit), &QLineEdit::editingFinished, this,
                [this, k] { OnKillFocusDoubleSliderBuddy(m_buddies[k].buddy); });
    }
    auto colourRow = [this](QGridLayout* grid, const char* text, const char* button, const char* swatch,
                            COLORREF* colour) {
        auto* row = new QVBoxLayout;
        QPushButton* b = AddColourButton(row, this, text, button, swatch, colour);
        // Row 2 lies below the size and width rows and spans label, slider and edit.
        grid->addLayout(row, 2, 0, 1, 3);
        return b;
    };
    colourRow(groups[0], "Leaf Color", "1235", "1236", &m_Flowers.m_crLeaf);
    colourRow(groups[1], "Petal Color", "1241", "1242", &m_Flowers.m_crPetal);
    // The only colour button kept in a member, because Enable has to switch it on and off.
    m_flowerColour = colourRow(groups[2], "Flower Color", "1247", "1248", &m_Flowers.m_crFlower);

    auto* grid = new QGridLayout;
    const auto intRow = [&](int row, const char* label, const char* edit, const char* slider, int lo, int hi) {
        auto* pair = new IntSliderEdit(this, edit, slider, lo, hi);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(pair->slider, row, 1);
        grid->addWidget(pair->edit, row, 2);
        return pair;
    };
    // The lower limit is a plain 0, so a picture without flowers can be asked for.
    m_flowers = intRow(0, "# of flowers", "1244", "1243", 0, FLOWERS_MAX_FLOWERS);
    m_petals = intRow(1, "# of petals", "1246", "1245", FLOWERS_MIN_PETALS, FLOWERS_MAX_PETALS);
    m_area = intRow(2, "Area covered by flowers (%)", "1261", "1258", FLOWERS_MIN_AREA, FLOWERS_MAX_AREA);
    m_variability = DlgSlider(this, "1249", 0, 100);
    grid->addWidget(new QLabel("Variability", this), 3, 0);
    grid->addWidget(m_variability, 3, 1);
    grid->addWidget(new QLabel("Schematic ----------- Wild", this), 4, 1, Qt::AlignHCenter);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_flowers->changed = [this](int v) { m_Flowers.m_iFlowers = v; };
    m_petals->changed = [this](int v) { m_Flowers.m_iPetals = v; };
    m_area->changed = [this](int v) { m_Flowers.m_iFlowerArea = v; };
    // Maps the slider's 0 to 100 onto 0 to FLOWERS_MAX_VARIABILITY; OnInitDialog does the reverse.
    connect(m_variability, &QSlider::valueChanged, this,
            [this](int v) { m_Flowers.m_dVariability = v * FLOWERS_MAX_VARIABILITY / 100; });
    connect(check, &QCheckBox::clicked, this, &CFlowersDlg::Enable);
    // The flag is stored first because Enable reads it from the record.
    connect(m_derived, &QCheckBox::clicked, this, [this](bool on) {
        m_Flowers.m_bDerivedFromImage = on ? 1 : 0;
        Enable();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CFlowersDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFlowersDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Works only on the buddies' strings and not on the record's numbers. When showing, it cuts each
// text to 6 characters, the same figure the edits are created with.
bool CFlowersDlg::UpdateData(bool save)
{
    for (int k = 0; k < 5; ++k) {
        auto* edit = findChild<QLineEdit*>(kBuddies[k].edit);
        if (save)
            m_buddies[k].text = edit->text();
        else
            edit->setText(m_buddies[k].text.left(6));
    }
    return true;
}

void CFlowersDlg::OnInitDialog()
{
    m_bWizard = m_Flowers.m_iWizardChooses;
    m_derived->setChecked(m_Flowers.m_bDerivedFromImage != 0);
    for (Buddy& b : m_buddies)
        InitDoubleSliderBuddy(b.buddy);
    m_flowers->Set(m_Flowers.m_iFlowers);
    m_petals->Set(m_Flowers.m_iPetals);
    m_area->Set(m_Flowers.m_iFlowerArea);
    {
        // Without the blocker, setValue could trigger the handler and change the record merely by
        // opening the dialog: a variability at 33.7 percent of the maximum would set the slider to
        // 33 and be written back as 33 percent.
        const QSignalBlocker block(m_variability);
        const double v = m_Flowers.m_dVariability / FLOWERS_MAX_VARIABILITY * 100;
        // Not-a-number is caught first, since clamp would let it through and converting it to int
        // is undefined. Clamping then handles values out of range, so 150 percent shows as 100.
        m_variability->setValue(std::isnan(v) ? 0 : int(std::clamp(v, 0.0, 100.0)));
    }
    Enable();
    // Needs the buddies set up above, as it copies their texts into the edits.
    UpdateData(false);
}

// The flower colour counts only for colours of the record's own.
void CFlowersDlg::Enable()
{
    ApplyWizardRule();
    // Checked after the wizard rule and only with the wizard off, so it cannot override that rule.
    if (!m_bWizard)
        m_flowerColour->setEnabled(!m_Flowers.m_bDerivedFromImage);
}

void CFlowersDlg::OnOK()
{
    // Stops at the first pair that fails, leaving the dialog open and the wizard flag unstored.
    if (!m_flowers->Validate(0, 10000) || !m_petals->Validate(1, 100) || !m_area->Validate(1, 101))
        return;
    // Brings the buddies' strings up to date with the fields; the three counts are then read from
    // their own controls.
    UpdateData(true);
    m_Flowers.m_iWizardChooses = m_bWizard;
    m_Flowers.m_iFlowers = m_flowers->Value();
    m_Flowers.m_iPetals = m_petals->Value();
    m_Flowers.m_iFlowerArea = m_area->Value();
    accept();
}
