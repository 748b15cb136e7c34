// Waiting between the window thread and the take's workers: an auto-reset
// event that wakes one waiter per Set, built on a mutex and a condition
// variable. Any thread may call any method.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace flickwell {

class CAutoResetEvent {
public:
    void Set()
    {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        cond_.notify_one();
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    // Waits until set and clears the signal.
    void Wait()
    {
        std::unique_lock lock(mutex_);
        cond_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
    }
    // True when set within `ms` (the signal is then cleared); false on timeout.
    bool WaitFor(long long ms)
    {
        std::unique_lock lock(mutex_);
        if (!cond_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return signalled_; }))
            return false;
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool signalled_ = false;
};

} // namespace flickwell
