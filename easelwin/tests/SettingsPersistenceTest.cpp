// The settings record against the store: first-run defaults, the rules for
// malformed and out-of-range values, hundredths that must not creep, and a
// whole-record round trip through the file.
#include "Fileandregistry.h"
#include "Imageio.h"
#include "Pixelpainter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Each test gets its own fixture object, and so its own temporary folder, which means settings
// saved by one test never reach another. Tests either put raw text into a key and read it straight
// back, or send a whole record through the file with RoundTrip.
class SettingsStore : public ::testing::Test {
protected:
    // Gives a new Key over the same folder on each call. It does not load the file, so reading
    // from an untouched one behaves like a first run, even after an earlier key was saved.
    registry::Key Fresh() { return registry::Key(kSettingsKey, dir.path().toStdString()); }
    // Writes then reads back through the file, starting from `start`.
    EditorSettings RoundTrip(const EditorSettings& written, EditorSettings start = {})
    {
        // Writing and reading use separate Key objects, so the values can only travel through Save
        // and Load, not through memory left in one key.
        registry::Key out = Fresh();
        WriteEditorSettings(out, written);
        EXPECT_TRUE(out.Save());
        registry::Key in = Fresh();
        EXPECT_TRUE(in.Load());
        // `start` is a by-value copy that supplies the fallback for some fields, so a setting that
        // fails to reach the file can show up as the value from `start`.
        ReadEditorSettings(in, start);
        return start;
    }
    QTemporaryDir dir;
};

// Every field away from its default, with what reading derives from it.
EditorSettings Changed()
{
    EditorSettings s;
    s.Colors = {0x123456, 0xABCDEF, 0x808080, 0x010203, 0xFEFDFC};
    s.Globals = {37, 12, false, true, false};
    BrushSpec& b = s.Brush;
    b.BrushType = 4, b.Chalk = 2, b.InvertIntensity = true, b.PlainBrush = true, b.PenSize = 33;
    b.BrushCapacity = 0x123456, b.Jitter = 7, b.Repeat = 3, b.SizeFade = 9, b.SizeFadeMode = 2;
    b.CapacityFade = 11, b.CapacityFadeMode = 4, b.ConnectedDrawing = false, b.SizeVary = 0.25f;
    b.ColorVary = 17, b.Step = 5, b.FalloffSizeAdjust = false, b.FalloffPercent = 40;
    // Reading recomputes this step from the pen size and the percentage. The arguments must
    // therefore repeat PenSize 33 and FalloffPercent 40 from above, or the whole-record comparison
    // fails.
    b.FalloffStep = PainterState::FallOff(33, 40);
    b.LineThickness = 3, b.PointCount = 12, b.LineSpacing = 6, b.ScratchKind = 2, b.ScratchThickness = 4;
    b.ScratchCount = 21, b.BlurMargin = 2, b.BlurKernel = 5, b.BlurMask = true, b.BumpOn = true;
    // The last 2 is the neighbour mode that reading derives when both bump offsets are 0, so it
    // must change together with the two zeros before it. The scale 1.25 is a whole number of
    // hundredths and survives storage unchanged.
    s.Bump = {1.25f, 9, 80, 0, 0, 2};
    BrushTypeSettings& t = s.BrushTypes;
    t.Br1Falloff = 55, t.Br3Thickness = 4, t.Br3Points = 9, t.Br3Vary = 3, t.Br3Auto = false;
    t.Br4Thickness = 5, t.Br4Points = 10, t.Br4Vary = 4, t.Br4Auto = false;
    t.Br5Thickness = 6, t.Br5Points = 11, t.Br5Vary = 5, t.Br5Auto = false;
    t.Br6Thickness = 7, t.Br6Vary = 6, t.Br6Falloff = 12, t.Br6Spacing = 8, t.Br6Mode = 2;
    s.FileFormats = {1, 3, true, true, "GIF87a", 0, 2, true, true, 85, 10, 1, 3, 5, true, 2, 9};
    s.Directory = {"/data/in/", "/data/out/", "/data/user/", "/data/tutor/", "/data/tiles/"};
    s.NewImage = {640, 480, 2};
    s.Restrict = {7, 33};
    s.View = {true, true, false};
    s.Font = {"Liberation Serif", 14, true, false, true, true};
    return s;
}

} // namespace

// An empty store has two kinds of default. Colours, brush, bump, brush types and font keep what
// the caller passed in, while formats, new image, restriction, view and globals are reset to fixed
// values.
TEST_F(SettingsStore, FirstRunKeepsStartUpValuesAndAppliesTheFixedDefaults)
{
    EditorSettings start;
    start.Colors.FPick = 0x00FF00;
    start.Brush.PenSize = 17;
    start.Bump.BumpLimit = 99;
    start.BrushTypes.Br6Mode = 2;
    start.Font = {"Tahoma", 8, false, false, false, false};
    start.FileFormats.PNG_Compression = 7; // a first run does not keep this one
    // ReadEditorSettings overwrites `start` in place, so the comparison needs a copy taken
    // beforehand.
    const EditorSettings before = start;
    ReadEditorSettings(Fresh(), start);

    EXPECT_EQ(start.Colors, before.Colors);
    EXPECT_EQ(start.Brush.PenSize, 17);
    EXPECT_EQ(start.Bump.BumpLimit, 99);
    EXPECT_EQ(start.BrushTypes, before.BrushTypes);
    EXPECT_EQ(start.Font, before.Font);
    // The 7 set above must be gone: the formats equal a default-constructed record, whatever the
    // caller held.
    EXPECT_EQ(start.FileFormats, file_formats{});
    EXPECT_EQ(start.NewImage, (NewImageSettings{400, 400, 0}));
    EXPECT_EQ(start.Restrict, (RestrictSettings{0, 0}));
    EXPECT_EQ(start.View, (ViewSettings{false, false, false}));
    EXPECT_EQ(start.Globals, GlobalSettings{});

    // The fixed format constants replace the I/O layer's own defaults.
    imageio::TIOParamsVals params;
    ApplyFormatOptions(start.FileFormats, params);
    EXPECT_EQ(params.PNG_Compression, 0);
    EXPECT_EQ(params.JPEG_ColorSpace, imageio::ioJPEG_RGB);
    EXPECT_EQ(params.PCX_Compression, imageio::ioPCX_UNCOMPRESSED);
    EXPECT_EQ(params.BMP_Version, imageio::ioBMP_BM3);
    EXPECT_EQ(params.PCX_Version, 5);
    EXPECT_EQ(params.JPEG_Quality, 50);
}

TEST_F(SettingsStore, FoldersDefaultToWritablePerUserFolders)
{
    // Environment variables belong to the whole process, so the old values are kept here and
    // written back at the end. EXPECT checks carry on after a failure, so that last step is still
    // reached.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", "/home/ann/.data");
    qputenv("HOME", "/home/ann");
    EditorSettings s;
    ReadEditorSettings(Fresh(), s);
    EXPECT_EQ(s.Directory, (DirectorySettings{"/home/ann/", "/home/ann/", "/home/ann/.data/Quillomat_24/userdef/",
                                              "/home/ann/.data/Quillomat_24/htmtutor/",
                                              "/home/ann/.data/Quillomat_24/tiles/"}));
    // A relative data folder is not a folder to trust.
    qputenv("XDG_DATA_HOME", "relative");
    // The folder falls back to .local/share under HOME. The variable was changed a line earlier,
    // so this also needs the environment to be looked up on each call rather than remembered.
    EXPECT_EQ(DefaultDirectories().Tiles, "/home/ann/.local/share/Quillomat_24/tiles/");
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("HOME", oldHome);
}

TEST_F(SettingsStore, SaveReloadGivesBackTheWholeRecord)
{
    const EditorSettings written = Changed();
    // Because the written record differs from the defaults that RoundTrip starts with, a field
    // left out of either the writer or the reader comes back as its default and breaks the
    // equality.
    EXPECT_EQ(RoundTrip(written), written);

    // Every value is text; booleans are "0" and "1".
    std::ifstream f(Fresh().Path());
    std::stringstream text;
    text << f.rdbuf();
    const std::string ini = text.str();
    // Colours are stored in decimal, so 0x123456 appears as 1193046. Fractions are stored as
    // hundredths: 0.25 becomes 25 and 1.25 becomes 125. The search covers the whole text and does
    // not check which section a line stands in.
    for (const char* line : {"[Colors]", "FPick=1193046", "[Globals]", "CRed=0", "CGreen=1", "[Brushes]", "Style=4",
                             "Sizevary=25", "[Bumping]", "Scale=125", "[BrushTypes]", "Br6_VaryType=2", "[File_Formats]",
                             "GIF_Version=GIF87a", "[Directory]", "ImageOpen=/data/in/", "[New_Image]", "Width=640",
                             "[Restrict]", "Epsylon=33", "[View]", "Scroll=1", "[Font]", "Name=Liberation Serif"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

// Style is clamped to 1..6 instead of falling back to a default: 9 becomes 6, and both 0 and -1
// become 1.
TEST_F(SettingsStore, BrushStyleIsBroughtIntoTheSixBrushes)
{
    const struct {
        const char* stored;
        int32_t read;
    } cases[] = {{"9", 6}, {"6", 6}, {"3", 3}, {"1", 1}, {"0", 1}, {"-1", 1}};
    for (const auto& c : cases) {
        registry::Key key = Fresh();
        key.WriteString("Brushes", "Style", c.stored);
        EditorSettings s;
        ReadEditorSettings(key, s);
        EXPECT_EQ(s.Brush.BrushType, c.read) << c.stored;
    }
}

TEST_F(SettingsStore, HundredthsRoundTripWithoutCreeping)
{
    // Size variation rounds up to the next hundredth: 12.3 hundredths are stored as 13, which
    // reads back as 0.13.
    EXPECT_EQ(StoredSizeVary(0.123f), 13);
    EditorSettings s;
    s.Brush.SizeVary = 0.123f;
    EXPECT_FLOAT_EQ(RoundTrip(s).Brush.SizeVary, 0.13f);

    // As floats, 0.07 lies slightly above 7 hundredths and 0.29 slightly below 29. A plain
    // round-up could store 8 and a plain truncation 28, and the error could grow with every save.
    // Ten passes make such a drift visible.
    for (const float start : {0.07f, 0.29f, 0.5f, 1.0f}) {
        EditorSettings run;
        run.Brush.SizeVary = start;
        run.Bump.BumpScale = start;
        for (int i = 0; i < 10; ++i)
            run = RoundTrip(run);
        // The comparison is exact on purpose: the value read back must be the very same float, not
        // merely a close one.
        EXPECT_EQ(run.Brush.SizeVary, start);
        EXPECT_EQ(run.Bump.BumpScale, start);
    }
    EXPECT_EQ(StoredSizeVary(0.07f), 7);
    EXPECT_EQ(StoredBumpScale(1.25f), 125);
    EXPECT_EQ(StoredBumpScale(1.259f), 125); // truncated, not rounded
}

TEST_F(SettingsStore, FontStyleRoundTrips)
{
    EditorSettings s;
    s.Font = {"DejaVu Sans", 12, true, true, false, false};
    EditorSettings start;
    start.Font = {"Tahoma", 8, false, false, true, false}; // style flags read as stored, not merged
    EXPECT_EQ(RoundTrip(s, start).Font, s.Font);
}

TEST_F(SettingsStore, MalformedValuesGiveTheDefault)
{
    // Only a complete plain decimal integer counts. Trailing letters, an empty text, a leading
    // blank, a hex prefix and a fraction are all refused, and 99999999999 does not fit in 32 bits.
    for (const char* text : {"abc", "12x", "", " 5", "0x10", "99999999999", "1.5"}) {
        registry::Key key = Fresh();
        key.WriteString("New_Image", "Width", text);
        key.WriteString("Brushes", "Size", text);
        key.WriteString("Colors", "FPick", text);
        key.WriteString("Globals", "CRed", text);
        key.WriteString("File_Formats", "JPEG_Quality", text);
        EditorSettings s;
        // The pen size falls back to the caller's value, so 21 must survive, whereas the image
        // width below falls back to the fixed 400.
        s.Brush.PenSize = 21;
        ReadEditorSettings(key, s);
        EXPECT_EQ(s.NewImage.Width, 400) << text;
        EXPECT_EQ(s.Brush.PenSize, 21) << text;
        EXPECT_EQ(s.Colors.FPick, 0xFFFFFFu) << text;
        EXPECT_TRUE(s.Globals.CRed) << text;
        EXPECT_EQ(s.FileFormats.JPEG_Quality, 50) << text;
    }
    // Booleans are numbers: any non-zero value is true.
    registry::Key key = Fresh();
    key.WriteString("View", "HRuler", "2");
    key.WriteString("Globals", "CBlue", "0");
    EditorSettings s;
    ReadEditorSettings(key, s);
    EXPECT_TRUE(s.View.HRuler);
    EXPECT_FALSE(s.Globals.CBlue);
}

// The painters, dialogs and writers trust these values: one outside the
// range of its control reads as the default, as a malformed one does.
TEST_F(SettingsStore, ValuesOutsideTheirRangeGiveTheDefault)
{
    // This is the first-run result, so a refused value must leave the same record as a missing
    // one.
    EditorSettings defaults;
    ReadEditorSettings(Fresh(), defaults);
    // Style has no row here because an out-of-range brush number is clamped, not reset. Several
    // values sit just past a limit, such as 4194305, which is 2^22 + 1.
    const struct {
        const char* section;
        const char* name;
        const char* stored;
    } cases[] = {
        {"Brushes", "Size", "0"},           {"Brushes", "Size", "101"},
        {"Brushes", "Capacity", "-1"},      {"Brushes", "Capacity", "4194305"},
        {"Brushes", "Random", "3"},         {"Brushes", "Jitter", "21"},
        {"Brushes", "Loop", "12"},          {"Brushes", "SFade", "1"},
        {"Brushes", "SFadeType", "5"},      {"Brushes", "Colorvary", "129"},
        {"Brushes", "Step", "0"},           {"Brushes", "Scratch", "6"},
        {"Brushes", "ScrNumber", "101"},    {"Brushes", "Bkernel", "10"},
        {"Brushes", "Sizevary", "101"},     {"Brushes", "FallFact", "-1"},
        {"Bumping", "Scale", "801"},        {"Bumping", "Level", "256"},
        {"BrushTypes", "Br3_Thickness", "1"}, {"BrushTypes", "Br6_VaryType", "3"},
        {"Globals", "Transparency", "101"}, {"Globals", "Pixelvary", "-1"},
        {"File_Formats", "JPEG_Quality", "101"}, {"File_Formats", "PNG_Compression", "10"},
        {"File_Formats", "PNG_Filter", "3"}, {"File_Formats", "TIFF_Compression", "9"},
        {"File_Formats", "PCX_Version", "6"}, {"File_Formats", "BMP_Version", "4"},
        {"New_Image", "Width", "1"},        {"New_Image", "Height", "10000"},
        {"New_Image", "Color_index", "4"},  {"Restrict", "Index", "17"},
        {"Restrict", "Epsylon", "129"},     {"Font", "Size", "0"},
        {"Font", "Size", "100000"},
    };
    for (const auto& c : cases) {
        // A new key for each row keeps one bad value from hiding the effect of another.
        registry::Key key = Fresh();
        key.WriteString(c.section, c.name, c.stored);
        EditorSettings s;
        ReadEditorSettings(key, s);
        // Comparing the whole record also covers derived fields: a refused pen size must not leak
        // into the fall-off step.
        EXPECT_EQ(s, defaults) << c.section << "/" << c.name << " = " << c.stored;
    }
}

TEST_F(SettingsStore, FallOffStepAndBumpNeighbourFollowWhatWasRead)
{
    registry::Key key = Fresh();
    key.WriteInteger("Brushes", "Size", 30);
    key.WriteInteger("Brushes", "FallFact", 50);
    key.WriteInteger("Bumping", "X_offset", 0);
    key.WriteInteger("Bumping", "Y_offset", 0);
    EditorSettings s;
    ReadEditorSettings(key, s);
    EXPECT_EQ(s.Brush.FalloffStep, PainterState::FallOff(30, 50));
    EXPECT_EQ(s.Bump.BumpNeighbourMode, 2);
    key.WriteInteger("Bumping", "Y_offset", 1);
    // The record still holds mode 2 from the first read, so getting 0 proves that the mode is
    // derived again. One non-zero offset is enough.
    ReadEditorSettings(key, s);
    EXPECT_EQ(s.Bump.BumpNeighbourMode, 0);
}

TEST(FormatOptions, ApplyAndStoreMapTheEnumerations)
{
    using namespace imageio;
    file_formats f = {1, 2, true, true, "GIF87a", 3, 1, true, true, 90, 4, 2, 10, 5, true, 2, 6};
    TIOParamsVals p;
    ApplyFormatOptions(f, p);
    EXPECT_EQ(p.BMP_Compression, ioBMP_RLE);
    EXPECT_EQ(p.BMP_Version, ioBMP_BMOS2V1);
    EXPECT_EQ(p.JPEG_ColorSpace, ioJPEG_GRAYLEV); // anything but 1 is grey
    EXPECT_EQ(p.JPEG_DCTMethod, ioJPEG_IFAST);
    EXPECT_EQ(p.PCX_Compression, ioPCX_RLE);
    EXPECT_EQ(p.TIFF_Compression, ioTIFF_LZW);
    EXPECT_EQ(p.PNG_Filter, ioPNG_FILTER_PAETH);
    EXPECT_EQ(p.GIF_Version, "GIF87a");
    EXPECT_EQ(p.PNG_Compression, 6);

    file_formats back;
    StoreFormatOptions(p, back);
    // Storing writes one number per setting, whichever number selected it: RLE comes back as 1 and
    // grey as 0. The expected record is adjusted to that before comparing.
    f.BMP_Compression = 1, f.PCX_Compression = 1, f.JPEG_ColorSpace = 0;
    EXPECT_EQ(back, f);

    // Values outside an enumeration change nothing.
    file_formats odd = f;
    odd.BMP_Version = 4, odd.JPEG_DCTMethod = -1, odd.TIFF_Compression = 9, odd.PNG_Filter = 3;
    // `p` still holds the results of the first call, so the checks below expect those earlier
    // choices, not the defaults.
    ApplyFormatOptions(odd, p);
    EXPECT_EQ(p.BMP_Version, ioBMP_BMOS2V1);
    EXPECT_EQ(p.JPEG_DCTMethod, ioJPEG_IFAST);
    EXPECT_EQ(p.TIFF_Compression, ioTIFF_LZW);
    EXPECT_EQ(p.PNG_Filter, ioPNG_FILTER_PAETH);
}

TEST(FormatOptions, AColourSpaceLeftByAReaderKeepsColour)
{
    using namespace imageio;
    const struct {
        uint8_t space;
        int32_t stored;
    } cases[] = {{ioJPEG_RGB, 1}, {ioJPEG_YCbCr, 1}, {ioJPEG_CMYK, 1}, {ioJPEG_YCbCrK, 1}, {ioJPEG_GRAYLEV, 0}};
    for (const auto& c : cases) {
        TIOParamsVals p;
        // Stands for the state after reading an image, when the colour space may be one that the
        // settings have no number for.
        p.JPEG_ColorSpace = c.space;
        file_formats f;
        StoreFormatOptions(p, f);
        // The cast makes the failure message print a number, since a uint8_t would be streamed as
        // a character.
        EXPECT_EQ(f.JPEG_ColorSpace, c.stored) << int(c.space);
        // And the next run writes colour again.
        TIOParamsVals next;
        ApplyFormatOptions(f, next);
        // The record keeps only colour or grey, so CMYK is stored as 1 and returns as RGB, not as
        // CMYK.
        EXPECT_EQ(next.JPEG_ColorSpace, c.stored ? ioJPEG_RGB : ioJPEG_GRAYLEV);
    }
}
