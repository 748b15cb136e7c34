// The 3x3 filter page's five neighbourhood rules at one pixel of the work
// picture, the painter that blends the filtered pixel like a brush, and the
// page's whole-picture pass.
#pragma once

#include "Ipl.h"
#include "Iplfilters.h"
#include "Pixelpainter.h"

#include <array>
#include <cstdint>
#include <functional>

class TFilter3Painter {
public:
    explicit TFilter3Painter(PainterState& state) : s_(state) {}

    // Takes the page's block (a divisor of 0 counts as 1), sets the paint
    // colour to the foreground and installs Filter3Painter.
    void Install(const FilterBlock& block);
    const FilterBlock& Block() const { return block_; }

    // The block's rule at column `col` of memory row `row`, read from the
    // work picture; a rule outside 1..5 gives the foreground colour.
    std::array<uint8_t, 3> Filter(int32_t col, int32_t row) const;

    // The painter: the filtered pixel blended by the brush where the stroke
    // asks for a higher level than it has.
    void Filter3Painter();

    // Filters the whole display picture from the work picture (whose
    // library header is `work`, the display's `display`), row by row with
    // progress; false when stopped (the rows done stay filtered).
    // The library's pass tells `rowsDone` each band it finished.
    bool Filter3Image(IplImage* work = nullptr, IplImage* display = nullptr, const std::function<void(int32_t, int32_t)>& rowsDone = {});
    // The pass reads the picture through `work` alone (the library's pass).
    bool CanRunLinearPass() const;

private:
    // "Linear" over the whole picture in the library's own pass, when each
    // pixel is written as filtered within the full channel range; false
    // when stopped.
    bool LinearImage(IplImage* work, IplImage* display, const std::function<void(int32_t, int32_t)>& rowsDone);

    // The nine neighbours of (col, row), element order, as pixel pointers.
    void Neighbours(int32_t col, int32_t row, const uint8_t* (&n)[9]) const;
    int32_t Channel(const uint8_t* const (&n)[9], int c) const;

    PainterState& s_;
    FilterBlock block_{};
    bool wrap_ = false;
};
