/*
 * Turns the raw passes of one scanned page into a 1-bit or 24-bit picture. FramesToPicture settles
 * the layout from the first frame, checks each frame it will use, takes the height that all of
 * them can fill, and only then creates the picture and copies it row by row. The copy loops do no
 * bounds checks of their own: they rest on NeededBytesPerLine and on that common height.
 */
#include "ScanFrames.h"

#include "PictureLimit.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace scanner {

namespace {

bool IsColourPass(SANE_Frame format)
{
    return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}

// The bytes one line of such a frame holds at the least.
size_t NeededBytesPerLine(const SANE_Parameters& p)
{
    // For 5 pixels this gives 1 byte at 1 bit, as (5 + 7) / 8 rounds up, and 5 * 3 * 2 = 30 bytes
    // for 16-bit RGB.
    const size_t width = size_t(p.pixels_per_line);
    if (p.depth == 1)
        return (width + 7) / 8;
    return width * (p.format == SANE_FRAME_RGB ? 3 : 1) * (p.depth == 16 ? 2 : 1);
}

// One sample of a line as 8 bits; 16-bit samples are in the machine's order.
inline uint8_t Sample(const uint8_t* line, int depth, size_t i)
{
    if (depth == 16) {
        // Copied out because nothing aligns `line` for a 16-bit read. The high byte is kept:
        // 0x1234 gives 0x12.
        uint16_t v;
        std::memcpy(&v, line + i * 2, 2);
        return uint8_t(v >> 8);
    }
    return line[i];
}

} // namespace

bool FramesToPicture(const std::vector<ScanFrame>& frames, dib::Dib& picture, std::string& error)
{
    // Both values are signed and become size_t below, where a negative one would turn huge.
    if (frames.empty() || frames.front().params.pixels_per_line <= 0 || frames.front().params.bytes_per_line <= 0) {
        error = "The scanner delivered an empty page";
        return false;
    }
    const SANE_Parameters& p = frames.front().params;
    const int width = p.pixels_per_line;
    const int depth = p.depth;
    const bool lineart = p.format == SANE_FRAME_GRAY && depth == 1;
    const bool threePass = IsColourPass(p.format);
    // A one-pass format takes the first frame alone; the passes of a
    // three-pass scan must all be colour passes of the same width and depth.
    const size_t used = threePass ? frames.size() : 1;
    bool usable = (depth == 8 || depth == 16 || lineart) &&
                  (lineart || threePass || p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB);
    size_t lines = std::numeric_limits<size_t>::max();
    for (size_t i = 0; usable && i < used; ++i) {
        const SANE_Parameters& f = frames[i].params;
        // The line length must be known to be positive before it divides below. That division
        // drops a partial last line: 25 bytes at 8 a line make 3 lines.
        usable = f.bytes_per_line > 0 && NeededBytesPerLine(f) <= size_t(f.bytes_per_line) &&
                 (i == 0 || (IsColourPass(f.format) && f.pixels_per_line == width && f.depth == depth));
        if (usable)
            lines = std::min(lines, frames[i].bytes.size() / size_t(f.bytes_per_line));
    }
    // Clamped before the cast, so that a huge line count cannot overflow int.
    const int height = int(std::min<size_t>(lines, size_t(dib::Dib::kMaxSide)));
    if (usable && lines > 0 && !dib::PictureWithinLimit(width, height)) {
        error = "The scanned page is too large: " + dib::PictureLimitText(width, height);
        return false;
    }
    if (!usable || lines == 0 || !picture.Create(width, height, lineart ? 1 : 24)) {
        error = "The scanner delivered a page that cannot be shown";
        return false;
    }
    const size_t bpl = size_t(p.bytes_per_line);
    if (lineart)
        picture.Palette() = {dib::RGBQuad{0, 0, 0, 0}, dib::RGBQuad{255, 255, 255, 0}};
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ViewRow(y);
        const uint8_t* line = frames.front().bytes.data() + size_t(y) * bpl;
        // Only the needed bytes are copied, since the scanner's line may carry padding past the
        // width.
        if (lineart) {
            // SANE's set bit is black; ours is white.
            for (size_t i = 0; i < NeededBytesPerLine(p); ++i)
                row[i] = uint8_t(~line[i]);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (p.format == SANE_FRAME_RGB) {
                r = Sample(line, depth, size_t(x) * 3);
                g = Sample(line, depth, size_t(x) * 3 + 1);
                b = Sample(line, depth, size_t(x) * 3 + 2);
            } else if (p.format == SANE_FRAME_GRAY) {
                r = g = b = Sample(line, depth, size_t(x));
            } else {
                // Each pass is indexed by its own line length, as padding may differ between
                // passes. A colour that no pass brings stays 0.
                for (size_t i = 0; i < used; ++i) {
                    const ScanFrame& f = frames[i];
                    const uint8_t v =
                        Sample(f.bytes.data() + size_t(y) * size_t(f.params.bytes_per_line), depth, size_t(x));
                    if (f.params.format == SANE_FRAME_RED)
                        r = v;
                    else if (f.params.format == SANE_FRAME_GREEN)
                        g = v;
                    else
                        b = v;
                }
            }
            row[size_t(x) * 3] = b;
            row[size_t(x) * 3 + 1] = g;
            row[size_t(x) * 3 + 2] = r;
        }
    }
    return true;
}

} // namespace scanner
