// Reading RIFF WAVE files: the format record and the blocks of the data
// chunk, read in order. Every size in the file is checked against the bytes
// that are really there before it is trusted.
#pragma once

#include "WaveFormat.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace video {

// One file, used by one thread at a time.
class WaveFileReader {
public:
    // Largest format record accepted (18 bytes plus extra bytes).
    static constexpr uint32_t kMaxFormatBytes = 18 + 0xFFFF;

    // False, with the reason in Error(), when the file is missing or is not a
    // wave file with a usable format and a data chunk.
    bool Open(const std::filesystem::path& path);
    // The same over any stream (which the reader then owns).
    bool Open(std::unique_ptr<std::istream> in);

    // The format record; a 16-byte record reads as one of 18 bytes whose
    // extra size is 0.
    const WaveFormat& Format() const { return format_; }
    // Size of the format chunk as the file gives it (at least 16).
    uint32_t FormatChunkSize() const { return formatChunkSize_; }
    // Whole blocks in the data chunk (a partial block at its end is left out).
    int64_t Blocks() const { return blocks_; }

    // Reads up to `count` blocks after those read before into `out`. False,
    // with `out` empty, at the end or on a read error (Error() then says).
    bool Read(int64_t count, std::vector<uint8_t>& out);

    const std::string& Error() const { return error_; }

    // What went wrong in the last Open or Read.
    enum class Fault { None, Open, NotWave, FormatSize, Format, NoData, Read };
    Fault LastFault() const { return fault_; }
    // The system's error number when the file could not be opened, else 0.
    int ErrorCode() const { return code_; }

private:
    bool Fail(Fault fault, std::string text);

    std::unique_ptr<std::istream> in_;
    WaveFormat format_;
    uint32_t formatChunkSize_ = 0;
    uint64_t dataOffset_ = 0;
    int64_t blocks_ = 0;
    int64_t nextBlock_ = 0;
    std::string error_;
    Fault fault_ = Fault::None;
    int code_ = 0;
};

} // namespace video
