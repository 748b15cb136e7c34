// A colour swatch for the option pages: paints its colour and tells its
// owner about clicks and double clicks.
#pragma once

#include <QWidget>
#include <cstdint>

namespace flickwell {

class CColorWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorWnd(QWidget* parent = nullptr);
    // 0x00BBGGRR; repaints.
    void SetColor(uint32_t colorRef);
    uint32_t Color() const { return color_; }

signals:
    void Clicked(CColorWnd* control);
    void DoubleClicked(CColorWnd* control);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    uint32_t color_ = 0;
};

} // namespace flickwell
