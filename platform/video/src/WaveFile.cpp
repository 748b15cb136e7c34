/*
 * Walks the chunks of a RIFF WAVE stream to find the format record and the place and length of the
 * sound, then hands that sound out in whole blocks. Opening a path ends in opening a stream, which
 * resets the reader's state and must succeed before Read gives anything. The position is kept as a
 * data offset and a next block, and each read seeks from them, so it does not matter where the
 * stream was left.
 */
#include "WaveFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace video {

namespace {

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Id(const uint8_t* p, const char (&id)[5])
{
    return std::equal(p, p + 4, id);
}

// The stream's length in bytes.
uint64_t StreamSize(std::istream& in)
{
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.clear();
    return end > 0 ? uint64_t(end) : 0;
}

bool ReadAt(std::istream& in, uint64_t offset, uint8_t* out, size_t size)
{
    // An earlier short read leaves the stream's fail bit set, and the seek would then do nothing,
    // so the flags go first.
    in.clear();
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(out), std::streamsize(size));
    return size_t(in.gcount()) == size;
}

} // namespace

// Dropping the stream and the block count makes a later Read return false; the constant result
// lets callers return the call itself.
bool WaveFileReader::Fail(Fault fault, std::string text)
{
    fault_ = fault;
    error_ = std::move(text);
    in_.reset();
    blocks_ = 0;
    return false;
}

bool WaveFileReader::Open(const std::filesystem::path& path)
{
    errno = 0;
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        // Saved before the message is built, since that may change errno.
        const int code = errno;
        Fail(Fault::Open, "Cannot open " + path.string());
        code_ = code;
        return false;
    }
    return Open(std::move(file));
}

bool WaveFileReader::Open(std::unique_ptr<std::istream> in)
{
    in_ = std::move(in);
    error_.clear();
    fault_ = Fault::None;
    code_ = 0;
    format_ = WaveFormat();
    formatChunkSize_ = 0;
    dataOffset_ = 0;
    blocks_ = nextBlock_ = 0;
    if (!in_)
        return Fail(Fault::Open, "No file to read");
    const uint64_t fileSize = StreamSize(*in_);
    uint8_t head[12];
    if (fileSize < sizeof head || !ReadAt(*in_, 0, head, sizeof head) || !Id(head, "RIFF") || !Id(head + 8, "WAVE"))
        return Fail(Fault::NotWave, "Not a wave file");

    // The RIFF size is often wrong in files whose writer stopped early; the
    // chunks are walked up to the real end of the file instead.
    bool haveFormat = false, haveData = false;
    uint64_t dataBytes = 0;
    uint64_t at = sizeof head;
    while (at + 8 <= fileSize && !(haveFormat && haveData)) {
        uint8_t chunk[8];
        if (!ReadAt(*in_, at, chunk, sizeof chunk))
            return Fail(Fault::Read, "Cannot read the wave file");
        const uint64_t size = Le32(chunk + 4);
        const uint64_t body = at + 8;
        // The loop condition puts `body` at or before the end of the file, so the subtraction
        // cannot wrap.
        const uint64_t present = std::min<uint64_t>(size, fileSize - body);
        if (Id(chunk, "fmt ") && !haveFormat) {
            if (size < 16 || present < size)
                return Fail(Fault::FormatSize, "The wave format record is too short");
            // Extra bytes are counted in 16 bits, so nothing past this limit can belong to the
            // record.
            const uint32_t used = uint32_t(std::min<uint64_t>(size, kMaxFormatBytes));
            std::vector<uint8_t> bytes(used);
            if (!ReadAt(*in_, body, bytes.data(), bytes.size()))
                return Fail(Fault::Read, "Cannot read the wave file");
            const auto f = WaveFormat::FromBytes(bytes.data(), bytes.size());
            if (!f)
                return Fail(Fault::Format, "The wave format record is damaged");
            format_ = *f;
            formatChunkSize_ = uint32_t(size);
            haveFormat = true;
        } else if (Id(chunk, "data") && !haveData) {
            // A data chunk that claims more than the file holds keeps what is there.
            dataOffset_ = body;
            dataBytes = present;
            haveData = true;
        }
        // Chunks are padded to even length: after a body of 5 bytes the next chunk starts 6 bytes
        // on. The 64-bit sum cannot wrap on a 32-bit size.
        at = body + size + (size & 1);
    }
    if (!haveFormat)
        return Fail(Fault::FormatSize, "The wave file has no format record");
    if (!haveData)
        return Fail(Fault::NoData, "The wave file has no data");
    if (format_.blockAlign == 0)
        return Fail(Fault::Format, "The wave format has no block size");
    // 1001 bytes in blocks of 4 give 250 blocks; the odd byte is dropped.
    blocks_ = int64_t(dataBytes / format_.blockAlign);
    return true;
}

bool WaveFileReader::Read(int64_t count, std::vector<uint8_t>& out)
{
    out.clear();
    if (!in_ || count <= 0 || nextBlock_ >= blocks_)
        return false;
    const int64_t n = std::min(count, blocks_ - nextBlock_);
    const uint64_t bytes = uint64_t(n) * format_.blockAlign;
    out.resize(size_t(bytes));
    if (!ReadAt(*in_, dataOffset_ + uint64_t(nextBlock_) * format_.blockAlign, out.data(), out.size())) {
        out.clear();
        // Fail is not used here: the stream and the position stay, so the same blocks can be asked
        // for again.
        fault_ = Fault::Read;
        error_ = "Cannot read the wave file";
        return false;
    }
    nextBlock_ += n;
    return true;
}

} // namespace video
