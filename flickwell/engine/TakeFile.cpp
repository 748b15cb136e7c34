#include "TakeFile.h"

#include "AviRepair.h"
#include "AviWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace flickwell {

namespace {

// Room kept for the index: a frame takes 16 bytes of it. The reserve starts
// at 1 MiB and grows by as much whenever less than a quarter of it is left.
constexpr int64_t kReserveStep = 1 << 20;
constexpr int64_t kIndexBytesPerFrame = 16;
constexpr int64_t kFlushEveryMs = 1000;

} // namespace

CTakeLock::~CTakeLock()
{
    Release();
}

bool CTakeLock::Acquire(const std::filesystem::path& path)
{
    Release();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        Release();
        return false;
    }
    return true;
}

void CTakeLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_); // drops the lock
    fd_ = -1;
}

bool TakeFileInUse(const std::filesystem::path& path)
{
    CTakeLock probe;
    return !probe.Acquire(path) && std::filesystem::exists(path);
}

CTakeFile::CTakeFile(std::filesystem::path path) : path_(std::move(path))
{
    reservePath_ = path_;
    reservePath_ += ".reserve";
}

CTakeFile::~CTakeFile()
{
    Close();
}

bool CTakeFile::Open(const video::VideoStreamFormat& format, int rate, int scale)
{
    writer_ = std::make_unique<video::AviWriter>();
    writer_->SetFullHandler([this] { return MakeRoom(); });
    if (!writer_->Create(path_) || !writer_->AddVideo(format, rate, scale)) {
        error_ = writer_->Error();
        code_ = writer_->ErrorCode();
        writer_.reset();
        return false;
    }
    reserveFd_ = ::open(reservePath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    GrowReserve();
    syncFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (syncFd_ >= 0)
        syncer_ = std::thread([this] { SyncLoop(); });
    return true;
}

bool CTakeFile::Write(const video::Sample& s)
{
    if (!writer_)
        return false;
    if (!writer_->WriteVideo(s)) {
        error_ = writer_->Error();
        code_ = writer_->ErrorCode();
        diskFull_ = diskFull_ || writer_->DiskFull();
        return false;
    }
    frames_ = s.index + 1;
    return true;
}

void CTakeFile::Tick(int64_t nowMs)
{
    if (!writer_)
        return;
    if (lastFlushMs_ < 0)
        lastFlushMs_ = nowMs;
    if (nowMs - lastFlushMs_ < kFlushEveryMs)
        return;
    lastFlushMs_ = nowMs;
    if (!writer_->Flush()) {
        error_ = writer_->Error();
        code_ = writer_->ErrorCode();
        diskFull_ = diskFull_ || writer_->DiskFull();
        return;
    }
    {
        std::lock_guard lock(syncLock_);
        syncWanted_ = true;
    }
    syncCond_.notify_one();
    GrowReserve();
}

bool CTakeFile::MakeRoom()
{
    // The take ends at once; the reserve's room takes the rest of this
    // write, the last frames and the index.
    diskFull_ = true;
    if (reserveFd_ < 0)
        return false;
    DropReserve();
    return true;
}

void CTakeFile::GrowReserve()
{
    if (reserveFd_ < 0)
        return;
    const int64_t want = frames_ * kIndexBytesPerFrame + kReserveStep / 4;
    if (reserveSize_ >= want)
        return;
    const int64_t size = reserveSize_ + kReserveStep;
    if (::posix_fallocate(reserveFd_, 0, off_t(size)) == 0) {
        reserveSize_ = size;
        return;
    }
    // No room to keep: what is kept so far is for the index now.
    if (reserveSize_ == 0)
        DropReserve();
    else
        diskFull_ = true;
}

void CTakeFile::DropReserve()
{
    if (reserveFd_ < 0)
        return;
    ::close(reserveFd_);
    reserveFd_ = -1;
    reserveSize_ = 0;
    ::unlink(reservePath_.c_str());
}

bool CTakeFile::Close()
{
    if (!writer_) {
        DropReserve();
        StopSyncer();
        return true;
    }
    bool ok = writer_->Close();
    if (!ok) {
        error_ = writer_->Error();
        code_ = writer_->ErrorCode();
        diskFull_ = diskFull_ || writer_->DiskFull();
    }
    writer_.reset();
    DropReserve(); // its room is the index's now, or the repair's
    if (!ok) {
        // Whatever the file holds up to its last complete frame is the take.
        const video::AviRepairResult r = video::RepairAviFile(path_);
        if (!r.ok) {
            error_ += error_.empty() ? r.error : "\n" + r.error;
            StopSyncer();
            return false;
        }
        frames_ = r.frames;
    }
    if (syncFd_ >= 0)
        ::fdatasync(syncFd_);
    StopSyncer();
    return true;
}

void CTakeFile::StopSyncer()
{
    if (syncer_.joinable()) {
        {
            std::lock_guard lock(syncLock_);
            syncQuit_ = true;
        }
        syncCond_.notify_one();
        syncer_.join();
    }
    if (syncFd_ >= 0)
        ::close(syncFd_);
    syncFd_ = -1;
}

void CTakeFile::SyncLoop()
{
    std::unique_lock lock(syncLock_);
    for (;;) {
        syncCond_.wait(lock, [this] { return syncWanted_ || syncQuit_; });
        if (syncQuit_)
            return;
        syncWanted_ = false;
        lock.unlock();
        ::fdatasync(syncFd_);
        lock.lock();
    }
}

} // namespace flickwell
