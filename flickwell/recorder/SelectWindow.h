// The full-screen selection windows the user points with: the shared base
// (frozen picture of the screen, exclusive-or frames, a short hint on how to
// place or cancel; Escape or the right button cancels) and the window picker
// with its fixed-size mode.
#pragma once

#include "SelectionPick.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <vector>

namespace flickwell {

// The virtual screen in screen pixels (all monitors).
QRect ScreenVirtualRect();
// The windows that can be picked now, top of the stacking order first; the
// desktop alone when no window list can be read.
std::vector<PickRecord> ListPickableWindows(const QRect& virtualScreen);

// Covers the virtual screen with a still picture of it, so the screen stays
// visible while only the frames move. Window thread only.
class CSelectionWnd : public QWidget {
    Q_OBJECT
public:
    // `virtualScreen` in screen pixels; `frozen` is the screen's picture (may
    // be null, then the window shows black).
    CSelectionWnd(const QRect& virtualScreen, QImage frozen, QWidget* parent = nullptr);
    ~CSelectionWnd() override;

    const QRect& VirtualScreen() const { return vs_; }
    // The line shown at the top of the screen while the user points.
    void SetHint(const QString& hint);
    const QString& Hint() const { return hint_; }
    // Where the hint shows, in window coordinates.
    QRect HintRect() const;
    // The frame drawn now, in window coordinates (empty when none).
    QRect Frame() const { return frame_; }
    int FrameThickness() const { return thickness_; }

signals:
    // The selected rectangle in screen coordinates, and the picked window (0
    // when none) — the selection is over.
    void Picked(QRect screenRect, quint64 window);
    // Escape or the right button: the selection is over without a rectangle.
    void Cancelled();

protected:
    void SetFrame(const QRect& r, int thickness);
    void Cancel();
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRect vs_;
    QImage frozen_;
    QRect frame_;
    int thickness_ = 1;
    QString hint_;
};

// The hints' texts, for the three ways of pointing.
QString RegionHint();
QString WindowHint();
QString FixedHint(const QSize& size);

// Picks the window under the pointer, or, in fixed mode, places a rectangle of
// a fixed size that follows the pointer.
class CSelectWindow : public CSelectionWnd {
    Q_OBJECT
public:
    CSelectWindow(const QRect& virtualScreen, QImage frozen, std::vector<PickRecord> windows, QWidget* parent = nullptr);
    // Fixed mode: a `size` rectangle follows the pointer.
    void SetFixed(const QSize& size);

    // Window coordinates of the frame for a pointer at (x, y), window coordinates.
    QRect FrameAt(int x, int y, unsigned long* window = nullptr) const;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::vector<PickRecord> windows_;
    bool fixed_ = false;
    QSize fixedSize_;
    bool skipFirstMove_ = true;
};

} // namespace flickwell
