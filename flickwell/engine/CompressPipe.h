// Compresses one frame on a thread of its own while the capture thread grabs
// the next.
//
// Threads: the capture thread hands a frame over (Submit) and later takes the
// compressed samples back (Collect); one frame at a time. The compressor
// belongs to the pipe's thread from Submit until Collect, to the capture
// thread otherwise.
#pragma once

#include "Compressors.h"
#include "Dib.h"
#include "FrameView.h"
#include "ScreenGrabber.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace flickwell {

class CCompressPipe {
public:
    explicit CCompressPipe(video::Compressor& compressor);
    ~CCompressPipe();
    CCompressPipe(const CCompressPipe&) = delete;
    CCompressPipe& operator=(const CCompressPipe&) = delete;

    bool Pending() const { return pending_; }
    // Hands `frame` over as frame `index`; `frame` gets the buffer of the
    // frame before in exchange, to grab into. Nothing may be pending.
    void Submit(dib::Dib& frame, int64_t index);
    // The same for a grab still in the server's shared memory, which the
    // pipe holds (`frame` is left empty) until the next frame is handed
    // over; the grab it held before is let go here, on the caller's thread.
    void Submit(screen::SharedFrame& frame, int64_t index);
    // Waits for the frame handed over: its index and its samples, appended
    // to `out`. False, with the compressor's error, when it failed.
    bool Collect(int64_t& index, std::vector<video::Sample>& out);
    // The frame compressed last; nothing may be pending.
    dib::FrameView LastFrame() const { return JobView(); }

private:
    void Run();
    dib::FrameView JobView() const { return shared_.keep ? shared_.view : dib::ViewOf(job_); }

    video::Compressor& compressor_;
    bool pending_ = false; // capture thread only
    // Guarded by mutex_; job_ and index_ belong to the pipe's thread from
    // Submit until done_ is set.
    std::mutex mutex_;
    std::condition_variable cond_;
    dib::Dib job_;
    screen::SharedFrame shared_; // the job when it is a shared grab
    int64_t index_ = 0;
    std::vector<video::Sample> samples_;
    bool ready_ = false, done_ = false, ok_ = true, quit_ = false;
    std::thread thread_;
};

} // namespace flickwell
