/*
 * Formats the figures of a take as text and paints them in a panel with a sound level bar. SetTake
 * turns the figures into three text blocks at once and schedules a repaint, so painting works from
 * stored strings and not from the take. paintEvent picks the picture by view and by whether a take
 * is set, and hands a running take to PaintTake. That method also places the meter, since its
 * position depends on the font and the lines above it. When the texts need a different height it
 * emits HeightWanted, and the window is expected to read ExtraHeight.
 */
#include "StatusArea.h"

#include "Art.h"
#include "Compressors.h"
#include "HotkeysDlg.h"
#include "RecorderSettings.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace flickwell {

// ---- level meter ----

CLevelMeter::CLevelMeter(QWidget* parent) : QWidget(parent)
{
    // Qt then doesn't fill the background before paintEvent, which avoids a flash at each new
    // level.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Two ramps in one number: v runs from 0 to 510 across the bar, red rises over the first half and
// green falls over the second. For a width of 100, x = 0 gives (0, 255, 0), x = 50 gives (255,
// 255, 0) and x = 99 gives (255, 6, 0). x must stay within 0 to width, or a colour part turns
// negative.
QColor CLevelMeter::GradientColor(int x, int width)
{
    const int v = width > 0 ? int(510LL * x / width) : 0;
    return QColor(std::min(v, 255), std::min(510 - v, 255), 0);
}

void CLevelMeter::SetRange(int min, int max)
{
    min_ = min;
    // std::clamp below needs a lower bound that isn't above the upper one.
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
    update();
}

void CLevelMeter::SetValue(int value)
{
    value_ = std::clamp(value, min_, max_);
    // repaint() draws before returning, where update() would wait for the event loop; a level is
    // only useful while it is current.
    repaint();
}

void CLevelMeter::resizeEvent(QResizeEvent*)
{
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // At least 1 x 1, because a QPainter can't draw on the null pixmap that an empty size gives.
    gradient_ = QPixmap(std::max(1, inner.width()), std::max(1, inner.height()));
    QPainter p(&gradient_);
    for (int x = 0; x < gradient_.width(); ++x) {
        p.setPen(GradientColor(x, gradient_.width()));
        p.drawLine(x, 0, x, gradient_.height() - 1);
    }
}

void CLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The sunken edge.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const int range = max_ - min_;
    // An empty range has no level to show and would divide by zero below.
    if (range < 1) {
        p.fillRect(inner, palette().color(QPalette::Button));
        return;
    }
    // The product is taken in 64 bits, as a large range times the width can exceed an int. With
    // 196 inner columns, a range of 0 to 100 and a value of 50, the length is 98.
    const int length = int(int64_t(inner.width()) * (value_ - min_) / range);
    p.drawPixmap(inner.topLeft(), gradient_, QRect(0, 0, length, inner.height()));
    // Must follow the pixmap: Qt takes a source width of 0 as "up to the right edge", so at the
    // minimum level the whole gradient is drawn and this fill covers it.
    p.fillRect(QRect(inner.left() + length, inner.top(), inner.width() - length, inner.height()), Qt::black);
}

// ---- texts ----

QString RecordKeyText(int32_t code)
{
    // The trailing space lets StatusPrompt append "to pause" directly; the text for code 0 has
    // none.
    return code == 0 ? QString("Record button") : HotKeyParts(code).join('+') + " ";
}

QString StatusPrompt(int32_t code, bool recording)
{
    // Code 0 leaves before any joining, so the prompt never contains the words "Record button".
    if (code == 0)
        return "Press Record to capture";
    const QString key = RecordKeyText(code);
    return recording ? "Press Pause or " + key + "to pause" : "Press Record or " + key + "to capture";
}

QStringList StatusBlocks(const TakeStatistics& s, bool reportDropped, bool singleFrame, const QString& codec)
{
    QString stats = "Statistics:\r\n";
    // The total includes the dropped frames; the bracket after it says how many of them were lost.
    stats += QString("Frames:\t%1").arg(s.framesWritten + s.framesDropped);
    if (reportDropped)
        stats += QString(" (%1 dropped)").arg(s.framesDropped);
    stats += "\r\n";
    stats += singleFrame ? QString("Rate:\t\tSingle Frame Capture\r\n")
                         : QString("Rate:\t\t%1 frames/sec\r\n").arg(s.captureRate, 0, 'f', 2);
    // Playing time of the movie, not time elapsed: 450 written frames at rate 5, scale 1 give 90
    // seconds, shown as 01:30. Dropped frames don't count. Minutes aren't carried into hours, so
    // 3700 seconds read 61:40.
    const int64_t seconds = s.rate > 0 ? s.framesWritten * s.scale / s.rate : 0;
    stats += QString("Length:\t\t%1:%2\r\n").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));
    // Judged by the widths alone: a 640 wide region in a 320 wide movie is 50%.
    const int zoom = s.captureWidth > 0 ? 100 * s.movieWidth / s.captureWidth : 0;
    stats += QString("Zoom:\t\t%1 x %2 (%3%)").arg(s.captureWidth).arg(s.captureHeight).arg(zoom);

    QString props = "\r\nProperties:\r\n";
    props += QString("Size:\t\t%1 x %2\r\n").arg(s.movieWidth).arg(s.movieHeight);
    // Up to 24 bits the number of colours is spelled out, 8 giving 256 and 24 giving 16777216.
    props += s.bitsPerPixel < 25 ? QString("Colors:\t\t%1\r\n").arg(int64_t(1) << s.bitsPerPixel)
                                 : QString("Colors:\t\tTrue Color\r\n");
    CRateTriple rate;
    rate.Set(s.rate, s.scale, 1);
    props += QString("Rate:\t\t%1 frames/sec\r\n").arg(QString::fromStdString(rate.ToText()));
    props += s.live ? QString("Output:\t\tLive\r\n") : QString("Codec:\t\t%1\r\n").arg(codec);
    // The order matters: PaintTake puts the meter beside the block at index 1.
    return {stats, "Audio:", props};
}

// ---- status area ----

namespace {

constexpr int kStandardHeight = 204;
const QColor kText(0, 255, 0);

// Opens the compressor just to read its name; a code that can't be opened becomes "Unknown".
QString CodecName(uint32_t handler)
{
    if (handler == video::kDib)
        return "Full Frames (Uncompressed)";
    // The name of the compressor the take opens for this code (the screen
    // codec's code names the compressor that serves it).
    if (const auto c = video::Compressor::Open(handler == 0 ? video::kScreenCodec : handler))
        return QString::fromStdString(c->Info().name);
    return "Unknown";
}

// One corner mark of the film frame drawn around the figures.
void Corner(QPainter& p, QPoint at, int dx, int dy)
{
    // Each arm is half of this, 16 pixels; dx and dy are 1 or -1 and point the arms into the
    // panel.
    const int side = 32;
    p.drawLine(at, at + QPoint(dx * side / 2, 0));
    p.drawLine(at, at + QPoint(0, dy * side / 2));
}

} // namespace

CStatusArea::CStatusArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    font_ = QFont("Liberation Sans");
    font_.setPointSize(10);
    // A child widget, so Qt deletes it with the panel. It stays hidden until PaintTake has given
    // it a place.
    meter_ = new CLevelMeter(this);
    meter_->hide();
}

void CStatusArea::SetView(int view)
{
    view_ = view;
    update();
}

// Null means idle. The figures are read only during this call, so the caller needn't keep them
// afterwards, but must call again to show newer ones.
void CStatusArea::SetTake(const TakeStatistics* take, bool reportDropped, bool singleFrame)
{
    hasTake_ = take != nullptr;
    blocks_ = take ? StatusBlocks(*take, reportDropped, singleFrame, CodecName(take->handler)) : QStringList();
    update();
}

void CStatusArea::SetLevel(int peak, int fullScale)
{
    // The range goes first, because SetValue clamps the peak into the range in force.
    if (fullScale != fullScale_) {
        meter_->SetRange(0, fullScale);
        fullScale_ = fullScale;
    }
    meter_->SetValue(peak);
}

int CStatusArea::LevelValue() const
{
    return meter_->Value();
}

void CStatusArea::ShowMeter(bool show)
{
    // Only noted here; PaintTake applies it, as the meter may show only beside its text line.
    meterWanted_ = show;
    update();
}

void CStatusArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (view_ == 1) {
        p.fillRect(rect(), Qt::white);
        // The meter is a widget of its own and would stay visible over this view, so each branch
        // without figures hides it.
        meter_->hide();
        return;
    }
    if (view_ == 2) {
        meter_->hide();
        return;
    }
    p.fillRect(rect(), Qt::black);
    if (!hasTake_) {
        meter_->hide();
        // The size asked for is limited by the panel and by 240 x 180; the result is centred.
        const QPixmap logo = RecorderLogo(std::min(width(), 240), std::min(height(), 180));
        p.drawPixmap(std::max(0, (width() - logo.width()) / 2), std::max(0, (height() - logo.height()) / 2), logo);
        return;
    }
    PaintTake(p);
}

void CStatusArea::PaintTake(QPainter& p)
{
    p.setPen(kText);
    const int w = width() - 1, h = height() - 1;
    Corner(p, {4, 4}, 1, 1);
    Corner(p, {w - 4, 4}, -1, 1);
    Corner(p, {4, h - 4}, 1, -1);
    Corner(p, {w - 4, h - 4}, -1, -1);

    p.setFont(font_);
    const QFontMetrics fm(font_);
    QTextOption option;
    option.setTabStopDistance(4 * fm.averageCharWidth());
    const int left = 24, lineHeight = fm.lineSpacing();
    int y = 12;
    for (int i = 0; i < blocks_.size(); ++i) {
        // The blocks keep "\r\n" for readers of Blocks(); for drawing, one "\n" is one line break.
        const QString text = QString(blocks_[i]).replace("\r\n", "\n");
        // A final line break starts no further line. The statistics have four breaks and make five
        // lines; the properties have six, the last at the end, and make six.
        const int lines = int(text.count('\n')) + 1 - (text.endsWith('\n') ? 1 : 0);
        const QRectF box(left, y, width() - left - 8, lines * lineHeight);
        p.drawText(box, text, option);
        if (i == 1) {
            // The meter sits on the "Audio:" line, a tab and a half in.
            const int x = left + int(option.tabStopDistance() * 1.5);
            // With a line height of 16 the inset is 3, so the bar is 10 high and centred on its
            // line.
            const int inset = lineHeight / 5;
            meter_->setGeometry(x, y + inset, 6 * lineHeight, lineHeight - 2 * inset);
            meter_->setVisible(meterWanted_);
        }
        y += lines * lineHeight;
    }
    // Twelve pixels of margin are kept below the text. Twelve lines of 16 pixels bring y from 12
    // to 204, so 12 more pixels are wanted.
    const int extra = std::max(0, y + 12 - kStandardHeight);
    // Signalled only on a change; otherwise the new layout would repaint, signal again and never
    // come to rest.
    if (extra != extraHeight_) {
        extraHeight_ = extra;
        emit HeightWanted();
    }
}

} // namespace flickwell
