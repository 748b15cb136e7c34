/*
 * Converts between GIF image data, codes of varying width packed into counted sub-blocks, and one
 * palette index per pixel. Decoding joins the sub-blocks, reads codes from the result, rebuilds
 * the string table and places each string in the rows in visiting order. Encoding visits the
 * pixels in that same order and feeds one of two encoders, real LZW or single pixels and runs
 * only, which share one sub-block packer. Code widths are not transmitted, so encoders and decoder
 * must widen and reset at the same code. The stream functions at the end wrap these routines.
 */
#include "Giflzw.h"
#include "LzwStrings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace giflzw {

// Interlaced rows come in four passes: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5,
// 7, 9. Decoder and encoders both take their order from here.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (height <= 0)
        return rows;
    rows.reserve(size_t(height));
    if (!interlaced) {
        for (int r = 0; r < height; ++r)
            rows.push_back(r);
        return rows;
    }
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int r = kStart[pass]; r < height; r += kStep[pass])
            rows.push_back(r);
    return rows;
}

// Returns false only when the code size byte cannot be read. A missing terminator or a short last
// sub-block still succeeds with the bytes that arrived, so a truncated picture can be decoded as
// far as it goes. The zero-length terminator is consumed.
bool GatherImageData(const std::function<bool(uint8_t&)>& readByte,
                     const std::function<size_t(uint8_t*, size_t)>& readBlock,
                     int& minCodeSize, std::vector<uint8_t>& codes)
{
    uint8_t m = 0;
    if (!readByte(m))
        return false;
    minCodeSize = m;
    codes.clear();
    for (;;) {
        uint8_t count = 0;
        if (!readByte(count) || count == 0)
            break;
        size_t at = codes.size();
        codes.resize(at + count);
        size_t got = readBlock(codes.data() + at, count);
        if (got < count) {
            // Drops the filler bytes added by the resize, which would otherwise be decoded as
            // codes.
            codes.resize(at + got);
            break;
        }
    }
    return true;
}

namespace {

constexpr int kMaxCodes = 4096;

// Reads codes least significant bit first, a machine word of input at a
// time; reports exhaustion instead of reading past the gathered bytes.
class LsbBitReader {
public:
    LsbBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // A remainder too short for a whole code counts as the end of input, which also covers the
    // padding bits of the last byte.
    bool Read(int width, int& code)
    {
        if (count_ < width) {
            Fill();
            if (count_ < width)
                return false;
        }
        code = int(bits_ & ((uint64_t(1) << width) - 1));
        bits_ >>= width;
        count_ -= width;
        return true;
    }

private:
    void Fill()
    {
        // Loads eight bytes but counts only the whole ones that fit: with 5 bits pending, 7 bytes
        // are consumed and the count becomes 5 | 56 = 61. Bits of the eighth byte left above the
        // count do no harm, because the next refill ORs the same bits into the same positions.
        if (size_ - pos_ >= 8) {
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k)
                word |= uint64_t(data_[pos_ + size_t(k)]) << (8 * k);
            bits_ |= word << count_;
            pos_ += size_t(63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        // Close to the end there is no full word to load. Above 56 pending bits another byte would
        // not fit in the 64-bit buffer.
        while (count_ <= 56 && pos_ < size_) {
            bits_ |= uint64_t(data_[pos_++]) << count_;
            count_ += 8;
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// The string table: each entry knows its length, so its string is written
// backwards straight to where it goes.
struct StringTable {
    // An entry is the string of `prefix` followed by the pixel `suffix`. Keeping `first` lets the
    // decoder extend a string without walking its chain; length 1 marks a root and ends the walk
    // in Write.
    uint16_t prefix[kMaxCodes];
    uint16_t length[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t first[kMaxCodes];

    // `end` is one past the string's last pixel, with length[code] writable bytes before it. The
    // chain yields the last pixel first, hence the backward writing.
    void Write(int code, uint8_t* end) const
    {
        while (length[code] > 1) {
            *--end = suffix[code];
            code = prefix[code];
        }
        *--end = suffix[code];
    }
};

// Places decoded strings in the rows, in visiting order; pixels beyond the
// picture are dropped.
class PixelSink {
public:
    PixelSink(int height, int width, bool interlaced, uint8_t* index)
        : rows_(RowOrder(height, interlaced)), width_(size_t(width)), index_(index)
    {
        Start();
    }
    void Put(const StringTable& t, int code)
    {
        const size_t len = t.length[code];
        if (!row_)
            return;
        if (column_ + len <= width_) {
            t.Write(code, row_ + column_ + len);
            column_ += len;
            if (column_ == width_)
                Next();
            return;
        }
        // A string that runs into the next rows.
        uint8_t spill[kMaxCodes];
        // The string fits: a new entry is at most one pixel longer than an existing one, and
        // roots, clear and end codes already occupy part of the 4096 entries.
        t.Write(code, spill + len);
        for (size_t done = 0; done < len && row_;) {
            const size_t n = std::min(len - done, width_ - column_);
            std::memcpy(row_ + column_, spill + done, n);
            done += n;
            column_ += n;
            if (column_ == width_)
                Next();
        }
    }
    // Pixels the stream did not reach take index 0.
    void Finish()
    {
        while (row_) {
            std::memset(row_ + column_, 0, width_ - column_);
            Next();
        }
    }

private:
    void Start() { row_ = rows_.empty() ? nullptr : index_ + size_t(rows_[0]) * width_; }
    // Follows the visiting order, so the next row need not be the one below. After the last row
    // row_ becomes null, which makes Put drop pixels and ends Finish.
    void Next()
    {
        column_ = 0;
        row_ = ++rowAt_ < rows_.size() ? index_ + size_t(rows_[rowAt_]) * width_ : nullptr;
    }

    std::vector<int> rows_;
    size_t width_;
    uint8_t* index_;
    size_t rowAt_ = 0;
    size_t column_ = 0;
    uint8_t* row_ = nullptr;
};

} // namespace

// `index` must hold height * width bytes without row padding. Returns false for an unsupported
// code size or an impossible code, leaving the pixels placed so far; codes that merely run out
// give true with the rest set to 0.
bool DecodeCodes(int minCodeSize, const std::vector<uint8_t>& codes,
                 int height, int width, bool interlaced, uint8_t* index)
{
    if (minCodeSize < kMinCodeSizeLow || minCodeSize > kMinCodeSizeHigh)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    auto table = std::make_unique<StringTable>();
    for (int c = 0; c < clear; ++c) {
        table->prefix[c] = 0;
        table->length[c] = 1;
        table->suffix[c] = uint8_t(c);
        table->first[c] = uint8_t(c);
    }
    PixelSink sink(height, width, interlaced, index);
    LsbBitReader reader(codes.data(), codes.size());

    int codeWidth = minCodeSize + 1;
    // The two codes after the roots are reserved: with minCodeSize 8 the roots are 0 to 255, clear
    // is 256, end is 257, and the first free entry is 258.
    int nextFree = clear + 2;
    int prev = -1;

    // A full table is left as it is: encoders may defer their clear code
    // and go on sending 12-bit codes of the entries that exist.
    auto addEntry = [&](int pre, uint8_t firstByte) {
        if (nextFree >= kMaxCodes)
            return;
        StringTable& t = *table;
        t.prefix[nextFree] = uint16_t(pre);
        t.length[nextFree] = uint16_t(t.length[pre] + 1);
        t.suffix[nextFree] = firstByte;
        t.first[nextFree] = t.first[pre];
        ++nextFree;
        // Widens as soon as the next entry needs it: adding entry 511 makes nextFree 512, so the
        // following code is read with 10 bits.
        if (nextFree >= (1 << codeWidth) && codeWidth < 12)
            ++codeWidth;
    };

    int code = 0;
    while (reader.Read(codeWidth, code)) {
        if (code == clear) {
            codeWidth = minCodeSize + 1;
            nextFree = clear + 2;
            // Repeated clear codes are skipped. The first real code has no predecessor, so it adds
            // no entry. Old entries need no erasing, since codes are checked against nextFree.
            do {
                if (!reader.Read(codeWidth, code)) {
                    sink.Finish();
                    return true;
                }
            } while (code == clear);
            if (code == end)
                return false;
            // Only roots exist right after a clear; a higher code is drawn as index 0 instead of
            // rejecting the picture.
            if (code >= nextFree)
                code = 0;
            sink.Put(*table, code);
            prev = code;
            continue;
        }
        if (code == end)
            break;
        if (prev < 0) {
            // A stream that starts without a clear code: only roots are known.
            if (code >= clear)
                return false;
            sink.Put(*table, code);
            prev = code;
            continue;
        }
        if (code < nextFree) {
            sink.Put(*table, code);
            addEntry(prev, table->first[code]);
        } else if (code == nextFree && nextFree < kMaxCodes) {
            // The code names the entry about to be made, so it must be added before it is written.
            // Its string is the previous one plus that string's first pixel: with minCodeSize 2,
            // codes 1 and 6 after a clear give 1, then 1 1.
            addEntry(prev, table->first[prev]);
            sink.Put(*table, code);
        } else {
            return false;
        }
        prev = code;
    }
    sink.Finish();
    return true;
}

// Returns the number of bytes consumed, including the code size byte and the terminator if
// present, so a caller can continue from there.
std::optional<size_t> DecodeBuffer(const uint8_t* data, size_t size,
                                   int height, int width, bool interlaced, uint8_t* index)
{
    size_t pos = 0;
    auto readByte = [&](uint8_t& b) {
        if (pos >= size)
            return false;
        b = data[pos++];
        return true;
    };
    auto readBlock = [&](uint8_t* dst, size_t n) {
        size_t take = std::min(n, size - pos);
        std::copy(data + pos, data + pos + take, dst);
        pos += take;
        return take;
    };
    int m = 0;
    std::vector<uint8_t> codes;
    if (!GatherImageData(readByte, readBlock, m, codes))
        return std::nullopt;
    if (m < kMinCodeSizeLow || m > kMinCodeSizeHigh)
        return std::nullopt;
    if (!DecodeCodes(m, codes, height, width, interlaced, index))
        return std::nullopt;
    return pos;
}

namespace {

// Packs codes least significant bit first into counted sub-blocks.
class BlockWriter {
public:
    BlockWriter(std::vector<uint8_t>& out, size_t blockSize) : out_(out), blockSize_(blockSize) {}
    // At most 7 bits stay pending between calls, so a 12-bit code fits the 32-bit accumulator.
    void Put(int code, int width)
    {
        acc_ |= uint32_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            Byte(uint8_t(acc_ & 0xFF));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    // Call once, after the end code: it pads the last byte with zero bits, sends the partial
    // sub-block and adds the zero-length terminator.
    void Finish()
    {
        if (bits_ > 0)
            Byte(uint8_t(acc_ & 0xFF));
        acc_ = 0;
        bits_ = 0;
        FlushBlock();
        out_.push_back(0);
    }

private:
    void Byte(uint8_t b)
    {
        block_[held_++] = b;
        if (held_ >= blockSize_)
            FlushBlock();
    }
    void FlushBlock()
    {
        if (held_ == 0)
            return;
        out_.push_back(uint8_t(held_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + ptrdiff_t(held_));
        held_ = 0;
    }

    std::vector<uint8_t>& out_;
    // Must not exceed 255, the size of block_ and the largest length its one-byte count can hold.
    size_t blockSize_;
    std::array<uint8_t, 255> block_{};
    size_t held_ = 0;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

// Visits the pixels in coding order.
template <class F>
void ForEachPixel(int height, int width, bool interlaced, const uint8_t* index, F&& f)
{
    if (width <= 0 || height <= 0)
        return;
    for (int r : RowOrder(height, interlaced)) {
        const uint8_t* row = index + size_t(r) * size_t(width);
        for (int x = 0; x < width; ++x)
            f(row[x]);
    }
}

using lzw::StringSlots;

class LzwEncoder {
public:
    LzwEncoder(std::vector<uint8_t>& out, int m)
        : writer_(out, 254), initBits_(m + 1), clear_(1 << m), end_(clear_ + 1), mask_(clear_ - 1),
          strings_(uint32_t(clear_))
    {
        codeWidth_ = initBits_;
        maxCode_ = (1 << codeWidth_) - 1;
        nextFree_ = clear_ + 2;
    }

    void Start() { Output(clear_); }

    // Extends the current string while it is known; otherwise sends its code and starts a new
    // string with this pixel. Masking keeps pixel values below the clear and end codes.
    void Pixel(uint8_t raw)
    {
        const uint32_t c = raw & uint32_t(mask_);
        if (!started_) {
            prefix_ = StringSlots::Root(c);
            started_ = true;
            return;
        }
        uint32_t slot = 0, distance = 0;
        if (strings_.Find(prefix_, c, slot, distance)) {
            prefix_ = slot;
            return;
        }
        // Must come before nextFree_ is raised. The decoder makes each entry one code later, so
        // testing the width against the old value lets both sides widen after the same code.
        Output(strings_.Code(prefix_));
        prefix_ = StringSlots::Root(c);
        if (nextFree_ < kMaxCodes) {
            strings_.Enter(slot, distance, c, nextFree_++);
        } else {
            // The table is full. Output packs the clear code at the old width before acting on
            // clearFlag_, as the decoder expects; prefix_ is already a root and needs no cleared
            // entry.
            strings_.Clear();
            nextFree_ = clear_ + 2;
            clearFlag_ = true;
            Output(clear_);
        }
    }

    void Finish()
    {
        if (started_)
            Output(strings_.Code(prefix_));
        Output(end_);
        writer_.Finish();
    }

private:
    void Output(int code)
    {
        writer_.Put(code, codeWidth_);
        if (nextFree_ > maxCode_ || clearFlag_) {
            if (clearFlag_) {
                codeWidth_ = initBits_;
                maxCode_ = (1 << codeWidth_) - 1;
                clearFlag_ = false;
            } else {
                ++codeWidth_;
                // At 12 bits the limit is 4096, which nextFree_ cannot exceed, so a 13-bit code
                // never arises.
                maxCode_ = codeWidth_ >= 12 ? kMaxCodes : (1 << codeWidth_) - 1;
            }
        }
    }

    BlockWriter writer_;
    // Declaration order matters: end_, mask_ and strings_ are initialised from clear_.
    const int initBits_, clear_, end_, mask_;
    int codeWidth_ = 0, maxCode_ = 0, nextFree_ = 0;
    uint32_t prefix_ = 0; // the slot of the string read so far
    bool started_ = false;
    bool clearFlag_ = false;
    StringSlots strings_;
};

// The lower bound is 2 because GIF uses code size 2 even for one-bit pictures.
int EncoderCodeSize(int bitsPerPixel)
{
    if (bitsPerPixel < 2)
        return 2;
    return bitsPerPixel > 8 ? 8 : bitsPerPixel;
}

} // namespace

// Appends to `out`, keeping what it holds. A picture without pixels yields just the clear and end
// codes.
void EncodeLzw(std::vector<uint8_t>& out, int height, int width, bool interlaced,
               const uint8_t* index, int bitsPerPixel)
{
    const int m = EncoderCodeSize(bitsPerPixel);
    out.push_back(uint8_t(m));
    auto encoder = std::make_unique<LzwEncoder>(out, m);
    encoder->Start();
    ForEachPixel(height, width, interlaced, index, [&](uint8_t c) { encoder->Pixel(c); });
    encoder->Finish();
}

namespace {

// Integer square root with the rounding the run encoder's cost estimate
// was designed around.
unsigned ISqrt(unsigned x)
{
    if (x < 2)
        return x;
    unsigned bits = 0;
    for (unsigned v = x; v; v >>= 1)
        ++bits;
    // Newton steps from a power of two: 10 starts at 4, moves to 3 and stops there.
    unsigned r = 1u << ((bits + 1) / 2);
    for (;;) {
        unsigned v = unsigned(std::trunc((double(r) + double(x) / double(r)) / 2.0));
        if (v == r || v == r + 1)
            return r;
        r = v;
    }
}

// Codes needed to send `count` pixels as growing runs 1, 2, 3, ... of at
// most `maxRun` codes each.
unsigned TriangleCount(unsigned count, unsigned maxRun)
{
    unsigned cost = 0;
    const unsigned perRepeat = maxRun * (maxRun + 1) / 2;
    while (count >= perRepeat) {
        cost += maxRun;
        count -= perRepeat;
    }
    if (count > 0) {
        unsigned n = ISqrt(count);
        // Finds the smallest n with n * (n + 1) / 2 >= count, whichever way the estimate is off:
        // 10 pixels need 4 codes (1+2+3+4), 11 need 5.
        while (n * (n + 1) >= 2 * count)
            --n;
        while (n * (n + 1) < 2 * count)
            ++n;
        cost += n;
    }
    return cost;
}

// Emits only codes whose table entries a standard decoder builds the same
// way: single pixels and runs of one pixel value.
class RunEncoder {
public:
    RunEncoder(std::vector<uint8_t>& out, int c)
        : writer_(out, 255), initBits_(c + 1), clear_(1 << c), end_(clear_ + 1), base_(clear_ + 2),
          bumpInit_(clear_ - 1), clearInit_(initBits_ <= 3 ? 9 : clear_ - 2), maxCodes_(4093 - clear_),
          mask_(clear_ - 1)
    {
        Reset();
        Output(clear_);
    }

    void Pixel(uint8_t raw)
    {
        int c = raw & mask_;
        // Flush reads runPixel_, so the old run must go out before the new value is stored.
        if (runCount_ > 0 && c != runPixel_)
            Flush();
        if (runPixel_ == c) {
            ++runCount_;
        } else {
            runPixel_ = c;
            runCount_ = 1;
        }
    }

    void Finish()
    {
        if (runCount_ > 0)
            Flush();
        Output(end_);
        writer_.Finish();
    }

private:
    void Output(int code) { writer_.Put(code, width_); }

    // Apart from the constructor, runs after the clear code is sent, since that code still has the
    // old width.
    void Reset()
    {
        width_ = initBits_;
        bump_ = bumpInit_;
        clearLimit_ = clearInit_;
        emitted_ = 0;
        tableMax_ = 0;
        justCleared_ = true;
    }

    // Counting codes is enough to follow the decoder, which adds one entry per code after the
    // first. With code size 2, the third code brings its next free entry to 8, so the width
    // becomes 4 and bump_ goes from 3 to 11.
    void Plain(int code)
    {
        justCleared_ = false;
        Output(code);
        ++emitted_;
        if (emitted_ >= bump_) {
            ++width_;
            bump_ += 1 << (width_ - 1);
        }
        if (emitted_ >= clearLimit_) {
            Output(clear_);
            Reset();
        }
    }

    // Ends the larger allowance used for runs; if the ordinary limit has already been passed, the
    // table is cleared at once.
    void RestoreClearLimit()
    {
        clearLimit_ = clearInit_;
        if (emitted_ >= clearLimit_) {
            Output(clear_);
            Reset();
        }
    }

    // Requires an empty table. Each code names the entry the decoder makes on reading it, one
    // pixel longer than the last: with code size 2, six pixels of value 1 become codes 1, 6, 7,
    // covering 1+2+3.
    void FromClear(int count)
    {
        clearLimit_ = maxCodes_;
        tablePixel_ = runPixel_;
        int n = 1;
        while (count > 0) {
            if (n == 1) {
                tableMax_ = 1;
                Plain(runPixel_);
                count -= 1;
            } else if (count >= n) {
                tableMax_ = n;
                Plain(base_ + n - 2);
                count -= n;
            } else if (count == 1) {
                ++tableMax_;
                Plain(runPixel_);
                count = 0;
            } else {
                // The remainder uses an existing shorter entry, yet the decoder still builds the
                // next longer run from the previous code, so tableMax_ grows as well.
                ++tableMax_;
                Plain(base_ + count - 2);
                count = 0;
            }
            // Plain may have sent a clear code, after which the run has to grow from a single
            // pixel again.
            n = emitted_ == 0 ? 1 : n + 1;
        }
        RestoreClearLimit();
    }

    // Clears only when that is strictly shorter: 5 pixels cost 1+3 codes after a clear, against 5
    // singly, so it clears; 4 pixels also cost 1+3, so they go out singly.
    void ClearOrRepeat(int count)
    {
        if (int(1 + TriangleCount(unsigned(count), unsigned(maxCodes_))) < count) {
            Output(clear_);
            Reset();
            FromClear(count);
        } else {
            for (; count > 0; --count)
                Plain(runPixel_);
        }
    }

    // Reuses the longest run in the table: with tableMax_ 3, 8 pixels take two codes for 3 and one
    // for 2, cheaper than the 1+4 of starting afresh.
    void WithTable(int count)
    {
        int repeats = count / tableMax_;
        int rest = count % tableMax_;
        int restCodes = rest ? 1 : 0;
        // When the codes would pass the limit, only those that fit are planned. The last of them
        // triggers a clear in Plain, and the rest is then sent by FromClear.
        if (emitted_ + repeats + restCodes > maxCodes_) {
            repeats = maxCodes_ - emitted_;
            rest = count - repeats * tableMax_;
            restCodes = int(1 + TriangleCount(unsigned(rest), unsigned(maxCodes_)));
        }
        if (int(1 + TriangleCount(unsigned(count), unsigned(maxCodes_))) < repeats + restCodes) {
            Output(clear_);
            Reset();
            FromClear(count);
            return;
        }
        clearLimit_ = maxCodes_;
        for (; repeats > 0; --repeats)
            Plain(base_ + tableMax_ - 2);
        if (rest) {
            if (justCleared_)
                FromClear(rest);
            else if (rest == 1)
                Plain(runPixel_);
            else
                Plain(base_ + rest - 2);
        }
        RestoreClearLimit();
    }

    // Run entries for tablePixel_ stay valid while other pixels are sent, because entries are not
    // replaced before a clear.
    void Flush()
    {
        if (runCount_ == 1)
            Plain(runPixel_);
        else if (justCleared_)
            FromClear(runCount_);
        else if (tableMax_ < 2 || tablePixel_ != runPixel_)
            ClearOrRepeat(runCount_);
        else
            WithTable(runCount_);
        runCount_ = 0;
    }

    BlockWriter writer_;
    // With code size 8, clearInit_ is 254 and bumpInit_ 255, so outside runs the table is cleared
    // before codes outgrow 9 bits. maxCodes_ is 3837, which stops runs before the table is full.
    const int initBits_, clear_, end_, base_, bumpInit_, clearInit_, maxCodes_, mask_;
    int width_ = 0, bump_ = 0, clearLimit_ = 0, emitted_ = 0;
    int tableMax_ = 0, tablePixel_ = -1;
    int runPixel_ = -1, runCount_ = 0;
    bool justCleared_ = true;
};

} // namespace

// Produces the same layout as EncodeLzw, so DecodeCodes reads either; it trades size for needing
// no string search.
void EncodeNonLzw(std::vector<uint8_t>& out, int height, int width, bool interlaced,
                  const uint8_t* index, int bitsPerPixel)
{
    const int c = EncoderCodeSize(bitsPerPixel);
    out.push_back(uint8_t(c));
    RunEncoder encoder(out, c);
    ForEachPixel(height, width, interlaced, index, [&](uint8_t p) { encoder.Pixel(p); });
    encoder.Finish();
}

} // namespace giflzw

namespace imageio {

// There is no result value: on failure the stream returns to its starting position, though
// `indexes` may already be partly filled.
void GIFLZWDecompress(TStream& stream, int height, int width, bool interlaced, uint8_t* indexes)
{
    const int64_t start = stream.Position();
    auto readByte = [&](uint8_t& b) { return stream.Read(&b, 1) == 1; };
    auto readBlock = [&](uint8_t* dst, size_t n) { return stream.Read(dst, n); };
    int m = 0;
    std::vector<uint8_t> codes;
    if (!giflzw::GatherImageData(readByte, readBlock, m, codes)
        || m < giflzw::kMinCodeSizeLow || m > giflzw::kMinCodeSizeHigh) {
        stream.Seek(start);
        return;
    }
    if (!giflzw::DecodeCodes(m, codes, height, width, interlaced, indexes))
        stream.Seek(start);
}

void GIFLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                    int bitsPerPixel)
{
    std::vector<uint8_t> out;
    giflzw::EncodeLzw(out, height, width, interlaced, indexes, bitsPerPixel);
    stream.Write(out.data(), out.size());
}

void GIFNONLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                       int bitsPerPixel)
{
    std::vector<uint8_t> out;
    giflzw::EncodeNonLzw(out, height, width, interlaced, indexes, bitsPerPixel);
    stream.Write(out.data(), out.size());
}

} // namespace imageio
