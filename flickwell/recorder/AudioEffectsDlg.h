// "Audio", a page of the Effects Settings sheet: the mouse-button and key
// sounds a take mixes into its sound track, and their volumes.
#pragma once

#include "OptionSheet.h"

#include <array>

class QLineEdit;
class QSlider;
class QToolButton;

namespace flickwell {

class CAudioEffectsDlg : public COptionPage {
    Q_OBJECT
public:
    CAudioEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    // 0 button down, 1 button up, 2 key down.
    QLineEdit* SoundBox(int which) const { return sounds_[size_t(which)].path; }
    QToolButton* BrowseButton(int which) const { return sounds_[size_t(which)].browse; }
    QToolButton* PlayButton(int which) const { return sounds_[size_t(which)].play; }
    QSlider* ClickVolume() const { return clickVolume_; }
    QSlider* KeyVolume() const { return keyVolume_; }

private:
    void Browse(QLineEdit* box);
    // Plays the sound named in `box` and returns when it has sounded.
    void Play(QLineEdit* box);

    struct Sound {
        QLineEdit* path = nullptr;
        QToolButton *browse = nullptr, *play = nullptr;
    };
    std::array<Sound, 3> sounds_;
    QSlider *clickVolume_, *keyVolume_;
};

} // namespace flickwell
