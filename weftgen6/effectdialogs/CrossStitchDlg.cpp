/*
 * Builds and runs a dialog that edits the CrossStitchParams record it holds. exec() loads the
 * record into the widgets and then enters the modal loop. UpdateData() moves values between the
 * widgets and the working members m_bWizard and m_uStitches; the slider and edit handlers pass the
 * stitch count on to the record at once, and a palette double click changes the record's colour
 * directly. The wizard flag reaches the record only in OnOK(). Enable() works out again which
 * controls are usable whenever that flag or the background choice changes.
 */
#include "CrossStitchDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 5; // the palette's columns and rows

// The 25 thread colours as a 5 × 5 grid; a double click goes to the dialog.
class CPaletteArea : public QFrame {
public:
    // Keeps the pointer to the record's colours instead of a copy, so a repaint is enough to show
    // a changed colour.
    CPaletteArea(CCrossStitchDlg* dlg, const COLORREF* palette) : QFrame(dlg), m_dlg(dlg), m_palette(palette)
    {
        setObjectName("1390");
        setFrameShape(QFrame::Box);
        setFixedSize(150, 150);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        // The fixed 150 pixel side gives cells of 30 pixels. Colour 7 lands in column 2, row 1,
        // with its corner at (60, 30). OnPaletteDoubleClick() does the same arithmetic in reverse,
        // so the two must change together.
        const int cw = width() / kSide, ch = height() / kSide;
        for (int k = 0; k < CROSSSTITCH_COLORS; ++k) {
            const COLORREF c = m_palette[k];
            p.fillRect((k % kSide) * cw, (k / kSide) * ch, cw, ch, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_dlg->OnPaletteDoubleClick(event->position().toPoint());
        QFrame::mouseDoubleClickEvent(event);
    }

private:
    CCrossStitchDlg* m_dlg;
    const COLORREF* m_palette;
};

} // namespace

CCrossStitchDlg::CCrossStitchDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Cross Stitch Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help laying cross stitching");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* stitches = new QGridLayout;
    m_slider = DlgSlider(this, 1384);
    m_edit = DlgEdit(this, 1385);
    stitches->addWidget(new QLabel("Horizontal Cross Stitches ", this), 0, 0, 1, 2);
    stitches->addWidget(m_slider, 1, 0);
    stitches->addWidget(m_edit, 1, 1);
    layout->addLayout(stitches);
    m_palette = new CPaletteArea(this, m_CrossStitch.m_crPalette);
    layout->addWidget(m_palette, 0, Qt::AlignHCenter);
    auto* hint = new QLabel("Double click on color to change it", this);
    hint->setObjectName("1391");
    layout->addWidget(hint);
    m_background = MakeBackgroundGroup(this, &m_CrossStitch.m_Background, "&Colors", "&Image", "&Select Colors...",
                                       [this] { Enable(); });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CCrossStitchDlg::Enable);
    connect(m_slider, &QSlider::valueChanged, this, &CCrossStitchDlg::OnSliderMoved);
    connect(m_edit, &QLineEdit::editingFinished, this, &CCrossStitchDlg::OnKillFocusStitches);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCrossStitchDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CCrossStitchDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CCrossStitchDlg::OnInitDialog()
{
    m_bWizard = m_CrossStitch.m_iWizardChooses;
    m_uStitches = m_CrossStitch.m_uStitchesAcross;
    {
        // Without the blocker, setRange() and setValue() could run OnSliderMoved(), which would
        // write the slider's clamped position over the record's count while the dialog is still
        // loading.
        const QSignalBlocker block(m_slider);
        m_slider->setRange(int(CROSSSTITCH_MIN_ACROSS), int(CROSSSTITCH_MAX_ACROSS));
        m_slider->setValue(int(m_uStitches));
    }
    UpdateData(false);
    Enable();
}

void CCrossStitchDlg::Enable()
{
    // Runs first, so that the two more specific settings below have the last word.
    ApplyWizardRule();
    // The hint label is found by the object name given in the constructor. The result is used
    // unchecked, so the name must stay the same in both places.
    findChild<QWidget*>("1391")->setEnabled(m_bWizard == 0);
    m_background.designer->setEnabled(m_bWizard == 0 && !m_CrossStitch.m_Background.m_bUseOriginal);
}

bool CCrossStitchDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        int stitches = int(m_uStitches);
        // A refused number returns before m_uStitches is assigned, so the old count survives;
        // m_bWizard has already been taken over by then.
        if (!ui::ExchangeInt(m_edit, stitches, true, 0, 1000, IntRangeMessage()))
            return false;
        m_uStitches = unsigned(stitches);
        return true;
    }
    // setChecked() does not emit clicked(), the signal connected to Enable(), so refreshing the
    // box does not set off that slot.
    m_wizard->setChecked(m_bWizard != 0);
    ShowBackgroundChoice(m_background, m_CrossStitch.m_Background);
    int stitches = int(m_uStitches);
    ui::ExchangeInt(m_edit, stitches, false, 0, 1000, IntRangeMessage());
    return true;
}

void CCrossStitchDlg::OnSliderMoved()
{
    m_uStitches = unsigned(m_slider->value());
    m_CrossStitch.m_uStitchesAcross = m_uStitches;
    UpdateData(false);
}

void CCrossStitchDlg::OnKillFocusStitches()
{
    // The helper reads the edit through UpdateData(true), clamps m_uStitches, moves the slider and
    // copies the count to the record. If the text is refused, the previous count is clamped and
    // shown again.
    OnKillFocusSliderUIntBuddy(m_uStitches, &m_CrossStitch.m_uStitchesAcross, this, m_slider, CROSSSTITCH_MIN_ACROSS,
                               CROSSSTITCH_MAX_ACROSS, false);
}

void CCrossStitchDlg::OnPaletteDoubleClick(QPoint at)
{
    if (m_bWizard)
        return;
    const int w = m_palette->width(), h = m_palette->height();
    const int cw = w / kSide, ch = h / kSide;
    // The zero checks on the cell size guard the divisions below. Coordinates of 0 count as
    // outside, so the usable range is 1 to 149 on each axis.
    if (cw <= 0 || ch <= 0 || at.x() <= 0 || at.y() <= 0 || at.x() >= w || at.y() >= h)
        return;
    // With 30 pixel cells, a click at (65, 100) is column 2, row 3, which gives 2 + 5 * 3 = 17.
    const int index = at.x() / cw + kSide * (at.y() / ch);
    if (index < 0 || index >= CROSSSTITCH_COLORS)
        return;
    if (ChooseColorDlg(m_CrossStitch.m_crPalette[index], this))
        update();
}

void CCrossStitchDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_CrossStitch.m_iWizardChooses = m_bWizard;
    accept();
}
