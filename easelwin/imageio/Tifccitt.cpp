#include "Tifccitt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tifccitt {

namespace {

struct RunCode {
    int run;
    const char* bits;
};

// ITU-T T.4 terminating codes (runs 0-63) and make-up codes.
constexpr RunCode kWhiteTerm[] = {
    {0, "00110101"}, {1, "000111"}, {2, "0111"}, {3, "1000"}, {4, "1011"}, {5, "1100"},
    {6, "1110"}, {7, "1111"}, {8, "10011"}, {9, "10100"}, {10, "00111"}, {11, "01000"},
    {12, "001000"}, {13, "000011"}, {14, "110100"}, {15, "110101"}, {16, "101010"},
    {17, "101011"}, {18, "0100111"}, {19, "0001100"}, {20, "0001000"}, {21, "0010111"},
    {22, "0000011"}, {23, "0000100"}, {24, "0101000"}, {25, "0101011"}, {26, "0010011"},
    {27, "0100100"}, {28, "0011000"}, {29, "00000010"}, {30, "00000011"}, {31, "00011010"},
    {32, "00011011"}, {33, "00010010"}, {34, "00010011"}, {35, "00010100"}, {36, "00010101"},
    {37, "00010110"}, {38, "00010111"}, {39, "00101000"}, {40, "00101001"}, {41, "00101010"},
    {42, "00101011"}, {43, "00101100"}, {44, "00101101"}, {45, "00000100"}, {46, "00000101"},
    {47, "00001010"}, {48, "00001011"}, {49, "01010010"}, {50, "01010011"}, {51, "01010100"},
    {52, "01010101"}, {53, "00100100"}, {54, "00100101"}, {55, "01011000"}, {56, "01011001"},
    {57, "01011010"}, {58, "01011011"}, {59, "01001010"}, {60, "01001011"}, {61, "00110010"},
    {62, "00110011"}, {63, "00110100"},
};
constexpr RunCode kWhiteMakeup[] = {
    {64, "11011"}, {128, "10010"}, {192, "010111"}, {256, "0110111"}, {320, "00110110"},
    {384, "00110111"}, {448, "01100100"}, {512, "01100101"}, {576, "01101000"},
    {640, "01100111"}, {704, "011001100"}, {768, "011001101"}, {832, "011010010"},
    {896, "011010011"}, {960, "011010100"}, {1024, "011010101"}, {1088, "011010110"},
    {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"}, {1344, "011011010"},
    {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"},
    {1664, "011000"}, {1728, "010011011"},
};
constexpr RunCode kBlackTerm[] = {
    {0, "0000110111"}, {1, "010"}, {2, "11"}, {3, "10"}, {4, "011"}, {5, "0011"},
    {6, "0010"}, {7, "00011"}, {8, "000101"}, {9, "000100"}, {10, "0000100"},
    {11, "0000101"}, {12, "0000111"}, {13, "00000100"}, {14, "00000111"}, {15, "000011000"},
    {16, "0000010111"}, {17, "0000011000"}, {18, "0000001000"}, {19, "00001100111"},
    {20, "00001101000"}, {21, "00001101100"}, {22, "00000110111"}, {23, "00000101000"},
    {24, "00000010111"}, {25, "00000011000"}, {26, "000011001010"}, {27, "000011001011"},
    {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"},
    {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"}, {35, "000011010011"},
    {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"},
    {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"},
    {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"}, {55, "000000100111"},
    {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
};
constexpr RunCode kBlackMakeup[] = {
    {64, "0000001111"}, {128, "000011001000"}, {192, "000011001001"}, {256, "000001011011"},
    {320, "000000110011"}, {384, "000000110100"}, {448, "000000110101"},
    {512, "0000001101100"}, {576, "0000001101101"}, {640, "0000001001010"},
    {704, "0000001001011"}, {768, "0000001001100"}, {832, "0000001001101"},
    {896, "0000001110010"}, {960, "0000001110011"}, {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"},
    {1280, "0000001010010"}, {1344, "0000001010011"}, {1408, "0000001010100"},
    {1472, "0000001010101"}, {1536, "0000001011010"}, {1600, "0000001011011"},
    {1664, "0000001100100"}, {1728, "0000001100101"},
};
// Extended make-up codes, shared by both colours.
constexpr RunCode kExtMakeup[] = {
    {1792, "00000001000"}, {1856, "00000001100"}, {1920, "00000001101"},
    {1984, "000000010010"}, {2048, "000000010011"}, {2112, "000000010100"},
    {2176, "000000010101"}, {2240, "000000010110"}, {2304, "000000010111"},
    {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

constexpr int kWhite = 0;
constexpr int kBlack = 1;
constexpr uint32_t kEol = 0x001; // twelve bits: eleven zeros and a one
constexpr int kEolLen = 12;

struct Bits {
    uint32_t code = 0;
    int len = 0;
};

Bits Parse(const char* s)
{
    Bits b;
    for (; *s; ++s) {
        b.code = (b.code << 1) | uint32_t(*s == '1');
        ++b.len;
    }
    return b;
}

enum class Kind : uint8_t { None, Term, Makeup, Eol, Nothing };

// A run code found by its first bits: the code words are prefix-free, so the
// next 13 bits name at most one of a colour's codes.
struct Lookup {
    int16_t run = 0;
    uint8_t len = 0;
    Kind kind = Kind::None;
};
constexpr int kLookBits = 13;
// The short codes, which are nearly all a page has, also in a table small
// enough to stay in the nearest cache.
constexpr int kShortBits = 9;

struct Tables {
    std::array<std::array<Lookup, 1 << kShortBits>, 2> shortCodes{}; // by colour
    std::array<std::array<Lookup, 1 << kLookBits>, 2> codes{};       // by colour
    std::array<std::array<Bits, 64>, 2> term{};
    std::array<std::array<Bits, 41>, 2> makeup{}; // index run / 64 (1..40)
    std::array<uint8_t, 256> reverse{};

    void Enter(int colour, const RunCode& rc, bool isMakeup)
    {
        const Bits b = Parse(rc.bits);
        const uint32_t first = b.code << (kLookBits - b.len), count = 1u << (kLookBits - b.len);
        const Lookup entry{int16_t(rc.run), uint8_t(b.len), isMakeup ? Kind::Makeup : Kind::Term};
        for (uint32_t i = 0; i < count; ++i)
            codes[size_t(colour)][first + i] = entry;
        if (b.len <= kShortBits)
            for (uint32_t i = 0; i < count >> (kLookBits - kShortBits); ++i)
                shortCodes[size_t(colour)][(first >> (kLookBits - kShortBits)) + i] = entry;
        if (isMakeup)
            makeup[size_t(colour)][size_t(rc.run / 64)] = b;
        else
            term[size_t(colour)][size_t(rc.run)] = b;
    }
    Tables()
    {
        for (const auto& rc : kWhiteTerm) Enter(kWhite, rc, false);
        for (const auto& rc : kWhiteMakeup) Enter(kWhite, rc, true);
        for (const auto& rc : kBlackTerm) Enter(kBlack, rc, false);
        for (const auto& rc : kBlackMakeup) Enter(kBlack, rc, true);
        for (const auto& rc : kExtMakeup) {
            Enter(kWhite, rc, true);
            Enter(kBlack, rc, true);
        }
        for (int i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    r |= uint8_t(0x80 >> b);
            reverse[size_t(i)] = r;
        }
    }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

// ---------------------------------------------------------------- decoding

// Coded bits, most significant first under either fill order; bits past the
// end of the data read as zeros and are never fetched from memory.
class BitSource {
public:
    BitSource(const uint8_t* data, size_t size, bool reversed)
        : data_(data), size_(data ? size : 0), reversed_(reversed) {}
    size_t Total() const { return size_ * 8; }
    // The 32 bits from `pos` on.
    uint32_t Peek32(size_t pos) const
    {
        const size_t byte = pos >> 3;
        uint64_t w = 0;
        if (!reversed_ && byte <= size_ && size_ - byte >= 8) {
            // One load, the first byte highest.
            std::memcpy(&w, data_ + byte, 8);
            if constexpr (std::endian::native == std::endian::little)
                w = __builtin_bswap64(w);
        } else {
            for (size_t k = 0; k < 8; ++k)
                w = (w << 8) | ByteAt(byte + k);
        }
        return uint32_t((w << (pos & 7)) >> 32);
    }
    // The 32 bits of bytes `byte` .. `byte` + 3, the first byte highest.
    uint32_t Load32(size_t byte) const
    {
        uint32_t w = 0;
        if (!reversed_ && byte <= size_ && size_ - byte >= 4) {
            std::memcpy(&w, data_ + byte, 4);
            if constexpr (std::endian::native == std::endian::little)
                w = __builtin_bswap32(w);
            return w;
        }
        for (size_t k = 0; k < 4; ++k)
            w = (w << 8) | ByteAt(byte + k);
        return w;
    }
    int Bit(size_t pos) const { return (ByteAt(pos >> 3) >> (7 - (pos & 7))) & 1; }
    // Leading zero bits of the 32 bits `w` at pos, and whether a one follows.
    int Zeros(size_t pos, uint32_t w, bool& oneFound) const
    {
        const int z = w ? __builtin_clz(w) : 32;
        oneFound = z < 32 && pos + size_t(z) < Total();
        return z;
    }
    int Zeros(size_t pos, bool& oneFound) const { return Zeros(pos, Peek32(pos), oneFound); }

private:
    uint8_t ByteAt(size_t i) const
    {
        if (i >= size_)
            return 0;
        return reversed_ ? T().reverse[data_[i]] : data_[i];
    }

    const uint8_t* data_;
    size_t size_;
    bool reversed_;
};

// The bits of a source from `pos` on, held in a register a word at a time:
// the next code is looked up straight from it, and the bits used are
// shifted out, so that decoding a code waits on one table load only. The
// next four bytes are fetched whenever fewer than 33 bits are held; their
// address does not hang on the codes.
class BitReader {
public:
    BitReader(const BitSource& br, size_t pos) : br_(br) { Seek(pos); }
    // The position of the next bit.
    size_t Pos() const { return pos_; }
    // The next `n` bits (1 to 32).
    uint32_t Peek(int n) const { return uint32_t(acc_ >> (64 - n)); }
    void Skip(int n)
    {
        acc_ <<= n;
        have_ -= n;
        pos_ += size_t(n);
        if (have_ <= 32)
            Refill();
    }
    void Seek(size_t pos)
    {
        pos_ = pos;
        byte_ = pos >> 3;
        acc_ = 0;
        have_ = 0;
        Refill();
        Refill();
        acc_ <<= (pos & 7);
        have_ -= int(pos & 7);
    }

private:
    void Refill()
    {
        acc_ |= uint64_t(br_.Load32(byte_)) << (32 - have_);
        have_ += 32;
        byte_ += 4;
    }

    const BitSource& br_;
    size_t pos_ = 0, byte_ = 0;
    uint64_t acc_ = 0; // bits from pos_ on, the first highest
    int have_ = 0;     // 33 to 64 of them between calls
};

struct Found {
    Kind kind = Kind::None;
    int run = 0;
    int len = 1;
};

Found FindRunCode(const BitSource& br, size_t pos, int colour)
{
    bool one = false;
    const uint32_t w = br.Peek32(pos);
    const int z = br.Zeros(pos, w, one);
    if (z >= 8) {
        if (!one)
            return {};
        if (z == 11 || (z >= 12 && z <= 31))
            return {Kind::Eol, 0, z + 1};
        if (z <= 10)
            return {Kind::Nothing, 0, z + 1};
        return {};
    }
    const Tables& t = T();
    const Lookup* e = &t.shortCodes[size_t(colour)][w >> (32 - kShortBits)];
    if (e->kind == Kind::None)
        e = &t.codes[size_t(colour)][w >> (32 - kLookBits)];
    if (e->kind == Kind::None || pos + e->len > br.Total())
        return {};
    return {e->kind, e->run, e->len};
}

// The row being decoded as its changing elements (positions where the
// colour changes, white before the row), painted from the left.
class RowBuilder {
public:
    RowBuilder(std::vector<int>& changes, int width) : c_(changes), width_(width) { c_.clear(); }

    // Pixels [from, to) take `colour`; pixels not painted are white.
    void Paint(int from, int to, int colour)
    {
        from = std::max(from, 0);
        to = std::min(to, width_);
        if (to <= from)
            return;
        if (from < filled_) {
            // Painted again: what was there from `from` on goes.
            while (!c_.empty() && c_.back() >= from)
                c_.pop_back();
            last_ = int(c_.size() & 1);
        } else if (from > filled_ && last_ != kWhite) {
            c_.push_back(filled_);
            last_ = kWhite;
        }
        if (colour != last_) {
            c_.push_back(from);
            last_ = colour;
        }
        filled_ = to;
    }
    // Pixels from the last painted one up to `to` take `colour`.
    void Append(int to, int colour)
    {
        if (to <= filled_)
            return;
        if (colour != last_) {
            c_.push_back(filled_);
            last_ = colour;
        }
        filled_ = to;
    }
    // The pixels not painted stay white.
    void Finish()
    {
        if (filled_ < width_ && last_ != kWhite)
            c_.push_back(filled_);
    }

private:
    std::vector<int>& c_;
    int width_;
    int filled_ = 0;
    int last_ = kWhite;
};

} // namespace

void RenderChanges(const std::vector<int>& changes, int width, uint8_t* row, std::vector<uint64_t>& words)
{
    // Each change flips its pixel and every pixel after it: first within its
    // own 64-pixel word, then, word by word, every word after an odd number
    // of changes (the last pixel of a word has flipped as often as the word
    // holds changes). No branch depends on where the changes fall; the
    // changes come ascending.
    if (width <= 0)
        return;
    const size_t bytes = size_t(width) / 8 + ((width & 7) != 0), count = (bytes + 7) / 8;
    words.assign(count, 0);
    uint64_t* const w = words.data();
    // The flips of a word gather in a register, which is stored after each
    // change: the word's last store holds all of them.
    uint64_t flips = 0;
    unsigned at = 0;
    for (const int x : changes) {
        if (unsigned(x) >= unsigned(width))
            continue; // no pixel of the row
        const unsigned i = unsigned(x) >> 6;
        flips &= 0 - uint64_t(i == at);
        flips ^= ~uint64_t(0) >> (x & 63);
        w[i] = flips;
        at = i;
    }
    uint64_t white = ~uint64_t(0); // all ones after an even number of changes
    auto word = [&](size_t i) {
        uint64_t bits = w[i] ^ white;
        white ^= 0 - (w[i] & 1);
        if constexpr (std::endian::native == std::endian::little)
            bits = __builtin_bswap64(bits);
        return bits;
    };
    const size_t whole = bytes / 8;
    for (size_t i = 0; i < whole; ++i) {
        const uint64_t bits = word(i);
        std::memcpy(row + 8 * i, &bits, 8);
    }
    if (whole < count) {
        const uint64_t bits = word(whole);
        std::memcpy(row + 8 * whole, &bits, bytes - 8 * whole);
    }
    // The bits past the row's last pixel stay white.
    if (width & 7)
        row[bytes - 1] |= uint8_t(0xFF >> (width & 7));
}

void RenderChanges(const std::vector<int>& changes, int width, uint8_t* row)
{
    std::vector<uint64_t> words;
    RenderChanges(changes, width, row, words);
}

void ChangesOf(const uint8_t* row, int width, bool oneIsWhite, std::vector<int>& out)
{
    // 64 pixels at a time: a pixel is a change where it differs from the one
    // before it (white before the row); each change found costs one count of
    // leading zeros.
    out.clear();
    if (width <= 0)
        return;
    const size_t bytes = size_t(width) / 8 + ((width & 7) != 0);
    const uint64_t invert = oneIsWhite ? ~uint64_t(0) : 0;
    uint64_t before = 0; // the pixel before the word, in its top bit
    for (size_t i = 0; i < bytes; i += 8) {
        uint64_t black = 0;
        if (bytes - i >= 8) {
            std::memcpy(&black, row + i, 8);
            if constexpr (std::endian::native == std::endian::little)
                black = __builtin_bswap64(black);
        } else {
            for (size_t k = 0; k < bytes - i; ++k)
                black |= uint64_t(row[i + k]) << (56 - 8 * k);
        }
        black ^= invert;
        uint64_t changes = black ^ ((black >> 1) | before);
        before = black << 63;
        // Pixels past the row's end are no changes.
        const size_t left = size_t(width) - i * 8;
        if (left < 64)
            changes &= ~(~uint64_t(0) >> left);
        const int x0 = int(i * 8);
        while (changes) {
            const int bit = __builtin_clzll(changes);
            out.push_back(x0 + bit);
            changes &= ~(uint64_t(1) << 63 >> bit);
        }
    }
}

namespace {

// One-dimensional decoding of a row from `pos`.
size_t Decode1D(RowBuilder& row, const BitSource& br, int width, size_t pos)
{
    int colour = kWhite;
    int done = 0;
    bool lastMakeup = false;
    bool atStart = true;
    const Tables& t = T();
    const size_t total = br.Total();
    BitReader r(br, pos);
    while ((done < width || lastMakeup) && r.Pos() < total) {
        // Run codes straight from their tables (no run code starts with
        // eight zeros); the ends of line and what is no code through the
        // full search.
        const Lookup* e = &t.shortCodes[size_t(colour)][r.Peek(kShortBits)];
        if (e->kind == Kind::None)
            e = &t.codes[size_t(colour)][r.Peek(kLookBits)];
        if (e->kind != Kind::None && r.Pos() + e->len <= total) {
            atStart = false;
            const int to = int(std::min<long long>(width, (long long)done + e->run));
            row.Append(to, colour);
            done = to;
            r.Skip(e->len);
            lastMakeup = e->kind == Kind::Makeup;
            colour ^= int(!lastMakeup);
            continue;
        }
        const Found f = FindRunCode(br, r.Pos(), colour);
        switch (f.kind) {
        case Kind::None:
            r.Skip(1);
            break;
        case Kind::Eol:
            r.Skip(f.len);
            if (!atStart) {
                row.Paint(done, width, colour);
                return r.Pos();
            }
            break;
        case Kind::Nothing:
            r.Skip(f.len);
            break;
        case Kind::Term:
        case Kind::Makeup: {
            atStart = false;
            const int to = int(std::min<long long>(width, (long long)done + f.run));
            row.Paint(done, to, colour);
            done = to;
            r.Skip(f.len);
            lastMakeup = f.kind == Kind::Makeup;
            if (!lastMakeup)
                colour ^= 1;
            break;
        }
        }
    }
    return r.Pos();
}

// Reads a run of one colour as make-up codes and a terminating code.
// Returns -1 when an end of line or a pattern without pixels intervenes.
int ReadRun(const BitSource& br, BitReader& r, int colour)
{
    const Tables& t = T();
    const size_t bits = br.Total();
    long long total = 0;
    while (r.Pos() < bits) {
        const Lookup* e = &t.shortCodes[size_t(colour)][r.Peek(kShortBits)];
        if (e->kind == Kind::None)
            e = &t.codes[size_t(colour)][r.Peek(kLookBits)];
        Found f{e->kind, e->run, e->len};
        if (e->kind == Kind::None || r.Pos() + e->len > bits)
            f = FindRunCode(br, r.Pos(), colour);
        if (f.kind == Kind::None) {
            r.Skip(1);
            continue;
        }
        if (f.kind == Kind::Eol)
            return -1; // left for the mode loop, which ends the row on it
        r.Skip(f.len);
        if (f.kind == Kind::Nothing)
            return -1;
        total += f.run;
        if (total > (1 << 24))
            total = 1 << 24;
        if (f.kind == Kind::Term)
            return int(total);
    }
    return -1;
}

enum class Mode { None, Pass, Horizontal, Vertical, Ext2D, Ext1D, Eol, Zeros12 };
struct ModeCode {
    Mode mode = Mode::None;
    int offset = 0;
    int len = 0;
};

ModeCode FindMode(const BitSource& br, size_t pos)
{
    bool one = false;
    const uint32_t w = br.Peek32(pos);
    const int z = br.Zeros(pos, w, one);
    if (z >= 11) {
        if (one && z <= 31)
            return {Mode::Eol, 0, z + 1};
        return {Mode::Zeros12, 0, 12};
    }
    if (!one)
        return {};
    auto bitsAfter = [&](int n) { return int((w << (z + 1)) >> (32 - n)); };
    switch (z) {
    case 0: return {Mode::Vertical, 0, 1};
    case 1: return {Mode::Vertical, bitsAfter(1) ? 1 : -1, 3};
    case 2: return {Mode::Horizontal, 0, 3};
    case 3: return {Mode::Pass, 0, 4};
    case 4: return {Mode::Vertical, bitsAfter(1) ? 2 : -2, 6};
    case 5: return {Mode::Vertical, bitsAfter(1) ? 3 : -3, 7};
    case 6:
        if (bitsAfter(3) == 7)
            return {Mode::Ext2D, 0, 10};
        return {};
    case 8:
        if (bitsAfter(3) == 7)
            return {Mode::Ext1D, 0, 12};
        return {};
    default: return {};
    }
}

// The mode codes of at most seven bits (every mode but the extensions and
// ends of line) by the next seven bits, and how many zeros lead them:
// FindMode's answers, looked up instead of worked out.
struct ShortMode {
    ModeCode code;
    int zeros = 0;
};

const std::array<ShortMode, 128>& ShortModes()
{
    static const std::array<ShortMode, 128> table = [] {
        std::array<ShortMode, 128> t{};
        for (uint32_t bits = 0; bits < 128; ++bits) {
            const uint8_t bytes[4] = {uint8_t(bits << 1), 0xFF, 0xFF, 0xFF};
            const BitSource br(bytes, 4, false);
            bool one = false;
            const int z = br.Zeros(0, one);
            if (z <= 5)
                t[bits] = ShortMode{FindMode(br, 0), z};
        }
        return t;
    }();
    return table;
}

// T.4 uncompressed mode: image patterns until an exit code, which also names
// the colour that follows. Pixels are placed from a0 on.
void Uncompressed(RowBuilder& row, const BitSource& br, int width, size_t& pos, int& a0, int& colour)
{
    int x = std::max(a0, 0);
    while (pos < br.Total()) {
        bool one = false;
        const int z = br.Zeros(pos, one);
        if (!one || z > 10)
            break;
        if (z <= 4) {
            row.Paint(x, x + z, kWhite);
            row.Paint(x + z, x + z + 1, kBlack);
            x = std::min(x + z + 1, width);
            pos += size_t(z) + 1;
        } else if (z == 5) {
            row.Paint(x, x + 5, kWhite);
            x = std::min(x + 5, width);
            pos += 6;
        } else {
            const int whites = z - 6;
            row.Paint(x, x + whites, kWhite);
            x = std::min(x + whites, width);
            pos += size_t(z) + 1;
            colour = br.Bit(pos) ? kBlack : kWhite;
            pos += 1;
            break;
        }
    }
    a0 = std::min(x, width);
}

// The reference row's changing elements end in kReferenceEnd copies of the
// row's width, so that b1 and b2 are looked up without a bounds check.
constexpr size_t kReferenceEnd = 4;
void EndReference(std::vector<int>& changes, int width)
{
    changes.insert(changes.end(), kReferenceEnd, width);
}

// Two-dimensional decoding of a row against the reference row's changing
// elements. b1 and b2 are found from an index into the reference that only
// moves forward, as a0 does.
size_t Decode2D(RowBuilder& row, const std::vector<int>& ref, const BitSource& br, int width, size_t pos)
{
    int a0 = -1;
    int colour = kWhite;
    bool atStart = true;
    size_t k = 0;
    // An index past the changes reads the row's width (see EndReference).
    const int* const b = ref.data();
    const size_t total = br.Total();
    const std::array<ShortMode, 128>& shortModes = ShortModes();
    BitReader r(br, pos);
    while (a0 < width && r.Pos() < total) {
        // The one bit that ends a short code's zeros must lie in the data.
        const ShortMode& quick = shortModes[r.Peek(7)];
        const ModeCode m =
            quick.code.len && r.Pos() + size_t(quick.zeros) < total ? quick.code : FindMode(br, r.Pos());
        if (m.mode == Mode::None) {
            r.Skip(12);
            continue;
        }
        if (m.mode == Mode::Eol) {
            if (atStart) {
                r.Skip(m.len);
                const int tag = int(r.Peek(1));
                r.Skip(1);
                if (tag)
                    return Decode1D(row, br, width, r.Pos());
                continue;
            }
            // The next row starts with this end of line.
            row.Paint(a0, width, colour);
            a0 = width;
            break;
        }
        r.Skip(m.len);
        atStart = false;
        // b1: the first change right of a0 to the colour opposite the
        // current one (changes at even places turn black); b2 the next.
        // They ascend, and the width they end in lies past a0: four at a
        // time, counted rather than branched on.
        for (;;) {
            const size_t passed = size_t(b[k] <= a0) + size_t(b[k + 1] <= a0) + size_t(b[k + 2] <= a0) +
                                  size_t(b[k + 3] <= a0);
            k += passed;
            if (passed < kReferenceEnd)
                break;
        }
        const size_t i = k + size_t(int(k & 1) != colour);
        const int b1 = b[i], b2 = b[i + 1];
        switch (m.mode) {
        case Mode::Pass:
            row.Paint(a0, b2, colour);
            a0 = std::max(a0, b2);
            if (b2 >= width)
                a0 = width;
            break;
        case Mode::Horizontal: {
            const int r1 = ReadRun(br, r, colour);
            const int r2 = r1 < 0 ? -1 : ReadRun(br, r, colour ^ 1);
            if (r1 < 0 || r2 < 0)
                break;
            const int start = std::max(a0, 0);
            const int mid = int(std::min<long long>(width, (long long)start + r1));
            const int stop = int(std::min<long long>(width, (long long)mid + r2));
            row.Paint(start, mid, colour);
            row.Paint(mid, stop, colour ^ 1);
            a0 = (long long)start + r1 + r2 >= width ? width : start + r1 + r2;
            break;
        }
        case Mode::Vertical: {
            const int a1 = std::clamp(b1 + m.offset, 0, width);
            row.Paint(a0, a1, colour);
            a0 = std::max(a0, a1);
            colour ^= 1;
            break;
        }
        case Mode::Ext2D: {
            size_t at = r.Pos();
            Uncompressed(row, br, width, at, a0, colour);
            r.Seek(at);
            break;
        }
        default:
            break; // twelve zeros and the one-dimensional extension: skipped
        }
    }
    return r.Pos();
}

// ---------------------------------------------------------------- encoding

// Packs codes most significant bit first onto the end of a byte vector,
// four bytes at a time; bits short of a whole byte wait in `acc` until the
// next code or the end.
class BitWriter {
public:
    BitWriter(std::vector<uint8_t>& out, uint32_t acc, int count) : out_(out), acc_(acc), count_(count) {}
    // A code of at most 32 bits.
    void Put(uint32_t code, int len)
    {
        // The bits above the count_ waiting ones are spent and never read.
        acc_ = (acc_ << len) | code;
        count_ += len;
        if (count_ >= 32) {
            count_ -= 32;
            uint32_t word = uint32_t(acc_ >> count_);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            const size_t at = out_.size();
            out_.resize(at + 4);
            std::memcpy(out_.data() + at, &word, 4);
        }
    }
    void Put(const Bits& b) { Put(b.code, b.len); }
    // Moves the whole bytes waiting to the vector.
    void Flush()
    {
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(uint8_t(acc_ >> count_));
        }
    }
    // The bits written so far, those waiting included.
    size_t BitCount() const { return out_.size() * 8 + size_t(count_); }
    // After Flush: the bits still waiting, in the high end of a byte.
    uint8_t Partial() const { return count_ ? uint8_t(acc_ << (8 - count_)) : 0; }
    int Waiting() const { return count_; }
    void Pad()
    {
        Flush();
        if (count_) {
            out_.push_back(Partial());
            acc_ = 0;
            count_ = 0;
        }
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_;
    int count_;
};

void PutRun(BitWriter& w, int run, int colour)
{
    const auto& t = T();
    while (run >= 64) {
        const int chunk = run <= 2560 ? (run / 64) * 64 : 2560;
        w.Put(t.makeup[size_t(colour)][size_t(chunk / 64)]);
        run -= chunk;
    }
    w.Put(t.term[size_t(colour)][size_t(run)]);
}

// The runs of a row from its changing elements; a row that starts black
// opens with a white run of 0.
void Encode1D(const std::vector<int>& c, int width, BitWriter& w)
{
    size_t i = 0;
    int colour = kWhite, x = 0;
    if (!c.empty() && c[0] == 0) {
        PutRun(w, 0, kWhite);
        colour = kBlack;
        i = 1;
    }
    while (x < width) {
        const int next = i < c.size() ? c[i] : width;
        ++i;
        PutRun(w, next - x, colour);
        colour ^= 1;
        x = next;
    }
}

void Encode2D(const std::vector<int>& row, const std::vector<int>& ref, int width, BitWriter& w)
{
    int a0 = -1;
    int colour = kWhite;
    size_t ia = 0, ib = 0;
    const size_t nr = row.size(), nf = ref.size();
    while (a0 < width) {
        while (ia < nr && row[ia] <= a0)
            ++ia;
        const int a1 = ia < nr ? row[ia] : width;
        while (ib < nf && ref[ib] <= a0)
            ++ib;
        size_t i = ib;
        if (int(i & 1) != colour)
            ++i;
        const int b1 = i < nf ? ref[i] : width, b2 = i + 1 < nf ? ref[i + 1] : width;
        if (b2 < a1) {
            w.Put(0x1, 4); // pass
            a0 = b2;
        } else if (std::abs(a1 - b1) <= 3) {
            static constexpr Bits kVertical[7] = {{0x02, 7}, {0x02, 6}, {0x2, 3}, {0x1, 1},
                                                  {0x3, 3}, {0x03, 6}, {0x03, 7}};
            w.Put(kVertical[a1 - b1 + 3]);
            a0 = a1;
            colour ^= 1;
        } else {
            const int a2 = ia + 1 < nr ? row[ia + 1] : width;
            w.Put(0x1, 3); // horizontal
            PutRun(w, a1 - std::max(a0, 0), colour);
            PutRun(w, a2 - a1, colour ^ 1);
            a0 = a2;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- decoders

size_t _CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                            size_t startBit, int fillOrder)
{
    if (width <= 0)
        return startBit;
    std::vector<int> changes;
    RowBuilder builder(changes, width);
    const size_t pos = Decode1D(builder, BitSource(data, size, fillOrder == 2), width, startBit);
    builder.Finish();
    RenderChanges(changes, width, row);
    return pos;
}

size_t CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width, int fillOrder)
{
    const size_t bits = _CCITTHuffmanGetLine(row, data, size, width, 0, fillOrder);
    return std::min((bits + 7) / 8, size);
}

size_t CCITT3_2D_GetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                         uint8_t* reference, size_t startBit, int fillOrder)
{
    if (width <= 0)
        return startBit;
    std::vector<int> ref, changes;
    ChangesOf(reference, width, true, ref);
    EndReference(ref, width);
    RowBuilder builder(changes, width);
    const size_t pos = Decode2D(builder, ref, BitSource(data, size, fillOrder == 2), width, startBit);
    builder.Finish();
    RenderChanges(changes, width, row);
    std::memcpy(reference, row, size_t(width + 7) / 8);
    return pos;
}

StripDecoder::StripDecoder(const uint8_t* data, size_t size, int width, int fillOrder)
    : data_(data), size_(data ? size : 0), width_(std::max(width, 0))
{
    if (fillOrder == 2 && size_) {
        // Reversed once here rather than at every look at the bits.
        reversed_.resize(size_);
        for (size_t i = 0; i < size_; ++i)
            reversed_[i] = T().reverse[data_[i]];
        data_ = reversed_.data();
    }
    // The row before the first is white.
    EndReference(reference_, width_);
}

void StripDecoder::RowByteAligned(uint8_t* row)
{
    const size_t byte = bitPos_ / 8;
    if (byte >= size_) {
        exhausted_ = true;
        std::memset(row, 0xFF, size_t(width_ + 7) / 8);
        return;
    }
    RowBuilder builder(current_, width_);
    const size_t bits = Decode1D(builder, BitSource(data_ + byte, size_ - byte, false), width_, 0);
    builder.Finish();
    RenderChanges(current_, width_, row, words_);
    bitPos_ += std::min((bits + 7) / 8, size_ - byte) * 8;
}

void StripDecoder::RowOneDimensional(uint8_t* row)
{
    const BitSource bits(data_, size_, false);
    exhausted_ = exhausted_ || bitPos_ >= bits.Total();
    RowBuilder builder(current_, width_);
    bitPos_ = Decode1D(builder, bits, width_, bitPos_);
    builder.Finish();
    RenderChanges(current_, width_, row, words_);
}

void StripDecoder::RowTwoDimensional(uint8_t* row)
{
    const BitSource bits(data_, size_, false);
    exhausted_ = exhausted_ || bitPos_ >= bits.Total();
    RowBuilder builder(current_, width_);
    bitPos_ = Decode2D(builder, reference_, bits, width_, bitPos_);
    builder.Finish();
    RenderChanges(current_, width_, row, words_);
    EndReference(current_, width_);
    std::swap(reference_, current_);
}

// ---------------------------------------------------------------- encoders

void _CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& bits, size_t& bitPos)
{
    // The bits before bitPos stay; those of a partial last byte wait in the writer.
    bits.resize((bitPos + 7) / 8);
    const int partial = int(bitPos & 7);
    uint32_t acc = 0;
    if (partial) {
        acc = uint32_t(bits.back() >> (8 - partial));
        bits.pop_back();
    }
    BitWriter w(bits, acc, partial);
    std::vector<int> changes;
    ChangesOf(row, width, false, changes);
    const size_t before = w.BitCount();
    Encode1D(changes, width, w);
    const size_t written = w.BitCount() - before;
    w.Pad();
    bitPos += written;
}

StripEncoder::StripEncoder(Scheme scheme, int width, uint8_t pendingByte, int pendingBits)
    : scheme_(scheme), width_(std::max(width, 0)), count_(std::clamp(pendingBits, 0, 7))
{
    acc_ = count_ ? uint32_t(pendingByte >> (8 - count_)) : 0;
    // Group 4 starts against an all white row.
    haveReference_ = scheme == Scheme::Group4;
}

void StripEncoder::SetReference(const uint8_t* bits)
{
    ChangesOf(bits, width_, false, reference_);
    haveReference_ = true;
}

void StripEncoder::Row(const uint8_t* row, std::vector<uint8_t>& out)
{
    BitWriter w(out, acc_, count_);
    ChangesOf(row, width_, false, current_);
    switch (scheme_) {
    case Scheme::ModifiedHuffman:
        Encode1D(current_, width_, w);
        w.Pad();
        break;
    case Scheme::Group3:
        // Other readers find each row by its end-of-line code.
        w.Put(kEol, kEolLen);
        Encode1D(current_, width_, w);
        break;
    case Scheme::Group3TwoD:
        w.Put(kEol, kEolLen);
        if (!haveReference_) {
            w.Put(1, 1);
            Encode1D(current_, width_, w);
        } else {
            w.Put(0, 1);
            Encode2D(current_, reference_, width_, w);
        }
        break;
    case Scheme::Group4:
        Encode2D(current_, reference_, width_, w);
        break;
    }
    std::swap(reference_, current_);
    haveReference_ = true;
    w.Flush();
    count_ = w.Waiting();
    acc_ = count_ ? uint32_t(w.Partial() >> (8 - count_)) : 0;
}

void StripEncoder::Finish(std::vector<uint8_t>& out)
{
    BitWriter w(out, acc_, count_);
    if (scheme_ == Scheme::Group3TwoD || scheme_ == Scheme::Group4)
        w.Put(kEol, kEolLen);
    if (scheme_ == Scheme::Group4)
        w.Put(kEol, kEolLen);
    w.Pad();
    acc_ = 0;
    count_ = 0;
}

namespace {

// One call of the row-at-a-time interface: the state travels in the caller's
// pending byte and reference row.
void CodeOneRow(StripEncoder::Scheme scheme, const uint8_t* row, int width, std::vector<uint8_t>& out,
                uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>* reference)
{
    StripEncoder e(scheme, width, pendingByte, pendingBits);
    if (row == nullptr || width <= 0) {
        e.Finish(out);
    } else {
        const size_t rowBytes = size_t(width + 7) / 8;
        if (reference && scheme == StripEncoder::Scheme::Group4 && reference->size() != rowBytes)
            reference->assign(rowBytes, 0);
        if (reference && reference->size() == rowBytes)
            e.SetReference(reference->data());
        e.Row(row, out);
        if (reference)
            reference->assign(row, row + rowBytes);
    }
    pendingByte = e.PendingByte();
    pendingBits = e.PendingBits();
}

} // namespace

void CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& out)
{
    StripEncoder e(StripEncoder::Scheme::ModifiedHuffman, width);
    e.Row(row, out);
}

void CCITTHuffmanPutLineG3(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits)
{
    CodeOneRow(StripEncoder::Scheme::Group3, row, width, out, pendingByte, pendingBits, nullptr);
}

void CCITTHuffmanPutLineG32D(const uint8_t* row, int width, std::vector<uint8_t>& out,
                             uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference)
{
    CodeOneRow(StripEncoder::Scheme::Group3TwoD, row, width, out, pendingByte, pendingBits, &reference);
}

void CCITTHuffmanPutLineG4(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference)
{
    CodeOneRow(StripEncoder::Scheme::Group4, row, width, out, pendingByte, pendingBits, &reference);
}

} // namespace tifccitt
