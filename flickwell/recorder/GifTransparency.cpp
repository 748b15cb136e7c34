/*
 * Walks the blocks of a GIF in file order up to its first picture and returns the colour its
 * see-through index selects. One read position moves over header, colour tables and extensions,
 * and the latest index seen is kept until a picture uses it. The file variant passes on just the
 * bytes it managed to read.
 */
#include "GifTransparency.h"

#include <fstream>
#include <string>
#include <vector>

namespace flickwell {

// The see-through palette entry of a GIF file: the first picture's colour
// table (its own or the global one) and the index its graphic control names.
// Every length is checked against the bytes read.
std::optional<uint32_t> GifTransparentColour(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> b(data, data + size);
    if (b.size() < 13 || (std::string(b.begin(), b.begin() + 6) != "GIF89a" &&
                          std::string(b.begin(), b.begin() + 6) != "GIF87a"))
        return std::nullopt;
    size_t at = 13;
    // Three flag bits give the table size: a value of 7 means 3 << 8 = 768 bytes, or 256 colours.
    // Without a table the read position stays where it is and the count is 0.
    const auto table = [&](uint8_t flags, size_t& start) {
        start = at;
        const size_t n = size_t(3) << ((flags & 7) + 1);
        if (!(flags & 0x80))
            return size_t(0);
        at += n;
        return n / 3;
    };
    size_t globalAt = 0;
    const size_t globalCount = table(b[10], globalAt);
    int index = -1;
    while (at < b.size()) {
        const uint8_t kind = b[at++];
        if (kind == 0x21) {
            if (at >= b.size())
                return std::nullopt;
            const uint8_t label = b[at++];
            // The position is at the length byte, so the flags follow at +1 and the index at +4.
            if (label == 0xF9 && at + 5 <= b.size() && b[at] == 4 && (b[at + 1] & 1))
                index = b[at + 4];
            // Extension data is a chain of length-prefixed pieces ended by a zero length, which
            // the step after the loop passes.
            while (at < b.size() && b[at] != 0)
                at += size_t(b[at]) + 1;
            ++at;
        } else if (kind == 0x2C) {
            if (at + 9 > b.size() || index < 0)
                return std::nullopt;
            // The last of these nine bytes holds the flags of the picture's own table.
            at += 9;
            size_t localAt = 0;
            const size_t localCount = table(b[at - 1], localAt);
            const size_t start = localCount ? localAt : globalAt;
            const size_t count = localCount ? localCount : globalCount;
            if (size_t(index) >= count || start + size_t(index) * 3 + 3 > b.size())
                return std::nullopt;
            const uint8_t* rgb = b.data() + start + size_t(index) * 3;
            return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> GifTransparentColourOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b(kGifScanBytes);
    in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
    // A file that cannot be opened yields 0 bytes and fails the header check.
    return GifTransparentColour(b.data(), size_t(in.gcount()));
}

} // namespace flickwell
