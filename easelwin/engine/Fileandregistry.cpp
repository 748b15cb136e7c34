/*
 * Loads and saves the editor's settings in a store of sections, names and values, and carries the
 * file format options to and from the image library's parameters. Most values go through tables
 * that pair a stored name with a member pointer and a range, so reading and writing share the same
 * names. ReadEditorSettings fills the record section by section, replacing unusable numbers by
 * defaults and working out the fields that are not stored; WriteEditorSettings is its mirror.
 * Fractions are kept as whole hundredths, rounded so that repeated loading and saving does not
 * make them drift.
 */
#include "Fileandregistry.h"

#include "Imageio.h"
#include "Pixelpainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using registry::Key;

// These two stand for "no limit", but ReadInt still tests against them, which keeps its result
// inside 32 bits.
constexpr int32_t kAny = std::numeric_limits<int32_t>::min();
constexpr int32_t kAnyHigh = std::numeric_limits<int32_t>::max();

// A value outside its range, like text that is no number, reads as the
// default: the painters, dialogs and writers trust these values.
int32_t ReadInt(const Key& key, const char* section, const char* name, int32_t def, int32_t lo = kAny,
                int32_t hi = kAnyHigh)
{
    // Read in 64 bits so that a number too large for 32 fails the range test instead of wrapping:
    // 4294967297 gives the default, not 1.
    const int64_t v = key.ReadInteger(section, name, def);
    if (v < lo || v > hi)
        return def;
    return int32_t(v);
}

// Booleans are integers in the store: any non-zero number is true.
bool ReadFlag(const Key& key, const char* section, const char* name, bool def)
{
    return ReadInt(key, section, name, def ? 1 : 0) != 0;
}

// Keeps the low 24 bits, so a stored -1 reads as 0xFFFFFF. A number above the signed 32-bit range
// has already become the default in ReadInt.
uint32_t ReadColour(const Key& key, const char* name, uint32_t def)
{
    return uint32_t(ReadInt(key, "Colors", name, int32_t(def))) & 0xFFFFFF;
}

// One table row: the stored name, the field it fills and the inclusive range accepted on reading.
// Changing a name makes values already stored under the old one unreachable, and the default is
// used instead.
template <class T>
struct IntValue {
    const char* name;
    int32_t T::*field;
    int32_t lo = kAny, hi = kAnyHigh;
};
// The row for a boolean, which needs no range because any non-zero number counts as true.
template <class T>
struct FlagValue {
    const char* name;
    bool T::*field;
};

// Brushes: Style, Sizevary and FallFact have follow-up rules of their own.
// The ranges are those of the brush dialog's controls.
const IntValue<BrushSpec> kBrushInts[] = {
    {"Random", &BrushSpec::Chalk, 0, 2},
    {"Size", &BrushSpec::PenSize, 1, 100},
    {"Capacity", &BrushSpec::BrushCapacity, 0, kCapacity},
    {"Jitter", &BrushSpec::Jitter, 0, 20},
    {"Loop", &BrushSpec::Repeat, 0, 11},
    {"SFade", &BrushSpec::SizeFade, 2, 101},
    {"SFadeType", &BrushSpec::SizeFadeMode, 0, 4},
    {"CFade", &BrushSpec::CapacityFade, 0, kCapacity},
    {"CFadeType", &BrushSpec::CapacityFadeMode, 0, 4},
    {"Colorvary", &BrushSpec::ColorVary, 0, 128},
    {"Step", &BrushSpec::Step, 1, 100},
    {"Thickness", &BrushSpec::LineThickness, 0, 100},
    {"PointNumber", &BrushSpec::PointCount, 0, 100},
    {"Spacing", &BrushSpec::LineSpacing, 0, 100},
    {"Scratch", &BrushSpec::ScratchKind, 0, 5},
    {"ScrThick", &BrushSpec::ScratchThickness, 1, 100},
    {"ScrNumber", &BrushSpec::ScratchCount, 0, 100},
    {"ROItol", &BrushSpec::BlurMargin, 0, 9 + 100 / 4},
    {"Bkernel", &BrushSpec::BlurKernel, 3, 9},
};
const FlagValue<BrushSpec> kBrushFlags[] = {
    {"Invert", &BrushSpec::InvertIntensity}, {"Solid", &BrushSpec::PlainBrush},
    {"Connect", &BrushSpec::ConnectedDrawing}, {"UpdFall", &BrushSpec::FalloffSizeAdjust},
    {"Blur", &BrushSpec::BlurMask},          {"Bump", &BrushSpec::BumpOn},
};

// The light offsets are unbounded: the painter steps to them in 64 bits.
const IntValue<BumpSettings> kBumpInts[] = {
    {"Level", &BumpSettings::BumpLimit, 0, 255},
    {"Rough", &BumpSettings::BumpRoughness, 0, 255},
    {"X_offset", &BumpSettings::BumpOffsetX},
    {"Y_offset", &BumpSettings::BumpOffsetY},
};

// BrushTypes in their stored order, with the ranges of the page controls;
// the Auto switches are the booleans.
struct TypeValue {
    // Exactly one of `field` and `flag` is set in a row; the loops test `field` and take a null
    // there to mean a boolean. The range matters for number rows only.
    const char* name;
    int32_t BrushTypeSettings::*field;
    bool BrushTypeSettings::*flag;
    int32_t lo = 0, hi = 0;
};
const TypeValue kBrushTypes[] = {
    {"Br1_FallFact", &BrushTypeSettings::Br1Falloff, nullptr, 0, 100},
    {"Br3_Thickness", &BrushTypeSettings::Br3Thickness, nullptr, 2, 101},
    {"Br3_VaryIntensity", &BrushTypeSettings::Br3Vary, nullptr, 0, 255},
    {"Br3_PointNumber", &BrushTypeSettings::Br3Points, nullptr, 2, 101},
    {"Br3_AutoPoints", nullptr, &BrushTypeSettings::Br3Auto},
    {"Br4_Thickness", &BrushTypeSettings::Br4Thickness, nullptr, 2, 101},
    {"Br4_VaryIntensity", &BrushTypeSettings::Br4Vary, nullptr, 0, 255},
    {"Br4_PointNumber", &BrushTypeSettings::Br4Points, nullptr, 2, 101},
    {"Br4_AutoPoints", nullptr, &BrushTypeSettings::Br4Auto},
    {"Br5_Thickness", &BrushTypeSettings::Br5Thickness, nullptr, 2, 101},
    {"Br5_VaryIntensity", &BrushTypeSettings::Br5Vary, nullptr, 0, 255},
    {"Br5_PointNumber", &BrushTypeSettings::Br5Points, nullptr, 2, 101},
    {"Br5_AutoPoints", nullptr, &BrushTypeSettings::Br5Auto},
    {"Br6_Thickness", &BrushTypeSettings::Br6Thickness, nullptr, 2, 101},
    {"Br6_Spacing", &BrushTypeSettings::Br6Spacing, nullptr, 0, 100},
    {"Br6_VaryIntensity", &BrushTypeSettings::Br6Vary, nullptr, 0, 255},
    {"Br6_FallFact", &BrushTypeSettings::Br6Falloff, nullptr, 0, 100},
    {"Br6_VaryType", &BrushTypeSettings::Br6Mode, nullptr, 1, 2},
};

// The compression switches and the colour space take any number (0 or not,
// 1 or not); the rest must be a value the writers know.
const IntValue<file_formats> kFormatInts[] = {
    {"BMP_Compression", &file_formats::BMP_Compression},
    {"BMP_Version", &file_formats::BMP_Version, 0, 3},
    {"JPEG_ColorSpace", &file_formats::JPEG_ColorSpace},
    {"JPEG_DCTMethod", &file_formats::JPEG_DCTMethod, 0, 2},
    {"JPEG_Quality", &file_formats::JPEG_Quality, 0, 100},
    {"JPEG_Smooth", &file_formats::JPEG_Smooth, 0, 100},
    {"PCX_Compression", &file_formats::PCX_Compression},
    {"PCX_Version", &file_formats::PCX_Version, 0, 5},
    {"TIFF_Compression", &file_formats::TIFF_Compression, 0, 8},
    {"PNG_Compression", &file_formats::PNG_Compression, 0, 9},
    {"PNG_Filter", &file_formats::PNG_Filter, 0, 2},
};
// GIF_Version is text and fits neither table, so ReadFormats and WriteEditorSettings handle it by
// name.
const FlagValue<file_formats> kFormatFlags[] = {
    {"GIF_Interlaced", &file_formats::GIF_Interlaced},
    {"GIF_Transparent", &file_formats::GIF_Transparent},
    {"JPEG_OptimalHuffman", &file_formats::JPEG_OptimalHuffman},
    {"JPEG_Progressive", &file_formats::JPEG_Progressive},
    {"PNG_Interlaced", &file_formats::PNG_Interlaced},
};

// Folder names are text without a range; their defaults come from the same fields of
// DefaultDirectories.
const struct {
    const char* name;
    std::string DirectorySettings::*field;
} kDirectories[] = {
    {"ImageOpen", &DirectorySettings::ImageOpen}, {"ImageSave", &DirectorySettings::ImageSave},
    {"ImageUser", &DirectorySettings::ImageUser}, {"TutorHtml", &DirectorySettings::TutorHtml},
    {"Tiles", &DirectorySettings::Tiles},
};

// Ends the folder in exactly the slash it needs: "/tmp" becomes "/tmp/", "/tmp/" stays as it is,
// and an empty name becomes "/".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// An unset, empty or relative variable gives an empty string, which DefaultDirectories takes as
// "not set".
std::string EnvFolder(const char* name)
{
    const char* v = std::getenv(name);
    // Relative values are to be ignored, as the base-directory rules say.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// What the record already holds serves as the default, so it must carry sensible values before the
// call; a missing or out-of-range entry leaves the field unchanged.
template <class T, size_t N>
void ReadInts(const Key& key, const char* section, T& record, const IntValue<T> (&table)[N])
{
    for (const auto& v : table)
        record.*v.field = ReadInt(key, section, v.name, record.*v.field, v.lo, v.hi);
}
template <class T, size_t N>
void ReadFlags(const Key& key, const char* section, T& record, const FlagValue<T> (&table)[N])
{
    for (const auto& v : table)
        record.*v.field = ReadFlag(key, section, v.name, record.*v.field);
}
// Writes without testing the range. A field outside its row's limits is stored as it is, but the
// next ReadInts falls back to the default.
template <class T, size_t N>
void WriteInts(Key& key, const char* section, const T& record, const IntValue<T> (&table)[N])
{
    for (const auto& v : table)
        key.WriteInteger(section, v.name, record.*v.field);
}
template <class T, size_t N>
void WriteFlags(Key& key, const char* section, const T& record, const FlagValue<T> (&table)[N])
{
    for (const auto& v : table)
        key.WriteBool(section, v.name, record.*v.field);
}

// The colours already in the record are the fallbacks.
void ReadColours(const Key& key, ColourSettings& c)
{
    c.FPick = ReadColour(key, "FPick", c.FPick);
    c.BPick = ReadColour(key, "BPick", c.BPick);
    c.DPick = ReadColour(key, "DPick", c.DPick);
    c.LPick = ReadColour(key, "LPick", c.LPick);
    c.HPick = ReadColour(key, "HPick", c.HPick);
}

void ReadGlobals(const Key& key, GlobalSettings& g)
{
    // Defaults come from a fresh record here, so whatever `g` held before the call has no
    // influence.
    const GlobalSettings d;
    g.Transparency = ReadInt(key, "Globals", "Transparency", d.Transparency, 0, 100);
    g.Pixelvary = ReadInt(key, "Globals", "Pixelvary", d.Pixelvary, 0, 100);
    g.CRed = ReadFlag(key, "Globals", "CRed", d.CRed);
    g.CGreen = ReadFlag(key, "Globals", "CGreen", d.CGreen);
    g.CBlue = ReadFlag(key, "Globals", "CBlue", d.CBlue);
}

void ReadBrush(const Key& key, BrushSpec& b)
{
    // A stored type outside the six brushes would index past the brush pages.
    b.BrushType = std::clamp(ReadInt(key, "Brushes", "Style", b.BrushType), 1, 6);
    ReadInts(key, "Brushes", b, kBrushInts);
    ReadFlags(key, "Brushes", b, kBrushFlags);
    // The fallback goes through the same hundredths as a stored value, so both take one path back
    // to a float: 25 becomes 0.25.
    b.SizeVary = HundredthsToFloat(ReadInt(key, "Brushes", "Sizevary", StoredSizeVary(b.SizeVary), 0, 100));
    b.FalloffPercent = ReadInt(key, "Brushes", "FallFact", b.FalloffPercent, 0, 100);
    // Not stored but derived, so it has to come after the size and the falloff percentage have
    // been read.
    b.FalloffStep = PainterState::FallOff(b.PenSize, b.FalloffPercent);
}

void ReadBump(const Key& key, BumpSettings& m)
{
    // The stored 0..800 stands for a scale of 0 to 8.
    m.BumpScale = HundredthsToFloat(ReadInt(key, "Bumping", "Scale", StoredBumpScale(m.BumpScale), 0, 800));
    ReadInts(key, "Bumping", m, kBumpInts);
    // Depends on the offsets just read, so it must stay below ReadInts. Offsets of (3, 0) give
    // mode 0, and (0, 0) gives mode 2.
    m.BumpNeighbourMode = (m.BumpOffsetX != 0 || m.BumpOffsetY != 0) ? 0 : 2;
}

// Rows are read independently, each falling back to the value already in `t`.
void ReadBrushTypes(const Key& key, BrushTypeSettings& t)
{
    for (const TypeValue& v : kBrushTypes) {
        if (v.field)
            t.*v.field = ReadInt(key, "BrushTypes", v.name, t.*v.field, v.lo, v.hi);
        else
            t.*v.flag = ReadFlag(key, "BrushTypes", v.name, t.*v.flag);
    }
}

void ReadFormats(const Key& key, file_formats& f)
{
    // Cleared first because ReadInts and ReadFlags fall back to the record's contents; otherwise
    // options from an earlier load would act as the defaults.
    f = file_formats{};
    ReadInts(key, "File_Formats", f, kFormatInts);
    ReadFlags(key, "File_Formats", f, kFormatFlags);
    f.GIF_Version = key.ReadString("File_Formats", "GIF_Version", f.GIF_Version);
}

// The font passed in supplies the fallbacks, so it must be set up before the call.
void ReadFont(const Key& key, FontSpec& font)
{
    font.Name = key.ReadString("Font", "Name", font.Name);
    // The text tool draws at this size: a larger one would make its picture
    // larger than any picture we accept.
    font.Size = ReadInt(key, "Font", "Size", font.Size, 1, 1000);
    font.Bold = ReadFlag(key, "Font", "Bold", font.Bold);
    font.Italic = ReadFlag(key, "Font", "Italic", font.Italic);
    font.Underline = ReadFlag(key, "Font", "Underline", font.Underline);
    font.StrikeOut = ReadFlag(key, "Font", "StrikeOut", font.StrikeOut);
}

} // namespace

// Only builds the names and creates no folder. With HOME set to "/home/u" and XDG_DATA_HOME unset,
// the pictures default to "/home/u/" and the program's own folders lie below
// "/home/u/.local/share/". Every name returned ends in a slash.
DirectorySettings DefaultDirectories()
{
    std::string home = EnvFolder("HOME");
    // Without a usable HOME the defaults still have to be absolute.
    if (home.empty())
        home = "/tmp";
    std::string data = EnvFolder("XDG_DATA_HOME");
    if (data.empty())
        data = WithSlash(home) + ".local/share";
    const std::string own = WithSlash(data) + "Quillomat_24/";
    DirectorySettings d;
    d.ImageOpen = WithSlash(home);
    d.ImageSave = WithSlash(home);
    d.ImageUser = own + "userdef/";
    d.TutorHtml = own + "htmtutor/";
    d.Tiles = own + "tiles/";
    return d;
}

// For 0.07 the product is 7.00000003; less the allowance it is 6.9999, which rounds up to 7 where
// the bare product would give 8. A real fraction still rounds up, so 0.071 is stored as 8.
int32_t StoredSizeVary(float sizeVary)
{
    // Rounded up to whole hundredths; the float's own error (0.07 is
    // 0.0700000003) must not count, or the value would grow on every run.
    return int32_t(std::ceil(double(sizeVary) * 100.0 - 1e-4));
}

// For 0.29 the product 28.9999992 plus the allowance is just above 29 and is cut to 29, not 28.
// The allowance takes the sign of the value, so -0.29 gives -29 in the same way, and 0.295 is cut
// to 29.
int32_t StoredBumpScale(float bumpScale)
{
    // Truncated to whole hundredths, with the same allowance so that 0.29
    // (0.289999992) does not shrink on every run.
    return int32_t(std::trunc(double(bumpScale) * 100.0 + (bumpScale < 0 ? -1e-4 : 1e-4)));
}

// The way back for both stored forms. The float nearest to 0.07 or 0.29 returns to 7 or 29 when
// saved again, which keeps the stored number steady.
float HundredthsToFloat(int64_t stored)
{
    return float(double(stored) * 0.01);
}

// Colours, brush, bump, brush types and font keep what `s` holds where the store has nothing
// usable, so the caller must pass a record with its defaults in place. The other sections get
// their defaults here, whatever `s` held.
void ReadEditorSettings(const registry::Key& key, EditorSettings& s)
{
    ReadColours(key, s.Colors);
    ReadGlobals(key, s.Globals);
    ReadBrush(key, s.Brush);
    ReadBump(key, s.Bump);
    ReadBrushTypes(key, s.BrushTypes);
    ReadFormats(key, s.FileFormats);

    // Worked out once from the environment, then used for whichever folders the store lacks. A
    // stored folder is taken as it stands, with no slash added.
    const DirectorySettings dirs = DefaultDirectories();
    for (const auto& v : kDirectories)
        s.Directory.*v.field = key.ReadString("Directory", v.name, dirs.*v.field);

    // The ranges of the new-picture and restriction dialogs.
    s.NewImage.Width = ReadInt(key, "New_Image", "Width", 400, 2, 9999);
    s.NewImage.Height = ReadInt(key, "New_Image", "Height", 400, 2, 9999);
    s.NewImage.Color_index = ReadInt(key, "New_Image", "Color_index", 0, 0, 3);

    // Index 0 and a tolerance of 0 are used when nothing valid is stored.
    s.Restrict.Index = ReadInt(key, "Restrict", "Index", 0, 0, 16);
    s.Restrict.Epsylon = ReadInt(key, "Restrict", "Epsylon", 0, 0, 128);

    s.View.Scroll = ReadFlag(key, "View", "Scroll", false);
    s.View.HRuler = ReadFlag(key, "View", "HRuler", false);
    s.View.VRuler = ReadFlag(key, "View", "VRuler", false);

    ReadFont(key, s.Font);
}

// Section and value names must match those in ReadEditorSettings, or a setting is saved but never
// found again. FalloffStep and BumpNeighbourMode are left out because reading derives them.
void WriteEditorSettings(registry::Key& key, const EditorSettings& s)
{
    const ColourSettings& c = s.Colors;
    key.WriteInteger("Colors", "FPick", c.FPick);
    key.WriteInteger("Colors", "BPick", c.BPick);
    key.WriteInteger("Colors", "DPick", c.DPick);
    key.WriteInteger("Colors", "LPick", c.LPick);
    key.WriteInteger("Colors", "HPick", c.HPick);

    const GlobalSettings& g = s.Globals;
    key.WriteInteger("Globals", "Transparency", g.Transparency);
    key.WriteInteger("Globals", "Pixelvary", g.Pixelvary);
    key.WriteBool("Globals", "CRed", g.CRed);
    key.WriteBool("Globals", "CGreen", g.CGreen);
    key.WriteBool("Globals", "CBlue", g.CBlue);

    key.WriteInteger("Brushes", "Style", s.Brush.BrushType);
    WriteInts(key, "Brushes", s.Brush, kBrushInts);
    WriteFlags(key, "Brushes", s.Brush, kBrushFlags);
    // Stored in hundredths, and accepted back only within 0..100, which means a SizeVary of 0 to
    // 1.
    key.WriteInteger("Brushes", "Sizevary", StoredSizeVary(s.Brush.SizeVary));
    key.WriteInteger("Brushes", "FallFact", s.Brush.FalloffPercent);

    key.WriteInteger("Bumping", "Scale", StoredBumpScale(s.Bump.BumpScale));
    WriteInts(key, "Bumping", s.Bump, kBumpInts);

    // The same test on `field` as in ReadBrushTypes decides between number and boolean.
    for (const TypeValue& v : kBrushTypes) {
        if (v.field)
            key.WriteInteger("BrushTypes", v.name, s.BrushTypes.*v.field);
        else
            key.WriteBool("BrushTypes", v.name, s.BrushTypes.*v.flag);
    }

    WriteInts(key, "File_Formats", s.FileFormats, kFormatInts);
    WriteFlags(key, "File_Formats", s.FileFormats, kFormatFlags);
    key.WriteString("File_Formats", "GIF_Version", s.FileFormats.GIF_Version);

    // Folders that came from DefaultDirectories are stored like chosen ones, so a later change of
    // HOME no longer moves them.
    for (const auto& v : kDirectories)
        key.WriteString("Directory", v.name, s.Directory.*v.field);

    key.WriteInteger("New_Image", "Width", s.NewImage.Width);
    key.WriteInteger("New_Image", "Height", s.NewImage.Height);
    key.WriteInteger("New_Image", "Color_index", s.NewImage.Color_index);

    key.WriteInteger("Restrict", "Index", s.Restrict.Index);
    key.WriteInteger("Restrict", "Epsylon", s.Restrict.Epsylon);

    key.WriteBool("View", "Scroll", s.View.Scroll);
    key.WriteBool("View", "HRuler", s.View.HRuler);
    key.WriteBool("View", "VRuler", s.View.VRuler);

    key.WriteString("Font", "Name", s.Font.Name);
    key.WriteInteger("Font", "Size", s.Font.Size);
    key.WriteBool("Font", "Bold", s.Font.Bold);
    key.WriteBool("Font", "Italic", s.Font.Italic);
    key.WriteBool("Font", "Underline", s.Font.Underline);
    key.WriteBool("Font", "StrikeOut", s.Font.StrikeOut);
}

// Copies the options into the library's parameters. Where a number is tested first, one outside
// the range leaves the parameter at its present value.
void ApplyFormatOptions(const file_formats& f, imageio::TIOParamsVals& p)
{
    using namespace imageio;
    // Zero means uncompressed and any other number means RLE, which is why the table gives this
    // entry no range.
    p.BMP_Compression = f.BMP_Compression == 0 ? ioBMP_UNCOMPRESSED : ioBMP_RLE;
    // The test comes before the narrowing to 8 bits, where -1 would turn into 255.
    if (f.BMP_Version >= 0 && f.BMP_Version <= 3)
        p.BMP_Version = uint8_t(f.BMP_Version);
    p.GIF_Version = f.GIF_Version;
    p.GIF_Interlaced = f.GIF_Interlaced;
    p.GIF_Transparent = f.GIF_Transparent;
    // Only 1 selects colour; every other number gives grey files.
    p.JPEG_ColorSpace = f.JPEG_ColorSpace == 1 ? ioJPEG_RGB : ioJPEG_GRAYLEV;
    if (f.JPEG_DCTMethod >= 0 && f.JPEG_DCTMethod <= 2)
        p.JPEG_DCTMethod = uint8_t(f.JPEG_DCTMethod);
    p.JPEG_OptimalHuffman = f.JPEG_OptimalHuffman;
    p.JPEG_Progressive = f.JPEG_Progressive;
    // Quality and smoothing pass through untested; ReadFormats accepts just 0..100 from the store
    // for both.
    p.JPEG_Quality = f.JPEG_Quality;
    p.JPEG_Smooth = f.JPEG_Smooth;
    p.PCX_Compression = f.PCX_Compression == 0 ? ioPCX_UNCOMPRESSED : ioPCX_RLE;
    p.PCX_Version = f.PCX_Version;
    // The number itself is handed over, so the stored values 0..8 must keep matching the library's
    // numbering.
    if (f.TIFF_Compression >= 0 && f.TIFF_Compression <= 8)
        p.TIFF_Compression = uint8_t(f.TIFF_Compression);
    p.PNG_Interlaced = f.PNG_Interlaced;
    p.PNG_Compression = f.PNG_Compression;
    if (f.PNG_Filter >= 0 && f.PNG_Filter <= 2)
        p.PNG_Filter = uint8_t(f.PNG_Filter);
}

// The reverse of ApplyFormatOptions, though not an exact one: the switches come back as 0 or 1, so
// a stored BMP_Compression of 5 returns as 1.
void StoreFormatOptions(const imageio::TIOParamsVals& p, file_formats& f)
{
    using namespace imageio;
    f.BMP_Compression = p.BMP_Compression == ioBMP_UNCOMPRESSED ? 0 : 1;
    // A version the settings have no number for is not taken over, and the earlier choice stays.
    if (p.BMP_Version <= 3)
        f.BMP_Version = p.BMP_Version;
    f.GIF_Version = p.GIF_Version;
    f.GIF_Interlaced = p.GIF_Interlaced;
    f.GIF_Transparent = p.GIF_Transparent;
    // Readers leave a file's own colour space here (YCbCr for most JPEG
    // files); only grey means the user wants grey files, anything else keeps
    // colour.
    f.JPEG_ColorSpace = p.JPEG_ColorSpace == ioJPEG_GRAYLEV ? 0 : 1;
    if (p.JPEG_DCTMethod <= 2)
        f.JPEG_DCTMethod = p.JPEG_DCTMethod;
    f.JPEG_OptimalHuffman = p.JPEG_OptimalHuffman;
    f.JPEG_Progressive = p.JPEG_Progressive;
    f.JPEG_Quality = p.JPEG_Quality;
    f.JPEG_Smooth = p.JPEG_Smooth;
    // Anything other than uncompressed counts as compressed.
    f.PCX_Compression = p.PCX_Compression == ioPCX_UNCOMPRESSED ? 0 : 1;
    f.PCX_Version = p.PCX_Version;
    // Keeps the record within the range that ReadFormats accepts, so that the choice survives the
    // next load.
    if (p.TIFF_Compression <= 8)
        f.TIFF_Compression = p.TIFF_Compression;
    f.PNG_Interlaced = p.PNG_Interlaced;
    f.PNG_Compression = p.PNG_Compression;
    if (p.PNG_Filter <= 2)
        f.PNG_Filter = p.PNG_Filter;
}
