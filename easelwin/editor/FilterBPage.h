// The fixed filters page: eleven fixed 3x3 and 5x5 filters, blur, median,
// maximum and minimum over a window of a chosen size and anchor, and four
// morphological operations with an iteration count. Strokes filter through
// the page frame; "Image" filters the whole picture ("Wrap" joins opposite
// edges there).
#pragma once

#include "IplPage.h"
#include "Iplfilters.h"

class QCheckBox;
class QListWidget;
class QSpinBox;

class TFilterBPage : public TIplPage {
public:
    explicit TFilterBPage(TEaselwinForm& form) : TIplPage(form, 21) {}

    void Build(QWidget* page) override;
    bool Prepare() override;
    void ApplyToImage() override;

    // The spin values as the filter reads them.
    FixedFilterParams Params() const;

    QListWidget* FilterB_LB1 = nullptr;
    QSpinBox* FilterB_ed1 = nullptr; // "X", window columns
    QSpinBox* FilterB_ed2 = nullptr; // "Y", window rows
    QSpinBox* FilterB_ed3 = nullptr; // "Xc", anchor column
    QSpinBox* FilterB_ed4 = nullptr; // "Yc", anchor row
    QSpinBox* FilterB_ed5 = nullptr; // "Iterations"
    QCheckBox* FilterB_chk1 = nullptr; // "Wrap"

private:
    // A size changed: its anchor's range and value follow.
    void FilterB_ed1Change(QSpinBox* size);
    // A filter of the list is chosen.
    bool Chosen() const;

    int kind_ = 0;
};
