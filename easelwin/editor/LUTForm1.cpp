/*
 * Edits a 256-entry tone curve by mouse, buttons and saved user curves. The form holds the curve
 * twice: Series, which the chart paints and the mouse and buttons change, and Lut, the
 * whole-number table. The chart only reads Series through a reference and reports mouse events
 * through callbacks; the form answers by changing Series and asking for a repaint. Edits stay in
 * Series until OK or Save carries them into Lut, while a reset or a loaded user curve goes the
 * other way, from Lut into Series.
 */
#include "LUTForm1.h"

#include "SDIMain.h"
#include "ToolForm1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr const char* kChartTitle = "LUT definition (use right mouse button for drawing)";

} // namespace

// ---------------------------------------------------------------- chart

TLutChart::TLutChart(const LutSeries& series, QWidget* parent) : QWidget(parent), series_(series)
{
    setObjectName("LUTChart");
    setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends moves only while a button is down, and the X and Y readout would
    // stand still while the mouse merely hovers.
    setMouseTracking(true);
    setMinimumSize(320, 300);
    // paintEvent never fills the ground itself; the white behind the plot comes from this
    // automatic fill with the palette's window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Worked out afresh from the current size and font at each call, so painting and mouse handling
// share one mapping even after a resize.
LutChartScale TLutChart::Scale() const
{
    // Room for the title above and for the axis labels, which stand centred
    // on the plot's edges.
    const int title = fontMetrics().height() * 3 / 2 + 6;
    const int left = fontMetrics().horizontalAdvance("255") + 8;
    const int right = fontMetrics().horizontalAdvance("255") / 2 + 4;
    const int bottom = fontMetrics().height() + 4;
    // The floor of 2 keeps the plot's width and height positive when the margins take up the whole
    // widget.
    return LutChartScale{left, title, std::max(width() - left - right, 2), std::max(height() - title - bottom, 2)};
}

// The ends are widget pixels, not curve values. The line is an overlay only; the series is not
// touched.
void TLutChart::ShowLine(QPoint from, QPoint to)
{
    from_ = from;
    to_ = to;
    lineShown_ = true;
    update();
}

void TLutChart::ClearLine()
{
    lineShown_ = false;
    update();
}

// Paints from back to front: title, grid and labels, filled area, curve, frame and last the rubber
// line, so that later layers stay visible over earlier ones.
void TLutChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const LutChartScale s = Scale();
    const QRect plot(s.left, s.top, s.width, s.height);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 2, width(), fontMetrics().height()), Qt::AlignCenter, kChartTitle);
    for (int v : {0, 64, 128, 192, 255}) {
        const int y = s.YPixel(v), x = s.XPixel(v);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y - 8, s.left - 4, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
        p.drawText(QRect(x - 20, plot.bottom() + 2, 40, fontMetrics().height()), Qt::AlignHCenter,
                   QString::number(v));
    }
    // The outline starts on the base line at input 0, follows the 256 points and drops to the base
    // line again at input 255, so closing it runs along the bottom.
    QPainterPath area;
    area.moveTo(s.XPixel(0), s.YPixel(0));
    for (int i = 0; i < 256; ++i)
        area.lineTo(s.XPixel(i), s.YPixel(series_[size_t(i)]));
    area.lineTo(s.XPixel(255), s.YPixel(0));
    area.closeSubpath();
    p.fillPath(area, QColor(0, 0, 128));
    // A separate open path, because stroking the closed area would also draw its sides and its
    // base in red.
    QPainterPath line;
    line.moveTo(s.XPixel(0), s.YPixel(series_[0]));
    for (int i = 1; i < 256; ++i)
        line.lineTo(s.XPixel(i), s.YPixel(series_[size_t(i)]));
    p.setPen(QPen(Qt::red, 1));
    p.drawPath(line);
    p.setPen(Qt::gray);
    // An outlined rectangle covers one pixel more than its width and height, so it is shrunk by 1
    // to end on the plot's last pixel.
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    if (lineShown_) {
        // Seen over both the dark area and the white ground.
        p.setPen(QPen(QColor(255, 200, 0), 1));
        p.drawLine(from_, to_);
    }
}

void TLutChart::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TLutChart::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TLutChart::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

// ---------------------------------------------------------------- form

TLUTForm::TLUTForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), tool_(TToolForm::Of(form))
{
    setObjectName("LUTForm");
    setWindowTitle("User defined LUT...");
    setModal(true);
    // The chart keeps a reference to Series, so a change to the curve needs no copying, only an
    // update() to become visible.
    LUTChart = new TLutChart(Series, this);
    LUTChart->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { LUTChartMouseDown(b, x, y); };
    LUTChart->OnMouseMove = [this](int x, int y) { LUTChartMouseMove(x, y); };
    LUTChart->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { LUTChartMouseUp(b, x, y); };
    Label1 = new QLabel("X = ", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("Y = ", this);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    UserList = new QListWidget(this);
    UserList->setObjectName("UserList");
    QObject::connect(UserList, &QListWidget::itemClicked, this, [this] { UserListClick(); });
    // The list is the context object of this connection, which therefore ends when the list is
    // destroyed.
    QObject::connect(&tool_, &TToolForm::ListsChanged, UserList,
                     [this] { tool_.FillUserList(UserList, UserFilterKind::Lut); });

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("User curves", this));
    side->addWidget(UserList, 1);
    side->addWidget(Label3);
    // Both arrays are indexed by tag, which is why the object names are out of numeric order: tag
    // 4, "Invert", is Button3.
    const char* const captions[5] = {"Default", "Clear all", "Clear left", "Clear right", "Invert"};
    const char* const names[5] = {"Button1", "Button2", "Button4", "Button5", "Button3"};
    for (int tag = 0; tag < 5; ++tag) {
        auto* b = new QPushButton(captions[tag], this);
        b->setObjectName(names[tag]);
        b->setProperty("Tag", tag);
        QObject::connect(b, &QPushButton::clicked, this, [this, tag] { Button1Click(tag); });
        side->addWidget(b);
    }
    Save_btn = new QPushButton("Save", this);
    Save_btn->setObjectName("Save_btn");
    OK_btn = new QPushButton("OK", this);
    OK_btn->setObjectName("OK_btn");
    OK_btn->setDefault(true);
    QObject::connect(Save_btn, &QPushButton::clicked, this, [this] { Save_btnClick(); });
    QObject::connect(OK_btn, &QPushButton::clicked, this, [this] { OK_btnClick(); });
    side->addSpacing(8);
    side->addWidget(Save_btn);
    side->addWidget(OK_btn);

    auto* position = new QHBoxLayout;
    position->addWidget(Label1);
    position->addWidget(Label2);
    position->addStretch(1);
    auto* chart = new QVBoxLayout;
    chart->addWidget(LUTChart, 1);
    chart->addLayout(position);
    auto* all = new QHBoxLayout(this);
    all->addLayout(chart, 1);
    all->addLayout(side);
    resize(560, 400);
    // Has to come after the widgets are made, since it uses the chart and Label3.
    ResetLut();
}

void TLUTForm::SeriesFromLut()
{
    for (size_t i = 0; i < 256; ++i)
        Series[i] = Lut[i];
    LUTChart->update();
}

// Cuts the fraction off instead of rounding: 127.9 becomes 127.
void TLUTForm::LutFromSeries()
{
    for (size_t i = 0; i < 256; ++i)
        Lut[i] = int32_t(std::trunc(Series[i]));
}

void TLUTForm::ResetLut()
{
    Lut = IdentityLut();
    SeriesFromLut();
    Label3->setText(QString());
}

// A drag cut short by the last closing must not go on in the new showing. The curve itself is left
// as it was.
void TLUTForm::showEvent(QShowEvent* e)
{
    drawing_ = false;
    LUTChart->ClearLine();
    QDialog::showEvent(e);
}

// Only the left button is refused, so the middle button starts a line just as the right one does.
void TLUTForm::LUTChartMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton)
        return;
    drawing_ = true;
    startX_ = lastX_ = x;
    startY_ = lastY_ = y;
}

// The readout follows the mouse with or without a drag. During a drag only the rubber line moves;
// the curve waits for the release.
void TLUTForm::LUTChartMouseMove(int x, int y)
{
    const LutChartScale s = LUTChart->Scale();
    Label1->setText("X = " + QString::number(int(s.XValue(x))));
    Label2->setText("Y = " + QString::number(int(s.YValue(y))));
    if (!drawing_)
        return;
    LUTChart->ShowLine({startX_, startY_}, {x, y});
    lastX_ = x;
    lastY_ = y;
}

// Whichever button is released ends a running drag; without one the release is ignored. The line
// from the first to the last pixel is then set into Series, using the chart's scale at this
// moment.
void TLUTForm::LUTChartMouseUp(Qt::MouseButton, int x, int y)
{
    if (!drawing_)
        return;
    drawing_ = false;
    LUTChart->ClearLine();
    lastX_ = x;
    lastY_ = y;
    DrawLutLine(Series, LUTChart->Scale(), startX_, startY_, x, y);
    LUTChart->update();
}

// Changes the drawn curve only; Lut still holds the old table until OK or Save.
void TLUTForm::Button1Click(int tag)
{
    ApplyLutButton(Series, tag);
    LUTChart->update();
}

void TLUTForm::OK_btnClick()
{
    LutFromSeries();
    accept();
}

// Lut is brought up to date first because it is what gets saved. The dialog stays open, and Lut
// keeps the drawn curve even if the dialog is later closed without OK.
void TLUTForm::Save_btnClick()
{
    LutFromSeries();
    tool_.SaveUserFilter(UserFilterKind::Lut, "Save user defined LUT...", Lut);
}

// Loads straight into Lut. If loading fails, the description and the chart stay as they are and
// OnUserCurve is not called.
void TLUTForm::UserListClick()
{
    const int index = UserList->currentRow();
    // currentRow() is -1 when no entry is current.
    if (UserList->count() == 0 || index < 0)
        return;
    QString description;
    if (!tool_.LoadUserLut(index, Lut, &description))
        return;
    Label3->setText(description);
    if (OnUserCurve)
        OnUserCurve(index);
    SeriesFromLut();
}
