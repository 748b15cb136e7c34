// Targa files: colour-mapped, true-colour and grey pictures, plain or
// run-length coded, 8, 15, 16, 24 and 32 bits, any of the four origins.
#include "Readers.h"

#include <array>

namespace picture::detail {
namespace {

// The header fields as stored. mapFirst is the pixel value that the first stored map entry belongs
// to, and mapDepth is the size of an entry in bits.
struct Header {
    int idLength = 0, mapType = 0, type = 0;
    int mapFirst = 0, mapLength = 0, mapDepth = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0;
};

// Shared by TgaInfo and TgaDecode. The decoder relies on what is settled here: a known pixel and
// map depth, and a map for colour-mapped pictures.
bool Parse(const Bytes& b, Header& h, std::string& error)
{
    if (!b.Has(0, 18))
        return error = "TGA: the header is cut short", false;
    h.idLength = b.U8(0);
    h.mapType = b.U8(1);
    h.type = b.U8(2);
    h.mapFirst = b.U16(3);
    h.mapLength = b.U16(5);
    h.mapDepth = b.U8(7);
    h.width = b.U16(12);
    h.height = b.U16(14);
    h.depth = b.U8(16);
    h.descriptor = b.U8(17);
    // The low bits give the kind (1 mapped, 2 true colour, 3 grey) and 8 adds run-length coding,
    // so 10 is coded true colour. The mask ~11 refuses other bits: type 12 leaves 4.
    const int base = h.type & 7;
    const bool rle = h.type & 8;
    if ((h.type & ~11) != 0 || base < 1 || base > 3 || (rle && h.type > 11))
        return error = "TGA: unsupported picture type", false;
    if (h.mapType > 1)
        return error = "TGA: unknown colour map type", false;
    if (base == 1 && (h.mapType != 1 || h.depth != 8 || h.mapLength == 0))
        return error = "TGA: bad colour-mapped picture", false;
    if (base == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        return error = "TGA: unsupported colour depth", false;
    if (base == 3 && h.depth != 8)
        return error = "TGA: unsupported grey depth", false;
    // Applies to every picture that carries a map, even one that does not use it, since the
    // decoder has to know the map's length to get past it.
    if (h.mapType == 1 && h.mapDepth != 15 && h.mapDepth != 16 && h.mapDepth != 24 && h.mapDepth != 32)
        return error = "TGA: unsupported colour map depth", false;
    if (!SizeAcceptable(h.width, h.height, &error))
        return error = "TGA: " + error, false;
    return true;
}

// r, g, b of a little-endian pixel of `depth` bits.
std::array<uint8_t, 3> Colour(const uint8_t* p, int depth)
{
    // Five bits widen to eight by repeating the top bits below: 31 gives 248 | 7 = 255 and 16
    // gives 128 | 4 = 132, so full intensity stays full. The top bit of a 16-bit pixel is ignored.
    if (depth == 15 || depth == 16) {
        const unsigned v = unsigned(p[0]) | unsigned(p[1]) << 8;
        auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)};
    }
    // Stored as blue, green, red; the fourth byte of a 32-bit pixel is not used.
    return {p[2], p[1], p[0]};
}

} // namespace

std::optional<Info> TgaInfo(const uint8_t* data, size_t size, std::string* error)
{
    Header h;
    std::string why;
    if (!Parse(Bytes(data, size), h, why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return Info{h.width, h.height, h.depth};
}

Decoded TgaDecode(const uint8_t* data, size_t size)
{
    const Bytes b(data, size);
    Decoded d;
    Header h;
    if (!Parse(b, h, d.error))
        return d;
    d.info = {h.width, h.height, h.depth};
    const int base = h.type & 7;
    const bool rle = h.type & 8;

    // `at` is the read position throughout: past the header and the id text, then the map, then
    // through the pixels.
    size_t at = 18 + size_t(h.idLength);
    std::vector<std::array<uint8_t, 3>> map;
    if (h.mapType == 1) {
        // Rounded up to whole bytes, so a 15-bit entry takes 2.
        const size_t entry = size_t(h.mapDepth + 7) / 8;
        if (!b.Has(at, entry * size_t(h.mapLength)))
            return Fail("TGA: the colour map is cut short");
        map.resize(size_t(h.mapLength));
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = Colour(b.At(at + i * entry), h.mapDepth);
        at += entry * size_t(h.mapLength);
    }
    const size_t pixelBytes = size_t(h.depth + 7) / 8;
    // For 300 coded pixels of 24 bits the minimum below is 3 packets of 4 bytes, 12 in all.
    const uint64_t count = uint64_t(h.width) * uint64_t(h.height);
    // Every coded packet yields at most 128 pixels from at least 2 bytes.
    const uint64_t minBytes = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    // Has(at, 0) makes sure `at` is not past the end, or the subtraction would wrap. For uncoded
    // pictures this is the only bounds check on the pixels; the loop below reads without one.
    if (!b.Has(at, 0) || b.Size() - at < minBytes)
        return Fail("TGA: the pixels are cut short");
    if (!Make24(d.image, h.width, h.height, &d.error)) {
        d.error = "TGA: " + d.error;
        return d;
    }

    const bool top = h.descriptor & 0x20, right = h.descriptor & 0x10;
    // Places pixel n, counted in file order: at width 5, n = 8 is row 1, column 3, or column 1
    // when rows run from the right. Since the place comes from n alone, a packet may cross into
    // the next row.
    auto store = [&](uint64_t n, const uint8_t* p) {
        const int y = int(n / uint64_t(h.width));
        int x = int(n % uint64_t(h.width));
        if (right)
            x = h.width - 1 - x;
        // ViewRow counts from the top and Row from the bottom.
        uint8_t* row = top ? d.image.ViewRow(y) : d.image.Row(y);
        std::array<uint8_t, 3> c;
        if (base == 1) {
            // With mapFirst 16, a pixel of 20 takes map[4]. Values outside the map become black.
            const int index = int(p[0]) - h.mapFirst;
            c = index >= 0 && size_t(index) < map.size() ? map[size_t(index)] : std::array<uint8_t, 3>{0, 0, 0};
        } else if (base == 3) {
            c = {p[0], p[0], p[0]};
        } else {
            c = Colour(p, h.depth);
        }
        Put(row, x, c[0], c[1], c[2]);
    };

    uint64_t n = 0;
    while (n < count) {
        if (!rle) {
            store(n++, b.At(at));
            at += pixelBytes;
            continue;
        }
        if (!b.Has(at, 1))
            break;
        const uint8_t packet = b.U8(at++);
        // The low seven bits hold the length less one, so 0x83 repeats a pixel 4 times. Clipping
        // to the pixels still missing keeps a long last packet inside the picture.
        const uint64_t run = std::min<uint64_t>((packet & 127) + 1, count - n);
        // A repeated pixel is stored once in the file, so `at` moves on only after the whole run.
        if (packet & 128) {
            if (!b.Has(at, pixelBytes))
                break;
            for (uint64_t i = 0; i < run; ++i)
                store(n++, b.At(at));
            at += pixelBytes;
        } else {
            // Checks the clipped run, so pixels promised beyond the picture need not be in the
            // file.
            if (!b.Has(at, pixelBytes * run))
                break;
            for (uint64_t i = 0; i < run; ++i, at += pixelBytes)
                store(n++, b.At(at));
        }
    }
    // The minimum checked earlier assumes full packets; a file of shorter ones can still run out,
    // and each break above ends here.
    if (n < count)
        return Fail("TGA: the coded pixels are cut short");
    return d;
}

} // namespace picture::detail
