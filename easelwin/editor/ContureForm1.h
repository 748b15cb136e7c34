// The contour dialog: makes the contour of the picture with one of seven
// edge detectors, shows it, and chooses whether brush lines stop at it and
// above which level. It owns the contour engine, which also serves
// "Apply action on contour".
#pragma once

#include "Contourimage.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TEaselwinForm;

class TContureForm : public QDialog {
    Q_OBJECT
public:
    explicit TContureForm(TEaselwinForm& form, QWidget* parent = nullptr);

    // 1..7 from the checked style.
    int Style() const;
    void Conture_CRClick();
    void Conture_OKClick();
    void Conture_CLRClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ShowContourState();
    // The preview and its caption after the contour was forgotten elsewhere.
    void ShowEmptyPreview();

    QRadioButton* Styles[7] = {}; // Conture_SH .. Conture_77
    QSlider* TrackGray = nullptr;
    QLabel* LabGray = nullptr;
    QSlider* TrackTol = nullptr;
    QLabel* LabTol = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QCheckBox* ContureClip = nullptr;
    QGroupBox* ContureBox2 = nullptr;
    QLabel* PaintConture = nullptr;
    QPushButton* Conture_CR = nullptr;
    QPushButton* Conture_OK = nullptr;
    QPushButton* Conture_CLR = nullptr;

    TContourImage Contour;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void ShowPreview();
    TEaselwinForm& form_;
};
