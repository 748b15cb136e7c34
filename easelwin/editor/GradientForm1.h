// The gradient dialog "Gradient Settings...": shows the main form's 256-entry
// gradient table as a vertical bar (entry 255 on top) and sets the colour of
// one entry at a time, its neighbours blending towards it. Every edit changes
// the table at once; there is nothing to cancel.
#pragma once

#include "Gradientpalette.h"

#include <QDialog>
#include <QWidget>

class QFrame;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TEaselwinForm;

// The table drawn one row per entry; a press reports its row.
class TGradientBar : public QWidget {
    Q_OBJECT
public:
    TGradientBar(const std::array<ColorSpec, 256>& palette, QWidget* parent);
signals:
    void RowPressed(int y);
protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
private:
    const std::array<ColorSpec, 256>& palette_;
};

// A hue-by-saturation colour box at full value with the chosen colour
// marked; a double click hands its colour on.
class THsvBox : public QWidget {
    Q_OBJECT
public:
    explicit THsvBox(QWidget* parent);
    void SetColor(uint32_t colour);
    uint32_t Color() const { return colour_; }
signals:
    void DoubleClicked();
protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
private:
    void PickAt(const QPoint& p);
    uint32_t colour_ = 0;
};

class TGradientForm : public QDialog {
    Q_OBJECT
public:
    explicit TGradientForm(TEaselwinForm& form, QWidget* parent = nullptr);

    void SetDefaultGradient();
    void PaintGradientBar();
    void InterpolateGradient(int k);
    void GradientDefClick();
    void GradientTrackChange(int p);
    void GradientIndexChange(int k);
    void GradientBarMouseDown(int y);
    void GradientShapeMouseDown();
    void GradientHSVDblClick();
    // The colour dialog of the shape; the tests answer it through this.
    virtual bool ChooseColour(uint32_t& colour);
    // The colour of the shape, as 0x00BBGGRR.
    uint32_t ShapeColour() const { return shape_; }

    TGradientBar* GradientBar = nullptr;
    QFrame* GradientShape = nullptr;
    THsvBox* GradientHSV = nullptr;
    QSpinBox* GradientIndex = nullptr;
    QSlider* GradientTrack = nullptr;
    QRadioButton* GradientBtn1 = nullptr;
    QRadioButton* GradientBtn2 = nullptr;
    QPushButton* Gradient_OK = nullptr;
    QPushButton* GradientDef = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetShape(uint32_t colour);
    // The shape's colour into the selected entry, then the blend.
    void TakeShapeColour();
    TEaselwinForm& form_;
    uint32_t shape_ = 0;
};
