#include "Tifccitt.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

constexpr int kMaxCodeLen = 13;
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

// Lookup of one colour's run codes by length and value; entries hold
// run + 1 (0 = no code), make-up codes negated.
struct ColourTable {
    std::array<std::vector<int16_t>, kMaxCodeLen + 1> byLen;
    std::array<Bits, 64> term;
    std::array<Bits, 41> makeup; // index run / 64 (1..40)
};

void Enter(ColourTable& t, const RunCode& rc, bool makeup)
{
    Bits b = Parse(rc.bits);
    auto& slot = t.byLen[size_t(b.len)][b.code];
    slot = int16_t(makeup ? -(rc.run + 1) : rc.run + 1);
    if (makeup)
        t.makeup[size_t(rc.run / 64)] = b;
    else
        t.term[size_t(rc.run)] = b;
}

struct Tables {
    ColourTable colour[2]; // 0 white, 1 black
    std::array<uint8_t, 256> reverse{};
    Tables()
    {
        for (auto& ct : colour)
            for (int len = 1; len <= kMaxCodeLen; ++len)
                ct.byLen[size_t(len)].assign(size_t(1) << len, 0);
        for (const auto& rc : kWhiteTerm) Enter(colour[0], rc, false);
        for (const auto& rc : kWhiteMakeup) Enter(colour[0], rc, true);
        for (const auto& rc : kBlackTerm) Enter(colour[1], rc, false);
        for (const auto& rc : kBlackMakeup) Enter(colour[1], rc, true);
        for (const auto& rc : kExtMakeup) {
            Enter(colour[0], rc, true);
            Enter(colour[1], rc, true);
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

// Reads bits most significant first under either fill order; bits past the
// end of the data read as zeros and are never fetched from memory.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, int fillOrder)
        : data_(data), size_(data ? size : 0), reverse_(fillOrder == 2) {}
    size_t TotalBits() const { return size_ * 8; }
    uint8_t Byte(size_t i) const
    {
        if (i >= size_)
            return 0;
        return reverse_ ? T().reverse[data_[i]] : data_[i];
    }
    uint32_t Peek32(size_t pos) const
    {
        size_t byte = pos >> 3;
        uint64_t w = 0;
        for (size_t i = 0; i < 5; ++i)
            w = (w << 8) | Byte(byte + i);
        return uint32_t(w >> (8 - (pos & 7)));
    }
    int Bit(size_t pos) const { return (Byte(pos >> 3) >> (7 - (pos & 7))) & 1; }
    // Leading zero bits at pos within the next 32, and whether a one follows.
    int Zeros(size_t pos, bool& oneFound) const
    {
        uint32_t w = Peek32(pos);
        int z = 0;
        while (z < 32 && !(w & (0x80000000u >> z)))
            ++z;
        oneFound = z < 32 && pos + size_t(z) < TotalBits();
        return z;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool reverse_;
};

enum class Kind { None, Term, Makeup, Eol, Nothing };
struct Found {
    Kind kind = Kind::None;
    int run = 0;
    int len = 1;
};

Found FindRunCode(const BitReader& br, size_t pos, int colour)
{
    bool one = false;
    int z = br.Zeros(pos, one);
    if (z >= 8) {
        if (!one)
            return {};
        if (z == 11 || (z >= 12 && z <= 31))
            return {Kind::Eol, 0, z + 1};
        if (z <= 10)
            return {Kind::Nothing, 0, z + 1};
        return {};
    }
    const uint32_t w = br.Peek32(pos);
    const auto& ct = T().colour[colour];
    for (int len = 2; len <= kMaxCodeLen; ++len) {
        if (pos + size_t(len) > br.TotalBits())
            break;
        int16_t v = ct.byLen[size_t(len)][w >> (32 - len)];
        if (v > 0)
            return {Kind::Term, v - 1, len};
        if (v < 0)
            return {Kind::Makeup, -v - 1, len};
    }
    return {};
}

constexpr int kWhite = 0;
constexpr int kBlack = 1;

// Decoder colours: white pixels are 1 bits.
void FillRun(uint8_t* row, int from, int to, int colour)
{
    for (int x = std::max(from, 0); x < to; ++x) {
        uint8_t mask = uint8_t(0x80 >> (x & 7));
        if (colour == kWhite)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= uint8_t(~mask);
    }
}

void ClearRow(uint8_t* row, int width)
{
    std::fill(row, row + (width + 7) / 8, uint8_t(0xFF));
}

// One-dimensional decoding of a row from `pos`.
size_t Decode1D(uint8_t* row, const BitReader& br, int width, size_t pos)
{
    int colour = kWhite;
    int done = 0;
    bool lastMakeup = false;
    bool atStart = true;
    while ((done < width || lastMakeup) && pos < br.TotalBits()) {
        Found f = FindRunCode(br, pos, colour);
        switch (f.kind) {
        case Kind::None:
            pos += 1;
            break;
        case Kind::Eol:
            pos += size_t(f.len);
            if (!atStart) {
                FillRun(row, done, width, colour);
                return pos;
            }
            break;
        case Kind::Nothing:
            pos += size_t(f.len);
            break;
        case Kind::Term:
        case Kind::Makeup: {
            atStart = false;
            int to = int(std::min<long long>(width, (long long)done + f.run));
            FillRun(row, done, to, colour);
            done = to;
            pos += size_t(f.len);
            lastMakeup = f.kind == Kind::Makeup;
            if (!lastMakeup)
                colour ^= 1;
            break;
        }
        }
    }
    return pos;
}

// Reads a run of one colour as make-up codes and a terminating code.
// Returns -1 when an end of line or a pattern without pixels intervenes.
int ReadRun(const BitReader& br, size_t& pos, int colour)
{
    long long total = 0;
    while (pos < br.TotalBits()) {
        Found f = FindRunCode(br, pos, colour);
        if (f.kind == Kind::None) {
            pos += 1;
            continue;
        }
        if (f.kind == Kind::Eol)
            return -1; // left for the mode loop, which ends the row on it
        pos += size_t(f.len);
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

// Pixel colour on a row held in decoder colours (1 = white); -1 is white.
inline int DecColour(const uint8_t* row, int x)
{
    if (x < 0)
        return kWhite;
    return (row[x >> 3] & (0x80 >> (x & 7))) ? kWhite : kBlack;
}

// Pixel colour on a row held in encoder colours (1 = black).
inline int EncColour(const uint8_t* row, int x)
{
    if (x < 0)
        return kWhite;
    return (row[x >> 3] & (0x80 >> (x & 7))) ? kBlack : kWhite;
}

// First changing element at or after `from` (colour differs from the pixel
// before it); `width` when there is none.
template <class Colour>
int NextChange(const uint8_t* row, int width, int from, Colour colourOf)
{
    if (from < 0)
        from = 0;
    for (int x = from; x < width; ++x)
        if (colourOf(row, x) != colourOf(row, x - 1))
            return x;
    return width;
}

template <class Colour>
void FindB1B2(const uint8_t* ref, int width, int a0, int colour, int& b1, int& b2, Colour colourOf)
{
    b1 = NextChange(ref, width, a0 + 1, colourOf);
    while (b1 < width && colourOf(ref, b1) == colour)
        b1 = NextChange(ref, width, b1 + 1, colourOf);
    b2 = NextChange(ref, width, b1 + 1, colourOf);
}

enum class Mode { None, Pass, Horizontal, Vertical, Ext2D, Ext1D, Eol, Zeros12 };
struct ModeCode {
    Mode mode = Mode::None;
    int offset = 0;
    int len = 0;
};

ModeCode FindMode(const BitReader& br, size_t pos)
{
    bool one = false;
    const int z = br.Zeros(pos, one);
    if (z >= 11) {
        if (one && z <= 31)
            return {Mode::Eol, 0, z + 1};
        return {Mode::Zeros12, 0, 12};
    }
    if (!one)
        return {};
    const uint32_t w = br.Peek32(pos);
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

// T.4 uncompressed mode: image patterns until an exit code, which also names
// the colour that follows. Pixels are placed from a0 on.
void Uncompressed(uint8_t* row, const BitReader& br, int width, size_t& pos, int& a0, int& colour)
{
    int x = std::max(a0, 0);
    while (pos < br.TotalBits()) {
        bool one = false;
        const int z = br.Zeros(pos, one);
        if (!one || z > 10)
            break;
        if (z <= 4) {
            FillRun(row, x, std::min(width, x + z), kWhite);
            FillRun(row, std::min(width, x + z), std::min(width, x + z + 1), kBlack);
            x += z + 1;
            pos += size_t(z) + 1;
        } else if (z == 5) {
            FillRun(row, x, std::min(width, x + 5), kWhite);
            x += 5;
            pos += 6;
        } else {
            const int whites = z - 6;
            FillRun(row, x, std::min(width, x + whites), kWhite);
            x += whites;
            pos += size_t(z) + 1;
            colour = br.Bit(pos) ? kBlack : kWhite;
            pos += 1;
            break;
        }
    }
    a0 = std::min(x, width);
}

} // namespace

size_t _CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                            size_t startBit, int fillOrder)
{
    if (width <= 0)
        return startBit;
    BitReader br(data, size, fillOrder);
    ClearRow(row, width);
    return Decode1D(row, br, width, startBit);
}

size_t CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int width, int fillOrder)
{
    size_t bits = _CCITTHuffmanGetLine(row, data, size, width, 0, fillOrder);
    return std::min((bits + 7) / 8, size);
}

size_t CCITT3_2D_GetLine(uint8_t* row, const uint8_t* data, size_t size, int width,
                         uint8_t* reference, size_t startBit, int fillOrder)
{
    if (width <= 0)
        return startBit;
    BitReader br(data, size, fillOrder);
    ClearRow(row, width);
    const size_t rowBytes = size_t(width + 7) / 8;
    size_t pos = startBit;
    int a0 = -1;
    int colour = kWhite;
    bool atStart = true;
    while (a0 < width && pos < br.TotalBits()) {
        ModeCode m = FindMode(br, pos);
        if (m.mode == Mode::None) {
            pos += 12;
            continue;
        }
        if (m.mode == Mode::Eol) {
            if (atStart) {
                pos += size_t(m.len);
                const int tag = br.Bit(pos);
                pos += 1;
                if (tag) {
                    pos = Decode1D(row, br, width, pos);
                    break;
                }
                continue;
            }
            // The next row starts with this end of line.
            FillRun(row, a0, width, colour);
            a0 = width;
            break;
        }
        pos += size_t(m.len);
        atStart = false;
        int b1 = 0, b2 = 0;
        FindB1B2(reference, width, a0, colour, b1, b2, DecColour);
        switch (m.mode) {
        case Mode::Pass:
            FillRun(row, a0, b2, colour);
            a0 = std::max(a0, b2);
            if (b2 >= width)
                a0 = width;
            break;
        case Mode::Horizontal: {
            const int r1 = ReadRun(br, pos, colour);
            const int r2 = r1 < 0 ? -1 : ReadRun(br, pos, colour ^ 1);
            if (r1 < 0 || r2 < 0)
                break;
            const int start = std::max(a0, 0);
            const int mid = int(std::min<long long>(width, (long long)start + r1));
            const int stop = int(std::min<long long>(width, (long long)mid + r2));
            FillRun(row, start, mid, colour);
            FillRun(row, mid, stop, colour ^ 1);
            a0 = (long long)start + r1 + r2 >= width ? width : start + r1 + r2;
            break;
        }
        case Mode::Vertical: {
            const int a1 = std::clamp(b1 + m.offset, 0, width);
            FillRun(row, a0, a1, colour);
            a0 = std::max(a0, a1);
            colour ^= 1;
            break;
        }
        case Mode::Ext2D:
            Uncompressed(row, br, width, pos, a0, colour);
            break;
        default:
            break; // twelve zeros and the one-dimensional extension: skipped
        }
    }
    std::copy(row, row + rowBytes, reference);
    return pos;
}

namespace {

class BitWriter {
public:
    BitWriter(std::vector<uint8_t>& bits, size_t& bitPos) : bits_(bits), pos_(bitPos) {}
    void Put(uint32_t code, int len)
    {
        for (int i = len - 1; i >= 0; --i) {
            size_t byte = pos_ >> 3;
            if (byte >= bits_.size())
                bits_.resize(byte + 1, 0);
            if ((code >> i) & 1)
                bits_[byte] |= uint8_t(0x80 >> (pos_ & 7));
            else
                bits_[byte] &= uint8_t(~(0x80 >> (pos_ & 7)));
            ++pos_;
        }
    }
    void Put(const Bits& b) { Put(b.code, b.len); }

private:
    std::vector<uint8_t>& bits_;
    size_t& pos_;
};

void PutRun(BitWriter& w, int run, int colour)
{
    const auto& ct = T().colour[colour];
    while (run >= 64) {
        const int chunk = run <= 2560 ? (run / 64) * 64 : 2560;
        w.Put(ct.makeup[size_t(chunk / 64)]);
        run -= chunk;
    }
    w.Put(ct.term[size_t(run)]);
}

void Encode2D(const uint8_t* row, const uint8_t* ref, int width, BitWriter& w)
{
    int a0 = -1;
    int colour = kWhite;
    while (a0 < width) {
        const int a1 = NextChange(row, width, a0 + 1, EncColour);
        int b1 = 0, b2 = 0;
        FindB1B2(ref, width, a0, colour, b1, b2, EncColour);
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
            const int a2 = NextChange(row, width, a1 + 1, EncColour);
            w.Put(0x1, 3); // horizontal
            PutRun(w, a1 - std::max(a0, 0), colour);
            PutRun(w, a2 - a1, colour ^ 1);
            a0 = a2;
        }
    }
}

// Starts a bit buffer with the bits left over from the previous call.
struct PendingBuffer {
    std::vector<uint8_t> bits;
    size_t pos = 0;
    PendingBuffer(uint8_t pendingByte, int pendingBits)
    {
        if (pendingBits > 0) {
            bits.push_back(uint8_t(pendingByte & uint8_t(0xFF00 >> pendingBits)));
            pos = size_t(pendingBits);
        }
    }
    // Whole bytes go out; the rest becomes the pending byte.
    void Emit(std::vector<uint8_t>& out, uint8_t& pendingByte, int& pendingBits)
    {
        const size_t whole = pos / 8;
        out.insert(out.end(), bits.begin(), bits.begin() + ptrdiff_t(whole));
        pendingBits = int(pos & 7);
        pendingByte = pendingBits ? bits[whole] : 0;
    }
    void Pad() { pos = (pos + 7) & ~size_t(7); if (bits.size() < pos / 8) bits.resize(pos / 8, 0); }
};

} // namespace

void _CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& bits, size_t& bitPos)
{
    BitWriter w(bits, bitPos);
    int x = 0;
    int colour = kWhite;
    while (x < width) {
        const int next = NextChange(row, width, x + 1, EncColour);
        // A row that starts black opens with a white run of 0.
        if (x == 0 && EncColour(row, 0) == kBlack) {
            PutRun(w, 0, kWhite);
            colour = kBlack;
        }
        PutRun(w, next - x, colour);
        colour ^= 1;
        x = next;
    }
}

void CCITTHuffmanPutLine(const uint8_t* row, int width, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> bits;
    size_t pos = 0;
    _CCITTHuffmanPutLine(row, width, bits, pos);
    bits.resize((pos + 7) / 8, 0);
    out.insert(out.end(), bits.begin(), bits.end());
}

void CCITTHuffmanPutLineG3(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits)
{
    PendingBuffer pb(pendingByte, pendingBits);
    if (row == nullptr || width <= 0) {
        pb.Pad();
    } else {
        // Other readers find each row by its end-of-line code.
        BitWriter(pb.bits, pb.pos).Put(kEol, kEolLen);
        _CCITTHuffmanPutLine(row, width, pb.bits, pb.pos);
    }
    pb.Emit(out, pendingByte, pendingBits);
}

void CCITTHuffmanPutLineG32D(const uint8_t* row, int width, std::vector<uint8_t>& out,
                             uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference)
{
    PendingBuffer pb(pendingByte, pendingBits);
    BitWriter w(pb.bits, pb.pos);
    if (row == nullptr || width <= 0) {
        w.Put(kEol, kEolLen);
        pb.Pad();
    } else {
        const size_t rowBytes = size_t(width + 7) / 8;
        w.Put(kEol, kEolLen);
        if (reference.size() != rowBytes) {
            w.Put(1, 1);
            _CCITTHuffmanPutLine(row, width, pb.bits, pb.pos);
        } else {
            w.Put(0, 1);
            Encode2D(row, reference.data(), width, w);
        }
        reference.assign(row, row + rowBytes);
    }
    pb.Emit(out, pendingByte, pendingBits);
}

void CCITTHuffmanPutLineG4(const uint8_t* row, int width, std::vector<uint8_t>& out,
                           uint8_t& pendingByte, int& pendingBits, std::vector<uint8_t>& reference)
{
    PendingBuffer pb(pendingByte, pendingBits);
    BitWriter w(pb.bits, pb.pos);
    if (row == nullptr || width <= 0) {
        w.Put(kEol, kEolLen);
        w.Put(kEol, kEolLen);
        pb.Pad();
    } else {
        const size_t rowBytes = size_t(width + 7) / 8;
        if (reference.size() != rowBytes)
            reference.assign(rowBytes, 0);
        Encode2D(row, reference.data(), width, w);
        reference.assign(row, row + rowBytes);
    }
    pb.Emit(out, pendingByte, pendingBits);
}

} // namespace tifccitt
