// The scrolling, zooming picture view `Paint1`: it owns the display picture
// (bottom-up BGR memory, drawn flipped), maps screen points to picture points
// at any zoom, centres the picture when asked, shows scroll bars, draws the
// rubber-band figure of a drag over the picture and reports mouse events in
// its own screen coordinates.
#pragma once

#include "Dib.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <vector>

class QMenu;

class TImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TImageView(QWidget* parent = nullptr);

    // The view's own picture; it stays the same object for the whole run.
    dib::Dib& Bitmap() { return bitmap_; }
    const dib::Dib& Bitmap() const { return bitmap_; }
    // Empties the picture.
    void Blank();
    // Takes `picture` as the view's picture.
    void Assign(dib::Dib&& picture);
    // The picture was changed in place (new size): scroll range and screen follow.
    void PictureChanged();

    // Zoom in percent (100 = one screen pixel per picture pixel).
    double Zoom() const { return zoom_; }
    void SetZoom(double percent);
    // Origin of the view: the screen offset of the zoomed picture's corner.
    int ViewX() const { return viewX_; }
    int ViewY() const { return viewY_; }
    void SetViewXY(int x, int y);
    bool Centered() const { return centered_; }
    void SetCentered(bool on);
    void SetScrollBarsShown(bool on);
    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }

    // Screen (viewport) point to picture point, y counted from the top; points
    // off the picture map outside 0..width-1 / 0..height-1.
    int XScr2Bmp(int X) const;
    int YScr2Bmp(int Y) const;
    // Picture point to the screen point of its top-left corner.
    int XBmp2Scr(int x) const;
    int YBmp2Scr(int y) const;

    // Repaints now, without returning to the event loop.
    void Update();

    // The menu that the page shows on a right click (not owned).
    QMenu* PopupMenu = nullptr;

    // A rubber-band figure in picture coordinates, drawn inverted over the
    // picture until it is cleared.
    enum class RubberKind { None, Line, Rectangle, Ellipse, Circle, Polygon };
    struct RubberBand {
        RubberKind kind = RubberKind::None;
        std::vector<QPoint> points; // two for line/rectangle/ellipse (anchor, end), centre and edge for circle
        int width = 1;
    };
    void SetRubberBand(const RubberBand& band);
    void ClearRubberBand();
    const RubberBand& CurrentRubberBand() const { return rubber_; }

    // The warp quadrangle: four corners in picture coordinates, drawn with
    // their handles and a grid of the warp inside, until it is cleared.
    void SetQuadrangle(const std::vector<QPoint>& corners);
    void ClearQuadrangle();
    const std::vector<QPoint>& Quadrangle() const { return quad_; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double Scale() const { return zoom_ / 100.0; }
    int ExtentW() const;
    int ExtentH() const;
    int OffsetX() const;
    int OffsetY() const;
    void ClampOrigin();
    void UpdateScrollBars();
    void DrawPicture(class QPainter& p, const QRect& shown);
    // The picture under the screen rectangle `shown` as 32-bit screen pixels,
    // row by row into `to` (`stride` bytes apart).
    void ConvertArea(const QRect& shown, uint8_t* to, size_t stride);
    void DrawRubberBand(class QPainter& p) const;
    void DrawQuadrangle(class QPainter& p) const;

    dib::Dib bitmap_;
    double zoom_ = 100.0;
    int viewX_ = 0, viewY_ = 0;
    bool centered_ = false;
    bool syncing_ = false;
    QColor background_;
    RubberBand rubber_;
    std::vector<QPoint> quad_;
    // The screen copy of the shown part, kept between paintings so its
    // memory is not made anew each time, and its columns' picture columns.
    QImage screen_;
    std::vector<int> columns_;
};
