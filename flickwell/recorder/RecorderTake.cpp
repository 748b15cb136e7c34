/*
 * Turns the recorder's settings into a running take and its end into a saved movie. Record builds
 * a CRecorder, wires its reports and keeps it in recorder_, whose presence is what marks a take as
 * running. The end arrives on the capture thread, is posted to the window thread and reaches
 * OnRecorderFinished, which names and moves the movie, then lets the recorder go and prepares the
 * next grabber. The alive_ flag guards posted work against a take object that is already gone.
 * InstallRecorder connects all this to the main window.
 */
#include "RecorderTake.h"

#include "AviProgressDlg.h"
#include "InterleaveProgress.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "PreparedGrab.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"
#include "Shell.h"
#include "ShellHelpers.h"
#include "WindowThreadQueue.h"

#include "VirtualScreen.h"
#include "XConnection.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <climits>

namespace flickwell {

namespace {
// Boxes are captioned with the recorder's name, as every box of the program is.
QString Caption()
{
    return ProductInfo().recorderName;
}
}

CRecorderTake::CRecorderTake(CRecorderSettings& settings, QWidget* window, std::function<void(int)> onFinished,
                             std::function<void(const QString&)> say)
    : settings_(&settings), window_(window), onFinished_(std::move(onFinished)), say_(std::move(say)),
      prepared_(std::make_shared<CPreparedGrab>())
{
    // Default player, used until SetPrompts replaces the whole set of prompts.
    prompts_.play = [](const QString& path) { return OpenAddress(QUrl::fromLocalFile(path).toString()); };
    // Once the window is up and idle, the first take's grabber is made ready.
    if (window_) {
        const std::weak_ptr<bool> alive = alive_;
        // window_ as the timer's context drops the call if the window goes first; the weak flag
        // covers this object going before the window.
        QTimer::singleShot(kPrepareDelayMs, window_, [this, alive] {
            if (const auto a = alive.lock(); a && *a)
                PrepareGrab();
        });
    }
}

// Works out the expected size only, since the position is not needed here. INT_MAX in both
// directions stands for the whole screen, and it also remains when no region has been chosen yet,
// that is when right is not beyond left or bottom not beyond top.
void CRecorderTake::PrepareGrab()
{
    if (recorder_)
        return;
    const CRecorderSettings& st = *settings_;
    // The area the next take is expected to grab: the whole screen, the
    // fixed region, or the size of the region chosen last.
    int w = INT_MAX, h = INT_MAX;
    if (st.VideoInput == 3) {
        w = st.VideoRectWidth, h = st.VideoRectHeight;
    } else if (st.VideoInput != 0 && st.captureRight > st.captureLeft && st.captureBottom > st.captureTop) {
        // Right and bottom are exclusive: left 100 and right 740 give a width of 640.
        w = st.captureRight - st.captureLeft, h = st.captureBottom - st.captureTop;
    }
    prepared_->Prepare(std::string(), w, h, st.RoundFrameSize != 0, st.QuickCapture != 0);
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

// A recorder that has ended stays in recorder_ until its report has been handled, so a non-null
// recorder_ alone does not mean that capture is going on.
TakeState CRecorderTake::State() const
{
    if (!recorder_)
        return TakeState::Idle;
    // Tested before the recorder's own state, so that the time spent in the naming dialogs, when
    // finishing_ is set, also counts as finishing.
    if (finishing_ || recorder_->Finished())
        return TakeState::Finishing;
    switch (recorder_->State()) {
    case kRecRecording: return TakeState::Recording;
    case kRecPaused: return TakeState::Paused;
    default: return TakeState::Finishing;
    }
}

// Also serves as Resume. In any state but Paused an existing recorder makes this a no-op, so a
// second take cannot start while the last one is still being named.
void CRecorderTake::Record()
{
    if (recorder_) {
        if (State() == TakeState::Paused)
            recorder_->Resume();
        return;
    }
    StartTake();
}

// Settles the rectangle, builds the recorder with its callbacks and starts it. recorder_ is
// assigned only after Start succeeds, so each failure path leaves the object idle with the message
// already shown.
bool CRecorderTake::StartTake()
{
    const CRecorderSettings& st = *settings_;
    int left = st.captureLeft, top = st.captureTop, right = st.captureRight, bottom = st.captureBottom;
    // Input 0 takes the bounds of the whole virtual screen, and input 3 with a start point takes
    // the fixed rectangle, for example X 100 and width 640 give right 740. Otherwise the capture
    // rectangle stored in the settings stands, which includes input 3 without a start point.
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
    // Callbacks running on other threads hold weak references and check them only once back on the
    // window thread, where the destructor clears the flag; checking earlier could let the object
    // go between the check and the call.
    const std::weak_ptr<bool> alive = alive_;
    QPointer<QWidget> window = window_;
    auto handler = [this, alive, window](int reason, const std::string& errors) {
        // Capture thread: only post.
        PostToWindowThread([this, alive, window, reason, errors] {
            const auto a = alive.lock();
            if (window && a && *a)
                OnRecorderFinished(reason, errors);
        });
    };
    const registry::Key* key = nullptr;
    if (auto* frame = qobject_cast<CMainFrame*>(window_))
        key = frame->SettingsKey();
    RecorderSetup setup = RecorderSetup::FromSettings(st, key);
    // Must be read before setup is moved into the recorder below. ShowTakeTip later uses this
    // value to decide whether the codec tips apply.
    settings_->AviHandler = int32_t(setup.handler); // the compressor the take really uses
    auto rec = std::make_unique<CRecorder>(std::move(setup), handler);
    rec->SetPreparedGrab(prepared_);
    // Sound: levels go to the meter, messages of the audio thread to the window.
    RecorderAudioSetup audio = RecorderAudioSetup::FromSettings(st);
    if (auto* frame = qobject_cast<CMainFrame*>(window_))
        audio.onLevel = [frame](int peak, int fullScale) { frame->PostLevel(peak, fullScale); };
    audio.say = [this, alive, window](const std::string& text) {
        PostToWindowThread([this, alive, window, text] {
            const auto a = alive.lock();
            if (window && a && *a)
                say_(QString::fromStdString(text));
        });
    };
    if (window_) {
        // Made for the first take and reused by later ones; the audio setup borrows only a raw
        // pointer, so both objects have to outlive the recorder.
        if (!progressDlg_) {
            progressDlg_ = std::make_unique<CAviProgressDlg>(window_);
            progress_ = std::make_unique<CInterleaveProgress>(progressDlg_.get());
        }
        audio.progress = progress_.get();
    }
    rec->SetAudioSetup(std::move(audio));
    WireRecorder(*rec);
    // Sound, border and reports are all handed over before this call, as the capture may report as
    // soon as it runs. On failure the local recorder is destroyed on return, after its error text
    // has been copied out.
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

// Only asks the recorder to end. recorder_ stays set until the queued report reaches
// OnRecorderFinished.
void CRecorderTake::Stop()
{
    if (recorder_)
        recorder_->Stop();
}

// Ends the take like Stop, but the recorder's state then reads kRecDeleted, which makes
// OnRecorderFinished skip naming and saving.
void CRecorderTake::Delete()
{
    if (recorder_)
        recorder_->Delete();
}

// Has three outcomes: a finished movie is named and saved, a take with frames but no finished
// movie is kept for recovery, and a deleted or empty one is left to the recorder to clean up. The
// recorder must live until this is settled because the temporary movie is its own.
void CRecorderTake::OnRecorderFinished(int reason, const std::string& errors)
{
    if (!recorder_)
        return;
    // The message boxes and dialogs below run their own event loops, so the window can ask for
    // State() in the middle of this method.
    finishing_ = true;
    if (!errors.empty())
        say_(QString::fromStdString(errors));
    // A take that a failure ended still keeps what it recorded.
    const bool kept = recorder_->State() != kRecDeleted;
    if (kept && recorder_->MovieReady()) {
        // The raw pointer in these lambdas is good only because NameAndSave finishes before
        // recorder_ is reset below.
        CRecorder* rec = recorder_.get();
        UnsavedMovie movie;
        movie.temp = rec->TempPath();
        movie.move = [rec](const std::filesystem::path& to, std::string& e) { return rec->SaveAs(to, e); };
        movie.keep = [rec] { rec->KeepTempFile(); };
        movie.drop = [] {}; // the recorder removes its temporary movie
        NameAndSave(movie);
    } else if (kept && recorder_->FrameWritten()) {
        // The path is copied as text because the message is shown after the recorder has been told
        // to leave the file alone.
        const QString temp = QString::fromStdString(recorder_->TempPath().string());
        recorder_->KeepTempFile();
        say_(QString("The recording could not be finished. It was kept as %1 and will be offered for recovery "
                     "at the next start.")
                 .arg(temp));
    }
    // Has to come before PrepareGrab, which returns at once while a recorder exists. The finished
    // handler runs last, so it finds the object idle and may start a new take.
    recorder_.reset();
    finishing_ = false;
    // The grabber came back with the take's end; a screen that changed size
    // meanwhile gets it made anew.
    PrepareGrab();
    if (onFinished_)
        onFinished_(reason);
}

// Shared by finished and recovered takes, which differ only in the move, keep and drop they
// supply. An empty path means that no name was settled; it skips the move loop and leads straight
// to the question about deleting the recording.
void CRecorderTake::NameAndSave(const UnsavedMovie& movie)
{
    CRecorderSettings& st = *settings_;
    QString path;
    switch (st.VideoFileNaming) {
    case 0: {
        // The first time in the output folder (the user's videos unless one
        // was chosen), then where the last movie went.
        const QString folder = st.FileSaveAsMru.MostRecent().empty()
                                   ? QString::fromStdString(OutputFolder(st))
                                   : QFileInfo(QString::fromStdString(st.FileSaveAsMru.MostRecent())).absolutePath();
        // In save mode the Qt dialog asks by itself before an existing file is chosen, so this
        // case needs no question of its own. The suffix turns a typed "clip" into "clip.avi".
        QFileDialog dlg(window_, "Save Movie File As", folder, "AVI Files (*.avi)");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix("avi");
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            path = dlg.selectedFiles().front();
            // Remembered before the move is tried, so the next dialog opens in this folder even if
            // the save fails.
            st.FileSaveAsMru.Add(path.toStdString());
        }
        break;
    }
    case 1: {
        path = QString::fromStdString(FixedName(OutputFolder(st), st.VideoFixedFileName).string());
        // The fixed name is the same for each take, so an earlier movie is replaced only on a Yes.
        // Any other answer clears the path and the recording counts as not saved.
        if (QFileInfo::exists(path) &&
            ui::ShowMessage(window_, Caption(), QString("%1 already exists.\nDo you want to replace it?").arg(path),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
                QMessageBox::Yes)
            path.clear();
        break;
    }
    case 2:
        // numbered_ lives as long as this object and so carries over from one take to the next.
        path = QString::fromStdString(
            NumberedName(OutputFolder(st), st.VideoAutoFilePrefix, ".avi", numbered_).string());
        break;
    default:
        return;
    }

    bool saved = false;
    // Retry moves to the same path again, for instance after the user closed a player holding the
    // file. Cancel leaves saved false, and the recording is still in its temporary place.
    while (!path.isEmpty()) {
        std::string error;
        if (movie.move(path.toStdString(), error)) {
            saved = true;
            break;
        }
        const QString text = QString("Unable to save file: %1.\r\n\r\nMedia Player or some other application may have "
                                     "this file open.\r\nPlease close any application using this file, then hit "
                                     "Retry.")
                                 .arg(path) +
                             "\r\n\r\n" + QString::fromStdString(error);
        if (ui::ShowMessage(window_, Caption(), text, QMessageBox::Warning, QMessageBox::Retry | QMessageBox::Cancel) !=
            QMessageBox::Retry)
            break;
    }
    if (!saved) {
        // The recording is the user's: it goes only when they say so.
        const QString where = QString::fromStdString(movie.temp.string());
        // No is the default and anything but Yes keeps the file, so dismissing the box cannot lose
        // a recording.
        if (ui::ShowMessage(window_, Caption(),
                            QString("The movie was not saved. Delete the recording?\n\nNo keeps it as %1").arg(where),
                            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
            movie.keep();
        else
            movie.drop();
        return;
    }
    // The order of the conditions matters: playing is tried after each save while auto play is on,
    // and noPlayerTold_ suppresses only the repeated question, not the attempt.
    if (st.VideoAutoPlay && !(prompts_.play && prompts_.play(path)) && !noPlayerTold_) {
        noPlayerTold_ = true;
        if (prompts_.noPlayer && prompts_.noPlayer(NoPlayerText()))
            st.VideoAutoPlay = 0;
    }
    ShowTakeTip();
}

// The pointer is switched first because SettingsChanged reads through settings_. The record is not
// copied, so it must live on after this call.
void CRecorderTake::ApplySettings(CRecorderSettings& now)
{
    settings_ = &now;
    SettingsChanged();
    if (recorder_ && applySettings_)
        applySettings_(*recorder_, now);
}

// Answers false and leaves `out` untouched when idle. Counts and sizes come from the recorder,
// while the codec comes from the setup it is running with.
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
    // The rate the movie is really written at: the settings' rate is only
    // asked for (the automatic rate test chooses its own).
    const int rate = r.MovieRate(), scale = r.MovieScale();
    // Rate and scale fall back together, both decided by the rate, so a measured rate is never
    // paired with a scale from the settings.
    out.rate = rate > 0 ? rate : setup->rate;
    out.scale = rate > 0 ? scale : setup->scale;
    out.handler = setup->handler;
    out.live = settings_->Output == 1;
    return true;
}

int TakeTipFor(int32_t preferences, int32_t aviHandler)
{
    // The screen codec's code, "qvsc", as it is stored.
    constexpr uint32_t kScreenCodec = 'q' | 'v' << 8 | 's' << 16 | uint32_t('c') << 24;
    // A handler of 0 counts as the screen codec too. The code holds its first letter in the lowest
    // byte, so "qvsc" is 0x63737671; any other value gets no tip.
    if (aviHandler != 0 && uint32_t(aviHandler) != kScreenCodec)
        return 0;
    if (!(preferences & kPrefCodecTipShown))
        return kPrefCodecTipShown;
    if (!(preferences & kPrefEditorTipShown))
        return kPrefEditorTipShown;
    return 0;
}

QString NoPlayerText()
{
    return QString("No program on this desktop is set up to play AVI movies, so %1 cannot play the movie after "
                   "saving it.\n\nStop playing movies after saving them?")
        .arg(ProductInfo().recorderName);
}

// Any value other than the codec bit gets the editor text, so callers must rule out 0 first, as
// ShowTakeTip does.
QString TakeTipText(int tip)
{
    if (tip == kPrefCodecTipShown)
        return QString("Your current settings use the screen codec of %1: lossless H.264 in RGB.  Every pixel of the "
                       "screen comes back exactly as it was, screen content compresses well, and a moving full-HD "
                       "screen keeps 30 frames a second.\r\n\r\nThe movies are AVI files with standard H.264 video "
                       "that FFmpeg-based players (mpv, VLC, ffplay) play; some players and editors do not read "
                       "lossless RGB H.264.  Convert a movie with FFmpeg when it must play everywhere.")
            .arg(ProductInfo().recorderName);
    return QString("To create longer presentations, capture short clips with %1 and then join them in a video "
                   "editor.\r\n\r\nCapture your original content at the highest quality with the lossless screen "
                   "codec and uncompressed PCM audio, then choose the quality and codec settings for your audience "
                   "when you make the final presentation from these clips.")
        .arg(ProductInfo().recorderName);
}

void CRecorderTake::ShowTakeTip()
{
    CRecorderSettings& st = *settings_;
    const int tip = TakeTipFor(st.Preferences, st.AviHandler);
    // The tip number is itself the preference bit, so ticking "don't show again" sets exactly the
    // bit that TakeTipFor tests. With the codec bit set, the next saved movie brings the editor
    // tip.
    if (tip && prompts_.tip && prompts_.tip(TakeTipText(tip)))
        st.SetPreference(tip, true);
}

// `recover` is left unset here, which makes OfferRecovery fall back to its own message box.
void CMainFrame::InstallRecorder()
{
    auto take = std::make_unique<CRecorderTake>(*settings_, this, [this](int reason) { OnTakeFinished(reason); },
                                                [this](const QString& text) { Say(text); });
    CRecorderTake::Prompts prompts;
    prompts.tip = [this](const QString& text) { return ShowTip(text); };
    prompts.play = [](const QString& path) {
        // Checking for an opener first makes a missing player come back as false, which is what
        // leads NameAndSave to the noPlayer question.
        return shell::HasOpener(path) && OpenAddress(QUrl::fromLocalFile(path).toString());
    };
    prompts.noPlayer = [this](const QString& text) {
        return ui::ShowMessage(this, ProductInfo().recorderName, text, QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    take->SetPrompts(std::move(prompts));
    SetTakeControl(std::move(take));
}

} // namespace flickwell
