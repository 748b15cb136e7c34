/*
 * Shows and edits the part of the recorder settings that governs AVI output. The constructor loads
 * the controls from st_, and OnSetActive enables them according to the output kind and the two
 * mode boxes. The slots for auto configuration, time-lapse and the setup dialogs write to st_ at
 * once, while the typed rates, the interleaving choices and the device wait for OnKillActive,
 * which checks them first. After a change of codec or mode, Describe rebuilds the summary from
 * st_, so st_ must be updated before it is called.
 */
#include "AviOptionsDlg.h"

#include "AudioFormatDlg.h"
#include "AviOut.h"
#include "CompressorSpeed.h"
#include "Compressors.h"
#include "LiveOptionsDlg.h"
#include "RecorderSettings.h"
#include "RecorderTake.h"
#include "TimeLapseDlg.h"
#include "VideoCompressionDlg.h"
#include "WaveInDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

// The AudioDeviceID that means no particular device; listed devices count from 0.
constexpr int32_t kDefaultDevice = -1;
// Takes capture their frames at 24 bits.
constexpr int kCaptureBits = 24;

// The automatic configuration's compression: the screen codec with its defaults.
void AutomaticValues(CRecorderSettings& st)
{
    st.AviFR.SetDefault();
    st.AviPB.SetDefault();
    st.AviHandler = 0;
    st.AviQuality = -1;
    st.AviKeyframeRate = 80;
    st.AviDataRate = 0;
}

// 0 stands for the compressor the takes choose for their frames.
uint32_t ShownHandler(int32_t handler)
{
    return handler ? uint32_t(handler) : DefaultHandlerForDepth(kCaptureBits);
}

} // namespace

QString AviDescription(const CRecorderSettings& st)
{
    QString video = "Unknown";
    // When no compressor opens for the handler, the summary keeps "Unknown".
    if (auto c = video::Compressor::Open(ShownHandler(st.AviHandler)))
        video = QString::fromStdString(c->Info().description);
    return "Video Codec:\t" + video + "\r\n" + AudioCodecDescription(st.AviAudioFmt);
}

CAviOptionsDlg::CAviOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("AVI", record, host, parent)
{
    auto* videoGroup = new QGroupBox("Video", this);
    auto* vg = new QGridLayout(videoGroup);
    auto_ = new QCheckBox("Auto Configure", videoGroup);
    auto_->setObjectName("AviAutoConfig");
    videoSetup_ = new QPushButton("&Video Setup...", videoGroup);
    rate_ = new QLineEdit(videoGroup);
    rate_->setObjectName("AviFRRate");
    rate_->setMaximumWidth(90);
    perSecond_ = new QLabel("frames/sec", videoGroup);
    timeLapse_ = new QCheckBox("Time-lapse capture", videoGroup);
    timeLapse_->setObjectName("AviTimeLapse");
    timeLapseSetup_ = new QPushButton("&Time-lapse Setup...", videoGroup);
    vg->addWidget(auto_, 0, 0, 1, 2);
    vg->addWidget(videoSetup_, 0, 2);
    vg->addWidget(rate_, 1, 0);
    vg->addWidget(perSecond_, 1, 1);
    vg->addWidget(timeLapse_, 2, 0, 1, 2);
    vg->addWidget(timeLapseSetup_, 2, 2);

    auto* audioGroup = new QGroupBox("Audio", this);
    auto* ag = new QGridLayout(audioGroup);
    audioSetup_ = new QPushButton("&Audio Setup...", audioGroup);
    interleave_ = new QCheckBox("&Interleave audio every", audioGroup);
    interleave_->setObjectName("Interleave");
    interleaveRate_ = new QLineEdit(audioGroup);
    interleaveRate_->setObjectName("InterleaveRate");
    interleaveRate_->setMaximumWidth(60);
    frames_ = new QRadioButton("Frames", audioGroup);
    frames_->setObjectName("InterleaveByFrames");
    seconds_ = new QRadioButton("Seconds", audioGroup);
    devices_ = new QComboBox(audioGroup);
    devices_->setObjectName("AudioDeviceID");
    auto* deviceLabel = new QLabel("Audio Capture Device:", audioGroup);
    deviceLabel->setBuddy(devices_);
    ag->addWidget(audioSetup_, 0, 0);
    ag->addWidget(interleave_, 1, 0);
    ag->addWidget(interleaveRate_, 1, 1);
    ag->addWidget(frames_, 1, 2);
    ag->addWidget(seconds_, 1, 3);
    ag->addWidget(deviceLabel, 2, 0);
    ag->addWidget(devices_, 2, 1, 1, 3);

    auto* descGroup = new QGroupBox("Description:", this);
    auto* dg = new QVBoxLayout(descGroup);
    description_ = new QPlainTextEdit(descGroup);
    description_->setReadOnly(true);
    description_->setMaximumHeight(72);
    description_->setTabStopDistance(description_->fontMetrics().horizontalAdvance("Audio Format: "));
    dg->addWidget(description_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(videoGroup);
    layout->addWidget(audioGroup);
    layout->addWidget(descGroup);
    layout->addStretch(1);

    // Step by step as the record says: time-lapse, interleaving, then the modes.
    timeLapse_->setChecked(st_.AviTimeLapse != 0);
    (st_.InterleaveByFrames ? frames_ : seconds_)->setChecked(true);
    // OnKillActive refuses a rate below 1 while interleaving is ticked, so a stored 0 is raised to
    // 1 before it is shown.
    if (st_.InterleaveRate == 0)
        st_.InterleaveRate = 1;
    interleave_->setChecked(st_.Interleave != 0);
    interleaveRate_->setText(QString::number(st_.InterleaveRate));
    auto_->setChecked(st_.AviAutoConfig != 0);

    const std::vector<std::string> names = audio::WaveInDevices();
    // A stored device that is no longer in the list falls back to the first one: with two devices,
    // 3 becomes 0, while -1 is kept as the default choice.
    if (st_.AudioDeviceID != kDefaultDevice && (st_.AudioDeviceID < 0 || size_t(st_.AudioDeviceID) >= names.size()))
        st_.AudioDeviceID = 0;
    devices_->addItem("Use default recording device", kDefaultDevice);
    for (size_t i = 0; i < names.size(); ++i)
        devices_->addItem(QString::fromStdString(names[i]), int(i));
    // With no devices at all, an ID of 0 is not found and findData gives -1; max then selects
    // entry 0, the default device.
    devices_->setCurrentIndex(std::max(0, devices_->findData(st_.AudioDeviceID)));

    // Under auto configuration the rate is recorded as 0, which no typed rate can equal, so
    // switching to a manual rate later gets measured.
    measured_ = {st_.AviHandler, st_.AviAutoConfig ? 0 : st_.AviFR.rate};
    // Unlike toggled, clicked is not sent by setChecked, so only the user's own clicks reach these
    // slots, some of which overwrite settings.
    connect(auto_, &QCheckBox::clicked, this, &CAviOptionsDlg::OnAutoConfig);
    connect(timeLapse_, &QCheckBox::clicked, this, &CAviOptionsDlg::OnTimeLapse);
    connect(timeLapseSetup_, &QPushButton::clicked, this, &CAviOptionsDlg::OnTimeLapseSetup);
    connect(videoSetup_, &QPushButton::clicked, this, &CAviOptionsDlg::OnVideoSetup);
    connect(audioSetup_, &QPushButton::clicked, this, &CAviOptionsDlg::OnAudioSetup);
    connect(interleave_, &QCheckBox::clicked, this, &CAviOptionsDlg::OnInterleave);
    OnSetActive();
    WatchControls();
}

void CAviOptionsDlg::OnSetActive()
{
    // The page applies only when Output is 0; for other values its controls are switched off.
    const bool file = st_.Output == 0;
    for (QWidget* w : {static_cast<QWidget*>(description_), static_cast<QWidget*>(auto_),
                       static_cast<QWidget*>(timeLapse_), static_cast<QWidget*>(audioSetup_),
                       static_cast<QWidget*>(videoSetup_), static_cast<QWidget*>(rate_),
                       static_cast<QWidget*>(timeLapseSetup_), static_cast<QWidget*>(interleave_),
                       static_cast<QWidget*>(interleaveRate_), static_cast<QWidget*>(frames_),
                       static_cast<QWidget*>(seconds_), static_cast<QWidget*>(devices_)})
        w->setEnabled(file);
    // The loop above has enabled everything, and these two calls then narrow that down. They must
    // come after it, since OnInterleave reads whether its box is enabled. In the other branch they
    // are left out because ApplyModes would enable controls again.
    if (file) {
        OnInterleave();
        ApplyModes();
    } else {
        ShowRate();
    }
    Describe();
}

void CAviOptionsDlg::ApplyModes()
{
    // Auto configuration wins over time-lapse: with both ticked, all four controls below are off.
    // With time-lapse alone, the rate box is off and its setup button is on.
    const bool automatic = auto_->isChecked();
    const bool lapse = timeLapse_->isChecked();
    videoSetup_->setEnabled(!automatic);
    timeLapse_->setEnabled(!automatic);
    rate_->setEnabled(!automatic && !lapse);
    timeLapseSetup_->setEnabled(!automatic && lapse);
    ShowRate();
}

void CAviOptionsDlg::ShowRate()
{
    // Replaces the box's text with the stored rate, including anything typed that OnKillActive has
    // not stored yet.
    rate_->setText(auto_->isChecked() ? QString("Auto") : QString::fromStdString(st_.AviFR.ToText()));
}

void CAviOptionsDlg::OnInterleave()
{
    const bool on = interleave_->isChecked() && interleave_->isEnabled();
    interleaveRate_->setEnabled(on);
    frames_->setEnabled(on);
    seconds_->setEnabled(on);
}

void CAviOptionsDlg::Describe()
{
    description_->setPlainText(AviDescription(st_).replace("\r\n", "\n"));
}

void CAviOptionsDlg::CheckSpeed()
{
    const std::pair<int64_t, int64_t> choice{st_.AviHandler, st_.AviFR.rate};
    // Skipped when the host offers no measurement, when handler and rate equal the last measured
    // pair, or when the rate is not a whole number of frames per second (scale other than 1).
    if (!host_.compressorSpeed || choice == measured_ || st_.AviFR.scale != 1)
        return;
    // Only the latest pair is remembered, so going from one choice to another and back measures
    // the first one again.
    measured_ = choice;
    int width = 0, height = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double keeps = host_.compressorSpeed(st_, width, height);
    QApplication::restoreOverrideCursor();
    // This name stands in the warning when no compressor opens for the handler.
    QString name = "Full Frames (Uncompressed)";
    if (auto c = video::Compressor::Open(ShownHandler(st_.AviHandler)))
        name = QString::fromStdString(c->Info().description);
    const std::string warning = CompressorSpeedWarning(name.toStdString(), width, height, keeps, st_.AviFR.rate);
    if (!warning.empty())
        Ask(QString::fromStdString(warning), QMessageBox::Warning);
}

void CAviOptionsDlg::OnAutoConfig()
{
    // Runs for ticking and unticking alike, so manual setup starts from the automatic values.
    AutomaticValues(st_);
    ApplyModes();
    Describe();
}

void CAviOptionsDlg::OnTimeLapse()
{
    // Ticking puts both capture and playback rates at their defaults; unticking leaves them as
    // they are until OnKillActive stores the typed rate.
    if (timeLapse_->isChecked()) {
        st_.AviFR.SetDefault();
        st_.AviPB.SetDefault();
    }
    ApplyModes();
    Describe();
}

void CAviOptionsDlg::OnTimeLapseSetup()
{
    CTimeLapseDlg dialog(st_.AviFR, st_.AviPB, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Capture and playback rates are taken over as a pair, and only after OK, so a cancelled
    // dialog changes neither.
    st_.AviFR = dialog.Capture();
    st_.AviPB = dialog.Playback();
    ShowRate();
    emit Modified();
}

void CAviOptionsDlg::OnVideoSetup()
{
    if (!host_.key) {
        Ask("Unable to invoke compression setup");
        return;
    }
    // The compressors are asked about a 160 x 120 corner of the screen at the
    // depth the takes capture.
    const CompressionSample sample{160, 120, kCaptureBits};
    // The dialog gets the resolved handler instead of 0. After OK the record holds whatever
    // handler the dialog returns, so the "choose for me" value 0 may be replaced by a concrete
    // one.
    const VideoCompressionRecord record{ShownHandler(st_.AviHandler), st_.AviQuality, st_.AviKeyframeRate,
                                        st_.AviDataRate};
    CVideoCompressionDlg dialog(record, sample, *host_.key, this);
    if (dialog.exec() == QDialog::Accepted) {
        const VideoCompressionRecord& r = dialog.Record();
        st_.AviHandler = int32_t(r.handler);
        st_.AviQuality = r.quality;
        st_.AviKeyframeRate = r.keyFrameEvery;
        st_.AviDataRate = r.dataRate;
        emit Modified();
    }
    Describe();
}

void CAviOptionsDlg::OnAudioSetup()
{
    if (RunAudioSetup(this, st_.AviAudioFmt))
        emit Modified();
    Describe();
}

bool CAviOptionsDlg::OnKillActive()
{
    // Both numbers are checked before anything is stored, so a refused page leaves the settings as
    // they were. The interleave rate matters only while its box is ticked.
    const int interleaveRate = WholeNumber(interleaveRate_->text());
    if (interleave_->isChecked() && interleaveRate <= 0)
        return Refuse(interleaveRate_, "Interleave rate must be greater than 0");

    int rate = 0;
    // In the automatic and time-lapse modes `rate` stays 0, which tells the code below that there
    // is no typed rate to store.
    if (!auto_->isChecked() && !timeLapse_->isChecked()) {
        rate = LeadingNumber(rate_->text());
        if (rate <= 0)
            return Refuse(rate_, kFrameRateRefusal);
    }
    st_.AviTimeLapse = timeLapse_->isChecked() ? 1 : 0;
    if (auto_->isChecked()) {
        st_.AviAutoConfig = 1;
        // Applied again here because the box may have been ticked since the page opened, with no
        // click to run OnAutoConfig.
        AutomaticValues(st_);
    } else {
        // A typed 15 makes both capture and playback 15 frames per second. In time-lapse mode the
        // pair chosen in its dialog is kept.
        if (rate > 0) {
            st_.AviFR.Set(rate, 1, 1);
            st_.AviPB.Set(rate, 1, 1);
        }
        st_.AviAutoConfig = 0;
    }

    // Must follow the assignments above, because the measurement reads handler and rate from st_.
    if (!auto_->isChecked() && !timeLapse_->isChecked())
        CheckSpeed();

    const uint32_t handler = uint32_t(st_.AviHandler);
    // The tests run left to right, so the tip appears only when all the others hold. The
    // preference is set only if the tip returns true; otherwise the tip can come up again next
    // time.
    if (st_.VideoFileType == 0 && (handler == 0 || handler == video::kScreenCodec) &&
        !st_.Preference(kPrefCodecTipShown) && host_.tip && host_.tip(TakeTipText(kPrefCodecTipShown)))
        st_.SetPreference(kPrefCodecTipShown, true);

    st_.AudioDeviceID = devices_->currentData().toInt();
    st_.Interleave = interleave_->isChecked() ? 1 : 0;
    // With interleaving off the old rate is kept, ready for when it is ticked again.
    if (interleave_->isChecked())
        st_.InterleaveRate = interleaveRate;
    st_.InterleaveByFrames = frames_->isChecked() ? 1 : 0;
    return true;
}

} // namespace flickwell
