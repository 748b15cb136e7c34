/*
 * Edits a Welkrin record through two slider and edit pairs, three colour buttons and the wizard
 * box. Sliders and edits are looked up by their numeric object names. The two counts also exist as
 * working values, which UpdateData moves to and from the edits; a slider move writes the working
 * values and the record together. The record must be assigned before exec, because OnInitDialog
 * loads everything from it.
 */
#include "WelkrinDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CWelkrinDlg::CWelkrinDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Thurlen Welkrin Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with Thurlen Welkrin painting");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Number of Signs", this), 0, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1425), 1, 0);
    grid->addWidget(DlgEdit(this, 1424), 1, 1);
    grid->addWidget(new QLabel("Area Percent", this), 2, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1258), 3, 0);
    grid->addWidget(DlgEdit(this, 1261), 3, 1);
    layout->addLayout(grid);
    auto* colours = new QHBoxLayout;
    // Each button gets the address of its colour inside m_Welkrin. Assigning a whole record later
    // keeps these addresses valid, so the buttons see the caller's colours.
    AddColourButton(this, colours, "&Signs", 1117, 1124, &m_Welkrin.m_crSign);
    AddColourButton(this, colours, "Background &1", 1422, 1426, &m_Welkrin.m_crColor1);
    AddColourButton(this, colours, "Background &2", 1123, 1122, &m_Welkrin.m_crColor2);
    layout->addLayout(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    // Both sliders share one handler, which reads both positions. The lookups work only because
    // the controls were created above.
    connect(Slider(1425), &QSlider::valueChanged, this, &CWelkrinDlg::OnSliderMoved);
    connect(Slider(1258), &QSlider::valueChanged, this, &CWelkrinDlg::OnSliderMoved);
    connect(Edit(1424), &QLineEdit::editingFinished, this, [this] {
        OnKillFocusSliderUIntBuddy(m_uSigns, &m_Welkrin.m_uSigns, this, Slider(1425), 0, WELKRIN_MAX_SIGNS, false);
    });
    connect(Edit(1261), &QLineEdit::editingFinished, this, [this] {
        OnKillFocusSliderUIntBuddy(m_uArea, &m_Welkrin.m_uAreaPercent, this, Slider(1258), WELKRIN_MIN_AREA,
                                   WELKRIN_MAX_AREA, false);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CWelkrinDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CWelkrinDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The name is the id in decimal. Callers use the result unchecked, so the id must belong to a
// slider the constructor made.
QSlider* CWelkrinDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CWelkrinDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CWelkrinDlg::OnInitDialog()
{
    m_bWizard = m_Welkrin.m_iWizardChooses;
    m_uArea = m_Welkrin.m_uAreaPercent;
    m_uSigns = m_Welkrin.m_uSigns;
    {
        // Without the blockers, setting up the area slider would run OnSliderMoved, which would
        // store the sign slider's position, not yet loaded, over m_uSigns and the record.
        const QSignalBlocker a(Slider(1258)), b(Slider(1425));
        Slider(1258)->setRange(int(WELKRIN_MIN_AREA), int(WELKRIN_MAX_AREA));
        // The limit is applied while the value is still unsigned, since a huge one could turn
        // negative as an int. Only the slider is limited here; the working value keeps the
        // record's number.
        Slider(1258)->setValue(int(std::min(m_uArea, WELKRIN_MAX_AREA)));
        Slider(1425)->setRange(0, int(WELKRIN_MAX_SIGNS));
        Slider(1425)->setValue(int(std::min(m_uSigns, WELKRIN_MAX_SIGNS)));
    }
    UpdateData(false);
    ApplyWizardRule();
}

bool CWelkrinDlg::UpdateData(bool save)
{
    // The caps match the upper limits passed to ExchangeInt, so 12000 signs are shown as 10000.
    int signs = int(std::min(m_uSigns, 10000u)), area = int(std::min(m_uArea, 1000u));
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        if (!ui::ExchangeInt(Edit(1424), signs, true, 0, 10000, IntRangeMessage()) ||
            !ui::ExchangeInt(Edit(1261), area, true, 0, 1000, IntRangeMessage()))
            return false;
        // Both numbers are read into locals and stored only after both pass, so a bad area leaves
        // m_uSigns as it was. The wizard value has already been taken by then.
        m_uSigns = unsigned(signs);
        m_uArea = unsigned(area);
        return true;
    }
    // setChecked does not emit clicked, so showing the value does not invert it through
    // OnWizardClicked.
    m_wizard->setChecked(m_bWizard != 0);
    ui::ExchangeInt(Edit(1424), signs, false, 0, 10000, IntRangeMessage());
    ui::ExchangeInt(Edit(1261), area, false, 0, 1000, IntRangeMessage());
    return true;
}

void CWelkrinDlg::OnSliderMoved()
{
    // A move of either slider stores both positions, so a record value beyond a slider's range is
    // replaced by the limited one at the first move.
    m_uSigns = m_Welkrin.m_uSigns = unsigned(Slider(1425)->value());
    m_uArea = m_Welkrin.m_uAreaPercent = unsigned(Slider(1258)->value());
    UpdateData(false);
}

void CWelkrinDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_Welkrin.m_iWizardChooses = m_bWizard;
    accept();
}
