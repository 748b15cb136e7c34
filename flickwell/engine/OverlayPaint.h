// Pixel work the take's overlays share: masks, rings, discs and pictures
// laid into a 24- or 32-bit frame view, clipped to the frame. Colours are
// 0x00BBGGRR; a frame's bytes are blue, green, red (and a fourth byte left
// as it is).
#pragma once

#include "Dib.h"
#include "FrameView.h"

#include <cstdint>
#include <vector>

class QPainterPath;

namespace flickwell::paint {

// Which pixels of a width × height box a shape covers (1) or not (0).
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> cover;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The pixels whose centres the path covers, in a box of its size.
Mask MaskOf(const QPainterPath& path, int width, int height);

enum class MaskMode {
    And,     // each channel ANDed with the colour: a highlighter pen's tint
    Half,    // half the colour, half the picture
    Opaque,  // the colour
};
// The mask's pixels at (x, y) of the frame, top-left, in `color`.
void FillMask(const dib::FrameView& frame, int x, int y, const Mask& mask, uint32_t color, MaskMode mode);

// A circle outline `width` pixels wide whose middle lies at `radius` from
// (cx, cy), or a disc of that radius.
void DrawRing(const dib::FrameView& frame, int cx, int cy, int radius, int width, uint32_t color);
void DrawDisc(const dib::FrameView& frame, int cx, int cy, int radius, uint32_t color);

// Fills a rectangle (right and bottom exclusive) with `color`.
void FillRect(const dib::FrameView& frame, int left, int top, int right, int bottom, uint32_t color);

// Lays premultiplied blue-green-red-alpha pixels (rows top first, `stride`
// bytes apart) over the frame at (x, y).
void BlendPremultiplied(const dib::FrameView& frame, int x, int y, const uint8_t* pixels, int width, int height,
                        ptrdiff_t stride);

// Copies a 24-bit picture over the frame at (x, y) (view order); with
// `transparent` set, the picture's pixels of that colour are left out.
void CopyPicture(const dib::FrameView& frame, int x, int y, const dib::Dib& picture, bool useTransparent,
                 uint32_t transparent);

// Lays a 24-bit picture under the frame at (x, y): each pixel of the frame
// gets lighter or darker by the picture's distance from middle grey, so
// an embossed picture shows as a relief under the frame's content.
void UnderlayPicture(const dib::FrameView& frame, int x, int y, const dib::Dib& picture);

} // namespace flickwell::paint
