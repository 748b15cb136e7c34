/*
 * Hosts a paint canvas and a tool bar for editing an icon, and draws a small preview of the
 * picture straight onto the dialog. Callers hand in a colour picture and a mask, which are reduced
 * to a palette picture with one transparency colour. Canvas signals and a timer refresh the tool
 * bar state and repaint the preview. The constructor builds the widgets, while OnInitDialog sets
 * the canvas up, registers the resizing rules and starts the timer.
 */
#include "PntIconEditDlg.h"

#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTimer>

namespace controls {

namespace {

// Scales by 3/2 across and 13/8 down, cutting fractions: (242, 7, 51, 14) becomes (363, 11, 76,
// 22).
QRect Dlu(int x, int y, int cx, int cy)
{
    return QRect(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
}

constexpr int kIconZoom = 7;
constexpr int kIconSide = 32;

} // namespace

CPntIconEditDlg::CPntIconEditDlg(QWidget* parent) : CPntDlg(kTemplateId, parent)
{
    setWindowTitle("Icon Editor");
    ok_ = new QPushButton("OK", this);
    ok_->setGeometry(Dlu(242, 7, 51, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setGeometry(Dlu(242, 22, 51, 14));
    // This widget and preview_ stay hidden and only supply geometry: one marks the tool bar's
    // corner, the other the preview's place.
    placeholder_ = new QWidget(this);
    placeholder_->setGeometry(Dlu(7, 7, 55, 155));
    placeholder_->hide();
    paint_ = new CPntCtrl(this);
    paint_->setGeometry(Dlu(75, 6, 159, 147));
    paint_->setFrameShape(QFrame::StyledPanel);
    preview_ = new QWidget(this);
    preview_->setGeometry(Dlu(255, 55, 32, 32));
    preview_->hide();
    grip_ = new QSizeGrip(this);
    grip_->setGeometry(Dlu(285, 157, 15, 12));
    toolBar_ = new CPntToolBar(this);
    toolBar_->hide();
    idle_ = new QTimer(this);
    idle_->setInterval(250);
    resize(Dlu(0, 0, 300, 169).size());
    paint_->EnableTransparency(true);
    connect(ok_, &QPushButton::clicked, this, &CPntIconEditDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CPntIconEditDlg::reject);
    const auto changed = [this] {
        UpdateToolBar();
        update();
    };
    connect(paint_, &CPntCtrl::ImageChanged, this, changed);
    connect(paint_, &CPntCtrl::ModeChanged, this, changed);
    connect(paint_, &CPntCtrl::ColourSampled, this, changed);
    // Four times a second, this also picks up changes that none of the signals above announced.
    // The 3 pixel border takes in the outline drawn around the preview.
    connect(idle_, &QTimer::timeout, this, [this] {
        UpdateToolBar();
        update(PreviewRect().adjusted(-3, -3, 3, 3));
    });
}

// Pictures of 8 bits or fewer keep their format; deeper ones become 8-bit at the same size.
bool CPntIconEditDlg::ConvertToPalette()
{
    CDIBSection& picture = paint_->Picture();
    if (picture.GetBitCount() <= 8)
        return true;
    return picture.ChangeFormat(picture.GetWidth(), picture.GetHeight(), 1, 8);
}

bool CPntIconEditDlg::SetIconBitmaps(const QImage& colour, const QImage& mask)
{
    // The picture must be in place and converted before the mask, since the mask recolours its
    // pixels. If a later step fails, nothing here brings the former picture back.
    if (!paint_->SetImageBitmap(colour) || !ConvertToPalette())
        return false;
    CDib bits;
    return bits.FromBitmap(mask, 1) && paint_->SetMaskDib(bits);
}

bool CPntIconEditDlg::SetIconDibs(const CDib& colour, const CDib& mask)
{
    if (!paint_->SetImageFromDib(&colour) || !ConvertToPalette())
        return false;
    return paint_->SetMaskDib(mask);
}

QRect CPntIconEditDlg::PreviewRect() const
{
    return preview_->geometry();
}

bool CPntIconEditDlg::OnInitDialog()
{
    CPntDlg::OnInitDialog();
    paint_->SetZoomPercent(kIconZoom * 100);
    const int border = paint_->frameWidth();
    // Room for the zoomed icon, a 5 pixel margin on both sides, the frame and 2 spare pixels: with
    // a frame of 1 that is 224 + 10 + 2 + 2 = 238.
    const int side = kIconSide * kIconZoom + 2 * 5 + 2 * border + 2;
    paint_->resize(side, side);
    paint_->SetMode(kModePen);
    paint_->SetGridParams(true, 600);
    paint_->SetCentred(true);
    toolBar_->SetCompact(true);
    // Without a tool bar the dialog still opens, but the resizing rules and the timer below are
    // not set up.
    if (!toolBar_->Create(this, paint_))
        return true;
    preview_->resize(kIconSide, kIconSide);
    toolBar_->move(placeholder_->geometry().topLeft());
    toolBar_->resize(toolBar_->sizeHint());
    UpdateToolBar();
    // A picture handed in before this point then starts as unmodified, with no undo steps.
    paint_->ResetImageState();
    for (QWidget* w : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), preview_})
        AddControl(w, NSFlexXMove, NSFlexYFixed);
    AddControl(grip_, NSFlexXMove, NSFlexYMove);
    AddControl(paint_, NSFlexXStretch, NSFlexYStretch);
    idle_->start();
    return true;
}

void CPntIconEditDlg::UpdateToolBar()
{
    // A child of a hidden dialog is not visible either, so signals that arrive before the dialog
    // is shown cost nothing.
    if (toolBar_->isVisible())
        toolBar_->OnUpdateCmdUI();
}

void CPntIconEditDlg::DrawIconPreview(QPainter& p)
{
    const CDIBSection& picture = paint_->Picture();
    if (picture.Empty())
        return;
    const QRect r = PreviewRect();
    const COLORREF key = paint_->GetTransparentColour();
    if (paint_->TransparencyEnabled()) {
        p.fillRect(r.adjusted(0, 0, 1, 1), palette().color(QPalette::Button));
        // With no key colour chosen there is nothing to leave out, so the picture is drawn whole.
        if (key != kNoColour)
            picture.StretchDrawTransparent(p, r.x(), r.y(), r.width(), r.height(), key);
        else
            picture.StretchDraw(p, r.x(), r.y(), r.width(), r.height());
    } else {
        picture.StretchDraw(p, r.x(), r.y(), r.width(), r.height());
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // For a 32 pixel preview the outline runs from 2 pixels before its left edge to column 33,
    // leaving a gap of one pixel on each side.
    p.drawRect(r.adjusted(-2, -2, 1, 1));
}

void CPntIconEditDlg::paintEvent(QPaintEvent* event)
{
    CPntDlg::paintEvent(event);
    QPainter p(this);
    const QRect r = PreviewRect();
    // Clears the strip from the canvas to the dialog's right edge, 3 pixels above and below the
    // preview, so no old outline remains before the new one is drawn.
    p.fillRect(QRect(paint_->geometry().right() + 2, r.top() - 3, width() - paint_->geometry().right() - 2,
                     r.height() + 6),
               palette().color(QPalette::Button));
    DrawIconPreview(p);
}

void CPntIconEditDlg::resizeEvent(QResizeEvent* event)
{
    CPntDlg::resizeEvent(event);
    toolBar_->update();
}

} // namespace controls
