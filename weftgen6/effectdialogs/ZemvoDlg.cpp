/*
 * Edits a Zemvo record: a whole stroke count and a fractional colour freedom, each with a slider
 * and an edit, plus the wizard flag. Working members stand between the controls and the record.
 * OnInitDialog loads them, slider moves change them, UpdateData exchanges them with the edits, and
 * OnOK stores them. The freedom value goes through a SliderBuddy that ties number, text and slider
 * together.
 */
#include "ZemvoDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CZemvoDlg::CZemvoDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Zemvo Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    m_strokesSlider = DlgSlider(this, 1167);
    m_strokesEdit = DlgEdit(this, 1168);
    m_freedomSlider = DlgSlider(this, 1169);
    m_freedomEdit = DlgEdit(this, 1170, 8);
    grid->addWidget(new QLabel("Number of strokes (width)", this), 0, 0, 1, 2);
    grid->addWidget(m_strokesSlider, 1, 0);
    grid->addWidget(m_strokesEdit, 1, 1);
    grid->addWidget(new QLabel("Zemvo Color Freedom", this), 2, 0, 1, 2);
    grid->addWidget(m_freedomSlider, 3, 0);
    grid->addWidget(m_freedomEdit, 3, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddy points at members of this dialog and at the freedom slider, so the slider must
    // exist by now. It has to be filled before a handler uses it.
    m_FreedomBuddy = {.pVal = &m_dFreedom, .min = ZEMVO_MIN_FREEDOM, .max = ZEMVO_MAX_FREEDOM,
                      .pcsBuddy = &m_csFreedom, .pDlg = this, .pSld = m_freedomSlider};
    SetWizardCheck(m_wizard);
    connect(m_strokesSlider, &QSlider::valueChanged, this, &CZemvoDlg::OnSliderMoved);
    connect(m_freedomSlider, &QSlider::valueChanged, this, &CZemvoDlg::OnSliderMoved);
    connect(m_strokesEdit, &QLineEdit::editingFinished, this, &CZemvoDlg::OnKillFocusStrokes);
    connect(m_freedomEdit, &QLineEdit::editingFinished, this, &CZemvoDlg::OnKillFocusFreedom);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZemvoDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CZemvoDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CZemvoDlg::OnInitDialog()
{
    m_dFreedom = m_Zemvo.m_dColorFreedom;
    m_bWizard = m_Zemvo.m_iWizardChooses;
    m_iStrokes = m_Zemvo.m_iStrokesAcross;
    {
        // A signal from the stroke slider would run OnSliderMoved, which handles the freedom
        // slider too, before its buddy has been initialised.
        const QSignalBlocker block(m_strokesSlider);
        m_strokesSlider->setRange(ZEMVO_MIN_STROKES, ZEMVO_MAX_STROKES);
        m_strokesSlider->setValue(m_iStrokes);
    }
    // This comes before UpdateData, which shows m_csFreedom: on the first exec that text is still
    // empty at this point.
    InitDoubleSliderBuddy(m_FreedomBuddy);
    ApplyWizardRule();
    UpdateData(false);
}

bool CZemvoDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csFreedom = m_freedomEdit->text();
        // The freedom text is taken as it stands; only the stroke count is checked here. Its
        // limits of 10 and 10000 are given apart from the slider's constants.
        return ui::ExchangeInt(m_strokesEdit, m_iStrokes, true, 10, 10000, IntRangeMessage());
    }
    m_wizard->setChecked(m_bWizard != 0);
    ui::ExchangeInt(m_strokesEdit, m_iStrokes, false, 10, 10000, IntRangeMessage());
    // The text is cut to the eight characters the edit was created for, so 12.3456789 would show
    // as 12.34567.
    m_freedomEdit->setText(m_csFreedom.left(8));
    return true;
}

void CZemvoDlg::OnSliderMoved()
{
    // Either slider's move refreshes both values. Only the working members change; this method
    // leaves the record to OnOK.
    m_iStrokes = m_strokesSlider->value();
    OnDoubleSliderScroll(m_FreedomBuddy);
    UpdateData(false);
}

void CZemvoDlg::OnKillFocusStrokes()
{
    // The helper receives both the working count and the record's field, with the same limits as
    // the slider.
    OnKillFocusSliderIntBuddy(m_iStrokes, &m_Zemvo.m_iStrokesAcross, this, m_strokesSlider, ZEMVO_MIN_STROKES,
                              ZEMVO_MAX_STROKES, false);
}

void CZemvoDlg::OnKillFocusFreedom()
{
    OnKillFocusDoubleSliderBuddy(m_FreedomBuddy);
}

void CZemvoDlg::OnOK()
{
    // A rejected stroke count keeps the dialog open before any of the three fields below is
    // stored.
    if (!UpdateData(true))
        return;
    m_Zemvo.m_iWizardChooses = m_bWizard;
    m_Zemvo.m_iStrokesAcross = m_iStrokes;
    m_Zemvo.m_dColorFreedom = m_dFreedom;
    accept();
}
