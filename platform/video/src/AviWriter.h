// Writing AVI files: a video stream of frames (compressed samples or
// uncompressed DIB rows) and optionally a sound stream, in the order the
// caller writes them. Files grow past 1 GB as OpenDML (AVI 2.0) files with
// their extended index, so they stay readable at any size.
#pragma once

#include "Compressors.h"
#include "WaveFormat.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace video {

// One file, used by one thread at a time.
class AviWriter {
public:
    // Called on the writing thread when a write finds the disk full; answers
    // true when it made room, and the write is tried once more.
    using FullHandler = std::function<bool()>;

    AviWriter();
    // Finishes the file when Close was not called.
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or empties) the file. Streams are added next, then written.
    bool Create(const std::filesystem::path& path);

    // The video stream, at rate / scale frames a second; before the first
    // write. Answers false for a second video stream or a zero rate.
    bool AddVideo(const VideoStreamFormat& format, int rate, int scale);
    // The sound stream; before the first write.
    bool AddAudio(const WaveFormat& format);

    // The sample of frame `index`; indices must grow. Indices skipped since
    // the last write stay as empty frames (players repeat the frame before).
    bool WriteVideo(int64_t index, const uint8_t* data, size_t size, bool keyFrame);
    bool WriteVideo(const Sample& s) { return WriteVideo(s.index, s.data.data(), s.data.size(), s.keyFrame); }
    // Whole blocks of sound, after those written before.
    bool WriteAudio(const uint8_t* data, size_t size);

    // Hands everything written so far to the system, so that a crash of
    // this process loses nothing written before. False when the file failed.
    bool Flush();
    void SetFullHandler(FullHandler handler);

    // Writes the indexes and closes the file; false when anything failed.
    // After a failure of the file itself (a write that did not reach the
    // disk) no index is written: the file is closed as it is, for repair.
    bool Close();
    // Whether the last failure was a full disk (or quota, or size limit).
    bool DiskFull() const;

    // The reason of the last failure, for the user.
    const std::string& Error() const;
    // The system's error number behind it (an errno value), or 0.
    int ErrorCode() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace video
