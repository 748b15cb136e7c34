// Where the component set's bottom-up pictures meet Qt: rows of any depth
// decoded into a 32-bit image for the screen and the clipboard, and a Qt
// image encoded into rows of a chosen depth.
#pragma once

#include "BitmapTypes.h"

#include <QImage>

#include <vector>

namespace controls {

// Decodes rows laid out as the header says (checked by the caller), with
// the colour table for indexed depths and the three masks of bit fields
// (null for the default 5-5-5 and 8-8-8 layouts).
QImage DecodeToImage(const BITMAPINFOHEADER& header, const std::vector<RGBQUAD>& table, const uint8_t* masks,
                     const uint8_t* bits);

// The bit count of a Qt image's own format: 1, 8, 16, 24 or 32.
int ImageDepth(const QImage& image);

// Encodes an image as bottom-up rows of `bits` (1, 4, 8, 16, 24 or 32).
// Indexed depths keep the image's own colour table when it has one that
// fits, else take `palette` (the standard palette of the depth when empty)
// and map each colour to its nearest entry. False when the image is null or
// too large.
bool EncodeImage(const QImage& image, int bits, std::vector<RGBQUAD>& table, std::vector<uint8_t>& rows,
                 const std::vector<RGBQUAD>& palette = {});

} // namespace controls
