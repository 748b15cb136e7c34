// A whole take with the effects on, on an X server of the test's own, the
// pointer moved and clicked by xdotool: the decoded movie shows the cursor's
// picture at the pointer, the rings of the click, the caption in its box at
// the bottom and the watermark at the top left.
#include "CursorImage.h"
#include "ProgramTestSupport.h"
#include "Recorder.h"
#include "RecorderTestSupport.h"
#include "XConnection.h"

#include <QImage>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// The size of the private screen, of the recorded region and of each decoded frame alike.
// Movie::At computes its offsets from these, so the three must stay the same.
constexpr int kWidth = 320, kHeight = 240;
// The ring search reaches 32 pixels each way, so the pointer needs that much room to the edges and
// to any red part of the screen.
constexpr int kPointerX = 240, kPointerY = 60; // on the blue part of the screen

struct Rgb {
    int r, g, b;
    // Compares channel by channel, and a difference equal to the tolerance still counts as near.
    bool Near(const Rgb& o, int tolerance = 8) const
    {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
    }
};

// Decoded frames as raw bytes, three to a pixel in the order red, green, blue, one frame after
// another with no header or padding.
struct Movie {
    std::string pixels;
    size_t frames = 0;
    // Nothing is checked here, so the caller keeps `frame` below `frames` and the point inside the
    // picture. Pixel 5,2 of frame 1 is at 230400 + (2 * 320 + 5) * 3 = 232335. The cast to
    // unsigned char matters because a plain char may be signed and would turn 255 into -1.
    Rgb At(size_t frame, int x, int y) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) +
                        frame * size_t(kWidth) * kHeight * 3 + (size_t(y) * kWidth + size_t(x)) * 3;
        return Rgb{p[0], p[1], p[2]};
    }
};

// Waits until xdotool has ended and returns 0 on success. The arguments pass through the shell, so
// they must be words it leaves alone.
int Xdotool(const std::string& display, const std::string& args)
{
    return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

} // namespace

TEST(TakeEffects, TheMovieShowsCursorClickRingsCaptionAndWatermark)
{
    using flicktest::HaveTool;
    if (!HaveTool("Xvfb") || !HaveTool("ffmpeg") || !HaveTool("xdotool"))
        GTEST_SKIP() << "needs Xvfb, ffmpeg and xdotool";
    flicktest::Scratch dir("fw-effects");
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    display.Paint();
    // The pointer is placed before the take starts, since the cursor is checked in every frame,
    // the first included.
    ASSERT_EQ(Xdotool(display.Name(), "mousemove " + std::to_string(kPointerX) + " " + std::to_string(kPointerY)), 0);

    const fs::path mark = dir.dir / "mark.bmp";
    QImage magenta(4, 4, QImage::Format_RGB888);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(QString::fromStdString(mark.string()), "BMP"));

    RecorderSetup setup;
    setup.display = display.Name();
    setup.tempDir = dir.dir.string();
    // The four letters are packed with the first in the lowest byte.
    setup.handler = 'Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24; // lossless
    setup.rate = 10;
    setup.highlightClicks = true;
    setup.leftClickSize = 30;
    setup.leftClickColor = 0x0000FF;
    setup.showCaption = true;
    setup.caption.String = "Take";
    setup.caption.PosX = 16;
    setup.caption.PosY = 512;
    setup.caption.TextColor = 0;
    setup.caption.BackgroundColor = 0x00FFFF; // yellow
    setup.caption.FontFaceName = "DejaVu Sans";
    setup.caption.FontHeight = -14;
    setup.watermark.IncludeWatermark = 1;
    setup.watermark.WatermarkOverlay = 1;
    setup.watermark.WatermarkPath = mark.string();
    // 25 percent of the 320 × 240 frame is 80 × 60. With the aspect ratio not kept, the square 4 ×
    // 4 picture is stretched to that.
    setup.watermark.ImageScale = 25;
    setup.watermark.WatermarkKeepAspectRatio = 0;
    setup.watermark.Position = 0;
    setup.watermark.HorizontalOffset = setup.watermark.VerticalOffset = 0;

    // Declared before the recorder, and so destroyed after it, because the recorder holds a
    // handler made from this object.
    flicktest::FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    ASSERT_TRUE(rec.Start(0, 0, kWidth, kHeight)) << rec.StartError();
    ASSERT_EQ(rec.OutputWidth(), kWidth);
    rec.Resume();
    // The click once frames are coming; the rings last a third of a second.
    for (int i = 0; i < 400 && rec.FramesGrabbed() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above gives up after 400 sleeps of 50 ms, about 20 seconds, and goes on without
    // failing.
    ASSERT_EQ(Xdotool(display.Name(), "click 1"), 0);
    // Ten more frames are about one second at this rate, so the movie runs on well after the rings
    // have gone.
    const int64_t clickedAt = rec.FramesGrabbed();
    for (int i = 0; i < 400 && rec.FramesGrabbed() < clickedAt + 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rec.Stop();
    // The end of the take is reported through the handler, so the reason, the errors and the file
    // are looked at only after this wait.
    ASSERT_TRUE(fin.Wait(60));
    ASSERT_EQ(fin.reason, kTakeOk) << fin.errors;
    const fs::path out = dir.dir / "effects.avi";
    std::string err;
    ASSERT_TRUE(rec.SaveAs(out, err)) << err;

    Movie movie;
    movie.pixels = flicktest::RunCommand("ffmpeg -v error -i '" + out.string() + "' -f rawvideo -pix_fmt rgb24 -");
    const size_t frameSize = size_t(kWidth) * kHeight * 3;
    ASSERT_GE(movie.pixels.size(), frameSize * 5);
    // Whole frames only: the division drops an incomplete one at the end.
    movie.frames = movie.pixels.size() / frameSize;

    // The cursor the server shows, with its hot spot on the pointer.
    const auto conn = screen::Connection::Open(display.Name().c_str());
    ASSERT_TRUE(conn);
    // Read after the take, while the pointer is still where it was put; the check of x confirms
    // that.
    const auto cursor = screen::GetCursorImage(*conn);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->x, kPointerX);

    const Rgb blue{0, 0, 255}, red{255, 0, 0}, yellow{255, 255, 0}, magentaRgb{255, 0, 255};
    size_t framesWithRings = 0;
    for (size_t f = 0; f < movie.frames; ++f) {
        // The watermark: 80 × 60 at the top left.
        EXPECT_TRUE(movie.At(f, 5, 5).Near(magentaRgb)) << "frame " << f;
        // 78,58 lies just inside the corner of the 80 × 60 mark and 82,62 just outside, where the
        // screen's own red must show.
        EXPECT_TRUE(movie.At(f, 78, 58).Near(magentaRgb)) << "frame " << f;
        EXPECT_TRUE(movie.At(f, 82, 62).Near(red)) << "frame " << f;
        // The caption's box at the bottom centre, in the middle of the row.
        int boxPixels = 0;
        for (int x = 140; x <= 180; ++x)
            boxPixels += movie.At(f, x, kHeight - 2).Near(yellow);
        // Of the 41 columns tested up to 11 may miss yellow, which leaves room for the dark
        // letters.
        EXPECT_GE(boxPixels, 30) << "frame " << f;
        // A point near the left edge shows that the box does not fill the whole row.
        EXPECT_FALSE(movie.At(f, 20, kHeight - 2).Near(yellow)) << "frame " << f;
        // The cursor's opaque pixels at the pointer.
        int cursorPixels = 0, cursorMatches = 0;
        for (int y = 0; y < cursor->picture.Height(); ++y)
            for (int x = 0; x < cursor->picture.Width(); ++x) {
                const uint8_t* p = cursor->picture.ViewRow(y) + x * 4;
                // Partly transparent pixels mix with the screen behind them, so only the opaque
                // ones have a colour that can be foretold.
                if (p[3] != 255)
                    continue;
                ++cursorPixels;
                // The hot spot lies on the pointer, so the picture begins that far to its left and
                // above. Its bytes run blue, green, red, hence the reversed indices. Frames with
                // rings must match too, so the rings may not cover the cursor.
                cursorMatches += movie.At(f, kPointerX - cursor->hotX + x, kPointerY - cursor->hotY + y)
                                     .Near(Rgb{p[2], p[1], p[0]});
            }
        ASSERT_GT(cursorPixels, 0);
        EXPECT_EQ(cursorMatches, cursorPixels) << "frame " << f;
        // Rings around the pointer, on the blue part only.
        int ringPixels = 0;
        for (int y = kPointerY - 32; y <= kPointerY + 32; ++y)
            for (int x = kPointerX - 32; x <= kPointerX + 32; ++x)
                ringPixels += movie.At(f, x, y).Near(red);
        // More than 20 red pixels in the 65 × 65 square make a frame with rings. Only a frame with
        // none at all is tested for plain blue below.
        framesWithRings += ringPixels > 20;
        if (ringPixels == 0) {
            EXPECT_TRUE(movie.At(f, kPointerX + 20, kPointerY).Near(blue)) << "frame " << f;
        }
    }
    EXPECT_GE(framesWithRings, 1u) << "no rings after the click";
    // A third of a second at 10 frames a second is 3.3 frames, so at most 3 can show the rings.
    EXPECT_LE(framesWithRings, 3u) << "a third of a second at ten frames a second";
}

// AutoHighlight during a take: the window under the pointer, once the
// pointer rests inside the region, is reported with its rectangle; a
// pointer outside the region, a pause and the end of the take take the
// highlight away, and each change is told once.
TEST(TakeEffects, AutoHighlightFollowsTheWindowUnderTheRestingPointer)
{
    using flicktest::HaveTool;
    if (!HaveTool("Xvfb") || !HaveTool("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    flicktest::Scratch dir("fw-highlight");
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    Display* d = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(d, nullptr);
    XSetWindowAttributes a{};
    // Keeps any window manager from moving or framing the window, so it stays at exactly 40,30
    // with the size given.
    a.override_redirect = True;
    a.background_pixel = 0xFF0000;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), 40, 30, 100, 80, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, w);
    // Xlib buffers its requests; this waits until the server has carried them out, so the window
    // is there before the take looks for it.
    XSync(d, False);

    // The reports may arrive on another thread while the test reads them, so each access to `told`
    // takes this lock. Both are declared before the recorder and outlive it, as the handler refers
    // to them.
    std::mutex m;
    std::vector<HighlightReport> told;
    RecorderReports reports;
    reports.highlight = [&](const HighlightReport& h) {
        std::lock_guard lock(m);
        told.push_back(h);
    };
    // Gives an empty optional before the first report, so that silence is not mistaken for a
    // hidden highlight.
    auto last = [&] {
        std::lock_guard lock(m);
        return told.empty() ? std::optional<HighlightReport>() : told.back();
    };
    // Asks every 50 ms for up to 30 seconds, then once more for the result, so a slow machine
    // delays the test but does not fail it at once.
    auto waitFor = [](auto pred) {
        for (int i = 0; i < 600 && !pred(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return pred();
    };
    const HighlightReport onWindow{true, RegionRect{40, 30, 100, 80}, uint64_t(w)};
    auto shown = [&] { return last() == onWindow; };
    // A default report is the one that takes the highlight away.
    auto hidden = [&] { return last() == HighlightReport{}; };

    RecorderSetup setup;
    setup.display = display.Name();
    setup.tempDir = dir.dir.string();
    setup.rate = 20;
    setup.autoHighlight = true;
    flicktest::FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    // Set before Start so that the first report is not missed.
    rec.SetReports(reports);
    ASSERT_EQ(Xdotool(display.Name(), "mousemove 70 60"), 0);
    ASSERT_TRUE(rec.Start(0, 0, 200, 150)) << rec.StartError();
    rec.Resume();
    EXPECT_TRUE(waitFor(shown));
    // 300,200 is outside the recorded 200 × 150 as well as the window, while 70,60 above and
    // 100,100 below lie inside both.
    ASSERT_EQ(Xdotool(display.Name(), "mousemove 300 200"), 0);
    EXPECT_TRUE(waitFor(hidden));
    ASSERT_EQ(Xdotool(display.Name(), "mousemove 100 100"), 0);
    EXPECT_TRUE(waitFor(shown));
    rec.Pause();
    EXPECT_TRUE(waitFor(hidden));
    rec.Resume();
    EXPECT_TRUE(waitFor(shown));
    rec.Stop();
    ASSERT_TRUE(fin.Wait(60));
    EXPECT_EQ(fin.reason, kTakeOk) << fin.errors;
    // Asked without waiting: the highlight must already be gone when the end of the take is
    // reported.
    EXPECT_TRUE(hidden());
    {
        std::lock_guard lock(m);
        // Shown and hidden three times each: by the first rest and the move away, by the return
        // and the pause, by the resume and the stop. A repeated report would raise the number.
        EXPECT_EQ(told.size(), 6u);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}
