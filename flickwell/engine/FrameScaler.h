// Scales captured frames to the movie's size: smooth (bilinear, pixel
// centres on pixel centres, edges repeated) or plain (nearest pixel), for
// 24- and 32-bit DIBs. Fixed point on whole pixels, so a full-HD frame fits
// in a fraction of a frame period. Not thread-safe: one scaler per thread;
// it keeps its tables and row buffers between frames of one size.
#pragma once

#include "Dib.h"
#include "FrameView.h"

#include <cstdint>
#include <vector>

namespace flickwell {

class CFrameScaler {
public:
    // `dst` becomes `src` scaled to width × height at the source's depth; its
    // memory is reused when the size stays. False when a size is 0, beyond
    // the DIB limit, or the depth is not 24 or 32.
    bool Scale(const dib::FrameView& src, dib::Dib& dst, int width, int height, bool smooth);
    bool Scale(const dib::Dib& src, dib::Dib& dst, int width, int height, bool smooth)
    {
        return Scale(dib::ViewOf(src), dst, width, height, smooth);
    }

private:
    struct Tap {
        int offset;  // byte offset of the left pixel in its row
        int next;    // byte offset of the right pixel (the same at the edge)
        uint32_t w1; // weight of the right pixel, of 256
    };
    void Prepare(int sw, int sh, int dw, int dh, int bpp);
    const uint16_t* HorizontalRow(const dib::FrameView& src, int row, int slot);
    void ScaleSmooth(const dib::FrameView& src, dib::Dib& dst);
    void ScalePlain(const dib::FrameView& src, dib::Dib& dst);

    int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0, bpp_ = 0;
    std::vector<Tap> taps_;
    std::vector<uint16_t> laneW1_;      // each tap's right weight, in its pixel's four lanes
    int firstShort_ = 0;                // the first tap whose right pixel ends within 4 bytes of the row's end
    std::vector<int> plainX_;           // byte offset of each column's source pixel
    std::vector<uint16_t> rows_[2];     // two source rows scaled across, 4 lanes a pixel
    int rowOf_[2] = {-1, -1};
};

} // namespace flickwell
