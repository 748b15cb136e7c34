/*
 * Decodes one picture of a Windows icon or cursor file into a 1-bit or 24-bit bitmap, working in a
 * background colour where the depth allows it. Both public readers share ReadIconOrCursor, which
 * walks the directory to the wanted entry, settles size, depth and palette from the entry and the
 * info header, fills the parameters and hands a Picture to DecodePixels. That function reads on
 * from where the palette ended, so the reads in between must keep the file's order. The Try
 * functions probe the directory and put the stream position back.
 */
#include "Icofilt.h"

#include "Bmpfilt.h"
#include "Ieutils.h"
#include "Pngfilt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imageio {

namespace {

constexpr size_t kDirHeader = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kInfoSize = 40;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int32_t Get32(const uint8_t* p)
{
    // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more would
    // not fit a signed int.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Walks the directory until an entry looks wrong: its reserved byte is set, its data size is 0, or
// its picture would start before the end of the entry just read.
bool TryDirectory(TStream& stream, uint16_t type)
{
    // 22 bytes are the header (6) and one entry (16), which leaves no room for a picture.
    if (stream.Size() <= 22)
        return false;
    const int64_t start = stream.Position();
    uint8_t h[kDirHeader];
    bool ok = stream.ReadExact(h, kDirHeader) && Get16(h) == 0 && Get16(h + 2) == type && Get16(h + 4) != 0;
    for (unsigned i = 0; ok && i < Get16(h + 4); ++i) {
        uint8_t e[kEntrySize];
        ok = stream.ReadExact(e, kEntrySize) && e[3] == 0 && Get32(e + 8) != 0 &&
             int64_t(uint32_t(Get32(e + 12))) >= stream.Position();
    }
    stream.Seek(start);
    return ok;
}

// Smallest depth that can index this many colours, at least 1: 16 gives 4, 17 gives 5, and 1 gives
// 1 instead of 0.
int BitsForColors(int colors)
{
    int bits = 0;
    while ((1 << bits) < colors)
        ++bits;
    return std::max(bits, 1);
}

struct Picture {
    int width = 0, height = 0, bits = 0, colors = 0;
    std::array<TRGB, 256> palette{};
};

// The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
inline bool MaskBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

inline void Put(uint8_t* row, int x, TRGB c)
{
    uint8_t* p = row + size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Decodes the colour rows and the mask that follow the palette.
bool DecodePixels(TStream& stream, const Picture& pic, TRGB background, bool cursor, dib::Dib& bitmap,
                  TProgressRec& progress)
{
    // Rows are padded to whole 32-bit words: 17 pixels of 4 bits are 68 bits, which take 3 words
    // or 12 bytes.
    const int64_t xorRow = (int64_t(pic.width) * pic.bits + 31) / 32 * 4;
    const int64_t andRow = (int64_t(pic.width) + 31) / 32 * 4;
    // A 24-bit icon is drawn without its mask, so a file that ends behind the colour rows is still
    // accepted.
    const bool hasMask = !(pic.bits == 24 && !cursor);
    const int64_t need = (xorRow + (hasMask || pic.bits == 32 ? andRow : 0)) * pic.height;
    if (need > stream.Remaining()) {
        progress.Fail("The icon's picture data is cut short");
        return false;
    }
    std::vector<uint8_t> xorData(size_t(xorRow * pic.height));
    std::vector<uint8_t> andData(size_t(andRow * pic.height));
    stream.ReadExact(xorData.data(), xorData.size());
    const bool maskRead = stream.ReadExact(andData.data(), andData.size());
    const int bits = pic.bits == 1 ? 1 : 24;
    if (!IECreatePicture(bitmap, pic.width, pic.height, bits)) {
        progress.Fail(IETooLarge("The icon's picture", pic.width, pic.height));
        return false;
    }
    const bool whiteBackground = background == TRGB{255, 255, 255};
    // 32-bit icons drawn before alpha was used keep every alpha byte 0.
    bool useAlpha = false;
    // Rows of 32-bit pixels need no padding, so stepping by 4 from byte 3 lands on alpha bytes
    // across row ends too.
    if (pic.bits == 32)
        for (size_t i = 3; i < xorData.size() && !useAlpha; i += 4)
            useAlpha = xorData[i] != 0;
    for (int r = 0; r < pic.height; ++r) {
        const uint8_t* src = xorData.data() + size_t(r) * size_t(xorRow);
        const uint8_t* mask = andData.data() + size_t(r) * size_t(andRow);
        uint8_t* row = bitmap.Row(r);
        switch (pic.bits) {
        case 1:
            std::memcpy(row, src, size_t(pic.width + 7) / 8);
            // A set mask bit inverts the pixel over white: colour bit 0 turns white and 1 turns
            // black. For other backgrounds the colour bits stay as they are.
            if (whiteBackground && maskRead)
                for (int x = 0; x < pic.width; ++x)
                    if (MaskBit(mask, x))
                        row[x >> 3] ^= uint8_t(0x80 >> (x & 7));
            break;
        case 4:
        case 8:
            for (int x = 0; x < pic.width; ++x) {
                // Two 4-bit pixels share a byte, the even x in the high half.
                const int index = pic.bits == 4 ? (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15 : src[x];
                // Indexes past the file's palette show black.
                const TRGB c = index < pic.colors ? pic.palette[size_t(index)] : TRGB{};
                Put(row, x, MaskBit(mask, x) ? background : c);
            }
            break;
        case 24:
            std::memcpy(row, src, size_t(pic.width) * 3);
            break;
        case 32:
            for (int x = 0; x < pic.width; ++x) {
                const uint8_t* p = src + size_t(x) * 4;
                TRGB c{p[0], p[1], p[2]};
                if (useAlpha) {
                    const int a = p[3];
                    // Blends with rounding to nearest: 200 over 100 at alpha 128 gives (25600 +
                    // 12700 + 127) / 255 = 150. Alpha 255 keeps the pixel, 0 gives the background,
                    // and the mask is not consulted.
                    c = TRGB{uint8_t((p[0] * a + background.b * (255 - a) + 127) / 255),
                             uint8_t((p[1] * a + background.g * (255 - a) + 127) / 255),
                             uint8_t((p[2] * a + background.r * (255 - a) + 127) / 255)};
                } else if (MaskBit(mask, x)) {
                    c = background;
                }
                Put(row, x, c);
            }
            break;
        default:
            break;
        }
    }
    // Fixed black and white, whatever palette the file holds; the mask inversion above relies on 1
    // being white.
    if (bits == 1)
        bitmap.Palette() = {dib::RGBQuad{0, 0, 0, 0}, dib::RGBQuad{255, 255, 255, 0}};
    return true;
}

int ReadIconOrCursor(TStream& stream, dib::Dib& bitmap, bool paramsOnly, TIOParamsVals& params,
                     TProgressRec& progress, bool cursor)
{
    const int64_t start = stream.Position();
    uint8_t h[kDirHeader];
    if (!stream.ReadExact(h, kDirHeader)) {
        progress.Fail("The icon file is too short");
        return 0;
    }
    // A bitmap file under an icon's name goes to the BMP reader, which needs the stream back at
    // the signature.
    if (!cursor && h[0] == 'B' && h[1] == 'M') {
        stream.Seek(start);
        return BMPReadStream(stream, bitmap, stream.Size() - start, paramsOnly, params, progress);
    }
    const int index = cursor ? params.CUR_ImageIndex : params.ICO_ImageIndex;
    if (index < 0 || index >= Get16(h + 4))
        return 0;
    uint8_t e[kEntrySize];
    // Entries are read one after another into the same buffer, so it ends up holding the wanted
    // one: index 2 reads three.
    for (int i = 0; i <= index; ++i)
        if (!stream.ReadExact(e, kEntrySize)) {
            progress.Fail("The icon file's directory is cut short");
            return 0;
        }
    const int64_t offset = int64_t(uint32_t(Get32(e + 12)));
    if (!stream.Seek(start + offset) || offset > stream.Size() - start) {
        progress.Fail("The icon file's picture lies outside the file");
        return 0;
    }
    uint8_t info[kInfoSize];
    if (!stream.ReadExact(info, kInfoSize)) {
        progress.Fail("The icon file's picture is cut short");
        return 0;
    }
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!cursor && std::memcmp(info, kPngSignature, 8) == 0) {
        // The signature was consumed as part of the info header, so the PNG reader has to start at
        // the picture's first byte again.
        stream.Seek(start + offset);
        ReadPNGStream(stream, bitmap, params, progress, paramsOnly);
        return 0;
    }
    const int32_t infoWidth = Get32(info + 4), infoHeight = Get32(info + 8);
    const int32_t ppmX = Get32(info + 24), ppmY = Get32(info + 28);
    params.DpiX = ppmX < 1 ? gSystemDPIX : IEPpmToDpi(ppmX, gSystemDPIX);
    params.DpiY = ppmY < 1 ? gSystemDPIY : IEPpmToDpi(ppmY, gSystemDPIY);
    params.DpiKnown = ppmX >= 1 || ppmY >= 1;

    Picture pic;
    // In a cursor's entry this word is the vertical hot spot, so it must not be taken for a depth.
    const int entryBits = cursor ? 0 : Get16(e + 6);
    pic.bits = Get16(info + 14) ? Get16(info + 14) : entryBits;
    if (pic.bits == 0) {
        if (e[2] == 0) {
            progress.Fail("The icon's colour depth cannot be determined");
            return 0;
        }
        pic.bits = BitsForColors(e[2]);
    }
    // A count of 0 stands for the full palette of the depth, such as 256 colours at 8 bits; deeper
    // pictures have none.
    pic.colors = e[2] ? e[2] : (pic.bits <= 8 ? 1 << pic.bits : 0);
    params.BitsPerSample = cursor ? pic.bits : (pic.bits > 8 ? 8 : pic.bits);
    params.SamplesPerPixel = cursor || pic.bits <= 8 ? 1 : 3;

    pic.width = e[0] ? e[0] : infoWidth;
    // The info header's height counts the colour rows and the mask rows together: 64 for a picture
    // 32 high.
    pic.height = e[1] ? e[1] : infoHeight / 2;
    // When an icon's entry and info header disagree on the width, the header wins if its sizes are
    // below 2048: entry 16 with header 48 x 96 gives 48 x 48.
    if (!cursor && e[0] && infoWidth && e[0] != infoWidth && infoWidth < 2048 && infoHeight < 2048) {
        pic.width = infoWidth;
        pic.height = infoHeight / 2;
    }
    // Dropped before the depth is looked at, so a picture without a palette does not keep the
    // previous one's.
    params.FreeColorMap();
    if (pic.bits <= 8) {
        std::vector<uint8_t> pal(size_t(pic.colors) * 4);
        if (!stream.ReadExact(pal.data(), pal.size())) {
            progress.Fail("The icon's palette is cut short");
            return 0;
        }
        for (size_t i = 0; i < size_t(pic.colors) && i < 256; ++i)
            pic.palette[i] = TRGB{pal[i * 4], pal[i * 4 + 1], pal[i * 4 + 2]};
        pic.colors = std::min(pic.colors, 256);
        params.SetColorMap(pic.palette.data(), pic.colors);
    }
    params.Width = pic.width;
    params.Height = pic.height;
    if (cursor) {
        params.CUR_XHotSpot = Get16(e + 4);
        params.CUR_YHotSpot = Get16(e + 6);
    }
    // Leaving here, ahead of the depth and size checks, lets a caller learn the parameters of a
    // picture that cannot be decoded.
    if (paramsOnly)
        return 0;
    const bool decodable = cursor ? (pic.bits == 1 || pic.bits == 4 || pic.bits == 8)
                                  : (pic.bits == 1 || pic.bits == 4 || pic.bits == 8 || pic.bits == 24 ||
                                     pic.bits == 32);
    if (!decodable) {
        progress.Fail("Icons of " + std::to_string(pic.bits) + " bits per pixel cannot be read");
        return 0;
    }
    // Must come before DecodePixels, which sizes its buffers from these values; the info header
    // can supply negative ones.
    if (pic.width <= 0 || pic.height <= 0) {
        progress.Fail("The icon's picture has no pixels");
        return 0;
    }
    DecodePixels(stream, pic, cursor ? params.CUR_Background : params.ICO_Background, cursor, bitmap, progress);
    return 0;
}

} // namespace

bool ICOTryStream(TStream& stream) { return TryDirectory(stream, 1); }
bool CURTryStream(TStream& stream) { return TryDirectory(stream, 2); }

// The size argument is ignored; the limits come from the stream itself.
int ICOReadStream(TStream& stream, dib::Dib& bitmap, int64_t, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress)
{
    return ReadIconOrCursor(stream, bitmap, paramsOnly, params, progress, false);
}

int CURReadStream(TStream& stream, dib::Dib& bitmap, int64_t, bool paramsOnly, TIOParamsVals& params,
                  TProgressRec& progress)
{
    return ReadIconOrCursor(stream, bitmap, paramsOnly, params, progress, true);
}

} // namespace imageio
