/*
 * Builds the Warp Print dialog: a line count, a line length and a palette whose cells are edited
 * in place. exec() loads m_WarpPrint through OnInitDialog, and the controls then work on that
 * record, the length by way of m_LengthBuddy and its text m_csLength. The wizard's choice is the
 * exception, as it stays in m_bWizard until OnOK stores it. Cancel brings back no earlier values.
 */
#include "WarpPrintDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CWarpPrintDlg::CWarpPrintDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Warp Print Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help warp printing");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_lines = new IntSliderEdit(this, "1387", "1386", WARPPRINT_DIALOG_MIN_LINES, WARPPRINT_MAX_LINES);
    grid->addWidget(new QLabel("Warp Lines", this), 0, 0);
    grid->addWidget(m_lines->slider, 0, 1);
    grid->addWidget(m_lines->edit, 0, 2);
    m_lengthSlider = DlgSlider(this, "1388", 0, 10000);
    m_lengthEdit = DlgEdit(this, "1389", 11);
    grid->addWidget(new QLabel("Line Length (% of diagonal)", this), 1, 0);
    grid->addWidget(m_lengthSlider, 1, 1);
    grid->addWidget(m_lengthEdit, 1, 2);
    layout->addLayout(grid);

    auto* hint = new QLabel("Double click on color to change it", this);
    hint->setObjectName("1391");
    layout->addWidget(hint);
    // The frame is given the record's own colour array, not a separate list, so a colour changed
    // in OnPaletteDoubleClick needs only a repaint to show.
    m_palette = new CPaletteFrame(this, "1390", QSize(160, 120), m_WarpPrint.m_crPalette, WARPPRINT_COLOURS, 4,
                                  [this](int index) { OnPaletteDoubleClick(index); });
    layout->addWidget(m_palette, 0, Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_LengthBuddy = {.pVal = &m_WarpPrint.m_dLineLength, .min = WARPPRINT_MIN_LENGTH, .max = WARPPRINT_MAX_LENGTH,
                     .pcsBuddy = &m_csLength, .pDlg = this, .pSld = m_lengthSlider};
    m_lines->changed = [this](int v) { m_WarpPrint.m_iWarpLines = v; };
    connect(m_lengthSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_LengthBuddy); });
    connect(m_lengthEdit, &QLineEdit::editingFinished, this, &CWarpPrintDlg::OnKillFocusLength);
    connect(check, &QCheckBox::clicked, this, [this, hint] { hint->setEnabled(m_bWizard == 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CWarpPrintDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CWarpPrintDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Carries only the length text, so there is nothing to refuse and the result is true both ways.
// Text on its way to the box is cut to 11 characters, the limit the edit was made with.
bool CWarpPrintDlg::UpdateData(bool save)
{
    if (save)
        m_csLength = m_lengthEdit->text();
    else
        m_lengthEdit->setText(m_csLength.left(11));
    return true;
}

void CWarpPrintDlg::OnInitDialog()
{
    m_bWizard = m_WarpPrint.m_iWizardChooses;
    m_lines->Set(m_WarpPrint.m_iWarpLines);
    InitDoubleSliderBuddy(m_LengthBuddy);
    ApplyWizardRule();
    // The hint has no member of its own and is found by the name given in the constructor. The two
    // names must match, since a failed search gives null and the result is used at once.
    findChild<QWidget*>("1391")->setEnabled(m_bWizard == 0);
    // Comes after InitDoubleSliderBuddy so that the edit shows the text for the length just
    // loaded.
    UpdateData(false);
}

void CWarpPrintDlg::OnKillFocusLength()
{
    OnKillFocusDoubleSliderBuddy(m_LengthBuddy);
}

void CWarpPrintDlg::OnPaletteDoubleClick(int index)
{
    // While the wizard chooses, the colours are its own.
    if (m_bWizard || index < 0 || index >= WARPPRINT_COLOURS)
        return;
    if (ChooseColorDlg(m_WarpPrint.m_crPalette[index], this))
        update();
}

void CWarpPrintDlg::OnOK()
{
    m_WarpPrint.m_iWizardChooses = m_bWizard;
    m_WarpPrint.m_iWarpLines = m_lines->Value();
    // A refused count returns before accept(), which keeps the dialog open for another try.
    if (!m_lines->Validate(0, WARPPRINT_MAX_LINES))
        return;
    accept();
}
