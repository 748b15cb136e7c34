// The whole road of a recording, as a user drives it from a shell: the
// program started with /R records the screen of its own X server, a second
// start with /S stops it, and the numbered movie it leaves must play and show
// what was on the screen.
#include "ProgramTestSupport.h"
#include "RecorderTestSupport.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The same three values drive the setup and the checks. Width and height size the private display
// and are looked for again in the stream's properties, and kRate is stored as a setting and
// expected back as the movie's frame rate.
constexpr int kWidth = 320, kHeight = 240, kRate = 10;

using flicktest::HaveTool;
using flicktest::RunCommand;

struct Rgb {
    int r, g, b;
};

} // namespace

TEST(RecordEndToEnd, RecordFromTheCommandLineStopFromASecondStartAndThePlayableMovieShowsTheScreen)
{
    if (!HaveTool("Xvfb") || !HaveTool("ffprobe") || !HaveTool("ffmpeg"))
        GTEST_SKIP() << "needs Xvfb, ffprobe and ffmpeg";

    flicktest::ProgramFolders folders;
    const fs::path root = folders.Root();
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    display.Paint();

    // ZMBV at 10 frames a second: the movie asked for, not the measured one.
    ASSERT_TRUE(folders.WriteSettings([](registry::Key& key, const char* s) {
        // The code is packed with its first letter in the lowest byte, since << binds tighter than
        // |, so the four bytes read Z, M, B, V in memory order on a little-endian machine. The
        // codec_tag_string check further down looks for the same four letters.
        key.WriteInteger(s, "AviHandler", int64_t('Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24));
        key.WriteInteger(s, "AviFRRate", kRate);
        key.WriteInteger(s, "AviFRScale", 1);
        key.WriteInteger(s, "AviAutoConfig", 0);
    }));
    const QProcessEnvironment env = folders.Environment(display.Name());

    QProcess recorder;
    recorder.setProcessEnvironment(env);
    recorder.setProcessChannelMode(QProcess::ForwardedChannels);
    recorder.start(FLICKWELL_EXE, {"/R"});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // A failed ASSERT returns from the test at once, and this guard then ends the recorder. It is
    // declared after `recorder`, so it is destroyed first and its reference is still valid. After
    // a normal exit the state is NotRunning and it does nothing.
    struct Killer {
        QProcess& p;
        ~Killer()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } killer{recorder};

    // The take is under way once its temporary movie exists.
    auto tempMovies = [&] { return folders.TempMovies().size(); };
    // At most 600 waits of 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && tempMovies() == 0 && recorder.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_EQ(tempMovies(), 1u) << "no take started";
    // Gives the take time to gather pictures: two seconds at 10 a second offer about 20 frames,
    // against the 3 asked for below.
    QThread::msleep(2000);

    // Runs one more copy to its end and returns its exit code. It gets the same environment as the
    // recorder, so both use the same display and folders. A copy that does not start or outlasts
    // 30 seconds yields -100, which fails the comparison with 0.
    auto second = [&](const QString& sw) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(FLICKWELL_EXE, {sw});
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -100;
        }
        return p.exitCode();
    };
    ASSERT_EQ(second("/S"), 0) << "the running copy refused to stop";

    const fs::path movie = root / "movies" / "Capture-001.avi";
    // The exit code of the second start does not prove that the movie is in place yet, so the file
    // is waited for separately, again for up to 30 seconds.
    for (int i = 0; i < 600 && !fs::exists(movie); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(fs::exists(movie)) << "no numbered movie was left";
    EXPECT_EQ(tempMovies(), 0u) << "the temporary movie was moved, not copied";

    // /S ended only the take; the recorder itself is still running and needs /X to close. Its exit
    // code means something only once waitForFinished has succeeded.
    EXPECT_EQ(second("/X"), 0);
    ASSERT_TRUE(recorder.waitForFinished(20000));
    EXPECT_EQ(recorder.exitCode(), 0);

    const std::string m = "'" + movie.string() + "'";
    const std::string info = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                        "stream=codec_tag_string,width,height,r_frame_rate -of default=nw=1 " + m);
    EXPECT_NE(info.find("codec_tag_string=ZMBV"), std::string::npos) << info;
    EXPECT_NE(info.find("width=" + std::to_string(kWidth)), std::string::npos) << info;
    EXPECT_NE(info.find("height=" + std::to_string(kHeight)), std::string::npos) << info;
    EXPECT_NE(info.find("r_frame_rate=" + std::to_string(kRate) + "/1"), std::string::npos) << info;
    // The null output decodes the whole movie and discards the pictures. Because 2>&1 adds the
    // error text to what is captured, an empty result means ffmpeg reported no error.
    EXPECT_EQ(RunCommand("ffmpeg -v error -i " + m + " -f null - 2>&1"), "");

    const std::string pixels = RunCommand("ffmpeg -v error -i " + m + " -f rawvideo -pix_fmt rgb24 -");
    // 320 * 240 * 3 = 230400 bytes. Raw output has no headers, so frame f begins at f * frameSize.
    const size_t frameSize = size_t(kWidth) * kHeight * 3;
    ASSERT_GE(pixels.size(), frameSize);
    // The loop below runs while a frame's start lies within the data, so a partial last frame
    // would be read past its end. This check rules that out.
    ASSERT_EQ(pixels.size() % frameSize, 0u);
    EXPECT_GE(pixels.size() / frameSize, 3u) << "two seconds at ten frames a second, less what a busy machine drops";
    struct Probe {
        int x, y;
        Rgb want;
    };
    // Two points for each colour, 10 pixels from the outer edges or from the middle lines: red at
    // the upper left, blue at the upper right and lower left, green at the lower right. A shifted,
    // mirrored or upside-down picture would miss some of them.
    const Probe probes[] = {
        {10, 10, {255, 0, 0}},   {kWidth / 2 - 10, kHeight / 2 - 10, {255, 0, 0}},
        {kWidth - 10, 10, {0, 0, 255}}, {10, kHeight - 10, {0, 0, 255}},
        {kWidth / 2 + 10, kHeight / 2 + 10, {0, 255, 0}}, {kWidth - 10, kHeight - 10, {0, 255, 0}},
    };
    for (size_t f = 0; f * frameSize < pixels.size(); ++f) {
        for (const Probe& p : probes) {
            // Three bytes a pixel, rows from the top: the point (310, 10) lies at (10 * 320 + 310)
            // * 3 = 10530 within its frame. The bytes are read as unsigned, as a plain char may be
            // signed and would turn 255 into -1.
            const auto* px = reinterpret_cast<const unsigned char*>(pixels.data() + f * frameSize +
                                                                    (size_t(p.y) * kWidth + p.x) * 3);
            EXPECT_TRUE(std::abs(px[0] - p.want.r) <= 8 && std::abs(px[1] - p.want.g) <= 8 &&
                        std::abs(px[2] - p.want.b) <= 8)
                << "frame " << f << " at " << p.x << "," << p.y << ": " << int(px[0]) << "," << int(px[1]) << ","
                << int(px[2]);
        }
    }
}
