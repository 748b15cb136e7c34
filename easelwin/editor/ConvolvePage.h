// The 7x7 convolution page: 49 kernel elements with their sum, bias,
// divisor (in effect the largest power of two not above it), the kernel's
// centre and "Wrap", the 11 built-in kernels and the user's saved ones.
// Strokes convolve through the page frame; "Image" convolves the whole
// picture.
#pragma once

#include "IplPage.h"
#include "Iplfilters.h"
#include "ToolForm1.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TConvolvePage : public TIplPage {
public:
    explicit TConvolvePage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    void StartUp() override;
    bool Prepare() override;
    void ApplyToImage() override;

    // Loads kernel `index` (0..10) into the block and shows it; any other
    // index only shows the block.
    void LoadConvolvePreset(int index);
    // The sum of the elements as the sum button's caption.
    void ConvEdChange();
    void Conv_btn4Click();
    void Flt7ChangeClick();
    void Flt7SaveClick();

    std::array<QLineEdit*, 49> Elements{};
    QLineEdit* Conv_ed1 = nullptr; // bias
    QLineEdit* Conv_ed2 = nullptr; // divisor
    QSpinBox* Conv_ed3 = nullptr;  // x centre
    QSpinBox* Conv_ed4 = nullptr;  // y centre
    QCheckBox* Conv_chk1 = nullptr; // "Wrap"
    QPushButton* Conv_btn4 = nullptr; // the sum; a click clears the kernel
    QListWidget* Conv_LB1 = nullptr; // presets
    QListWidget* Conv_LB2 = nullptr; // user kernels
    TListSwitch Lists; // Conv_btn1 "Filters", Conv_btn2 "User", Conv_btn3 "Save"

protected:
    void ListClicked(QListWidget* list, int index) override;

private:
    void ReadPage();
    void ShowBlock();

    TToolForm& tool_;
};
