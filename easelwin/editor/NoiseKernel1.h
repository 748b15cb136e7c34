// The noise kernel's size dialog: width and height of the random kernel the
// value noises sample, kept square while "Square kernel" is checked.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TNoiseKernel : public QDialog {
    Q_OBJECT
public:
    explicit TNoiseKernel(QWidget* parent = nullptr);

    // Shows the sizes; true when OK stored new ones into them.
    bool Ask(int& width, int& height);

    void FormActivate(int width, int height);
    void Noise_ed1Change();
    void Noise_ed2Change();
    void OK_btnClick();
    void Default_btnClick();
    void Cancel_btnClick();

    QSpinBox* Noise_ed1 = nullptr; // width
    QSpinBox* Noise_ed2 = nullptr; // height
    QCheckBox* Noise_chk1 = nullptr;
    QPushButton* OK_btn = nullptr;
    QPushButton* Default_btn = nullptr;
    QPushButton* Cancel_btn = nullptr;
    bool Confirmed = false;
};
