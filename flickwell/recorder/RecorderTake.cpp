#include "RecorderTake.h"

#include "AviProgressDlg.h"
#include "InterleaveProgress.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"
#include "ShellHelpers.h"

#include "VirtualScreen.h"
#include "XConnection.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace flickwell {

namespace {
const QString kCaption = QStringLiteral("Flickwell");
}

CRecorderTake::CRecorderTake(CRecorderSettings& settings, QWidget* window, std::function<void(int)> onFinished,
                             std::function<void(const QString&)> say)
    : settings_(&settings), window_(window), onFinished_(std::move(onFinished)), say_(std::move(say))
{
    prompts_.play = [](const QString& path) { return OpenAddress(QUrl::fromLocalFile(path).toString()); };
}

CRecorderTake::~CRecorderTake()
{
    *alive_ = false;
    // A take still asking whether to cancel must not wait for a window that
    // is going away while the recorder joins its thread.
    if (progress_)
        progress_->Abandon();
    recorder_.reset();
}

TakeState CRecorderTake::State() const
{
    if (!recorder_)
        return TakeState::Idle;
    if (finishing_ || recorder_->Finished())
        return TakeState::Finishing;
    switch (recorder_->State()) {
    case kRecRecording: return TakeState::Recording;
    case kRecPaused: return TakeState::Paused;
    default: return TakeState::Finishing;
    }
}

void CRecorderTake::Record()
{
    if (recorder_) {
        if (State() == TakeState::Paused)
            recorder_->Resume();
        return;
    }
    StartTake();
}

bool CRecorderTake::StartTake()
{
    const CRecorderSettings& st = *settings_;
    int left = st.captureLeft, top = st.captureTop, right = st.captureRight, bottom = st.captureBottom;
    if (st.VideoInput == 0 || (st.VideoInput == 3 && st.VideoUseStartPt)) {
        if (st.VideoInput == 0) {
            const auto conn = screen::Connection::Open();
            if (!conn) {
                say_("Unable to open the display.");
                return false;
            }
            const screen::Rect r = screen::GetVirtualScreen(*conn).Bounds();
            left = r.left, top = r.top, right = r.right, bottom = r.bottom;
        } else {
            left = st.VideoRectX, top = st.VideoRectY;
            right = left + st.VideoRectWidth, bottom = top + st.VideoRectHeight;
        }
    }
    const std::weak_ptr<bool> alive = alive_;
    QPointer<QWidget> window = window_;
    auto handler = [this, alive, window](int reason, const std::string& errors) {
        // Capture thread: only post.
        if (!window)
            return;
        QMetaObject::invokeMethod(
            window.data(),
            [this, alive, reason, errors] {
                const auto a = alive.lock();
                if (a && *a)
                    OnRecorderFinished(reason, errors);
            },
            Qt::QueuedConnection);
    };
    const registry::Key* key = nullptr;
    if (auto* frame = qobject_cast<CMainFrame*>(window_))
        key = frame->SettingsKey();
    RecorderSetup setup = RecorderSetup::FromSettings(st, key);
    settings_->AviHandler = int32_t(setup.handler); // the compressor the take really uses
    auto rec = std::make_unique<CRecorder>(std::move(setup), handler);
    // Sound: levels go to the meter, messages of the audio thread to the window.
    RecorderAudioSetup audio = RecorderAudioSetup::FromSettings(st);
    if (auto* frame = qobject_cast<CMainFrame*>(window_))
        audio.onLevel = [frame](int peak, int fullScale) { frame->PostLevel(peak, fullScale); };
    audio.say = [this, alive, window](const std::string& text) {
        if (!window)
            return;
        QMetaObject::invokeMethod(
            window.data(),
            [this, alive, text] {
                const auto a = alive.lock();
                if (a && *a)
                    say_(QString::fromStdString(text));
            },
            Qt::QueuedConnection);
    };
    if (window_) {
        if (!progressDlg_) {
            progressDlg_ = std::make_unique<CAviProgressDlg>(window_);
            progress_ = std::make_unique<CInterleaveProgress>(progressDlg_.get());
        }
        audio.progress = progress_.get();
    }
    rec->SetAudioSetup(std::move(audio));
    WireRecorder(*rec);
    if (!rec->Start(left, top, right, bottom)) {
        say_(QString::fromStdString(rec->StartError()));
        return false;
    }
    finishing_ = false;
    recorder_ = std::move(rec);
    return true;
}

void CRecorderTake::Pause()
{
    if (recorder_)
        recorder_->Pause();
}

void CRecorderTake::Stop()
{
    if (recorder_)
        recorder_->Stop();
}

void CRecorderTake::Delete()
{
    if (recorder_)
        recorder_->Delete();
}

void CRecorderTake::OnRecorderFinished(int reason, const std::string& errors)
{
    if (!recorder_)
        return;
    finishing_ = true;
    if (!errors.empty())
        say_(QString::fromStdString(errors));
    if (reason == kTakeOk && recorder_->FrameWritten() && recorder_->State() != kRecDeleted)
        NameAndSave();
    recorder_.reset();
    finishing_ = false;
    if (onFinished_)
        onFinished_(reason);
}

void CRecorderTake::NameAndSave()
{
    CRecorderSettings& st = *settings_;
    QString path;
    switch (st.VideoFileNaming) {
    case 0: {
        const QString folder = QFileInfo(QString::fromStdString(st.FileSaveAsMru.MostRecent())).absolutePath();
        QFileDialog dlg(window_, "Save Movie File As", st.FileSaveAsMru.MostRecent().empty() ? QString() : folder,
                        "AVI Files (*.avi)");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix("avi");
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            path = dlg.selectedFiles().front();
            st.FileSaveAsMru.Add(path.toStdString());
        }
        break;
    }
    case 1: {
        path = QString::fromStdString(FixedName(st.VideoFileOutputDir, st.VideoFixedFileName).string());
        if (QFileInfo::exists(path) &&
            ui::ShowMessage(window_, kCaption, QString("%1 already exists.\nDo you want to replace it?").arg(path),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
                QMessageBox::Yes)
            path.clear();
        break;
    }
    case 2:
        path = QString::fromStdString(
            NumberedName(st.VideoFileOutputDir, st.VideoAutoFilePrefix, ".avi", numbered_).string());
        break;
    default:
        return;
    }

    bool saved = false;
    while (!path.isEmpty()) {
        std::string error;
        if (recorder_->SaveAs(path.toStdString(), error)) {
            saved = true;
            break;
        }
        const QString text = QString("Unable to save file: %1.\r\n\r\nMedia Player or some other application may have "
                                     "this file open.\r\nPlease close any application using this file, then hit "
                                     "Retry.")
                                 .arg(path) +
                             "\r\n\r\n" + QString::fromStdString(error);
        if (ui::ShowMessage(window_, kCaption, text, QMessageBox::Warning, QMessageBox::Retry | QMessageBox::Cancel) !=
            QMessageBox::Retry)
            break;
    }
    if (!saved) {
        // The recording is the user's: it goes only when they say so.
        const QString temp = QString::fromStdString(recorder_->TempPath().string());
        if (ui::ShowMessage(window_, kCaption,
                            QString("The movie was not saved. Delete the recording?\n\nNo keeps it as %1").arg(temp),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
            recorder_->KeepTempFile();
        return;
    }
    if (st.VideoAutoPlay && !(prompts_.play && prompts_.play(path)))
        say_("Unable to launch media player");
    ShowTakeTip();
}

void CRecorderTake::ApplySettings(CRecorderSettings& now)
{
    settings_ = &now;
    SettingsChanged();
    if (recorder_ && applySettings_)
        applySettings_(*recorder_, now);
}

bool CRecorderTake::Statistics(TakeStatistics& out) const
{
    if (!recorder_)
        return false;
    const CRecorder& r = *recorder_;
    const auto setup = r.Setup();
    const RegionRect region = r.Region();
    out.framesWritten = r.FramesGrabbed();
    out.framesDropped = r.FramesDropped();
    out.captureRate = r.MeasuredRate();
    out.captureWidth = region.width;
    out.captureHeight = region.height;
    out.movieWidth = r.OutputWidth();
    out.movieHeight = r.OutputHeight();
    out.bitsPerPixel = 24;
    out.rate = setup->rate;
    out.scale = setup->scale;
    out.handler = setup->handler;
    out.live = settings_->Output == 1;
    return true;
}

int TakeTipFor(int32_t preferences, int32_t aviHandler)
{
    // The screen codec's code, "qvsc", as it is stored.
    constexpr uint32_t kScreenCodec = 'q' | 'v' << 8 | 's' << 16 | uint32_t('c') << 24;
    if (aviHandler != 0 && uint32_t(aviHandler) != kScreenCodec)
        return 0;
    if (!(preferences & kPrefCodecTipShown))
        return kPrefCodecTipShown;
    if (!(preferences & kPrefEditorTipShown))
        return kPrefEditorTipShown;
    return 0;
}

QString TakeTipText(int tip)
{
    if (tip == kPrefCodecTipShown)
        return "Your current settings use the 'Orlenby Screen Capture Codec' (QVSC).  This video codec provides "
               "lossless encoding of typical screen content with exceptional quality, compression and speed.\r\n\r\n"
               "WARNING: any codec used to create a movie must also be present on the system where the movie is "
               "played.  See the help file for more information about distributing movies encoded with the QVSC "
               "video codec.";
    const CProductInfo& info = ProductInfo();
    return QString("To create longer presentations, capture short clips with %1 and then join them using %2.\r\n\r\n"
                   "Capture your original content at the highest quality by using the QVSC lossless video codec and "
                   "uncompressed PCM audio.  Use %3 to create your final presentation from these high quality clips, "
                   "choosing the quality and codec settings appropriate for your target audience.")
        .arg(info.recorderName, info.editorName, info.editorName);
}

void CRecorderTake::ShowTakeTip()
{
    CRecorderSettings& st = *settings_;
    const int tip = TakeTipFor(st.Preferences, st.AviHandler);
    if (tip && prompts_.tip && prompts_.tip(TakeTipText(tip)))
        st.SetPreference(tip, true);
}

void CMainFrame::InstallRecorder()
{
    auto take = std::make_unique<CRecorderTake>(*settings_, this, [this](int reason) { OnTakeFinished(reason); },
                                                [this](const QString& text) { Say(text); });
    CRecorderTake::Prompts prompts;
    prompts.tip = [this](const QString& text) { return ShowTip(text); };
    prompts.play = [](const QString& path) { return OpenAddress(QUrl::fromLocalFile(path).toString()); };
    take->SetPrompts(std::move(prompts));
    SetTakeControl(std::move(take));
}

} // namespace flickwell
