// Repairing an AVI file whose writing stopped part-way (the writer crashed,
// the power went, the disk filled): the data is cut after its last complete
// chunk, the index is rebuilt from the chunks and the header's sizes and
// lengths are set, so that the movie plays up to its last complete frame.
// The file is outside input: every size in it is checked against the bytes
// that are there before it is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace video {

// Random access to the bytes under repair, so that the repair also runs on
// memory. Reads and writes answer false when they cannot move every byte.
class RepairFile {
public:
    virtual ~RepairFile() = default;
    virtual int64_t Size() = 0;
    virtual bool Read(int64_t offset, void* data, size_t size) = 0;
    virtual bool Write(int64_t offset, const void* data, size_t size) = 0;
    virtual bool Truncate(int64_t size) = 0;
};

// A file in memory (tests, fuzzing).
class MemoryRepairFile : public RepairFile {
public:
    explicit MemoryRepairFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int64_t Size() override { return int64_t(bytes_.size()); }
    bool Read(int64_t offset, void* data, size_t size) override;
    bool Write(int64_t offset, const void* data, size_t size) override;
    bool Truncate(int64_t size) override;
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// What a look through an AVI file found.
struct AviScan {
    bool isAvi = false;     // starts as a RIFF AVI file with a header list
    bool complete = false;  // closed properly: nothing to repair
    bool multiRiff = false; // grew past its first RIFF (OpenDML, beyond 1 GB)
    int64_t videoFrames = 0; // complete video chunks (empty ones included)
    int64_t goodEnd = 0;     // end of the last complete chunk
    std::string error;       // why it is not a movie that can be repaired
};
AviScan ScanAvi(RepairFile& file);

struct AviRepairResult {
    bool ok = false;        // the file plays now (it may have been whole already)
    bool repaired = false;  // the file was changed
    int64_t frames = 0;     // video frames in the movie
    std::string error;      // why not, for the user
};

// Repairs in place a movie that never grew past its first RIFF; a longer one
// is refused with `error` (RepairAviFile copies it instead).
AviRepairResult RepairAvi(RepairFile& file);

// Repairs the file at `path`: in place, or for a movie past its first RIFF
// by copying its complete chunks into a new file that then replaces it
// (that needs room for a second copy).
AviRepairResult RepairAviFile(const std::filesystem::path& path);

} // namespace video
