/*
 * Edits the pearls record in place: the count, area and size controls work on fields of m_Pearls
 * while the dialog is open, and the wizard box writes its flag when clicked. exec loads the
 * controls from the record first, then runs the modal loop. OK checks the two integer edits and
 * closes. Cancel closes without putting old values back, so a caller has to go by the result of
 * exec.
 */
#include "PearlsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CPearlsDlg::CPearlsDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Pearls on Silk");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on throwing pearls around");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);
    auto* grid = new QGridLayout;
    m_count = new IntSliderEdit(this, "1193", "1192", 0, PEARLS_MAX_COUNT);
    m_area = new IntSliderEdit(this, "1261", "1258", PEARLS_MIN_AREA, PEARLS_MAX_AREA);
    QSlider* sizeSlider = DlgSlider(this, "1180", 0, 10000);
    m_sizeEdit = DlgEdit(this, "1181", 12);
    const struct {
        const char* label;
        QWidget* slider;
        QWidget* edit;
    } rows[3] = {{"Number of pearls", m_count->slider, m_count->edit},
                 {"Area covered", m_area->slider, m_area->edit},
                 {"Pearl size", sizeSlider, m_sizeEdit}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r].label, this), r, 0);
        grid->addWidget(rows[r].slider, r, 1);
        grid->addWidget(rows[r].edit, r, 2);
    }
    layout->addLayout(grid);
    // Ties the slider, the text m_csSize and the record's size together by address; they all
    // belong to this dialog, so the pointers last as long as it does.
    m_size = {.pVal = &m_Pearls.m_dSize, .min = PEARLS_MIN_SIZE, .max = PEARLS_MAX_SIZE, .pcsBuddy = &m_csSize,
              .pDlg = this, .pSld = sizeSlider};
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(check, &QCheckBox::clicked, this, &CPearlsDlg::OnWizard);
    m_count->changed = [this](int v) { m_Pearls.m_iPearls = v; };
    m_area->changed = [this](int v) { m_Pearls.m_iAreaCovered = v; };
    connect(sizeSlider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_size); });
    connect(m_sizeEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_size); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPearlsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CPearlsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CPearlsDlg::OnInitDialog()
{
    m_bWizard = m_Pearls.m_iWizardChooses;
    m_count->Set(m_Pearls.m_iPearls);
    m_area->Set(m_Pearls.m_iAreaCovered);
    // Goes before UpdateData(false), which only copies m_csSize into the edit and so needs the
    // text for the loaded size to be there already.
    InitDoubleSliderBuddy(m_size);
    UpdateData(false);
    ApplyWizardRule();
}

bool CPearlsDlg::UpdateData(bool save)
{
    // Both directions keep at most 12 characters: "0.123456789012" becomes "0.1234567890". No
    // number is parsed here, so m_dSize stays as it is.
    if (save)
        m_csSize = m_sizeEdit->text().left(12);
    else
        m_sizeEdit->setText(m_csSize.left(12));
    return true;
}

// The box writes the record's flag at once.
void CPearlsDlg::OnWizard()
{
    // Takes m_bWizard, not the box's state, so the member has to be current before this slot runs.
    m_Pearls.m_iWizardChooses = m_bWizard;
    ApplyWizardRule();
}

void CPearlsDlg::OnOK()
{
    if (!m_count->Validate(0, 10000) || !m_area->Validate(0, 100))
        return;
    UpdateData(true);
    accept();
}
