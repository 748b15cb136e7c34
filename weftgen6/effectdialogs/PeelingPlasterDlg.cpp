/*
 * Edits the plaster record in place: area and thickness reach it through their changed callbacks,
 * and the colour button and the brick wall dialog are handed its fields directly. The wizard flag
 * alone waits in m_bWizard until OnOK stores it. exec fills the controls from the record before
 * the modal loop starts. Cancel restores nothing, so a caller has to look at the result of exec.
 */
#include "PeelingPlasterDlg.h"

#include "BrickWallDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CPeelingPlasterDlg::CPeelingPlasterDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Peeling plaster");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help in peeling your plaster");
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);
    auto* grid = new QGridLayout;
    m_area = new IntSliderEdit(this, "1261", "1258", PLASTER_MIN_AREA, PLASTER_MAX_AREA);
    m_thickness = new IntSliderEdit(this, "1262", "1259", PLASTER_MIN_THICKNESS, PLASTER_MAX_THICKNESS);
    grid->addWidget(new QLabel("Area covered", this), 0, 0);
    grid->addWidget(m_area->slider, 0, 1);
    grid->addWidget(m_area->edit, 0, 2);
    grid->addWidget(new QLabel("Plaster Thickness", this), 1, 0);
    grid->addWidget(m_thickness->slider, 1, 1);
    grid->addWidget(m_thickness->edit, 1, 2);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    m_colour = AddColourButton(row, this, "Plaster &Color", "1131", "1013", &m_PeelingPlaster.m_crPlaster);
    m_wall = DlgPushButton(this, "Brick &Wall Settings", "1133");
    row->addWidget(m_wall);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    m_area->changed = [this](int v) { m_PeelingPlaster.m_iAreaCovered = v; };
    m_thickness->changed = [this](int v) { m_PeelingPlaster.m_iThickness = v; };
    // The wall's settings are a record nested in this one, and the second dialog is given this one
    // as its parent.
    connect(m_wall, &QPushButton::clicked, this, [this] { RunBrickWallDlg(m_PeelingPlaster.m_BrickWall, this); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPeelingPlasterDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CPeelingPlasterDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CPeelingPlasterDlg::OnInitDialog()
{
    m_bWizard = m_PeelingPlaster.m_iWizardChooses;
    m_area->Set(m_PeelingPlaster.m_iAreaCovered);
    m_thickness->Set(m_PeelingPlaster.m_iThickness);
    ApplyWizardRule();
    UpdateData(false);
}

// Nothing to exchange: the two numbers live in their IntSliderEdit controls and the wizard flag in
// m_bWizard, so both directions succeed.
bool CPeelingPlasterDlg::UpdateData(bool)
{
    return true;
}

void CPeelingPlasterDlg::OnOK()
{
    // The test stops at the first edit that fails, so a bad area is reported before the thickness
    // is looked at, and the dialog stays open.
    if (!m_area->Validate(0, 100) || !m_thickness->Validate(0, 100))
        return;
    m_PeelingPlaster.m_iWizardChooses = m_bWizard;
    accept();
}
