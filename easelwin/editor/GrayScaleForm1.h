// The grey-scale dialog: how much of the channel sum every channel gets.
// The caller reads OkPressed and TrackGray's position afterwards.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class TEaselwinForm;

class TGrayScaleForm : public QDialog {
    Q_OBJECT
public:
    explicit TGrayScaleForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;
    // The weight of each channel in the sum: position 33 gives about a third.
    double Weight() const;

    QSlider* TrackGray = nullptr;
    QLabel* LabGray = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Gray_OK = nullptr;
    QPushButton* Gray_NOK = nullptr;
    bool OkPressed = false;
};
