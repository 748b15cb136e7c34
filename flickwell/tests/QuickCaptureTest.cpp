// Quick capture on an X server of the test's own: the grab thread copies
// only what was drawn since its last grab, and a quick take records the same
// frames as a full one, writing a still screen's frames as repeats.
#include "GrabThread.h"
#include "ProgramTestSupport.h"
#include "Recorder.h"
#include "RecorderTestSupport.h"
#include "ScreenGrabber.h"
#include "XConnection.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <thread>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;
const uint32_t kLossless = 'Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24;

// Draws on the root window of the test's display, as another program would.
class Painter {
public:
    explicit Painter(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~Painter()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    bool Ok() const { return d_ != nullptr; }
    void Fill(int x, int y, int w, int h, unsigned long rgb)
    {
        const Window root = DefaultRootWindow(d_);
        GC gc = XCreateGC(d_, root, 0, nullptr);
        XSetSubwindowMode(d_, gc, IncludeInferiors);
        XSetForeground(d_, gc, rgb);
        XFillRectangle(d_, root, gc, x, y, unsigned(w), unsigned(h));
        XFreeGC(d_, gc);
        XSync(d_, False);
    }

private:
    Display* d_;
};

bool SamePixels(const dib::Dib& a, const dib::Dib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bits() != b.Bits())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ViewRow(y), b.ViewRow(y), size_t(a.Width()) * size_t(a.Bits() / 8)) != 0)
            return false;
    return true;
}

struct Recorded {
    std::string pixels; // rgb24 frames, decoded by ffmpeg
    size_t frames = 0;
    int nonEmpty = 0; // the movie's video packets with a picture
    std::string Frame(size_t i) const { return pixels.substr(i * kWidth * kHeight * 3, size_t(kWidth) * kHeight * 3); }
};

// A take of the whole screen at 10 frames a second, lossless, without the
// cursor; `during` runs once `changeAt` frames are grabbed, and the take
// stops `after` frames later.
Recorded Record(const std::string& display, const fs::path& dir, bool quick, int changeAt, int after,
                const std::function<void()>& during = {})
{
    RecorderSetup setup;
    setup.display = display;
    setup.tempDir = dir.string();
    setup.handler = kLossless;
    setup.rate = 10;
    setup.drawCursor = false;
    setup.quickCapture = quick;
    flicktest::FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    Recorded r;
    EXPECT_TRUE(rec.Start(0, 0, kWidth, kHeight)) << rec.StartError();
    rec.Resume();
    auto waitFrames = [&](int64_t n) {
        for (int i = 0; i < 1200 && rec.FramesGrabbed() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    };
    waitFrames(changeAt);
    if (during)
        during();
    waitFrames(rec.FramesGrabbed() + after);
    rec.Stop();
    EXPECT_TRUE(fin.Wait(60));
    EXPECT_EQ(fin.reason, kTakeOk) << fin.errors;
    const fs::path out = dir / (quick ? "quick.avi" : "full.avi");
    std::string err;
    EXPECT_TRUE(rec.SaveAs(out, err)) << err;
    r.pixels = flicktest::RunCommand("ffmpeg -v error -i '" + out.string() + "' -f rawvideo -pix_fmt rgb24 -");
    r.frames = r.pixels.size() / (size_t(kWidth) * kHeight * 3);
    const std::string list = flicktest::RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=size "
                                                   "-of csv=p=0 '" + out.string() + "'");
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size());
        if (end > at)
            r.nonEmpty += std::atoi(list.c_str() + at) > 0;
        at = end + 1;
    }
    return r;
}

} // namespace

TEST(QuickCapture, TheGrabThreadCopiesOnlyWhatWasDrawnSinceItsLastGrab)
{
    if (!flicktest::HaveTool("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    display.Paint();
    Painter painter(display.Name());
    ASSERT_TRUE(painter.Ok());
    const auto conn = screen::Connection::Open(display.Name().c_str());
    ASSERT_TRUE(conn);
    screen::Grabber full(*conn);

    std::string error;
    const auto grab = CGrabThread::Start(display.Name(), 32, error);
    ASSERT_TRUE(grab) << error;
    const screen::Rect source{20, 10, 20 + 200, 10 + 150};
    grab->SetSource(source);

    dib::Dib picture, expected;
    bool changed = false;
    // The first grab copies the whole source.
    ASSERT_TRUE(grab->Grab(10000));
    ASSERT_TRUE(grab->CopyTo(picture, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(grab->PixelsCopied(), 200 * 150);
    ASSERT_TRUE(full.Grab(source, expected, 32));
    EXPECT_TRUE(SamePixels(picture, expected));

    // Nothing drawn: nothing copied.
    ASSERT_TRUE(grab->Grab(10000));
    ASSERT_TRUE(grab->CopyTo(picture, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(grab->PixelsCopied(), 200 * 150);

    // A small box, partly outside the source: only its band inside.
    painter.Fill(200, 40, 40, 12, 0x808000);
    ASSERT_TRUE(grab->Grab(10000));
    ASSERT_TRUE(grab->CopyTo(picture, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(grab->PixelsCopied(), 200 * 150 + 20 * 12);
    ASSERT_TRUE(full.Grab(source, expected, 32));
    EXPECT_TRUE(SamePixels(picture, expected));

    // Drawing outside the source costs nothing; a new source copies whole.
    painter.Fill(250, 200, 30, 30, 0x404040);
    ASSERT_TRUE(grab->Grab(10000));
    ASSERT_TRUE(grab->CopyTo(picture, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(grab->PixelsCopied(), 200 * 150 + 20 * 12);
    const screen::Rect moved{100, 80, 100 + 200, 80 + 150};
    grab->SetSource(moved);
    ASSERT_TRUE(grab->Grab(10000));
    ASSERT_TRUE(grab->CopyTo(picture, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(grab->PixelsCopied(), 2 * 200 * 150 + 20 * 12);
    ASSERT_TRUE(full.Grab(moved, expected, 32));
    EXPECT_TRUE(SamePixels(picture, expected));
}

TEST(QuickCapture, AQuickTakeRecordsTheFramesOfAFullTakeAndRepeatsAStillScreen)
{
    using flicktest::HaveTool;
    if (!HaveTool("Xvfb") || !HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "needs Xvfb and ffmpeg";
    flicktest::Scratch dir("fw-quick");
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    display.Paint();
    Painter painter(display.Name());
    ASSERT_TRUE(painter.Ok());
    auto change = [&] { painter.Fill(100, 90, 60, 30, 0xFFFF00); };

    // The screen before the change, then the quick take across it, then
    // the screen after it.
    const Recorded before = Record(display.Name(), dir.dir, false, 3, 3);
    const Recorded quick = Record(display.Name(), dir.dir, true, 8, 10, change);
    const Recorded after = Record(display.Name(), dir.dir, false, 3, 3);
    ASSERT_GE(before.frames, 3u);
    ASSERT_GE(after.frames, 3u);
    ASSERT_GE(quick.frames, 16u);
    const std::string a = before.Frame(before.frames - 1), b = after.Frame(0);
    ASSERT_NE(a, b);
    EXPECT_EQ(quick.Frame(0), a) << "the first frame";
    EXPECT_EQ(quick.Frame(quick.frames - 1), b) << "the last frame";
    size_t seenA = 0, seenB = 0;
    for (size_t f = 0; f < quick.frames; ++f) {
        const std::string frame = quick.Frame(f);
        seenA += frame == a;
        seenB += frame == b;
        EXPECT_TRUE(frame == a || frame == b) << "frame " << f << " is neither screen";
        if (seenB) {
            EXPECT_EQ(frame, b) << "frame " << f << " went back";
        }
    }
    EXPECT_GE(seenA, 5u);
    EXPECT_GE(seenB, 5u);
    // A still screen is written as repeats (empty places in the movie's
    // index, which players show as the picture before): the packets with a
    // picture are the first, the change and the last, not one a frame.
    EXPECT_LE(quick.nonEmpty, 5) << quick.frames << " frames";
    EXPECT_GE(before.nonEmpty + 0u, before.frames / 2) << "a full take compresses every frame";
}
