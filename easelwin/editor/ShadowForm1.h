// The drop-shadow settings: type, offset, blur, capacity and colour of the
// shadow that strokes, shapes, ornaments and dropped pieces cast. OK and
// "Default" write the record that the compositing reads (Settings).
#pragma once

#include "Imagemover.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class TShadowForm : public QDialog {
    Q_OBJECT
public:
    explicit TShadowForm(QWidget* parent = nullptr);

    int exec() override;
    void FormActivate();
    void OK_bntClick();
    void Default_btnClick();
    // The swatch's colour (0x00BBGGRR).
    void SetShadowColour(uint32_t colour);

    QFrame* Shape1 = nullptr; // the preview's shadow
    QFrame* Shape2 = nullptr; // the preview's shape
    QFrame* Shape3 = nullptr; // colour swatch
    QSlider* X_track = nullptr;
    QSpinBox* XEdit = nullptr;
    QSlider* Y_track = nullptr;
    QSpinBox* YEdit = nullptr;
    QSlider* Blur_track = nullptr;
    QSpinBox* BlurEdit = nullptr;
    QCheckBox* BlurChk = nullptr;
    QSlider* Qpct_track = nullptr;
    QSpinBox* QpctEdit = nullptr;
    QRadioButton* ShNOP = nullptr;
    QRadioButton* ShBDrop = nullptr;
    QRadioButton* ShDrop = nullptr;
    QPushButton* OK_btn = nullptr;
    QPushButton* Default_btn = nullptr;

    // What the compositing reads; "No shadow" until OK or Default.
    ShadowSettings Settings;

private:
    void PlacePreview();
    bool eventFilter(QObject* watched, QEvent* e) override;
    uint32_t swatch_ = 0;
};
