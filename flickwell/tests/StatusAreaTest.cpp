/*
 * Checks the texts and figures the recorder shows its user: the prompts for the record key, the
 * statistics of a take, the level meter, the diagnostics report and the version. Most tests fill a
 * plain structure or pass plain values, call one formatting function and compare the text exactly,
 * line ends and tabs included. The diagnostics test also goes through storage: it saves settings
 * under a key in a temporary folder, and the report then reads them back from that key. The tests
 * don't depend on each other's order.
 */
#include "AboutDlg.h"
#include "QuickHelpDlg.h"
#include "Registry.h"
#include "RecorderSettings.h"
#include "StatusArea.h"
#include "TechSupportDlg.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include <filesystem>

using namespace flickwell;

TEST(StatusArea, PromptsNameTheRecordKey)
{
    struct Case {
        int32_t key;
        bool recording;
        const char* prompt;
        const char* quickHelp;
    };
    // The first two keys differ only in bit 0x100, and only the first names CTRL. Key 0 stands for
    // no key: the prompt then mentions just the button, and keeps the capture wording even while
    // recording.
    const Case cases[] = {
        {0x909, false, "Press Record or CTRL+F9 to capture", "<CTRL><F9>"},
        {0x809, true, "Press Pause or F9 to pause", "<F9>"},
        {0x1400, false, "Press Record or SHIFT+PrtScr to capture", "<SHIFT><PrtScr>"},
        {0x341, false, "Press Record or CTRL+ALT+A to capture", "<CTRL><ALT><A>"},
        {0, true, "Press Record to capture", "the Record & Pause button"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusPrompt(c.key, c.recording), c.prompt);
        EXPECT_EQ(QuickHelpKeyText(c.key), c.quickHelp);
    }
    CQuickHelpDlg help(0x909);
    EXPECT_EQ(help.KeySentence()->text(), "3. Press <CTRL><F9> to quickly start and pause the capture.");
}

TEST(StatusArea, FiguresOfATake)
{
    TakeStatistics s;
    // 375 written and 4 dropped frames make the 379 shown. At 5 frames a second the 375 last 75
    // seconds, shown as 01:15. The rate of 4.876 is rounded to 4.88, and a movie 400 wide from a
    // capture 800 wide is the zoom of 50%.
    s.framesWritten = 375;
    s.framesDropped = 4;
    s.captureRate = 4.876;
    s.captureWidth = 800, s.captureHeight = 600;
    s.movieWidth = 400, s.movieHeight = 300;
    s.rate = 5, s.scale = 1;
    QStringList b = StatusBlocks(s, false, false, "Screen codec");
    EXPECT_EQ(b[0], "Statistics:\r\nFrames:\t379\r\nRate:\t\t4.88 frames/sec\r\nLength:\t\t01:15\r\nZoom:\t\t800 x 600 (50%)");
    EXPECT_EQ(b[1], "Audio:");
    EXPECT_EQ(b[2], "\r\nProperties:\r\nSize:\t\t400 x 300\r\nColors:\t\t16777216\r\nRate:\t\t5.0 frames/sec\r\n"
                    "Codec:\t\tScreen codec\r\n");

    // The depth left alone above gives the number 16777216, while 32 bits give the words True
    // Color.
    s.bitsPerPixel = 32;
    s.live = true;
    b = StatusBlocks(s, true, true, "");
    EXPECT_TRUE(b[0].contains("Frames:\t379 (4 dropped)\r\nRate:\t\tSingle Frame Capture\r\n"));
    EXPECT_TRUE(b[2].contains("Colors:\t\tTrue Color\r\n"));
    EXPECT_TRUE(b[2].endsWith("Output:\t\tLive\r\n"));
}

TEST(StatusArea, LevelMeterKeepsItsValueInRangeAndItsGradientRunsGreenToRed)
{
    CStatusArea area;
    area.resize(300, 204);
    area.SetLevel(40000, 32768);
    EXPECT_EQ(area.LevelValue(), 32768) << "above full scale shows full";
    EXPECT_EQ(area.Meter()->Maximum(), 32768);
    area.SetLevel(-5, 32768);
    EXPECT_EQ(area.LevelValue(), 0);
    area.Meter()->SetRange(10, 5);
    EXPECT_EQ(area.Meter()->Maximum(), 10) << "the maximum is never below the minimum";
    EXPECT_EQ(CLevelMeter::GradientColor(0, 100), QColor(0, 255, 0));
    // Red is already full at the middle and green falls over the second half. At 99 of 100 it has
    // lost 49 of 50 steps, 249 of 255 when rounded down, which leaves the 6 expected below.
    EXPECT_EQ(CLevelMeter::GradientColor(50, 100), QColor(255, 255, 0));
    EXPECT_EQ(CLevelMeter::GradientColor(99, 100), QColor(255, 6, 0));
}

TEST(TechSupport, ReportDescribesTheSystemAndShowsOnlyTheUsersOwnPaths)
{
    char t[] = "/tmp/fw-diag-XXXXXX";
    const std::filesystem::path dir = mkdtemp(t);
    registry::Key key(kProfileKey, dir);
    // This folder lies outside `ownFolders`, so no path under it may appear in the report.
    CRecorderSettings st("/opt/flickwell/");
    st.VideoFileOutputDir = "/home/someone/Videos/";
    st.CaptionMru.Add("a caption");
    st.AviAudioFmt = DefaultAudioFormat();
    // The report reads the key and not this object, so the settings must be saved before it is
    // made.
    st.Save(key);

    DiagnosticsSystem sys;
    sys.systemName = "Test System 1.0";
    sys.displayDriver = "xcb";
    // A depth of 16 bits is 65536 colours, the 65K in the report.
    sys.width = 1920, sys.height = 1080, sys.depth = 16;
    sys.waveInDevices = {"default", "mic"};
    // The minor number is padded to two digits, so 59 and 3 read as 59.03.
    sys.codecsMajor = 59, sys.codecsMinor = 3;
    sys.codecs = {"vidc.ZMBV ZMBV\tScreen\tzmbv"};
    sys.ownFolders = {"/home/someone"};
    const QString r = DiagnosticsReport(key, sys);

    // Several of these pieces run across line ends, so they fix the order of the lines as well as
    // their text.
    for (const char* line : {"=== Vidlore Recorder 2.1.1 Diagnostics ===\r\n\r\nSystem Information:\r\nTest System 1.0\r\n",
                             "Display Driver: xcb\r\n", "Display Origin: 0,0\r\nDisplay Width: 1920\r\n",
                             // No output device: the count 0 and no driver line.
                             "Display Colors: 65K\r\nWaveOut Devices: 0\r\nWaveIn Devices: 2\r\n"
                             "WaveIn Driver: default\r\nWaveIn Driver: mic\r\nACM version 59.03\r\nCodecs:\r\n",
                             "Codecs:\r\nvidc.ZMBV ZMBV\tScreen\tzmbv\r\n", "\r\nVidlore Recorder Settings:\r\n",
                             "AviAudioFmt=0x1 0x1 0x5622 0xac44 0x2 0x10\r\n", "VideoInput=0x3\r\n",
                             "CaptionMru=a caption*\r\n", "VideoFileOutputDir=/home/someone/Videos/\r\n",
                             "ClickDownFile=<not shown>\r\n", "\r\n=== End of Vidlore Recorder Diagnostics ===\r\n"})
        EXPECT_TRUE(r.contains(line)) << line;
    EXPECT_FALSE(r.contains("/opt/flickwell")) << "no path outside the user's own folders";
    // Each entry ending in `*` is judged by itself: the first is kept, the second replaced, and
    // both separators stay.
    EXPECT_EQ(ShownSettingValue("/home/someone/a.avi*/etc/passwd*", {"/home/someone"}), "/home/someone/a.avi*<not shown>*");
    // Both paths begin with the same letters, but an own folder matches only as a whole folder
    // name.
    EXPECT_EQ(ShownSettingValue("/home/someoneelse/x", {"/home/someone"}), "<not shown>");

    CTechSupportDlg dialog(key);
    std::vector<QString> said;
    dialog.SetMessageSink([&](const QString& text) { said.push_back(text); });
    const QString saved = QString::fromStdString((dir / "VlrDiag.txt").string());
    EXPECT_TRUE(dialog.SaveReport(saved));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), dialog.Report());
    // No file can be created in that folder, even by root, so the save fails on any account. It is
    // the only save to leave a message.
    EXPECT_FALSE(dialog.SaveReport("/proc/1/VlrDiag.txt"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].startsWith("Can't open file /proc/1/VlrDiag.txt, error = "));
    std::filesystem::remove_all(dir);
}

TEST(About, ShowsTheVersion)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About Vidlore");
    // The diagnostics report carries the same 2.1.1 in its heading, so a new version number has to
    // change both tests.
    EXPECT_EQ(about.VersionText()->text(), "Version 2.1.1 - Oct 31 2000");
}
