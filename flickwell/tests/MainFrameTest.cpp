/*
 * Drives the recorder's main window through its public handlers, menu actions and remote messages,
 * and checks what reaches the take, the user, the stored settings and the screen. The fixture
 * gives a test a fresh profile directory and builds windows on it, each with a scripted take in
 * place of a recording engine. Commands travel from the window to that fake, which logs them and
 * moves its state at once. It never leaves the finishing state by itself, so a test plays the
 * engine: it sets the state to idle and then calls OnTakeFinished. Work the window may have queued
 * is seen after the event loop has run, hence the Drain calls before many checks.
 */
#include "CatalogDlg.h"
#include "CommandIds.h"
#include "EnterCaptionDlg.h"
#include "FrameTestSupport.h"
#include "ShellHelpers.h"
#include "MainFrame.h"
#include "Recorder.h"
#include "Registry.h"
#include "ShellFiles.h"
#include "StatusArea.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace flickwell;
using DialogAnswer = flicktest::DialogAnswer<>;
using flicktest::FakeHotKeys;
namespace fs = std::filesystem;

namespace {

// A take whose state the test sets; records what the window asked of it.
class FakeTake : public ITakeControl {
public:
    // The tests write this directly to put the window in a given situation; the commands below
    // also change it, so a sequence such as Record, Pause, Record works without further setup.
    TakeState state = TakeState::Idle;
    // Kept in order of arrival, so a test can check both the last command and that an ignored one
    // added nothing.
    std::vector<std::string> calls;
    TakeState State() const override { return state; }
    void Record() override { calls.push_back("Record"), state = TakeState::Recording; }
    void Pause() override { calls.push_back("Pause"), state = TakeState::Paused; }
    // Stop and Delete leave the same state behind; they differ in the log alone, which is how
    // tests tell a kept take from a discarded one.
    void Stop() override { calls.push_back("Stop"), state = TakeState::Finishing; }
    void Delete() override { calls.push_back("Delete"), state = TakeState::Finishing; }
    bool CanRecord() const override { return true; }
    // Keeps the address and no copy, so that a test can check which record was handed over. An
    // entry may outlive its record and should be compared, not read through.
    void ApplySettings(CRecorderSettings& now) override { applied.push_back(&now); }
    std::vector<CRecorderSettings*> applied;
    // Counted rather than logged in calls, so a settings notice does not disturb the checks on the
    // command sequence.
    void SettingsChanged() override { ++changed; }
    int changed = 0;
    float SetZoom(float factor) override
    {
        // Logged before the limit is applied, so refused requests count in the size of zooms too.
        zooms.push_back(factor);
        // Zero is the refusal. With maxZoom at 2.15, a request for 2.1 returns 2.1 and one for 2.2
        // returns 0.
        return factor <= maxZoom ? factor : 0.0f;
    }
    float ZoomUndo() override { return undoFactor; }
    std::vector<float> zooms;
    float maxZoom = 3.0f;   // larger factors are refused
    float undoFactor = 1.0f;
};

// Shares one settings key and one message log among the frames a test makes. Frames are locals of
// the test body and so end before the fixture, whose said_ their message sink writes to.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char t[] = "/tmp/fw-frame-XXXXXX";
        // mkdtemp replaces the X characters in the buffer itself, which is why t is a writable
        // array and not a pointer to a literal. Each test gets a directory of its own, so stored
        // settings cannot leak from one to the next.
        dir_ = mkdtemp(t);
        key_ = std::make_shared<registry::Key>(kProfileKey, dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a window with the fake take and the message log already attached. A second call in
    // the same test reuses the key but points take_ at the new fake, and said_ keeps its earlier
    // messages unless the test clears it.
    std::unique_ptr<CMainFrame> MakeFrame(bool hidden = false)
    {
        auto frame = std::make_unique<CMainFrame>(key_, "/opt/flickwell/", hidden);
        auto take = std::make_unique<FakeTake>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The frame owns the fake from then on, so take_ must not be used once that frame is gone.
        take_ = take.get();
        frame->SetTakeControl(std::move(take));
        frame->SetMessageSink([this](const QString& text) { said_.push_back(text.toStdString()); });
        frame->Settings().VideoInput = 0; // the whole screen: Record needs no pointing first
        return frame;
    }

    fs::path dir_;
    std::shared_ptr<registry::Key> key_;
    FakeTake* take_ = nullptr;
    std::vector<std::string> said_;
};

// Runs the loop three times because handling one event can post another; a single pass might
// return with the follow-up still waiting.
void Drain()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

// The answer comes back from the call itself, while the command or the refusal text is checked
// after Drain, so the window is free to queue that part.
TEST_F(MainFrameTest, RemoteCommandsAnswerByTheTakeState)
{
    struct Case {
        TakeState state;
        uint32_t msg;
        int32_t answer;
        const char* call;    // what reaches the take afterwards
        const char* refusal; // the message of a refused command
    };
    // Answer 0 goes with a command that reaches the take, 1 with a refusal that leaves the take
    // alone and shows a message. A finishing take refuses Stop just as an idle one does.
    const Case cases[] = {
        {TakeState::Idle, MSG_REMOTE_RECORD, 0, "Record", nullptr},
        {TakeState::Paused, MSG_REMOTE_RECORD, 0, "Record", nullptr},
        {TakeState::Recording, MSG_REMOTE_RECORD, 1, nullptr, "Unable to record/resume (Recorder is not idle or paused)"},
        {TakeState::Selecting, MSG_REMOTE_RECORD, 1, nullptr, "Unable to record/resume (Recorder is not idle or paused)"},
        {TakeState::Recording, MSG_REMOTE_PAUSE, 0, "Pause", nullptr},
        {TakeState::Paused, MSG_REMOTE_PAUSE, 1, nullptr, "Unable to pause (Recorder is not recording)"},
        {TakeState::Idle, MSG_REMOTE_PAUSE, 1, nullptr, "Unable to pause (Recorder is not recording)"},
        {TakeState::Recording, MSG_REMOTE_STOP, 0, "Stop", nullptr},
        {TakeState::Paused, MSG_REMOTE_STOP, 0, "Stop", nullptr},
        {TakeState::Idle, MSG_REMOTE_STOP, 1, nullptr, "Unable to stop (Recorder is not recording/paused)"},
        {TakeState::Finishing, MSG_REMOTE_STOP, 1, nullptr, "Unable to stop (Recorder is not recording/paused)"},
    };
    for (const auto& c : cases) {
        // A new frame per case keeps the state and the log of one case out of the next. The
        // message list belongs to the fixture and has to be cleared by hand.
        auto frame = MakeFrame();
        take_->state = c.state;
        said_.clear();
        EXPECT_EQ(frame->OnRemoteMessage(c.msg), c.answer) << std::hex << c.msg << " in state " << int(c.state);
        Drain();
        EXPECT_EQ(take_->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(said_, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    }
}

TEST_F(MainFrameTest, StopAndCloseClosesAtOnceWhenIdle)
{
    auto frame = MakeFrame();
    int closed = 0;
    // The lambda runs directly when the signal is emitted, so closed can be read straight after a
    // call that closes the window.
    QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
    EXPECT_EQ(frame->OnRemoteMessage(MSG_REMOTE_STOP_AND_CLOSE), 0);
    Drain();
    EXPECT_EQ(closed, 1);
}

TEST_F(MainFrameTest, StopAndCloseDuringATakeDiscardsItAndClosesWhenItHasFinished)
{
    auto frame = MakeFrame();
    int closed = 0;
    QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
    take_->state = TakeState::Recording;
    EXPECT_EQ(frame->OnRemoteMessage(MSG_REMOTE_STOP_AND_CLOSE), 0);
    Drain();
    EXPECT_EQ(take_->calls, std::vector<std::string>{"Delete"});
    // The close is remembered while the take winds down: Delete has put the fake in Finishing, and
    // closing now would pull the window away from a take that has not ended.
    EXPECT_TRUE(frame->ClosePending());
    EXPECT_EQ(closed, 0);
    take_->state = TakeState::Idle;
    // Setting the state to idle comes first, as the window refuses to close during a take. No
    // Drain follows, so the pending close has to happen inside this call.
    frame->OnTakeFinished(0);
    EXPECT_EQ(closed, 1);
}

TEST_F(MainFrameTest, StopAndCloseAfterStopKeepsTheTake)
{
    auto frame = MakeFrame();
    int closed = 0;
    QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
    take_->state = TakeState::Recording;
    // OnStop moves the fake to Finishing. The remote close that follows must then just wait, since
    // a Delete at this point would throw away a take the user chose to keep.
    frame->OnStop();
    EXPECT_EQ(frame->OnRemoteMessage(MSG_REMOTE_STOP_AND_CLOSE), 0);
    Drain();
    EXPECT_EQ(take_->calls, std::vector<std::string>{"Stop"});
    take_->state = TakeState::Idle;
    frame->OnTakeFinished(0);
    EXPECT_EQ(closed, 1);
}

// A quit signal (logout, shutdown) keeps the take: it ends as Stop ends it
// and the window closes once it has finished; without a take at once.
TEST_F(MainFrameTest, QuitSignalStopsTheTakeAndClosesWhenItHasFinished)
{
    struct Case {
        TakeState state;
        std::vector<std::string> calls;
        int closedAtOnce;
    };
    // A finishing take gets no second command, yet the close still has to wait for its end, so its
    // row has an empty list and a 0.
    const Case cases[] = {
        {TakeState::Idle, {}, 1},
        {TakeState::Recording, {"Stop"}, 0},
        {TakeState::Paused, {"Stop"}, 0},
        {TakeState::Finishing, {}, 0},
    };
    for (const Case& c : cases) {
        auto frame = MakeFrame();
        int closed = 0;
        QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
        take_->state = c.state;
        take_->calls.clear();
        frame->StopAndClose();
        Drain();
        EXPECT_EQ(take_->calls, c.calls) << int(c.state);
        EXPECT_EQ(closed, c.closedAtOnce) << int(c.state);
        // The idle case has already closed; reporting a finished take to that window would test
        // nothing further.
        if (closed)
            continue;
        take_->state = TakeState::Idle;
        frame->OnTakeFinished(0);
        EXPECT_EQ(closed, 1) << int(c.state);
    }
}

TEST_F(MainFrameTest, ClosingIsRefusedDuringATake)
{
    auto frame = MakeFrame();
    int closed = 0;
    QObject::connect(frame.get(), &CMainFrame::Closed, [&] { ++closed; });
    take_->state = TakeState::Paused;
    // QWidget::close returns false when the close event is ignored, so this shows that the window
    // itself declined. A paused take counts as one in progress.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(said_, std::vector<std::string>{"Please stop video capture before exiting"});
    EXPECT_EQ(closed, 0);
}

TEST_F(MainFrameTest, ClosingSavesSettingsBarsAndPlacement)
{
    {
        auto frame = MakeFrame();
        frame->ShowToolBar(CMainFrame::kAudioBar, true);
        frame->ShowToolBar(CMainFrame::kZoomBar, true);
        frame->Settings().UiView = 1;
        frame->move(120, 80);
        EXPECT_TRUE(frame->close());
    }
    // The inner scope has destroyed the first window by now, and a second Key on the same
    // directory loads what was written to disk, not what key_ still holds in memory.
    registry::Key stored(kProfileKey, dir_);
    ASSERT_TRUE(stored.Load());
    const int64_t prefs = stored.ReadInteger(kSettingsSection, "Preferences", -1);
    // The mask picks out the four bar bits so that other preferences do not matter, and shows that
    // the two bars left off are stored as off. A missing value reads as -1, which has all four
    // bits set and fails the comparison.
    EXPECT_EQ(prefs & (kPrefAudioBar | kPrefZoomBar | kPrefCursorBar | kPrefAnnotationBar), kPrefAudioBar | kPrefZoomBar);
    EXPECT_EQ(stored.ReadInteger(kSettingsSection, "UiView", -1), 1);
    EXPECT_TRUE(stored.ValueExists(kSettingsSection, "RecorderWinLeft"));

    auto again = MakeFrame();
    EXPECT_TRUE(again->ToolBarShown(CMainFrame::kAudioBar));
    EXPECT_FALSE(again->ToolBarShown(CMainFrame::kCursorBar));
}

// The annotation window comes back where it was left, start after start:
// its place is kept with its frame, as the main window's is.
TEST_F(MainFrameTest, TheAnnotationWindowKeepsItsPlaceFromRunToRun)
{
    QPoint where[2];
    // The first pass moves the window and records its place. The second moves nothing, so it can
    // match only if the place came back from the stored settings.
    for (QPoint& p : where) {
        auto frame = MakeFrame();
        CCatalogDlg annotation;
        frame->SetAnnotationWindow(&annotation);
        annotation.show();
        Drain();
        if (&p == &where[0])
            annotation.move(300, 200);
        Drain();
        // Measured with the window frame included. Saving one kind of position and restoring the
        // other would shift the window by the size of its border or title bar on each start.
        p = annotation.frameGeometry().topLeft();
        EXPECT_TRUE(frame->close());
        // The annotation window is declared after the frame and is destroyed before it, so the
        // frame has to let go of the pointer first.
        frame->SetAnnotationWindow(nullptr);
    }
    EXPECT_EQ(where[1], where[0]);
}

TEST_F(MainFrameTest, TitleFollowsTheTakeAndBlinksWhilePaused)
{
    auto frame = MakeFrame();
    EXPECT_EQ(frame->windowTitle(), "Vidlore Recorder");
    take_->state = TakeState::Selecting;
    frame->UpdateTitle(true);
    EXPECT_EQ(frame->windowTitle(), "Vidlore Recorder - Select Input");
    take_->state = TakeState::Recording;
    frame->UpdateTitle(true);
    EXPECT_EQ(frame->windowTitle(), "Vidlore Recorder - Recording");
    EXPECT_FALSE(frame->Action(ID_RECORD)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_PAUSE)->isEnabled());

    take_->state = TakeState::Paused;
    frame->UpdateTitle(true);
    // Title gives the full text at any moment, while windowTitle alternates with an empty string
    // during the blink; a check for the text itself must use Title.
    EXPECT_EQ(frame->Title(), "Vidlore Recorder - Paused");
    bool sawEmpty = false, sawFull = false;
    // Waits up to 3000 steps of 10 ms, about 30 seconds, and leaves as soon as both phases were
    // seen, so a slow machine does not fail the test.
    for (int i = 0; i < 3000 && !(sawEmpty && sawFull); ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
        sawEmpty |= frame->windowTitle().isEmpty();
        // The full title counts only after an empty one, which proves that the text comes back and
        // was not merely the title from before the first blink.
        sawFull |= sawEmpty && frame->windowTitle() == "Vidlore Recorder - Paused";
    }
    EXPECT_TRUE(sawEmpty && sawFull);

    // Resuming stops the blinking.
    take_->state = TakeState::Recording;
    frame->UpdateTitle(true);
    // Watches for at least 400 ms, since a blink timer left running would show up only after some
    // time and not in a single check.
    for (int i = 0; i < 40; ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
        ASSERT_EQ(frame->windowTitle(), "Vidlore Recorder - Recording");
    }
}

TEST_F(MainFrameTest, HotKeysRegisterAndAFailureIsReportedAndKeepsTheOthers)
{
    // Written before the frame is made, because the frame takes its settings from this key. The
    // low byte 0x41 is key 65 and the high byte 5 is the modifiers, which are registered as 6
    // under their own numbering.
    key_->WriteInteger(kSettingsSection, "AutoPanKey", 0x541); // Ctrl+Shift+A
    auto frame = MakeFrame();
    FakeHotKeys keys;
    keys.refusedKeys = {121}; // F10, the stop key, is held by another client
    frame->SetHotKeys(&keys);
    EXPECT_EQ(said_, std::vector<std::string>{"Unable to register Stop hotkey"});
    // The stored code 0x809 has a low byte of 9 and is registered as key 120 without modifiers;
    // 0x80B maps to 122 in the same way.
    EXPECT_EQ(keys.registered.at(0), std::pair(0, 120));
    EXPECT_EQ(keys.registered.at(2), std::pair(6, 65));
    EXPECT_EQ(keys.registered.count(1), 0u);

    // A key that cannot be had leaves the stored one in place and working.
    keys.refusedKeys = {122};
    // The new key is refused, so both the setting and the live registration must stay at the old
    // one. Giving up the old key without taking it back would leave the user with no record key.
    EXPECT_FALSE(frame->SetHotKey(0x80B, 0));
    EXPECT_EQ(frame->Settings().CaptureKey, 0x809);
    EXPECT_EQ(keys.registered.at(0), std::pair(0, 120));
    EXPECT_TRUE(frame->SetHotKey(0x80C, 0));
    EXPECT_EQ(frame->Settings().CaptureKey, 0x80C);
    // Code 0 means no key: the registration is dropped, the setting cleared, and the call still
    // counts as a success.
    EXPECT_TRUE(frame->SetHotKey(0, 2));
    EXPECT_EQ(keys.registered.count(2), 0u);
    EXPECT_EQ(frame->Settings().AutoPanKey, 0);
    EXPECT_FALSE(frame->SetHotKey(0x80D, 1)) << "F13 is no hot key";
    // The fake is declared after the frame and would be destroyed first at the end of the test.
    // Ending the frame here lets it unregister while the fake still exists, and allows the check
    // that follows.
    frame.reset();
    EXPECT_TRUE(keys.registered.empty()) << "the window gives its keys back";
}

TEST_F(MainFrameTest, HotKeyPresses)
{
    auto frame = MakeFrame();
    // Id 0 acts by state: idle or paused gives Record, recording gives Pause. Id 1 stops and id 2
    // switches auto pan.
    frame->OnHotKey(0);
    EXPECT_EQ(take_->calls, std::vector<std::string>{"Record"});
    frame->OnHotKey(0);
    EXPECT_EQ(take_->calls.back(), "Pause");
    frame->OnHotKey(0);
    EXPECT_EQ(take_->calls.back(), "Record") << "resumes";
    frame->SetBusy(true);
    frame->OnHotKey(1);
    EXPECT_EQ(take_->calls.size(), 3u) << "ignored while a selector or option sheet is open";
    frame->SetBusy(false);
    frame->OnHotKey(1);
    EXPECT_EQ(take_->calls.back(), "Stop");
    frame->OnHotKey(1); // finishing: nothing to stop
    EXPECT_EQ(take_->calls.size(), 4u);
    frame->OnHotKey(2);
    EXPECT_EQ(frame->Settings().AutoPan, 1);
    frame->OnHotKey(2);
    EXPECT_EQ(frame->Settings().AutoPan, 0);
    // An id with no command behind it must change nothing, so the count stays at the four commands
    // logged so far.
    frame->OnHotKey(7);
    EXPECT_EQ(take_->calls.size(), 4u);
}

TEST_F(MainFrameTest, ViewsSizeTheWindow)
{
    auto frame = MakeFrame();
    frame->show();
    // Sets the view and applies it in one go. Changing the setting alone does not resize the
    // window; ApplyView does.
    auto heightOf = [&](int view) {
        frame->Settings().UiView = view;
        frame->ApplyView();
        return frame->height();
    };
    // The initialisers run from left to right, so the window is left in the minimal view, which
    // the two checks on hidden bars rely on.
    const int standard = heightOf(0), compact = heightOf(1), minimal = heightOf(2);
    EXPECT_EQ(standard - compact, 203);
    EXPECT_LT(minimal, compact);
    EXPECT_TRUE(frame->menuBar()->isHidden());
    EXPECT_TRUE(frame->statusBar()->isHidden());
    heightOf(0);
    EXPECT_FALSE(frame->menuBar()->isHidden());
    EXPECT_GE(frame->width(), 260);

    const int before = frame->height();
    frame->ShowToolBar(CMainFrame::kAnnotationBar, true);
    EXPECT_GT(frame->height(), before);
    EXPECT_TRUE(frame->Action(ID_BAR_ANNOTATION)->isChecked());
    frame->ShowToolBar(CMainFrame::kAnnotationBar, false);
    // The height must return exactly. A bar that took back less than it added would make the
    // window grow each time it was switched.
    EXPECT_EQ(frame->height(), before);
}

TEST_F(MainFrameTest, TrayMenuCarriesTheTakeCommands)
{
    auto frame = MakeFrame();
    QStringList texts;
    for (QAction* a : frame->TrayMenu()->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    // The joined text checks order, separators and the mnemonic marks together, so moving or
    // renaming an entry in the tray menu shows up here.
    EXPECT_EQ(texts.join("|"), "&Record|&Pause|&Stop|&Delete|-|&Effects|&Options|-|&Exit");
}

TEST_F(MainFrameTest, LevelReachesTheMeterWithoutBlockingTheSender)
{
    auto frame = MakeFrame();
    // The main thread sits in join and handles no events meanwhile, so a sender that waited for
    // the window would deadlock the test.
    std::thread audio([&] {
        for (int i = 1; i <= 1000; ++i)
            frame->PostLevel(i, 32768);
    });
    audio.join(); // would never return if each reading waited for the window thread
    Drain();
    // Only the last reading is checked, so the window may merge or skip the ones in between as
    // long as the newest one wins.
    EXPECT_EQ(frame->StatusArea()->LevelValue(), 1000);
}

TEST_F(MainFrameTest, VideoMinimizeHidesTheWindowWhileTheTakeRuns)
{
    struct Step {
        // Pointers to member functions let the table list the handlers in the order a user would
        // call them. The fake changes state after each, so the second OnRecord is a resume.
        void (CMainFrame::*command)();
        bool visible;
    };
    auto frame = MakeFrame();
    frame->Settings().VideoMinimize = 1;
    frame->show();
    const Step steps[] = {
        {&CMainFrame::OnRecord, false}, {&CMainFrame::OnPause, true}, {&CMainFrame::OnRecord, false},
        {&CMainFrame::OnStop, true},
    };
    for (const Step& st : steps) {
        (frame.get()->*st.command)();
        EXPECT_EQ(frame->isVisible(), st.visible) << take_->calls.back();
    }
    // The fake stays in Finishing after OnStop, and the record key starts a take only from idle or
    // paused.
    take_->state = TakeState::Idle;
    frame->OnHotKey(0); // Record
    EXPECT_FALSE(frame->isVisible());
    frame->OnDelete();
    EXPECT_TRUE(frame->isVisible()) << "Delete brings the window back";
    take_->state = TakeState::Recording;
    frame->hide();
    // The pause comes from the engine here and not from a command, so the window has had no other
    // occasion to show itself.
    frame->OnAutoPaused();
    EXPECT_TRUE(frame->isVisible()) << "a take the engine paused waits for the user";

    // Without the setting the window stays where it is.
    frame->Settings().VideoMinimize = 0;
    take_->state = TakeState::Idle;
    frame->OnHotKey(0); // Record
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(MainFrameTest, VideoMinimizeWithPauseOnStartShowsTheWindowSoTheUserCanResume)
{
    auto frame = MakeFrame();
    CRecorderSettings& st = frame->Settings();
    st.VideoMinimize = 1;
    st.VideoPauseOnStart = 1;
    frame->show();
    frame->OnHotKey(0); // Record
    EXPECT_TRUE(frame->isVisible()) << "the whole screen take waits paused";

    // A region take: the window hides for the selection and comes back after it.
    take_->state = TakeState::Idle;
    st.VideoInput = 2;
    frame->hide();
    frame->OnSelectionPicked(QRect(10, 20, 100, 50), 0);
    EXPECT_EQ(take_->calls.back(), "Record");
    EXPECT_TRUE(frame->isVisible());
    // The stored right edge is left plus width, 10 + 100 = 110. QRect::right() would return 109,
    // one less, so it must not be used for this field.
    EXPECT_EQ(st.captureRight, 110);

    take_->state = TakeState::Idle;
    frame->hide();
    frame->OnSelectionCancelled();
    EXPECT_TRUE(frame->isVisible()) << "a cancelled selection brings the window back";
}

// Earlier tests show that these same calls bring back a window started normally. A window started
// hidden must ignore them, or it would appear on a desktop where it was meant to stay out of
// sight.
TEST_F(MainFrameTest, AHiddenStartStaysHiddenAfterATake)
{
    auto frame = MakeFrame(true);
    frame->Settings().VideoMinimize = 1;
    frame->OnHotKey(0); // Record
    frame->OnPause();
    frame->OnStop();
    frame->OnAutoPaused();
    frame->OnSelectionCancelled();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, CaptionPromptOnlyWhenANewTakeStarts)
{
    auto frame = MakeFrame();
    CRecorderSettings& st = frame->Settings();
    st.SetPreference(kPrefCaption, true);
    st.CaptionPrompt = 1;
    st.CaptionMru.Add("second");
    // The latest addition goes to the front, so the list reads first, second. The current caption
    // is therefore not the top entry, and the dialog has to select it by its text.
    st.CaptionMru.Add("first");
    st.Caption.String = "second";

    {
        // Cancel: nothing starts and nothing changes.
        DialogAnswer cancel([](QDialog* d) { d->reject(); });
        frame->OnRecord();
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_TRUE(take_->calls.empty());
        EXPECT_EQ(st.Caption.String, "second");
    }
    {
        // OK: the text becomes the caption and the first recent entry.
        std::string shownSelection;
        bool optionsEnabled = true;
        DialogAnswer ok([&](QDialog* d) {
            auto* dlg = qobject_cast<CEnterCaptionDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), "Enter Caption");
            shownSelection = dlg->Combo()->currentText().toStdString();
            optionsEnabled = dlg->OptionsButton()->isEnabled();
            dlg->Combo()->setEditText("Chapter 2");
            dlg->accept();
        });
        frame->OnRecord();
        EXPECT_EQ(ok.seen, 1);
        EXPECT_EQ(shownSelection, "second") << "the current caption is picked from the list";
        EXPECT_TRUE(optionsEnabled) << "the caption's look can be set before the take";
        EXPECT_EQ(take_->calls, std::vector<std::string>{"Record"});
        EXPECT_EQ(st.Caption.String, "Chapter 2");
        EXPECT_EQ(st.CaptionMru.Entries(), (std::vector<std::string>{"Chapter 2", "first", "second"}));
    }
    // Stays in place for the rest of the test. Should a prompt appear by mistake, it is rejected
    // and counted instead of leaving the test waiting for input.
    DialogAnswer none([](QDialog* d) { d->reject(); });
    // Resuming a paused take asks nothing.
    take_->state = TakeState::Paused;
    frame->OnHotKey(0); // Record
    Drain();
    EXPECT_EQ(take_->calls.back(), "Record");
    // Without the overlay bit there is no prompt either.
    take_->state = TakeState::Idle;
    st.SetPreference(kPrefCaption, false);
    frame->OnHotKey(0); // Record
    Drain();
    EXPECT_EQ(none.seen, 0);
    // One Record after the prompt, one for the resume and one for the take without the overlay
    // make three.
    EXPECT_EQ(take_->calls.size(), 3u);
}

TEST_F(MainFrameTest, ANewSettingsRecordIsSavedAtOnceAndTheOldOneOutlivesTheTake)
{
    auto frame = MakeFrame();
    auto edited = std::make_unique<CRecorderSettings>(frame->Settings());
    edited->VideoInput = 2;
    frame->HandOverSettings(std::move(edited));
    EXPECT_EQ(frame->Settings().VideoInput, 2);
    EXPECT_EQ(frame->RetiredSettingsCount(), 0u) << "no take: the old record goes at once";
    // The window is still open, so a value found on disk here was saved by the handover and not by
    // closing.
    registry::Key saved(kProfileKey, dir_);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.ReadInteger(kSettingsSection, "VideoInput", -1), 2);

    take_->state = TakeState::Recording;
    // The address of the record in use, kept to read it after it has been replaced. It is valid
    // until the take has finished, when the window drops its retired records, and must not be read
    // after that.
    CRecorderSettings* old = &frame->Settings();
    edited = std::make_unique<CRecorderSettings>(*old);
    edited->AviFR.Set(30, 1, 1);
    // Taken before the move, to check that the window adopts this very object. A running take is
    // given its address, so a copy made on the way would not do.
    CRecorderSettings* now = edited.get();
    frame->HandOverSettings(std::move(edited));
    EXPECT_EQ(&frame->Settings(), now);
    ASSERT_FALSE(take_->applied.empty());
    EXPECT_EQ(take_->applied.back(), now) << "the take goes on with the new record";
    EXPECT_EQ(frame->RetiredSettingsCount(), 1u);
    EXPECT_EQ(old->VideoInput, 2) << "the replaced record is still readable while the take runs";

    take_->state = TakeState::Idle;
    frame->OnTakeFinished(0);
    EXPECT_EQ(frame->RetiredSettingsCount(), 0u);
}

// Live output needs the consumer's camera device; once a live take ends
// because the consumer changed its size, the next one starts by itself.
TEST_F(MainFrameTest, LiveOutputAsksForItsDeviceAndRestartsOnASizeChange)
{
    auto frame = MakeFrame();
    QAction* live = frame->Action(ID_OUTPUT_LIVE);
    EXPECT_TRUE(live->isEnabled());
    // This part depends on the machine: with the device present, the action has nothing to refuse.
    // A refusal must also move the check mark back to file output, so that the menu agrees with
    // the setting.
    if (!LiveOutputDeviceInstalled()) {
        live->trigger();
        ASSERT_EQ(said_.size(), 1u);
        EXPECT_NE(said_[0].find("must be installed to use Live Output"), std::string::npos) << said_[0];
        EXPECT_EQ(frame->Settings().Output, 0);
        EXPECT_TRUE(frame->Action(ID_OUTPUT_FILE)->isChecked());
    }

    // Set directly instead of through the action, so the restart is tested whether or not the
    // device is installed.
    frame->Settings().Output = 1;
    frame->OnTakeFinished(kTakeLiveFormat);
    QCoreApplication::processEvents();
    EXPECT_EQ(take_->calls, std::vector<std::string>{"Record"});
    // Any other end, or file output, starts nothing.
    take_->state = TakeState::Idle;
    // The fake is idle again and could record, so a count that stays at 1 shows that the window
    // chose not to restart. A normal end and file output are tried separately, as both conditions
    // are needed.
    frame->OnTakeFinished(kTakeOk);
    frame->Settings().Output = 0;
    frame->OnTakeFinished(kTakeLiveFormat);
    QCoreApplication::processEvents();
    EXPECT_EQ(take_->calls.size(), 1u);
}

TEST_F(MainFrameTest, ZoomCommandsKeepTheFactorTheRecorderAccepts)
{
    auto frame = MakeFrame();
    frame->Action(ID_ZOOM_50)->trigger();
    EXPECT_TRUE(take_->zooms.empty()) << "no take: nothing to zoom";
    EXPECT_FALSE(frame->Action(ID_ZOOM_50)->isEnabled());

    frame->OnHotKey(0); // Record
    EXPECT_TRUE(frame->Action(ID_ZOOM_50)->isEnabled());
    frame->Action(ID_ZOOM_50)->trigger();
    EXPECT_TRUE(frame->Action(ID_ZOOM_50)->isChecked());
    frame->Action(ID_ZOOM_OUT)->trigger();
    ASSERT_EQ(take_->zooms.size(), 2u);
    // The 50 percent command asks for a factor of 2.0, and one step out adds 0.1. As 2.1 matches
    // no fixed entry, the check mark goes away.
    EXPECT_FLOAT_EQ(take_->zooms[1], 2.1f);
    EXPECT_FALSE(frame->Action(ID_ZOOM_50)->isChecked());

    // The step out asks for 2.2 and gets 0 back, so the window keeps 2.1 and the step in asks for
    // 2.0. Had it kept the refused factor, that request would have been 2.1.
    take_->maxZoom = 2.15f; // the next step out is refused: the factor stays
    frame->Action(ID_ZOOM_OUT)->trigger();
    frame->Action(ID_ZOOM_IN)->trigger();
    ASSERT_EQ(take_->zooms.size(), 4u);
    EXPECT_FLOAT_EQ(take_->zooms[3], 2.0f) << "one step in from the factor kept, 2.1";

    take_->undoFactor = 1.0f;
    // The factor comes from the take here, not from the window's own arithmetic; 1.0 means
    // unzoomed, so the 100 percent entry gets the mark.
    frame->Action(ID_ZOOM_UNDO)->trigger();
    EXPECT_TRUE(frame->Action(ID_ZOOM_100)->isChecked());
}

TEST_F(MainFrameTest, CursorAndPanSwitchesReachARunningTake)
{
    auto frame = MakeFrame();
    struct Case {
        int id;
        int mouse, cursor, clicks;
    };
    // The columns are the pointer in the picture, its highlight and the click highlight. Rows
    // start from what the last one left, so the highlight row after hiding must also turn the
    // pointer back on, and the final row must clear the highlights.
    const Case cases[] = {
        {ID_HIDE_CURSOR, 0, 0, 0},      {ID_HIGHLIGHT_BOTH, 1, 1, 1},  {ID_HIGHLIGHT_CLICKS, 1, 0, 1},
        {ID_HIGHLIGHT_CURSOR, 1, 1, 0}, {ID_SHOW_CURSOR, 1, 0, 0},
    };
    frame->OnHotKey(0); // Record
    for (const Case& c : cases) {
        take_->changed = 0;
        // The highlight modes stay greyed in the menus until takes draw them;
        // their handler is the same.
        frame->OnEffectsSwitch(c.id);
        const CRecorderSettings& st = frame->Settings();
        EXPECT_EQ(st.VideoCaptureMouse, c.mouse) << c.id;
        EXPECT_EQ(st.HighlightCursor, c.cursor) << c.id;
        EXPECT_EQ(st.HighlightClicks, c.clicks) << c.id;
        EXPECT_TRUE(frame->Action(c.id)->isChecked()) << c.id;
        // One notice per switch, though a switch may change three settings: the take should see
        // the finished combination and no half-changed one.
        EXPECT_EQ(take_->changed, 1) << c.id;
    }
    const int zoom = frame->Settings().AutoZoom;
    frame->Action(ID_AUTOZOOM)->trigger();
    EXPECT_EQ(frame->Settings().AutoZoom, !zoom);
}


TEST_F(MainFrameTest, ChoosingWhatToCaptureTellsTheTakeSoItsGrabberIsPreparedForIt)
{
    auto frame = MakeFrame();
    // The window input comes last because the check after the loop expects its value, 1. Starting
    // with the region also makes the screen choice a real change from the 0 set by MakeFrame.
    for (const int id : {ID_INPUT_REGION, ID_INPUT_SCREEN, ID_INPUT_WINDOW}) {
        const int before = take_->changed;
        frame->Action(id)->trigger();
        EXPECT_EQ(take_->changed, before + 1) << id;
    }
    EXPECT_EQ(frame->Settings().VideoInput, 1);
}

TEST_F(MainFrameTest, AutoHighlightReportsPlaceAndTakeAwayTheHighlightFrame)
{
    auto frame = MakeFrame();
    CRecorderSettings& st = frame->Settings();
    st.HighlightObjectWidth = 4;
    // A report that comes after AutoHighlight was switched off is dropped.
    frame->OnAutoHighlightReport(true, QRect(100, 80, 60, 40), 0);
    EXPECT_EQ(frame->findChild<CVideoFocusWnd*>(), nullptr);

    st.AutoHighlightObject = 1;
    frame->OnAutoHighlightReport(true, QRect(100, 80, 60, 40), 0);
    auto* highlight = frame->findChild<CVideoFocusWnd*>();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->isVisible());
    // The frame lies around the reported object by its own width of 4: 100 - 4 = 96, 80 - 4 = 76,
    // 60 + 8 = 68 and 40 + 8 = 48.
    EXPECT_EQ(highlight->geometry(), QRect(96, 76, 68, 48));
    // The pointer resting on the frame's own edge moves nothing.
    frame->OnAutoHighlightReport(true, highlight->geometry(), quint64(highlight->winId()));
    EXPECT_EQ(highlight->geometry(), QRect(96, 76, 68, 48));
    frame->OnAutoHighlightReport(false, {}, 0);
    EXPECT_FALSE(highlight->isVisible());
}
