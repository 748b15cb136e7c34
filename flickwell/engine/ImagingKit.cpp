/*
 * Reads picture files into DIBs and derives new pictures or rectangles from them, one pixel loop
 * per operation and no state between calls. Pixels are handled as blue, green, red bytes, or
 * packed with blue in the low byte when compared with a key colour. Row addresses rows in storage
 * order and ViewRow from the top, so a loop must not mix the two without converting the index.
 * Unsuitable input gives an empty result, or leaves the picture untouched where the work is done
 * in place.
 */
#include "ImagingKit.h"

#include "PictureLimit.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace flickwell::kit {

namespace {

// Takes a storage row, not a view row, and checks neither coordinate. An index beyond the palette
// reads as black, except that a set bit of a 1-bit picture reads as white. Any depth not listed is
// read as four bytes per pixel, the fourth ignored.
uint32_t PixelAt(const dib::Dib& d, int x, int row)
{
    const uint8_t* p = d.Row(row);
    switch (d.Bits()) {
    case 1: {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 7 - 2 = 5.
        const int i = (p[x / 8] >> (7 - x % 8)) & 1;
        const auto& pal = d.Palette();
        return size_t(i) < pal.size() ? uint32_t(pal[size_t(i)].blue) | uint32_t(pal[size_t(i)].green) << 8 |
                                            uint32_t(pal[size_t(i)].red) << 16
                                      : (i ? 0xFFFFFFu : 0);
    }
    case 8: {
        const auto& pal = d.Palette();
        const size_t i = p[x];
        return i < pal.size() ? uint32_t(pal[i].blue) | uint32_t(pal[i].green) << 8 | uint32_t(pal[i].red) << 16 : 0;
    }
    case 24:
        p += size_t(x) * 3;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default:
        p += size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
}

// 0x00BBGGRR to the 0xRRGGBB the rows hold (blue in the low byte).
uint32_t FromColorref(uint32_t c)
{
    // Red and blue change places and the top byte is dropped: 0x000000FF, pure red, becomes
    // 0xFF0000.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

} // namespace

std::optional<PictureInfo> ReadPictureInfo(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    const QImage::Format f = reader.imageFormat();
    // Formats not named below, including an unknown one, are reported as 24 bits.
    int bits = 24;
    if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB)
        bits = 1;
    else if (f == QImage::Format_Indexed8 || f == QImage::Format_Grayscale8)
        bits = 8;
    else if (f == QImage::Format_ARGB32 || f == QImage::Format_RGBA8888)
        bits = 32;
    return PictureInfo{size.width(), size.height(), bits};
}

bool LoadPicture(const std::string& path, dib::Dib& out, std::string& error)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    // Checked before read(), so an oversized picture is refused without decoding it. If the reader
    // cannot tell the size in advance, this check is passed over.
    if (size.isValid() && !dib::PictureWithinLimit(size.width(), size.height())) {
        error = "The picture " + path + " is too large: " + dib::PictureLimitText(size.width(), size.height());
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        error = "Unable to load the picture " + path + " (" + reader.errorString().toStdString() + ")";
        return false;
    }
    // One fixed layout of three bytes per pixel, red first, lets the loop below serve every file
    // format; any alpha is dropped.
    image = image.convertToFormat(QImage::Format_RGB888);
    dib::Dib d;
    if (!d.Create(image.width(), image.height(), 24)) {
        error = "Not enough memory for the picture " + path;
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        // Fetched anew for each row because QImage pads its rows to four bytes.
        const uchar* s = image.constScanLine(y);
        uint8_t* t = d.ViewRow(y);
        for (int x = 0; x < image.width(); ++x, s += 3, t += 3)
            t[0] = s[2], t[1] = s[1], t[2] = s[0];
    }
    // Assigned last, so that every failure above leaves the caller's picture as it was.
    out = std::move(d);
    return true;
}

dib::Dib To24(const dib::Dib& src)
{
    dib::Dib d;
    if (src.Empty() || !d.Create(src.Width(), src.Height(), 24))
        return d;
    // Source and target use the same storage row, so the picture needs no flip.
    for (int row = 0; row < src.Height(); ++row) {
        uint8_t* t = d.Row(row);
        for (int x = 0; x < src.Width(); ++x, t += 3) {
            const uint32_t c = PixelAt(src, x, row);
            t[0] = uint8_t(c), t[1] = uint8_t(c >> 8), t[2] = uint8_t(c >> 16);
        }
    }
    return d;
}

// Searches the whole palette for each pixel, so the time grows with pixels times entries. More
// than 256 entries are refused because an index must fit in one byte.
dib::Dib To8(const dib::Dib& src, const std::vector<dib::RGBQuad>& palette)
{
    dib::Dib d;
    if (src.Empty() || src.Bits() != 24 || palette.empty() || palette.size() > 256 ||
        !d.Create(src.Width(), src.Height(), 8))
        return dib::Dib();
    d.Palette() = palette;
    for (int row = 0; row < src.Height(); ++row) {
        const uint8_t* s = src.Row(row);
        uint8_t* t = d.Row(row);
        for (int x = 0; x < src.Width(); ++x, s += 3) {
            int best = 0, bestDistance = INT32_MAX;
            for (size_t i = 0; i < palette.size(); ++i) {
                const int db = s[0] - palette[i].blue, dg = s[1] - palette[i].green, dr = s[2] - palette[i].red;
                const int distance = db * db + dg * dg + dr * dr;
                // The strict comparison lets the first of equally near entries win. The largest
                // distance, 3 × 255² = 195075, is below the starting value, so some entry is
                // chosen for every pixel.
                if (distance < bestDistance)
                    bestDistance = distance, best = int(i);
            }
            t[x] = uint8_t(best);
        }
    }
    return d;
}

dib::Dib Resize(const dib::Dib& src, int width, int height, bool smooth)
{
    dib::Dib d;
    const int bits = src.Bits();
    if (src.Empty() || (bits != 24 && bits != 32) || width <= 0 || height <= 0 || !d.Create(width, height, bits))
        return dib::Dib();
    const int bpp = bits / 8;
    const int sw = src.Width(), sh = src.Height();
    for (int y = 0; y < height; ++y) {
        uint8_t* t = d.ViewRow(y);
        if (!smooth) {
            // Rounding down keeps the index below the source height; the 64-bit product avoids
            // overflow. Going from 3 to 6 rows reads rows 0, 0, 1, 1, 2, 2.
            const uint8_t* s = src.ViewRow(int(int64_t(y) * sh / height));
            for (int x = 0; x < width; ++x, t += bpp) {
                const uint8_t* p = s + size_t(int64_t(x) * sw / width) * bpp;
                t[0] = p[0], t[1] = p[1], t[2] = p[2];
            }
            continue;
        }
        // Pixel centres map onto pixel centres; edges repeat.
        const double fy = std::clamp((y + 0.5) * sh / height - 0.5, 0.0, double(sh - 1));
        // Going from 2 to 4 rows, y = 1 gives fy = 0.25, so rows 0 and 1 mix as 3 to 1. For y = 3,
        // fy is clamped to 1 and both indexes name the last row.
        const int y0 = int(fy), y1 = std::min(y0 + 1, sh - 1);
        const double wy = fy - y0;
        const uint8_t *r0 = src.ViewRow(y0), *r1 = src.ViewRow(y1);
        for (int x = 0; x < width; ++x, t += bpp) {
            const double fx = std::clamp((x + 0.5) * sw / width - 0.5, 0.0, double(sw - 1));
            const int x0 = int(fx), x1 = std::min(x0 + 1, sw - 1);
            const double wx = fx - x0;
            // Blends along both rows first, then between them. The weights add up to 1, so the
            // rounded value stays within 0 to 255 without a clamp.
            for (int c = 0; c < 3; ++c) {
                const double top = r0[x0 * bpp + c] * (1 - wx) + r0[x1 * bpp + c] * wx;
                const double bottom = r1[x0 * bpp + c] * (1 - wx) + r1[x1 * bpp + c] * wx;
                t[c] = uint8_t(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return d;
}

dib::Dib CopyRect(const dib::Dib& src, int left, int top, int width, int height)
{
    // Clipping can make the result smaller than asked, and its origin is then the clipped corner:
    // left = -10 with width 50 gives at most 40 columns, starting at source column 0.
    const int l = std::max(left, 0), t = std::max(top, 0);
    const int r = std::min(left + width, src.Width()), b = std::min(top + height, src.Height());
    dib::Dib d;
    if (src.Bits() != 24 || r <= l || b <= t || !d.Create(r - l, b - t, 24))
        return dib::Dib();
    for (int y = t; y < b; ++y)
        std::copy_n(src.ViewRow(y) + size_t(l) * 3, size_t(r - l) * 3, d.ViewRow(y - t));
    return d;
}

// The position may be negative or reach past the target; rows and pixels that fall outside are
// skipped. The key must match exactly, so a pixel one step away from it is copied.
void CopyTransparent(dib::Dib& dst, int x, int y, const dib::Dib& src, uint32_t transparent)
{
    if (dst.Bits() != 24 || src.Bits() != 24)
        return;
    const uint32_t key = FromColorref(transparent);
    for (int sy = 0; sy < src.Height(); ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= dst.Height())
            continue;
        const uint8_t* s = src.ViewRow(sy);
        uint8_t* t = dst.ViewRow(ty);
        for (int sx = 0; sx < src.Width(); ++sx) {
            const int tx = x + sx;
            const uint8_t* p = s + size_t(sx) * 3;
            if (tx < 0 || tx >= dst.Width() || (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) == key)
                continue;
            std::copy_n(p, 3, t + size_t(tx) * 3);
        }
    }
}

void Emboss(dib::Dib& picture, int direction, int depth)
{
    if (picture.Bits() != 24 || picture.Empty())
        return;
    // Steps to the neighbour in each direction with y downward: entry 0 is (0, -1), north, and
    // entry 2 is (1, 0), east. Values outside 0 to 7 are clamped, not wrapped.
    static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int dx = kDx[std::clamp(direction, 0, 7)], dy = kDy[std::clamp(direction, 0, 7)];
    depth = std::clamp(depth, 0, 1000);
    // The neighbours must come from an untouched copy, since the loop overwrites the picture as it
    // goes.
    const dib::Dib src = picture;
    const int w = src.Width(), h = src.Height();
    for (int y = 0; y < h; ++y) {
        uint8_t* t = picture.ViewRow(y);
        // At the border the missing neighbour is replaced by the edge pixel itself.
        const uint8_t* lit = src.ViewRow(std::clamp(y + dy, 0, h - 1));
        const uint8_t* shade = src.ViewRow(std::clamp(y - dy, 0, h - 1));
        for (int x = 0; x < w; ++x) {
            const int xl = std::clamp(x + dx, 0, w - 1), xs = std::clamp(x - dx, 0, w - 1);
            auto grey = [](const uint8_t* p) { return (p[0] * 114 + p[1] * 587 + p[2] * 299) / 1000; };
            // Grey of the neighbour in the given direction minus grey of the opposite one. With
            // 200 against 100 and a depth of 50, the result is 128 + 100 × 50 / 100 = 178; a depth
            // of 0 gives 128 everywhere.
            const int diff = grey(lit + xl * 3) - grey(shade + xs * 3);
            const uint8_t v = uint8_t(std::clamp(128 + diff * depth / 100, 0, 255));
            t[x * 3] = t[x * 3 + 1] = t[x * 3 + 2] = v;
        }
    }
}

// Sweeps from the top, holding the rectangles that end at the current row in `previous` until the
// next row extends or closes them. If rows 0 and 1 are opaque over columns 2 to 4 and row 2 over 2
// to 6, the result is {2, 0, 5, 2} and {2, 2, 7, 3}.
std::vector<KitRect> MaskRegion(const dib::Dib& mask, uint32_t transparent)
{
    std::vector<KitRect> rects;
    if (mask.Empty())
        return rects;
    const uint32_t key = FromColorref(transparent);
    std::vector<KitRect> previous; // runs of the row above, still open
    for (int y = 0; y < mask.Height(); ++y) {
        std::vector<KitRect> runs;
        // PixelAt wants a storage row, while the rectangles count from the top.
        const int row = mask.MaxY() - y;
        for (int x = 0; x < mask.Width();) {
            if (PixelAt(mask, x, row) == key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.Width() && PixelAt(mask, x, row) != key)
                ++x;
            runs.push_back({start, y, x, y + 1});
        }
        // A run that spans exactly what a run of the row above spans grows it.
        for (KitRect& run : runs)
            for (KitRect& open : previous)
                if (open.left == run.left && open.right == run.right && open.bottom == y) {
                    // The new run takes over the older top and carries the rectangle on, so the
                    // old entry must not be emitted as well.
                    run.top = open.top;
                    open.bottom = -1; // merged; dropped below
                }
        for (const KitRect& open : previous)
            if (open.bottom != -1)
                rects.push_back(open);
        previous = std::move(runs);
    }
    // The last row has no successor to close its rectangles, so they are added here.
    rects.insert(rects.end(), previous.begin(), previous.end());
    return rects;
}

} // namespace flickwell::kit
