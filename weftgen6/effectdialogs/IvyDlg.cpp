/*
 * Edits m_Ivy largely in place: density, area, leaf size, colours and ground are written to the
 * record as the controls change. The ground is not stored as one number but as two flags, m_bWall
 * and the background's m_bUseOriginal; OnGround turns a radio button into flags and UpdateData
 * turns the flags back into a button. Enable then decides which of the two designer buttons can be
 * used. OnOK checks the integer edits and stores the wizard flag before closing.
 */
#include "IvyDlg.h"

#include "BackgroundDlg.h"
#include "BrickWallDlg.h"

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

CIvyDlg::CIvyDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Ivy Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_density = new IntSliderEdit(this, "1257", "1256", IVY_MIN_DENSITY, IVY_MAX_DENSITY);
    m_area = new IntSliderEdit(this, "1261", "1258", IVY_MIN_AREA, IVY_MAX_AREA);
    QSlider* leafSlider = DlgSlider(this, "1262", 0, 10000);
    m_leafEdit = DlgEdit(this, "1263", 12);
    // Gathers controls of different origin, two from IntSliderEdit objects and one built by hand,
    // so that one loop can lay them out.
    const struct {
        const char* label;
        QWidget* slider;
        QWidget* edit;
    } rows[3] = {{"Density of growth", m_density->slider, m_density->edit},
                 {"Area covered", m_area->slider, m_area->edit},
                 {"Size of leaves", leafSlider, m_leafEdit}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r].label, this), r, 0);
        grid->addWidget(rows[r].slider, r, 1);
        grid->addWidget(rows[r].edit, r, 2);
    }
    layout->addLayout(grid);
    m_leaf = {.pVal = &m_Ivy.m_dLeafSize, .min = IVY_MIN_LEAF, .max = IVY_MAX_LEAF, .pcsBuddy = &m_csLeaf,
              .pDlg = this, .pSld = leafSlider};
    auto* colours = new QHBoxLayout;
    AddColourButton(colours, this, "&Fill color:", "1131", "1013", &m_Ivy.m_crFill);
    AddColourButton(colours, this, "&Line color:", "1132", "1014", &m_Ivy.m_crLine);
    layout->addLayout(colours);

    auto* box = new QGroupBox("Background", this);
    auto* boxLayout = new QHBoxLayout(box);
    auto* radios = new QVBoxLayout;
    auto* group = new QButtonGroup(box);
    const char* kGround[3] = {"Colors", "Image", "Wall"};
    // Each button carries two numbers: its place in the group, 0 to 2, which OnGround receives,
    // and its id, 1400 to 1402, which UpdateData uses to check it.
    for (int i = 0; i < 3; ++i) {
        m_ground[i] = DlgRadioButton(box, kGround[i], 1400 + i);
        group->addButton(m_ground[i], i);
        radios->addWidget(m_ground[i]);
    }
    boxLayout->addLayout(radios);
    auto* buttons = new QVBoxLayout;
    m_designer = DlgPushButton(box, "Select &Colors...", "1130");
    buttons->addWidget(m_designer);
    // The lambda reads m_Background each time the frame paints, so after the designer has changed
    // it a call to update() is enough to refresh the preview.
    buttons->addWidget(new CPaintedFrame(box, "1017", QSize(96, 48),
                                         [this](QWidget*) { DrawBackgroundInDlgItem(m_Ivy.m_Background, this, "1017"); }),
                       0, Qt::AlignHCenter);
    m_wallButton = DlgPushButton(box, "&Wall...", "1133");
    buttons->addWidget(m_wallButton);
    boxLayout->addLayout(buttons);
    layout->addWidget(box);

    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(ok);

    // Runs in addition to what SetWizardCheck sets up, because leaving wizard mode must also bring
    // back the limits on the two designer buttons.
    connect(check, &QCheckBox::clicked, this, &CIvyDlg::Enable);
    m_density->changed = [this](int v) { m_Ivy.m_iDensity = v; };
    m_area->changed = [this](int v) { m_Ivy.m_iAreaCovered = v; };
    connect(leafSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_leaf); });
    connect(m_leafEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_leaf); });
    // idClicked comes from user clicks only, so the radio button checked by UpdateData does not
    // lead back into OnGround.
    connect(group, &QButtonGroup::idClicked, this, &CIvyDlg::OnGround);
    connect(m_designer, &QPushButton::clicked, this, [this] {
        if (RunBackgroundDesigner(m_Ivy.m_Background, this))
            update();
    });
    connect(m_wallButton, &QPushButton::clicked, this, [this] { RunBrickWallDlg(m_Ivy.m_BrickWall, this); });
    connect(ok, &QDialogButtonBox::accepted, this, &CIvyDlg::OnOK);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CIvyDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CIvyDlg::OnInitDialog()
{
    m_bWizard = m_Ivy.m_iWizardChooses;
    m_density->Set(m_Ivy.m_iDensity);
    m_area->Set(m_Ivy.m_iAreaCovered);
    // Goes before UpdateData(false), which puts the text m_csLeaf into the leaf edit.
    InitDoubleSliderBuddy(m_leaf);
    UpdateData(false);
    Enable();
}

bool CIvyDlg::UpdateData(bool save)
{
    if (save) {
        m_csLeaf = m_leafEdit->text();
        return true;
    }
    // The wall flag wins over the image flag: with both set the result is 2 and button 1402 is
    // checked. With the wall off, m_bUseOriginal alone picks between 1401 and 1400.
    const int ground = m_Ivy.m_bWall ? 2 : m_Ivy.m_Background.m_bUseOriginal ? 1 : 0;
    CheckRadioButton(this, 1400, 1402, 1400 + ground);
    m_leafEdit->setText(m_csLeaf.left(12));
    return true;
}

void CIvyDlg::OnGround(int which)
{
    m_Ivy.m_bWall = which == 2 ? 1 : 0;
    // Choosing the wall leaves m_bUseOriginal alone, so the earlier choice between colours and
    // image stays in the record. For the other two, the button number is the flag itself: 0 for
    // colours, 1 for image.
    if (which < 2)
        m_Ivy.m_Background.m_bUseOriginal = uint8_t(which);
    // Enable reads the flags set above, so it has to follow them.
    Enable();
    UpdateData(false);
}

// The designer serves designed colours only, the wall button the wall.
void CIvyDlg::Enable()
{
    ApplyWizardRule();
    if (m_bWizard)
        return;
    // Applied after ApplyWizardRule so that these narrower conditions have the last word. In
    // wizard mode the function has already returned, leaving the general rule in force.
    m_wallButton->setEnabled(m_Ivy.m_bWall != 0);
    m_designer->setEnabled(!m_Ivy.m_bWall && !m_Ivy.m_Background.m_bUseOriginal);
}

void CIvyDlg::OnOK()
{
    // Density is checked against 10 to 3000 first, and the area only if that passes. A failure
    // leaves the dialog open and the wizard flag unstored.
    if (!m_density->Validate(10, 3000) || !m_area->Validate(0, 100))
        return;
    UpdateData(true);
    m_Ivy.m_iWizardChooses = m_bWizard;
    // The stored numbers are the sliders' positions, not the text of the edits that was just
    // checked.
    m_Ivy.m_iDensity = m_density->slider->value();
    m_Ivy.m_iAreaCovered = m_area->slider->value();
    accept();
}
