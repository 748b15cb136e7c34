// Recording cost: the recorder records the X display at 30 frames a second
// while a painter process keeps changing a part of the screen, and
// `ffmpeg -f x11grab` with libx264rgb (the same lossless RGB H.264, preset
// and threads) does the same on the same display. Runs come in pairs,
// recorder and ffmpeg alternated, so that a machine whose load changes
// treats both alike. Takes:
//   default   the default compressor at a typed 30 frames a second
//   typed     a fresh profile that typed 30 (Auto Configure off, the screen codec)
//   ratetest  the automatic configuration with its rate test
//   zoom      the default take zoomed to 300 % (a third of the screen, smooth scaling)
//   effects   the default take with the cursor highlight, click rings, a
//             caption and the shipped watermark, while the pointer moves and
//             clicks four times a second (ffmpeg records without overlays)
//   quick     quick capture against full capture (the default take), both
//             recorder takes, on a mostly still screen: a text caret blinks
//             and a small clock box changes once a second
// Frames are the non-empty video packets of the movie (ffprobe's packet
// list); CPU is the whole process's user and system time over the take, from
// its start until the movie is written. Run through bench/record-bench.sh,
// which starts a 1920x1080 Xvfb; plain main (a long run does not fit the
// benchmark library's repetitions). As in the program, the recorder's
// grabber is made ready while idle, before each take, and the take borrows
// it; a take is timed from its Start.
//   flickwell_record_bench [seconds] [pairs] [take...]
#include "PreparedGrab.h"
#include "Recorder.h"
#include "RecorderSettings.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using flickwell::CPreparedGrab;
using flickwell::CRecorder;
using flickwell::CRecorderSettings;
using flickwell::RecorderSetup;

namespace {

constexpr int kRate = 30;

double CpuSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// A mostly still desktop: a page of "text" stays, a caret blinks twice a
// second and a small clock box changes once a second.
[[noreturn]] void PaintStill(Display* d, Window root, GC gc, int w, int h)
{
    (void)w, (void)h;
    XSetForeground(d, gc, 0xFFFFFF);
    XFillRectangle(d, root, gc, 100, 100, 600, 400);
    XSetForeground(d, gc, 0x202020);
    for (int line = 0; line < 25; ++line)
        for (int word = 0; word < 12; ++word)
            XFillRectangle(d, root, gc, 110 + word * 48, 104 + line * 16, 20 + unsigned(line * 7 + word * 5) % 24, 9);
    for (unsigned tick = 0;; ++tick) {
        XSetForeground(d, gc, tick % 2 ? 0xFFFFFF : 0x000000);
        XFillRectangle(d, root, gc, 400, 500 - 14, 2, 14);
        if (tick % 2 == 0) {
            XSetForeground(d, gc, 0x303030);
            XFillRectangle(d, root, gc, 1760, 1040, 120, 24);
            XSetForeground(d, gc, 0xE0E0E0);
            XFillRectangle(d, root, gc, 1766 + int(tick / 2 % 10) * 10, 1046, 8, 12);
        }
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// A child process that paints the screen. Busy: about a quarter of the
// screen changes 60 times a second, as on a busy desktop (40 coloured bars
// move over a fixed background and a block of "text" lines scrolls), and
// with `clicks` the pointer moves and clicks four times a second. Still:
// PaintStill.
pid_t StartPainter(bool still, bool clicks)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        _exit(1);
    const Window root = DefaultRootWindow(d);
    const int w = DisplayWidth(d, 0), h = DisplayHeight(d, 0);
    GC gc = XCreateGC(d, root, 0, nullptr);
    XSetSubwindowMode(d, gc, IncludeInferiors);
    constexpr unsigned long kBackground = 0x3A6EA5;
    XSetForeground(d, gc, kBackground);
    XFillRectangle(d, root, gc, 0, 0, unsigned(w), unsigned(h));
    if (still)
        PaintStill(d, root, gc, w, h);
    struct Bar {
        int x, y, dx, dy;
        unsigned long colour;
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Bar> bars(40);
    for (Bar& b : bars)
        b = {int(next() % unsigned(w - 200)), int(next() % unsigned(h - 60)), int(next() % 9) - 4,
             int(next() % 9) - 4, next() & 0xFFFFFF};
    for (unsigned frame = 0;; ++frame) {
        XSetForeground(d, gc, kBackground);
        for (const Bar& b : bars)
            XFillRectangle(d, root, gc, b.x, b.y, 200, 60);
        for (Bar& b : bars) {
            b.x = std::clamp(b.x + b.dx, 0, w - 200);
            b.y = std::clamp(b.y + b.dy, 0, h - 60);
            if (b.x == 0 || b.x == w - 200)
                b.dx = -b.dx;
            if (b.y == 0 || b.y == h - 60)
                b.dy = -b.dy;
            XSetForeground(d, gc, b.colour);
            XFillRectangle(d, root, gc, b.x, b.y, 200, 60);
        }
        // A scrolling page of short dark strokes, like text.
        XSetForeground(d, gc, 0xFFFFFF);
        XFillRectangle(d, root, gc, 100, 100, 600, 400);
        XSetForeground(d, gc, 0x202020);
        for (int line = 0; line < 25; ++line)
            for (int word = 0; word < 12; ++word) {
                const unsigned k = (frame + unsigned(line)) * 31u + unsigned(word) * 17u;
                XFillRectangle(d, root, gc, 110 + word * 48, 104 + line * 16, 20 + k % 24, 9);
            }
        if (clicks && frame % 15 == 0) {
            XTestFakeMotionEvent(d, 0, 300 + int(next() % unsigned(w - 600)), 200 + int(next() % unsigned(h - 400)),
                                 CurrentTime);
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

struct Result {
    int64_t frames = 0; // non-empty packets in the movie (quick capture: frames taken, repeats included)
    int64_t dropped = -1; // periods the recorder skipped (-1: ffmpeg)
    double cpu = 0, wall = 0;
    bool ok = false;
};

std::string Run(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Frames that hold a picture: the packets of the video stream with data (the
// movie's index also lists the empty entries of skipped periods).
int64_t CountFrames(const fs::path& movie)
{
    const std::string list = Run("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size -of csv=p=0 '" +
                                 movie.string() + "'");
    int64_t frames = 0;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\n', at), list.size());
        const std::string line = list.substr(at, end - at);
        const size_t comma = line.find(',');
        if (comma != std::string::npos && std::atoll(line.c_str() + comma + 1) > 0)
            ++frames;
        at = end + 1;
    }
    return frames;
}

// The take of a profile as it stands after the user's choices, at 30 frames
// a second unless the rate test chooses.
RecorderSetup TakeSetup(const std::string& take)
{
    CRecorderSettings st; // a fresh profile
    if (take == "typed") {
        st.AviAutoConfig = 0; // the AVI page with 30 typed into its box
        st.AviFR.Set(kRate, 1, 1);
        st.AviPB.Set(kRate, 1, 1);
    }
    RecorderSetup setup = RecorderSetup::FromSettings(st);
    if (take == "default" || take == "zoom" || take == "effects" || take == "quick") {
        setup.autoConfig = false;
        setup.rate = kRate;
        setup.scale = 1;
    }
    if (take == "quick")
        setup.quickCapture = true;
    if (take == "effects") {
        setup.highlightCursor = true;
        setup.highlightClicks = true;
        setup.showCaption = true;
        setup.caption.String = "Recording benchmark";
        setup.watermark.IncludeWatermark = 1;
        setup.watermark.WatermarkPath = FLICKWELL_WATERMARK;
    }
    return setup;
}

Result RecordWithRecorder(const std::string& take, int seconds, const fs::path& dir,
                          const std::shared_ptr<CPreparedGrab>& prepared)
{
    RecorderSetup setup = TakeSetup(take);
    setup.tempDir = dir.string() + "/";
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int reason = -1;
    std::string errors;
    Result r;
    // While the program is idle its grabber is made ready for the take the
    // settings ask for (nothing to do when it is so already).
    prepared->Prepare(std::string(), 1 << 20, 1 << 20, true, setup.quickCapture);
    prepared->WaitIdle();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    {
        CRecorder rec(setup, [&](int why, const std::string& e) {
            std::lock_guard<std::mutex> l(m);
            done = true, reason = why, errors = e;
            cv.notify_all();
        });
        rec.SetPreparedGrab(prepared);
        if (!rec.Start(0, 0, 1 << 20, 1 << 20)) {
            std::fprintf(stderr, "%s: %s\n", take.c_str(), rec.StartError().c_str());
            return r;
        }
        if (take == "zoom")
            rec.SetZoom(1.0f / 3.0f); // 300 %: a third of the screen fills the movie
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        rec.Stop();
        {
            std::unique_lock<std::mutex> l(m);
            cv.wait_for(l, std::chrono::seconds(120), [&] { return done; });
        }
        r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        getrusage(RUSAGE_SELF, &after);
        if (reason != flickwell::kTakeOk)
            std::fprintf(stderr, "%s ended with %d: %s\n", take.c_str(), reason, errors.c_str());
        const fs::path movie = dir / ("recorder-" + take + ".avi");
        std::string error;
        if (!rec.SaveAs(movie, error)) {
            std::fprintf(stderr, "%s: %s\n", take.c_str(), error.c_str());
            return r;
        }
        // A still screen's frames are repeats in a quick take: empty packets.
        r.frames = setup.quickCapture ? rec.FramesGrabbed() : CountFrames(movie);
        r.dropped = rec.FramesDropped();
        fs::remove(movie);
    }
    r.cpu = CpuSeconds(after) - CpuSeconds(before);
    r.ok = true;
    return r;
}

// The same lossless RGB H.264 as the recorder's screen codec: ultrafast,
// zero latency, quantiser 0, a key frame every 80 frames, no B frames,
// threads on every core.
Result RecordWithFfmpeg(int seconds, const fs::path& dir)
{
    Display* d = XOpenDisplay(nullptr);
    const std::string size = d ? std::to_string(DisplayWidth(d, 0)) + "x" + std::to_string(DisplayHeight(d, 0)) : "";
    if (d)
        XCloseDisplay(d);
    const fs::path out = dir / "ffmpeg.avi";
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-f", "x11grab", "-draw_mouse", "1",
                                     "-framerate", std::to_string(kRate), "-video_size", size, "-i",
                                     std::getenv("DISPLAY"), "-t", std::to_string(seconds), "-fps_mode",
                                     "passthrough", "-c:v", "libx264rgb", "-preset", "ultrafast", "-tune",
                                     "zerolatency", "-qp", "0", "-g", "80", "-bf", "0", "-pix_fmt", "bgr0", "-y",
                                     out.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "ffmpeg could not be started\n");
        return r;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu = CpuSeconds(usage);
    r.frames = CountFrames(out);
    fs::remove(out);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs DISPLAY; run bench/record-bench.sh\n");
        return 2;
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<std::string> takes;
    for (int i = 3; i < argc; ++i)
        takes.push_back(argv[i]);
    if (takes.empty())
        takes = {"default", "typed", "ratetest", "zoom", "effects", "quick"};
    for (const std::string& t : takes)
        if (t != "default" && t != "typed" && t != "ratetest" && t != "zoom" && t != "effects" && t != "quick" &&
            t != "recorder" && t != "recorder-zoom") {
            std::fprintf(stderr, "unknown take %s\n", t.c_str());
            return 2;
        }
    char t[] = "/tmp/fw-recbench-XXXXXX";
    const fs::path dir = mkdtemp(t);
    // The grabber the program keeps ready between takes.
    const auto prepared = std::make_shared<CPreparedGrab>();
    // The screen each take records: busy, busy with clicks, or still.
    pid_t painter = 0;
    int painted = -1;
    auto paint = [&](int kind) {
        if (kind == painted)
            return;
        if (painter > 0) {
            kill(painter, SIGTERM);
            waitpid(painter, nullptr, 0);
        }
        painter = StartPainter(kind == 2, kind == 1);
        painted = kind;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };

    std::printf("%d s takes at %d fps (%d frames asked), %d pairs alternated; CPU in seconds per take\n", seconds,
                kRate, seconds * kRate, pairs);
    std::printf("%-9s %4s  %-9s %7s %7s %8s  %-9s %7s %7s %8s  %6s %9s\n", "take", "pair", "recorder", "frames", "cpu",
                "ms/frame", "ffmpeg", "frames", "cpu", "ms/frame", "ratio", "per frame");
    auto dropText = [](const Result& r) { return r.dropped < 0 ? std::string() : std::to_string(r.dropped) + " drop"; };
    auto perFrame = [](const Result& r) { return r.frames > 0 ? 1000.0 * r.cpu / double(r.frames) : 0.0; };
    std::map<std::string, std::vector<double>> ratios, frameRatios;
    for (const std::string& take : takes) {
        // "recorder" and "recorder-zoom" alone (for a profiler): the default
        // or the zoomed take, no ffmpeg.
        const bool alone = take.rfind("recorder", 0) == 0;
        const std::string recorded = take == "recorder" ? "default" : take == "recorder-zoom" ? "zoom" : take;
        // Quick capture is measured against full capture ("ffmpeg" columns).
        const bool quick = take == "quick";
        paint(quick ? 2 : take == "effects" ? 1 : 0);
        if (quick)
            std::printf("quick: the ffmpeg columns hold the recorder's full capture (the default take) here\n");
        auto other = [&] { return quick ? RecordWithRecorder("default", seconds, dir, prepared) : RecordWithFfmpeg(seconds, dir); };
        for (int pair = 0; pair < pairs; ++pair) {
            // Alternated: the recorder goes first in even pairs, ffmpeg in odd ones.
            Result rec, ff;
            if (pair % 2 == 0 || alone) {
                rec = RecordWithRecorder(recorded, seconds, dir, prepared);
                if (!alone)
                    ff = other();
            } else {
                ff = other();
                rec = RecordWithRecorder(take, seconds, dir, prepared);
            }
            const double ratio = ff.cpu > 0 ? rec.cpu / ff.cpu : 0;
            // A loaded machine drops frames, and a frame not taken costs
            // nothing: the ratio per frame written compares the work.
            const double frameRatio = perFrame(ff) > 0 ? perFrame(rec) / perFrame(ff) : 0;
            if (!alone) {
                ratios[take].push_back(ratio);
                frameRatios[take].push_back(frameRatio);
            }
            std::printf("%-9s %4d  %-9s %7lld %7.2f %8.1f  %-9s %7lld %7.2f %8.1f  %6.2f %9.2f\n", take.c_str(),
                        pair + 1, dropText(rec).c_str(), (long long)rec.frames, rec.cpu, perFrame(rec),
                        dropText(ff).c_str(), (long long)ff.frames, ff.cpu, perFrame(ff), ratio, frameRatio);
            std::fflush(stdout);
        }
    }
    for (const auto& [take, list] : ratios)
        std::printf("%-9s median CPU ratio recorder / %s: %.2f a take, %.2f a frame\n", take.c_str(),
                    take == "quick" ? "full capture" : "ffmpeg", Median(list), Median(frameRatios[take]));

    kill(painter, SIGTERM);
    waitpid(painter, nullptr, 0);
    fs::remove_all(dir);
    return 0;
}
