/*
 * Reads, writes and edits GIF data, whether it holds one image or several. Reading goes through a
 * buffered TStreamReader, hands the stream to an LZW decoder for the wanted image's pixels and
 * picks up again behind them. Writing first turns the picture into palette indexes in a Prepared,
 * from which the headers and the coded data are built. Editing walks a whole GIF in memory with
 * GifWalker and copies its blocks into a new vector, so the target is rewritten only once the new
 * bytes are complete. The last part offers these routines as the built-in codec for ioGIF.
 */
#include "Giffilter.h"

#include "Giflzw.h"
#include "Ieutils.h"
#include "Neurquant.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace imageio {

namespace {

// kTrailer also serves for a missing byte: the reader and GifWalker both treat the end of the data
// as a trailer, so a file without one still ends their loops.
constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kGraphicControl = 0xF9,
                  kApplication = 0xFF;
// Compared and copied as 11 bytes; the terminating zero never goes into a file.
const char kNetscape[] = "NETSCAPE2.0";

// The low three bits hold the table's size as a power of two less one: 0 gives 2 entries, 3 gives
// 16 and 7 gives 256.
int TableEntries(uint8_t flags) { return 2 << (flags & 7); }

// Fills `table` with exactly `entries` colours. A GIF stores red, green, blue while TRGB is built
// blue first, hence the reversed indexes. When the data ends early the missing bytes stay zero, so
// the table keeps its full size with black at its end, and the result is false.
bool ReadTable(TStreamReader& s, int entries, std::vector<TRGB>& table)
{
    std::vector<uint8_t> raw(size_t(entries) * 3);
    const size_t got = s.Read(raw.data(), raw.size());
    table.assign(size_t(entries), TRGB{});
    for (size_t i = 0; i < size_t(entries); ++i)
        table[i] = TRGB{raw[i * 3 + 2], raw[i * 3 + 1], raw[i * 3]};
    return got == raw.size();
}

// Skips `count` bytes or up to the end of the data.
void Skip(TStreamReader& s, size_t count)
{
    while (count > 0) {
        size_t n = 0;
        s.Window(n);
        // An empty window means the end of the data; without this return the loop would never
        // finish.
        if (n == 0)
            return;
        n = std::min(n, count);
        s.Consume(n);
        count -= n;
    }
}

// Skips sub-blocks up to the zero terminator or the end of the stream.
void SkipSubBlocks(TStreamReader& s)
{
    for (;;) {
        uint8_t n = 0;
        if (!s.ReadByte(n) || n == 0)
            return;
        Skip(s, n);
    }
}

// Whether the image data from `start` (its code-size byte) runs to its block
// terminator inside the stream; the stream is left at its end.
bool ImageDataComplete(TStream& s, int64_t start, int64_t end)
{
    s.Seek(start + 1);
    TStreamReader in(s, end);
    for (;;) {
        uint8_t n = 0;
        if (!in.ReadByte(n))
            break;
        if (n == 0) {
            s.Seek(end);
            return true;
        }
        Skip(in, n);
    }
    s.Seek(end);
    return false;
}

// Colour indexes come from the file and may lie past the table, or there may be no table at all;
// both give black.
TRGB TableEntry(const std::vector<TRGB>& t, int index)
{
    return index >= 0 && size_t(index) < t.size() ? t[size_t(index)] : TRGB{};
}

} // namespace

// Walks all the blocks even after the wanted image, because imageCount must end up as the number
// of images in the file. Only the image numbered params.GIF_ImageIndex (from 0) fills the params
// and the bitmap; when there is no such image the bitmap is left as it was. With paramsOnly no
// pixels are decoded.
void ReadGifStream(TStream& stream, dib::Dib& bitmap, int& imageCount, TIOParamsVals& params,
                   TProgressRec& progress, bool paramsOnly)
{
    imageCount = 0;
    progress.Report(0);
    if (progress.Aborted())
        return;
    // These keep the last graphic control seen for the wanted image, since that extension comes
    // before the image it describes. Without one they stay 0: no delay and not transparent.
    uint8_t gcPacked = 0, gcTransparent = 0;
    uint16_t gcDelay = 0;
    // The stream's size is asked once: a file of millions of tiny blocks
    // would otherwise ask it for each. Blocks are read through one buffer.
    const int64_t end = stream.Size();
    auto in = std::make_unique<TStreamReader>(stream, end);
    // Releases whichever reader is current on every way out. It holds a reference to the pointer,
    // not the reader, because `in` is replaced after decoding, and it is declared after `in` so
    // that it runs before the reader is destroyed.
    struct LeaveBehindUsed {
        std::unique_ptr<TStreamReader>& in;
        ~LeaveBehindUsed() { in->Release(); }
    } leave{in};
    // The six signature and version bytes, then the screen's width and height (low byte first),
    // flags, background index and pixel ratio. Only "GIF" is checked, so any version is accepted.
    uint8_t head[13] = {};
    if (in->Read(head, 13) != 13 || std::memcmp(head, "GIF", 3) != 0) {
        progress.Fail("The file is not a GIF file");
        return;
    }
    params.GIF_Version.assign(reinterpret_cast<const char*>(head), 6);
    params.GIF_ScreenWidth = head[6] | head[7] << 8;
    params.GIF_ScreenHeight = head[8] | head[9] << 8;
    params.GIF_Ratio = head[12];
    params.DpiX = gSystemDPIX;
    params.DpiY = gSystemDPIY;
    params.DpiKnown = false;
    params.SamplesPerPixel = 1;
    std::vector<TRGB> global;
    int globalBits = 0;
    // Bit 7 says that a global table follows. Its bit count is kept apart from the table, since
    // BitsPerSample is taken from it later when the image has no table of its own.
    if (head[10] & 0x80) {
        globalBits = (head[10] & 7) + 1;
        ReadTable(*in, TableEntries(head[10]), global);
        params.GIF_Background = TableEntry(global, head[11]);
    }
    if (in->Remaining() <= 0) {
        progress.Fail("The GIF file ends after its header");
        return;
    }

    while (!progress.Aborted()) {
        uint8_t block = kTrailer;
        // A block byte that is the very last byte has nothing behind it to read, so it ends the
        // walk just as a trailer does.
        if (!in->ReadByte(block) || in->Remaining() <= 0)
            block = kTrailer;
        if (block == kTrailer)
            break;
        if (block == kExtension) {
            uint8_t label = 0;
            in->ReadByte(label);
            // Controls that belong to other images are passed over; imageCount is still the number
            // of the image to come.
            if (label == kGraphicControl && imageCount == params.GIF_ImageIndex) {
                // The size byte is trusted only as far as the four fields go.
                uint8_t size = 0, data[4] = {};
                in->ReadByte(size);
                const size_t got = in->Read(data, std::min<size_t>(4, size));
                // A size above 4 leaves bytes of this sub-block unread. With size 6, four are read
                // and two skipped, which puts the reader on the next length byte. `got` is at most
                // `size`, so the difference cannot wrap.
                Skip(*in, size - got);
                gcPacked = data[0];
                gcDelay = uint16_t(data[1] | data[2] << 8);
                gcTransparent = data[3];
            }
            SkipSubBlocks(*in);
            continue;
        }
        if (block != kImage)
            continue; // stray bytes between blocks are ignored
        // Left, top, width and height as 16-bit values, low byte first, then the flags. Bytes
        // missing at the end of the data stay 0.
        uint8_t d[9] = {};
        in->Read(d, 9);
        const int left = d[0] | d[1] << 8, top = d[2] | d[3] << 8;
        const int width = d[4] | d[5] << 8, height = d[6] | d[7] << 8;
        std::vector<TRGB> local;
        // The local table has to be read for unwanted images too, as the image data starts only
        // behind it.
        if (d[8] & 0x80)
            ReadTable(*in, TableEntries(d[8]), local);
        const bool wanted = imageCount == params.GIF_ImageIndex;
        ++imageCount;
        if (!wanted) {
            // The code-size byte is not a sub-block length, so it is stepped over before the
            // sub-blocks.
            Skip(*in, 1);
            SkipSubBlocks(*in);
            continue;
        }
        progress.Report(30);
        if (progress.Aborted())
            return;
        // A local table replaces the global one entirely. Both may be missing, in which case the
        // table is empty and every colour comes out black.
        const std::vector<TRGB>& table = local.empty() ? global : local;
        params.GIF_TranspColor = TableEntry(table, gcTransparent);
        params.GIF_XPos = left;
        params.GIF_YPos = top;
        params.Width = width;
        params.Height = height;
        params.GIF_DelayTime = gcDelay;
        params.GIF_Transparent = gcPacked & 1;
        params.GIF_Interlaced = (d[8] & 0x40) != 0;
        std::unique_ptr<uint8_t[]> indexes;
        if (paramsOnly) {
            Skip(*in, 1);
            SkipSubBlocks(*in);
        } else {
            // Sizes come straight from the file, so they are checked before any memory is asked
            // for.
            if (!dib::PictureWithinLimit(width, height)) {
                progress.Fail(width == 0 || height == 0 ? "The GIF image has no width or height"
                                                        : IETooLarge("The GIF image", width, height));
                return;
            }
            // A 12-bit code stands for at most 4096 pixels.
            if (!IEDataCanHold(in->Remaining(), 2731, int64_t(width) * height)) {
                progress.Fail("The GIF file is far too short for the image it claims");
                return;
            }
            TGIFLZWDecompFunc decode = params.GIF_LZWDecompFunc ? params.GIF_LZWDecompFunc : DefGIF_LZWDECOMPFUNC;
            // Our own decoder sets every pixel (those the data does not reach
            // to index 0); another may leave some as they are.
            const size_t count = size_t(width) * size_t(height);
            indexes = decode == GIFLZWDecompress ? std::make_unique_for_overwrite<uint8_t[]>(count)
                                                 : std::make_unique<uint8_t[]>(count);
            // The coder reads the stream itself, from the image data on.
            in->Release();
            // The position is the only sign of failure a decoder gives: one that leaves the stream
            // where it was has decoded nothing. A missing decoder ends in the same branch with its
            // own message.
            const int64_t before = stream.Position();
            if (decode)
                decode(stream, height, width, params.GIF_Interlaced, indexes.get());
            if (stream.Position() == before) {
                progress.Fail(decode ? "The GIF image data is damaged" : "GIF pictures cannot be read here");
                return;
            }
            // A decoder that stops before `end` cannot have run out of data, so the sub-blocks are
            // walked again only when it reached the end. Data cut short gives a warning, and the
            // picture is kept.
            if (stream.Position() >= end && !ImageDataComplete(stream, before, end))
                IEWarnEndsEarly(progress, "GIF");
            in = std::make_unique<TStreamReader>(stream, end);
            progress.Report(70);
            if (progress.Aborted())
                return;
        }
        // Bits follow the table in use: a local table of 16 colours has flags 3 and gives 4. With
        // no table at all BitsPerSample becomes 8.
        const int bits = local.empty() ? globalBits : (d[8] & 7) + 1;
        params.FreeColorMap();
        if (!table.empty())
            params.SetColorMap(table.data(), int(table.size()));
        params.BitsPerSample = bits ? bits : 8;
        params.ColorMapCount = int32_t(table.size());
        // The parameters are complete here; the walk goes on only to count the remaining images.
        if (paramsOnly)
            continue;
        // Only a table of exactly black then white becomes a 1-bit bitmap, where index and bit
        // agree. A two-colour table in other colours or in the reverse order is expanded to 24
        // bits.
        const bool oneBit = params.BitsPerSample == 1 && table.size() == 2 && table[0] == TRGB{0, 0, 0}
                            && table[1] == TRGB{255, 255, 255};
        IECreatePicture(bitmap, 1, 1, 24);
        if (!IECreatePictureForOverwrite(bitmap, width, height, oneBit ? 1 : 24)) {
            progress.Fail(IETooLarge("The GIF image", width, height));
            return;
        }
        if (oneBit)
            bitmap.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        // Every index has a colour; those past the table are black.
        TRGB colours[256] = {};
        std::copy_n(table.begin(), std::min<size_t>(256, table.size()), colours);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = indexes.get() + size_t(y) * size_t(width);
            uint8_t* dst = bitmap.ViewRow(y);
            if (oneBit) {
                // The row is cleared first because only set bits are written below. A width of 10
                // takes 2 bytes, and its pixel 9 is bit 0x40 of the second.
                std::memset(dst, 0, size_t(width + 7) / 8);
                for (int x = 0; x < width; ++x)
                    if (src[x])
                        dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
                continue;
            }
            for (int x = 0; x < width; ++x, dst += 3) {
                const TRGB c = colours[src[x]];
                dst[0] = c.b;
                dst[1] = c.g;
                dst[2] = c.r;
            }
        }
    }
    if (!progress.Aborted())
        progress.Report(100);
}

void ReadGif(const std::string& fileName, dib::Dib& bitmap, int& imageCount, TIOParamsVals& params,
             TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::Read)) {
        progress.Fail("Cannot open the file " + fileName);
        return;
    }
    ReadGifStream(file, bitmap, imageCount, params, progress, false);
}

namespace {

// The picture as palette indexes, ready for the coders.
struct Prepared {
    int bits = 8;
    int width = 0, height = 0;
    std::vector<TRGB> palette; // 2^bits entries
    std::unique_ptr<uint8_t[]> indexes;
    std::unique_ptr<TIEQuantizer> quantizer;

    // Gives the palette index for a colour that need not be in the picture, such as the background
    // or the transparent colour. Without a quantizer this is the entry with the smallest sum of
    // channel differences, the first one on a tie. The sum is at most 765, so the starting
    // distance always loses to the first entry.
    int IndexOf(TRGB colour) const
    {
        if (quantizer)
            return std::clamp(quantizer->GetRGBIndex(colour), 0, int(palette.size()) - 1);
        int best = 0, bestDist = 1 << 30;
        for (size_t i = 0; i < palette.size(); ++i) {
            const int dist = std::abs(palette[i].r - colour.r) + std::abs(palette[i].g - colour.g)
                             + std::abs(palette[i].b - colour.b);
            if (dist < bestDist) {
                bestDist = dist;
                best = int(i);
            }
        }
        return best;
    }
};

// A picture of at most `most` colours gets them as its palette, each pixel
// its own colour's index, and no quantizer runs. False (the palette and
// indexes then unfinished) when it has more.
bool ExactPalette(const dib::Dib& src, int most, Prepared& out)
{
    // Keys are 24-bit colours, so this value can never be a real one.
    constexpr uint32_t kEmpty = 0xFFFFFFFF;
    // Open addressing, at most a sixteenth full, so that nearly every colour
    // sits in its first slot and a pixel costs one predictable look.
    constexpr size_t kSlots = 4096;
    std::vector<uint32_t> keys(kSlots, kEmpty);
    std::vector<uint8_t> values(kSlots);
    int count = 0;
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* p = src.ViewRow(y);
        uint8_t* dst = out.indexes.get() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x, p += 3) {
            const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            // Multiplying spreads the colour over 32 bits and the shift keeps the top 12, which
            // gives a slot from 0 to 4095 to match kSlots.
            size_t slot = (key * 2654435761u) >> 20;
            if (keys[slot] != key) [[unlikely]] {
                // On a collision the search moves to the next slot and wraps at the end. It must
                // meet the colour or an empty slot, as at most 256 of the 4096 are ever taken.
                while (keys[slot] != kEmpty && keys[slot] != key)
                    slot = (slot + 1) & (kSlots - 1);
                if (keys[slot] == kEmpty) {
                    // Only a colour not seen before gets here, so a picture with exactly `most`
                    // colours still succeeds.
                    if (count == most)
                        return false;
                    keys[slot] = key;
                    values[slot] = uint8_t(count);
                    out.palette[size_t(count)] = TRGB{p[0], p[1], p[2]};
                    ++count;
                }
            }
            dst[x] = values[slot];
        }
    }
    return true;
}

// ditherOneBit: a picture of more than two colours asked for at 1 bit is
// dithered (writing) or written at 8 bits (inserting).
bool Prepare(const dib::Dib& bitmap, int requestedBits, bool ditherOneBit, Prepared& out)
{
    if (bitmap.Empty())
        return false;
    int b = std::clamp(requestedBits, 1, 8);
    // These hold converted copies that `src` may point to, so they have to live until the indexes
    // are filled.
    dib::Dib rgb, bw;
    const dib::Dib* src = &bitmap;
    // A 1-bit picture asked for at 1 bit is used as it is; every other depth goes through 24 bits.
    if (bitmap.Bits() != 24 && !(b == 1 && bitmap.Bits() == 1)) {
        if (!IECopyTo24(bitmap, rgb))
            return false;
        src = &rgb;
    }
    // IEReduceToTwoColors succeeds when two colours are enough, and nothing is dithered then.
    if (b == 1 && src->Bits() == 24) {
        TRGB dark, light;
        if (IEReduceToTwoColors(*src, bw, dark, light)) {
            src = &bw;
        } else if (ditherOneBit) {
            IEDitherToBW(*src, bw);
            src = &bw;
        } else {
            b = 8;
        }
    }
    out.bits = b;
    out.width = src->Width();
    out.height = src->Height();
    // 2^b entries even when fewer colours are used, because the table sizes written to the file
    // can only be powers of two. Unused entries stay black.
    out.palette.assign(size_t(1) << b, TRGB{});
    out.indexes = std::make_unique_for_overwrite<uint8_t[]>(size_t(out.width) * size_t(out.height));
    if (src->Bits() == 1) {
        // The picture's own two colours (black and white unless it says otherwise).
        const auto& pal = src->Palette();
        out.palette[0] = pal.size() >= 1 ? TRGB{pal[0].blue, pal[0].green, pal[0].red} : TRGB{0, 0, 0};
        out.palette[1] = pal.size() >= 2 ? TRGB{pal[1].blue, pal[1].green, pal[1].red} : TRGB{255, 255, 255};
        for (int y = 0; y < out.height; ++y) {
            const uint8_t* row = src->ViewRow(y);
            // The leftmost pixel is the highest bit of each byte: x = 10 reads byte 1 shifted
            // right by 5.
            for (int x = 0; x < out.width; ++x)
                out.indexes[size_t(y) * size_t(out.width) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return true;
    }
    if (ExactPalette(*src, 1 << b, out))
        return true;
    // ExactPalette gave up with the palette full of the first colours it met, so the palette is
    // cleared before the quantizer's colours replace them.
    out.palette.assign(size_t(1) << b, TRGB{});
    // The quantizer gets room for 256 colours whatever the depth; only the first 2^b go into the
    // palette.
    std::vector<TRGB> palette(256);
    out.quantizer = std::make_unique<TIEQuantizer>(*src, palette.data(), 255, 1 << b, -1, 0);
    std::copy(palette.begin(), palette.begin() + (ptrdiff_t(1) << b), out.palette.begin());
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = src->ViewRow(y);
        uint8_t* dst = out.indexes.get() + size_t(y) * size_t(out.width);
        for (int x = 0; x < out.width; ++x)
            dst[x] = uint8_t(out.IndexOf(TRGB{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]}));
    }
    return true;
}

// Low byte first, as GIF stores its numbers. Higher bits are dropped.
void PutU16(std::vector<uint8_t>& v, int value)
{
    v.push_back(uint8_t(value));
    v.push_back(uint8_t(value >> 8));
}

// Red first in the file, the reverse of the order ReadTable builds TRGB in.
void PutPalette(std::vector<uint8_t>& v, const std::vector<TRGB>& palette)
{
    for (const TRGB& c : palette)
        v.insert(v.end(), {c.r, c.g, c.b});
}

// A graphic control extension of 8 bytes with one 4-byte sub-block. 0x08 sets the disposal field
// to 2, restore to background, and bit 0 turns transparency on. An index for the transparent
// colour is written either way.
std::vector<uint8_t> GraphicControl(const TIOParamsVals& params, const Prepared& pic)
{
    std::vector<uint8_t> v{kExtension, kGraphicControl, 4, uint8_t(0x08 | (params.GIF_Transparent ? 1 : 0))};
    PutU16(v, params.GIF_DelayTime & 0xFFFF);
    v.push_back(uint8_t(pic.IndexOf(params.GIF_TranspColor)));
    v.push_back(0);
    return v;
}

// The image block up to its flags, 10 bytes. A caller that sets bit 7 of `flags` has to put the
// local palette right behind it.
std::vector<uint8_t> Descriptor(const TIOParamsVals& params, const Prepared& pic, uint8_t flags)
{
    std::vector<uint8_t> v{kImage};
    PutU16(v, params.GIF_XPos & 0xFFFF);
    PutU16(v, params.GIF_YPos & 0xFFFF);
    PutU16(v, pic.width);
    PutU16(v, pic.height);
    v.push_back(flags);
    return v;
}

} // namespace

void WriteGifStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    progress.Report(0);
    if (progress.Aborted())
        return;
    Prepared pic;
    if (!Prepare(bitmap, params.BitsPerSample, true, pic)) {
        progress.Fail("There is no picture to save");
        return;
    }
    progress.Report(30);
    if (progress.Aborted())
        return;
    const int b = pic.bits;
    // At most six characters are taken and a shorter version is completed from "GIF89a": "GIF8"
    // becomes "GIF89a", and so does an empty one.
    std::string version = params.GIF_Version.substr(0, 6);
    version += std::string("GIF89a").substr(version.size());
    std::vector<uint8_t> head(version.begin(), version.end());
    PutU16(head, pic.width);
    PutU16(head, pic.height);
    // Bit 7 announces the global table, bits 4 to 6 the colour resolution and bits 0 to 2 the
    // table size. With b = 8 this is 0xF7, with b = 1 it is 0x80.
    head.push_back(uint8_t(0x80 + (b - 1) * 16 + (b - 1)));
    head.push_back(uint8_t(pic.IndexOf(params.GIF_Background)));
    head.push_back(0);
    PutPalette(head, pic.palette);
    auto gce = GraphicControl(params, pic);
    head.insert(head.end(), gce.begin(), gce.end());
    auto desc = Descriptor(params, pic, params.GIF_Interlaced ? 0x40 : 0);
    head.insert(head.end(), desc.begin(), desc.end());
    stream.Write(head.data(), head.size());
    progress.Report(70);
    if (progress.Aborted())
        return;
    TGIFLZWCompFunc encode = params.GIF_LZWCompFunc ? params.GIF_LZWCompFunc : DefGIF_LZWCOMPFUNC;
    if (!encode) {
        progress.Fail("GIF pictures cannot be written here");
        return;
    }
    // `b` must be the depth the palette was made for, since every index is below 2^b. The coder
    // writes the image data, so only the trailer is left to add.
    encode(stream, pic.height, pic.width, params.GIF_Interlaced, pic.indexes.get(), b);
    stream.WriteU8(kTrailer);
    progress.Report(100);
}

void WriteGif(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::Create)) {
        progress.Fail("Cannot create the file " + fileName);
        return;
    }
    WriteGifStream(file, bitmap, params, progress);
}

// ---------------------------------------------------------------- multi-image

namespace {

// Walks the blocks of a GIF held in memory, with every length checked.
class GifWalker {
public:
    explicit GifWalker(const std::vector<uint8_t>& f) : f_(f) {}
    bool Header()
    {
        if (f_.size() < 13 || std::memcmp(f_.data(), "GIF", 3) != 0)
            return false;
        pos_ = 13;
        if (f_[10] & 0x80)
            pos_ += size_t(TableEntries(f_[10])) * 3;
        // A colour table cut short leaves the position at the end, where Byte reports a trailer.
        pos_ = std::min(pos_, f_.size());
        return true;
    }
    size_t Pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= f_.size(); }
    uint8_t Byte() { return pos_ < f_.size() ? f_[pos_++] : kTrailer; }
    // Moves over sub-blocks; false when one runs past the end (pos_ then at the end).
    bool SubBlocks()
    {
        for (;;) {
            if (pos_ >= f_.size())
                return false;
            const size_t n = f_[pos_++];
            if (n == 0)
                return true;
            // Compared with what is left instead of adding to pos_ first, so that pos_ stays
            // within the data.
            if (n > f_.size() - pos_) {
                pos_ = f_.size();
                return false;
            }
            pos_ += n;
        }
    }
    // The image after its 0x2C byte: descriptor, local table, code size, data.
    bool Image()
    {
        if (f_.size() - pos_ < 9) {
            pos_ = f_.size();
            return false;
        }
        const uint8_t flags = f_[pos_ + 8];
        pos_ += 9;
        if (flags & 0x80) {
            const size_t table = size_t(TableEntries(flags)) * 3;
            if (table > f_.size() - pos_) {
                pos_ = f_.size();
                return false;
            }
            pos_ += table;
        }
        if (pos_ >= f_.size())
            return false;
        ++pos_; // minimum code size
        return SubBlocks();
    }

private:
    const std::vector<uint8_t>& f_;
    size_t pos_ = 0;
};

// `end` comes from a successful Header, so at least 13 bytes are there. The version is raised to
// 89a because graphic control and application extensions belong to that version.
std::vector<uint8_t> HeaderAs89a(const std::vector<uint8_t>& f, size_t end)
{
    std::vector<uint8_t> out(f.begin(), f.begin() + ptrdiff_t(end));
    std::memcpy(out.data(), "GIF89a", 6);
    return out;
}

// An unreadable file gives an empty vector with `ok` false. The second resize cuts the vector to
// the bytes really read.
std::vector<uint8_t> ReadAll(const std::string& name, bool& ok)
{
    TFileStream file;
    ok = file.Open(name, TFileStream::Mode::Read);
    if (!ok)
        return {};
    std::vector<uint8_t> v(size_t(std::max<int64_t>(0, file.Size())));
    v.resize(file.Read(v.data(), v.size()));
    return v;
}

bool WriteAll(const std::string& name, const std::vector<uint8_t>& v)
{
    TFileStream file;
    return file.Open(name, TFileStream::Mode::Create) && file.WriteExact(v.data(), v.size());
}

} // namespace

// Puts the picture in as image number params.GIF_ImageIndex and returns the new number of images,
// or 0 when nothing was inserted. The GIF runs from the stream's position to its end. It is
// rebuilt in memory, so an abort or damage found on the way leaves the stream's contents
// unchanged.
int _InsertGifImStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    const int64_t start = stream.Position();
    std::vector<uint8_t> f(size_t(std::max<int64_t>(0, stream.Size() - start)));
    f.resize(stream.Read(f.data(), f.size()));
    stream.Seek(start);
    GifWalker w(f);
    if (!w.Header())
        return 0;
    Prepared pic;
    if (!Prepare(bitmap, params.BitsPerSample, false, pic)) {
        progress.Fail("There is no picture to insert");
        return 0;
    }
    progress.Report(30);
    if (progress.Aborted())
        return 0;
    TGIFLZWCompFunc encode = params.GIF_LZWCompFunc ? params.GIF_LZWCompFunc : DefGIF_LZWCOMPFUNC;
    if (!encode) {
        progress.Fail("GIF pictures cannot be written here");
        return 0;
    }
    // The new image, complete, before anything is changed.
    std::vector<uint8_t> image = GraphicControl(params, pic);
    // The new image brings its own palette as a local table, so the global table and the images
    // relying on it stay as they are. At 8 bits the flags are 0x87, or 0xC7 when interlaced.
    auto desc = Descriptor(params, pic, uint8_t(0x80 + (pic.bits - 1) + (params.GIF_Interlaced ? 0x40 : 0)));
    image.insert(image.end(), desc.begin(), desc.end());
    PutPalette(image, pic.palette);
    TMemoryStream data;
    encode(data, pic.height, pic.width, params.GIF_Interlaced, pic.indexes.get(), pic.bits);
    image.insert(image.end(), data.Data().begin(), data.Data().end());

    std::vector<uint8_t> out = HeaderAs89a(f, w.Pos());
    // A negative index means first. One past the last image is met by the trailer branch: index 7
    // in a file of two images makes the new one the third.
    const int wanted = std::max(0, params.GIF_ImageIndex);
    int count = 0;
    bool inserted = false;
    // Several places below can reach the insertion point; the flag makes sure that the image goes
    // in once.
    auto insert = [&] {
        if (!inserted) {
            out.insert(out.end(), image.begin(), image.end());
            inserted = true;
        }
    };
    for (;;) {
        const size_t at = w.Pos();
        const uint8_t block = w.Byte();
        if (block == kTrailer) {
            // Past the last image the new one goes last.
            insert();
            out.push_back(kTrailer);
            break;
        }
        if (block == kExtension) {
            const uint8_t label = w.Byte();
            // The new image has to go before this control, not between it and the image it
            // describes. Other extensions ahead of it, such as the loop block, are copied first
            // and stay in front.
            if (label == kGraphicControl && count == wanted)
                insert();
            w.SubBlocks();
            out.insert(out.end(), f.begin() + ptrdiff_t(at), f.begin() + ptrdiff_t(w.Pos()));
        } else if (block == kImage) {
            if (count == wanted)
                insert(); // an image without a graphic control extension
            if (!w.Image()) {
                progress.Fail("The GIF file is damaged");
                return 0;
            }
            out.insert(out.end(), f.begin() + ptrdiff_t(at), f.begin() + ptrdiff_t(w.Pos()));
            ++count;
            // For an index above 0 the insertion happens here, directly behind the image before
            // it. Index 1 of three goes in as soon as the first has been copied.
            if (count == wanted && !inserted) {
                progress.Report(70);
                if (progress.Aborted())
                    return 0;
                insert();
            }
        }
    }
    if (progress.Aborted())
        return 0;
    stream.Seek(start);
    stream.Write(out.data(), out.size());
    // Bytes behind the old trailer are not copied, so the result can be shorter than what it
    // replaces; a memory stream is cut right behind the new trailer.
    if (auto* mem = dynamic_cast<TMemoryStream*>(&stream))
        mem->Data().resize(size_t(start) + out.size());
    progress.Report(100);
    return count + (inserted ? 1 : 0);
}

int _InsertGifIm(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    TFileStream file;
    if (!file.Open(fileName, TFileStream::Mode::ReadWrite)) {
        progress.Fail("Cannot open the file " + fileName);
        return 0;
    }
    return _InsertGifImStream(file, bitmap, params, progress);
}

// Returns a copy without image `index`, with `kept` set to the number of images left in it. Data
// without a GIF header gives an empty vector and 0. An index that matches no image keeps them all.
std::vector<uint8_t> GifDeleteImage(const std::vector<uint8_t>& f, int index, int& kept)
{
    kept = 0;
    GifWalker w(f);
    if (!w.Header())
        return {};
    std::vector<uint8_t> out = HeaderAs89a(f, w.Pos());
    int count = 0;
    for (;;) {
        const size_t at = w.Pos();
        const uint8_t block = w.Byte();
        if (block == kTrailer) {
            out.push_back(kTrailer);
            break;
        }
        if (block == kExtension) {
            const uint8_t label = w.Byte();
            w.SubBlocks();
            // The control that describes the deleted image goes with it; otherwise it would apply
            // to the image after it. Other extensions are kept.
            if (!(label == kGraphicControl && count == index))
                out.insert(out.end(), f.begin() + ptrdiff_t(at), f.begin() + ptrdiff_t(w.Pos()));
        } else if (block == kImage) {
            const bool whole = w.Image();
            if (count != index) {
                out.insert(out.end(), f.begin() + ptrdiff_t(at), f.begin() + ptrdiff_t(w.Pos()));
                ++kept;
            }
            ++count;
            // Nothing can be found behind an image whose data is cut short. What there is of it
            // has been copied, and no trailer is added, as it would be taken for part of the
            // unfinished data.
            if (!whole)
                break;
        }
    }
    return out;
}

// Returns the number of images left. With `save` false the file is untouched, so an index that
// matches no image simply counts them. An unreadable file gives 0 and is not written.
int _DeleteGifIm(const std::string& fileName, int index, bool save)
{
    bool ok = false;
    const auto f = ReadAll(fileName, ok);
    int kept = 0;
    const auto copy = GifDeleteImage(f, index, kept);
    if (save && !copy.empty())
        WriteAll(fileName, copy);
    return kept;
}

// Sets the screen size and puts a loop block directly behind the header and global table, in place
// of one already there. `f` changes only on success. A loop count of 0 means repeat for ever.
bool GifMakeAnimate(std::vector<uint8_t>& f, int loopCount, int width, int height)
{
    GifWalker w(f);
    if (!w.Header())
        return false;
    size_t rest = w.Pos();
    std::vector<uint8_t> out = HeaderAs89a(f, rest);
    out[6] = uint8_t(width);
    out[7] = uint8_t(width >> 8);
    out[8] = uint8_t(height);
    out[9] = uint8_t(height >> 8);
    // A loop block is 19 bytes: 2 for the extension and its label, 1 for the length, 11 for the
    // name and 5 for the loop sub-block with its terminator. Stepping over the old one keeps a
    // repeated call from stacking up blocks.
    if (GifCheckAnimate(f) && f.size() - rest >= 19)
        rest += 19;
    out.insert(out.end(), {kExtension, kApplication, 11});
    out.insert(out.end(), kNetscape, kNetscape + 11);
    // A sub-block of 3 bytes, an id of 1 and the count with its low byte first, then the
    // terminator. A count of 300 is stored as 44, 1.
    out.insert(out.end(), {3, 1, uint8_t(loopCount), uint8_t(loopCount >> 8), 0});
    out.insert(out.end(), f.begin() + ptrdiff_t(rest), f.end());
    f = std::move(out);
    return true;
}

// Looks only directly behind the header and global table, where GifMakeAnimate puts its block; a
// loop block further on is not found.
bool GifCheckAnimate(const std::vector<uint8_t>& f)
{
    GifWalker w(f);
    if (!w.Header())
        return false;
    const size_t p = w.Pos();
    // The length test comes first, as the comparisons read 14 bytes from `p`.
    return f.size() - p >= 14 && f[p] == kExtension && f[p + 1] == kApplication && f[p + 2] == 11
           && std::memcmp(&f[p + 3], kNetscape, 11) == 0;
}

bool _GifMakeAnimate(const std::string& fileName, int loopCount, int width, int height)
{
    bool ok = false;
    auto f = ReadAll(fileName, ok);
    if (!ok || !GifMakeAnimate(f, loopCount, width, height))
        return false;
    return WriteAll(fileName, f);
}

// A file that cannot be opened reads as empty and so counts as not animated.
bool _CheckGifAnimate(const std::string& fileName)
{
    bool ok = false;
    return GifCheckAnimate(ReadAll(fileName, ok));
}

// ---------------------------------------------------------------- codec slot

namespace {

// Fits ReadGifStream to the codec slot. The size passed in is not used, since the stream's own
// size sets the limit, and the result is the number of images found.
int ReadBuiltin(TStream& stream, dib::Dib& bitmap, int64_t, bool paramsOnly, TIOParamsVals& params,
                TProgressRec& progress)
{
    int count = 0;
    ReadGifStream(stream, bitmap, count, params, progress, paramsOnly);
    return count;
}

bool TryBuiltin(TStream& stream)
{
    char head[3] = {};
    return stream.Read(head, 3) == 3 && std::memcmp(head, "GIF", 3) == 0;
}

// A file that has received another image is also made to loop for ever, with the screen size from
// the params. This second step rewrites the whole file and is left out when the insertion failed
// or was aborted.
int InsertBuiltin(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    const int result = _InsertGifIm(fileName, bitmap, params, progress);
    if (!progress.Aborted() && result > 0)
        _GifMakeAnimate(fileName, 0, params.GIF_ScreenWidth, params.GIF_ScreenHeight);
    return result;
}

} // namespace

TIEBuiltinCodec GIFCodec()
{
    return TIEBuiltinCodec{ReadBuiltin, WriteGifStream, TryBuiltin, InsertBuiltin};
}

void InstallGIFCodec()
{
    IESetBuiltinCodec(ioGIF, GIFCodec());
}

} // namespace imageio
