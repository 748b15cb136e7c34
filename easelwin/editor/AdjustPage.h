// The Adjust page: brightness, colour stretch, min-med-max, HSV and
// light-middle-dark adjustments by three sliders, of the current value or of
// the channel's maximum. Strokes adjust the pixels they cover; "Image" the
// whole picture.
#pragma once

#include "Colorexchange.h"
#include "ToolPage.h"

#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

class TAdjustPage : public TToolPage {
public:
    explicit TAdjustPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    void Adjust_trk1Change(int tag);
    void LockAdjustSliders(int position);
    void Adjust_resetClick(int tag);

    QListWidget* Adjust_LB1 = nullptr;
    std::array<QSlider*, 3> Adjust_trk{};    // Adjust_trk1 .. 3
    std::array<QLabel*, 3> Adjust_lab{};     // Adjust_lab1 .. 3
    std::array<QPushButton*, 3> Adjust_btn{}; // Adjust_btn1 .. 3, reset
    QRadioButton* Adjust_rbt1 = nullptr;     // "Current %"
    QRadioButton* Adjust_rbt2 = nullptr;     // "Max %"
    QCheckBox* Adjust_chk1 = nullptr;        // "Lock"

    TColourPages Engine;

protected:
    void ListClicked(QListWidget* list, int index) override;
};
