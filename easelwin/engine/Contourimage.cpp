/*
 * Makes a grey edge picture of the work picture and uses it in two ways: as a barrier for brush
 * lines and as a mask to paint through. DetectContour runs one detector into the display picture,
 * greys that and copies one channel into the engine's ContourImage, noting the brightest level and
 * that a contour is ready. SetClipping must follow a detection, because it turns clipping on only
 * for a ready contour and scales the threshold by that brightest level. The engine then asks
 * ContourBlocks through a hook, while ApplyThroughContour runs the installed painter over the
 * whole picture.
 */
#include "Contourimage.h"

#include "Ipl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// CreateRgbHeader makes the header alone, so the pixels are allocated here and filled with 0. A
// null header is passed on for the caller to test.
IplImagePtr PictureSizedResult(const IplImage* like)
{
    IplImagePtr result = TPictureDocument::CreateRgbHeader(like->width, like->height);
    if (result)
        iplAllocateImage(result.get(), 1, 0);
    return result;
}

// The anchor (3, 3) is the kernel's centre, which keeps the result in place. The library shifts
// the weighted sum right by `shift` bits, so 7 divides by 128 and 0 leaves it whole.
void Convolve(const IplImage* src, IplImage* dst, const std::array<int, 49>& values, int shift)
{
    IplConvKernelPtr kernel = iplCreateConvKernel(7, 7, 3, 3, values.data(), shift);
    const IplConvKernel* kernels[1] = {kernel.get()};
    iplConvolve2D(src, dst, kernels, 1, IPL_SUM);
    iplDeleteConvKernel(kernel);
}

std::array<int, 49> Blur7()
{
    // The weights add up to 49 * 3 = 147, which DetectInto divides by 128, so a flat area of 100
    // comes out near 115.
    std::array<int, 49> k{};
    k.fill(3);
    return k;
}

// Outer ring of 1s around an inner 5x5 of -1s.
std::array<int, 49> Contour7()
{
    // The 24 ring cells and 25 inner cells add up to -1, so a flat area goes negative and is held
    // at 0. Pixels light up where the ring is brighter than the inside.
    std::array<int, 49> k{};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            k[size_t(7 * r + c)] = (r == 0 || r == 6 || c == 0 || c == 6) ? 1 : -1;
    return k;
}

} // namespace

ContourDiffSaved ContourDiffSaved::Take(const TStrokeEngine& e)
{
    ContourDiffSaved s;
    s.Painter = e.Painter;
    s.PaintColor = e.PaintColor;
    // The cast copies just the cursor part of the engine, not the rest of it.
    s.Cursor = static_cast<const PixelCursor&>(e);
    s.Channels = e.Channels;
    s.Restrict = e.Restrict;
    s.StrokeX = e.StrokeX, s.StrokeY = e.StrokeY, s.StrokeLastX = e.StrokeLastX, s.StrokeLastY = e.StrokeLastY;
    s.DabRowFrom = e.DabRowFrom, s.DabRowTo = e.DabRowTo, s.DabColFrom = e.DabColFrom, s.DabColTo = e.DabColTo;
    s.ChangedRowFrom = e.ChangedRowFrom, s.ChangedRowTo = e.ChangedRowTo;
    s.ChangedColFrom = e.ChangedColFrom, s.ChangedColTo = e.ChangedColTo;
    return s;
}

// Mirrors Take field by field; a field added to one must be added to the other, or the filter run
// leaks into the page's settings.
void ContourDiffSaved::PutBack(TStrokeEngine& e) const
{
    e.Painter = Painter;
    e.PaintColor = PaintColor;
    static_cast<PixelCursor&>(e) = Cursor;
    e.Channels = Channels;
    e.Restrict = Restrict;
    e.StrokeX = StrokeX, e.StrokeY = StrokeY, e.StrokeLastX = StrokeLastX, e.StrokeLastY = StrokeLastY;
    e.DabRowFrom = DabRowFrom, e.DabRowTo = DabRowTo, e.DabColFrom = DabColFrom, e.DabColTo = DabColTo;
    e.ChangedRowFrom = ChangedRowFrom, e.ChangedRowTo = ChangedRowTo;
    e.ChangedColFrom = ChangedColFrom, e.ChangedColTo = ChangedColTo;
}

TContourImage::TContourImage(TStrokeEngine& engine) : e_(engine), filter_(engine)
{
    // The hook holds `this`, so the object must not move or be copied, and a second one on the
    // same engine would replace it.
    e_.Plot.ContourBlocks = [this](int x, int row) { return ContourBlocks(x, row); };
}

TContourImage::~TContourImage()
{
    // Without this the engine would go on calling a destroyed object.
    e_.Plot.ContourBlocks = nullptr;
}

void TContourImage::TwistToGray(IplImage* display, double weight)
{
    // Weights are fixed point with 31 fraction bits. The last factor keeps a weight of 1.0 at
    // 2147483645, inside an int; weights beyond 1 would not fit.
    const int a = int(weight * 2147483648.0 * 0.999999999);
    const int data[16] = {a, a, a, 0, a, a, a, 0, a, a, a, 0, 0, 0, 0, 0};
    IplColorTwistPtr twist = iplCreateColorTwist(data, 31);
    iplApplyColorTwist(display, display, twist.get(), 0);
    iplDeleteColorTwist(twist);
}

void TContourImage::ContourDifference()
{
    // The 3x3 "Difference" of nine -1s over the whole picture, with every
    // channel on and no restriction, whatever the pages have set.
    const ContourDiffSaved saved = ContourDiffSaved::Take(e_);
    e_.Channels.Transparency = 0;
    e_.Channels.ChannelB = e_.Channels.ChannelG = e_.Channels.ChannelR = true;
    e_.Restrict.RestrictIndex = 0;
    e_.Restrict.RestrictEpsilon = 0;
    FilterBlock block{};
    for (int i = 0; i < 9; ++i)
        block[size_t(i)] = -1;
    block[filterword::Divisor] = 1;
    block[filterword::Bias] = 0;
    block[filterword::Rule] = int32_t(Filter3Rule::Difference);
    block[filterword::Count] = 9;
    block[filterword::Wrap] = 0;
    // Installing the filter replaces the page's painter in the engine, which is why the state was
    // saved first.
    filter_.Install(block);
    filter_.Filter3Image();
    saved.PutBack(e_);
}

// Leaves the edges in the display picture for each style 1..7. `result` is scratch space for the
// two-step styles 3..6 and may be null for the others.
void TContourImage::DetectInto(int style, IplImage* result)
{
    IplImage* work = e_.WorkImage.get();
    IplImage* display = e_.DisplayImage.get();
    switch (style) {
    case 1: iplFixedFilter(work, display, IPL_SOBEL_3x3_H); break;
    case 2: iplFixedFilter(work, display, IPL_SOBEL_3x3_V); break;
    case 3:
        iplFixedFilter(work, result, IPL_GAUSSIAN_3x3);
        iplFixedFilter(result, display, IPL_LAPLACIAN_3x3);
        break;
    case 4:
        Convolve(work, result, Blur7(), 7);
        iplFixedFilter(result, display, IPL_HIPASS_5x5);
        break;
    case 5:
        iplMedianFilter(work, result, 9, 9, 4, 4);
        iplFixedFilter(result, display, IPL_LAPLACIAN_5x5);
        break;
    case 6: {
        // The blurred picture stands in for the work picture while the
        // difference filter reads it; the work picture comes back after.
        iplCopy(work, result);
        iplFixedFilter(result, work, IPL_GAUSSIAN_5x5);
        ContourDifference();
        iplCopy(result, work);
        break;
    }
    case 7: Convolve(work, display, Contour7(), 0); break;
    default: break;
    }
}

bool TContourImage::DetectContour(int style, double weight)
{
    if (!e_.HasDocument() || style < 1 || style > 7)
        return false;
    {
        // Must agree with the styles in DetectInto that use `result`.
        const bool needsResult = style >= 3 && style <= 6;
        IplImagePtr result = needsResult ? PictureSizedResult(e_.WorkImage.get()) : nullptr;
        if (needsResult && !result)
            return false;
        DetectInto(style, result.get());
    }
    TwistToGray(e_.DisplayImage.get(), weight);
    e_.ContourImage.reset();
    e_.ContourImage = TPictureDocument::CreateGrayHeader(e_.ImageWidth, e_.ImageHeight);
    if (!e_.ContourImage)
        return false;
    iplAllocateImage(e_.ContourImage.get(), 1, 0);
    // Channel of interest 1 limits the copy to one plane, as the target has a single channel.
    // TwistToGray has made the three channels equal, so one is enough.
    IplROI first{1, 0, 0, e_.ImageWidth, e_.ImageHeight};
    e_.DisplayImage->roi = &first;
    iplCopy(e_.DisplayImage.get(), e_.ContourImage.get());
    // `first` is a local, so the picture must not keep pointing to it.
    e_.DisplayImage->roi = nullptr;
    uint8_t most = 0;
    const IplImage& c = *e_.ContourImage;
    for (int row = 0; row < c.height; ++row) {
        const uint8_t* p = c.imageData + size_t(row) * size_t(c.widthStep);
        most = std::max(most, *std::max_element(p, p + c.width));
    }
    e_.ContourMax = most;
    e_.ContourReady = true;
    return true;
}

bool TContourImage::ContourBlocks(int x, int row)
{
    if (!e_.ContourOn)
        return false;
    // Tested before the bounds: once a line has hit the contour it stays blocked, even where it
    // leaves the picture, until ContourHit is cleared elsewhere.
    if (e_.ContourHit)
        return true;
    if (x < 0 || x > e_.MaxX || row < 0 || row > e_.MaxY || !e_.ContourImage)
        return false;
    const IplImage& c = *e_.ContourImage;
    if (c.imageData[size_t(row) * size_t(c.widthStep) + size_t(x)] > e_.ContourThreshold)
        e_.ContourHit = true;
    return e_.ContourHit;
}

void TContourImage::ContourToMask()
{
    if (e_.ContourReady && e_.ContourImage && e_.MaskImage)
        iplCopy(e_.ContourImage.get(), e_.MaskImage.get());
}

void TContourImage::ResetContour()
{
    e_.ResetContourState();
}

void TContourImage::SetClipping(bool clip, int tolerancePercent)
{
    e_.ContourOn = e_.ContourReady && clip;
    // With a brightest level of 200, 25 percent gives 50 and levels from 51 up block. At 100
    // percent nothing exceeds the threshold, at 0 every level above 0 blocks.
    e_.ContourThreshold = uint8_t(int(e_.ContourMax * tolerancePercent * 0.01));
}

bool TContourImage::ApplyThroughContour(bool throughContour)
{
    if (!e_.HasDocument())
        return false;
    const int32_t dab[4] = {e_.DabRowFrom, e_.DabRowTo, e_.DabColFrom, e_.DabColTo};
    bool done = true;
    if (!throughContour) {
        e_.RestoreImage();
        e_.ApplyThroughMask();
    } else if (!e_.ContourReady || !e_.Painter) {
        done = false;
    } else {
        e_.RestoreImage();
        const size_t levelBytes = size_t(e_.RowStride8) * size_t(e_.ImageHeight);
        // The stroke levels are set aside and zeroed so that earlier strokes don't count in this
        // pass; they come back at the end, also after a stop.
        std::vector<uint8_t> levels(e_.LevelBits, e_.LevelBits + levelBytes);
        std::fill(e_.LevelBits, e_.LevelBits + levelBytes, uint8_t(0));
        // Overwrites the stroke mask, which is not put back afterwards.
        ContourToMask();
        e_.DabRowFrom = 0, e_.DabRowTo = e_.ImageHeight, e_.DabColFrom = 0, e_.DabColTo = e_.ImageWidth;
        if (e_.OnPrepareRegion)
            e_.OnPrepareRegion(0, e_.ImageHeight, 0, e_.ImageWidth);
        for (int32_t row = 0; row < e_.ImageHeight && done; ++row) {
            if (e_.Progress && e_.Progress(row, e_.ImageHeight)) {
                done = false;
                break;
            }
            // The cursor is set anew for each row because rows may be padded; within a row it
            // advances by 3 bytes in the pictures and 1 in mask and levels.
            e_.SetCursor(row, 0);
            for (int32_t col = 0; col < e_.ImageWidth; ++col) {
                e_.CurCol = col;
                e_.Painter();
                e_.CurDisplay += 3;
                e_.CurWork += 3;
                ++e_.CurMask;
                ++e_.CurLevel;
            }
        }
        if (e_.Progress)
            e_.Progress(100, 100);
        // Runs after a stop as well, to pair with OnPrepareRegion.
        if (e_.OnCleanupRegion)
            e_.OnCleanupRegion();
        std::copy(levels.begin(), levels.end(), e_.LevelBits);
    }
    e_.DabRowFrom = dab[0], e_.DabRowTo = dab[1], e_.DabColFrom = dab[2], e_.DabColTo = dab[3];
    return done;
}
