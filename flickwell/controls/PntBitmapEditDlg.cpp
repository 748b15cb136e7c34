/*
 * Builds the editing dialog in two stages: the constructor creates and connects the children, and
 * OnInitDialog sets zoom, modes and layout once the caller has had the chance to load a picture.
 * Slider and paint control follow each other: slider moves set the zoom, and zoom changes come
 * back through OnMagChanged, which blocks the slider's signals so that the two do not call each
 * other in a circle. The tool bar is refreshed on the paint control's signals and by a timer that
 * starts as the last step of a full initialisation.
 */
#include "PntBitmapEditDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QSlider>
#include <QTimer>

namespace controls {

namespace {

// Dialog units of the 8-point dialog font, in pixels.
QRect Dlu(int x, int y, int cx, int cy)
{
    // Multiplying before dividing keeps the fractions until the end: Dlu(262, 7, 53, 14) gives x
    // 393, y 11, width 79 and height 22.
    return QRect(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
}

} // namespace

CPntBitmapEditDlg::CPntBitmapEditDlg(QWidget* parent) : CPntDlg(kTemplateId, parent)
{
    setWindowTitle("Edit Image");
    ok_ = new QPushButton("OK", this);
    ok_->setGeometry(Dlu(262, 7, 53, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setGeometry(Dlu(262, 22, 53, 14));
    placeholder_ = new QLabel("Toolbar goes here", this);
    placeholder_->setGeometry(Dlu(260, 40, 55, 162));
    // The label stays hidden; its rectangle marks where OnInitDialog puts the tool bar.
    placeholder_->hide();
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setGeometry(Dlu(206, 8, 23, 180));
    paint_ = new CPntCtrl(this);
    paint_->setGeometry(Dlu(7, 7, 191, 182));
    paint_->setFrameShape(QFrame::StyledPanel);
    const char* const texts[3] = {"10%", "100%", "600%"};
    const QRect places[3] = {Dlu(226, 12, 21, 12), Dlu(226, 85, 21, 12), Dlu(227, 178, 21, 12)};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(texts[i], this);
        // Widened to the left: the desktop's font is wider than the
        // dialog font the places were made for.
        labels_[i]->setGeometry(places[i].adjusted(-8, 0, 0, 0));
        labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    grip_ = new QSizeGrip(this);
    grip_->setGeometry(Dlu(309, 206, 15, 12));
    toolBar_ = new CPntToolBar(this);
    toolBar_->hide();
    idle_ = new QTimer(this);
    idle_->setInterval(250);
    // The size comes to 486 by 354 pixels. The tool bar must exist by the first resize event,
    // because resizeEvent uses it.
    resize(Dlu(0, 0, 324, 218).size());
    connect(ok_, &QPushButton::clicked, this, &CPntBitmapEditDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CPntBitmapEditDlg::reject);
    connect(slider_, &QSlider::actionTriggered, this, &CPntBitmapEditDlg::OnSliderAction);
    connect(slider_, &QSlider::valueChanged, this, &CPntBitmapEditDlg::OnSliderMoved);
    connect(paint_, &CPntCtrl::MagChanged, this, &CPntBitmapEditDlg::OnMagChanged);
    connect(paint_, &CPntCtrl::ImageChanged, this, &CPntBitmapEditDlg::UpdateToolBar);
    connect(paint_, &CPntCtrl::ColourSampled, this, &CPntBitmapEditDlg::UpdateToolBar);
    connect(paint_, &CPntCtrl::ModeChanged, this, &CPntBitmapEditDlg::UpdateToolBar);
    connect(idle_, &QTimer::timeout, this, &CPntBitmapEditDlg::UpdateToolBar);
}

bool CPntBitmapEditDlg::OnInitDialog()
{
    CPntDlg::OnInitDialog();
    // A new picture is made only if the caller loaded none. The rejection is queued, so it runs
    // from the event loop after this method has returned.
    if (!HasImage() && !paint_->NewImage(-1, -1, -1)) {
        // Nothing to edit: the dialog ends as cancelled.
        QMetaObject::invokeMethod(this, &CPntBitmapEditDlg::reject, Qt::QueuedConnection);
        return true;
    }
    raise();
    activateWindow();
    {
        // Without the blocker, setRange would lift the slider from 0 to 10 and OnSliderMoved would
        // zoom the picture to 10 %.
        const QSignalBlocker quiet(slider_);
        slider_->setRange(10, 600);
        slider_->setValue(100);
        slider_->setPageStep(100);
        slider_->setTickInterval(100);
        slider_->setTickPosition(QSlider::TicksRight);
        // 10 % at the top, as the labels read.
        slider_->setInvertedAppearance(true);
        slider_->setInvertedControls(true);
    }
    // "100%" sits on the first tick.
    const QRect s = slider_->geometry();
    // The cast matters, as 90 / 590 in integers is 0. With a slider 292 pixels high the tick lies
    // 44 pixels below its top.
    const int tickY = s.top() + int(double(100 - 10) / (600 - 10) * s.height());
    labels_[1]->move(labels_[1]->x(), tickY - labels_[1]->height() / 2);
    if (paint_->Picture().GetWidth() < 50 || paint_->Picture().GetHeight() < 50)
        paint_->SetZoomPercent(600);
    paint_->SetMode(kModePen);
    paint_->SetGridParams(true, 600);
    paint_->EnableTransparency(true);
    paint_->SetCentred(true);
    paint_->ResetImageState();
    // Replaces the provisional 100 with the zoom the paint control really has, such as 600 for a
    // small picture.
    OnMagChanged();
    if (!toolBar_->Create(this, paint_))
        return true;
    toolBar_->move(placeholder_->geometry().topLeft());
    toolBar_->resize(toolBar_->sizeHint());
    UpdateToolBar();
    // Controls beside the picture keep their size and move sideways with the right edge, the grip
    // follows the corner, and the paint control takes up the added space.
    for (QWidget* w : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(slider_),
                       static_cast<QWidget*>(labels_[0]), static_cast<QWidget*>(labels_[1]),
                       static_cast<QWidget*>(labels_[2]), placeholder_, static_cast<QWidget*>(toolBar_)})
        AddControl(w, NSFlexXMove, NSFlexYFixed);
    AddControl(grip_, NSFlexXMove, NSFlexYMove);
    AddControl(paint_, NSFlexXStretch, NSFlexYStretch);
    // The layout records the rectangles now and fits the restored size.
    QResizeEvent event(size(), size());
    QApplication::sendEvent(this, &event);
    idle_->start();
    return true;
}

void CPntBitmapEditDlg::OnSliderAction(int action)
{
    int step = -1;
    if (action == QAbstractSlider::SliderPageStepSub)
        step = paint_->NextZoomStep(-1, false);
    else if (action == QAbstractSlider::SliderPageStepAdd)
        step = paint_->NextZoomStep(-1, true);
    else
        return;
    // Qt emits actionTriggered before the new position becomes the value, so the page step of 100
    // can be replaced here by the paint control's next zoom step. When there is none, the present
    // zoom is put back and the slider stays.
    slider_->setSliderPosition(step > 0 ? step : paint_->GetZoomPercent());
}

void CPntBitmapEditDlg::OnSliderMoved(int value)
{
    // Skipping an equal value avoids setting the zoom again when the slider already agrees with
    // it.
    if (value != paint_->GetZoomPercent())
        paint_->SetZoomPercent(value);
}

void CPntBitmapEditDlg::OnMagChanged()
{
    const QSignalBlocker quiet(slider_);
    slider_->setValue(paint_->GetZoomPercent());
}

void CPntBitmapEditDlg::UpdateToolBar()
{
    // The timer calls this four times a second, so a hidden tool bar is passed over.
    if (toolBar_->isVisible())
        toolBar_->OnUpdateCmdUI();
}

void CPntBitmapEditDlg::resizeEvent(QResizeEvent* event)
{
    CPntDlg::resizeEvent(event);
    toolBar_->update();
}

} // namespace controls
