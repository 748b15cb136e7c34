// The frame the image-processing pages share (fixed filters, 7x7
// convolution, colour twist, histogram): for a stroke, a shape or an
// application through the mask the page's operation runs once over each
// rectangle the mask walk is about to visit, from the unchanged work picture
// into a result image of that size, and one painter blends the result pixel
// under each visited pixel like a brush. The whole-picture pass runs the
// operation from the display into the work picture in bands with progress,
// then blends or copies the result back.
#pragma once

#include "Ipl.h"
#include "Strokeengine.h"

#include <cstdint>
#include <functional>

// One library operation from src into dst over their regions of interest.
using IplOperation = std::function<void(const IplImage* src, IplImage* dst)>;
// Told the rows rowFrom..rowTo (end exclusive) a pass has just finished,
// while they are still in the cache.
using RowsDone = std::function<void(int32_t rowFrom, int32_t rowTo)>;

// Runs `op` from src into dst over the whole picture of `state`, in bands
// of rows (or in one band) with the state's progress before each, until
// Escape or a refusal of the library. Returns the rows done.
int32_t RunInBands(PainterState& state, const IplImage* src, IplImage* dst, bool banded, const IplOperation& op,
                   const RowsDone& rowsDone = {});

class TIplPageFrame {
public:
    using Operation = IplOperation;

    // The frame of the page with this action kind: its region step acts only
    // while that page is the active one.
    TIplPageFrame(TStrokeEngine& engine, int32_t actionKind);
    ~TIplPageFrame();
    TIplPageFrame(const TIplPageFrame&) = delete;
    TIplPageFrame& operator=(const TIplPageFrame&) = delete;

    // The page's prepare: the paint colour becomes the foreground, the common
    // painter is installed and the walk's region step will run `op`.
    void Install(Operation op);
    const Operation& Installed() const { return op_; }

    // Region step around one walked rectangle (memory rows, ends exclusive).
    void BeginPageRegion(int32_t rowFrom, int32_t rowTo, int32_t colFrom, int32_t colTo);
    void EndPageRegion();
    // Releases the result of the last region; nothing when there is none.
    void FreeResultImage();
    const IplImage* ResultImage() const { return result_.get(); }

    // The painter: the result pixel under the cursor, blended by the brush.
    void IplResultPainter();

    // True when a whole-picture result must be blended rather than copied:
    // transparency, a channel switched off, variation, mutation or a
    // restriction is in force.
    bool NeedsBlend() const;

    enum class Outcome { Done, Stopped, Refused };
    // The whole picture: `op` from the display into the work picture (with
    // wrapped borders when asked), in bands of rows unless `banded` is false
    // (for operations whose bands would each redo the whole picture), then
    // blended into the display and committed, or copied to the display.
    // Escape keeps the rows done. When the library refuses the operation
    // the picture is left as it was.
    // `old` is the header over the old picture when the undo ring took the
    // work copy's block (the work copy's content is then undefined until the
    // pass writes it): the pass reads it in place of the display, and shows
    // each band as soon as it is done, while it is still in the cache.
    Outcome WholePicture(const Operation& op, bool wrap, bool banded = true, IplImage* old = nullptr);

private:
    // The display into the work copy, the change measured against `before`
    // when the ring holds the old picture there.
    void PutDisplayIntoWork(const uint8_t* before);

    TStrokeEngine& e_;
    int32_t kind_;
    Operation op_;
    IplImagePtr result_;
    IplROI pageRoi_{};
    int32_t rowFrom_ = 0, colFrom_ = 0;
    bool resultValid_ = false;
};
