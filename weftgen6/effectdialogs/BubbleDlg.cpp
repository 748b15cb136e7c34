/*
 * Shows a bubble record and lets the user change it, either in detail or by leaving the choice to
 * the wizard. Most controls work on m_Bubble through pointers or handlers, but the count and the
 * wizard flag are held in m_iCount and m_bWizard and stored by OnOK. UpdateData(false) is the
 * common redisplay: it sets the radio buttons, the background choice, the enabling and the edits.
 * The record must be in place before exec, which loads the controls from it.
 */
#include "BubbleDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The side buttons take the ids 1100 to 1108, this base plus the side number.
constexpr int kFirstSide = 1100;
} // namespace

CBubbleDlg::CBubbleDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Bubble Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on blowing bubbles");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);

    auto* sizes = new QGridLayout;
    m_countSlider = DlgSlider(this, 1147);
    m_countEdit = DlgEdit(this, 1148);
    m_sizeSlider = DlgSlider(this, 1149);
    m_sizeEdit = DlgEdit(this, 1150);
    sizes->addWidget(new QLabel("# Bubbles", this), 0, 0);
    sizes->addWidget(m_countSlider, 0, 1);
    sizes->addWidget(m_countEdit, 0, 2);
    sizes->addWidget(new QLabel("Size (% of x)", this), 1, 0);
    sizes->addWidget(m_sizeSlider, 1, 1);
    sizes->addWidget(m_sizeEdit, 1, 2);
    layout->addLayout(sizes);
    auto* colour = new QHBoxLayout;
    AddColourButton(this, colour, "Bubble color:", 1131, 1013, &m_Bubble.m_crBubble);
    colour->addStretch(1);
    layout->addLayout(colour);

    auto* lighting = new QGroupBox("High Lighting", this);
    auto* lightingLayout = new QHBoxLayout(lighting);
    auto* sideGrid = new QGridLayout;
    auto* sides = new QButtonGroup(this);
    // The sides as they lie round a bubble, "Off" in the middle.
    const struct {
        int side, row, column;
        const char* text;
    } kSides[] = {{1, 0, 0, ""}, {2, 0, 1, "Top"}, {3, 0, 2, ""},     {8, 1, 0, ""},  {0, 1, 1, "Off"},
                  {4, 1, 2, ""}, {7, 2, 0, ""},    {6, 2, 1, "Bot."}, {5, 2, 2, ""}};
    for (const auto& s : kSides) {
        QRadioButton* r = DlgRadioButton(lighting, s.text, kFirstSide + s.side);
        // The group id is the bare side, so idClicked delivers a value fit for m_iHilitePos. The
        // button at the lower right is side 5 in the group and 1105 as a control.
        sides->addButton(r, s.side);
        sideGrid->addWidget(r, s.row, s.column);
    }
    lightingLayout->addLayout(sideGrid);
    auto* hilite = new QVBoxLayout;
    AddColourButton(this, hilite, "High Light Color", 1035, 1036, &m_Bubble.m_crHilite);
    lightingLayout->addLayout(hilite);
    layout->addWidget(lighting);

    // The callback redisplays the record, so the designer button's enabling can follow
    // m_bUseOriginal.
    m_background = MakeBackgroundGroup(this, &m_Bubble.m_Background, "Colored", "Image", "Select",
                                       [this] { UpdateData(false); });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    m_SizeBuddy = {.pVal = &m_Bubble.m_dSize, .min = BUBBLE_MIN_SIZE, .max = BUBBLE_MAX_SIZE,
                   .pcsBuddy = &m_csSize, .pDlg = this, .pSld = m_sizeSlider};
    SetWizardCheck(m_wizard);
    // Connected after SetWizardCheck because Qt runs a signal's slots in the order they were
    // connected, and Enable reads m_bWizard.
    connect(m_wizard, &QCheckBox::clicked, this, &CBubbleDlg::Enable);
    connect(m_countSlider, &QSlider::valueChanged, this, &CBubbleDlg::OnSliderMoved);
    connect(m_sizeSlider, &QSlider::valueChanged, this, &CBubbleDlg::OnSliderMoved);
    connect(m_countEdit, &QLineEdit::editingFinished, this, &CBubbleDlg::OnKillFocusCount);
    connect(m_sizeEdit, &QLineEdit::editingFinished, this, &CBubbleDlg::OnKillFocusSize);
    // idClicked comes from the user's clicks and not from code that checks a button, so the
    // redisplay in UpdateData does not call the handler again.
    connect(sides, &QButtonGroup::idClicked, this, &CBubbleDlg::OnHilitePosition);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBubbleDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CBubbleDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Looks the control up by its id written as the object name, "1035" for 1035. The result is null
// if no button has that name.
QAbstractButton* CBubbleDlg::Button(int id) const
{
    return findChild<QAbstractButton*>(QString::number(id));
}

void CBubbleDlg::OnInitDialog()
{
    m_bWizard = m_Bubble.m_iWizardChooses;
    m_iCount = m_Bubble.m_iNumBubbles;
    {
        // Without the blocker, setRange or setValue could run OnSliderMoved, which also handles
        // the size slider, before that slider has been set from the record. It would also replace
        // m_iCount by the slider's clamped value.
        const QSignalBlocker block(m_countSlider);
        m_countSlider->setRange(BUBBLE_MIN_COUNT, BUBBLE_MAX_COUNT);
        m_countSlider->setValue(m_Bubble.m_iNumBubbles);
    }
    InitDoubleSliderBuddy(m_SizeBuddy);
    UpdateData(false);
}

void CBubbleDlg::Enable()
{
    // The general rule goes first and the two finer ones after it, so that they have the last
    // word. With the wizard choosing they are skipped.
    ApplyWizardRule();
    if (m_bWizard)
        return;
    // Side 0 is "Off", where a highlight colour has no use.
    Button(1035)->setEnabled(m_Bubble.m_iHilitePos != 0);
    m_background.designer->setEnabled(!m_Bubble.m_Background.m_bUseOriginal);
}

bool CBubbleDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csSize = m_sizeEdit->text();
        // The typed count must lie between 10 and 60000, limits separate from the slider's
        // BUBBLE_MIN_COUNT and BUBBLE_MAX_COUNT. Its result is the whole method's result and
        // decides whether OnOK goes on.
        return ui::ExchangeInt(m_countEdit, m_iCount, true, 10, 60000, IntRangeMessage());
    }
    // Side 3 checks 1103. The sum is made in 64 bits so that a huge side in the record can't
    // overflow it.
    CheckRadioButton(this, kFirstSide, kFirstSide + 8, kFirstSide + int64_t(m_Bubble.m_iHilitePos));
    ShowBackgroundChoice(m_background, m_Bubble.m_Background);
    Enable();
    ui::ExchangeInt(m_countEdit, m_iCount, false, 10, 60000, IntRangeMessage());
    m_sizeEdit->setText(m_csSize.left(12));
    return true;
}

// Serves both sliders, so it takes over both positions whichever one moved. The count goes to
// m_iCount and not to the record.
void CBubbleDlg::OnSliderMoved()
{
    m_iCount = m_countSlider->value();
    OnDoubleSliderScroll(m_SizeBuddy);
    UpdateData(false);
}

void CBubbleDlg::OnKillFocusCount()
{
    OnKillFocusSliderIntBuddy(m_iCount, &m_Bubble.m_iNumBubbles, this, m_countSlider, BUBBLE_MIN_COUNT,
                              BUBBLE_MAX_COUNT, false);
}

void CBubbleDlg::OnKillFocusSize()
{
    OnKillFocusDoubleSliderBuddy(m_SizeBuddy);
}

void CBubbleDlg::OnHilitePosition(int position)
{
    m_Bubble.m_iHilitePos = position;
    // The redisplay also runs Enable, which greys the highlight colour when the side becomes 0.
    UpdateData(false);
}

void CBubbleDlg::OnOK()
{
    // A failed check leaves the dialog open and skips both stores below.
    if (!UpdateData(true))
        return;
    m_Bubble.m_iWizardChooses = m_bWizard;
    m_Bubble.m_iNumBubbles = m_iCount;
    accept();
}
