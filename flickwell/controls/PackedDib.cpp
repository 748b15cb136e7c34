/*
 * Holds a picture as one memory block laid out like a ".bmp" file: file header, info header,
 * colour table or masks, then pixel rows. Blocks made from file bytes, clipboard data, an archive
 * or separate parts go through Adopt, which checks the headers against the block's size before
 * storing it. The getters rely on that check and read at fixed offsets or at the offset the header
 * gives. Transform maps the picture onto a parallelogram and delivers a new picture with a one-bit
 * mask.
 */
#include "PackedDib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace controls {

namespace {

constexpr uint16_t kTagRaw = 0x4142;        // "BA"
constexpr uint16_t kTagCompressed = 0x5A42; // "BZ"

} // namespace

void CDib::Free()
{
    // clear() keeps the memory reserved; the shrink request asks for it to be given back.
    block_.clear();
    block_.shrink_to_fit();
    bitCount_ = 0;
}

// Returns an empty string for a block that can be used, otherwise the reason. The order matters:
// the size is tested before the headers are read, and the pixel offset is known to lie within the
// block before it is subtracted from the size, which could otherwise wrap round.
std::string CDib::CheckBlock(const uint8_t* data, size_t size)
{
    if (!data || size < kFileHeaderSize + kInfoHeaderSize)
        return "The bitmap is shorter than its headers.";
    const BITMAPFILEHEADER fh = ReadFileHeader(data);
    if (fh.bfType != kBitmapType)
        return "The file is not a bitmap.";
    const LayoutResult r = CheckInfoHeader(ReadInfoHeader(data + kFileHeaderSize));
    if (!r.layout)
        return r.error;
    // Pixels may start later than the table's end but not earlier. A 24-bit picture without a
    // table has its earliest start at 14 + 40 = 54.
    const uint64_t tableEnd = kFileHeaderSize + kInfoHeaderSize + r.layout->TableBytes();
    if (fh.bfOffBits < tableEnd || fh.bfOffBits > size)
        return "The bitmap's pixel data does not lie where its header says.";
    if (r.layout->imageBytes > size - fh.bfOffBits)
        return "The bitmap is cut short: its pixel rows are missing.";
    return {};
}

// Takes the block over if it passes the check. If it does not, the previous picture is given up as
// well and `error_` holds the reason; success leaves `error_` empty.
bool CDib::Adopt(std::vector<uint8_t> block)
{
    error_ = CheckBlock(block.data(), block.size());
    if (!error_.empty()) {
        Free();
        return false;
    }
    block_ = std::move(block);
    bitCount_ = ReadInfoHeader(block_.data() + kFileHeaderSize).biBitCount;
    return true;
}

// Assembles a complete block and hands it to Adopt. `bits` must hold as many bytes as the header's
// layout asks for, padded rows included. It may point into this object's own block, which is
// replaced only after the copy is made.
bool CDib::Build(const BITMAPINFOHEADER& header, const RGBQUAD* table, uint32_t entries, const uint8_t* bits)
{
    BITMAPINFOHEADER h = header;
    const LayoutResult r = CheckInfoHeader(h);
    if (!r.layout || (entries && !table) || !bits) {
        error_ = r.error.empty() ? "The picture could not be built." : r.error;
        Free();
        return false;
    }
    // A full table is written as 0, the format's way of saying all colours of the depth: 256
    // entries at 8 bits give 0, 16 entries at 8 bits give 16.
    h.biClrUsed = h.biBitCount <= 8 && entries == uint32_t(NumColours(h.biBitCount)) ? 0 : entries;
    const uint32_t tableBytes = entries * 4 + r.layout->maskBytes;
    const uint32_t offBits = uint32_t(kFileHeaderSize + kInfoHeaderSize + tableBytes);
    h.biSizeImage = uint32_t(r.layout->imageBytes);
    std::vector<uint8_t> block(offBits + r.layout->imageBytes);
    WriteFileHeader(block.data(), {kBitmapType, uint32_t(block.size()), 0, 0, offBits});
    WriteInfoHeader(block.data() + kFileHeaderSize, h);
    uint8_t* t = block.data() + kFileHeaderSize + kInfoHeaderSize;
    for (uint32_t i = 0; i < entries; ++i, t += 4) {
        t[0] = table[i].blue;
        t[1] = table[i].green;
        t[2] = table[i].red;
        t[3] = 0;
    }
    std::memcpy(block.data() + offBits, bits, r.layout->imageBytes);
    return Adopt(std::move(block));
}

// A packed bitmap is a ".bmp" file without its file header, so one is put in front. A 24-bit
// picture of 2 by 2 has rows of 8 bytes: the payload is 40 + 16 = 56, the block 70, and the pixels
// start at 54. Bytes after the payload are ignored. `data` must not point into this object, whose
// block is freed first.
bool CDib::FromPackedDIB(const uint8_t* data, size_t size)
{
    Free();
    if (!data || size < kInfoHeaderSize) {
        error_ = "The clipboard bitmap is shorter than its header.";
        return false;
    }
    const BITMAPINFOHEADER h = ReadInfoHeader(data);
    const LayoutResult r = CheckInfoHeader(h);
    if (!r.layout) {
        error_ = r.error;
        return false;
    }
    const uint64_t payload = kInfoHeaderSize + r.layout->TableBytes() + r.layout->imageBytes;
    if (payload > size) {
        error_ = "The clipboard bitmap is cut short.";
        return false;
    }
    std::vector<uint8_t> block(kFileHeaderSize + payload);
    WriteFileHeader(block.data(), {kBitmapType, uint32_t(block.size()), 0, 0,
                                   uint32_t(kFileHeaderSize + kInfoHeaderSize + r.layout->TableBytes())});
    std::memcpy(block.data() + kFileHeaderSize, data, payload);
    return Adopt(std::move(block));
}

std::vector<uint8_t> CDib::ToPackedDIB() const
{
    if (block_.empty())
        return {};
    return std::vector<uint8_t>(block_.begin() + kFileHeaderSize, block_.end());
}

// A null source changes nothing. The loader and compressor come along with the picture, while
// `error_` stays as it was.
void CDib::Copy(const CDib* other)
{
    if (!other)
        return;
    block_ = other->block_;
    bitCount_ = other->bitCount_;
    loader_ = other->loader_;
    compressor_ = other->compressor_;
}

// The old picture is freed before `data` is read, so `data` must not point into it.
bool CDib::ReadBmpBytes(const uint8_t* data, size_t size)
{
    Free();
    if (!data || size == 0) {
        error_ = "The file is empty.";
        return false;
    }
    return Adopt(std::vector<uint8_t>(data, data + size));
}

bool CDib::WriteToFile(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(block_.data()), std::streamsize(block_.size()));
    // The flush brings out write errors that buffering would hide until the stream is closed,
    // after the result has been returned.
    out.flush();
    return bool(out);
}

// A record is a 16-bit tag, a 32-bit byte count and the bytes. The compressor is called with 1 to
// pack and with 0 to expand.
void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (compressor_) {
            std::vector<uint8_t> packed;
            // A picture that cannot be packed is stored as a record of zero length. The tag and
            // count are still written, so the reader stays in step; on loading, a zero count
            // leaves the object's picture alone.
            if (!block_.empty() && !compressor_(1, block_, packed))
                packed.clear();
            ar.Write16(kTagCompressed);
            ar.Write32(uint32_t(packed.size()));
            ar.Write(packed.data(), packed.size());
        } else {
            ar.Write16(kTagRaw);
            ar.Write32(uint32_t(block_.size()));
            ar.Write(block_.data(), block_.size());
        }
        return;
    }
    uint16_t tag = 0;
    uint32_t count = 0;
    if (!ar.Read16(tag) || !ar.Read32(count) || count == 0)
        return;
    // A record this object cannot take keeps the old picture; its bytes are
    // passed over so that the records after it are read where they are.
    if (tag != kTagRaw && !(tag == kTagCompressed && compressor_)) {
        ar.Skip(count);
        return;
    }
    // The count comes from the archive and has to be checked before it is used to form the end
    // pointer below.
    if (count > ar.Remaining()) {
        ar.Fail();
        error_ = "The stored picture is cut short.";
        return;
    }
    // The bytes are copied before Skip moves the read position past them. From here on the archive
    // stands at the next record, even if the expansion fails and the old picture is kept.
    std::vector<uint8_t> bytes(ar.Current(), ar.Current() + count);
    ar.Skip(count);
    if (tag == kTagCompressed) {
        std::vector<uint8_t> expanded;
        if (!compressor_(0, bytes, expanded))
            return;
        bytes = std::move(expanded);
    }
    if (!Adopt(std::move(bytes)))
        ar.Fail();
}

int CDib::GetWidth() const
{
    return block_.empty() ? 0 : ReadInfoHeader(block_.data() + kFileHeaderSize).biWidth;
}

int CDib::GetHeight() const
{
    return block_.empty() ? 0 : ReadInfoHeader(block_.data() + kFileHeaderSize).biHeight;
}

const uint8_t* CDib::GetBits() const
{
    // The offset is taken from the file header because CheckBlock allows a gap between the table
    // and the pixels.
    return block_.empty() ? nullptr : block_.data() + ReadFileHeader(block_.data()).bfOffBits;
}

uint8_t* CDib::GetBits()
{
    return block_.empty() ? nullptr : block_.data() + ReadFileHeader(block_.data()).bfOffBits;
}

BITMAPINFOHEADER CDib::GetInfoHeader() const
{
    // An empty picture is recognised by biSize 0.
    if (block_.empty()) {
        BITMAPINFOHEADER none;
        none.biSize = 0;
        none.biPlanes = 0;
        return none;
    }
    return ReadInfoHeader(block_.data() + kFileHeaderSize);
}

// Counts the entries through the same layout check that Adopt applied, so a table of this length
// lies within the block.
uint32_t CDib::TableEntries() const
{
    if (block_.empty())
        return 0;
    const LayoutResult r = CheckInfoHeader(GetInfoHeader());
    return r.layout ? r.layout->colourEntries : 0;
}

std::vector<RGBQUAD> CDib::GetColourTable() const
{
    std::vector<RGBQUAD> table(TableEntries());
    const uint8_t* t = block_.data() + kFileHeaderSize + kInfoHeaderSize;
    for (size_t i = 0; i < table.size(); ++i, t += 4)
        table[i] = {t[0], t[1], t[2], 0};
    return table;
}

bool CDib::GetPaletteRGB(uint8_t* rgb768) const
{
    if (bitCount_ != 8 || !rgb768)
        return false;
    const std::vector<RGBQUAD> table = GetColourTable();
    std::memset(rgb768, 0, 768);
    for (size_t i = 0; i < table.size() && i < 256; ++i) {
        rgb768[i * 3] = table[i].blue;
        rgb768[i * 3 + 1] = table[i].green;
        rgb768[i * 3 + 2] = table[i].red;
    }
    return true;
}

bool CDib::IsCompressed() const
{
    return bool(compressor_) || (!block_.empty() && GetInfoHeader().biCompression != BI_RGB);
}

bool CDib::GetMonoColours(COLORREF& c0, COLORREF& c1) const
{
    if (bitCount_ != 1 || TableEntries() < 2)
        return false;
    const uint8_t* t = block_.data() + kFileHeaderSize + kInfoHeaderSize;
    c0 = Get32(t);
    c1 = Get32(t + 4);
    return true;
}

void CDib::SetMonoColours(COLORREF c0, COLORREF c1)
{
    if (bitCount_ != 1 || TableEntries() < 2)
        return;
    uint8_t* t = block_.data() + kFileHeaderSize + kInfoHeaderSize;
    Put32(t, c0);
    Put32(t + 4, c1);
}

// Works backwards: for each pixel of the bounding box it finds the source pixel that lands there,
// so enlarging leaves no holes. Corner 0 takes the source's top left, corner 1 its top right and
// corner 2 its bottom left; corner 3 only widens the box. The origin returned is the box's
// top-left corner.
bool CDib::Transform(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, CDib& image, CDib& mask,
                     int& originX, int& originY) const
{
    if (block_.empty())
        return false;
    const BITMAPINFOHEADER src = GetInfoHeader();
    // The loop finds rows by a fixed stride, counted from the bottom, which does not hold for
    // top-down or run-length pictures.
    if (src.biHeight < 0 || (src.biCompression != BI_RGB && src.biCompression != BI_BITFIELDS))
        return false;
    const LayoutResult srcLayout = CheckInfoHeader(src);
    if (!srcLayout.layout)
        return false;
    // The extent is taken in 64 bits so that far-apart corners cannot overflow it. The size limit
    // that follows also keeps the int differences in D small.
    const int64_t left = std::min({x0, x1, x2, x3}), right = std::max({x0, x1, x2, x3});
    const int64_t top = std::min({y0, y1, y2, y3}), bottom = std::max({y0, y1, y2, y3});
    const int64_t outW = right - left + 1, outH = bottom - top + 1;
    if (outW > kMaxPictureSide || outH > kMaxPictureSide)
        return false;
    const int W = src.biWidth, H = src.biHeight, bits = src.biBitCount;
    const double D = double(x2 - x0) * double(y1 - y0) - double(y2 - y0) * double(x1 - x0);
    // A flat parallelogram covers no pixel of the picture.
    if (D == 0)
        return false;
    originX = int(left);
    originY = int(top);

    BITMAPINFOHEADER outHeader = src;
    outHeader.biWidth = int32_t(outW);
    outHeader.biHeight = int32_t(outH);
    const std::vector<RGBQUAD> table = GetColourTable();
    std::vector<uint8_t> outBits(size_t(BytesPerLine(int(outW), bits)) * size_t(outH));
    BITMAPINFOHEADER maskHeader;
    maskHeader.biWidth = int32_t(outW);
    maskHeader.biHeight = int32_t(outH);
    maskHeader.biBitCount = 1;
    const uint32_t maskStride = BytesPerLine(int(outW), 1);
    std::vector<uint8_t> maskBits(size_t(maskStride) * size_t(outH));

    // The factors turn a target offset from corner 0 into a source column and row, giving column W
    // - 1 at corner 1 and row H - 1 at corner 2. For a 3 by 3 source with corners (0, 0), (4, 0),
    // (0, 4), D is -16, a and d are 0.5, b and c are 0; offset (3, 0) gives 1.5, so column 1.
    const double a = (1.0 - W) * (y2 - y0) / D, b = (W - 1.0) * (x2 - x0) / D;
    const double c = (H - 1.0) * (y1 - y0) / D, d = (1.0 - H) * (x1 - x0) / D;
    const uint32_t srcStride = srcLayout.layout->rowBytes, outStride = BytesPerLine(int(outW), bits);
    const uint8_t* srcBits = GetBits();
    const int bytesPerPixel = bits / 8;
    for (int64_t j = 0; j < outH; ++j) {
        uint8_t* outRow = outBits.data() + size_t(outH - 1 - j) * outStride;
        uint8_t* maskRow = maskBits.data() + size_t(outH - 1 - j) * maskStride;
        const double dy = double(top + j - y0);
        for (int64_t i = 0; i < outW; ++i) {
            const double dx = double(left + i - x0);
            const double fc = a * dx + b * dy, fr = c * dx + d * dy;
            // The test comes before the conversion to int, which would be undefined for values out
            // of range. Values just above -1 are let in because the cast cuts them to 0, so -0.5
            // still reads the first column.
            if (!(fc > -1.0 && fc < W && fr > -1.0 && fr < H))
                continue;
            const int col = int(fc), row = int(fr);
            if (col < 0 || col >= W || row < 0 || row >= H)
                continue;
            // A set bit marks a pixel the source covers. The leftmost pixel has the highest bit:
            // pixel 10 is bit 0x20 of byte 1.
            maskRow[i / 8] |= uint8_t(0x80 >> (i % 8));
            const uint8_t* srcRow = srcBits + size_t(H - 1 - row) * srcStride;
            switch (bits) {
            case 1:
                // The output starts zeroed, so clear bits need no write.
                if (srcRow[col / 8] & (0x80 >> (col % 8)))
                    outRow[i / 8] |= uint8_t(0x80 >> (i % 8));
                break;
            case 4: {
                // An even column sits in the high half of its byte. Source and target columns can
                // differ in parity, so the value is brought down first and then placed.
                const uint8_t nibble = (col % 2 == 0) ? srcRow[col / 2] >> 4 : srcRow[col / 2] & 15;
                outRow[i / 2] |= (i % 2 == 0) ? uint8_t(nibble << 4) : nibble;
                break;
            }
            default:
                std::memcpy(outRow + i * bytesPerPixel, srcRow + size_t(col) * bytesPerPixel, size_t(bytesPerPixel));
                break;
            }
        }
    }
    // Bit-field masks travel with the pixels they describe.
    if (srcLayout.layout->maskBytes) {
        std::vector<uint8_t> block(kFileHeaderSize + kInfoHeaderSize + table.size() * 4 + 12 + outBits.size());
        const uint32_t off = uint32_t(block.size() - outBits.size());
        outHeader.biSizeImage = uint32_t(outBits.size());
        WriteFileHeader(block.data(), {kBitmapType, uint32_t(block.size()), 0, 0, off});
        WriteInfoHeader(block.data() + kFileHeaderSize, outHeader);
        // Table and masks are copied as one stretch, the 12 bytes being three masks of 4 bytes.
        std::memcpy(block.data() + kFileHeaderSize + kInfoHeaderSize,
                    block_.data() + kFileHeaderSize + kInfoHeaderSize, table.size() * 4 + 12);
        std::memcpy(block.data() + off, outBits.data(), outBits.size());
        if (!image.Adopt(std::move(block)))
            return false;
    } else if (!image.Build(outHeader, table.data(), uint32_t(table.size()), outBits.data())) {
        return false;
    }
    const RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // The mask is built last, so a failure here comes after `image` has already been replaced.
    return mask.Build(maskHeader, mono, 2, maskBits.data());
}

} // namespace controls
