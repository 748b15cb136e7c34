/*
 * Holds pictures as 24-bit pixel blocks and moves them between memory, BMP files and packed
 * bitmaps. ReadBmpFile strips the file header and yields a packed block; CreateDADCFromDib turns
 * such a block into a new picture, while DrawPackedDib paints it into a picture that already has
 * its size. Thumbnails, stretching and drawing share one scaling helper, Stretch. Writing runs the
 * other way, BmpHeaders first and then WriteBitmap. A picture has no pixels until a construction
 * or Adopt succeeds, so Ok must hold before they are used.
 */
#include "Dadc.h"

#include "Log.h"
#include "Picture.h"
#include "Utils.h"

#include <cmath>
#include <cstring>

namespace {

// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Little-endian read at a byte offset. A block too short gives 0, so the header queries need no
// length checks of their own.
uint32_t U32(const PackedDib& p, size_t at)
{
    if (p.size() < at + 4)
        return 0;
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}
uint16_t U16(const PackedDib& p, size_t at)
{
    return p.size() < at + 2 ? 0 : uint16_t(p[at] | p[at + 1] << 8);
}
bool InfoForm(const PackedDib& p)
{
    // 40 is the size of the Windows info header, kept in its first field.
    return U32(p, 0) == 40;
}

// Nearest-neighbour stretch of a block of `src` into a block of `dst`, as
// colour-on-colour stretching does: rows and columns are dropped or repeated.
void Stretch(dib::Dib& dst, const PixelRect& d, const dib::Dib& src, const PixelRect& s)
{
    if (d.Width() <= 0 || d.Height() <= 0 || s.Width() <= 0 || s.Height() <= 0)
        return;
    for (int y = 0; y < d.Height(); ++y) {
        const int ty = d.top + y;
        // Rounds down: 4 rows drawn from 2 take source rows 0, 0, 1, 1, and 2 rows drawn from 4
        // take 0 and 2. The product is formed in 64 bits so that large sides cannot overflow it.
        const int sy = s.top + int(int64_t(y) * s.Height() / d.Height());
        // Clipping is per row and per pixel, so a rectangle that hangs over an edge keeps its
        // scale and loses only the part outside.
        if (ty < 0 || ty >= dst.Height() || sy < 0 || sy >= src.Height())
            continue;
        uint8_t* out = dst.ViewRow(ty);
        const uint8_t* in = src.ViewRow(sy);
        for (int x = 0; x < d.Width(); ++x) {
            const int tx = d.left + x;
            const int sx = s.left + int(int64_t(x) * s.Width() / d.Width());
            if (tx < 0 || tx >= dst.Width() || sx < 0 || sx >= src.Width())
                continue;
            // Three bytes per pixel: both pictures must be 24-bit.
            std::memcpy(out + size_t(tx) * 3, in + size_t(sx) * 3, 3);
        }
    }
}

} // namespace

CDADC::CDADC(int width, int height)
{
    // ConstructForSize has already logged its own reason. The log keeps only the latest level 1
    // text, so this one is what the user is shown later.
    if (!ConstructForSize(width, height))
        TheLog().Log(1, "CDADC::CDADC (const SIZE& Size) failed with\nConstructForSize (%d %d)", width, height);
}

bool CDADC::ConstructForSize(int width, int height)
{
    // A side below 1 is refused before the present pixels are touched, whereas a failure in
    // TryConstructForSize clears them.
    if (width < 1 || height < 1) {
        TheLog().Log(1, "CDADC::ConstructForSize() strange\nsizes : %d by %d.", width, height);
        return false;
    }
    if (!TryConstructForSize(width, height)) {
        TheLog().Log(1, "CDADC::ConstructForSize (%d,%d),cannot InitData()\n", width, height);
        return false;
    }
    return true;
}

bool CDADC::TryConstructForSize(int width, int height)
{
    if (!picture::SizeAcceptable(width, height, nullptr) || !m_dib.Create(width, height, 24)) {
        m_dib.Clear();
        return false;
    }
    return true;
}

bool CDADC::Adopt(dib::Dib&& picture)
{
    // The checks come before the move, so a refused picture still belongs to the caller.
    if (picture.Empty() || picture.Bits() != 24 || !picture::SizeAcceptable(picture.Width(), picture.Height(), nullptr))
        return false;
    m_dib = std::move(picture);
    return true;
}

std::string PictureSizeLimit(int64_t width, int64_t height)
{
    if (width > dib::Dib::kMaxSide)
        return FormatText("wider than the %d pixels a picture may be", dib::Dib::kMaxSide);
    if (height > dib::Dib::kMaxSide)
        return FormatText("taller than the %d pixels a picture may be", dib::Dib::kMaxSide);
    // Both sides have passed the kMaxSide tests by now, and the product is taken in 64 bits, so it
    // is the true pixel count.
    if (uint64_t(width) * uint64_t(height) > picture::kMaxPixels)
        return FormatText("more than the %d megapixels a picture may hold", int(picture::kMaxPixels / 1000000));
    return {};
}

std::vector<uint8_t> CDADC::BmpHeaders() const
{
    std::vector<uint8_t> out;
    if (!Ok())
        return out;
    const uint32_t image = uint32_t(ImageBytes());
    // Appends the low n bytes of v, lowest first, whatever the byte order of the machine: le(54,
    // 4) gives 54, 0, 0, 0.
    auto le = [&out](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    // File size: 14 bytes of file header and 40 of info header before the pixels. The same 54 is
    // written below as the offset of the pixels.
    le(image + 54, 4);
    le(0, 2);
    le(0, 2);
    le(54, 4);
    le(40, 4);
    le(uint32_t(Width()), 4);
    // A positive height marks the rows as bottom-up, the order in which WriteBitmap sends them.
    le(uint32_t(Height()), 4);
    le(1, 2);
    le(24, 2);
    // Compression, image size, both resolutions and both colour counts. Zero is valid for each in
    // an uncompressed 24-bit picture, and CopyPlain24 looks for the zeros in compression and
    // colours used.
    for (int i = 0; i < 6; ++i)
        le(0, 4);
    return out;
}

bool CDADC::WriteBmpFile(const std::string& path) const
{
    if (!Ok()) {
        AlertBox("CDADC::WriteBmpFile called with\nNULL pointers for %s", path.c_str());
        return false;
    }
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        AlertBox("Could not open %s to\nwrite bitmap", path.c_str());
        return false;
    }
    const std::vector<uint8_t> headers = BmpHeaders();
    if (std::fwrite(headers.data(), 1, headers.size(), f.get()) != headers.size())
        return false;
    const bool pixels = WriteBitmap(f.get());
    // Closed by hand because buffered bytes may reach the disk only now, so a full disk can show
    // up here first. release() keeps the deleter from closing the file a second time.
    const bool closed = std::fclose(f.release()) == 0;
    if (!pixels)
        AlertBox("ERROR While writing file:\n%s", path.c_str());
    return pixels && closed;
}

bool CDADC::WriteBitmap(FILE* file) const
{
    if (!file || !Ok()) {
        AlertBox("CDADC::WriteBitmap(): Bad pointer(s)");
        return false;
    }
    constexpr size_t kChunk = 32768;
    const uint8_t* p = Bits();
    size_t left = ImageBytes();
    // Stops with 1 to 32768 bytes left for the write after the loop. 70000 bytes go out as 32768,
    // 32768 and 4464.
    while (left > kChunk) {
        if (std::fwrite(p, 1, kChunk, file) != kChunk) {
            AlertBox("CDADC::WriteBitmap(): ERROR WL \nIf your disk is full please exit this program\nfree some disk "
                     "space, and restart.");
            return false;
        }
        p += kChunk;
        left -= kChunk;
    }
    if (std::fwrite(p, 1, left, file) != left) {
        AlertBox("WriteBitmap: ERROR at end\n");
        return false;
    }
    return true;
}

// Loads a file into a picture that already has its size; the file has to match it exactly. The
// pixels are left alone when the file cannot be read, differs in size or cannot be decoded.
bool CDADC::ReadCacheFile(const std::string& path)
{
    if (!Ok())
        return false;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    const std::optional<PackedDib> packed = ReadBmpFile(f.get());
    if (!packed)
        return false;
    const int w = PackedDibWidth(*packed), h = PackedDibHeight(*packed);
    if (w != Width()) {
        AlertBox("***ERROR*** RCTF:\nx mismatch %d != %d\n<%s>", w, Width(), path.c_str());
        return false;
    }
    // A top-down file has a negative height in its header, so it is refused here as a mismatch.
    if (h != Height()) {
        AlertBox("***ERROR*** RTCF:\ny mismatch %d != %d\n<%s>", h, Height(), path.c_str());
        return false;
    }
    return DrawPackedDib(*this, {0, 0, w, h}, *packed, {0, 0, w, h});
}

// The smallest whole divisor that brings the width to 64 or less, by integer division; the height
// plays no part. For a width of 200, 200/2 = 100 and 200/3 = 66 are too wide and 200/4 = 50 fits,
// so the result is 4.
int CDADC::GetReduceFactor() const
{
    if (Width() <= 64)
        return 1;
    int n = 2;
    while (Width() / n > 64)
        ++n;
    return n;
}

namespace {

// A plain bottom-up 24-bit packed bitmap (as files are loaded into) is
// copied row block for row block: decoding it first would hold the picture
// a third time.
std::unique_ptr<CDADC> CopyPlain24(const PackedDib& p)
{
    // One plane, 24 bits, no compression, no colour table: the rows then start right after the 40
    // header bytes. Null means only that the block is not of this kind, and the caller goes on to
    // the general decoder.
    if (!InfoForm(p) || U16(p, 12) != 1 || U16(p, 14) != 24 || U32(p, 16) != 0 || U32(p, 32) != 0)
        return nullptr;
    const int32_t w = int32_t(U32(p, 4)), h = int32_t(U32(p, 8));
    // Top-down bitmaps have a negative height and are left to the decoder, since a straight copy
    // would turn them upside down.
    if (w <= 0 || h <= 0 || !picture::SizeAcceptable(w, h, nullptr))
        return nullptr;
    const size_t bytes = dib::RowStride(w, 24) * size_t(h);
    // U32 reads 0 from a header that was cut short, which passes the zero tests above, so the
    // length is checked here. Testing for 40 first keeps the subtraction from wrapping. Bytes
    // after the last row are ignored.
    if (bytes == 0 || p.size() < 40 || p.size() - 40 < bytes)
        return nullptr;
    auto out = std::make_unique<CDADC>();
    // The copy below needs both layouts to have the same byte count.
    if (!out->TryConstructForSize(w, h) || out->ImageBytes() != bytes)
        return nullptr;
    std::memcpy(out->Bits(), p.data() + 40, bytes);
    return out;
}

} // namespace

std::unique_ptr<CDADC> CreateDADCFromDib(const PackedDib& packed)
{
    if (packed.empty()) {
        AlertBox("CDADC::CBC: Bad DIB handle");
        return nullptr;
    }
    // A failure here shows nothing; the decoder gets its turn and its error is the one reported.
    if (auto plain = CopyPlain24(packed))
        return plain;
    picture::Decoded d = picture::DecodePackedDib(packed.data(), packed.size());
    if (!d.Ok()) {
        AlertBox("CDADC::CBC: Bad DIB handle\n(%s)", d.error.c_str());
        return nullptr;
    }
    auto out = std::make_unique<CDADC>();
    if (!out->Adopt(std::move(d.image))) {
        AlertBox("CDADC::CBC: could not allocate CDADC");
        return nullptr;
    }
    return out;
}

std::unique_ptr<CDADC> CopyDADC(const CDADC& source)
{
    dib::Dib copy;
    if (!source.Ok() || !copy.CreateForOverwrite(source.Width(), source.Height(), 24))
        return nullptr;
    // Same width, height and depth on both sides, so one copy carries the rows with their padding.
    std::memcpy(copy.Bits8(), source.Dib().Bits8(), copy.ByteSize());
    auto out = std::make_unique<CDADC>();
    if (!out->Adopt(std::move(copy)))
        return nullptr;
    return out;
}

std::unique_ptr<CDADC> MakeThumbnail(double factor, const CDADC& source)
{
    if (!source.Ok())
        return nullptr;
    // The product is cut to a whole number, its sign dropped, and raised to at least 1: a factor
    // of 0.25 makes 1000 by 3 into 250 by 1.
    const int w = std::max(1, std::abs(int(source.Width() * factor)));
    const int h = std::max(1, std::abs(int(source.Height() * factor)));
    auto out = std::make_unique<CDADC>(w, h);
    if (!out->Ok())
        return nullptr;
    Stretch(out->Dib(), {0, 0, w, h}, source.Dib(), {0, 0, source.Width(), source.Height()});
    return out;
}

bool StretchDADC(CDADC& target, const CDADC& source)
{
    if (!target.Ok() || !source.Ok())
        return false;
    Stretch(target.Dib(), {0, 0, target.Width(), target.Height()}, source.Dib(), {0, 0, source.Width(), source.Height()});
    return true;
}

bool DrawPackedDib(CDADC& picture, const PixelRect& dst, const PackedDib& packed, const PixelRect& src)
{
    if (packed.empty() || !picture.Ok())
        return false;
    // The whole block is decoded on each call, even when src is a small part of it.
    const picture::Decoded d = picture::DecodePackedDib(packed.data(), packed.size());
    if (!d.Ok())
        return false;
    Stretch(picture.Dib(), dst, d.image, src);
    return dst.Width() > 0 && dst.Height() > 0;
}

PackedDib PackedDibFromDADC(const CDADC& picture)
{
    return picture::EncodePackedDib(picture.Dib());
}

int PackedDibWidth(const PackedDib& p)
{
    // The info header has 32-bit sides at 4 and 8. Otherwise they are read as 16-bit values at 4
    // and 6, as in the 12-byte core header.
    return InfoForm(p) ? int(U32(p, 4)) : int(U16(p, 4));
}

int PackedDibHeight(const PackedDib& p)
{
    // Negative for a top-down bitmap with an info header.
    return InfoForm(p) ? int(U32(p, 8)) : int(U16(p, 6));
}

int PackedDibNumColors(const PackedDib& p)
{
    // A stated colour count wins over the bit depth. The cap of 65536 keeps the palette size and
    // the pixel offset small even when the header holds nonsense.
    if (InfoForm(p) && U32(p, 32) != 0)
        return int(std::min<uint32_t>(U32(p, 32), 1u << 16));
    switch (InfoForm(p) ? U16(p, 14) : U16(p, 10)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int PackedDibPaletteSize(const PackedDib& p)
{
    // Info header palettes have 4 bytes per colour, core header palettes 3.
    return PackedDibNumColors(p) * (InfoForm(p) ? 4 : 3);
}

size_t PackedDibBits(const PackedDib& p)
{
    // For 8 bits with no stated count, an info header gives 40 + 256 * 4 = 1064 and a core header
    // 12 + 256 * 3 = 780.
    return size_t(U32(p, 0)) + size_t(PackedDibPaletteSize(p));
}

std::optional<PackedDib> ReadBmpFile(FILE* file)
{
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const long length = std::ftell(file);
    // A failed ftell gives -1 and is caught by the lower bound. The upper bound is tested before
    // the block is allocated.
    if (length < 14 || uint64_t(length) > picture::kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0)
        return std::nullopt;
    uint8_t header[14];
    if (std::fread(header, 1, 14, file) != 14 || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    // A file of exactly 14 bytes gives an empty block, not nullopt; CreateDADCFromDib and
    // DrawPackedDib both refuse it.
    PackedDib block(static_cast<size_t>(length - 14));
    if (!block.empty() && std::fread(block.data(), 1, block.size(), file) != block.size())
        return std::nullopt;
    return block;
}
