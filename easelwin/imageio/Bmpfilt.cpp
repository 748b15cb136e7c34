/*
 * Reads and writes BMP pictures, plain or run-length coded, between a stream and a dib::Dib.
 * Reading goes from the file header to the picture header, palette and masks, fills params, then
 * checks format and size before it creates the picture and decodes the rows. Writing first puts
 * out provisional headers, then palette and pixels, and finally goes back to fill in sizes and
 * offsets known only at the end. Failures and cancelling travel through the TProgressRec, not
 * through return values. Row 0 of the picture is the first row stored in an ordinary bottom-up
 * file.
 */
#include "Bmpfilt.h"

#include "Ieutils.h"
#include "Neurquant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace imageio {

namespace {

// These four work byte by byte, so they need no alignment and give little-endian order on any
// machine.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits
// so that full intensity stays 255.
struct Channel {
    int shift = 0;
    int bits = 0;
    uint32_t mask = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        // Without bits the shift stays 0, as countr_zero would give 32 for an empty mask, an
        // invalid shift for a 32-bit value.
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    uint8_t Get(uint32_t v) const
    {
        // A channel without a mask reads as 0; going on would also leave the loop below stuck, as
        // it advances by bits.
        if (!bits)
            return 0;
        uint32_t c = (v & mask) >> shift;
        if (bits >= 8)
            return uint8_t(c >> (bits - 8));
        uint32_t out = 0;
        // The value is repeated until at least 8 bits are there, then the surplus is cut. With 5
        // bits, 16 becomes 16 * 32 + 16 = 528 in 10 bits, and 528 >> 2 is 132; 31 becomes 1023 and
        // then 255.
        for (int have = 0; have < 8; have += bits)
            out = (out << bits) | c;
        // The number of bits collected, 8 rounded up to a multiple of the channel width: 10 for 5
        // bits, 9 for 3 bits.
        int total = ((8 + bits - 1) / bits) * bits;
        return uint8_t(out >> (total - 8));
    }
};

// A colour map filled up to 256 entries, so that any index a pixel byte can hold is valid without
// a check in the pixel loops. Entries beyond the file's own map keep their default value.
struct Palette256 {
    std::array<TRGB, 256> entries{};
    explicit Palette256(const TIOParamsVals& params)
    {
        // Neither the stated count nor the real length of the map is relied on alone; the smaller
        // one limits the copy.
        const int n = std::min<int>(256, std::min<int>(params.ColorMapCount, int(params.ColorMap.size())));
        for (int i = 0; i < n; ++i)
            entries[size_t(i)] = params.ColorMap[size_t(i)];
    }
};

// The picture keeps its 24-bit pixels in blue, green, red order. There is no range check, so the
// caller must keep x inside the row.
inline void PutPixel(uint8_t* row, int x, TRGB c)
{
    uint8_t* p = row + size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Decodes RLE8 or RLE4 data; pixels outside the picture are dropped and the
// decoder never reads past the data. Returns false when the data ends
// before the end-of-bitmap code.
bool DecodeRLE(TStreamReader& in, bool rle4, dib::Dib& bitmap, const Palette256& pal, TProgressRec& progress)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    int memRow = 0, x = 0;
    // Pixels from x to x + n - 1 that fall inside the current row.
    auto span = [&](int n, int& from, int& to) {
        from = std::max(x, 0);
        to = std::min(x + n, width);
        return memRow < height && from < to;
    };
    for (;;) {
        size_t n = 0;
        // Four bytes cover the longest code, the delta; near the end of the data n comes out
        // smaller, and two bytes are enough for the other codes.
        const uint8_t* code = in.Window(4, n);
        if (n < 2)
            return false;
        const uint8_t first = code[0], second = code[1];
        // A first byte above 0 is a run: that many pixels of the colour or colours in the second
        // byte.
        if (first > 0) {
            in.Consume(2);
            int from = 0, to = 0;
            if (span(first, from, to)) {
                uint8_t* row = bitmap.Row(memRow);
                if (!rle4) {
                    const TRGB c = pal.entries[second];
                    for (int k = from; k < to; ++k)
                        PutPixel(row, k, c);
                } else {
                    // In RLE4 the two nibbles alternate along the run, high one first. Counting
                    // from x and not from the clipped start keeps the order right.
                    const TRGB c[2] = {pal.entries[second >> 4], pal.entries[second & 0x0F]};
                    for (int k = from; k < to; ++k)
                        PutPixel(row, k, c[(k - x) & 1]);
                }
            }
            x += first;
            continue;
        }
        // After a zero byte the second one is a code: 0 ends the row, 1 ends the picture, 2 moves
        // the position, and 3 or more announces that many literal pixels.
        if (second == 0) {
            in.Consume(2);
            ++memRow;
            x = 0;
            // Data that fills the last row counts as complete even without the end-of-bitmap code.
            if (memRow >= height)
                return true;
            progress.Report(int(memRow * progress.Factor));
            // Cancelling also returns true, so that the caller does not warn about data that ends
            // early.
            if (progress.Aborted())
                return true;
        } else if (second == 1) {
            in.Consume(2);
            return true;
        } else if (second == 2) {
            if (n < 4)
                return false;
            // A delta moves right and on by whole rows; the pixels jumped over keep what the new
            // picture held.
            x += code[2];
            memRow += code[3];
            in.Consume(4);
            if (memRow >= height)
                return true;
        } else {
            in.Consume(2);
            // Five RLE4 pixels need (5 + 1) / 2 = 3 bytes.
            const size_t bytes = rle4 ? (size_t(second) + 1) / 2 : second;
            // One byte more is asked for because literal data is padded to an even length.
            const uint8_t* data = in.Window(bytes + 1, n);
            if (n < bytes)
                return false;
            int from = 0, to = 0;
            if (span(second, from, to)) {
                uint8_t* row = bitmap.Row(memRow);
                for (int k = from; k < to; ++k) {
                    const int i = k - x;
                    // For RLE4, pixel i sits in byte i / 2, even ones in the high nibble.
                    PutPixel(row, k, pal.entries[rle4 ? ((i & 1) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4)) : data[i]]);
                }
            }
            x += second;
            // Skips the padding byte when the length is odd, but no more than is there, so a last
            // block lacking its padding still passes.
            in.Consume(std::min(n, bytes + (bytes & 1)));
        }
    }
}

// ---- run-length row coders ----

void FlushLiteral(std::vector<uint8_t>& out, const uint8_t* p, int n, bool rle4)
{
    // Writes n pixels that did not form a run. n may be 255 at most, as it has to fit one byte;
    // EncodeRLERow sees to that.
    if (n <= 0)
        return;
    if (!rle4) {
        // One or two pixels cannot be a literal block, as the counts 1 and 2 after a zero byte
        // mean end of bitmap and delta. They go out as runs of one.
        if (n == 1) {
            out.insert(out.end(), {1, p[0]});
        } else if (n == 2) {
            out.insert(out.end(), {1, p[0], 1, p[1]});
        } else {
            out.push_back(0);
            out.push_back(uint8_t(n));
            out.insert(out.end(), p, p + n);
            if (n & 1)
                out.push_back(0);
        }
        return;
    }
    if (n == 1) {
        out.insert(out.end(), {1, uint8_t(p[0] << 4)});
    } else if (n == 2) {
        // Two pixels fit a single run of two, whose nibbles alternate.
        out.insert(out.end(), {2, uint8_t((p[0] << 4) | p[1])});
    } else {
        out.push_back(0);
        out.push_back(uint8_t(n));
        int bytes = 0;
        // Pixels 1, 2, 3, 4, 5 come out as 00 05 12 34 50 00: count, three bytes of nibbles, and a
        // zero to make the length even.
        for (int k = 0; k < n / 2; ++k, ++bytes)
            out.push_back(uint8_t((p[2 * k] << 4) | p[2 * k + 1]));
        if (n & 1) {
            out.push_back(uint8_t(p[n - 1] << 4));
            ++bytes;
        }
        if (bytes & 1)
            out.push_back(0);
    }
}

// Codes one row and ends it with the end-of-line code. Pixels from lit up to pos are waiting as
// literals; they are flushed before a run starts, when 255 have gathered, and at the end of the
// row. The row 7 7 7 1 2 in RLE8 becomes 03 07, then 01 01 01 02, then 00 00.
void EncodeRLERow(std::vector<uint8_t>& out, const uint8_t* idx, int w, bool rle4)
{
    int pos = 0, lit = 0;
    while (pos < w) {
        if (pos - lit >= 255) {
            FlushLiteral(out, idx + lit, pos - lit, rle4);
            lit = pos;
        }
        // Two equal neighbours already start a run.
        if (pos + 1 < w && idx[pos] == idx[pos + 1]) {
            FlushLiteral(out, idx + lit, pos - lit, rle4);
            int e = pos + 2;
            // A longer stretch is split at 255, the largest count a byte can hold.
            while (e < w && idx[e] == idx[pos] && e - pos < 255)
                ++e;
            out.push_back(uint8_t(e - pos));
            // An RLE4 run of one colour carries it in both nibbles, so the index has to be below
            // 16.
            out.push_back(rle4 ? uint8_t((idx[pos] << 4) | idx[pos]) : idx[pos]);
            lit = pos = e;
        } else {
            ++pos;
        }
    }
    FlushLiteral(out, idx + lit, pos - lit, rle4);
    out.push_back(0);
    out.push_back(0);
}

} // namespace

// Puts the stream back where it was, so that other formats can be tried or the reader started from
// the same place.
bool IsBMPStream(TStream& stream)
{
    uint16_t word = 0;
    const int64_t start = stream.Position();
    const bool yes = stream.Size() > 14 && stream.ReadU16(word) && word == 0x4D42;
    stream.Seek(start);
    return yes;
}

// Returns 0 on every path; success or failure has to be read from progress. With paramsOnly the
// picture is left untouched.
int BMPReadStream(TStream& s, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress)
{
    const int64_t start = s.Position();
    uint8_t fh[14];
    if (!s.ReadExact(fh, 14)) {
        progress.Fail("BMP: the file is too short");
        return 0;
    }
    const uint32_t fileSize = Get32(fh + 2), dataOffset = Get32(fh + 10);
    // The size in the file header is used only when the caller gives none.
    if (fileSize != 0 && size <= 0)
        size = fileSize;
    if (Get16(fh) != 0x4D42) {
        progress.Fail("BMP: this is not a bitmap file");
        return 0;
    }
    uint32_t headerSize = 0;
    // The size field is read ahead and then stepped back over, so that it is read again as part of
    // the header and offsets from h match the BMP layout.
    if (!s.ReadU32(headerSize) || !s.Seek(s.Position() - 4) || headerSize < 12) {
        progress.Fail("BMP: the picture header is damaged");
        return 0;
    }
    params.FreeColorMap();
    int32_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0, imageSize = 0;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    bool haveMasks = false;
    // The 12-byte OS/2 header has 16-bit width and height and neither compression nor resolution,
    // so the system resolution stands in and is marked as not known.
    if (headerSize == 12) {
        uint8_t h[12];
        if (!s.ReadExact(h, 12)) {
            progress.Fail("BMP: the file is truncated");
            return 0;
        }
        params.BMP_Version = ioBMP_BMOS2V1;
        width = Get16(h + 4);
        height = Get16(h + 6);
        bits = Get16(h + 10);
        params.DpiX = gSystemDPIX;
        params.DpiY = gSystemDPIY;
        params.DpiKnown = false;
        if (bits >= 1 && bits <= 8) {
            std::vector<TRGB> map(size_t(1) << bits);
            // Entries here have three bytes in the order of TRGB, blue first, and are read
            // straight into the map.
            if (!s.ReadExact(map.data(), map.size() * 3)) {
                progress.Fail("BMP: the palette is truncated");
                return 0;
            }
            params.SetColorMap(map.data(), int(map.size()));
        }
    } else {
        // Zero-filled, so the fields a shorter header lacks read as 0. Of a longer one only the
        // first 64 bytes are kept and the rest is skipped.
        uint8_t h[64] = {};
        const uint32_t take = std::min<uint32_t>(headerSize, 64);
        if (!s.ReadExact(h, take) || (headerSize > 64 && !s.Seek(s.Position() + (headerSize - 64)))) {
            progress.Fail("BMP: the file is truncated");
            return 0;
        }
        params.BMP_Version = headerSize == 64 ? ioBMP_BMOS2V2 : headerSize == 40 ? ioBMP_BM3 : ioBMP_BM;
        width = int32_t(Get32(h + 4));
        height = int32_t(Get32(h + 8));
        bits = Get16(h + 14);
        compression = Get32(h + 16);
        imageSize = Get32(h + 20);
        params.DpiX = IEPpmToDpi(int32_t(Get32(h + 24)), gSystemDPIX);
        params.DpiY = IEPpmToDpi(int32_t(Get32(h + 28)), gSystemDPIY);
        // One resolution other than 0 is enough to count as known.
        params.DpiKnown = int32_t(Get32(h + 24)) != 0 || int32_t(Get32(h + 28)) != 0;
        // A colour count of 0 stands for the full palette: 256 entries at 8 bits, 16 at 4 bits.
        uint32_t used = Get32(h + 32);
        if (used == 0 && bits >= 1 && bits <= 8)
            used = 1u << bits;
        // Only 256 entries can be addressed; larger counts are skipped over.
        const uint32_t keep = std::min<uint32_t>(used, 256);
        if (used > 0) {
            // Entries have four bytes here, and the last is dropped.
            std::vector<uint8_t> raw(size_t(keep) * 4);
            if (!s.ReadExact(raw.data(), raw.size()) ||
                (used > keep && !s.Seek(s.Position() + int64_t(used - keep) * 4))) {
                progress.Fail("BMP: the palette is truncated");
                return 0;
            }
            std::vector<TRGB> map(keep);
            for (size_t i = 0; i < keep; ++i)
                map[i] = TRGB{raw[i * 4], raw[i * 4 + 1], raw[i * 4 + 2]};
            params.SetColorMap(map.data(), int(keep));
        }
        if (compression == 3) {
            // Headers of 52 bytes and more carry the masks inside themselves.
            if (headerSize >= 52) {
                // The masks lie at offsets 40, 44 and 48 and so end at byte 52, within the 64
                // bytes kept in h.
                for (int k = 0; k < 3; ++k)
                    masks[k] = Get32(h + 40 + 4 * k);
            } else if (!s.ReadU32(masks[0]) || !s.ReadU32(masks[1]) || !s.ReadU32(masks[2])) {
                progress.Fail("BMP: the colour masks are truncated");
                return 0;
            }
            haveMasks = true;
        }
    }
    if (compression == 0 || compression == 3)
        params.BMP_Compression = ioBMP_UNCOMPRESSED;
    else if (compression == 1 || compression == 2)
        params.BMP_Compression = ioBMP_RLE;
    // Offsets count from the start of the bitmap, not of the stream, so a BMP embedded in a larger
    // stream works. With an offset of 0 the pixels are taken to follow directly.
    if (dataOffset != 0 && !s.Seek(start + int64_t(dataOffset))) {
        progress.Fail("BMP: the pixel data is missing");
        return 0;
    }
    // What is left of the size after the headers, or the image size field when no size is known,
    // and never more than the stream still holds.
    int64_t dataBytes = size > 0 ? size - (s.Position() - start) : int64_t(imageSize);
    dataBytes = std::clamp<int64_t>(dataBytes, 0, s.Remaining());

    // Rows stored top row first (negative height) are accepted for plain data.
    const bool topDown = height < 0;
    // INT32_MIN has no positive counterpart in 32 bits; it becomes 0 and is refused by the size
    // check below.
    if (topDown)
        height = height == INT32_MIN ? 0 : -height;
    params.Width = width;
    params.Height = height;
    // These describe the file, not the picture in memory, which is made with 1 or 24 bits. A
    // 16-bit file counts as 5 bits in each of 3 samples.
    switch (bits) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    case 24:
    case 32: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
    default: break;
    }
    // Left before the checks below, so params are filled even for a bitmap that cannot be decoded.
    if (paramsOnly)
        return 0;

    const bool rle = compression == 1 || compression == 2;
    // RLE8 (1) goes only with 8 bits, RLE4 (2) only with 4 bits, and masks (3) only with 16, 24 or
    // 32 bits.
    const bool supported = (bits == 1 && compression == 0) || (bits == 4 && (compression == 0 || compression == 2)) ||
                           (bits == 8 && (compression == 0 || compression == 1)) ||
                           ((bits == 16 || bits == 24 || bits == 32) && (compression == 0 || compression == 3));
    if (!supported || (rle && topDown)) {
        progress.Fail("BMP: this kind of bitmap (" + std::to_string(bits) + " bits, compression " +
                      std::to_string(compression) + ") is not supported");
        return 0;
    }
    // Checked before row sizes are computed or memory is asked for.
    if (width <= 0 || height <= 0 || width > dib::Dib::kMaxSide || height > dib::Dib::kMaxSide) {
        progress.Fail("BMP: the picture size is impossible");
        return 0;
    }
    const size_t rowSize = dib::RowStride(width, bits);
    if (rle && dataBytes < 2) {
        progress.Fail("BMP: the pixel data is missing");
        return 0;
    }
    // Run-length data moves at most 255 rows up with a four-byte delta code;
    // end-of-line and delta codes skip pixels for next to nothing, so a byte
    // is granted 4096.
    const bool enough = rle ? IEDataCanHold(dataBytes, 64, height) &&
                                  IEDataCanHold(dataBytes, 4096, int64_t(width) * height)
                            : rowSize != 0 && IEDataCanHold(s.Remaining(), kIEPlainShare, int64_t(rowSize) * height);
    if (!enough) {
        progress.Fail("BMP: the file is far too short for the picture it claims");
        return 0;
    }
    // Run-length data leaves pixels alone; plain rows write every one.
    const bool created = rle ? IECreatePicture(bitmap, width, height, bits == 1 ? 1 : 24)
                             : IECreatePictureForOverwrite(bitmap, width, height, bits == 1 ? 1 : 24);
    if (!created) {
        progress.Fail(IETooLarge("BMP: the picture", width, height));
        return 0;
    }
    // Percent for each row, so row number times Factor gives the progress.
    progress.Factor = 100.0 / height;
    const Palette256 pal(params);

    if (rle) {
        TStreamReader in(s, s.Position() + dataBytes);
        // Data that ends early is a warning and no failure; what was decoded stays in the picture.
        if (!DecodeRLE(in, compression == 2, bitmap, pal, progress))
            IEWarnEndsEarly(progress, "BMP");
        in.Release();
        return 0;
    }
    std::vector<uint8_t> row(rowSize);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    // 32-bit pixels use masks only if the file brought some, since the defaults describe 16-bit
    // pixels. Otherwise the first three bytes are taken as blue, green and red.
    const bool masked32 = bits == 32 && haveMasks;
    // 1- and 24-bit rows are stored as the picture keeps them.
    const bool direct = bits == 1 || bits == 24;
    {
    // The rows not reached are cleared.
    IERowsWritten written(bitmap, topDown);
    for (int stored = 0; stored < height; ++stored) {
        progress.Report(int(stored * progress.Factor));
        if (progress.Aborted())
            return 0;
        // In a top-down file of 10 rows, stored row 0 goes to row 9 of the picture.
        uint8_t* dst = bitmap.Row(topDown ? height - 1 - stored : stored);
        // Other depths go through the row buffer, as they have to be converted to 24 bits.
        if (!s.ReadExact(direct ? dst : row.data(), rowSize)) {
            IEWarnEndsEarly(progress, "BMP");
            break;
        }
        if (bits == 4 || bits == 8) {
            for (int x = 0; x < width; ++x) {
                // The left pixel of a 4-bit pair is in the high nibble: x = 3 takes byte 1 without
                // a shift.
                const unsigned index = bits == 8 ? row[size_t(x)] : ((row[size_t(x >> 1)] >> ((x & 1) ? 0 : 4)) & 0x0F);
                PutPixel(dst, x, pal.entries[index]);
            }
        } else if (bits == 16 || masked32) {
            for (int x = 0; x < width; ++x) {
                const uint32_t v = bits == 16 ? Get16(&row[size_t(x) * 2]) : Get32(&row[size_t(x) * 4]);
                PutPixel(dst, x, TRGB{blue.Get(v), green.Get(v), red.Get(v)});
            }
        } else if (bits == 32) {
            for (int x = 0; x < width; ++x)
                std::memcpy(dst + size_t(x) * 3, &row[size_t(x) * 4], 3);
        }
        // Counted only after the row is converted, so a row cut short is among those not reached.
        written.Set(stored + 1);
    }
    }
    if (bits == 1) {
        // The file's two colours, the darker one at bit 0.
        const bool two = params.ColorMap.size() >= 2;
        // A file with fewer than two colours falls back to black and white.
        IESetTwoColors(bitmap, two ? params.ColorMap[0] : TRGB{0, 0, 0}, two ? params.ColorMap[1] : TRGB{255, 255, 255});
    }
    return 0;
}

// Takes a 1- or 24-bit picture and converts it to the depth params ask for. When indexed colours
// are written, params receive the palette used. Cancelling leaves the stream with provisional
// headers.
void BMPWriteStream(TStream& s, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (bitmap.Empty() || (bitmap.Bits() != 24 && bitmap.Bits() != 1)) {
        progress.Fail("BMP: there is no picture to write");
        return;
    }
    const int64_t start = s.Position();
    // BitsPerSample of 1 or 4 decides by itself; otherwise one sample per pixel means 8 bits, and
    // anything else 24.
    const int depth = (params.BitsPerSample == 1 || params.BitsPerSample == 4) ? params.BitsPerSample
                      : params.SamplesPerPixel == 1                            ? 8
                                                                               : 24;
    const int width = bitmap.Width(), height = bitmap.Height();
    const bool os2v1 = params.BMP_Version == ioBMP_BMOS2V1;
    // Run-length coding exists only for 4 and 8 bits and needs a header with a compression field,
    // which the 12-byte one lacks.
    const bool rle = !os2v1 && params.BMP_Compression == ioBMP_RLE && (depth == 4 || depth == 8);
    bool ok = true;

    uint8_t fileHeader[14] = {'B', 'M'};
    std::vector<uint8_t> header(os2v1 ? 12 : params.BMP_Version == ioBMP_BMOS2V2 ? 64 : 40, 0);
    Put32(header.data(), uint32_t(header.size()));
    if (os2v1) {
        Put16(header.data() + 4, uint32_t(width));
        Put16(header.data() + 6, uint32_t(height));
        Put16(header.data() + 8, 1);
    } else {
        Put32(header.data() + 4, uint32_t(width));
        Put32(header.data() + 8, uint32_t(height));
        Put16(header.data() + 12, 1);
        // Compression code 2 is RLE4, 1 is RLE8 and 0 is plain.
        Put32(header.data() + 16, rle ? (depth == 4 ? 2 : 1) : 0);
        // 0 pixels per metre: the picture has no resolution.
        Put32(header.data() + 24, params.DpiKnown ? uint32_t(IEDpiToPpm(params.DpiX, INT32_MIN)) : 0);
        Put32(header.data() + 28, params.DpiKnown ? uint32_t(IEDpiToPpm(params.DpiY, INT32_MIN)) : 0);
        Put32(header.data() + 32, depth <= 8 ? 1u << depth : 0);
        Put32(header.data() + 36, 1u << depth);
    }
    // Both headers go out now to hold their place; bit count, sizes and pixel offset are still 0
    // and are written in the second pass at the end.
    ok &= s.WriteExact(fileHeader, 14);
    ok &= s.WriteExact(header.data(), header.size());
    progress.Factor = 100.0 / height;
    const size_t rowSize = dib::RowStride(width, depth);
    std::vector<uint8_t> row(rowSize);
    // The 12-byte header goes with three-byte entries, the others with four-byte ones whose last
    // byte is 0.
    auto writePalette = [&](const std::vector<TRGB>& pal) {
        for (const TRGB& c : pal) {
            const uint8_t entry[4] = {c.b, c.g, c.r, 0};
            ok &= s.WriteExact(entry, os2v1 ? 3 : 4);
        }
    };
    // Reports the row about to be written and says whether to go on.
    auto step = [&](int memRow) {
        progress.Report(int(memRow * progress.Factor));
        return !progress.Aborted();
    };
    int64_t offset = 0;

    if (depth == 4 || depth == 8) {
        dib::Dib copy;
        const dib::Dib* source = &bitmap;
        // The loops below walk three bytes per pixel, so a 1-bit picture is widened into a copy
        // first.
        if (bitmap.Bits() == 1) {
            IECopyTo24(bitmap, copy);
            source = &copy;
        }
        const int colors = 1 << depth;
        std::vector<TRGB> pal(static_cast<size_t>(colors));
        TIEQuantizer quantizer(*source, pal.data(), 0x7FFFFFF, colors, -1, 0);
        params.SetColorMap(pal.data(), colors);
        writePalette(pal);
        // The palette is out, so this is where the pixels begin; each branch notes its own
        // position for the header.
        offset = s.Position();
        std::vector<uint8_t> indexes(static_cast<size_t>(width));
        std::vector<uint8_t> coded;
        for (int memRow = 0; memRow < height; ++memRow) {
            if (!step(memRow))
                return;
            const uint8_t* p = source->Row(memRow);
            // A negative index is turned into 0 before it is narrowed to a byte.
            for (int x = 0; x < width; ++x, p += 3)
                indexes[size_t(x)] = uint8_t(std::max(0, quantizer.GetRGBIndex(TRGB{p[0], p[1], p[2]})));
            if (rle) {
                coded.clear();
                EncodeRLERow(coded, indexes.data(), width, depth == 4);
                ok &= s.WriteExact(coded.data(), coded.size());
                continue;
            }
            // Has to be cleared for each row, as 4-bit pixels are ORed into place; it also keeps
            // the padding bytes 0.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x) {
                if (depth == 8)
                    row[size_t(x)] = indexes[size_t(x)];
                else
                    row[size_t(x >> 1)] |= uint8_t((indexes[size_t(x)] & 0x0F) << ((x & 1) ? 0 : 4));
            }
            ok &= s.WriteExact(row.data(), rowSize);
        }
        if (params.BMP_Compression == ioBMP_RLE) {
            const uint8_t end[2] = {0, 1};
            ok &= s.WriteExact(end, 2);
        }
    } else if (depth == 1) {
        dib::Dib converted;
        const dib::Dib* source = &bitmap;
        std::vector<TRGB> pal(2);
        IEGetTwoColors(bitmap, pal[0], pal[1]);
        if (bitmap.Bits() != 1) {
            TRGB dark, light;
            if (IEReduceToTwoColors(bitmap, converted, dark, light))
                pal = {dark, light};
            else
                IEDitherToBW(bitmap, converted);
            source = &converted;
        }
        params.SetColorMap(pal.data(), 2);
        writePalette(pal);
        offset = s.Position();
        for (int memRow = 0; memRow < height; ++memRow) {
            if (!step(memRow))
                return;
            // Copies no more than the shorter of the file row and the picture row, so neither
            // buffer is overrun.
            std::memcpy(row.data(), source->Row(memRow), std::min(rowSize, source->Stride()));
            ok &= s.WriteExact(row.data(), rowSize);
        }
    } else {
        dib::Dib copy;
        const dib::Dib* source = &bitmap;
        if (bitmap.Bits() == 1) {
            IECopyTo24(bitmap, copy);
            source = &copy;
        }
        offset = s.Position();
        for (int memRow = 0; memRow < height; ++memRow) {
            if (!step(memRow))
                return;
            ok &= s.WriteExact(source->Row(memRow), rowSize);
        }
    }
    if (progress.Aborted())
        return;
    const int64_t end = s.Position();
    // Both values count from the start of the bitmap, as the reader expects. A plain 24-bit file
    // with the 40-byte header has its pixels at 14 + 40 = 54, an 8-bit one at 54 + 4 * 256 = 1078.
    Put32(fileHeader + 2, uint32_t(end - start));
    Put32(fileHeader + 10, uint32_t(offset - start));
    if (os2v1) {
        // The bit count sits at offset 10 in the 12-byte header and at 14 in the longer ones.
        Put16(header.data() + 10, uint32_t(depth));
    } else {
        Put32(header.data() + 20, uint32_t(end - offset));
        Put16(header.data() + 14, uint32_t(depth));
    }
    ok &= s.Seek(start);
    ok &= s.WriteExact(fileHeader, 14);
    ok &= s.WriteExact(header.data(), header.size());
    // Leaves the stream behind the picture, so that a caller can go on writing.
    ok &= s.Seek(end);
    // ok gathers the result of each write and seek, so a single message covers them all.
    if (!ok)
        progress.Fail("BMP: the picture could not be written completely");
}

} // namespace imageio
