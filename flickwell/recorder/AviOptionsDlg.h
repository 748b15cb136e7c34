// "AVI", a page of the Preferences sheet: frame rate and time-lapse mode, the
// video compressor and the sound format (through their own dialogs), audio
// interleaving and the recording device, with a summary of both codecs.
#pragma once

#include <utility>

#include "OptionSheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace flickwell {

// The summary the page shows: video codec, audio codec and audio format.
QString AviDescription(const CRecorderSettings& st);

class CAviOptionsDlg : public COptionPage {
    Q_OBJECT
public:
    CAviOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    void OnSetActive() override;
    bool OnKillActive() override;

    QCheckBox* AutoConfigBox() const { return auto_; }
    QCheckBox* TimeLapseBox() const { return timeLapse_; }
    QLineEdit* RateBox() const { return rate_; }
    QPushButton* VideoSetupButton() const { return videoSetup_; }
    QPushButton* TimeLapseButton() const { return timeLapseSetup_; }
    QPushButton* AudioSetupButton() const { return audioSetup_; }
    QCheckBox* InterleaveBox() const { return interleave_; }
    QLineEdit* InterleaveRateBox() const { return interleaveRate_; }
    QRadioButton* FramesChoice() const { return frames_; }
    QComboBox* DeviceList() const { return devices_; }
    QPlainTextEdit* Description() const { return description_; }

public slots:
    void OnAutoConfig();
    void OnTimeLapse();
    void OnTimeLapseSetup();
    void OnVideoSetup();
    void OnAudioSetup();

private:
    // "Auto Configure" and "Time-lapse capture" decide which rate controls work.
    void ApplyModes();
    void ShowRate();
    void OnInterleave();
    void Describe();
    // Tells when the compression chosen cannot keep the rate typed on this
    // screen; once for each new choice.
    void CheckSpeed();

    QCheckBox *auto_, *timeLapse_, *interleave_;
    QLineEdit *rate_, *interleaveRate_;
    QPushButton *videoSetup_, *timeLapseSetup_, *audioSetup_;
    QRadioButton *frames_, *seconds_;
    QComboBox* devices_;
    QPlainTextEdit* description_;
    QLabel* perSecond_;
    // The choice measured last (handler, rate): the one the page started
    // with counts as known.
    std::pair<int64_t, int64_t> measured_;
};

} // namespace flickwell
