// The 3x3 filter page: nine elements, bias, divisor, one of five rules and
// "Wrap", the 25 presets and the user's saved 3x3 filters. Strokes filter
// the pixels they cover; "Image" filters the whole picture.
#pragma once

#include "Filter3painter.h"
#include "ToolForm1.h"
#include "ToolPage.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;

class TFilterAPage : public TToolPage {
public:
    explicit TFilterAPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    void StartUp() override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    // Shows preset `index` (0..24) after loading it into the block; any
    // other index only shows the block.
    void LoadFilter3Preset(int index);
    void Flt3SaveClick();
    void Flt3ChangeClick();

    std::array<QLineEdit*, 9> Elements{};
    QLineEdit* FilterA_ed1 = nullptr; // bias
    QLineEdit* FilterA_ed2 = nullptr; // divisor
    QListWidget* FilterA_LB1 = nullptr; // presets
    QListWidget* FilterA_LB2 = nullptr; // user filters
    QListWidget* FilterA_LB3 = nullptr; // rules
    QCheckBox* FilterA_chk1 = nullptr;  // "Wrap"
    TListSwitch Lists; // FilterA_btn1 "Filters", FilterA_btn2 "User", FilterA_btn3 "Save"

    TFilter3Painter Engine;

protected:
    void ListClicked(QListWidget* list, int index) override;

private:
    // The page into the shared filter block.
    void ReadPage();
    void ShowBlock();

    TToolForm& tool_;
};
