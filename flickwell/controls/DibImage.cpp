/*
 * Converts between packed bitmap rows and QImage in both directions. Decoding resolves each pixel
 * through a colour table, bit masks or plain bytes into an RGB32 image, turning bottom-up rows the
 * right way round. Encoding fills zeroed bottom-up rows, either by carrying over the indices of an
 * image whose table fits or by matching each colour to the nearest table entry. Both directions
 * agree on the packing: the leftmost pixel in the highest bits, blue first in 24-bit rows, and
 * 5-5-5 as the default for 16 bits.
 */
#include "DibImage.h"

#include "StandardPalettes.h"

#include <bit>
#include <cstring>

namespace controls {

namespace {

// One colour channel of a bit-field pixel scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    // The mask's position and bit count are worked out once per image: 0x7C00 gives shift 10 and
    // width 5. A zero mask leaves both at 0.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            width = std::popcount(m >> shift);
            // Only the top 8 bits of a wider channel are kept: ten bits starting at bit 20 become
            // eight starting at bit 22.
            if (width > 8) {
                shift += width - 8;
                width = 8;
            }
        }
    }
    uint8_t Get(uint32_t v) const
    {
        // An absent channel reads as 0, and the division below never meets a width of 0.
        if (!mask || width == 0)
            return 0;
        const uint32_t raw = ((v & mask) >> shift) & ((1u << width) - 1);
        // Scales with rounding so that the full range is reached: in five bits, 31 gives 7920 / 31
        // = 255 and 16 gives 4095 / 31 = 132.
        return uint8_t(width == 8 ? raw : (raw * 255 + ((1u << width) - 1) / 2) / ((1u << width) - 1));
    }
};

} // namespace

QImage DecodeToImage(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& table, const uint8_t* masks,
                     const uint8_t* bits)
{
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool topDown = h.biHeight < 0;
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull() || !bits)
        return {};
    const uint32_t stride = BytesPerLine(width, h.biBitCount);
    // An index past the end of the table reads as black, so a short or empty table is accepted.
    const auto colour = [&table](uint32_t index) -> QRgb {
        if (index >= table.size())
            return qRgb(0, 0, 0);
        return qRgb(table[index].red, table[index].green, table[index].blue);
    };
    uint32_t rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    if (h.biBitCount == 32)
        rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
    // Given masks replace the defaults; they are stored as red, green and blue, four bytes each.
    // Only the 16 and 32 bit cases consult them.
    if (masks)
        rMask = Get32(masks), gMask = Get32(masks + 4), bMask = Get32(masks + 8);
    const Channel R(rMask), G(gMask), B(bMask);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up picture of 3 rows, y 0 reads stored row 2. The widening to size_t keeps
        // the product from wrapping at 32 bits.
        const uint8_t* row = bits + size_t(topDown ? y : height - 1 - y) * stride;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        switch (h.biBitCount) {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
        case 1:
            for (int x = 0; x < width; ++x)
                line[x] = colour((row[x / 8] >> (7 - x % 8)) & 1);
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                line[x] = colour(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                line[x] = colour(row[x]);
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = Get16(row + 2 * x);
                line[x] = qRgb(R.Get(v), G.Get(v), B.Get(v));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = Get32(row + 4 * x);
                line[x] = qRgb(R.Get(v), G.Get(v), B.Get(v));
            }
            break;
        default:
            return {};
        }
    }
    return out;
}

int ImageDepth(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    // Any format not named above counts as 32, which includes the RGB32 images DecodeToImage
    // returns.
    default:
        return 32;
    }
}

bool EncodeImage(const QImage& image, int bits, std::vector<RGBQUAD>& table, std::vector<uint8_t>& rows,
                 const std::vector<RGBQUAD>& palette)
{
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const int width = image.width(), height = image.height();
    const uint32_t stride = BytesPerLine(width, bits);
    // The 1 and 4 bit branches only OR their pixels in, so the rows must start out as zeros.
    rows.assign(size_t(stride) * size_t(height), 0);
    table.clear();
    const int entries = NumColours(bits);
    // An indexed image whose own table fits keeps its indices.
    if (entries && (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
                    image.format() == QImage::Format_MonoLSB) &&
        image.colorCount() > 0 && image.colorCount() <= entries) {
        // Mono images are widened to one index per byte here, so a single loop serves all three
        // source formats.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        for (QRgb c : indexed.colorTable())
            table.push_back({uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0});
        // The table is filled up to the full size of the depth: an image with 10 colours encoded
        // at 4 bits still gets 16 entries.
        table.resize(size_t(entries));
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = indexed.constScanLine(y);
            uint8_t* row = rows.data() + size_t(height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                const uint8_t v = src[x];
                if (bits == 8)
                    row[x] = v;
                else if (bits == 4)
                    row[x / 2] |= x % 2 ? (v & 15) : uint8_t(v << 4);
                else if (v & 1)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
        return true;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (entries) {
        // The palette is cut or padded to exactly the entry count, so each index found below fits
        // in the depth's bits.
        table = palette.empty() ? StandardColourTable(entries) : palette;
        table.resize(size_t(entries));
    }
    // Built only after the table has its final size, since the indices must refer to that table.
    // Direct-colour depths leave the table empty and never ask for an index.
    NearestColour nearest(table);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* row = rows.data() + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = src[x];
            switch (bits) {
            case 1:
                if (nearest.Index(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))) & 1)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case 4: {
                const uint8_t v = nearest.Index(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
                row[x / 2] |= x % 2 ? (v & 15) : uint8_t(v << 4);
                break;
            }
            case 8:
                row[x] = nearest.Index(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
                break;
            case 16:
                // Each channel loses its low three bits: red 200 becomes 25 in bits 10 to 14. The
                // layout matches the default masks in DecodeToImage.
                Put16(row + 2 * x, uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3));
                break;
            case 24:
                row[3 * x] = uint8_t(qBlue(c));
                row[3 * x + 1] = uint8_t(qGreen(c));
                row[3 * x + 2] = uint8_t(qRed(c));
                break;
            default:
                // Format_RGB32 holds 0xFF in the top byte; the stored pixel gets 0 there.
                Put32(row + 4 * x, c & 0xFFFFFF);
                break;
            }
        }
    }
    return true;
}

} // namespace controls
