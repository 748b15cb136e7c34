// Compresses frames on a thread of its own while the capture thread grabs
// the next ones: a short queue, so that a frame that takes long to compress
// (a key frame, a busy picture) or a slow write does not hold up the grabs
// that follow it.
//
// Threads: the capture thread hands frames over (Submit) and takes their
// samples back in order (Collect). The compressor belongs to the pipe's
// thread while anything is pending, to the capture thread otherwise. The
// queue lock (mutex_) guards each job's result and the quit flag; a job's
// frame is written only before it is queued and read by both threads.
#pragma once

#include "Compressors.h"
#include "Dib.h"
#include "FrameView.h"
#include "ScreenGrabber.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace flickwell {

class CCompressPipe {
public:
    // At most `depth` frames (at least 1) are handed over and not collected.
    CCompressPipe(video::Compressor& compressor, int depth);
    ~CCompressPipe();
    CCompressPipe(const CCompressPipe&) = delete;
    CCompressPipe& operator=(const CCompressPipe&) = delete;

    bool Pending() const { return !jobs_.empty(); }
    // No frame may be handed over before one is collected.
    bool Full() const { return jobs_.size() >= depth_; }
    // Hands `frame` over as frame `index`; `frame` gets a buffer of a frame
    // compressed before (or an empty one) in exchange, to grab into. The
    // pipe must not be full.
    void Submit(dib::Dib& frame, int64_t index);
    // The same for a grab still in the server's shared memory, which the
    // pipe holds (`frame` is left empty) until it is compressed and another
    // frame was handed over after it; the grabs it lets go are let go on
    // the caller's thread.
    void Submit(screen::SharedFrame& frame, int64_t index);

    enum class Ready { None, Frame, Failed };
    // The oldest frame handed over, once compressed: its index, and its
    // samples appended to `out`. With `wait` it waits for the compression;
    // None when nothing is pending, or (without `wait`) it is not done yet;
    // Failed, with the compressor's error, when it failed.
    Ready Collect(bool wait, int64_t& index, std::vector<video::Sample>& out);
    // The frame handed over last (empty before the first); it stays valid
    // until the next Submit.
    dib::FrameView LastFrame() const;

private:
    struct Job {
        dib::Dib dib;
        screen::SharedFrame shared; // the frame when it is a shared grab
        int64_t index = 0;
        std::vector<video::Sample> samples; // guarded by mutex_
        bool done = false, ok = true;       // guarded by mutex_
        dib::FrameView View() const { return shared.keep ? shared.view : dib::ViewOf(dib); }
    };
    void Queue(std::unique_ptr<Job> job);
    void Run();

    video::Compressor& compressor_;
    const size_t depth_;
    // The capture thread owns the queue's shape: it pushes and pops, the
    // pipe's thread only reads jobs that are not done yet, in order.
    std::deque<std::unique_ptr<Job>> jobs_;
    std::unique_ptr<Job> last_;          // the last frame, once collected (capture thread)
    std::vector<dib::Dib> spare_;        // buffers to hand back (capture thread)
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<Job*> work_;              // jobs not begun yet, in order; guarded by mutex_
    bool quit_ = false;                  // guarded by mutex_
    std::thread thread_;
};

} // namespace flickwell
