/*
 * Compresses frames on one worker thread while the caller goes on submitting. Each job is owned by
 * jobs_ and lent to the worker through work_, and Collect hands results back in submission order.
 * The mutex guards work_, quit_ and a job's results, but not jobs_, last_ or spare_, so Submit,
 * Collect and LastFrame must be called from one thread.
 */
#include "CompressPipe.h"

#include <algorithm>
#include <utility>

namespace flickwell {

// The thread enters Run at once, so the members Run uses must be declared before thread_.
CCompressPipe::CCompressPipe(video::Compressor& compressor, int depth)
    : compressor_(compressor), depth_(size_t(std::max(1, depth))), thread_([this] { Run(); })
{
}

CCompressPipe::~CCompressPipe()
{
    {
        // Quitting takes precedence over queued work: the job in progress finishes, the rest are
        // dropped uncompressed.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cond_.notify_all();
    thread_.join();
}

void CCompressPipe::Submit(dib::Dib& frame, int64_t index)
{
    auto job = std::make_unique<Job>();
    job->dib = std::move(frame);
    job->index = index;
    Queue(std::move(job));
    frame = dib::Dib();
    // Queue may just have freed the last frame's buffer, so it can be reused here; otherwise the
    // caller gets an empty Dib.
    if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
}

void CCompressPipe::Submit(screen::SharedFrame& frame, int64_t index)
{
    auto job = std::make_unique<Job>();
    job->shared = std::exchange(frame, {});
    job->index = index;
    Queue(std::move(job));
}

void CCompressPipe::Queue(std::unique_ptr<Job> job)
{
    // The frame kept as the last one is the last no more.
    if (last_) {
        // At most depth_ + 1 buffers are kept, so a depth of 2 keeps three.
        if (!last_->dib.Empty() && spare_.size() <= depth_)
            spare_.push_back(std::move(last_->dib));
        last_.reset();
    }
    Job* raw = job.get();
    jobs_.push_back(std::move(job));
    {
        std::lock_guard lock(mutex_);
        work_.push_back(raw);
    }
    cond_.notify_all();
}

CCompressPipe::Ready CCompressPipe::Collect(bool wait, int64_t& index, std::vector<video::Sample>& out)
{
    if (jobs_.empty())
        return Ready::None;
    Job& job = *jobs_.front();
    bool ok = true;
    {
        std::unique_lock lock(mutex_);
        if (!job.done && !wait)
            return Ready::None;
        cond_.wait(lock, [&job] { return job.done; });
        ok = job.ok;
        for (auto& s : job.samples)
            out.push_back(std::move(s));
        job.samples.clear();
    }
    index = job.index;
    std::unique_ptr<Job> done = std::move(jobs_.front());
    jobs_.pop_front();
    // With nothing left in the queue, the finished job stays whole so that LastFrame still has
    // pixels to show.
    if (jobs_.empty())
        last_ = std::move(done);
    else if (!done->dib.Empty() && spare_.size() <= depth_)
        spare_.push_back(std::move(done->dib));
    return ok ? Ready::Frame : Ready::Failed;
}

dib::FrameView CCompressPipe::LastFrame() const
{
    if (!jobs_.empty())
        return jobs_.back()->View();
    return last_ ? last_->View() : dib::FrameView{};
}

void CCompressPipe::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return quit_ || !work_.empty(); });
        if (quit_)
            return;
        Job& job = *work_.front();
        work_.pop_front();
        // Unlocked so that compressing doesn't block the caller; the job stays alive because
        // Collect removes it only once done is set.
        lock.unlock();
        std::vector<video::Sample> samples;
        const bool ok = compressor_.Compress(job.View(), job.index, false, samples);
        lock.lock();
        job.samples = std::move(samples);
        job.ok = ok;
        job.done = true;
        cond_.notify_all();
    }
}

} // namespace flickwell
