// The rubber band the user drags over the screen, with the size read-out on
// the cursor; and the same band working for the Fixed Region dialog.
#pragma once

#include "SelectWindow.h"

#include <QPointer>

namespace flickwell {

class CFixedRegionDlg;

class CSelectRegion : public CSelectionWnd {
    Q_OBJECT
public:
    CSelectRegion(const QRect& virtualScreen, QImage frozen, QWidget* parent = nullptr);
    bool Dragging() const { return dragging_; }
    QPoint Anchor() const { return anchor_; }
    // Width and height the size cursor shows now.
    QSize ShownSize() const { return shownSize_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The band is over: `r` in screen coordinates.
    virtual void Finish(const QRect& r);

private:
    void ShowSize(int width, int height);

    bool dragging_ = false;
    QPoint anchor_;
    QSize shownSize_{-1, -1};
};

// Hands the band to the Fixed Region dialog that asked for it. Without a
// parent of its own it becomes the dialog's, so the modal dialog lets its
// input through.
class CSelectCoordinates : public CSelectRegion {
    Q_OBJECT
public:
    CSelectCoordinates(const QRect& virtualScreen, QImage frozen, CFixedRegionDlg* dialog, QWidget* parent = nullptr);

protected:
    void Finish(const QRect& r) override;

private:
    QPointer<CFixedRegionDlg> dialog_;
};

} // namespace flickwell
