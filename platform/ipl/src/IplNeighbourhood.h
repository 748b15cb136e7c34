// Internal: the walk of a neighbourhood operation (filters, convolution,
// morphology). The source rows a window covers are laid out once each,
// padded on both sides with what lies beyond the image edges by the source's
// border modes, so that the operations' inner loops read straight along a
// row without any bounds check.
//
// Geometry: a window of `cols` x `rows` cells whose cell (anchorX, anchorY)
// lies over the output pixel. Cell row 0 is the top of the picture as seen:
// for a bottom-left image (IPL_ORIGIN_BL, the document's DIB rows) the top
// cell row reads image row y + anchorY, the bottom one y + anchorY - rows + 1.
// Neighbours outside the region of interest but inside the image are real
// pixels; the border mode applies only beyond the image.
#pragma once

#include "IplRegion.h"

#include <cstdint>
#include <vector>

namespace ipl_detail {

struct Window {
    int cols = 1, rows = 1;
    int anchorX = 0, anchorY = 0;
};

// What an operation's row step is given besides the rows.
struct RowLayout {
    int bytes = 0;       // output bytes: width * pixelBytes
    int pixelBytes = 0;  // channels of the source
    int paddedBytes = 0; // bytes of each padded source row
};

class NeighbourhoodPass {
public:
    // False (status set) for bad images, channel selections that disagree,
    // a depth other than 8u, or a window without cells or with its anchor
    // outside.
    // An empty common region is no error: Height() is then 0.
    bool Start(const IplImage* src, IplImage* dst, const Window& window);

    int Height() const { return walk_.height; }
    int Width() const { return walk_.width; }
    int PixelBytes() const { return pixelBytes_; }
    // Bytes of one output row: every channel of the source.
    int RowBytes() const { return walk_.width * pixelBytes_; }
    RowLayout Layout() const { return {RowBytes(), pixelBytes_, paddedBytes_}; }

    // The padded source rows under output row v (0-based within the walk),
    // top of the picture first. Byte j * PixelBytes() + c of each is channel
    // c of the column anchorX - j to the left of the output's first column.
    const std::uint8_t* const* Rows(int v);
    // Scratch for the output row; Store(v) writes the selected channels of
    // it into the destination.
    std::uint8_t* Out() { return out_.data(); }
    void Store(int v);

private:
    void LoadRow(int virtualRow, std::uint8_t* to) const;

    Walk walk_;
    Window window_;
    const IplImage* src_ = nullptr;
    IplImagePtr copy_;          // the source set aside when dst shares its memory
    int pixelBytes_ = 0;
    int paddedBytes_ = 0;
    int firstColumn_ = 0;       // image column of padded column 0
    std::vector<std::uint8_t> ring_;
    std::vector<int> ringRow_;  // virtual row held by each ring slot
    std::vector<const std::uint8_t*> rows_;
    std::vector<std::uint8_t> out_;
};

// Runs op(rows, out, layout) for every output row and stores what it made.
template <class RowOp>
void RunNeighbourhood(const IplImage* src, IplImage* dst, const Window& window, RowOp&& op)
{
    NeighbourhoodPass pass;
    if (!pass.Start(src, dst, window))
        return;
    const RowLayout layout = pass.Layout();
    for (int v = 0; v < pass.Height(); ++v) {
        op(pass.Rows(v), pass.Out(), layout);
        pass.Store(v);
    }
}

// The image index that a border mode gives for index i of an axis of n
// cells, or -1 where the constant applies.
int BorderIndex(int i, int n, int mode);

} // namespace ipl_detail
