// Zoom, pan, the region border, settings handed to a running take, rate
// measurement, single frames and scaling to the movie's size.

#include "FrameTiming.h"
#include "RateTest.h"
#include "RecorderTestSupport.h"
#include "Recorder.h"
#include "RegionBorderWnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Whether (x, y) lies in the shape the pieces make by exclusive-or.
bool InShape(const std::vector<BorderPiece>& pieces, int x, int y)
{
    bool in = false;
    for (const auto& p : pieces)
        if (x >= p.left && x < p.right && y >= p.top && y < p.bottom)
            in = !in;
    return in;
}

struct FakeBorder : IRegionBorder {
    std::mutex m;
    RegionRect placed;
    std::vector<BorderPiece> shape;
    bool shown = false;
    int places = 0, signalCount = 0;
    bool lastSignal = false;
    void Place(int l, int t, int w, int h, const BorderPiece* p, int n) override
    {
        std::lock_guard lock(m);
        placed = {l, t, w, h};
        shape.assign(p, p + n);
        ++places;
    }
    void Show(bool s) override
    {
        std::lock_guard lock(m);
        shown = s;
    }
    void Signal(bool on) override
    {
        std::lock_guard lock(m);
        ++signalCount;
        lastSignal = on;
    }
    void MoveBy(int dx, int dy, bool s) override
    {
        std::lock_guard lock(m);
        placed.left += dx, placed.top += dy, shown = s;
    }
};

const RegionRect kDesk{0, 0, 1000, 800};

// Holds a connection to the test display, if there is one: Xvfb resets when
// its last client leaves, and a connection opened during the reset fails.
struct DisplayKeeper {
    Display* d = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    DisplayKeeper() = default;
    DisplayKeeper(const DisplayKeeper&) = delete;
    DisplayKeeper& operator=(const DisplayKeeper&) = delete;
    ~DisplayKeeper()
    {
        if (d)
            XCloseDisplay(d);
    }
};

struct ZoomRig {
    std::shared_ptr<FakeBorder> border = std::make_shared<FakeBorder>();
    std::vector<int> sleeps;
    std::unique_ptr<CRecorder> rec;
    explicit ZoomRig(RecorderSetup setup = {})
    {
        rec = std::make_unique<CRecorder>(setup, nullptr);
        rec->SetBorder(border);
        rec->SetSleeper([this](int ms) { sleeps.push_back(ms); });
    }
};

} // namespace

TEST(RecorderZoom, TransitionMovesSizeAndPositionInTurn)
{
    const RegionRect small{100, 100, 200, 100}, big{0, 0, 400, 200};
    struct Case {
        RegionRect from, to;
        int64_t elapsed;
        RegionRect want;
        bool ended;
    };
    const Case cases[] = {
        // Zooming out: the size grows in place first, then the area travels.
        {small, big, 0, small, false},
        {small, big, 500, {100, 100, 300, 150}, false},
        {small, big, 1000, {100, 100, 400, 200}, false},
        {small, big, 1500, {50, 50, 400, 200}, false},
        {small, big, 2000, big, true},
        // Zooming in: the area travels first, then closes in.
        {big, small, 500, {50, 50, 400, 200}, false},
        {big, small, 1000, {100, 100, 400, 200}, false},
        {big, small, 1500, {100, 100, 300, 150}, false},
        {big, small, 2500, small, true},
        // The same width: nothing to glide.
        {small, {300, 300, 200, 100}, 10, {300, 300, 200, 100}, true},
    };
    for (const auto& c : cases) {
        bool ended = false;
        const RegionRect a = ZoomTransitionArea(c.from, c.to, c.elapsed, 2000, ended);
        EXPECT_EQ(a, c.want) << c.elapsed << " to width " << c.to.width;
        EXPECT_EQ(ended, c.ended) << c.elapsed;
    }
    // A speed of 0 ends at once rather than dividing by it.
    bool ended = false;
    EXPECT_EQ(ZoomTransitionArea(small, big, 0, 0, ended), big);
    EXPECT_TRUE(ended);
}

TEST(RecorderZoom, BorderShapeHasCornerPiecesUnlessSolid)
{
    // 100 by 30: the long edges have gaps, the short ones stay whole.
    const auto s = BorderShape(100, 30, false);
    EXPECT_EQ(s.size(), 4u);
    EXPECT_TRUE(InShape(s, 0, 0));
    EXPECT_TRUE(InShape(s, 29, 2));    // corner piece of the top edge
    EXPECT_FALSE(InShape(s, 50, 2));   // gap in the middle of the top edge
    EXPECT_FALSE(InShape(s, 50, 37));  // and of the bottom edge
    EXPECT_TRUE(InShape(s, 80, 2));    // the other corner piece: gap ends at width - 20
    EXPECT_TRUE(InShape(s, 2, 20));    // the short left edge is whole
    EXPECT_FALSE(InShape(s, 50, 20));  // inside the frame nothing
    EXPECT_TRUE(InShape(s, 109, 39));

    // Over 40 both ways: four gaps.
    const auto t = BorderShape(100, 100, false);
    EXPECT_EQ(t.size(), 6u);
    EXPECT_FALSE(InShape(t, 2, 50));
    EXPECT_FALSE(InShape(t, 107, 50));

    // 40 is not over 40; solid never has gaps.
    EXPECT_EQ(BorderShape(40, 40, false).size(), 2u);
    const auto solid = BorderShape(100, 100, true);
    EXPECT_EQ(solid.size(), 2u);
    EXPECT_TRUE(InShape(solid, 50, 2));

    // The window side makes the same shape.
    const QRegion r = CRegionBorderWnd::ShapeOf(s.data(), int(s.size()));
    EXPECT_TRUE(r.contains(QPoint(29, 2)));
    EXPECT_FALSE(r.contains(QPoint(50, 2)));
    EXPECT_FALSE(r.contains(QPoint(50, 20)));
}

TEST(RecorderZoom, InitialLevelSetsTheOutputSize)
{
    struct Case {
        int level, w, h, outW, outH;
    };
    const Case cases[] = {{100, 640, 480, 640, 480}, {50, 640, 480, 320, 240}, {1, 40, 40, 40, 40}, {200, 100, 60, 200, 120}};
    for (const auto& c : cases) {
        RecorderSetup s;
        s.zoomInitialLevel = c.level;
        ZoomRig rig(s);
        ASSERT_TRUE(rig.rec->PrepareArea(10, 10, 10 + c.w, 10 + c.h, kDesk));
        EXPECT_EQ(rig.rec->OutputWidth(), c.outW) << c.level;
        EXPECT_EQ(rig.rec->OutputHeight(), c.outH) << c.level;
        EXPECT_EQ(rig.rec->Region(), (RegionRect{10, 10, c.w, c.h}));
    }
    ZoomRig rig;
    EXPECT_FALSE(rig.rec->PrepareArea(5, 5, 5, 100, kDesk));
    EXPECT_EQ(rig.rec->StartError(), "Choose a larger capture area");
}

TEST(RecorderZoom, ZoomMovesTheRegionAndUndoSwaps)
{
    ZoomRig rig;
    CRecorder& r = *rig.rec;
    ASSERT_TRUE(r.PrepareArea(100, 100, 420, 340, kDesk));
    // The border sits 5 pixels around the region.
    EXPECT_EQ(rig.border->placed, (RegionRect{95, 95, 330, 250}));
    EXPECT_TRUE(rig.border->shown);

    EXPECT_EQ(r.SetZoom(2.0f), 1);
    EXPECT_EQ(r.Region(), (RegionRect{100, 100, 640, 480}));
    EXPECT_EQ(r.HomeRegion(), (RegionRect{100, 100, 320, 240}));
    EXPECT_FLOAT_EQ(r.ZoomFactor(), 2.0f);
    EXPECT_FLOAT_EQ(r.PreviousZoomFactor(), 1.0f);
    EXPECT_EQ(rig.border->placed, (RegionRect{95, 95, 650, 490}));
    EXPECT_TRUE(rig.sleeps.empty()) << "no wait while not capturing";

    // Too big for the desktop: refused, nothing moves.
    EXPECT_EQ(r.SetZoom(4.0f), 0);
    EXPECT_EQ(r.Region(), (RegionRect{100, 100, 640, 480}));
    EXPECT_TRUE(r.RegionSettled());

    EXPECT_FLOAT_EQ(r.ZoomUndo(), 1.0f);
    EXPECT_FLOAT_EQ(r.PreviousZoomFactor(), 2.0f);
    EXPECT_EQ(r.Region(), (RegionRect{100, 100, 320, 240}));
    EXPECT_EQ(r.HomeRegion(), (RegionRect{100, 100, 640, 480}));
    // Undo again goes back to the larger region.
    EXPECT_FLOAT_EQ(r.ZoomUndo(), 2.0f);
    EXPECT_EQ(r.Region(), (RegionRect{100, 100, 640, 480}));

    // A rectangle wider than tall takes the movie's aspect from its width
    // (150 rounds to 148), and is shifted inside the desktop.
    EXPECT_FLOAT_EQ(r.ZoomToRect({900, 700, 200, 100}), 200.0f / 320.0f);
    EXPECT_EQ(r.Region(), (RegionRect{800, 652, 200, 148}));
    EXPECT_EQ(r.ZoomToRect({0, 0, 0, 0}), 0.0f);
}

TEST(RecorderZoom, ZoomCentreKeepsTheMiddle)
{
    RecorderSetup s;
    s.zoomCenter = true;
    ZoomRig rig(s);
    ASSERT_TRUE(rig.rec->PrepareArea(400, 300, 600, 400, kDesk));
    EXPECT_EQ(rig.rec->SetZoom(0.5f), 1);
    // 50 rounds to 48.
    EXPECT_EQ(rig.rec->Region(), (RegionRect{450, 326, 100, 48}));
}

TEST(RecorderZoom, GrowingWhileCapturingWaitsWithTheBorderHidden)
{
    {
        ZoomRig rig;
        CRecorder& r = *rig.rec;
        ASSERT_TRUE(r.PrepareArea(0, 0, 320, 240, kDesk));
        r.Resume(); // capturing, without a thread
        rig.border->places = 0;
        ASSERT_EQ(r.SetZoom(2.0f), 1);
        EXPECT_EQ(rig.sleeps, std::vector<int>{700});
        EXPECT_TRUE(rig.border->shown);
        ASSERT_EQ(r.SetZoom(1.0f), 1); // shrinking does not wait
        EXPECT_EQ(rig.sleeps.size(), 1u);
        r.ZoomUndo(); // undo always waits
        EXPECT_EQ(rig.sleeps.size(), 2u);
        r.Delete();
    }
    {
        // Auto-pan keeps the border hidden and does not wait.
        RecorderSetup s;
        s.autoPan = true;
        ZoomRig rig(s);
        CRecorder& r = *rig.rec;
        ASSERT_TRUE(r.PrepareArea(0, 0, 320, 240, kDesk));
        r.Resume();
        ASSERT_EQ(r.SetZoom(2.0f), 1);
        EXPECT_TRUE(rig.sleeps.empty());
        EXPECT_FALSE(rig.border->shown);
        r.ShowBorder(true); // ignored while capturing with auto-pan
        EXPECT_FALSE(rig.border->shown);
        r.Delete();
    }
}

TEST(RecorderZoom, DraggingTheBorderMovesTheRegionInsideTheDesktop)
{
    const DisplayKeeper keeper; // the drag draws its frame on a display when there is one
    ZoomRig rig;
    CRecorder& r = *rig.rec;
    ASSERT_TRUE(r.PrepareArea(100, 100, 300, 200, kDesk));
    r.BeginDrag(150, 150);
    EXPECT_TRUE(r.Dragging());
    r.DragTo(160, 170);
    r.EndDrag(-1000, 155); // far off the left edge: stops at the desktop
    EXPECT_FALSE(r.Dragging());
    EXPECT_EQ(r.Region(), (RegionRect{0, 105, 200, 100}));
    EXPECT_EQ(rig.border->placed, (RegionRect{-5, 100, 210, 110}));
    EXPECT_TRUE(rig.border->shown);
}

TEST(RecorderSettingsSwap, ApplySettingsReplacesTheRecordReadersKeepTheirs)
{
    RecorderSetup s;
    s.drawCursor = true;
    CRecorder r(s, nullptr);
    const auto before = r.Setup();
    s.drawCursor = false;
    r.ApplySettings(s);
    EXPECT_FALSE(r.Setup()->drawCursor);
    EXPECT_TRUE(before->drawCursor); // a pass that read the old record keeps it whole
}

TEST(RecorderRate, MeasuresOverTheWindowAndNeverDividesByZero)
{
    CRateMeter m;
    EXPECT_FALSE(m.Init(0, 1));
    EXPECT_FALSE(m.Update(100, 100)); // not measuring: no division by a zero rate
    EXPECT_FALSE(m.Init(10, 0));

    ASSERT_TRUE(m.Init(10, 1));
    EXPECT_EQ(m.WindowSeconds(), 1);
    EXPECT_FALSE(m.Update(10, 10)); // one second is not more than the window
    EXPECT_TRUE(m.Update(20, 16));  // two seconds, 16 frames grabbed
    EXPECT_FLOAT_EQ(m.Rate(), 8.0f);
    EXPECT_FALSE(m.Update(30, 25));
    EXPECT_TRUE(m.Update(40, 28));
    EXPECT_FLOAT_EQ(m.Rate(), 6.0f);

    ASSERT_TRUE(m.Init(2, 1));
    EXPECT_EQ(m.WindowSeconds(), 2);
    ASSERT_TRUE(m.Init(1, 2)); // time-lapse
    EXPECT_EQ(m.WindowSeconds(), 4);
}

// ---- takes on a real display ----

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string t = (fs::temp_directory_path() / "flickzoomXXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

using Finish = flicktest::FinishWait;

using flicktest::RunCommand;

// A plain window of one colour on the display, above the others.
struct ColourWindow {
    Display* d = nullptr;
    Window w = 0;
    ColourWindow(int x, int y, int width, int height, unsigned long pixel)
    {
        d = XOpenDisplay(nullptr);
        if (!d)
            return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = pixel;
        w = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d, w);
        XSync(d, False);
    }
    ~ColourWindow()
    {
        if (!d)
            return;
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
};

} // namespace

TEST(RecorderZoomTake, SingleFramePausesAndReports)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    const DisplayKeeper keeper;
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 10;
    setup.recordOneFrame = true;
    setup.tempDir = dir.path.string();
    Finish fin;
    CRecorder rec(setup, fin.Handler());
    std::atomic<int> paused{0}, statusBegins{0};
    RecorderReports reports;
    reports.enginePaused = [&] { ++paused; };
    reports.status = [&](bool begins) { statusBegins += begins ? 1 : 0; };
    rec.SetReports(reports);
    auto border = std::make_shared<FakeBorder>();
    rec.SetBorder(border);
    ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
    auto waitFor = [](auto pred) {
        for (int i = 0; i < 1200 && !pred(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return pred();
    };
    ASSERT_TRUE(waitFor([&] { return paused.load() == 1; }));
    EXPECT_EQ(rec.State(), kRecPaused);
    EXPECT_EQ(rec.FramesGrabbed(), 1);
    EXPECT_EQ(statusBegins.load(), 1);
    rec.Resume();
    ASSERT_TRUE(waitFor([&] { return paused.load() == 2; }));
    EXPECT_EQ(rec.FramesGrabbed(), 2);
    // Paused, the border blinks as paused.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(border->m);
        return border->lastSignal;
    }));
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    EXPECT_EQ(fin.reason, kTakeOk) << fin.errors;
    EXPECT_EQ(statusBegins.load(), 1);
}

TEST(RecorderZoomTake, HalfLevelRecordsFramesAtTheOutputSize)
{
    if (!std::getenv("DISPLAY") || std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and ffmpeg";
    // A pure blue window on a 24-bit display; the region lies inside it.
    ColourWindow blue(1000, 800, 200, 160, 0x0000FF);
    ASSERT_NE(blue.d, nullptr);
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 10;
    setup.drawCursor = false;
    setup.zoomInitialLevel = 50;
    setup.tempDir = dir.path.string();
    Finish fin;
    CRecorder rec(setup, fin.Handler());
    ASSERT_TRUE(rec.Start(1020, 820, 1148, 916)) << rec.StartError();
    EXPECT_EQ(rec.OutputWidth(), 64);
    EXPECT_EQ(rec.OutputHeight(), 48);
    for (int i = 0; i < 1200 && rec.FramesGrabbed() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    const fs::path out = dir.path / "half.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    const std::string rgb =
        RunCommand("ffmpeg -v error -i '" + out.string() + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    ASSERT_EQ(rgb.size(), 64u * 48u * 3u);
    const size_t mid = (24 * 64 + 32) * 3;
    EXPECT_EQ(uint8_t(rgb[mid]), 0);
    EXPECT_EQ(uint8_t(rgb[mid + 1]), 0);
    EXPECT_EQ(uint8_t(rgb[mid + 2]), 255);
}

TEST(RecorderZoomTake, AutoZoomGlidesAndKeepsTheMovieSize)
{
    if (!std::getenv("DISPLAY") || std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and ffprobe";
    const DisplayKeeper keeper;
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 20;
    setup.autoZoom = true;
    setup.autoZoomSpeed = 400;
    setup.tempDir = dir.path.string();
    Finish fin;
    CRecorder rec(setup, fin.Handler());
    auto border = std::make_shared<FakeBorder>();
    rec.SetBorder(border);
    rec.SetSleeper([](int) {});
    ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
    for (int i = 0; i < 3000 && rec.FramesGrabbed() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(rec.SetZoom(2.0f), 1);
    bool sawTransition = false;
    for (int i = 0; i < 300 && !sawTransition; ++i) {
        sawTransition = rec.ZoomTransition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(sawTransition);
    // A zoom refused while one glides.
    if (rec.ZoomTransition()) {
        EXPECT_EQ(rec.SetZoom(1.0f), 0);
    }
    for (int i = 0; i < 3000 && !rec.RegionSettled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(rec.RegionSettled());
    EXPECT_FALSE(rec.ZoomTransition());
    // Back once the glide ended: the capture thread shows it after letting
    // the region go, a moment after the region reads as settled.
    const auto shown = [&border] {
        std::lock_guard lock(border->m);
        return border->shown;
    };
    for (int i = 0; i < 3000 && !shown(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(shown());
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    const fs::path out = dir.path / "zoom.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                                        "-of default=nw=1 '" + out.string() + "'");
    EXPECT_NE(info.find("width=64"), std::string::npos) << info;
    EXPECT_NE(info.find("height=48"), std::string::npos) << info;
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + out.string() + "' -f null - 2>&1"), "");
}

TEST(RecorderZoomTake, RateTestHandsItsResultToTheWindowThread)
{
    if (!std::getenv("DISPLAY") || std::system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and ffprobe";
    const DisplayKeeper keeper;
    TempDir dir;
    RecorderSetup setup;
    setup.rate = 30; // replaced by the measured rate
    setup.autoConfig = true;
    setup.tempDir = dir.path.string();
    Finish fin;
    CRecorder rec(setup, fin.Handler());
    std::mutex m;
    std::optional<RateTestResult> result;
    RecorderReports reports;
    reports.rateTested = [&](const RateTestResult& r) {
        std::lock_guard lock(m);
        result = r;
    };
    rec.SetReports(reports);
    ASSERT_TRUE(rec.Start(0, 0, 64, 48)) << rec.StartError();
    for (int i = 0; i < 3000 && rec.FramesGrabbed() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rec.Stop();
    ASSERT_TRUE(fin.Wait(20));
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    int rate = 0;
    {
        std::lock_guard lock(m);
        ASSERT_TRUE(result);
        rate = result->rate;
        EXPECT_EQ(result->scale, 1);
    }
    EXPECT_GE(rate, 1);
    EXPECT_LE(rate, CRateTest::kCeiling) << "at most 30 a second";
    EXPECT_EQ(rec.Setup()->rate, 30) << "the take's record is not rewritten";
    const fs::path out = dir.path / "rate.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
                                        "-of default=nw=1 '" + out.string() + "'");
    EXPECT_NE(info.find("r_frame_rate=" + std::to_string(rate) + "/1"), std::string::npos) << info;
}

TEST(RecorderBorderWnd, CallsFromAnotherThreadArriveOnTheWindowThread)
{
    CRegionBorderWnd border{CVideoFocusWnd::DragSink{}};
    const auto shape = BorderShape(100, 60, false);
    std::thread worker([&] {
        border.Place(20, 30, 110, 70, shape.data(), int(shape.size()));
        border.Show(true);
    });
    worker.join();
    CVideoFocusWnd* w = border.Window();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible()); // nothing happens until the window thread runs
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QRect(20, 30, 110, 70));
    EXPECT_FALSE(w->mask().contains(QPoint(50, 2)));
    EXPECT_TRUE(w->mask().contains(QPoint(2, 2)));
    border.MoveBy(10, -5, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->pos(), QPoint(30, 25));
    EXPECT_FALSE(w->isVisible());
}
