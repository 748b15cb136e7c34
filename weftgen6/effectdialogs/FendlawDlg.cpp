/*
 * Builds the Fendlaw dialog over the record m_Fendlaw, which the caller fills before exec().
 * OnInitDialog loads the controls from the record, and from then on the tile count, the border
 * switch and the colour buttons work on the record directly. OnOK therefore only checks the tile
 * count and stores it with the wizard flag. The direct changes are not undone on cancel.
 */
#include "FendlawDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CFendlawDlg::CFendlawDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Fendlaw settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help in talking to the great artist...");
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_tiles = new IntSliderEdit(this, "1292", "1291", FENDLAW_MIN_TILES, FENDLAW_MAX_TILES);
    grid->addWidget(new QLabel("Number of tiles (x-wise)", this), 0, 0);
    grid->addWidget(m_tiles->slider, 0, 1);
    grid->addWidget(m_tiles->edit, 0, 2);
    layout->addLayout(grid);
    m_bordered = new QCheckBox("Bordered Rectangles", this);
    m_bordered->setObjectName("1007");
    layout->addWidget(m_bordered);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    // Each button is handed the address of its colour in the record, so the colours need no
    // loading or storing step elsewhere.
    AddColourButton(colourLayout, this, "Border Color", "1294", "1295", &m_Fendlaw.m_crBorder);
    AddColourButton(colourLayout, this, "Color 2", "1296", "1297", &m_Fendlaw.m_crPalette[0]);
    AddColourButton(colourLayout, this, "Color 1", "1298", "1299", &m_Fendlaw.m_crPalette[1]);
    AddColourButton(colourLayout, this, "Color 3", "1300", "1301", &m_Fendlaw.m_crPalette[2]);
    AddColourButton(colourLayout, this, "Color 4", "1302", "1303", &m_Fendlaw.m_crPalette[3]);
    AddColourButton(colourLayout, this, "Color 5", "1304", "1305", &m_Fendlaw.m_crPalette[4]);
    layout->addWidget(colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_tiles->changed = [this](int v) { m_Fendlaw.m_iTiles = v; };
    // Reacts to clicks only, so setChecked in OnInitDialog does not write back.
    connect(m_bordered, &QCheckBox::clicked, this, [this](bool on) { m_Fendlaw.m_bBordered = on ? 1 : 0; });
    connect(buttons, &QDialogButtonBox::accepted, this, &CFendlawDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFendlawDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Must run before the dialog is shown; exec() sees to that. The wizard flag is loaded first and
// its rule applied last, once the controls hold their values.
void CFendlawDlg::OnInitDialog()
{
    m_bWizard = m_Fendlaw.m_iWizardChooses;
    m_tiles->Set(m_Fendlaw.m_iTiles);
    m_bordered->setChecked(m_Fendlaw.m_bBordered != 0);
    ApplyWizardRule();
}

void CFendlawDlg::OnOK()
{
    // A failed check keeps the dialog open and leaves the stored wizard flag as it was.
    if (!m_tiles->Validate(0, 1000))
        return;
    m_Fendlaw.m_iWizardChooses = m_bWizard;
    m_Fendlaw.m_iTiles = m_tiles->Value();
    accept();
}
