// The resample dialog: the new width and height (with the aspect ratio
// kept or not), a zoom slide bar that shows the picture at the size it would
// get, and the interpolation. The caller reads OkPressed, the two edits and
// Interpolation afterwards.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TEaselwinForm;

class TResizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TResizeForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;
    void FormActivate();
    void OKbtnClick();
    void TrackZoomChange(int position);

    QSpinBox* EdXord = nullptr;
    QSpinBox* EdYord = nullptr;
    QCheckBox* Ratio = nullptr;
    QSlider* TrackZoom = nullptr;
    QLabel* LabZoom = nullptr;
    QToolButton* Div2 = nullptr;
    QToolButton* Reset = nullptr;
    QToolButton* Mult2 = nullptr;
    QRadioButton* InterNN = nullptr;
    QRadioButton* InterLinear = nullptr;
    QRadioButton* InterCubic = nullptr;
    QRadioButton* InterSuper = nullptr;
    QLabel* CapNote = nullptr;
    QPushButton* OKbtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int32_t SavedZoom = 100;
    double AspectRatio = 1.0;
    bool OkPressed = false;
    int32_t Interpolation = 0; // 0 nearest, 1 linear, 2 cubic, 3 super-sampling

protected:
    void done(int result) override;

private:
    TEaselwinForm& form_;
};
