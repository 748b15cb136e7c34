// The Shift page: the picture combined, by a draw mode, with a copy of
// itself displaced by the direction buttons' offset (or with each pixel's
// most or least different neighbour), including the two bump modes.
// Strokes combine the pixels they cover; "Image" the whole picture.
#pragma once

#include "Shiftcombine.h"
#include "ToolPage.h"

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TShiftPage : public TToolPage {
public:
    explicit TShiftPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    // A direction button by its tag: 0 NW .. 8 SE, 4 the centre (back to 0).
    void Shift00Click(int tag);
    int PendingDX() const { return dx_; }
    int PendingDY() const { return dy_; }

    std::array<QToolButton*, 9> ShiftButtons{}; // ShiftNW .. ShiftSE
    QLabel* ShiftLR = nullptr;
    QLabel* ShiftUD = nullptr;
    QListWidget* Shift_LB1 = nullptr;
    QRadioButton* Shift_rbt1 = nullptr; // "Lowest"
    QRadioButton* Shift_rbt2 = nullptr; // "Highest"
    QSpinBox* Shift_ed1 = nullptr;      // "Bit shifting"
    QDoubleSpinBox* Shift_ed2 = nullptr; // "Bump scale"
    QCheckBox* Shift_chk1 = nullptr;    // "Complement"

    TShiftCombiner Engine;

private:
    int dx_ = 0, dy_ = 0;
};
