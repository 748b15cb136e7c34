#include "FilSpec.h"
#include "FilterThread.h"
#include "Log.h"
#include "TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <pthread.h>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const CDADC& p)
{
    return Bytes(p.Bits(), p.Bits() + p.ImageBytes());
}

// A stand-in generator: random noise from the worker's own generator, with
// progress per row and a stop test per row.
bool Noise(CFilSpec& spec)
{
    XformContext& c = spec.Context();
    CDADC& out = *c.pdcFil;
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.Dib().ViewRow(y);
        for (int x = 0; x < out.Width() * 3; ++x)
            row[x] = uint8_t(RandomInt(0, 255));
        SetPercent(c.progress, 0, 100, y * 100 / out.Height());
        if (AbortFlag().load())
            return true;
    }
    SetPercent(c.progress, 0, 100, 101, "");
    return true;
}

struct Idea {
    CDADC original{6, 4};
    CDADC view{6, 4};
    std::atomic<int> percent{0};
    CFilSpec spec;

    Idea(int seed, int mixType)
    {
        spec.m_iSeed = seed;
        spec.m_Mix.m_iMixType = mixType;
        spec.m_Mix.m_iPercentOrig = 40;
        spec.Context().pdcIn = &original;
        spec.Context().pdcDrw = &view;
        spec.Context().progress = &percent;
        for (size_t i = 0; i < original.ImageBytes(); ++i)
            original.Bits()[i] = uint8_t(i * 7);
    }
    // Draws on a worker at anti-alias level 2 and waits for the hand-back.
    void Draw(const std::function<bool(CFilSpec&)>& generator)
    {
        CFilterWorker worker;
        ASSERT_TRUE(worker.Start(spec, std::make_unique<CDADC>(12, 8), generator));
        while (!worker.TakeEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST(Worker, SameSpecAndSeedRedrawIdentically)
{
    Idea first(4321, 1);
    first.Draw(Noise);
    EXPECT_EQ(first.percent.load(), 75); // the mixer's last of four rows
    EXPECT_EQ(first.spec.GetFilterDC(), nullptr);
    // Unrelated draws on this thread must not matter, nor which thread draws.
    SeedRandom(77);
    for (int i = 0; i < 1000; ++i)
        RandomRaw();
    Idea again(4321, 1);
    again.Draw(Noise);
    EXPECT_EQ(BytesOf(first.view), BytesOf(again.view));
    CDADC drawing(12, 8);
    Idea here(4321, 1);
    here.spec.Context().pdcFil = &drawing;
    RunFilterSteps(here.spec, Noise);
    EXPECT_EQ(BytesOf(first.view), BytesOf(here.view));
    Idea other(4322, 1);
    other.Draw(Noise);
    EXPECT_NE(BytesOf(first.view), BytesOf(other.view));

    // Nor do draws on the window thread while the worker draws: the worker
    // waits until this thread has drawn, then draws itself.
    std::mutex m;
    std::condition_variable cv;
    bool drawnHere = false;
    Idea meanwhile(4321, 1);
    CFilterWorker worker;
    ASSERT_TRUE(worker.Start(meanwhile.spec, std::make_unique<CDADC>(12, 8), [&](CFilSpec& s) {
        std::unique_lock g(m);
        cv.wait(g, [&] { return drawnHere; });
        return Noise(s);
    }));
    for (int i = 0; i < 1000; ++i)
        RandomRaw();
    {
        std::lock_guard g(m);
        drawnHere = true;
    }
    cv.notify_one();
    while (!worker.TakeEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(BytesOf(first.view), BytesOf(meanwhile.view));
}

TEST(Worker, StopDuringTheGeneratorSkipsTheMix)
{
    Idea idea(5, 0);
    const Bytes before = BytesOf(idea.view);
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    CFilterWorker worker;
    ASSERT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(6, 4), [&](CFilSpec& s) {
        {
            std::lock_guard g(m);
            started = true;
        }
        cv.notify_one();
        while (!AbortFlag().load())
            std::this_thread::yield();
        return Noise(s);
    }));
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return started; });
    }
    EXPECT_TRUE(worker.Exists());
    EXPECT_FALSE(worker.TakeEnded());
    RecordedBoxes rec;
    EXPECT_FALSE(worker.Start(idea.spec, std::make_unique<CDADC>(6, 4)));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"BFT:A thread is already running"});
    AbortFlag() = 1;
    while (!worker.TakeEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(worker.TakeEnded()); // handed back once
    EXPECT_FALSE(worker.Exists());
    EXPECT_EQ(AbortFlag().load(), 1); // for the document to read
    EXPECT_EQ(BytesOf(idea.view), before);
    AbortFlag() = 0;
}

TEST(Worker, StopDuringMixingKeepsThePicture)
{
    Idea idea(6, 1);
    std::vector<std::string> texts;
    std::mutex m;
    SetStatusSink([&](const std::string& t) {
        std::lock_guard g(m);
        texts.push_back(t);
        if (t == "Mixing...")
            AbortFlag() = 1; // the user presses Stop just as mixing starts
    });
    idea.Draw(Noise);
    SetStatusSink(nullptr);
    EXPECT_EQ(AbortFlag().load(), 0);
    Idea same(6, 1);
    CDADC drawing(12, 8);
    same.spec.Context().pdcFil = &drawing;
    RunFilterSteps(same.spec, Noise);
    EXPECT_EQ(BytesOf(idea.view), BytesOf(same.view));
    std::lock_guard g(m);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mixing..."), texts.end());
}

TEST(Worker, ContextAndProgress)
{
    CDADC in(10, 10), fil(30, 30), fil4(40, 40), wide(20, 40), drw(10, 10);
    XformContext c;
    EXPECT_FALSE(c.CheckDCsOK());
    EXPECT_EQ(c.GetAntiAliasLevel(), 1);
    c.pdcIn = &in;
    c.pdcDrw = &drw;
    c.pdcFil = &fil;
    EXPECT_FALSE(c.CheckDCsOK());
    EXPECT_EQ(c.GetAntiAliasLevel(), 1);
    c.pdcFil = &fil4;
    EXPECT_TRUE(c.CheckDCsOK());
    EXPECT_EQ(c.GetAntiAliasLevel(), 4);
    c.pdcFil = &wide;
    EXPECT_FALSE(c.CheckDCsOK());

    std::atomic<int> percent{7};
    std::string status = "unchanged";
    SetStatusSink([&](const std::string& t) { status = t; });
    SetPercent(&percent, 40, 40, 50, "text");
    EXPECT_EQ(percent.load(), 7);
    EXPECT_EQ(status, "unchanged");
    EXPECT_TRUE(TheLog().HasPendingError());
    {
        RecordedBoxes rec;
        TheLog().ShowPendingError();
    }
    SetPercent(&percent, 5, 100, 101, "");
    EXPECT_EQ(percent.load(), 100);
    EXPECT_EQ(status, "");
    SetPercent(&percent, 20, 60, 50);
    EXPECT_EQ(percent.load(), 40);
    SetPercent(nullptr, 0, 100, 50, "x");
    EXPECT_EQ(status, "");
    SetStatusSink(nullptr);
}

TEST(Worker, NullEffectEndsWithoutMixing)
{
    Idea idea(1, 1);
    const Bytes before = BytesOf(idea.view);
    CFilterWorker worker;
    ASSERT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(6, 4)));
    while (!worker.TakeEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(BytesOf(idea.view), before);
    RecordedBoxes rec;
    auto empty = std::make_unique<CDADC>();
    idea.spec.Context().pdcFil = empty.get(); // as the document's SetDCs leaves it
    EXPECT_FALSE(worker.Start(idea.spec, std::move(empty)));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"BFT:Could not create second thread RAM"});
    EXPECT_FALSE(worker.Exists());
    EXPECT_EQ(idea.spec.GetFilterDC(), nullptr); // never left pointing at a freed picture
}

TEST(Worker, StopDuringTheColourMixIsAStop)
{
    Idea idea(8, 12);
    idea.spec.m_Mix.m_Hsv.SetHsv(0, 1, 1);
    const Bytes before = BytesOf(idea.view);
    std::vector<std::string> texts;
    SetStatusSink([&texts](const std::string& t) {
        texts.push_back(t);
        if (t == "Hsv mix analysis...")
            AbortFlag() = 1; // Stop while the mix analyses the original
    });
    CFilterWorker worker;
    ASSERT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(12, 8), Noise));
    while (!worker.TakeEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetStatusSink(nullptr);
    // Nothing half-mixed is kept: the view is as it was and the stop stands
    // for the document to read, which then drops the idea.
    EXPECT_FALSE(worker.Mixed());
    EXPECT_EQ(BytesOf(idea.view), before);
    EXPECT_EQ(AbortFlag().load(), 1);
    EXPECT_FALSE(TheLog().HasPendingError()); // a stop is no error
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), ""); // the analysis text does not stay
    AbortFlag() = 0;

    // Without a stop the same idea mixes by closeness to red.
    Idea same(8, 12);
    same.spec.m_Mix.m_Hsv.SetHsv(0, 1, 1);
    same.Draw(Noise);
    EXPECT_NE(BytesOf(same.view), before);
    EXPECT_FALSE(TheLog().HasPendingError());
}

TEST(Worker, AThreadThatCannotStartLeavesNothingBehind)
{
    // A default stack larger than any address space makes the next thread
    // fail to start.
    pthread_attr_t saved, huge;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    ASSERT_EQ(pthread_attr_init(&huge), 0);
    if (pthread_attr_setstacksize(&huge, size_t(1) << 50) != 0)
        GTEST_SKIP() << "cannot ask for a huge default stack here";
    Idea idea(9, 1);
    CDADC drawing(12, 8);
    idea.spec.Context().pdcFil = &drawing; // as the document's SetDCs leaves it
    RecordedBoxes rec;
    CFilterWorker worker;
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    const bool started = worker.Start(idea.spec, std::make_unique<CDADC>(12, 8), Noise);
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);
    if (started) {
        while (!worker.TakeEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        GTEST_SKIP() << "this system started a thread with a huge stack";
    }
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Could not CreateThread(Filter)"});
    EXPECT_FALSE(worker.Exists());
    EXPECT_FALSE(worker.TakeEnded());
    EXPECT_EQ(idea.spec.GetFilterDC(), nullptr);
    // The slot is free again: the next start draws.
    ASSERT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(12, 8), Noise));
    while (!worker.TakeEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(idea.spec.GetFilterDC(), nullptr);
}

TEST(Worker, MixedTellsAFinishedIdeaFromAFailedOne)
{
    AbortFlag() = 0;
    const auto run = [](std::function<bool(CFilSpec&)> generator) {
        Idea idea(5, 0);
        const Bytes before = BytesOf(idea.view);
        CFilterWorker worker;
        EXPECT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(12, 8), std::move(generator)));
        while (!worker.TakeEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::make_pair(worker.Mixed(), BytesOf(idea.view) != before);
    };
    EXPECT_EQ(run(Noise), std::make_pair(true, true));
    // Failing without a stop: nothing mixed, the view unchanged, no stop raised.
    EXPECT_EQ(run([](CFilSpec&) { return false; }), std::make_pair(false, false));
    EXPECT_EQ(AbortFlag().load(), 0);
}

TEST(Worker, TheWindowThreadSeesNothingOfTheDrawingUntilItTakesIt)
{
    Idea idea(11, 1);
    const Bytes before = BytesOf(idea.view);
    CFilterWorker worker;
    ASSERT_TRUE(worker.Start(idea.spec, std::make_unique<CDADC>(12, 8), Noise));
    EXPECT_EQ(idea.spec.GetFilterDC(), nullptr); // the drawing is the worker's
    std::vector<uint8_t> spec(sizeof(CFilSpec));
    std::memcpy(spec.data(), static_cast<const void*>(&idea.spec), sizeof(CFilSpec));
    // The window thread paints and reads the working specification while
    // the worker draws; neither changes under it.
    while (!worker.Ended()) {
        EXPECT_EQ(BytesOf(idea.view), before);
        EXPECT_EQ(std::memcmp(spec.data(), static_cast<const void*>(&idea.spec), sizeof(CFilSpec)), 0);
    }
    EXPECT_EQ(BytesOf(idea.view), before);
    ASSERT_TRUE(worker.TakeEnded());
    EXPECT_TRUE(worker.Mixed());
    Idea here(11, 1);
    CDADC drawing(12, 8);
    here.spec.Context().pdcFil = &drawing;
    RunFilterSteps(here.spec, Noise);
    EXPECT_EQ(BytesOf(idea.view), BytesOf(here.view));
}

TEST(Worker, BoxesOfTheWorkerWaitForTheEndOfTheIdea)
{
    // A notifier that, like the program's, would need the window thread;
    // this one only notes the thread that asked.
    std::mutex m;
    std::vector<std::pair<std::thread::id, std::string>> asked;
    const Notifier previous = SetNotifier([&](const BoxRequest& r) {
        std::lock_guard g(m);
        asked.emplace_back(std::this_thread::get_id(), r.text);
        return int(IDOK);
    });
    Idea idea(12, 1);
    idea.Draw([](CFilSpec& s) {
        AlertBox("AAMixBlit, Bad aa level (%d)", 3);
        TheLog().Log(0, "Could not draw %s", "here");
        return Noise(s);
    });
    {
        std::lock_guard g(m);
        EXPECT_TRUE(asked.empty());
    }
    ASSERT_TRUE(TheLog().HasPendingError());
    TheLog().ShowPendingError();
    SetNotifier(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, std::this_thread::get_id());
    EXPECT_EQ(asked[0].second, "There was an error:\nCould not draw here");
}
