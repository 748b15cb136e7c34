#include "CompressPipe.h"

namespace flickwell {

CCompressPipe::CCompressPipe(video::Compressor& compressor)
    : compressor_(compressor), thread_([this] { Run(); })
{
}

CCompressPipe::~CCompressPipe()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cond_.notify_all();
    thread_.join();
}

void CCompressPipe::Submit(dib::Dib& frame, int64_t index)
{
    screen::SharedFrame before;
    {
        std::lock_guard lock(mutex_);
        std::swap(job_, frame);
        std::swap(shared_, before);
        index_ = index;
        ready_ = true;
        done_ = false;
    }
    pending_ = true;
    cond_.notify_all();
}

void CCompressPipe::Submit(screen::SharedFrame& frame, int64_t index)
{
    screen::SharedFrame before = std::move(frame);
    frame = {};
    {
        std::lock_guard lock(mutex_);
        std::swap(shared_, before);
        index_ = index;
        ready_ = true;
        done_ = false;
    }
    pending_ = true;
    cond_.notify_all();
}

bool CCompressPipe::Collect(int64_t& index, std::vector<video::Sample>& out)
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [this] { return done_; });
    pending_ = false;
    index = index_;
    for (auto& s : samples_)
        out.push_back(std::move(s));
    samples_.clear();
    return ok_;
}

void CCompressPipe::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return ready_ || quit_; });
        if (quit_)
            return;
        ready_ = false;
        lock.unlock();
        std::vector<video::Sample> samples;
        const bool ok = compressor_.Compress(JobView(), index_, false, samples);
        lock.lock();
        samples_ = std::move(samples);
        ok_ = ok;
        done_ = true;
        cond_.notify_all();
    }
}

} // namespace flickwell
