// CPntTracker: the paint control's selection tracker. Made for one mouse
// action (or one paint), it hit-tests the selection and its eight handles,
// follows the mouse while the user draws a new rectangle, pulls a handle or
// moves the selection, and reports the result in whole picture pixels:
// resized edges stay inside the picture, a moved selection keeps its size
// and may lie partly outside. It also draws the selection frame.
#pragma once

#include <QPoint>
#include <QRect>

class QPainter;

namespace controls {

class CPntCtrl;

class CPntTracker {
public:
    // Where a point lies: outside, on a handle, or inside.
    enum Hit {
        kOutside = -1,
        kTopLeft = 0,
        kTopRight = 1,
        kBottomRight = 2,
        kBottomLeft = 3,
        kTop = 4,
        kRight = 5,
        kBottom = 6,
        kLeft = 7,
        kInside = 8,
    };
    static constexpr int kHandleSize = 5;

    // A tracker on the control's selection for a window point.
    CPntTracker(const CPntCtrl& ctrl, const QPoint& windowPoint);

    int GetHit() const { return hit_; }
    QRect StartSelection() const { return startSelection_; }
    // The mouse is at a window point; true when the tracked rectangle (in
    // picture pixels) changed.
    bool TrackTo(const QPoint& windowPoint);
    // The tracked rectangle in picture pixels.
    QRect GetImageRect() const;
    // The result when tracking ends: the tracked rectangle normalised (an
    // empty one, or an abandoned tracking, gives the picture's bounds).
    QRect Finish(bool completed) const;
    // The frame's thickness while tracking: one picture pixel, at least 2.
    int FrameThickness() const;

    // The hit code of a window point for a window rectangle with its
    // handles outside.
    static int HitTest(const QRect& window, const QPoint& point);
    static QRect HandleRect(const QRect& window, int handle);
    // The selection frame (dotted, one pixel outside) with or without its
    // handles.
    static void Draw(QPainter& p, const QRect& window, bool handles);
    // The frame drawn while the user tracks.
    static void DrawTrackerRect(QPainter& p, const QRect& window, int thickness);

private:
    const CPntCtrl& ctrl_;
    int hit_ = kOutside;
    QRect startSelection_; // picture pixels
    QRect bounds_;         // the picture
    QRect startWindow_;    // the selection in window pixels
    QPoint startPoint_;    // window, snapped to a picture pixel
    QRect window_;         // the tracked rectangle in window pixels (may be inverted)
    QRect lastReported_;
};

} // namespace controls
