/*
 * Lets the user edit a selection colour and see its effect on a small copy of the picture. The
 * caller sets m_Hsv, calls SetupPreview or SetupPreviewOf, then exec, which loads the controls
 * from m_Hsv. Each change goes from slider or edit field into the m_d members and on to
 * RenewPreview, which recomputes the grey picture that the paint handlers draw. Hue, saturation
 * and value reach m_Hsv only on Set, Apply Now or Default, while smoothing and invert are written
 * at once, so m_Hsv is a result only after the dialog was accepted.
 */
#include "HsvSelDlg.h"

#include "ForceField.h"
#include "QtPicture.h"
#include "Utils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// A framed control whose face the dialog paints, as a static control on a
// dialog template is painted by the dialog's own paint handler.
class PaintedFrame : public QFrame {
public:
    // The frame draws its border first and the callback paints over it. The callback may open a
    // QPainter on the widget because it runs inside the paint event.
    PaintedFrame(QWidget* parent, const char* name, QSize size, std::function<void(QWidget*)> paint)
        : QFrame(parent), m_paint(std::move(paint))
    {
        setObjectName(name);
        setFrameShape(QFrame::Box);
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        m_paint(this);
    }

private:
    std::function<void(QWidget*)> m_paint;
};

// The smoothing slider's position stands for 7 − smoothing, so that the
// blur ("Smooth") sits on top and the edge map ("Edge") at the bottom.
constexpr int kSmoothingBase = 7;

// Vertical sliders put their lowest position on top, as the dialog's
// labels and the slider helpers expect.
QSlider* VerticalSlider(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Vertical, parent);
    s->setObjectName(name);
    // Both inversions belong together: the first puts the minimum on top, the second makes keys
    // and wheel follow the turned scale.
    s->setInvertedAppearance(true);
    s->setInvertedControls(true);
    s->setMinimumHeight(120);
    return s;
}

QLineEdit* BuddyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(8);
    e->setMaximumWidth(64);
    return e;
}

// The buddy stores pointers to the value, the text and the slider, so all three must live as long
// as the buddy does; here they belong to the same dialog.
void Tie(SliderBuddy& b, double* value, double max, QString* text, DataExchange* dlg, QSlider* slider)
{
    b.pVal = value;
    b.min = 0.0;
    b.max = max;
    b.pcsBuddy = text;
    b.pDlg = dlg;
    b.pSld = slider;
    b.bVertical = true;
}

} // namespace

CHsvSelDlg::CHsvSelDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Advanced area selection"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* grid = new QGridLayout;
    m_hueSlider = VerticalSlider(this, "1067");
    m_satSlider = VerticalSlider(this, "1069");
    m_valSlider = VerticalSlider(this, "1076");
    m_hueEdit = BuddyEdit(this, "1052");
    m_satEdit = BuddyEdit(this, "1053");
    m_valEdit = BuddyEdit(this, "1054");
    const char* labels[] = {"Hue", "Sat", "Val"};
    QSlider* sliders[] = {m_hueSlider, m_satSlider, m_valSlider};
    QLineEdit* edits[] = {m_hueEdit, m_satEdit, m_valEdit};
    // Column i holds label, slider and edit field of the same quantity, so the three arrays must
    // keep the same order.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(tr(labels[i]), this), 0, i, Qt::AlignHCenter);
        grid->addWidget(sliders[i], 1, i, Qt::AlignHCenter);
        grid->addWidget(edits[i], 2, i);
    }
    m_smoothSlider = VerticalSlider(this, "1129");
    auto* smoothLabels = new QVBoxLayout;
    smoothLabels->addWidget(new QLabel(tr("-- Smooth"), this));
    smoothLabels->addStretch();
    smoothLabels->addWidget(new QLabel(tr("-- Normal"), this));
    smoothLabels->addStretch();
    smoothLabels->addWidget(new QLabel(tr("-- Edge"), this));
    grid->addWidget(m_smoothSlider, 1, 3, Qt::AlignHCenter);
    grid->addLayout(smoothLabels, 1, 4);
    row->addLayout(grid);

    auto* side = new QVBoxLayout;
    m_previewArea = new PaintedFrame(this, "1075", QSize(196, 148), [this](QWidget* w) { PaintPreview(w); });
    m_swatch = new PaintedFrame(this, "1077", QSize(48, 24), [this](QWidget* w) { PaintSwatch(w); });
    m_invert = new QCheckBox(tr("&Invert"), this);
    m_invert->setObjectName("1105");
    side->addWidget(m_previewArea);
    side->addWidget(m_swatch);
    side->addWidget(m_invert);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    layout->addWidget(new QLabel(tr("F1 for help with advanced selection"), this));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* def = buttons->addButton(tr("&Default"), QDialogButtonBox::ResetRole);
    QPushButton* set = buttons->addButton(tr("&Set"), QDialogButtonBox::AcceptRole);
    QPushButton* now = buttons->addButton(tr("Apply &Now"), QDialogButtonBox::ApplyRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    set->setDefault(true);
    layout->addWidget(buttons);

    // The hue stops at 359.9 because a full circle of 360 degrees would be the same hue as 0.
    Tie(m_HueBuddy, &m_dHue, 359.9, &m_csHue, this, m_hueSlider);
    Tie(m_SatBuddy, &m_dSaturation, 1.0, &m_csSat, this, m_satSlider);
    Tie(m_ValBuddy, &m_dValue, 1.0, &m_csVal, this, m_valSlider);

    connect(def, &QPushButton::clicked, this, &CHsvSelDlg::OnDefault);
    // Set and Apply Now are wired to their own handlers, which call accept themselves; the box's
    // accepted signal is left unconnected, so the dialog is not accepted before the values are
    // stored.
    connect(set, &QPushButton::clicked, this, &CHsvSelDlg::OnSet);
    connect(now, &QPushButton::clicked, this, &CHsvSelDlg::OnApplyNow);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QSlider* s : {m_hueSlider, m_satSlider, m_valSlider, m_smoothSlider})
        connect(s, &QSlider::valueChanged, this, &CHsvSelDlg::OnSliderMoved);
    connect(m_hueEdit, &QLineEdit::editingFinished, this, &CHsvSelDlg::OnKillFocusHue);
    connect(m_satEdit, &QLineEdit::editingFinished, this, &CHsvSelDlg::OnKillFocusSaturation);
    connect(m_valEdit, &QLineEdit::editingFinished, this, &CHsvSelDlg::OnKillFocusValue);
    // It must be clicked and not toggled: UpdateData sets the box from code, which emits toggled
    // and would run OnInvert again.
    connect(m_invert, &QCheckBox::clicked, this, &CHsvSelDlg::OnInvert);
}

CHsvSelDlg::~CHsvSelDlg() = default;

// Bad arguments leave an earlier preview in place, but past those checks the old pictures are
// dropped first, so a later failure leaves none and RenewPreview then does nothing. A 640 × 480
// original with divisor 4 gives copies of 160 × 120.
bool CHsvSelDlg::SetupPreview(const CDADC* original, int divisor)
{
    if (!original || !original->Ok()) {
        AlertBox("Bad pOrgDC handle");
        return false;
    }
    // A divisor of 0 would divide by zero; it is as bad as a negative one.
    if (divisor <= 0 || divisor > 64) {
        AlertBox("Bad divisor : %d", divisor);
        return false;
    }
    const int w = original->Width() / divisor, h = original->Height() / divisor;
    m_pPreview.reset();
    m_pSmallOrig.reset();
    std::unique_ptr<CDADC> small, preview;
    // Division rounds down, so a picture 50 pixels wide with divisor 64 has width 0; no copy is
    // made and the failure is reported below.
    if (w > 0 && h > 0) {
        small = std::make_unique<CDADC>(w, h);
        preview = std::make_unique<CDADC>(w, h);
    }
    // Both pointers are set together, so testing small first also covers the use of preview.
    if (!small || !preview->Ok() || !StretchDADC(*small, *original)) {
        AlertBox("Could not stretch blit for thumbnail");
        return false;
    }
    m_pSmallOrig = std::move(small);
    m_pPreview = std::move(preview);
    return true;
}

bool CHsvSelDlg::SetupPreviewOf(const CDADC* original)
{
    constexpr int kMaxDivisor = 64;
    // A missing or unusable original gets factor 1, so that SetupPreview is the one to report it.
    // Past the next test the original is therefore known to exist.
    const int factor = original && original->Ok() ? original->GetReduceFactor() : 1;
    if (factor <= kMaxDivisor)
        return SetupPreview(original, factor);
    // Rounded up, so that the reduction is strong enough: factor 100 gives (100 + 63) / 64 = 2,
    // and the thumbnail is made at half size.
    const int steps = (factor + kMaxDivisor - 1) / kMaxDivisor;
    const std::unique_ptr<CDADC> reduced = MakeThumbnail(1.0 / steps, *original);
    if (!reduced) {
        AlertBox("Could not stretch blit for thumbnail");
        return false;
    }
    return SetupPreview(reduced.get(), reduced->GetReduceFactor());
}

int CHsvSelDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The m_d members are filled before the buddies are initialised, because each buddy works on one
// of them through its pointer.
void CHsvSelDlg::OnInitDialog()
{
    m_dHue = m_Hsv.GetHue();
    m_dSaturation = m_Hsv.GetSaturation();
    m_dValue = m_Hsv.GetValue();
    InitDoubleSliderBuddy(m_HueBuddy);
    InitDoubleSliderBuddy(m_SatBuddy);
    InitDoubleSliderBuddy(m_ValBuddy);
    {
        // Without the block a changed position would run OnSliderMoved, which reads all four
        // sliders back and renews the preview in the middle of the set-up.
        const QSignalBlocker block(m_smoothSlider);
        // Positions −1 to 8 stand for smoothing 8 down to −1. Position 7 is smoothing 0, the
        // unsmoothed picture, and 8 is the edge map.
        m_smoothSlider->setRange(-1, 8);
        m_smoothSlider->setValue(kSmoothingBase - m_Hsv.GetSmoothing());
    }
    m_bInvert = m_Hsv.GetInvert() ? 1 : 0;
    UpdateData(false);
    RenewPreview();
}

// Moves only texts and the check box. The numbers in the m_d members change through the slider
// helpers, not here.
bool CHsvSelDlg::UpdateData(bool save)
{
    if (save) {
        m_csHue = m_hueEdit->text();
        m_csSat = m_satEdit->text();
        m_csVal = m_valEdit->text();
        m_bInvert = m_invert->isChecked() ? 1 : 0;
    } else {
        // Cut to the same 8 characters that the edit fields accept.
        m_hueEdit->setText(m_csHue.left(8));
        m_satEdit->setText(m_csSat.left(8));
        m_valEdit->setText(m_csVal.left(8));
        m_invert->setChecked(m_bInvert != 0);
    }
    return true;
}

// Built from the values being edited, not from m_Hsv, so the swatch shows a colour that has not
// been set yet.
COLORREF CHsvSelDlg::EditedColour() const
{
    CHsv edited(m_dHue, m_dSaturation, m_dValue);
    return edited.GetRgb();
}

bool CHsvSelDlg::RenewPreview()
{
    // Without a small copy there is nothing to analyse; SetupPreview has
    // already said why.
    if (!m_pSmallOrig || !m_pPreview)
        return false;
    CHsv shown(m_dHue, m_dSaturation, m_dValue);
    // The small copy is a fraction of the size, so the blur is halved.
    const int s = m_Hsv.GetSmoothing();
    // The edge map's −1 is passed on unchanged because −1 / 2 is 0 in integers and would turn it
    // into no smoothing at all. A smoothing of 5 becomes 2.
    shown.SetSmoothing(s == -1 ? -1 : s / 2);
    shown.SetInvert(m_Hsv.GetInvert());
    if (!ApplyHsvXform(m_pPreview.get(), m_pSmallOrig.get(), &shown)) {
        AlertBox("ERROR UT::AHRF, oops!");
        return false;
    }
    // update only asks for a repaint; the pictures are drawn later by PaintPreview and
    // PaintSwatch.
    m_previewArea->update();
    m_swatch->update();
    return true;
}

void CHsvSelDlg::PaintPreview(QWidget* area)
{
    if (!m_pPreview)
        return;
    const QImage image = ImageFromDib(m_pPreview->Dib());
    if (image.isNull()) {
        // Report once and outside the paint handler: a box shown from here
        // would paint the area again underneath itself.
        if (!m_paintFailureShown) {
            m_paintFailureShown = true;
            // With this as context the call is dropped if the dialog is destroyed before the timer
            // fires.
            QTimer::singleShot(0, this, [] { AlertBox("Error in dc.StretchBlt()"); });
        }
        return;
    }
    QPainter painter(area);
    // The image is stretched to fill the rectangle, whatever its proportions.
    painter.drawImage(ColorRectFor(area->rect()), image);
}

void CHsvSelDlg::PaintSwatch(QWidget* swatch)
{
    const COLORREF c = EditedColour();
    QPainter painter(swatch);
    painter.fillRect(ColorRectFor(swatch->rect()), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

// One handler serves all four sliders, so it rereads every one instead of finding out which moved.
// Position 2 of the last slider becomes smoothing 5.
void CHsvSelDlg::OnSliderMoved()
{
    OnDoubleSliderScroll(m_HueBuddy);
    OnDoubleSliderScroll(m_SatBuddy);
    OnDoubleSliderScroll(m_ValBuddy);
    m_Hsv.SetSmoothing(kSmoothingBase - m_smoothSlider->value());
    RenewPreview();
}

// Runs when editing of a field ends, by Return or by leaving it: the helper takes over the buddy's
// text, then the preview follows.
void CHsvSelDlg::KillFocus(SliderBuddy& buddy)
{
    OnKillFocusDoubleSliderBuddy(buddy);
    RenewPreview();
}

void CHsvSelDlg::OnKillFocusHue()
{
    KillFocus(m_HueBuddy);
}

void CHsvSelDlg::OnKillFocusSaturation()
{
    KillFocus(m_SatBuddy);
}

void CHsvSelDlg::OnKillFocusValue()
{
    KillFocus(m_ValBuddy);
}

void CHsvSelDlg::OnInvert()
{
    // The box has already changed its own state; the member and the
    // selection follow it together.
    m_bInvert = m_bInvert ? 0 : 1;
    m_Hsv.SetInvert(m_bInvert != 0);
    RenewPreview();
    UpdateData(false);
}

// Resets m_Hsv first and derives the members and controls from it, so even a later Cancel leaves
// m_Hsv reset.
void CHsvSelDlg::OnDefault()
{
    m_Hsv.Reset();
    m_bInvert = m_Hsv.GetInvert() ? 1 : 0;
    m_dHue = m_Hsv.GetHue();
    m_dSaturation = m_Hsv.GetSaturation();
    m_dValue = m_Hsv.GetValue();
    {
        // The colour sliders still stand at their old positions here; a signal would let
        // OnSliderMoved read those back over the values just reset.
        const QSignalBlocker block(m_smoothSlider);
        m_smoothSlider->setValue(kSmoothingBase);
    }
    UpdateDoubleSliderPos(m_HueBuddy);
    UpdateDoubleSliderPos(m_SatBuddy);
    UpdateDoubleSliderPos(m_ValBuddy);
    RenewPreview();
    UpdateData(false);
}

// Differs from OnApplyNow only in m_bApplyNow. Both end exec with the accepted result, so the
// caller must read that member to tell them apart.
void CHsvSelDlg::OnSet()
{
    UpdateData(true);
    m_Hsv.SetHsv(m_dHue, m_dSaturation, m_dValue);
    m_Hsv.SetSmoothing(kSmoothingBase - m_smoothSlider->value());
    m_bApplyNow = 0;
    accept();
}

void CHsvSelDlg::OnApplyNow()
{
    UpdateData(true);
    m_Hsv.SetHsv(m_dHue, m_dSaturation, m_dValue);
    m_Hsv.SetSmoothing(kSmoothingBase - m_smoothSlider->value());
    m_bApplyNow = 1;
    accept();
}
