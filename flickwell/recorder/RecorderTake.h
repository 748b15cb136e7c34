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
class CAviProgressDlg;
class CPreparedGrab;
class CInterleaveProgress;

// The hint that follows a saved movie, at most one a take: the codec tip,
// else the editor tip, each until the user asked not to see it again; only
// for the screen codec. Answers the "Preferences" bit of the tip, 0 for none.
int TakeTipFor(int32_t preferences, int32_t aviHandler);
QString TakeTipText(int tip);
// Told once when nothing on the desktop plays the saved movies.
QString NoPlayerText();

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
    float SetZoom(float factor) override;
    float ZoomUndo() override;
    void SetAudio(bool on) override;
    void ReloadClickSounds() override;
    void ReloadKeySound() override;
    // Later takes read `now`; a running recorder is handed it through the
    // apply-settings hook.
    void ApplySettings(CRecorderSettings& now) override;
    bool Statistics(TakeStatistics& out) const override;

    // How a running recorder takes over a new settings record.
    using ApplySettingsHook = std::function<void(CRecorder&, const CRecorderSettings&)>;
    void SetApplySettingsHook(ApplySettingsHook hook) { applySettings_ = std::move(hook); }

    // What the end of a take asks of the desktop and the user. `tip` shows a
    // hint and answers whether "don't show again" was ticked; `play` opens the
    // movie with the desktop's player and answers false when there is none;
    // `noPlayer` tells (once) that nothing plays the movies and answers
    // whether to stop playing them after saving. `recover` asks about a take
    // a crash left behind (RecorderTakeRecovery.cpp).
    enum class Recovery { Recover, Later, Delete };
    struct Prompts {
        std::function<bool(const QString& text)> tip;
        std::function<bool(const QString& path)> play;
        std::function<bool(const QString& text)> noPlayer;
        std::function<Recovery(const QString& text)> recover;
    };
    void SetPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    // The recorder of the running take; null when idle.
    CRecorder* Recorder() const { return recorder_.get(); }

    // The end of a take as the capture thread reports it (window thread).
    void OnRecorderFinished(int reason, const std::string& errors);

    // At start: tells of each take that a crash left in the take folder and
    // offers to recover it; a recovered take is named and saved as a take is.
    // Answers how many were saved.
    int OfferRecovery();

    // The grabber kept ready for takes (tests watch it).
    const std::shared_ptr<CPreparedGrab>& PreparedGrab() const { return prepared_; }

private:
    // How long after the window is made the first take's grabber is made
    // ready (the program's own start goes first).
    static constexpr int kPrepareDelayMs = 1000;
    bool StartTake();
    // Makes the next take's grabber ready while no take runs.
    void PrepareGrab();
    // The recorder's border window and its reports to the window thread.
    void WireRecorder(CRecorder& rec);
    // A finished movie waiting for its name: where it lies, how it moves to
    // the name, and what keeping or dropping it means when it is not saved.
    struct UnsavedMovie {
        std::filesystem::path temp;
        std::function<bool(const std::filesystem::path& to, std::string& error)> move;
        std::function<void()> keep, drop;
    };
    void NameAndSave(const UnsavedMovie& movie);
    void ShowTakeTip();

    CRecorderSettings* settings_;
    ApplySettingsHook applySettings_;
    Prompts prompts_;
    QWidget* window_;
    std::function<void(int)> onFinished_;
    std::function<void(const QString&)> say_;
    // "Creating AVI file..." for the sound steps at the end of a take; made
    // before the recorder so that it outlives the capture thread.
    std::unique_ptr<CAviProgressDlg> progressDlg_;
    std::unique_ptr<CInterleaveProgress> progress_;
    // Outlives each take's recorder: the next take borrows it ready.
    std::shared_ptr<CPreparedGrab> prepared_;
    std::unique_ptr<CRecorder> recorder_;
    bool finishing_ = false;
    bool noPlayerTold_ = false;
    NumberedNameMemory numbered_;
    // Cleared when this object goes, so a report still queued is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace flickwell
