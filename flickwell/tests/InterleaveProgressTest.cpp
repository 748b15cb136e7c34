// The progress window driven from a worker thread while the audio is joined,
// and the compression a take's movie is opened with.

#include "AviOut.h"
#include "Compressors.h"
#include "AviProgressDlg.h"
#include "CodecState.h"
#include "FourCC.h"
#include "InterleaveProgress.h"
#include "Recorder.h"
#include "RecorderSettings.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Runs `work` on a worker thread while this (window) thread keeps serving
// events, as the window thread does while the capture thread interleaves.
template <class Work>
void OnWorker(Work work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    QCoreApplication::processEvents();
}

} // namespace

TEST(InterleaveProgress, WorkerCallsReachTheWindow)
{
    CAviProgressDlg dlg;
    CInterleaveProgress progress(&dlg, [](QWidget*) {
        ADD_FAILURE() << "nothing was cancelled";
        return true;
    });
    bool cancelled = true;
    OnWorker([&] {
        progress.SetCaption("Interleaving Audio...");
        progress.SetProgress(1000, 250);
        progress.SetRemainingSeconds(65);
        progress.SetVisible(true);
        cancelled = progress.ConfirmCancel();
    });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Interleaving Audio...");
    EXPECT_EQ(dlg.Bar()->maximum(), 1000);
    EXPECT_EQ(dlg.Bar()->value(), 250);
    EXPECT_EQ(dlg.TimeText()->text(), "00:01:05");
}

TEST(InterleaveProgress, CancelIsAskedOnTheWindowThread)
{
    CAviProgressDlg dlg;
    std::vector<bool> answers = {false, true};
    int asked = 0;
    Qt::HANDLE askedOn = nullptr;
    CInterleaveProgress progress(&dlg, [&](QWidget* parent) {
        EXPECT_EQ(parent, &dlg);
        askedOn = QThread::currentThreadId();
        return answers[size_t(asked++)];
    });

    dlg.reject(); // the Cancel button
    bool first = true, again = true, second = false;
    OnWorker([&] {
        first = progress.ConfirmCancel();
        again = progress.ConfirmCancel(); // declined: no new question until Cancel is pressed again
    });
    EXPECT_FALSE(first);
    EXPECT_FALSE(again);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedOn, QThread::currentThreadId());
    EXPECT_FALSE(dlg.Cancelled()) << "a declined question clears the request";

    dlg.reject();
    OnWorker([&] { second = progress.ConfirmCancel(); });
    EXPECT_TRUE(second);
    EXPECT_EQ(asked, 2);
}

// The window thread that must wait for the worker frees it from an open
// question instead of dead-locking.
TEST(InterleaveProgress, AbandonEndsAnOpenQuestion)
{
    CAviProgressDlg dlg;
    CInterleaveProgress progress(&dlg, [](QWidget*) { return false; });
    dlg.reject();
    std::atomic<bool> answer{false}, done{false};
    std::thread worker([&] {
        answer = progress.ConfirmCancel();
        done = true;
    });
    usleep(50000); // no events are served: the question stays open
    EXPECT_FALSE(done);
    progress.Abandon();
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(progress.ConfirmCancel());
    QCoreApplication::processEvents(); // the late question finds nobody waiting
}

TEST(InterleaveProgress, QuestionDefaultsToNo)
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QAbstractButton* defaultButton = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        text = box->text();
        icon = box->icon();
        defaultButton = box->defaultButton();
        EXPECT_EQ(defaultButton, box->button(QMessageBox::No));
        EXPECT_TRUE(box->button(QMessageBox::Yes));
        box->defaultButton()->click();
    });
    EXPECT_FALSE(AskCancelDeletesCapture(nullptr));
    EXPECT_EQ(text, "Cancel will delete the current capture.  Do you want to cancel and delete the capture?");
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(AviCompressionOptions, FromSettingsAndKeptState)
{
    char t[] = "/tmp/fw-avicomp-XXXXXX";
    const fs::path dir = mkdtemp(t);
    registry::Key key(kProfileKey, dir);
    const uint32_t qvsc = video::FourCC("qvsc"), mjpg = video::FourCC("MJPG");
    const std::vector<uint8_t> builtIn = {0x80, 0x17, 0, 0, 'q', 'v', 's', 'c', 0, 0, 1, 0, 1, 0, 0, 0};
    // The automatic configuration records full colour in lossless H.264
    // where x264 is there, else in the screen codec.
    const bool haveX264 = video::Compressor::Open(video::kLosslessH264) != nullptr;
    const uint32_t auto24 = haveX264 ? video::kLosslessH264 : qvsc;
    const std::vector<uint8_t> autoState = haveX264 ? std::vector<uint8_t>{} : builtIn;

    struct Case {
        const char* what;
        int autoConfig, handler, quality, keyRate, dataRate, bits;
        uint32_t wantHandler;
        int wantQuality, wantKeys;
        int64_t wantRate;
        std::vector<uint8_t> wantState;
    };
    const Case cases[] = {
        {"auto at 24 bits", 1, int(mjpg), 5000, 10, 100, 24, auto24, -1, 80, 0, autoState},
        {"auto at 8 bits", 1, 0, 5000, 10, 100, 8, qvsc, -1, 80, 0, builtIn},
        {"auto at 4 bits", 1, 0, 5000, 10, 100, 4, video::kDib, -1, 80, 0, {}},
        {"user's choice", 0, int(mjpg), 5000, 10, 100, 24, mjpg, 5000, 10, 102400, {}},
        {"user's choice of none", 0, 0, 7000, 0, 0, 32, qvsc, 7000, 0, 0, builtIn},
    };
    for (const Case& c : cases) {
        CRecorderSettings s("/opt/flickwell/");
        s.AviAutoConfig = c.autoConfig;
        s.AviHandler = c.handler;
        s.AviQuality = c.quality;
        s.AviKeyframeRate = c.keyRate;
        s.AviDataRate = c.dataRate;
        for (const registry::Key* k : std::vector<const registry::Key*>{nullptr, &key}) {
            const AviCompression got = AviCompressionFor(s, c.bits, k);
            EXPECT_EQ(got.handler, c.wantHandler) << c.what;
            EXPECT_EQ(got.quality, c.wantQuality) << c.what;
            EXPECT_EQ(got.keyFrameEvery, c.wantKeys) << c.what;
            EXPECT_EQ(got.dataRateBytesPerSec, c.wantRate) << c.what;
            EXPECT_EQ(got.state, c.wantState) << c.what << (k ? " (fresh key)" : " (no key)");
        }
    }

    // A kept block goes to its compressor; for "qvsc" its first word is 6016.
    const std::vector<uint8_t> kept = {1, 2, 3, 4, 'k', 'e', 'p', 't'};
    ASSERT_TRUE(SaveCodecState(key, qvsc, kept));
    ASSERT_TRUE(SaveCodecState(key, mjpg, kept));
    CRecorderSettings s("/opt/flickwell/");
    s.AviAutoConfig = 0;
    s.AviHandler = int(mjpg);
    EXPECT_EQ(AviCompressionFor(s, 24, &key).state, kept);
    s.AviHandler = int(qvsc);
    EXPECT_EQ(AviCompressionFor(s, 24, &key).state,
              (std::vector<uint8_t>{0x80, 0x17, 0, 0, 'k', 'e', 'p', 't'}));

    // The take's setup carries all of it; the handler is what "AviHandler"
    // is set to by the window thread.
    s.AviHandler = 0;
    s.AviDataRate = 3;
    const RecorderSetup setup = RecorderSetup::FromSettings(s, &key);
    EXPECT_EQ(setup.handler, qvsc);
    EXPECT_EQ(setup.dataRateBytesPerSec, 3072);
    EXPECT_EQ(setup.codecState, (std::vector<uint8_t>{0x80, 0x17, 0, 0, 'k', 'e', 'p', 't'}));
    fs::remove_all(dir);
}
