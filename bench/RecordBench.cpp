// Recording cost: the recorder records the X display for a while at 30 frames
// a second while a painter process keeps changing a part of the screen, and
// `ffmpeg -f x11grab` does the same with the same encoder settings on the
// same display. First the default configuration (its compressor at a fixed
// 30 frames a second), then ZMBV and 4:2:0 H.264 set by hand, then the
// default configuration with its automatic rate test. Prints achieved frame
// rate, dropped frames and CPU seconds per second of video. Run through
// bench/record-bench.sh, which starts a 1920x1080 Xvfb; plain main (a single
// long run does not fit the benchmark library's repetitions).
#include "Recorder.h"
#include "RecorderSettings.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using flickwell::CRecorder;
using flickwell::RecorderSetup;

namespace {

constexpr int kRate = 30;

uint32_t Code(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

double CpuSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// A child process that keeps about a quarter of the screen changing 60
// times a second, as a busy desktop does: 40 coloured bars move over a fixed
// background and a block of "text" lines scrolls.
pid_t StartPainter()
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
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

struct Result {
    std::string what;
    double seconds = 0;
    int64_t frames = 0, dropped = 0;
    double cpu = 0, wall = 0;
};

void Print(const Result& r)
{
    std::printf("%-28s frames %5lld  achieved %6.2f fps  dropped %5lld  CPU %6.3f s per s of video  (wall %.1f s)\n",
                r.what.c_str(), (long long)r.frames, double(r.frames) / r.seconds, (long long)r.dropped,
                r.cpu / r.seconds, r.wall);
    std::fflush(stdout);
}

// The setup of a fresh install, at a fixed rate unless `rateTest`.
RecorderSetup DefaultSetup(bool rateTest)
{
    RecorderSetup setup = RecorderSetup::FromSettings(flickwell::CRecorderSettings());
    setup.autoConfig = rateTest;
    setup.rate = kRate;
    setup.scale = 1;
    return setup;
}

RecorderSetup HandSetup(uint32_t handler)
{
    RecorderSetup setup;
    setup.handler = handler;
    setup.rate = kRate;
    setup.scale = 1;
    setup.drawCursor = true;
    return setup;
}

Result RecordWithRecorder(const char* name, RecorderSetup setup, int seconds, const fs::path& dir)
{
    setup.tempDir = dir.string() + "/";
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int reason = -1;
    std::string errors;
    CRecorder rec(setup, [&](int why, const std::string& e) {
        std::lock_guard<std::mutex> l(m);
        done = true, reason = why, errors = e;
        cv.notify_all();
    });
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    Result r;
    r.what = std::string("recorder ") + name;
    r.seconds = seconds;
    if (!rec.Start(0, 0, 1 << 20, 1 << 20)) {
        std::fprintf(stderr, "%s: %s\n", name, rec.StartError().c_str());
        return r;
    }
    rec.Resume();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    rec.Stop();
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(120), [&] { return done; });
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    if (reason != flickwell::kTakeOk)
        std::fprintf(stderr, "%s ended with %d: %s\n", name, reason, errors.c_str());
    r.frames = rec.FramesGrabbed();
    r.dropped = rec.FramesDropped();
    r.cpu = CpuSeconds(after) - CpuSeconds(before);
    return r;
}

int64_t CountFrames(const fs::path& movie)
{
    const std::string cmd = "ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets "
                            "-of csv=p=0 '" + movie.string() + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return std::atoll(out.c_str());
}

Result RecordWithFfmpeg(const char* name, std::vector<std::string> codecArgs, int seconds, const fs::path& dir)
{
    Display* d = XOpenDisplay(nullptr);
    const std::string size = d ? std::to_string(DisplayWidth(d, 0)) + "x" + std::to_string(DisplayHeight(d, 0)) : "";
    if (d)
        XCloseDisplay(d);
    const fs::path out = dir / (std::string("ffmpeg-") + name + ".avi");
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-f", "x11grab", "-draw_mouse", "1",
                                     "-framerate", std::to_string(kRate), "-video_size", size, "-i",
                                     std::getenv("DISPLAY"), "-t", std::to_string(seconds), "-fps_mode",
                                     "passthrough"};
    args.insert(args.end(), codecArgs.begin(), codecArgs.end());
    args.insert(args.end(), {"-y", out.string()});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    r.what = std::string("ffmpeg x11grab ") + name;
    r.seconds = seconds;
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
    r.dropped = std::max<int64_t>(0, int64_t(seconds) * kRate - r.frames);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs DISPLAY; run bench/record-bench.sh\n");
        return 2;
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char t[] = "/tmp/fw-recbench-XXXXXX";
    const fs::path dir = mkdtemp(t);
    const pid_t painter = StartPainter();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::printf("%d s at %d fps; ffmpeg's dropped = frames asked for - frames written\n", seconds, kRate);
    // The default configuration: lossless RGB H.264, ultrafast, zero latency,
    // a key frame every 80 frames, threads on every core.
    Print(RecordWithRecorder("default (H.264 RGB)", DefaultSetup(false), seconds, dir));
    Print(RecordWithFfmpeg("H.264 RGB",
                           {"-c:v", "libx264rgb", "-preset", "ultrafast", "-tune", "zerolatency", "-qp", "0", "-g",
                            "80", "-bf", "0", "-pix_fmt", "bgr0"},
                           seconds, dir));
    Print(RecordWithRecorder("ZMBV", HandSetup(Code("ZMBV")), seconds, dir));
    Print(RecordWithFfmpeg("ZMBV", {"-c:v", "zmbv", "-compression_level", "6", "-pix_fmt", "bgr0"}, seconds, dir));
    // The H.264 entry set by hand: veryfast, zero latency, CRF 17.5, no B frames.
    Print(RecordWithRecorder("H.264 4:2:0", HandSetup(Code("H264")), seconds, dir));
    Print(RecordWithFfmpeg("H.264 4:2:0",
                           {"-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-crf", "17.5", "-bf",
                            "0", "-pix_fmt", "yuv420p"},
                           seconds, dir));
    // With its rate test the default configuration chooses the movie's rate
    // (at most 15 a second) from what the compressor keeps up with.
    Print(RecordWithRecorder("default, rate test", DefaultSetup(true), seconds, dir));

    kill(painter, SIGTERM);
    waitpid(painter, nullptr, 0);
    fs::remove_all(dir);
    return 0;
}
