#include "Tiflzw.h"
#include "LzwStrings.h"

#include <algorithm>
#include <cstring>

namespace tiflzw {

namespace {
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr size_t kLongestString = kTableSize;
// Output kept behind the current row, so that most strings can be copied
// from where they were made (a table's strings are rarely older); strings
// older than that are walked. Rows are decoded into room of kRoom bytes
// before what is kept moves to the front.
constexpr size_t kKeptOutput = size_t(1) << 17;
constexpr size_t kRoom = size_t(1) << 20;
// Short strings move as one 16-byte block.
constexpr size_t kCopySlack = 16;
} // namespace



Decoder::Decoder(const uint8_t* data, size_t size, size_t rowLength)
    : data_(data), size_(data ? size : 0), rowLength_(rowLength), table_(std::make_unique_for_overwrite<Table>())
{
    // Entries from 258 on are written before they are read.
    for (int c = 0; c < 256; ++c) {
        table_->prefix[c] = 0;
        table_->length[c] = 1;
        table_->suffix[c] = uint8_t(c);
        table_->first[c] = uint8_t(c);
    }
    // Rows and the longest string that can run past their end, and the
    // output before them that later strings are copied from.
    bufferSize_ = kKeptOutput + rowLength_ + kRoom + kLongestString + kCopySlack;
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bufferSize_);
}

// The decoding loop keeps its state in locals: every byte it writes could
// otherwise alias the members and force them to be reloaded.
const uint8_t* Decoder::NextRow()
{
    if (error_)
        return nullptr;
    uint8_t* const buffer = buffer_.get();
    size_t held = held_;
    size_t rowAt = rowAt_ + served_;
    served_ = 0;
    if (bufferSize_ - rowAt < rowLength_ + kLongestString + kCopySlack) {
        // The row would not fit: the output kept moves to the front.
        const size_t drop = rowAt - std::min(rowAt, kKeptOutput);
        std::memmove(buffer, buffer + drop, held - drop);
        held -= drop;
        rowAt -= drop;
        base_ += drop;
    }
    const uint64_t base = base_;
    uint64_t* __restrict start = table_->start;
    uint64_t prevStart = prevStart_;
    uint16_t* __restrict prefix = table_->prefix;
    uint16_t* __restrict length = table_->length;
    uint8_t* __restrict suffix = table_->suffix;
    uint8_t* __restrict first = table_->first;
    const uint8_t* const data = data_;
    const size_t size = size_, rowLength = rowLength_;
    size_t pos = pos_;
    uint64_t bits = bits_;
    int count = count_, width = codeWidth_, prev = prev_, next = nextFree_;
    bool ended = ended_, failed = false;

    // Whole bytes are loaded below the bits held, eight at once where there
    // are eight; false when the data ends before a whole code.
    auto read = [&](int& code) {
        if (count < width) {
            if (size - pos >= 8) {
                uint64_t word = 0;
                for (int k = 0; k < 8; ++k)
                    word = (word << 8) | data[pos + size_t(k)];
                bits |= word >> count;
                pos += size_t(63 - count) >> 3;
                count |= 56;
            } else {
                while (count <= 56 && pos < size) {
                    bits |= uint64_t(data[pos++]) << (56 - count);
                    count += 8;
                }
                if (count < width)
                    return false;
            }
        }
        code = int(bits >> (64 - width));
        bits <<= width;
        count -= width;
        return true;
    };
    // The next free entry at which the codes grow a bit wider: TIFF widens
    // one code early compared with GIF.
    auto widerAt = [](int n) { return n < 511 ? 511 : n < 1023 ? 1023 : n < 2047 ? 2047 : kTableSize + 1; };
    int wider = widerAt(next);
    // A new entry: the previous code's string and one byte. False when the
    // table is full (a clear code was due).
    auto add = [&](int pre, uint8_t byte) {
        if (next >= kTableSize)
            return false;
        prefix[next] = uint16_t(pre);
        length[next] = uint16_t(length[pre] + 1);
        suffix[next] = byte;
        first[next] = first[pre];
        start[next] = prevStart;
        if (++next == wider) {
            ++width;
            wider = widerAt(next);
        }
        return true;
    };
    // The string of an entry: copied from where it was made while the
    // buffer holds that, else written backwards from its end. Its last
    // `fresh` bytes are not there yet (the entry is the one being made):
    // the first of them is the string's first byte. The buffer has room
    // for the row, the longest string and the slack of a block copy.
    auto output = [&](int code, size_t fresh) {
        const size_t n = length[code];
        uint8_t* const to = buffer + held;
        prevStart = base + held;
        if (start[code] >= base) {
            const uint8_t* from = buffer + (start[code] - base);
            const size_t have = n - fresh;
            if (have <= kCopySlack) {
                uint8_t block[kCopySlack];
                std::memcpy(block, from, kCopySlack);
                std::memcpy(to, block, kCopySlack);
            } else {
                std::memcpy(to, from, have);
            }
            if (fresh)
                to[have] = from[0];
            held += n;
            return;
        }
        uint8_t* at = to + n;
        while (code >= kFirstFree) {
            *--at = suffix[code];
            code = prefix[code];
        }
        *--at = uint8_t(code);
        held += n;
    };

    int code = 0;
    const size_t rowEnd = rowAt + rowLength;
    while (held < rowEnd && !ended) {
        if (!read(code)) {
            ended = true;
            break;
        }
        if (code < 256) {
            // A single byte, the commonest code.
            if (prev >= 0 && !add(prev, uint8_t(code))) {
                failed = true;
                break;
            }
            prevStart = base + held;
            buffer[held++] = uint8_t(code);
            prev = code;
            continue;
        }
        if (code == kEnd) {
            ended = true;
            break;
        }
        if (code == kClear) {
            next = kFirstFree;
            width = 9;
            wider = widerAt(next);
            if (!read(code) || code == kEnd) {
                ended = true;
                break;
            }
            if (code >= kFirstFree || code == kClear) {
                failed = true;
                break;
            }
            prevStart = base + held;
            buffer[held++] = uint8_t(code);
            prev = code;
            continue;
        }
        // An entry: known already, or the one the previous code is making.
        // A strip that does not open with a clear code knows single bytes only.
        if (prev < 0 || code > next) {
            failed = true; // a code the table cannot have yet
            break;
        }
        if (code < next) {
            if (!add(prev, first[code])) {
                failed = true;
                break;
            }
            output(code, 0);
        } else {
            if (!add(prev, first[prev])) {
                failed = true;
                break;
            }
            output(code, 1);
        }
        prev = code;
    }
    pos_ = pos;
    bits_ = bits;
    count_ = count;
    codeWidth_ = width;
    prev_ = prev;
    prevStart_ = prevStart;
    nextFree_ = next;
    ended_ = ended;
    rowAt_ = rowAt;
    if (failed) {
        error_ = true;
        held_ = held;
        return nullptr;
    }
    if (held < rowEnd) {
        std::memset(buffer + held, 0, rowEnd - held);
        held = rowEnd;
    }
    held_ = held;
    served_ = rowLength;
    return buffer + rowAt;
}

Encoder::Encoder(Sink sink, void* context)
    : sink_(sink), context_(context), strings_(std::make_unique<lzw::StringSlots>())
{
    out_.reserve(254);
}

Encoder::~Encoder() = default;

void Encoder::ClearHash()
{
    strings_->Clear();
}

void Encoder::PutByte(uint8_t b)
{
    out_.push_back(b);
    if (out_.size() >= 254) {
        sink_(context_, out_.data(), out_.size());
        out_.clear();
    }
}

void Encoder::Output(int code)
{
    acc_ = (acc_ << codeWidth_) | uint32_t(code);
    accBits_ += codeWidth_;
    while (accBits_ >= 8) {
        PutByte(uint8_t(acc_ >> (accBits_ - 8)));
        accBits_ -= 8;
    }
    acc_ &= (1u << accBits_) - 1;
    if (nextFree_ >= maxCode_ || clearFlag_) {
        if (clearFlag_) {
            codeWidth_ = 9;
            maxCode_ = 511;
            clearFlag_ = false;
        } else {
            ++codeWidth_;
            maxCode_ = codeWidth_ >= 12 ? 4095 : (1 << codeWidth_) - 1;
        }
    }
    if (code == kEnd) {
        if (accBits_ > 0)
            PutByte(uint8_t(acc_ << (8 - accBits_)));
        acc_ = 0;
        accBits_ = 0;
        if (!out_.empty()) {
            sink_(context_, out_.data(), out_.size());
            out_.clear();
        }
    }
}

void Encoder::Row(const uint8_t* bytes, size_t count)
{
    size_t i = 0;
    if (!started_) {
        started_ = true;
        Output(kClear);
    }
    if (!havePrefix_) {
        if (count == 0)
            return;
        prefix_ = lzw::StringSlots::Root(bytes[0]);
        havePrefix_ = true;
        i = 1;
    }
    lzw::StringSlots& strings = *strings_;
    for (; i < count; ++i) {
        const uint32_t c = bytes[i];
        uint32_t slot = 0, distance = 0;
        if (strings.Find(prefix_, c, slot, distance)) {
            prefix_ = slot;
            continue;
        }
        Output(strings.Code(prefix_));
        prefix_ = lzw::StringSlots::Root(c);
        if (nextFree_ >= 4094) {
            ClearHash();
            nextFree_ = kFirstFree;
            clearFlag_ = true;
            Output(kClear);
        } else {
            strings.Enter(slot, distance, c, nextFree_++);
        }
    }
}

void Encoder::Finish()
{
    if (!started_)
        Output(kClear);
    started_ = true;
    if (havePrefix_)
        Output(strings_->Code(prefix_));
    havePrefix_ = false;
    Output(kEnd);
}

std::vector<uint8_t> EncodeStrip(const uint8_t* data, size_t rowLength, size_t rows)
{
    std::vector<uint8_t> out;
    Encoder encoder(
        [](void* ctx, const uint8_t* b, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), b, b + n);
        },
        &out);
    for (size_t r = 0; r < rows; ++r)
        encoder.Row(data + r * rowLength, rowLength);
    encoder.Finish();
    return out;
}

} // namespace tiflzw

namespace imageio {

struct TTIFFLZWDecompState {
    tiflzw::Decoder decoder;
};

struct TTIFFLZWCompState {
    TStream* stream = nullptr;
    tiflzw::Encoder encoder{[](void* ctx, const uint8_t* b, size_t n) {
                                static_cast<TTIFFLZWCompState*>(ctx)->stream->Write(b, n);
                            },
                            this};
};

const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t size, int rowLength,
                                 TTIFFLZWDecompState*& state)
{
    if (data == nullptr) {
        std::unique_ptr<TTIFFLZWDecompState> owned(state);
        state = nullptr;
        return nullptr;
    }
    if (rowLength <= 0)
        return nullptr;
    if (state == nullptr)
        state = std::make_unique<TTIFFLZWDecompState>(
                    TTIFFLZWDecompState{tiflzw::Decoder(data, size, size_t(rowLength))})
                    .release();
    return state->decoder.NextRow();
}

void TIFFLZWCompress(const uint8_t* rowBytes, int rowLength, TStream& stream, TTIFFLZWCompState*& state)
{
    if (state == nullptr) {
        if (rowBytes == nullptr)
            return;
        state = std::make_unique<TTIFFLZWCompState>().release();
    }
    state->stream = &stream;
    if (rowBytes == nullptr) {
        std::unique_ptr<TTIFFLZWCompState> owned(state);
        state = nullptr;
        owned->encoder.Finish();
        return;
    }
    state->encoder.Row(rowBytes, size_t(std::max(rowLength, 0)));
}

} // namespace imageio
