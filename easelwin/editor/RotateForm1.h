// The rotation dialog: angle (as angle / divisor degrees), centre of the
// turn and interpolation. The caller reads OkPressed, Angle(), the centre
// edits and Interpolation afterwards.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class QSpinBox;
class TEaselwinForm;

class TRotateForm : public QDialog {
    Q_OBJECT
public:
    explicit TRotateForm(TEaselwinForm& form, QWidget* parent = nullptr);

    // Each showing starts unconfirmed, centred on the picture.
    int exec() override;
    void FormActivate();
    void OKbtnClick();
    double Angle() const;

    QSpinBox* EdAngle = nullptr;
    QSpinBox* EdDiv = nullptr;
    QSpinBox* EdXcent = nullptr;
    QSpinBox* EdYcent = nullptr;
    QRadioButton* InterNN = nullptr;
    QRadioButton* InterLinear = nullptr;
    QRadioButton* InterCubic = nullptr;
    QPushButton* OKbtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int32_t Interpolation = 0; // 0 nearest neighbour, 1 linear, 2 cubic
    bool OkPressed = false;

private:
    TEaselwinForm& form_;
};
