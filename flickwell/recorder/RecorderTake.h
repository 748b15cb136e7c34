// The main window's take control over a real recorder: Record, Pause, Stop
// and Delete reach the recorder; the end of a take comes back from the
// capture thread as a queued call, after which the movie is named, moved and
// played. Everything here runs on the window thread.
#pragma once

#include "Recorder.h"
#include "TakeControl.h"
#include "TakeNaming.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace flickwell {

class CRecorderSettings;

class CRecorderTake : public ITakeControl {
public:
    // `settings` and `window` outlive this object; `onFinished` is the main
    // window's take-finished handler, called after the movie was dealt with.
    // `say` shows a message to the user the way the window does.
    CRecorderTake(CRecorderSettings& settings, QWidget* window, std::function<void(int reason)> onFinished,
                  std::function<void(const QString&)> say);
    ~CRecorderTake() override;

    TakeState State() const override;
    void Record() override;
    void Pause() override;
    void Stop() override;
    void Delete() override;
    bool CanRecord() const override { return true; }
    void SettingsChanged() override;
    float ZoomTo(const QRect& rect) override;
    void ShowBorder(bool show) override;
    CRecorder* Recorder() const { return recorder_.get(); }

    // The end of a take as the capture thread reports it (window thread).
    void OnRecorderFinished(int reason, const std::string& errors);

private:
    bool StartTake();
    // The recorder's border window and its reports to the window thread.
    void WireRecorder(CRecorder& rec);
    void NameAndSave();

    CRecorderSettings& settings_;
    QWidget* window_;
    std::function<void(int)> onFinished_;
    std::function<void(const QString&)> say_;
    std::unique_ptr<CRecorder> recorder_;
    bool finishing_ = false;
    NumberedNameMemory numbered_;
    // Cleared when this object goes, so a report still queued is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace flickwell
