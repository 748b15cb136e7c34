// The "Creating AVI file..." window seen from the capture thread while it
// joins sound to the movie: captions, the bar and the time text go to the
// window thread as queued calls; Cancel is confirmed there with the
// "delete the capture?" question while the worker waits for the answer.
#pragma once

#include "AviInterleave.h"

#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace flickwell {

class CAviProgressDlg;

// The question asked when Cancel was pressed.
inline constexpr const char* kCancelDeletesCapture =
    "Cancel will delete the current capture.  Do you want to cancel and delete the capture?";

// Asks kCancelDeletesCapture (question icon, Yes and No, No the default) over
// `parent`; true for Yes. Window thread only.
bool AskCancelDeletesCapture(QWidget* parent);

// Made and destroyed on the window thread; the IInterleaveProgress calls may
// come from any thread. Abandon may be called from any thread.
class CInterleaveProgress : public IInterleaveProgress {
public:
    // `ask` runs on the window thread when Cancel was pressed and answers
    // whether to stop; by default it is AskCancelDeletesCapture over the window.
    explicit CInterleaveProgress(CAviProgressDlg* window, std::function<bool(QWidget*)> ask = {});
    ~CInterleaveProgress() override;
    CInterleaveProgress(const CInterleaveProgress&) = delete;
    CInterleaveProgress& operator=(const CInterleaveProgress&) = delete;

    void SetCaption(const std::string& caption) override;
    void SetProgress(int maximum, int position) override;
    void SetRemainingSeconds(int seconds) override;
    bool ConfirmCancel() override;
    void SetVisible(bool visible) override;

    // The window thread is about to wait for the worker (the take is being
    // thrown away): a question still open, and every later one, answers Yes
    // at once, so the worker never waits for a window that no longer listens.
    void Abandon();

    // Shared with queued calls that may outlive this object.
    struct Shared {
        std::mutex lock;
        std::condition_variable answered; // guarded by lock
        bool pending = false;             // a question is out; guarded by lock
        bool yes = false;                 // its answer; guarded by lock
        bool abandoned = false;           // guarded by lock
        std::atomic<bool> cancelPressed{false};
        // Set before any worker sees this, then only read on the window thread.
        std::function<bool(QWidget*)> ask;
    };

private:
    QPointer<CAviProgressDlg> window_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    QMetaObject::Connection pressed_;
};

} // namespace flickwell
