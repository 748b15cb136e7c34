/*
 * Lays a picture from a file into frames. LoadFile has to succeed first, since it supplies the
 * 24-bit source; Apply then resizes it through Fit when the frame size changes and reuses the
 * prepared picture otherwise. Place works out the rectangle, and the two derived kinds differ in
 * how they paint the picture there; the underlay can also emboss it, once per fit.
 */
#include "Watermark.h"

#include "ImagingKit.h"
#include "OverlayPaint.h"

#include <algorithm>

namespace flickwell {

std::string CWatermark::OpenFailure(const std::string& path)
{
    return "Could not open the watermark file named \"" + path +
           "\".\nPlease change the current watermark file path or disable the watermark.";
}

void CWatermark::Place(int W, int H)
{
    const double s = std::max(spec_.ImageScale, 1) * 0.01;
    int w = 0, h = 0;
    if (spec_.WatermarkKeepAspectRatio == 1 && pictureWidth_ > 0 && pictureHeight_ > 0) {
        // The picture is fitted whole into the frame, then scaled: 320 by 120 in a 640 by 480
        // frame gives r = 2, and an ImageScale of 50 brings it back to 320 by 120.
        const double r = std::min(double(W) / pictureWidth_, double(H) / pictureHeight_);
        w = int(pictureWidth_ * r * s);
        h = int(pictureHeight_ * r * s);
    } else {
        w = int(W * s);
        h = int(H * s);
    }
    // Position counts a 3 by 3 grid row by row, so 5 is row 1, column 2, the middle of the right
    // edge. Offsets are percentages of the frame; at the bottom and right they are subtracted, so
    // positive ones push inwards.
    const int row = spec_.Position / 3, column = spec_.Position % 3;
    const int dy = int(spec_.VerticalOffset * 0.01 * H), dx = int(spec_.HorizontalOffset * 0.01 * W);
    auto along = [](int line, int room, int offset) {
        switch (line) {
        case 0: return offset;
        case 1: return room / 2 + offset;
        case 2: return room - offset;
        default: return 0;
        }
    };
    const bool inGrid = spec_.Position >= 0 && spec_.Position <= 8;
    top_ = inGrid ? along(row, H - h, dy) : 0;
    left_ = inGrid ? along(column, W - w, dx) : 0;
    right_ = left_ + w;
    bottom_ = top_ + h;
}

bool CWatermark::LoadFile()
{
    const auto info = kit::ReadPictureInfo(spec_.WatermarkPath);
    if (!info)
        return false;
    std::string error;
    dib::Dib loaded;
    if (!kit::LoadPicture(spec_.WatermarkPath, loaded, error))
        return false;
    source_ = kit::To24(loaded);
    pictureWidth_ = source_.Width();
    pictureHeight_ = source_.Height();
    // Forgets the fitted size, so that the next Apply prepares the new picture.
    fittedWidth_ = fittedHeight_ = 0;
    return !source_.Empty();
}

bool CWatermark::Fit(int width, int height)
{
    // Noted before anything can fail, so Apply does not repeat a failed fit until the frame size
    // changes.
    fittedWidth_ = width;
    fittedHeight_ = height;
    prepared_ = dib::Dib();
    if (source_.Empty())
        return false;
    Place(width, height);
    prepared_ = kit::Resize(source_, right_ - left_, bottom_ - top_, spec_.WatermarkSmoothScale != 0);
    if (prepared_.Empty())
        return false;
    Finish(prepared_);
    return true;
}

void CWatermark::Apply(const dib::FrameView& frame)
{
    if (frame.width != fittedWidth_ || frame.height != fittedHeight_)
        Fit(frame.width, frame.height);
    if (!prepared_.Empty())
        Draw(frame);
}

void CWatermarkOverlay::Draw(const dib::FrameView& frame)
{
    paint::CopyPicture(frame, left_, top_, prepared_, spec_.UseTransparentColor == 1, uint32_t(spec_.TransparentColor));
}

void CWatermarkUnderlay::Finish(dib::Dib& picture)
{
    if (spec_.WatermarkEmboss == 1)
        kit::Emboss(picture, spec_.WatermarkEmbossDirection, spec_.WatermarkEmbossDepth);
}

void CWatermarkUnderlay::Draw(const dib::FrameView& frame)
{
    paint::UnderlayPicture(frame, left_, top_, prepared_);
}

std::unique_ptr<CWatermark> MakeWatermark(const CWatermarkSpec& spec)
{
    if (spec.WatermarkOverlay == 1)
        return std::make_unique<CWatermarkOverlay>(spec);
    return std::make_unique<CWatermarkUnderlay>(spec);
}

} // namespace flickwell
