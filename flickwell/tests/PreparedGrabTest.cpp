// The grabber kept ready between takes and the compression queue: a take
// borrows the prepared grabber and gives it back for the next one, which is
// made anew only for another screen; frames queued for the compressor come
// back in order, with the last one kept in hand.
#include "CompressPipe.h"
#include "Compressors.h"
#include "GrabThread.h"
#include "PreparedGrab.h"
#include "RecorderTestSupport.h"
#include "VirtualScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace flickwell;
using flicktest::FinishWait;
using flicktest::RunCommand;
using flicktest::Scratch;

namespace {

screen::Rect ScreenNow()
{
    const auto conn = screen::Connection::Open();
    return conn ? screen::GetVirtualScreen(*conn).Bounds() : screen::Rect{};
}

dib::Dib Flat(int w, int h, uint8_t value)
{
    dib::Dib d;
    d.Create(w, h, 32);
    d.Fill(value, value, value);
    return d;
}

} // namespace

TEST(PreparedGrab, KeptBetweenBorrowsAndMadeAnewForAnotherScreen)
{
    const screen::Rect screen = ScreenNow();
    if (screen.Empty())
        GTEST_SKIP() << "needs an X display";
    CPreparedGrab prepared;
    prepared.Prepare(std::string(), 99, 62, true); // rounded to 100 x 60, as a take rounds
    prepared.WaitIdle();
    EXPECT_EQ(prepared.Builds(), 1);

    auto kit = prepared.Borrow(std::string(), screen);
    ASSERT_TRUE(kit);
    if (kit->grabber->UsesShm())
        EXPECT_EQ(kit->grabber->SharedImages(100, 60), CPreparedGrab::kTakeImages);
    prepared.GiveBack(std::move(kit));
    kit = prepared.Borrow(std::string(), screen);
    ASSERT_TRUE(kit);
    EXPECT_EQ(prepared.Builds(), 1) << "the kit given back is lent again";
    prepared.GiveBack(std::move(kit));

    // The screen changed size: the kit made for the old one is not used.
    const screen::Rect other{screen.left, screen.top, screen.right + 16, screen.bottom};
    kit = prepared.Borrow(std::string(), other);
    ASSERT_TRUE(kit);
    EXPECT_EQ(prepared.Builds(), 2);
    EXPECT_EQ(kit->screen, screen) << "made on the screen as it is";
    prepared.GiveBack(std::move(kit));
    kit = prepared.Borrow(std::string(), screen);
    EXPECT_EQ(prepared.Builds(), 2);
    prepared.GiveBack(std::move(kit));

    // A display that cannot be opened gives no kit.
    EXPECT_FALSE(prepared.Borrow(":4077", screen));
    prepared.GiveBack(nullptr);
}

// Quick capture's grab thread grabs through a borrowed kit and hands the
// very kit back, still working, when it ends.
TEST(PreparedGrab, TheGrabThreadHandsItsKitBack)
{
    const screen::Rect screen = ScreenNow();
    if (screen.Empty())
        GTEST_SKIP() << "needs an X display";
    CPreparedGrab prepared;
    auto kit = prepared.Borrow(std::string(), screen);
    ASSERT_TRUE(kit);
    const screen::Grabber* grabber = kit->grabber.get();
    std::string error;
    auto thread = CGrabThread::Start(kit, 32, error);
    ASSERT_TRUE(thread) << error;
    EXPECT_FALSE(kit) << "the thread holds the kit";
    const screen::Rect area{screen.left, screen.top, screen.left + 32, screen.top + 16};
    thread->SetSource(area);
    ASSERT_TRUE(thread->Grab(10000));
    dib::Dib picture;
    bool changed = false;
    ASSERT_TRUE(thread->CopyTo(picture, changed));
    EXPECT_TRUE(changed);

    kit = thread->TakeKit();
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->grabber.get(), grabber);
    dib::Dib again;
    EXPECT_TRUE(kit->grabber->Grab(area, again, 32));
    prepared.GiveBack(std::move(kit));
    EXPECT_EQ(prepared.Builds(), 1);
}

// Takes that share a prepared grabber borrow it in turn, a quick-capture
// take's grab thread too; each take's movie starts with a frame at time 0.
TEST(PreparedGrab, TakesShareItAndEachMovieStartsAtTimeZero)
{
    if (!std::getenv("DISPLAY") || RunCommand("command -v ffprobe").empty())
        GTEST_SKIP() << "needs an X display and ffprobe";
    auto prepared = std::make_shared<CPreparedGrab>();
    prepared->Prepare(std::string(), 64, 48, true);
    for (int take = 0; take < 3; ++take) {
        Scratch dir;
        RecorderSetup setup;
        setup.rate = 20;
        setup.quickCapture = take == 1;
        setup.tempDir = dir.dir.string();
        FinishWait fin;
        CRecorder rec(setup, fin.Handler());
        rec.SetPreparedGrab(prepared);
        std::vector<int64_t> compressed; // capture thread, read after the take
        rec.SetCompressHook([&compressed](int64_t index) { compressed.push_back(index); });
        ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
        for (int i = 0; i < 400 && rec.FramesGrabbed() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rec.Stop();
        ASSERT_TRUE(fin.Wait(30));
        EXPECT_EQ(fin.reason, kTakeOk) << fin.errors;
        ASSERT_FALSE(compressed.empty());
        EXPECT_EQ(compressed.front(), 0) << "take " << take;
        const auto movie = dir.dir / "take.avi";
        std::string error;
        ASSERT_TRUE(rec.SaveAs(movie, error)) << error;
        // The movie's index lists a skipped period as an empty entry: its
        // first entry holds a picture.
        const std::string first = RunCommand("ffprobe -v error -select_streams v:0 -read_intervals %+#1 "
                                             "-show_entries packet=size -of csv=p=0 '" +
                                             movie.string() + "'");
        EXPECT_GT(std::atoi(first.c_str()), 0) << first;
    }
    EXPECT_EQ(prepared->Builds(), 1) << "every take grabbed through the one kit";
}

TEST(CompressPipe, FramesComeBackInOrderAndTheLastStaysInHand)
{
    auto compressor = video::Compressor::Open(video::kDib); // rows as they are: easy to check
    ASSERT_TRUE(compressor);
    ASSERT_TRUE(compressor->Begin(8, 4, 32, 10, 1, {}));
    CCompressPipe pipe(*compressor, 3);
    EXPECT_FALSE(pipe.Pending());
    EXPECT_TRUE(pipe.LastFrame().Empty());
    for (int i = 0; i < 3; ++i) {
        dib::Dib frame = Flat(8, 4, uint8_t(10 * (i + 1)));
        pipe.Submit(frame, 5 * i);
        EXPECT_EQ(pipe.LastFrame().Row(0)[0], 10 * (i + 1));
    }
    EXPECT_TRUE(pipe.Full());

    std::vector<video::Sample> samples;
    int64_t index = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pipe.Collect(true, index, samples), CCompressPipe::Ready::Frame);
        EXPECT_EQ(index, 5 * i);
        ASSERT_EQ(samples.size(), size_t(i + 1));
        EXPECT_EQ(samples.back().data.at(0), 10 * (i + 1));
        EXPECT_FALSE(pipe.Full());
    }
    EXPECT_EQ(pipe.Collect(true, index, samples), CCompressPipe::Ready::None);
    EXPECT_FALSE(pipe.Pending());
    // The last frame stays for the movie's end, and its buffers come back
    // to grab into once newer frames were handed over.
    EXPECT_EQ(pipe.LastFrame().Row(3)[30], 30);
    dib::Dib next = Flat(8, 4, 40);
    pipe.Submit(next, 20);
    EXPECT_EQ(next.Width(), 8) << "a buffer of a frame compressed before";
    EXPECT_EQ(pipe.Collect(true, index, samples), CCompressPipe::Ready::Frame);
    EXPECT_EQ(index, 20);
}
