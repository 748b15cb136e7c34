// CFloatWnd: a placed annotation shape, a small borderless window that stays
// above the others and shows the shape's picture, cut to its outline when the
// shape has a see-through colour, so that a recording captures it like any
// other window. The user drags it with the left button; its context menu
// closes it, closes all, rescales it, saves the open shapes as a layout or
// repaints them. Its requests reach the library view through queued signals.
//
// FloatWindows holds the open windows and the cascade of shapes that have no
// place yet; PlaceShape, PlaceLayout and ShowFloatWindow place shapes on the
// virtual screen. Window thread only.
#pragma once

#include "ShapeObject.h"

#include <QImage>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace flickwell {

class CLayoutObject;

class CFloatWnd : public QWidget {
    Q_OBJECT
public:
    // The requests a window posts to its owner.
    enum Message {
        kClose = 0x40A,
        kCloseAll = 0x40B,
        kRescaled = 0x40C,
        kSaveLayout = 0x40D,
        kButtonDown = 0x40E,
        kRefresh = 0x40F,
    };
    // Context menu commands.
    enum Command {
        ID_FLOAT_CLOSE = 32891,
        ID_FLOAT_RESIZE = 32894,
        ID_FLOAT_CLOSE_ALL = 32896,
        ID_FLOAT_REFRESH = 32903,
        ID_FLOAT_SAVE_LAYOUT = 32905,
    };
    static constexpr int kRepaintTimerId = 1347;

    // `picture` is shown unchanged; `mask` (same size, or null) is the
    // window's outline: set bits are see-through. A non-zero `repaintTimer`
    // suppresses the one-shot repaint after the first paint.
    CFloatWnd(std::unique_ptr<CShapeObject> shape, QImage picture, const QImage& mask, uint32_t repaintTimer);
    ~CFloatWnd() override;

    CShapeObject& Shape() { return *shape_; }
    const CShapeObject& Shape() const { return *shape_; }
    bool Changed() const { return changed_; }
    void SetChanged() { changed_ = true; }
    // The shape's centre from the window's place; the changed flag is set
    // when it moved.
    void UpdateCentre();
    // Runs a context-menu command as the menu would.
    void OnCommand(int id);
    // Which runs the Resize annotation dialog; replaceable by tests.
    std::function<bool(CFloatWnd&)> runResize;

signals:
    // Queued to the owner: one of Message, this window and the changed flag.
    void Request(int message, flickwell::CFloatWnd* window, bool changed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool RunResize();

    std::unique_ptr<CShapeObject> shape_;
    QImage picture_;
    bool dragging_ = false;
    QPoint grab_;
    bool dialogOpen_ = false;
    bool changed_ = false;
    uint32_t repaintTimer_ = 0;
    int timer_ = 0;
};

// The open floating windows of a library view, oldest first, and the cascade
// offsets for shapes without a place.
class FloatWindows {
public:
    FloatWindows() = default;
    ~FloatWindows() { CloseAll(); }
    FloatWindows(const FloatWindows&) = delete;
    FloatWindows& operator=(const FloatWindows&) = delete;

    std::vector<CFloatWnd*> List() const;
    int Count() const { return int(list_.size()); }
    int cascadeX = 0, cascadeY = 0;

    // Places one shape: its picture at its scale, cut by its see-through
    // colour, centred at `drop` or at its own centre (0, 0: cascaded). Null
    // with `error` set when the picture cannot be made at that size.
    CFloatWnd* PlaceShape(std::unique_ptr<CShapeObject> shape, bool fromLayout, std::optional<QPoint> drop,
                          bool changed, std::string& error);
    // Every shape of a layout (which hands them over), repainted together.
    int PlaceLayout(CLayoutObject& layout, std::string& error);
    // The window's place on the work area `screen` for a picture of `size`
    // centred at `centre`, cascading when the centre is 0, 0. Moves the
    // cascade offsets.
    QRect ShowPosition(QPoint centre, QSize size, const QRect& screen);

    void Close(CFloatWnd* window);
    void CloseAll();
    void RefreshAll();
    void MoveToEnd(CFloatWnd* window);
    // The open windows' shapes, in list order, for a layout that borrows them.
    std::vector<CShapeObject*> Shapes() const;

    // The picture and the see-through mask of a shape at its scale; false
    // when it cannot be made (too large).
    static bool MakePicture(const CShapeObject& shape, QImage& picture, QImage& mask, std::string& error);
    // Where new windows connect their requests.
    std::function<void(CFloatWnd*)> onCreated;

private:
    std::vector<std::unique_ptr<CFloatWnd>> list_;
};

} // namespace flickwell
