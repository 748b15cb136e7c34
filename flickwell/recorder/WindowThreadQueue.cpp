#include "WindowThreadQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <mutex>

namespace flickwell {

namespace {

struct CallQueue {
    std::mutex lock;
    std::deque<std::function<void()>> calls; // guarded by lock
};

CallQueue& Queue()
{
    static CallQueue queue;
    return queue;
}

// Window thread. The calls run, and are destroyed, outside the lock: a call
// may post again.
void RunPostedCalls()
{
    CallQueue& q = Queue();
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        calls.swap(q.calls);
    }
    for (auto& fn : calls)
        fn();
}

} // namespace

void PostToWindowThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    {
        CallQueue& q = Queue();
        std::lock_guard<std::mutex> hold(q.lock);
        q.calls.push_back(std::move(fn));
    }
    // One run per post: a run finds the queue empty when an earlier one
    // took its call, and none is lost when an application ends with runs
    // still queued and a new one starts.
    QMetaObject::invokeMethod(app, &RunPostedCalls, Qt::QueuedConnection);
}

} // namespace flickwell
