/*
 * Integer arithmetic for zooming, scrolling, page placement and the running status text; only
 * StatusText keeps state, its cut text and a rotation counter.
 */
#include "ViewMath.h"

#include <cstdint>

int ZoomIn(int zoom)
{
    if (zoom < kMaxZoom) {
        zoom += 10;
        if (zoom > kMaxZoom)
            zoom = kMaxZoom;
    }
    return zoom;
}

int ZoomOut(int zoom)
{
    if (zoom > kMinZoom) {
        zoom -= 10;
        if (zoom < kMinZoom)
            zoom = kMinZoom;
    }
    return zoom;
}

int ScrollLineStep(int extent)
{
    // Or-ing with 1 keeps the step odd and never 0, so a short extent still scrolls: 50 gives 1,
    // 800 gives 9.
    return (extent / 100) | 1;
}

int ScrollPageStep(int extent)
{
    return extent / 10;
}

PrintPlacement PrintRect(int W, int H, int w, int h)
{
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {};
    const int64_t heightForWidth = int64_t(W) * h / w;
    const int64_t widthForHeight = int64_t(H) * w / h;
    // A 200 × 100 picture on a 100 × 100 page gives heightForWidth 50, so it fills the width and
    // starts at y 25.
    if (H < heightForWidth)
        return {int((W - widthForHeight) / 2), 0, int(widthForHeight), H};
    return {0, int((H - heightForWidth) / 2), W, int(heightForWidth)};
}

void StatusText::Set(const std::string& text)
{
    const std::string cut = text.substr(0, kChars);
    // Setting the same text again keeps the counter, so a running scroll doesn't jump back to the
    // start.
    if (cut != text_)
        counter_ = 0;
    text_ = cut;
}

std::string StatusText::NextScrolled()
{
    const size_t n = text_.size();
    std::string out(n, ' ');
    for (size_t i = 0; i < n; ++i)
        out[i] = text_[(i + counter_) % n];
    ++counter_;
    return out;
}
