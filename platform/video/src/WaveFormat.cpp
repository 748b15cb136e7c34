/*
 * Converts the sound format record to and from little-endian bytes, and a four-character code to
 * text. Values are put together and taken apart byte by byte, so the host's byte order and struct
 * padding do not matter. Bytes and FromBytes go through the fields in the same order and have to
 * change together.
 */
#include "WaveFormat.h"

#include "FourCC.h"

#include <algorithm>

namespace video {

std::string FourCCText(uint32_t code)
{
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char c = char((code >> (8 * i)) & 0xFF);
        // Bytes from 0x80 up fail one of the two tests whether char is signed or not.
        if (c >= 0x20 && c < 0x7F)
            s[size_t(i)] = c;
    }
    return s;
}

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

uint32_t Get16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Get32(const uint8_t* p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

} // namespace

std::vector<uint8_t> WaveFormat::Bytes() const
{
    std::vector<uint8_t> v;
    v.reserve(18 + extra.size());
    Put16(v, formatTag);
    Put16(v, channels);
    Put32(v, samplesPerSec);
    Put32(v, avgBytesPerSec);
    Put16(v, blockAlign);
    Put16(v, bitsPerSample);
    Put16(v, uint32_t(extra.size() & 0xFFFF));
    v.insert(v.end(), extra.begin(), extra.begin() + std::min<size_t>(extra.size(), 0xFFFF));
    return v;
}

std::optional<WaveFormat> WaveFormat::FromBytes(const uint8_t* data, size_t size)
{
    if (!data || size < 16)
        return std::nullopt;
    WaveFormat f;
    f.formatTag = uint16_t(Get16(data));
    f.channels = uint16_t(Get16(data + 2));
    f.samplesPerSec = Get32(data + 4);
    f.avgBytesPerSec = Get32(data + 8);
    f.blockAlign = uint16_t(Get16(data + 12));
    f.bitsPerSample = uint16_t(Get16(data + 14));
    if (size >= 18) {
        const size_t extraSize = Get16(data + 16);
        // `size` is at least 18 here, so the subtraction cannot wrap; 20 bytes that claim 4 extra
        // ones are refused.
        if (extraSize > size - 18)
            return std::nullopt;
        f.extra.assign(data + 18, data + 18 + extraSize);
    }
    return f;
}

WaveFormat WaveFormat::Pcm(uint32_t samplesPerSec, uint16_t channels, uint16_t bitsPerSample)
{
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    // Sample bits round up to whole bytes: 12-bit stereo gives 2 * 2 = 4 bytes a block.
    f.blockAlign = uint16_t(channels * ((bitsPerSample + 7) / 8));
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

} // namespace video
