/*
 * Edits a Wood record: grain width through a slider and edit pair, wood type through a list, and
 * the wizard flag. OnInitDialog fills the controls from m_Wood on each exec, so the record must be
 * assigned first. Grain changes reach the record at once, while the wood type and wizard flag are
 * collected in OnOK.
 */
#include "WoodDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CWoodDlg::CWoodDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Wood Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with Wood");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    m_grain = new IntSliderEdit(this, "1157", "1156", WOOD_MIN_GRAIN, WOOD_MAX_GRAIN);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Grain Width", this), 0, 0, 1, 3);
    grid->addWidget(new QLabel("Min", this), 1, 0);
    grid->addWidget(new QLabel("Max", this), 1, 1, Qt::AlignRight);
    grid->addWidget(m_grain->slider, 2, 0, 1, 2);
    grid->addWidget(m_grain->edit, 2, 2);
    m_woods = new QComboBox(this);
    m_woods->setObjectName("1158");
    grid->addWidget(new QLabel("Wood Type", this), 3, 0);
    grid->addWidget(m_woods, 3, 1, 1, 2);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_grain->changed = [this](int v) { m_Wood.m_iGrainWidth = v; };
    connect(buttons, &QDialogButtonBox::accepted, this, &CWoodDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CWoodDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CWoodDlg::OnInitDialog()
{
    m_grain->Set(m_Wood.m_iGrainWidth);
    // Clearing first keeps a second exec from listing the woods twice.
    m_woods->clear();
    // The list ends at the first null name, and the row number is the wood type, so the order of
    // the names is part of the record's meaning.
    for (int i = 0; const char* name = GetWoodTypeName(i); ++i)
        m_woods->addItem(QString::fromUtf8(name));
    // Qt selects nothing for an index outside the list; OnOK then turns the resulting -1 into type
    // 0.
    m_woods->setCurrentIndex(m_Wood.m_iWoodType);
    m_bWizard = m_Wood.m_iWizardChooses;
    ApplyWizardRule();
}

void CWoodDlg::OnOK()
{
    // m_bWizard already follows each click, so the box is not read. The record is filled before
    // the check below; if that fails the dialog stays open, and the caller copies nothing until it
    // is accepted.
    m_Wood.m_iWizardChooses = m_bWizard;
    m_Wood.m_iGrainWidth = m_grain->slider->value();
    m_Wood.m_iWoodType = std::max(0, m_woods->currentIndex());
    if (!m_grain->Validate(1, WOOD_MAX_GRAIN))
        return;
    accept();
}
