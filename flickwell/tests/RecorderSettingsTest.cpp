/*
 * Checks how the recorder's settings are read from a registry key, how unusable values are
 * replaced, and how everything is written back. Most tests put text or numbers into a key over a
 * temporary folder, let LoadFrom build the settings, and compare fields with the stored value or
 * the default. The round trip adds the way back, through Save and a file on disk. The remaining
 * tests call the smaller pieces directly: region text, recent-entry lists, rate triples and hot
 * key codes.
 */
#include "RecorderSettings.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// The region cases depend on these numbers: a width of 1300 is turned down because it exceeds the
// 1280 here.
const DesktopRect kDesktop{0, 0, 1280, 1024};

// A folder that lives as long as the object and is removed with its contents. The tests declare it
// before the key that uses it, so the key is destroyed first.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp fills in the X's in place, which is why this is an array.
        char t[] = "/tmp/fw-settings-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Reads the key as it stands in memory and does not load its file, so a test that wants the stored
// file must call Load on the key first. The program folder ends in a slash because default file
// names are expected directly behind it, as in /opt/flickwell/watermark.gif.
CRecorderSettings LoadFrom(const registry::Key& key)
{
    CRecorderSettings s("/opt/flickwell/");
    s.Load(key, kDesktop);
    return s;
}

// Builds the bytes of a wave format, low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00. The
// fixed part takes 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes, and its last field counts only the extra
// bytes that follow. No consistency is checked, so the tests can also build formats that must be
// refused.
std::vector<uint8_t> WaveFormat(uint16_t tag, uint16_t ch, uint32_t rate, uint32_t bps, uint16_t align, uint16_t bits,
                                std::vector<uint8_t> extra = {})
{
    std::vector<uint8_t> f;
    auto p16 = [&](uint16_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
    auto p32 = [&](uint32_t v) { p16(uint16_t(v)), p16(uint16_t(v >> 16)); };
    p16(tag), p16(ch), p32(rate), p32(bps), p16(align), p16(bits), p16(uint16_t(extra.size()));
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

} // namespace

// Nothing is written to the key, so each value below is what Load supplies for a missing entry.
TEST(RecorderSettings, FreshProfileGivesTheDefaults)
{
    TempDir dir;
    registry::Key key(kProfileKey, dir.path);
    const CRecorderSettings s = LoadFrom(key);
    EXPECT_EQ(s.UiView, 0);
    // Function keys are 0x800 plus their number, so the defaults here and on the next line are F9
    // and F10.
    EXPECT_EQ(s.CaptureKey, 0x809);
    EXPECT_EQ(s.StopKey, 0x80A);
    EXPECT_EQ(s.Preferences, 0x2000);
    EXPECT_EQ(s.VideoInput, 3);
    EXPECT_EQ(s.VideoFixedFileName, "Capture");
    EXPECT_EQ(s.VideoAutoFilePrefix, "Capture-");
    EXPECT_EQ(std::tie(s.VideoRectX, s.VideoRectY, s.VideoRectWidth, s.VideoRectHeight), std::tuple(0, 0, 320, 240));
    EXPECT_EQ(s.AviQuality, -1);
    EXPECT_EQ(s.AviKeyframeRate, 80);
    // Five frames a second: a rate of 5 over a scale of 1.
    EXPECT_EQ(s.AviFR, (CRateTriple{5, 1, 1}));
    EXPECT_EQ(s.LiveFR, (CRateTriple{5, 1, 1}));
    EXPECT_EQ(s.AviAudioFmt, DefaultAudioFormat());
    // The size of the fixed part alone, so the default format carries no extra bytes.
    EXPECT_EQ(s.AviAudioFmt.size(), 18u);
    EXPECT_EQ(s.CatalogueFilesMru.Entries(), std::vector<std::string>{"INIT"});
    EXPECT_TRUE(s.FileOutputDirMru.Entries().empty());
    EXPECT_EQ(s.HighlightShape, 7000);
    EXPECT_EQ(s.HighlightColor, 0x00FFFF);
    EXPECT_EQ(s.Caption.PosX, 16);
    EXPECT_EQ(s.Caption.TextColor, 0x00FF00);
    EXPECT_EQ(s.TimeDate.PosY, 512);
    EXPECT_EQ(s.TimeDate.FontFaceName, "System");
    EXPECT_EQ(s.Watermark.Position, 8);
    EXPECT_EQ(s.Watermark.WatermarkPath, "/opt/flickwell/watermark.gif");
    EXPECT_EQ(s.ClickDownFile, "/opt/flickwell/ClickDown.wav");
    EXPECT_EQ(s.KeyDownFile, "/opt/flickwell/KeyDown.wav");
    EXPECT_EQ(s.CatalogPath, "/opt/flickwell/catalog");
    EXPECT_EQ(std::tie(s.RecorderWinLeft, s.RecorderWinTop, s.RecorderWinRight, s.RecorderWinBottom),
              std::tuple(57, 47, 317, 359));

    // The temporary folder is the user's private one, with a trailing slash.
    ASSERT_FALSE(s.VideoTempDir.empty());
    EXPECT_EQ(s.VideoTempDir.back(), '/');
    struct stat st {};
    ASSERT_EQ(stat(s.VideoTempDir.c_str(), &st), 0);
    // The mask 077 covers the permissions of group and others. A mode of 0700 leaves 0 and passes;
    // 0755 would leave 055 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// A value outside its range is replaced by the default and not moved to the nearest limit:
// AutoZoomSpeed accepts 500 to 8000, and both 499 and 8001 give 2000. Where a limit matters, the
// table tries values on both sides of it.
TEST(RecorderSettings, OutOfRangeValuesFallBackToTheirDefaults)
{
    struct Case {
        const char* name;
        const char* stored;
        // A pointer to member lets one loop check many fields, but it fits only int32_t fields
        // that lie directly in CRecorderSettings.
        int32_t CRecorderSettings::*field;
        int32_t expected;
    };
    using S = CRecorderSettings;
    // The stored numbers are decimal text, so hot keys look unfamiliar: 2061 is 0x80D and 1345 is
    // 0x541. At the 32-bit limit, 4294967295 still fits and is read as -1, while 4294967296 is one
    // too large and gives the default.
    const Case cases[] = {
        {"UiView", "2", &S::UiView, 2},
        {"UiView", "3", &S::UiView, 0},
        {"UiView", "-1", &S::UiView, 0},
        {"CaptureKey", "2061", &S::CaptureKey, 0x809},    // 0x80D: F13
        {"CaptureKey", "4161", &S::CaptureKey, 0x809},    // 0x1041: Print Screen with a key
        {"CaptureKey", "0", &S::CaptureKey, 0},           // no hot key
        {"CaptureKey", "4096", &S::CaptureKey, 0x1000},   // Print Screen
        {"CaptureKey", "1345", &S::CaptureKey, 0x541},    // Ctrl+Shift+A
        {"StopKey", "47", &S::StopKey, 0x80A},            // below the digits
        {"AutoPanKey", "91", &S::AutoPanKey, 0},          // beyond the letters
        {"HideKey", "2060", &S::HideKey, 0x80C},          // F12
        {"VideoInput", "4", &S::VideoInput, 3},
        {"VideoFileNaming", "3", &S::VideoFileNaming, 0},
        {"VideoFileType", "1", &S::VideoFileType, 0},
        {"AutoZoomSpeed", "499", &S::AutoZoomSpeed, 2000},
        {"AutoZoomSpeed", "500", &S::AutoZoomSpeed, 500},
        {"AutoZoomSpeed", "8000", &S::AutoZoomSpeed, 8000},
        {"AutoZoomSpeed", "8001", &S::AutoZoomSpeed, 2000},
        {"ZoomInitialLevel", "0", &S::ZoomInitialLevel, 100},
        {"ZoomInitialLevel", "250", &S::ZoomInitialLevel, 250},
        {"AutoPanSpeed", "0", &S::AutoPanSpeed, 12},
        {"AutoPanSpeed", "16", &S::AutoPanSpeed, 16},
        {"AutoPanSpeed", "17", &S::AutoPanSpeed, 12},
        {"ClickVolume", "201", &S::ClickVolume, 100},
        {"KeyVolume", "0", &S::KeyVolume, 0},
        {"InterleaveRate", "0", &S::InterleaveRate, 1},
        {"HighlightShape", "999", &S::HighlightShape, 7000},
        {"HighlightShape", "11003", &S::HighlightShape, 11003},
        {"HighlightSize", "0", &S::HighlightSize, 64},
        {"HighlightSize", "128", &S::HighlightSize, 128},
        {"HighlightSize", "129", &S::HighlightSize, 64},
        {"HighlightLClickSize", "33", &S::HighlightLClickSize, 32},
        {"HighlightRClickSize", "1", &S::HighlightRClickSize, 1},
        {"Output", "2", &S::Output, 0},
        {"Output", "-1", &S::Output, 0},
        {"AviQuality", "-1", &S::AviQuality, -1},          // as read
        {"AudioDeviceID", "4294967295", &S::AudioDeviceID, -1}, // the default device
        {"Preferences", "12345", &S::Preferences, 12345},
        {"Preferences", "abc", &S::Preferences, 0x2000},   // unreadable
        {"AviDataRate", "4294967296", &S::AviDataRate, 0}, // not a 32-bit number
        {"AviDataRate", "-1", &S::AviDataRate, 0},
        {"AviQuality", "10001", &S::AviQuality, -1},
        {"AviQuality", "10000", &S::AviQuality, 10000},
        {"AviKeyframeRate", "-5", &S::AviKeyframeRate, 80},
        {"HighlightTranslucent", "3", &S::HighlightTranslucent, 2},
        {"HighlightLBShape", "2", &S::HighlightLBShape, 0},
        {"HighlightRBShape", "1", &S::HighlightRBShape, 1},
        {"HighlightObjectWidth", "0", &S::HighlightObjectWidth, 8},
        {"HighlightObjectWidth", "2147483647", &S::HighlightObjectWidth, 8},
        {"DefFloaterWidth", "100000", &S::DefFloaterWidth, 120},
        {"DefFloaterHeight", "-160", &S::DefFloaterHeight, 160},
    };
    for (const auto& c : cases) {
        // Each row gets a new folder and key holding a single value, so no row can influence the
        // next.
        TempDir dir;
        registry::Key key(kProfileKey, dir.path);
        key.WriteString(kSettingsSection, c.name, c.stored);
        EXPECT_EQ(LoadFrom(key).*c.field, c.expected) << c.name << " = " << c.stored;
    }
}

TEST(RecorderSettings, OverlayAndWatermarkValuesOutOfRangeTakeTheirDefaults)
{
    using S = CRecorderSettings;
    // Positions are not merely held to a range: CaptionPosX keeps 32 but turns down 17, although
    // 17 lies between the default 16 and 32. Some values that look odd are valid, such as a font
    // height of -24 and an image scale of 0.
    const struct {
        const char* name;
        const char* stored;
        // These fields sit inside nested members such as Caption, which a pointer to a member of
        // CRecorderSettings cannot reach. Each row brings a lambda instead; it captures nothing
        // and so converts to a plain function pointer.
        int32_t (*read)(const S&);
        int32_t expected;
    } cases[] = {
        {"CaptionPosX", "32", [](const S& s) { return s.Caption.PosX; }, 32},
        {"CaptionPosX", "17", [](const S& s) { return s.Caption.PosX; }, 16},
        {"TimeDatePosY", "100", [](const S& s) { return s.TimeDate.PosY; }, 512},
        {"CaptionStyle", "6", [](const S& s) { return s.Caption.Style; }, 0},
        {"CaptionFontHeight", "-24", [](const S& s) { return s.Caption.FontHeight; }, -24},
        {"CaptionFontHeight", "1000000", [](const S& s) { return s.Caption.FontHeight; }, 0},
        {"TimeDateFontWeight", "1001", [](const S& s) { return s.TimeDate.FontWeight; }, 0},
        {"CaptionFontCharSet", "256", [](const S& s) { return s.Caption.FontCharSet; }, 1},
        {"ImageScale", "0", [](const S& s) { return s.Watermark.ImageScale; }, 0}, // drawn as 1 %
        {"ImageScale", "101", [](const S& s) { return s.Watermark.ImageScale; }, 15},
        {"HorizontalOffset", "-1", [](const S& s) { return s.Watermark.HorizontalOffset; }, 10},
        {"Position", "9", [](const S& s) { return s.Watermark.Position; }, 8},
        {"WatermarkEmbossDirection", "8", [](const S& s) { return s.Watermark.WatermarkEmbossDirection; }, 0},
        {"WatermarkEmbossDepth", "1001", [](const S& s) { return s.Watermark.WatermarkEmbossDepth; }, 500},
    };
    for (const auto& c : cases) {
        TempDir dir;
        registry::Key key(kProfileKey, dir.path);
        key.WriteString(kSettingsSection, c.name, c.stored);
        EXPECT_EQ(c.read(LoadFrom(key)), c.expected) << c.name << " = " << c.stored;
    }
}

// A triple is accepted or refused as a whole. With a scale of 0 the stored rate of 10 is dropped
// too, giving {5, 1, 1} and not {10, 1, 1}. A rate of 0 is refused in the same way, while 1, 40,
// 60 has no zero and is kept.
TEST(RecorderSettings, RatesThatWouldDivideByZeroTakeTheDefault)
{
    TempDir dir;
    registry::Key key(kProfileKey, dir.path);
    key.WriteInteger(kSettingsSection, "AviFRRate", 10);
    key.WriteInteger(kSettingsSection, "AviFRScale", 0);
    key.WriteInteger(kSettingsSection, "AviPBRate", 0);
    key.WriteInteger(kSettingsSection, "LiveFRRate", 1);
    key.WriteInteger(kSettingsSection, "LiveFRScale", 40);
    key.WriteInteger(kSettingsSection, "LiveFRTime", 60);
    const auto s = LoadFrom(key);
    EXPECT_EQ(s.AviFR, (CRateTriple{5, 1, 1}));
    EXPECT_EQ(s.AviPB, (CRateTriple{5, 1, 1}));
    EXPECT_EQ(s.LiveFR, (CRateTriple{1, 40, 60}));
}

// A format that fails a check is not repaired; the complete default format takes its place.
TEST(RecorderSettings, AudioFormatIsKeptOnlyWhenConsistent)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> fmt;
        bool kept;
    };
    // For PCM the numbers must agree: 2 channels of 16 bits make blocks of 4 bytes, and 44100 * 4
    // = 176400 bytes a second. The refused row says 44000 where 22050 * 2 = 44100. The compressed
    // row is kept without such a product, as 11155 is far from 22050 * 512. In the truncated row
    // the size field promises 2 extra bytes and only 1 is there.
    const Case cases[] = {
        {"stereo 44.1 kHz 16-bit PCM", WaveFormat(1, 2, 44100, 176400, 4, 16), true},
        {"compressed with extra bytes", WaveFormat(2, 1, 22050, 11155, 512, 4, {0xF4, 0x01, 7, 0}), true},
        {"zero block alignment", WaveFormat(1, 1, 22050, 44100, 0, 16), false},
        {"bytes per second disagree", WaveFormat(1, 1, 22050, 44000, 2, 16), false},
        {"no channels", WaveFormat(1, 0, 22050, 0, 0, 16), false},
        {"zero rate", WaveFormat(2, 1, 0, 100, 2, 4), false},
        {"truncated extra bytes", [] { auto f = WaveFormat(2, 1, 22050, 11155, 512, 4, {1, 2}); f.pop_back(); return f; }(), false},
        {"too short", {1, 0, 1, 0}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        registry::Key key(kProfileKey, dir.path);
        key.WriteBinary(kSettingsSection, "AviAudioFmt", c.fmt);
        EXPECT_EQ(LoadFrom(key).AviAudioFmt, c.kept ? c.fmt : DefaultAudioFormat()) << c.what;
    }
}

TEST(RecorderSettings, FixedRegionText)
{
    struct Case {
        const char* text;
        int x, y, w, h;
    };
    // The text puts the vertical position first: "10,20,330,250" means y 10 and x 20. Pieces are
    // assigned in that order, so "10" sets only y, and "10,,20" gives y 10 and x 20 because the
    // empty piece takes no place. A region that does not fit the desktop is replaced entirely,
    // including its valid parts. The last text has 25 digits and 16 commas, 41 characters, and is
    // refused for its length.
    const Case cases[] = {
        {"10,20,330,250", 20, 10, 330, 250},
        {"", 0, 0, 320, 240},
        {"10,20,1300,250", 0, 0, 320, 240},  // wider than the desktop
        {"-5,20,330,250", 0, 0, 320, 240},   // above the desktop
        {"10", 0, 10, 320, 240},             // missing values keep theirs
        {"10,,20", 20, 10, 320, 240},        // empty pieces are skipped
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", 0, 0, 320, 240}, // 40 characters or more
    };
    for (const auto& c : cases) {
        // Pure outputs without a starting value: RegionFromText has to set all four, even for an
        // empty text.
        int32_t x, y, w, h;
        CRecorderSettings::RegionFromText(c.text, kDesktop, x, y, w, h);
        EXPECT_EQ(std::tie(x, y, w, h), std::tie(c.x, c.y, c.w, c.h)) << c.text;
    }
    // The arguments come as x, y, width, height, but the text starts with y, matching what
    // RegionFromText reads.
    EXPECT_EQ(CRecorderSettings::RegionToText(20, 10, 330, 250), "10,20,330,250");
}

TEST(RecorderSettings, SaveAndLoadRoundTrip)
{
    TempDir dir;
    CRecorderSettings a("/opt/flickwell/");
    // Loading from an empty key first fills every setting with its default, so the lines below
    // change only some of a complete set.
    a.Load(registry::Key(kProfileKey, dir.path), kDesktop);
    a.UiView = 2;
    a.CaptureKey = 0x541;
    a.HideKey = 0x1000;
    a.SetPreference(kPrefCaption | kPrefZoomBar, true);
    a.SetPreference(kPrefNotTopmost, false);
    a.FileOutputDirMru.Add("/home/u/videos");
    a.FileOutputDirMru.Add("/home/u/other");
    a.VideoFileOutputDir = "/home/u/videos";
    a.VideoRectX = 20, a.VideoRectY = 10, a.VideoRectWidth = 640, a.VideoRectHeight = 480;
    a.VideoTempDir = "/var/tmp/mine/";
    a.AviHandler = 0x20424944;
    a.AviFR.Set(1, 4, 60);
    a.AviPB.Set(30, 1, 1);
    a.AviAudioFmt = WaveFormat(1, 2, 48000, 192000, 4, 16);
    a.AutoZoomSpeed = 8000;
    a.ClickUpFile = "/snd/up.wav";
    // The star separates entries in the recent lists' text. In a caption it is an ordinary
    // character and must come back unchanged, like the comma.
    a.Caption.String = "Hello, world * with a star";
    a.Caption.WordWrap = 0;
    a.Caption.FontFaceName = "Liberation Sans";
    a.TimeDate.Style = 7;
    a.CaptionMru.Add("first");
    a.Watermark.IncludeWatermark = 1;
    a.Watermark.WatermarkPath = "/pics/mark.png";
    a.LiveFR.Set(15, 1, 1);
    a.RecorderWinLeft = 300;
    a.AnnotationWinBottom = 700;

    registry::Key out(kProfileKey, dir.path);
    // Save on the settings only fills the key; the key's own Save then writes the file, which the
    // second key below reads back.
    a.Save(out);
    ASSERT_TRUE(out.Save());

    registry::Key in(kProfileKey, dir.path);
    ASSERT_TRUE(in.Load());
    const CRecorderSettings b = LoadFrom(in);
    registry::Key again(kProfileKey, dir.path / "again");
    b.Save(again);
    // Comparing the whole text covers every stored setting, including those without a check of
    // their own below. A value that Load altered or dropped would make the second text differ.
    EXPECT_EQ(out.Store().Text(), again.Store().Text());

    EXPECT_EQ(b.UiView, 2);
    // The defaults start with 0x2000 set, so equality with just these two flags also shows that
    // switching a preference off removes its bit.
    EXPECT_EQ(b.Preferences, kPrefCaption | kPrefZoomBar);
    // The folder added last comes first.
    EXPECT_EQ(b.FileOutputDirMru.Entries(), (std::vector<std::string>{"/home/u/other", "/home/u/videos"}));
    EXPECT_EQ(std::tie(b.VideoRectX, b.VideoRectY, b.VideoRectWidth, b.VideoRectHeight), std::tuple(20, 10, 640, 480));
    EXPECT_EQ(b.AviFR, (CRateTriple{1, 4, 60}));
    EXPECT_EQ(b.AviAudioFmt, a.AviAudioFmt);
    EXPECT_EQ(b.Caption, a.Caption);
    EXPECT_EQ(b.TimeDate, a.TimeDate);
    EXPECT_EQ(b.Watermark, a.Watermark);
    EXPECT_EQ(b.ClickUpFile, "/snd/up.wav");
    EXPECT_EQ(b.VideoTempDir, "/var/tmp/mine/");
    EXPECT_EQ(b.RecorderWinLeft, 300);
}

// A flag is written as 1 for any value other than 0, so 5 and -3 both become 1, while a true
// integer such as AviQuality keeps its number. The settings are never loaded here, so the
// catalogue path comes from the constructor's folder alone.
TEST(RecorderSettings, FlagsAreStoredAsZeroOrOne)
{
    TempDir dir;
    CRecorderSettings a("/p/");
    a.VideoCaptureMouse = 5;
    a.Caption.WordWrap = -3;
    a.AviQuality = 7500; // an integer, kept as it is
    registry::Key key(kProfileKey, dir.path);
    a.Save(key);
    EXPECT_EQ(key.ReadString(kSettingsSection, "VideoCaptureMouse", ""), "1");
    EXPECT_EQ(key.ReadString(kSettingsSection, "CaptionWordWrap", ""), "1");
    EXPECT_EQ(key.ReadString(kSettingsSection, "AviQuality", ""), "7500");
    EXPECT_EQ(key.ReadString(kSettingsSection, "CatalogPath", ""), "/p/catalog");
}

TEST(RecorderSettings, MruList)
{
    CMruList l;
    // Each entry needs a star behind it. The c has none and is dropped.
    l.FromText("a*b*c");
    EXPECT_EQ(l.Entries(), (std::vector<std::string>{"a", "b"}));
    // An empty piece at the front leaves the list empty, even though a proper entry follows it.
    l.FromText("*a*");
    EXPECT_TRUE(l.Entries().empty());
    l.FromText("a*b*c*");
    // Adding an entry already in the list moves it to the front instead of storing it twice: a, b,
    // c becomes b, a, c. Adding the front entry again, or an empty text, changes nothing.
    l.Add("b");
    EXPECT_EQ(l.Entries(), (std::vector<std::string>{"b", "a", "c"}));
    l.Add("b");
    l.Add("");
    EXPECT_EQ(l.ToText(), "b*a*c*");
    // Twelve entries are offered and the first ten kept, 0 to 9. Adding d to the full list then
    // pushes out 9, which leaves 8 as the last.
    l.FromText("0*1*2*3*4*5*6*7*8*9*10*11*");
    EXPECT_EQ(l.Entries().size(), 10u);
    l.Add("d");
    EXPECT_EQ(l.Entries().size(), 10u);
    EXPECT_EQ(l.MostRecent(), "d");
    EXPECT_EQ(l.Entries().back(), "8");
    EXPECT_EQ(CMruList().MostRecent(), "");
}

// The text is the rate divided by the scale: 1 over 4 gives 0.25. Whole results still get a
// decimal, as in 5.0, and an endless fraction like 1 over 3 stops after seven digits.
TEST(RecorderSettings, RateTripleText)
{
    EXPECT_EQ((CRateTriple{5, 1, 1}).ToText(), "5.0");
    EXPECT_EQ((CRateTriple{1, 4, 1}).ToText(), "0.25");
    EXPECT_EQ((CRateTriple{1, 40, 1}).ToText(), "0.025");
    EXPECT_EQ((CRateTriple{1, 3, 1}).ToText(), "0.3333333");
    EXPECT_EQ((CRateTriple{30, 1, 1}).ToText(), "30.0");
}

// The pair holds the modifier bits and the virtual key code. Alt counts 1, Ctrl 2 and Shift 4, so
// 0x541 gives 2 + 4 = 6 with key 0x41, which is 65. F9 becomes 111 + 9 = 120, and Print Screen has
// the code 44.
TEST(RecorderSettings, HotKeyRegistrationForm)
{
    EXPECT_EQ(HotKeyCodeToModifiersAndKey(0x809), std::pair(0, 120));          // F9
    EXPECT_EQ(HotKeyCodeToModifiersAndKey(0x1000 | 0x200), std::pair(1, 44)); // Alt+Print Screen
    EXPECT_EQ(HotKeyCodeToModifiersAndKey(0x541), std::pair(6, 65));           // Ctrl+Shift+A
}

TEST(RecorderSettings, CustomCursorLoadsOrIsSwitchedOff)
{
    TempDir dir;
    registry::Key key(kProfileKey, dir.path);
    key.WriteInteger(kSettingsSection, "CustomCursor", 1);
    key.WriteInteger(kSettingsSection, "CursorShape", 2);
    auto s = LoadFrom(key);
    EXPECT_FALSE(s.customCursorFailed);
    EXPECT_EQ(s.CustomCursor, 1);
    ASSERT_NE(s.CustomCursorPicture(), nullptr);

    // A copy keeps a usable cursor after the original is gone.
    auto original = std::make_unique<CRecorderSettings>(s);
    const CRecorderSettings copy(*original);
    // Destroying the source before the copy is used shows that the copy does not depend on the
    // original object's lifetime.
    original.reset();
    ASSERT_NE(copy.CustomCursorPicture(), nullptr);
    EXPECT_EQ(copy.CustomCursorPicture()->picture.Width(), 32);

    // The key still says CustomCursor 1, but no cursor can be had for shape 9. Load then sets the
    // field to 0 and raises customCursorFailed, so a caller can tell this from a cursor the user
    // switched off.
    key.WriteInteger(kSettingsSection, "CursorShape", 9);
    s = LoadFrom(key);
    EXPECT_TRUE(s.customCursorFailed);
    EXPECT_EQ(s.CustomCursor, 0);

    key.WriteInteger(kSettingsSection, "CursorFromFile", 1);
    // The file is never created, so this covers a cursor file that is gone by the time the
    // settings are loaded.
    key.WriteString(kSettingsSection, "CursorFile", (dir.path / "missing.ICO").string());
    s = LoadFrom(key);
    EXPECT_TRUE(s.customCursorFailed);
}
