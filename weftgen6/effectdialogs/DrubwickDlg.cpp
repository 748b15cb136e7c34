/*
 * Builds the Drubwick settings dialog and ties its sliders and edits to the fields of m_Drubwick.
 * The constructor makes and connects the controls, then exec loads the record into them through
 * OnInitDialog, so the caller fills m_Drubwick first. Slider moves, the wizard box and the
 * background group write to the record while the dialog is open. UpdateData carries numbers and
 * texts between the edits and the working members, and OnOK closes the dialog when that reading
 * succeeds.
 */
#include "DrubwickDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CDrubwickDlg::CDrubwickDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Hulvane Drubwick settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help in talking to the \"great\" artist...");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        int slider, edit, maxLength;
    } kRows[] = {{"Drip length (% of diagonal)", 1296, 1297, 12},
                 {"Drip width (% of diagonal)", 1259, 1263, 14},
                 {"Number of Drips", 1260, 1264, 12},
                 {"External margin", 1261, 1265, 12}};
    // A setting takes two grid rows: its label spans both columns, then slider and edit share the
    // next row. The first label lands in row 0 with its controls in row 1, the second in rows 2
    // and 3.
    int row = 0;
    for (const auto& r : kRows) {
        grid->addWidget(new QLabel(r.label, this), row++, 0, 1, 2);
        grid->addWidget(DlgSlider(this, r.slider), row, 0);
        grid->addWidget(DlgEdit(this, r.edit, r.maxLength), row++, 1);
    }
    layout->addLayout(grid);
    m_background = MakeBackgroundGroup(this, &m_Drubwick.m_Background, "&Colors", "Image", "&Select Colors...",
                                       [this] {
                                           Enable();
                                           UpdateData(false);
                                       });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddies keep raw pointers to members and to the slider, which Slider() finds by object
    // name, so the rows above must exist first.
    m_LengthBuddy = {.pVal = &m_Drubwick.m_dDripLength, .min = DRUBWICK_MIN_LENGTH, .max = DRUBWICK_MAX_LENGTH,
                     .pcsBuddy = &m_csLength, .pDlg = this, .pSld = Slider(1296)};
    m_WidthBuddy = {.pVal = &m_Drubwick.m_dDripWidth, .min = DRUBWICK_MIN_WIDTH, .max = DRUBWICK_MAX_WIDTH,
                    .pcsBuddy = &m_csWidth, .pDlg = this, .pSld = Slider(1259), .format = "%6.3f"};
    SetWizardCheck(m_wizard);
    // The slot reads m_bWizard, not the box, so the member must be current by then. Qt runs slots
    // in the order of connection; keep SetWizardCheck ahead of this.
    connect(m_wizard, &QCheckBox::clicked, this, [this] {
        m_Drubwick.m_iWizardChooses = m_bWizard;
        Enable();
    });
    for (int id : {1296, 1259, 1260, 1261})
        connect(Slider(id), &QSlider::valueChanged, this, &CDrubwickDlg::OnSliderMoved);
    connect(Edit(1264), &QLineEdit::editingFinished, this, &CDrubwickDlg::OnKillFocusCount);
    connect(Edit(1265), &QLineEdit::editingFinished, this, &CDrubwickDlg::OnKillFocusMargin);
    connect(Edit(1297), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_LengthBuddy); });
    connect(Edit(1263), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_WidthBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDrubwickDlg::OnOK);
    // Cancel restores nothing: changes already made to m_Drubwick stay in it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CDrubwickDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CDrubwickDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CDrubwickDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CDrubwickDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_LengthBuddy);
    InitDoubleSliderBuddy(m_WidthBuddy);
    {
        // Without the blockers, setting the count slider would run OnSliderMoved, which copies
        // both sliders into the record and so would replace the margin before it is loaded below.
        const QSignalBlocker a(Slider(1260)), b(Slider(1261));
        Slider(1260)->setRange(DRUBWICK_MIN_DRIPS, DRUBWICK_MAX_DRIPS);
        Slider(1260)->setValue(m_Drubwick.m_iDripCount);
        Slider(1261)->setRange(0, DRUBWICK_MAX_MARGIN);
        Slider(1261)->setValue(m_Drubwick.m_iMargin);
    }
    // Taken from the record, not from the sliders: Qt clamps a slider to its range, so the two can
    // differ for a record outside the limits.
    m_iCount = m_Drubwick.m_iDripCount;
    m_iMargin = m_Drubwick.m_iMargin;
    m_bWizard = m_Drubwick.m_iWizardChooses;
    UpdateData(false);
    Enable();
}

void CDrubwickDlg::Enable()
{
    ApplyWizardRule();
    // While the wizard chooses, the designer button stays as ApplyWizardRule left it; otherwise it
    // is enabled just for designed colours.
    if (!m_bWizard)
        m_background.designer->setEnabled(!m_Drubwick.m_Background.m_bUseOriginal);
}

bool CDrubwickDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csLength = Edit(1297)->text();
        m_csWidth = Edit(1263)->text();
        // The && stops at the first refusal, so a bad count leaves the margin unread. The length
        // and width texts are taken over unchecked.
        return ui::ExchangeInt(Edit(1264), m_iCount, true, -1000, 10000, IntRangeMessage()) &&
               ui::ExchangeInt(Edit(1265), m_iMargin, true, -1000, 10000, IntRangeMessage());
    }
    ShowBackgroundChoice(m_background, m_Drubwick.m_Background);
    m_wizard->setChecked(m_bWizard != 0);
    // The cuts match the maximum lengths set in the constructor. setText does not emit
    // editingFinished, so filling the edits does not start the focus handlers.
    Edit(1297)->setText(m_csLength.left(12));
    Edit(1263)->setText(m_csWidth.left(14));
    ui::ExchangeInt(Edit(1264), m_iCount, false, -1000, 10000, IntRangeMessage());
    ui::ExchangeInt(Edit(1265), m_iMargin, false, -1000, 10000, IntRangeMessage());
    return true;
}

// One slot serves four sliders and reads them all, whichever moved.
void CDrubwickDlg::OnSliderMoved()
{
    m_iCount = m_Drubwick.m_iDripCount = Slider(1260)->value();
    m_iMargin = m_Drubwick.m_iMargin = Slider(1261)->value();
    OnDoubleSliderScroll(m_LengthBuddy);
    OnDoubleSliderScroll(m_WidthBuddy);
}

void CDrubwickDlg::OnKillFocusCount()
{
    OnKillFocusSliderIntBuddy(m_iCount, &m_Drubwick.m_iDripCount, this, Slider(1260), DRUBWICK_MIN_DRIPS,
                              DRUBWICK_MAX_DRIPS, false);
}

void CDrubwickDlg::OnKillFocusMargin()
{
    OnKillFocusSliderIntBuddy(m_iMargin, &m_Drubwick.m_iMargin, this, Slider(1261), 0, DRUBWICK_MAX_MARGIN, false);
}

void CDrubwickDlg::OnOK()
{
    if (UpdateData(true))
        accept();
}
