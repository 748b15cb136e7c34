/*
 * Lets a worker thread drive a progress window it must not touch: display calls are posted to the
 * window thread with a guarded pointer and do nothing once the window has gone. Cancel travels the
 * other way, as a flag set by the window's signal and consumed by ConfirmCancel, which has the
 * question asked on the window thread and blocks until an answer or Abandon. The state of that
 * exchange is held by shared pointer, so late queued calls stay valid.
 */
#include "InterleaveProgress.h"

#include "AviProgressDlg.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "WindowThreadQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace flickwell {

bool AskCancelDeletesCapture(QWidget* parent)
{
    return ui::ShowMessage(parent, ProductInfo().recorderName, kCancelDeletesCapture, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

CInterleaveProgress::CInterleaveProgress(CAviProgressDlg* window, std::function<bool(QWidget*)> ask)
    : window_(window)
{
    shared_->ask = ask ? std::move(ask) : AskCancelDeletesCapture;
    if (!window)
        return;
    // The worker reads this flag instead of touching the window.
    std::weak_ptr<Shared> shared = shared_;
    // Takes over a Cancel that was pressed before the signal is connected.
    shared_->cancelPressed = window->Cancelled();
    pressed_ = QObject::connect(window, &CAviProgressDlg::cancelRequested, window, [shared] {
        if (const auto s = shared.lock())
            s->cancelPressed = true;
    });
}

CInterleaveProgress::~CInterleaveProgress()
{
    QObject::disconnect(pressed_);
    Abandon();
}

void CInterleaveProgress::SetCaption(const std::string& caption)
{
    PostToWindowThread([window = window_, text = QString::fromStdString(caption)] {
        if (window)
            window->setWindowTitle(text);
    });
}

void CInterleaveProgress::SetProgress(int maximum, int position)
{
    PostToWindowThread([window = window_, maximum, position] {
        if (window)
            window->SetProgress(maximum, position);
    });
}

void CInterleaveProgress::SetRemainingSeconds(int seconds)
{
    PostToWindowThread([window = window_, seconds] {
        if (window)
            window->SetRemainingSeconds(seconds);
    });
}

void CInterleaveProgress::SetVisible(bool visible)
{
    PostToWindowThread([window = window_, visible] {
        if (window)
            window->setVisible(visible);
    });
}

bool CInterleaveProgress::ConfirmCancel()
{
    Shared& s = *shared_;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.abandoned)
            return true;
    }
    // The exchange uses up the press, so one press gives one question; after a No, later calls
    // return false until Cancel is pressed again.
    if (!s.cancelPressed.exchange(false))
        return false;

    // Asked on the window thread; it runs even when the window is gone (and
    // then declines: without a window nobody asked to delete anything).
    auto question = [shared = shared_, window = window_] {
        bool yes = false;
        if (window) {
            yes = shared->ask(window.data());
            // The window is tested again because it can be destroyed while the question is open.
            if (window && !yes)
                window->ClearCancelled();
        }
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->yes = yes;
        shared->pending = false;
        shared->answered.notify_all();
    };
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.pending = true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // On the window thread the question runs directly: a posted one could not run while this
    // thread sits in the wait below.
    if (QThread::currentThread() == app->thread())
        question();
    else
        PostToWindowThread(std::move(question));

    std::unique_lock<std::mutex> hold(s.lock);
    s.answered.wait(hold, [&s] { return !s.pending || s.abandoned; });
    return s.abandoned || s.yes;
}

void CInterleaveProgress::Abandon()
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->abandoned = true;
    shared_->answered.notify_all();
}

} // namespace flickwell
