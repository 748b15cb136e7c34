// The coloured frame on the desktop: the highlight frame around a picked
// object, and the blinking, draggable border of the capture region during a
// take. A shaped, topmost tool window: only its frame exists, clicks through
// the middle reach the windows below.
//
// Window thread only, except the Post* calls, which any thread (the capture
// thread) may make: they queue the work to the window thread.
#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace flickwell {

class CVideoFocusWnd : public QWidget {
    Q_OBJECT
public:
    // What the border tells its recorder while the user drags it (screen points).
    struct DragSink {
        std::function<void(QPoint)> begin, move, end;
    };

    // A highlight frame (no recorder) in `rgb` (0x00BBGGRR, as the settings keep colours).
    explicit CVideoFocusWnd(int colorref, QWidget* parent = nullptr);
    // A region border that reports drags to its recorder.
    CVideoFocusWnd(int colorref, DragSink recorder, QWidget* parent = nullptr);

    // The frame of `width` around `rect`: outer rectangle minus inner.
    static QRegion HollowRegion(const QRect& outer, int width);

    // Frames `rect` (screen pixels) with a border `width` thick. False when
    // the frame already stands exactly there.
    bool HighlightRect(const QRect& rect, int width);
    // Frames the remembered rectangle again with a new width, when shown.
    void Redraw(int width);
    void SetColour(int colorref);
    const QRect& Highlighted() const { return highlighted_; }

    // Region border: the blink message — stores whether the border is on,
    // flips the blink phase, repaints.
    void OnBlink(bool borderOn);
    // Paints black now (border off in its dark phase) or in the colour.
    bool PaintsBlack() const { return !borderOn_ && !blinkPhase_; }
    // Moves the window by (dx, dy), then shows or hides it.
    void MoveBy(int dx, int dy, bool show);

    // Any thread.
    void PostHighlight(const QRect& rect, int width);
    void PostShow(bool show);
    void PostBlink(bool borderOn);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor colour_;
    QRect highlighted_;
    int width_ = 0;
    bool hasRecorder_ = false;
    DragSink recorder_;
    bool dragging_ = false;
    bool borderOn_ = true;
    bool blinkPhase_ = true;
};

} // namespace flickwell
