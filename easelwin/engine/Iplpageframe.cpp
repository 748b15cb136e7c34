#include "Iplpageframe.h"

#include <algorithm>
#include <cstring>

namespace {

// Bands per whole-picture pass: enough for a smooth progress and a quick
// stop, few enough that the rows a neighbourhood reads around each band
// cost little.
constexpr int32_t kBands = 64;

void SetBorders(IplImage* image, int mode)
{
    iplSetBorderMode(image, mode, IPL_SIDE_ALL, 0);
}

} // namespace

int32_t RunInBands(PainterState& s, const IplImage* src, IplImage* dst, bool banded, const IplOperation& op,
                   const RowsDone& rowsDone)
{
    const int32_t height = s.ImageHeight;
    const int32_t band = banded ? std::max<int32_t>(1, (height + kBands - 1) / kBands) : height;
    // The regions are set on headers of the caller's; theirs are put back.
    IplImage* const source = const_cast<IplImage*>(src);
    IplROI* const was[2] = {source->roi, dst->roi};
    int32_t done = 0;
    while (done < height && !(s.Progress && s.Progress(done, height))) {
        IplROI rows{0, 0, done, s.ImageWidth, std::min(band, height - done)};
        source->roi = dst->roi = &rows;
        op(source, dst);
        source->roi = was[0];
        dst->roi = was[1];
        if (iplGetErrStatus() < 0)
            break;
        if (rowsDone)
            rowsDone(done, done + rows.height);
        done += rows.height;
    }
    return done;
}

TIplPageFrame::TIplPageFrame(TStrokeEngine& engine, int32_t actionKind) : e_(engine), kind_(actionKind) {}

TIplPageFrame::~TIplPageFrame() = default;

void TIplPageFrame::Install(Operation op)
{
    op_ = std::move(op);
    e_.PaintColor = e_.ForeColor;
    e_.Painter = PixelPainter::Of<&TIplPageFrame::IplResultPainter>(this);
    e_.OnPrepareRegion = [this](int r0, int r1, int c0, int c1) {
        if (e_.ActionKind == kind_)
            BeginPageRegion(r0, r1, c0, c1);
    };
    e_.OnCleanupRegion = [this] {
        if (e_.ActionKind == kind_)
            EndPageRegion();
    };
}

void TIplPageFrame::BeginPageRegion(int32_t rowFrom, int32_t rowTo, int32_t colFrom, int32_t colTo)
{
    resultValid_ = false;
    IplImage* work = e_.WorkImage.get();
    if (!work)
        return;
    rowFrom_ = rowFrom;
    colFrom_ = colFrom;
    pageRoi_ = IplROI{0, colFrom, rowFrom, colTo - colFrom, rowTo - rowFrom};
    work->roi = &pageRoi_;
    if (pageRoi_.width < 1 || pageRoi_.height < 1)
        return;
    FreeResultImage();
    result_ = TPictureDocument::CreateRgbHeader(pageRoi_.width, pageRoi_.height);
    if (!result_)
        return;
    iplAllocateImage(result_.get(), 0, 0);
    SetBorders(result_.get(), IPL_BORDER_CONSTANT);
    if (!result_->imageData || !op_)
        return;
    // A refused operation writes nothing: its result must not be painted.
    iplSetErrStatus(IPL_StsOk);
    op_(work, result_.get());
    resultValid_ = iplGetErrStatus() >= 0;
    iplSetErrStatus(IPL_StsOk);
}

void TIplPageFrame::EndPageRegion()
{
    if (e_.WorkImage && e_.WorkImage->roi == &pageRoi_)
        e_.WorkImage->roi = nullptr;
}

void TIplPageFrame::FreeResultImage()
{
    result_.reset();
    resultValid_ = false;
}

void TIplPageFrame::IplResultPainter()
{
    if (*e_.CurLevel >= *e_.CurMask || !resultValid_)
        return;
    // Both images count rows from the bottom, so the result row under the
    // visited pixel is its offset from the region's first row.
    const int32_t x = e_.CurCol - colFrom_, y = e_.CurRow - rowFrom_;
    if (x < 0 || y < 0 || x >= result_->width || y >= result_->height)
        return;
    const uint8_t* p = result_->imageData + size_t(y) * size_t(result_->widthStep) + size_t(x) * 3;
    std::copy(p, p + 3, e_.PaintColor.Bgr.begin());
    e_.BlendBrushPixel();
}

bool TIplPageFrame::NeedsBlend() const
{
    const ChannelSpec& c = e_.Channels;
    return c.Transparency > 0 || !c.ChannelB || !c.ChannelG || !c.ChannelR || c.PixelVary > 0 || c.Mutation > 0 ||
           e_.Restrict.RestrictIndex > 0;
}

TIplPageFrame::Outcome TIplPageFrame::WholePicture(const Operation& op, bool wrap, bool banded, IplImage* old)
{
    IplImage* display = e_.DisplayImage.get();
    IplImage* work = e_.WorkImage.get();
    if (!e_.HasDocument() || !display || !work || !op)
        return Outcome::Refused;
    if (old && (old->widthStep != display->widthStep || old->width != display->width || old->height != display->height))
        return Outcome::Refused;
    const uint8_t* before = old ? old->imageData : nullptr;
    // The old picture, read around each band while the display changes.
    IplImage* source = old ? old : display;
    int wasBorders[4] = {};
    std::copy(std::begin(source->BorderMode), std::end(source->BorderMode), wasBorders);
    if (wrap)
        SetBorders(source, IPL_BORDER_WRAP);
    iplSetErrStatus(IPL_StsOk);
    const bool blend = NeedsBlend();
    // Unblended, each band done goes to the display at once.
    RowsDone show;
    if (before && !blend)
        show = [&](int32_t rowFrom, int32_t rowTo) { e_.ShowRows(before, rowFrom, rowTo); };
    const int32_t done = RunInBands(e_, source, work, banded, op, show);
    if (old)
        std::copy(std::begin(wasBorders), std::end(wasBorders), source->BorderMode);
    else
        SetBorders(display, IPL_BORDER_CONSTANT);
    const bool refused = iplGetErrStatus() < 0;
    bool stopped = !refused && done < e_.ImageHeight;
    iplSetErrStatus(IPL_StsOk);
    if (refused) {
        // Bands done before a refusal are put back from the display, which
        // first gets back any band already shown.
        if (show && done > 0)
            std::memcpy(e_.DisplayBits, before, size_t(done) * size_t(e_.RowStride24));
        PutDisplayIntoWork(before);
        if (e_.Progress)
            e_.Progress(100, 100);
        return Outcome::Refused;
    }
    if (!stopped && e_.Progress)
        e_.Progress(100, 100);
    if (blend) {
        if (stopped)
            e_.BlendResultRows(e_.DisplayBits, e_.WorkBits, e_.Channels.Transparency, 0, done);
        else
            stopped = e_.ApplyWithCapacity(e_.DisplayBits, e_.WorkBits, e_.Channels.Transparency);
        PutDisplayIntoWork(before);
    } else if (show) {
        // The rows a stop left are the old picture's, on the display.
        e_.CommitRows(before, done, e_.ImageHeight);
    } else {
        // The display still holds the old picture: the work copy goes there,
        // its change measured against it.
        e_.ShowRows(e_.DisplayBits, 0, e_.ImageHeight);
    }
    return stopped ? Outcome::Stopped : Outcome::Done;
}

void TIplPageFrame::PutDisplayIntoWork(const uint8_t* before)
{
    if (before)
        e_.CommitRows(before, 0, e_.ImageHeight);
    else
        e_.CommitImage();
}
