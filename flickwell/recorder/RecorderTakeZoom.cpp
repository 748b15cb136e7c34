// The take's side of zooming, the region border and settings handed to a
// running take; and the capture thread's reports, carried to the window
// thread.

#include "RecorderTake.h"

#include "MainFrame.h"
#include "RecorderSettings.h"
#include "RegionBorderWnd.h"
#include "WindowThreadQueue.h"

#include <QPointer>

namespace flickwell {

namespace {

// Runs work on the window thread while the take lives. A copy of everything
// it needs: the capture thread may call it while the take is being torn down.
struct WindowPost {
    QPointer<QWidget> window;
    std::weak_ptr<bool> alive;
    void operator()(std::function<void()> fn) const
    {
        PostToWindowThread([window = window, alive = alive, fn = std::move(fn)] {
            const auto a = alive.lock();
            if (window && a && *a)
                fn();
        });
    }
};

} // namespace

void CRecorderTake::WireRecorder(CRecorder& rec)
{
    CRecorder* r = &rec;
    CVideoFocusWnd::DragSink drag;
    drag.begin = [r](QPoint p) { r->BeginDrag(p.x(), p.y()); };
    drag.move = [r](QPoint p) { r->DragTo(p.x(), p.y()); };
    drag.end = [r](QPoint p) { r->EndDrag(p.x(), p.y()); };
    rec.SetBorder(std::make_shared<CRegionBorderWnd>(std::move(drag)));

    const WindowPost post{window_, alive_};
    RecorderReports reports;
    // Once when capturing begins the title and icons change; afterwards only
    // the status area repaints.
    reports.status = [this, post](bool captureBegins) {
        post([this, captureBegins] {
            if (auto* frame = qobject_cast<CMainFrame*>(window_))
                frame->UpdateTitle(captureBegins);
        });
    };
    reports.enginePaused = [this, post] {
        post([this] {
            if (auto* frame = qobject_cast<CMainFrame*>(window_))
                frame->OnAutoPaused();
        });
    };
    // The window thread owns the settings record: the measured rate is
    // stored here, never by the capture thread.
    reports.rateTested = [this, post](const RateTestResult& result) {
        post([this, result] {
            settings_->AviFR.Set(result.rate, result.scale, 1);
            settings_->AviPB = settings_->AviFR;
            if (!result.warning.empty())
                say_(QString::fromStdString(result.warning));
        });
    };
    reports.highlight = [this, post](const HighlightReport& h) {
        post([this, h] {
            if (auto* frame = qobject_cast<CMainFrame*>(window_))
                frame->OnAutoHighlightReport(h.show, QRect(h.rect.left, h.rect.top, h.rect.width, h.rect.height),
                                             h.topLevel);
        });
    };
    rec.SetReports(std::move(reports));
}

void CRecorderTake::SettingsChanged()
{
    if (!recorder_) {
        PrepareGrab(); // the next take's area may have changed
        return;
    }
    recorder_->ApplySettings(RecorderSetup::FromSettings(*settings_));
    recorder_->ApplyAudioSettings(RecorderAudioSetup::FromSettings(*settings_));
}

float CRecorderTake::ZoomTo(const QRect& rect)
{
    if (!recorder_)
        return 0.0f;
    return recorder_->ZoomToRect(RegionRect{rect.left(), rect.top(), rect.width(), rect.height()});
}

void CRecorderTake::ShowBorder(bool show)
{
    if (recorder_)
        recorder_->ShowBorder(show);
}

float CRecorderTake::SetZoom(float factor)
{
    return recorder_ && recorder_->SetZoom(factor) ? factor : 0.0f;
}

float CRecorderTake::ZoomUndo()
{
    return recorder_ ? recorder_->ZoomUndo() : 0.0f;
}

void CRecorderTake::SetAudio(bool on)
{
    if (recorder_)
        recorder_->SetAudio(on);
}

void CRecorderTake::ReloadClickSounds()
{
    if (recorder_)
        recorder_->ReloadClickSounds();
}

void CRecorderTake::ReloadKeySound()
{
    if (recorder_)
        recorder_->ReloadKeySound();
}

} // namespace flickwell
