// The temporary movie of a take on disk: written so that a crash or a power
// cut loses at most the last second, marked in use while its take lives, and
// finished into a playable movie even when the disk fills up.
//
// Threads: CTakeFile belongs to the capture thread, which calls every
// member; a thread of its own only syncs the file to the disk when asked.
// CTakeLock belongs to its owner's thread; TakeFileInUse may run anywhere.
#pragma once

#include "Compressors.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace video {
class AviWriter;
}

namespace flickwell {

// Says "this take's file is in use" for as long as it lives, to a later
// start of the program looking for takes to recover (a lock the system
// drops when the process ends, however it ends).
class CTakeLock {
public:
    CTakeLock() = default;
    ~CTakeLock();
    CTakeLock(const CTakeLock&) = delete;
    CTakeLock& operator=(const CTakeLock&) = delete;
    // False when the file cannot be opened or another holds the lock.
    bool Acquire(const std::filesystem::path& path);
    void Release();

private:
    int fd_ = -1;
};

// Whether a live take holds the file's lock.
bool TakeFileInUse(const std::filesystem::path& path);

// The text shown when a take ended because the disk filled up.
inline constexpr const char* kDiskFullText =
    "The disk holding the temporary folder is full, so the take was ended.\n"
    "The movie keeps everything recorded until then.";

class CTakeFile {
public:
    // `path` is the take's empty temporary file.
    explicit CTakeFile(std::filesystem::path path);
    // Finishes the movie when Close was not called.
    ~CTakeFile();
    CTakeFile(const CTakeFile&) = delete;
    CTakeFile& operator=(const CTakeFile&) = delete;

    // Makes the movie with its video stream, before the first frame. False
    // with the text for the user in Error().
    bool Open(const video::VideoStreamFormat& format, int rate, int scale);
    bool IsOpen() const { return writer_ != nullptr; }
    // False when the sample did not reach the file; DiskFull() then tells
    // whether the disk is full.
    bool Write(const video::Sample& s);
    // Called once a frame: about once a second hands what was written to
    // the system and has it synced to the disk, and keeps the room the index
    // will need.
    void Tick(int64_t nowMs);
    // The disk filled up: the take must end now. The room kept for the
    // index is then free for it.
    bool DiskFull() const { return diskFull_; }
    // Finishes the movie. A file that lost a write is cut after its last
    // complete frame and indexed again. False with Error() when no playable
    // movie could be made.
    bool Close();

    const std::string& Error() const { return error_; }
    int ErrorCode() const { return code_; }
    int64_t FramesWritten() const { return frames_; }

    // The room kept beside the movie for its index, in bytes.
    int64_t ReserveBytes() const { return reserveSize_; }

private:
    bool MakeRoom();
    void GrowReserve();
    void DropReserve();
    void StopSyncer();
    void SyncLoop();

    const std::filesystem::path path_;
    std::filesystem::path reservePath_;
    std::unique_ptr<video::AviWriter> writer_;
    int reserveFd_ = -1;
    int64_t reserveSize_ = 0;
    int64_t frames_ = 0;
    int64_t lastFlushMs_ = -1;
    bool diskFull_ = false;
    std::string error_;
    int code_ = 0;

    // The syncing thread. Guarded by syncLock_: syncWanted_, syncQuit_.
    int syncFd_ = -1; // read-only, set before the thread starts
    std::mutex syncLock_;
    std::condition_variable syncCond_;
    bool syncWanted_ = false, syncQuit_ = false;
    std::thread syncer_;
};

} // namespace flickwell
