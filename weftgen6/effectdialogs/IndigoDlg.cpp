/*
 * Edits m_Indigo through two kinds of slider and edit pairs. Dot size and colour variation go
 * through SliderBuddy objects bound straight to the record, while the three integer settings are
 * table driven: each IntRow names its controls, its limits and its record field, and keeps the
 * current value between slider, edit and record. UpdateData moves both kinds to and from the
 * edits. exec() loads everything from the record, and OnOK stores the integers only after all of
 * them have passed their check.
 */
#include "IndigoDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// Each row lists the edit id before the slider id, as IntRow declares them; swapping the two would
// make the lookups by id and widget type find nothing.
CIndigoDlg::CIndigoDlg(QWidget* parent)
    : CXformDlg(parent),
      m_ints{{1404, 1405, INDIGO_MIN_LINE_DENSITY, INDIGO_MAX_LINE_DENSITY, &IndigoParams::m_iLineDensity},
             {1402, 1403, INDIGO_MIN_DENSITY, INDIGO_MAX_DENSITY, &IndigoParams::m_iBackgroundDensity},
             {1327, 1328, 0, 255, &IndigoParams::m_iBackgroundLevel}}
{
    setWindowTitle("Indigo Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with Indigo Dye Printing");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);
    auto* colours = new QGroupBox("Colors", this);
    auto* coloursLayout = new QHBoxLayout(colours);
    AddColourButton(this, coloursLayout, "&Background...", 1398, 1400, &m_Indigo.m_crBackground);
    AddColourButton(this, coloursLayout, "&Decoration...", 1399, 1401, &m_Indigo.m_crDecoration);
    layout->addWidget(colours);
    auto* grid = new QGridLayout;
    // Builds one labelled line of the grid. The controls it creates are found by id further down,
    // so these calls have to come before any use of Slider() or Edit().
    const auto row = [&](int r, const char* label, int edit, int slider) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(DlgSlider(this, slider), r, 1);
        grid->addWidget(DlgEdit(this, edit, 11), r, 2);
    };
    row(0, "Background Level", 1327, 1328);
    grid->addWidget(new QLabel("Background Pattern", this), 1, 0);
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName("1406");
    grid->addWidget(m_pattern, 1, 1, 1, 2);
    row(2, "Color Variation", 1323, 1324);
    row(3, "Dot Size", 1325, 1326);
    row(4, "Background \"Density\"", 1402, 1403);
    row(5, "\"Line\" Density", 1404, 1405);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    Slider(1324)->setRange(0, 10000);
    Slider(1326)->setRange(0, 10000);
    m_dot = {.pVal = &m_Indigo.m_dDotSize, .min = INDIGO_MIN_DOT, .max = INDIGO_MAX_DOT, .pcsBuddy = &m_dotText,
             .pDlg = this, .pSld = Slider(1326), .format = "%6.3f"};
    m_variation = {.pVal = &m_Indigo.m_dColorVariation, .min = 0.0, .max = INDIGO_MAX_VARIATION,
                   .pcsBuddy = &m_variationText, .pDlg = this, .pSld = Slider(1324), .format = "%6.3f"};
    SetWizardCheck(wizard);
    connect(Slider(1326), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_dot); });
    connect(Slider(1324), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_variation); });
    connect(Edit(1325), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_dot); });
    connect(Edit(1323), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_variation); });
    // The handlers below capture r by reference. That holds because r is an element of the member
    // array m_ints, which lives as long as the dialog and never moves within it.
    for (IntRow& r : m_ints) {
        r.value = 0;
        // Set before the connect, since setRange can move the slider into range and would
        // otherwise trigger the handler during construction.
        Slider(r.slider)->setRange(r.min, r.max);
        connect(Slider(r.slider), &QSlider::valueChanged, this, [this, &r](int v) {
            r.value = unsigned(v);
            UpdateData(false);
        });
        connect(Edit(r.edit), &QLineEdit::editingFinished, this, [this, &r] {
            // The helper works on an unsigned while the record holds an int32_t, so the field goes
            // through a local: -5 enters as 0, and whatever the helper leaves there is copied
            // back.
            unsigned field = unsigned(std::max(0, int(m_Indigo.*r.field)));
            OnKillFocusSliderUIntBuddy(r.value, &field, this, Slider(r.slider), unsigned(r.min), unsigned(r.max),
                                       false);
            m_Indigo.*r.field = int32_t(field);
        });
    }
    // Fires on changes made by code as well as by the user, which is why OnInitDialog blocks it
    // while filling the list.
    connect(m_pattern, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) {
            AlertBox("Could not get string selection");
            return;
        }
        m_Indigo.m_iBackgroundPattern = GetIndDecTypeFromDesc(m_pattern->itemText(index).toLatin1().constData());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CIndigoDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CIndigoDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CIndigoDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CIndigoDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

// Saving stops at the first integer edit that fails, with the rows before it already stored in
// their value members but not in the record. The two decimal texts are copied without being
// parsed.
bool CIndigoDlg::UpdateData(bool save)
{
    if (save) {
        m_dotText = Edit(1325)->text();
        m_variationText = Edit(1323)->text();
        for (IntRow& r : m_ints) {
            int v = int(std::min(r.value, 1000u));
            if (!ui::ExchangeInt(Edit(r.edit), v, true, 0, 1000, IntRangeMessage()))
                return false;
            r.value = unsigned(v);
        }
        return true;
    }
    Edit(1325)->setText(m_dotText.left(11));
    Edit(1323)->setText(m_variationText.left(11));
    for (IntRow& r : m_ints) {
        // Capped to the range the exchange works with, so a value of 2500 is shown as 1000.
        int v = int(std::min(r.value, 1000u));
        ui::ExchangeInt(Edit(r.edit), v, false, 0, 1000, IntRangeMessage());
    }
    return true;
}

void CIndigoDlg::OnInitDialog()
{
    m_bWizard = m_Indigo.m_iWizardChooses;
    InitDoubleSliderBuddy(m_dot);
    InitDoubleSliderBuddy(m_variation);
    for (IntRow& r : m_ints) {
        const QSignalBlocker block(Slider(r.slider));
        // Slider and edit may differ after loading: a background level of 300 puts the slider at
        // 255, while r.value keeps 300 for the edit to show. Only negative values are raised, to
        // 0.
        Slider(r.slider)->setValue(std::clamp(int(m_Indigo.*r.field), r.min, r.max));
        r.value = unsigned(std::max(0, int(m_Indigo.*r.field)));
    }
    {
        // The first addItem on an empty list selects index 0, so without the blocker the record's
        // pattern would be overwritten before it is read below. On a second exec(), clear() would
        // also report index -1 and raise the alert.
        const QSignalBlocker block(m_pattern);
        m_pattern->clear();
        for (int kind = 0; kind < 4; ++kind)
            m_pattern->addItem(GetIndDecTypeDesc(kind));
        // findText gives -1 for an unknown pattern, which leaves the list with no selection and
        // the record unchanged.
        m_pattern->setCurrentIndex(m_pattern->findText(GetIndDecTypeDesc(m_Indigo.m_iBackgroundPattern)));
    }
    ApplyWizardRule();
    UpdateData(false);
}

void CIndigoDlg::OnOK()
{
    // A failed check keeps the dialog open, and none of the steps below run, so the three integers
    // are stored together or not at all.
    if (!UpdateData(true))
        return;
    m_Indigo.m_iWizardChooses = m_bWizard;
    for (const IntRow& r : m_ints)
        m_Indigo.*r.field = int32_t(r.value);
    accept();
}
