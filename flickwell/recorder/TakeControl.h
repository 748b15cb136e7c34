// The main window's view of the take: what state it is in and the four take
// commands. The recorder of a take fills this in; until then the window runs
// with a stand-in that records nothing and says so.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

namespace flickwell {

class CRecorderSettings;

enum class TakeState { Idle, Selecting, Recording, Paused, Finishing };

// What the status area shows of a running take.
struct TakeStatistics {
    int64_t framesWritten = 0, framesDropped = 0;
    double captureRate = 0.0;          // frames a second achieved so far
    int captureWidth = 0, captureHeight = 0;
    int movieWidth = 0, movieHeight = 0;
    int bitsPerPixel = 24;
    int rate = 5, scale = 1;           // the movie's frames per second = rate / scale
    uint32_t handler = 0;              // the compressor's code
    bool live = false;
};

class ITakeControl {
public:
    virtual ~ITakeControl() = default;
    virtual TakeState State() const = 0;
    // Record or resume; Pause; Stop (the take is saved); Delete (discarded).
    // Each reports the end of the take through CMainFrame::OnTakeFinished.
    virtual void Record() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Delete() = 0;
    // False while recording is not part of the program; the window then tells
    // the user instead of starting a take.
    virtual bool CanRecord() const = 0;

    // During a take: the settings record changed; zoom the capture region to
    // a screen rectangle (the new zoom factor, 0 when refused); show or hide
    // the region border.
    virtual void SettingsChanged() {}
    virtual float ZoomTo(const QRect& /*rect*/) { return 0.0f; }
    virtual void ShowBorder(bool /*show*/) {}
    // During a take: a new zoom factor (capture size over movie size; the
    // factor when accepted, 0 when refused); back to the region before the
    // last zoom (the factor now, 0 without a take).
    virtual float SetZoom(float /*factor*/) { return 0.0f; }
    virtual float ZoomUndo() { return 0.0f; }
    // During a take: the Effects menu's sound switches.
    virtual void SetAudio(bool /*on*/) {}
    virtual void ReloadClickSounds() {}
    virtual void ReloadKeySound() {}
    // The window's settings record was replaced by `now` (OK in an option
    // sheet); a running take goes on with it. The replaced record stays
    // alive until the take has finished.
    virtual void ApplySettings(CRecorderSettings& now) { (void)now; }
    // During a take: its figures so far; false without a take.
    virtual bool Statistics(TakeStatistics& out) const
    {
        (void)out;
        return false;
    }
};

// The stand-in: always idle.
class CNoTakeControl : public ITakeControl {
public:
    TakeState State() const override { return TakeState::Idle; }
    void Record() override {}
    void Pause() override {}
    void Stop() override {}
    void Delete() override {}
    bool CanRecord() const override { return false; }
};

inline bool TakeExists(TakeState s)
{
    return s == TakeState::Recording || s == TakeState::Paused;
}

// The system-wide hot keys of the recorder. Supplied by the screen layer;
// without one the recorder runs without hot keys.
class IHotKeys {
public:
    virtual ~IHotKeys() = default;
    // modifiers: 1 Alt, 2 Control, 4 Shift; virtualKey as the hot-key code
    // gives it. False when the key cannot be had (another client holds it).
    virtual bool Register(int id, int modifiers, int virtualKey) = 0;
    virtual void Unregister(int id) = 0;
};

} // namespace flickwell
