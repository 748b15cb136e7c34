#include "WindowThreadQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>

namespace flickwell {

namespace {

// Window thread. The calls run, and are destroyed, outside the lock: a call
// may post again.
void RunPostedCalls();

// Lives on the window thread; its slot is called by name, so the queued call
// is made and freed inside Qt and carries nothing of ours across threads.
class CallRunner : public QObject {
    Q_OBJECT
public slots:
    void Run() { RunPostedCalls(); }
};

struct CallQueue {
    std::mutex lock;
    std::deque<std::function<void()>> calls; // guarded by lock
    std::unique_ptr<CallRunner> runner;       // guarded by lock; kept while the process lives
};

CallQueue& Queue()
{
    static CallQueue queue;
    return queue;
}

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

// Made with the application, on its thread: an object made on another
// thread and moved there would be handed over inside Qt as well.
static void MakeRunner()
{
    CallQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (!q.runner)
        q.runner = std::make_unique<CallRunner>();
}
Q_COREAPP_STARTUP_FUNCTION(MakeRunner)

void PostToWindowThread(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    CallRunner* runner = nullptr;
    {
        CallQueue& q = Queue();
        std::lock_guard<std::mutex> hold(q.lock);
        q.calls.push_back(std::move(fn));
        if (!q.runner) {
            q.runner = std::make_unique<CallRunner>();
            q.runner->moveToThread(app->thread());
        }
        runner = q.runner.get();
    }
    // One run per post: a run finds the queue empty when an earlier one
    // took its call, and none is lost when an application ends with runs
    // still queued and a new one starts.
    QMetaObject::invokeMethod(runner, "Run", Qt::QueuedConnection);
}

} // namespace flickwell

#include "WindowThreadQueue.moc"
