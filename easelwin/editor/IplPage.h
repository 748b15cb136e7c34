// What the image-processing pages (fixed filters, 7x7 convolution, colour
// twist, histogram) share in the window: strokes through the page frame,
// the result released when a stroke ends, and the whole-picture command
// with its hourglass, undo step and repaint.
#pragma once

#include "Iplpageframe.h"
#include "ToolPage.h"

class TIplPage : public TToolPage {
public:
    TIplPage(TEaselwinForm& form, int32_t actionKind);

    bool Strokes() const override { return true; }
    void StrokeEnded() override { Frame.FreeResultImage(); }
    void Leave() override { Frame.FreeResultImage(); }

    TIplPageFrame Frame;

protected:
    // "Image": prepares (which installs the page's operation), takes the
    // undo snapshot and runs the operation over the whole picture.
    TIplPageFrame::Outcome ApplyFrame(bool wrap, bool banded = true);
};
