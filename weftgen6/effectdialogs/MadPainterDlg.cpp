/*
 * Edits m_MadPainter mostly through working copies: the stroke count, width, length and madness
 * are loaded into members by OnInitDialog, changed there by the controls, and stored by OnOK. The
 * background is the exception, since its group of controls gets a pointer to the record itself.
 * Slider moves all arrive in OnSliderMoved, finished edits have a handler per field, and
 * UpdateData moves the members to and from the edits. The members have to be loaded before the
 * buddies are initialised, because the buddies point at them.
 */
#include "MadPainterDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CMadPainterDlg::CMadPainterDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Mad Painter Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with a mad painter");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    // The length limits match the cuts made in UpdateData: 12 characters for the first three
    // edits, of which the decimal ones are cut there, and 10 for madness.
    const struct {
        const char* label;
        int slider, edit, maxLength;
    } kRows[] = {{"Number of brush strokes", 1167, 1168, 12},
                 {"Average stroke width (% x dim.)", 1169, 1170, 12},
                 {"Average stroke length (% x dim.)", 1173, 1174, 12},
                 {"Madness of painter", 1171, 1172, 10}};
    int row = 0;
    for (const auto& r : kRows) {
        grid->addWidget(new QLabel(r.label, this), row++, 0, 1, 2);
        grid->addWidget(DlgSlider(this, r.slider), row, 0);
        grid->addWidget(DlgEdit(this, r.edit, r.maxLength), row++, 1);
    }
    layout->addLayout(grid);
    m_background = MakeBackgroundGroup(this, &m_MadPainter.m_Background, "Colors", "Image", "Select colors...",
                                       [this] {
                                           // After a change of background, Enable settles whether
                                           // the designer button is usable, and UpdateData(false)
                                           // then shows the choice.
                                           Enable();
                                           UpdateData(false);
                                       });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // pVal points at the dialog's own copies, not at the record, so width, length and madness
    // reach m_MadPainter only through OnOK.
    m_WidthBuddy = {.pVal = &m_dWidth, .min = MADPAINTER_MIN_WIDTH, .max = MADPAINTER_MAX_WIDTH,
                    .pcsBuddy = &m_csWidth, .pDlg = this, .pSld = Slider(1169)};
    m_LengthBuddy = {.pVal = &m_dLength, .min = MADPAINTER_MIN_LENGTH, .max = MADPAINTER_MAX_LENGTH,
                     .pcsBuddy = &m_csLength, .pDlg = this, .pSld = Slider(1173)};
    m_MadnessBuddy = {.pVal = &m_dMadness, .min = MADPAINTER_MIN_MADNESS, .max = MADPAINTER_MAX_MADNESS,
                      .pcsBuddy = &m_csMadness, .pDlg = this, .pSld = Slider(1171)};
    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CMadPainterDlg::Enable);
    // The four sliders share one slot, which takes no id and so has to read them all.
    for (int id : {1167, 1169, 1171, 1173})
        connect(Slider(id), &QSlider::valueChanged, this, &CMadPainterDlg::OnSliderMoved);
    connect(Edit(1168), &QLineEdit::editingFinished, this, &CMadPainterDlg::OnKillFocusStrokes);
    connect(Edit(1170), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_WidthBuddy); });
    connect(Edit(1172), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_MadnessBuddy); });
    connect(Edit(1174), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_LengthBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CMadPainterDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CMadPainterDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CMadPainterDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CMadPainterDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CMadPainterDlg::OnInitDialog()
{
    m_bWizard = m_MadPainter.m_iWizardChooses;
    m_iStrokes = m_MadPainter.m_iStrokes;
    m_dWidth = m_MadPainter.m_dStrokeWidth;
    m_dLength = m_MadPainter.m_dStrokeLength;
    m_dMadness = m_MadPainter.m_dMadness;
    {
        // Setting the range or value would otherwise run OnSliderMoved, which handles all four
        // sliders, while the three decimal ones have not yet been given the values just loaded.
        const QSignalBlocker block(Slider(1167));
        Slider(1167)->setRange(MADPAINTER_MIN_STROKES, MADPAINTER_MAX_STROKES);
        Slider(1167)->setValue(m_iStrokes);
    }
    InitDoubleSliderBuddy(m_WidthBuddy);
    InitDoubleSliderBuddy(m_LengthBuddy);
    InitDoubleSliderBuddy(m_MadnessBuddy);
    Enable();
    UpdateData(false);
}

void CMadPainterDlg::Enable()
{
    ApplyWizardRule();
    // The button opens the colour designer, which has a use only when the original image is not
    // the background. The test follows ApplyWizardRule so that it has the last word outside wizard
    // mode.
    if (!m_bWizard)
        m_background.designer->setEnabled(!m_MadPainter.m_Background.m_bUseOriginal);
}

bool CMadPainterDlg::UpdateData(bool save)
{
    if (save) {
        // Saving takes the wizard flag from the box itself, so OnOK stores what is on screen.
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csWidth = Edit(1170)->text();
        m_csLength = Edit(1174)->text();
        m_csMadness = Edit(1172)->text();
        // Only the stroke count can make saving fail, when it is not a number from 50 to 30000.
        // The three decimal texts have been copied by then, but they are not checked here.
        return ui::ExchangeInt(Edit(1168), m_iStrokes, true, 50, 30000, IntRangeMessage());
    }
    ShowBackgroundChoice(m_background, m_MadPainter.m_Background);
    m_wizard->setChecked(m_bWizard != 0);
    ui::ExchangeInt(Edit(1168), m_iStrokes, false, 50, 30000, IntRangeMessage());
    Edit(1170)->setText(m_csWidth.left(12));
    Edit(1174)->setText(m_csLength.left(12));
    Edit(1172)->setText(m_csMadness.left(10));
    return true;
}

void CMadPainterDlg::OnSliderMoved()
{
    // A move of any slider also resets the stroke count to slider 1167, which replaces a number
    // typed but not yet taken over.
    m_iStrokes = Slider(1167)->value();
    OnDoubleSliderScroll(m_WidthBuddy);
    OnDoubleSliderScroll(m_LengthBuddy);
    OnDoubleSliderScroll(m_MadnessBuddy);
    UpdateData(false);
}

void CMadPainterDlg::OnKillFocusStrokes()
{
    // Unlike the decimal fields, the stroke count is handed over with the address of its record
    // field as well as the working copy.
    OnKillFocusSliderIntBuddy(m_iStrokes, &m_MadPainter.m_iStrokes, this, Slider(1167), MADPAINTER_MIN_STROKES,
                              MADPAINTER_MAX_STROKES, false);
}

void CMadPainterDlg::OnOK()
{
    // Has to come before the copies below, since it brings the typed stroke count into m_iStrokes;
    // on failure the dialog stays open and none of them are made.
    if (!UpdateData(true))
        return;
    m_MadPainter.m_iStrokes = m_iStrokes;
    m_MadPainter.m_iWizardChooses = m_bWizard;
    m_MadPainter.m_dStrokeWidth = m_dWidth;
    m_MadPainter.m_dStrokeLength = m_dLength;
    m_MadPainter.m_dMadness = m_dMadness;
    accept();
}
