#include "Tiflzw.h"

#include <algorithm>
#include <cstring>

namespace tiflzw {

namespace {
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr size_t kLongestString = kTableSize;
} // namespace

Decoder::Decoder(const uint8_t* data, size_t size, size_t rowLength)
    : data_(data), size_(data ? size : 0), rowLength_(rowLength), table_(kTableSize)
{
    for (int c = 0; c < 256; ++c)
        table_[size_t(c)] = Entry{0, 1, uint8_t(c), uint8_t(c)};
    // A row plus the longest string that can run past its end.
    buffer_.resize(rowLength_ + kLongestString);
}

bool Decoder::ReadCode(int& code)
{
    if (bitPos_ + size_t(codeWidth_) > size_ * 8)
        return false;
    size_t byte = bitPos_ >> 3;
    uint32_t window = 0;
    for (size_t i = 0; i < 4; ++i)
        window = (window << 8) | (byte + i < size_ ? data_[byte + i] : 0u);
    window <<= (bitPos_ & 7);
    code = int(window >> (32 - codeWidth_));
    bitPos_ += size_t(codeWidth_);
    return true;
}

void Decoder::ResetTable()
{
    nextFree_ = kFirstFree;
    codeWidth_ = 9;
}

bool Decoder::AddEntry(int prev, uint8_t byte)
{
    if (prev >= nextFree_ || nextFree_ >= kTableSize || (prev >= 256 && prev < kFirstFree))
        return false;
    const Entry& p = table_[size_t(prev)];
    table_[size_t(nextFree_)] = Entry{uint16_t(prev), uint16_t(p.length + 1), byte, p.first};
    ++nextFree_;
    // TIFF widens one code early compared with GIF.
    if (nextFree_ == 511)
        codeWidth_ = 10;
    else if (nextFree_ == 1023)
        codeWidth_ = 11;
    else if (nextFree_ == 2047)
        codeWidth_ = 12;
    return true;
}

bool Decoder::Output(int code)
{
    if (code >= nextFree_ || (code >= 256 && code < kFirstFree))
        return false;
    const size_t length = table_[size_t(code)].length;
    if (held_ + length > buffer_.size())
        return false;
    uint8_t* at = buffer_.data() + held_ + length;
    for (int c = code;;) {
        const Entry& e = table_[size_t(c)];
        *--at = e.suffix;
        if (c < 256)
            break;
        c = e.prefix;
    }
    held_ += length;
    return true;
}

const uint8_t* Decoder::NextRow()
{
    if (error_)
        return nullptr;
    // Bytes beyond the previous row move to the front.
    if (served_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + served_, held_ - served_);
        held_ -= served_;
        served_ = 0;
    }
    int code = 0;
    while (held_ < rowLength_ && !ended_) {
        if (!ReadCode(code) || code == kEnd) {
            ended_ = true;
            break;
        }
        if (code == kClear) {
            ResetTable();
            if (!ReadCode(code) || code == kEnd) {
                ended_ = true;
                break;
            }
            if (code >= kFirstFree || code == kClear) {
                error_ = true;
                return nullptr;
            }
            Output(code);
            prev_ = code;
            continue;
        }
        bool ok;
        if (prev_ < 0) {
            // A strip that does not open with a clear code: only single bytes are known.
            ok = code < 256 && Output(code);
        } else if (code < nextFree_) {
            ok = Output(code) && AddEntry(prev_, table_[size_t(code)].first);
        } else if (code == nextFree_) {
            ok = AddEntry(prev_, table_[size_t(prev_)].first) && Output(code);
        } else {
            ok = false; // a code the table cannot have yet
        }
        if (!ok) {
            error_ = true;
            return nullptr;
        }
        prev_ = code;
    }
    if (held_ < rowLength_) {
        std::fill(buffer_.begin() + ptrdiff_t(held_), buffer_.begin() + ptrdiff_t(rowLength_), uint8_t(0));
        held_ = rowLength_;
    }
    served_ = rowLength_;
    return buffer_.data();
}

Encoder::Encoder(Sink sink, void* context)
    : sink_(sink), context_(context), keys_(kHashSize, -1), codes_(kHashSize, 0)
{
    out_.reserve(254);
}

void Encoder::ClearHash()
{
    std::fill(keys_.begin(), keys_.end(), -1);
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
    if (prefix_ < 0) {
        if (count == 0)
            return;
        prefix_ = bytes[0];
        i = 1;
    }
    for (; i < count; ++i) {
        const int c = bytes[i];
        const int32_t key = (int32_t(c) << 12) + prefix_;
        int slot = (c << 4) ^ prefix_;
        if (keys_[size_t(slot)] == key) {
            prefix_ = codes_[size_t(slot)];
            continue;
        }
        bool found = false;
        if (keys_[size_t(slot)] >= 0) {
            const int step = slot == 0 ? 1 : kHashSize - slot;
            do {
                slot -= step;
                if (slot < 0)
                    slot += kHashSize;
                if (keys_[size_t(slot)] == key) {
                    prefix_ = codes_[size_t(slot)];
                    found = true;
                    break;
                }
            } while (keys_[size_t(slot)] > 0);
        }
        if (found)
            continue;
        Output(prefix_);
        prefix_ = c;
        if (nextFree_ >= 4094) {
            ClearHash();
            nextFree_ = kFirstFree;
            clearFlag_ = true;
            Output(kClear);
        } else {
            keys_[size_t(slot)] = key;
            codes_[size_t(slot)] = uint16_t(nextFree_++);
        }
    }
}

void Encoder::Finish()
{
    if (!started_)
        Output(kClear);
    started_ = true;
    if (prefix_ >= 0)
        Output(prefix_);
    prefix_ = -1;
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
