/*
 * Keeps the recorder's settings as one record and moves it between memory and one section of the
 * registry. Tables pair stored names with pointers to the members they fill, and Load and Save
 * walk the same tables, so a row added to one of them is both read and written. Load replaces what
 * it can't accept with a default, then fills empty paths from the program folder and loads the
 * custom cursor; both steps need the values read before them. Helpers turn lists and the fixed
 * region into text and back, and check or convert hot keys, rates and the audio format.
 */
#include "RecorderSettings.h"

#include "Registry.h"
#include "TempFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace flickwell {

namespace {

using S = CRecorderSettings;

// How a number is checked after reading: AsRead takes it unchanged, Range swaps it for the default
// when it lies outside lo to hi (both included), and ZeroToDefault swaps only 0.
enum class Rule { AsRead, Range, ZeroToDefault };

// The member pointer lets one loop in Load and one in Save serve every row, so a new plain number
// needs just its member and a row in kInts.
struct IntValue {
    const char* name;
    int32_t S::*field;
    // Stands in for a number outside 32 bits and for one the rule refuses. It must satisfy the
    // rule itself, because nothing checks it again.
    int32_t def;
    Rule rule = Rule::AsRead;
    int32_t lo = 0, hi = 0;
    bool flag = false; // stored as 0 or 1
};

// The flag mark acts only in Save. Load keeps the number as it stands, so a stored 5 stays 5 in
// memory and is written back as 1.
constexpr IntValue Flag(const char* n, int32_t S::*f, int32_t d)
{
    return {n, f, d, Rule::AsRead, 0, 0, true};
}
constexpr IntValue Plain(const char* n, int32_t S::*f, int32_t d)
{
    return {n, f, d};
}
constexpr IntValue Ranged(const char* n, int32_t S::*f, int32_t d, int32_t lo, int32_t hi)
{
    return {n, f, d, Rule::Range, lo, hi};
}
// Only 0 is replaced; a negative number reaches the member.
constexpr IntValue NonZero(const char* n, int32_t S::*f, int32_t d)
{
    return {n, f, d, Rule::ZeroToDefault};
}

// The plain integer values in the record's order.
const IntValue kInts[] = {
    Ranged("UiView", &S::UiView, 0, 0, 2),
    Plain("Preferences", &S::Preferences, kPrefNotTopmost),
    Ranged("VideoInput", &S::VideoInput, 3, 0, 3),
    Flag("VideoCaptureMouse", &S::VideoCaptureMouse, 1),
    Ranged("VideoFileNaming", &S::VideoFileNaming, 0, 0, 2),
    Ranged("VideoFileType", &S::VideoFileType, 0, 0, 0),
    Flag("VideoUseStartPt", &S::VideoUseStartPt, 0),
    Flag("VideoPriorityBoost", &S::VideoPriorityBoost, 0),
    Flag("VideoPauseOnStart", &S::VideoPauseOnStart, 0),
    Flag("AviAutoConfig", &S::AviAutoConfig, 1),
    Flag("AviTimeLapse", &S::AviTimeLapse, 0),
    Plain("AviHandler", &S::AviHandler, 0),
    // As the Video Compression Setup dialog takes them.
    Ranged("AviQuality", &S::AviQuality, -1, -1, 10000),
    Ranged("AviKeyframeRate", &S::AviKeyframeRate, 80, 0, 1000000),
    Ranged("AviDataRate", &S::AviDataRate, 0, 0, 10000000),
    Flag("VideoHideRect", &S::VideoHideRect, 0),
    Flag("VideoSolidRect", &S::VideoSolidRect, 0),
    Flag("RecordAudio", &S::RecordAudio, 0),
    Flag("RecordClickAudio", &S::RecordClickAudio, 0),
    Flag("RecordKeyAudio", &S::RecordKeyAudio, 0),
    Plain("AudioDeviceID", &S::AudioDeviceID, 0),
    Flag("VideoMinimize", &S::VideoMinimize, 0),
    Flag("VideoAutoPlay", &S::VideoAutoPlay, 1),
    Flag("AutoZoom", &S::AutoZoom, 0),
    Ranged("AutoZoomSpeed", &S::AutoZoomSpeed, 2000, 500, 8000),
    Flag("ZoomCenter", &S::ZoomCenter, 0),
    NonZero("ZoomInitialLevel", &S::ZoomInitialLevel, 100),
    Flag("AutoPan", &S::AutoPan, 0),
    Ranged("AutoPanSpeed", &S::AutoPanSpeed, 12, 1, 16),
    Flag("ReportDroppedFrames", &S::ReportDroppedFrames, 0),
    Flag("ZoomInterpolate", &S::ZoomInterpolate, 1),
    Flag("ZoomTransInterpolate", &S::ZoomTransInterpolate, 0),
    Flag("RecordOneFrame", &S::RecordOneFrame, 0),
    Flag("RoundFrameSize", &S::RoundFrameSize, 1),
    Flag("Interleave", &S::Interleave, 1),
    NonZero("InterleaveRate", &S::InterleaveRate, 1),
    Flag("InterleaveByFrames", &S::InterleaveByFrames, 0),
    Flag("CustomCursor", &S::CustomCursor, 0),
    Flag("HighlightCursor", &S::HighlightCursor, 0),
    Flag("HighlightClicks", &S::HighlightClicks, 0),
    // A shape other than the four built-in ones fails to load, is reported
    // and switches the custom cursor off.
    Plain("CursorShape", &S::CursorShape, 0),
    Flag("CursorFromFile", &S::CursorFromFile, 0),
    Flag("CursorIsIcon", &S::CursorIsIcon, 0),
    Ranged("HighlightShape", &S::HighlightShape, 7000, 1000, 11003),
    Ranged("HighlightTranslucent", &S::HighlightTranslucent, 2, 0, 2),
    Plain("HighlightColor", &S::HighlightColor, 0x00FFFF),
    Ranged("HighlightSize", &S::HighlightSize, 64, 1, 128),
    Ranged("HighlightLClickSize", &S::HighlightLClickSize, 32, 1, 32),
    Ranged("HighlightRClickSize", &S::HighlightRClickSize, 32, 1, 32),
    Ranged("HighlightLBShape", &S::HighlightLBShape, 0, 0, 1),
    Plain("HighlightLBColor", &S::HighlightLBColor, 0x0000FF),
    Ranged("HighlightRBShape", &S::HighlightRBShape, 0, 0, 1),
    Plain("HighlightRBColor", &S::HighlightRBColor, 0xFF0000),
    Flag("CaptionPrompt", &S::CaptionPrompt, 0),
    Flag("AutoTimeDate", &S::AutoTimeDate, 0),
    Plain("TimeDateDuration", &S::TimeDateDuration, 3),
    // A frame line and a new shape picture sized from the file stay sizes
    // that fit a screen.
    Ranged("HighlightObjectWidth", &S::HighlightObjectWidth, 8, 1, 100),
    Plain("HighlightObjectColor", &S::HighlightObjectColor, 0x0000FF),
    Flag("AutoHighlightObject", &S::AutoHighlightObject, 0),
    Ranged("DefFloaterWidth", &S::DefFloaterWidth, 120, 1, 4096),
    Ranged("DefFloaterHeight", &S::DefFloaterHeight, 160, 1, 4096),
    Ranged("Output", &S::Output, 0, 0, 1),
    Flag("QuickCapture", &S::QuickCapture, 0),
    Ranged("ClickVolume", &S::ClickVolume, 100, 0, 200),
    Ranged("KeyVolume", &S::KeyVolume, 100, 0, 200),
    Plain("RecorderWinLeft", &S::RecorderWinLeft, 57),
    Plain("RecorderWinTop", &S::RecorderWinTop, 47),
    Plain("RecorderWinRight", &S::RecorderWinRight, 317),
    Plain("RecorderWinBottom", &S::RecorderWinBottom, 359),
    Plain("AnnotationWinLeft", &S::AnnotationWinLeft, 327),
    Plain("AnnotationWinTop", &S::AnnotationWinTop, 73),
    Plain("AnnotationWinRight", &S::AnnotationWinRight, 497),
    Plain("AnnotationWinBottom", &S::AnnotationWinBottom, 359),
};

// Hot keys are checked by IsValidHotKeyCode in place of a Rule, hence their own table.
struct HotKeyValue {
    const char* name;
    int32_t S::*field;
    int32_t def;
};
const HotKeyValue kHotKeys[] = {
    {"CaptureKey", &S::CaptureKey, 0x809},
    {"StopKey", &S::StopKey, 0x80A},
    {"AutoPanKey", &S::AutoPanKey, 0},
    {"HideKey", &S::HideKey, 0},
};

struct StringValue {
    const char* name;
    std::string S::*field;
    const char* def;
};
const StringValue kStrings[] = {
    {"VideoFileOutputDir", &S::VideoFileOutputDir, ""},
    {"VideoFixedFileName", &S::VideoFixedFileName, "Capture"},
    {"VideoAutoFilePrefix", &S::VideoAutoFilePrefix, "Capture-"},
    {"CursorFile", &S::CursorFile, ""},
    {"LayoutCatalogueLoc", &S::LayoutCatalogueLoc, ""},
};

struct MruValue {
    const char* name;
    CMruList S::*field;
    // Written in the list's text form, where a star closes each entry: "INIT*" is a list with the
    // single entry INIT.
    const char* def;
};
const MruValue kLists[] = {
    {"FileOutputDirMru", &S::FileOutputDirMru, ""},
    {"FileSaveAsMru", &S::FileSaveAsMru, ""},
    {"CaptionMru", &S::CaptionMru, ""},
    {"CatalogueFilesMru", &S::CatalogueFilesMru, "INIT*"},
};

struct RateValue {
    // Start of three stored names: "AviFR" gives AviFRRate, AviFRScale and AviFRTime.
    const char* prefix;
    CRateTriple S::*field;
};
const RateValue kRates[] = {{"AviFR", &S::AviFR}, {"AviPB", &S::AviPB}, {"LiveFR", &S::LiveFR}};

// Sounds whose empty value means a file of the program folder.
struct SoundValue {
    const char* name;
    std::string S::*field;
    const char* file;
};
const SoundValue kSounds[] = {
    {"ClickDownFile", &S::ClickDownFile, "ClickDown.wav"},
    {"ClickUpFile", &S::ClickUpFile, "ClickUp.wav"},
    {"KeyDownFile", &S::KeyDownFile, "KeyDown.wav"},
};

// Checks of the overlay and watermark values: a value that fails one reads
// as its default.
bool AnyValue(int32_t)
{
    return true;
}
// The fold compares v with each listed number: OneOf<0, 16, 32> accepts 16 and refuses 8. With the
// numbers as template arguments, the result is a plain function that fits the tables' valid
// pointer.
template <int32_t... Allowed>
bool OneOf(int32_t v)
{
    return ((v == Allowed) || ...);
}
// Both ends belong to the range, so Between<INT32_MIN, 100> sets an upper limit only.
template <int32_t Lo, int32_t Hi>
bool Between(int32_t v)
{
    return v >= Lo && v <= Hi;
}

using O = CTextOverlaySpec;
struct OverlayInt {
    // Follows "Caption" or "TimeDate" in the stored name, so the row PosX serves both CaptionPosX
    // and TimeDatePosX. The row has no default, since the two overlays start in different places.
    const char* suffix;
    int32_t O::*field;
    bool flag;
    bool (*valid)(int32_t) = AnyValue;
};
// The font members are those of a logical font; a height beyond these
// would make glyphs larger than any frame.
const OverlayInt kOverlayInts[] = {
    {"PosX", &O::PosX, false, OneOf<0, 16, 32>},
    {"PosY", &O::PosY, false, OneOf<0, 256, 512>},
    {"Style", &O::Style, false, OneOf<0, 5, 7>},
    {"Transparent", &O::Transparent, true},
    {"WordWrap", &O::WordWrap, true},
    {"TextColor", &O::TextColor, false},
    {"BackgroundColor", &O::BackgroundColor, false},
    {"ShadowColor", &O::ShadowColor, false},
    {"OutlineColor", &O::OutlineColor, false},
    {"FontHeight", &O::FontHeight, false, Between<-1000, 1000>},
    {"FontWeight", &O::FontWeight, false, Between<0, 1000>},
    {"FontItalic", &O::FontItalic, false},
    {"FontUnderline", &O::FontUnderline, false},
    {"FontPitchFamily", &O::FontPitchFamily, false, Between<0, 255>},
    {"FontCharSet", &O::FontCharSet, false, Between<0, 255>},
};

using W = CWatermarkSpec;
// Defaults aren't listed here: Load takes them from a default-constructed CWatermarkSpec.
struct WatermarkInt {
    const char* name;
    int32_t W::*field;
    bool (*valid)(int32_t) = AnyValue;
};
// The ranges of the Watermark page; a scale below 1 counts as 1 when drawn.
const WatermarkInt kWatermarkInts[] = {
    {"IncludeWatermark", &W::IncludeWatermark},
    {"WatermarkOverlay", &W::WatermarkOverlay},
    {"ImageScale", &W::ImageScale, Between<INT32_MIN, 100>},
    {"HorizontalOffset", &W::HorizontalOffset, Between<0, 100>},
    {"VerticalOffset", &W::VerticalOffset, Between<0, 100>},
    {"UseTransparentColor", &W::UseTransparentColor},
    {"TransparentColor", &W::TransparentColor},
    {"Position", &W::Position, Between<0, 8>},
    {"WatermarkEmboss", &W::WatermarkEmboss},
    {"WatermarkEmbossDirection", &W::WatermarkEmbossDirection, Between<0, 7>},
    {"WatermarkEmbossDepth", &W::WatermarkEmbossDepth, Between<0, 1000>},
    {"WatermarkKeepAspectRatio", &W::WatermarkKeepAspectRatio},
    {"WatermarkSmoothScale", &W::WatermarkSmoothScale},
};

const char* const kSection = kSettingsSection;

// A 32-bit registry number: anything that is not one reads as the default.
int32_t ReadInt(const registry::Key& key, const char* name, int32_t def)
{
    const int64_t v = key.ReadInteger(kSection, name, int64_t(def));
    // Numbers up to 4294967295 pass because a negative setting may be stored as its unsigned bit
    // pattern: 4294967295 becomes -1, while 4294967296 gives the default.
    if (v < INT32_MIN || v > int64_t(UINT32_MAX))
        return def;
    return int32_t(uint32_t(v));
}

// A number out of range isn't moved to the nearest bound. AutoPanSpeed runs from 1 to 16 with
// default 12, so a stored 20 reads as 12, not 16.
int32_t ApplyRule(const IntValue& v, int32_t read)
{
    switch (v.rule) {
    case Rule::Range:
        return (read < v.lo || read > v.hi) ? v.def : read;
    case Rule::ZeroToDefault:
        return read == 0 ? v.def : read;
    case Rule::AsRead:
        break;
    }
    return read;
}

// Reads the low byte first, so the bytes 0x10 0x00 give 16. The index isn't checked: the caller
// makes sure that at + 1 lies inside the buffer.
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// An empty folder stays empty, since a slash alone would name the root folder.
std::string WithSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

// ---- hot keys ----

bool IsValidHotKeyCode(int32_t code)
{
    // 0 is the value of an unassigned key, as in the defaults of AutoPanKey and HideKey.
    if (code == 0)
        return true;
    // The low byte is the key, and its meaning depends on the flags: with the function flag it is
    // the number of the F key, with the Print Screen flag it must be 0.
    const int key = code & 0xFF;
    if (code & kHotKeyFunction)
        return key >= 1 && key <= 12;
    if (code & kHotKeyPrintScreen)
        return key == 0;
    // An ordinary key is a character code from '0' (48) to 'Z' (90), so lower-case letters don't
    // pass.
    return key >= 48 && key <= 90;
}

// The results are in the form a Windows hot key registration takes: Alt is 1, Ctrl 2 and Shift 4,
// added together, beside a virtual key code. The code isn't validated here.
std::pair<int, int> HotKeyCodeToModifiersAndKey(int32_t code)
{
    int mods = 0;
    if (code & kHotKeyCtrl)
        mods |= 2;
    if (code & kHotKeyAlt)
        mods |= 1;
    if (code & kHotKeyShift)
        mods |= 4;
    const int key = code & 0xFF;
    // F1 is stored as 1 and becomes 112; F12 becomes 123.
    if (code & kHotKeyFunction)
        return {mods, key + 111};
    if (code & kHotKeyPrintScreen)
        return {mods, 44};
    return {mods, key};
}

// ---- MRU list ----

void CMruList::Add(const std::string& entry)
{
    // An entry already in front needs no change. An empty one is ignored because FromText takes an
    // empty piece as the end of the list and would lose what follows it.
    if (entry.empty() || (!entries_.empty() && entries_.front() == entry))
        return;
    // A known entry moves to the front and the list keeps its length. Only a new entry can push
    // out the last one, and only when the list is full: with three places, adding D to A, B, C
    // gives D, A, B, while adding C gives C, A, B.
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it != entries_.end())
        entries_.erase(it);
    else if (entries_.size() >= capacity_ && !entries_.empty())
        entries_.pop_back();
    entries_.insert(entries_.begin(), entry);
}

// The last entry gets its star too: A and B give "A*B*". FromText needs that closing star.
std::string CMruList::ToText() const
{
    std::string s;
    for (const auto& e : entries_)
        s += e + '*';
    return s;
}

void CMruList::FromText(const std::string& text)
{
    entries_.clear();
    size_t from = 0;
    // Entries beyond the capacity are dropped; they are the oldest, as Add puts new ones in front.
    while (entries_.size() < capacity_) {
        const size_t star = text.find('*', from);
        // An empty piece or a tail without its star ends the list: "A*B" and "A**B*" both give A
        // alone.
        if (star == std::string::npos || star == from)
            break;
        entries_.push_back(text.substr(from, star - from));
        from = star + 1;
    }
}

// ---- rate triple ----

std::string CRateTriple::ToText() const
{
    if (scale == 0)
        return "0.0";
    const int64_t whole = int64_t(rate) / scale;
    // The fraction is built in whole numbers as seven digits. For 30000 over 1001 the whole part
    // is 29 and the remainder 971; 10000000 / 1001 is 9990, and 971 * 9990 is 9700290, so the text
    // reads 29.970029. Since the division comes first, the last digits can fall short of the exact
    // value.
    const int64_t frac = (int64_t(rate) % scale) * (10000000 / scale);
    char digits[24];
    // The leading zeros carry the place value: 1001 over 1000 leaves 10000, printed as 0010000,
    // and so reads 1.001.
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(frac < 0 ? -frac : frac));
    std::string f = digits;
    // One digit always stays, so a rate of 5 over 1 reads 5.0.
    while (f.size() > 1 && f.back() == '0')
        f.pop_back();
    return std::to_string(whole) + "." + f;
}

// ---- fixed region ----

bool IsRegionOnDesktop(int x, int y, int width, int height, const DesktopRect& d)
{
    return x >= d.x && y >= d.y && width > d.x && height > d.y && x <= d.width && width <= d.width &&
           y <= d.height && height <= d.height;
}

// The vertical position comes first: x 10 and y 20 with 320 by 240 is stored as "20,10,320,240".
// RegionFromText relies on this order.
std::string CRecorderSettings::RegionToText(int x, int y, int width, int height)
{
    return std::to_string(y) + "," + std::to_string(x) + "," + std::to_string(width) + "," + std::to_string(height);
}

void CRecorderSettings::RegionFromText(const std::string& text, const DesktopRect& desktop, int32_t& x, int32_t& y,
                                       int32_t& width, int32_t& height)
{
    // These values stay when the text is empty or has 40 or more characters, and for each number
    // the text leaves out: "20,10" sets y to 20 and x to 10 and keeps 320 by 240.
    x = 0, y = 0, width = 320, height = 240;
    if (text.empty() || text.size() >= 40)
        return;
    int32_t* const order[] = {&y, &x, &width, &height};
    int found = 0;
    size_t from = 0;
    // After a closing comma, from equals the text's length; that pass finds an empty piece and the
    // loop ends.
    while (found < 4 && from <= text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > from) { // empty pieces are skipped, as a tokenizer does
            *order[found++] = int32_t(std::atol(text.substr(from, comma - from).c_str()));
        }
        from = comma + 1;
    }
    // If the numbers don't pass, all four go back to the defaults, not just the one at fault. The
    // defaults themselves aren't checked against the desktop.
    if (found > 0 && !IsRegionOnDesktop(x, y, width, height, desktop))
        x = 0, y = 0, width = 320, height = 240;
}

// ---- audio format ----

std::vector<uint8_t> DefaultAudioFormat()
{
    // The layout is that of WAVEFORMATEX, low byte first. One channel of 16 bits makes a block of
    // 2 bytes, and 22050 blocks make 44100 bytes per second. Changing channels, rate or bits alone
    // would make IsUsableAudioFormat refuse the result.
    std::vector<uint8_t> f(18, 0);
    auto put16 = [&](size_t at, uint16_t v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    put16(0, 1);      // PCM
    put16(2, 1);      // channels
    put32(4, 22050);  // samples per second
    put32(8, 44100);  // bytes per second
    put16(12, 2);     // block alignment
    put16(14, 16);    // bits per sample
    put16(16, 0);     // extra bytes
    return f;
}

bool IsUsableAudioFormat(const std::vector<uint8_t>& f)
{
    // The length test must come first because U16 doesn't check its index. The last header field
    // counts the extra bytes, and the buffer must end right after them: with a count of 0, 18
    // bytes pass and 20 don't.
    if (f.size() < 18 || f.size() != 18u + U16(f, 16))
        return false;
    const uint16_t tag = U16(f, 0), channels = U16(f, 2), align = U16(f, 12), bits = U16(f, 14);
    const uint32_t rate = U32(f, 4), bytesPerSec = U32(f, 8);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || align == 0 || bytesPerSec == 0)
        return false;
    if (tag == 1) { // PCM: everything follows from channels, rate and bits
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        // Stereo at 16 bits needs 2 * 16 / 8 = 4 bytes per block, and at 44100 samples 176400
        // bytes per second. The limits above keep this product far below the 32-bit range.
        return align == channels * bits / 8 && bytesPerSec == rate * align;
    }
    // Other formats pass on the general limits alone, since their block size need not follow from
    // channels and bits.
    return true;
}

// ---- the record ----

CRecorderSettings::CRecorderSettings(std::string programFolder) : programFolder_(std::move(programFolder))
{
    // Both overlays have the same type but different starting places. Load builds a second record
    // to get these positions back as defaults, so they must be set here.
    Caption.PosX = 16;
    Caption.PosY = 0;
    TimeDate.PosX = 0;
    TimeDate.PosY = 512;
    ApplyProgramFolderDefaults();
}

// Runs in the constructor and again in Load. File names are appended directly, so programFolder_
// must end with a slash.
void CRecorderSettings::ApplyProgramFolderDefaults()
{
    // Set without a test, unlike the paths below: CatalogPath follows the program folder, and Load
    // doesn't read the value that Save stores.
    CatalogPath = programFolder_ + "catalog";
    for (const auto& s : kSounds)
        if ((this->*s.field).empty())
            this->*s.field = programFolder_ + s.file;
    if (Watermark.WatermarkPath.empty())
        Watermark.WatermarkPath = programFolder_ + "watermark.gif";
}

void CRecorderSettings::Load(const registry::Key& key, const DesktopRect& desktop)
{
    for (const auto& h : kHotKeys) {
        const int32_t code = ReadInt(key, h.name, h.def);
        // A refused code gives the default key, not an unassigned one.
        this->*h.field = IsValidHotKeyCode(code) ? code : h.def;
    }
    for (const auto& v : kInts)
        this->*v.field = ApplyRule(v, ReadInt(key, v.name, v.def));
    for (const auto& s : kStrings)
        this->*s.field = key.ReadString(kSection, s.name, s.def);
    for (const auto& l : kLists)
        (this->*l.field).FromText(key.ReadString(kSection, l.name, l.def));

    RegionFromText(key.ReadString(kSection, "VideoRectFixed", ""), desktop, VideoRectX, VideoRectY, VideoRectWidth,
                   VideoRectHeight);

    // Temporary capture files go to a folder of the user's own, never to a
    // shared one where another user could plant or read them.
    VideoTempDir = key.ReadString(kSection, "VideoTempDir", "");
    if (VideoTempDir.empty()) {
        VideoTempDir = shell::UserTempFolder();
        if (VideoTempDir.empty())
            VideoTempDir = programFolder_;
    }
    VideoTempDir = WithSlash(VideoTempDir);

    // Rates divide: a zero or negative rate or scale would stop every take.
    for (const auto& r : kRates) {
        const std::string p = r.prefix;
        CRateTriple t;
        t.rate = ReadInt(key, (p + "Rate").c_str(), 5);
        t.scale = ReadInt(key, (p + "Scale").c_str(), 1);
        t.time = ReadInt(key, (p + "Time").c_str(), 1);
        // One bad number resets the whole triple, time included, rather than pairing a stored half
        // with a default half.
        if (t.rate <= 0 || t.scale <= 0)
            t.SetDefault();
        this->*r.field = t;
    }

    const CWatermarkSpec wdef;
    for (const auto& w : kWatermarkInts) {
        const int32_t v = ReadInt(key, w.name, wdef.*w.field);
        Watermark.*w.field = w.valid(v) ? v : wdef.*w.field;
    }
    // Read as empty when missing, like the sounds below, so that a missing and an empty value both
    // end as the program folder's file.
    Watermark.WatermarkPath = key.ReadString(kSection, "Watermark Path", "").substr(0, 259);

    for (const auto& s : kSounds)
        this->*s.field = key.ReadString(kSection, s.name, "");

    const CRecorderSettings defaults(programFolder_);
    // The tuples hold pointers, so the copies made by the loop still write to this record's own
    // overlays. Only the caption has a stored text.
    for (auto [spec, def, prefix, withText] :
         {std::tuple{&Caption, &defaults.Caption, std::string("Caption"), true},
          std::tuple{&TimeDate, &defaults.TimeDate, std::string("TimeDate"), false}}) {
        for (const auto& m : kOverlayInts) {
            const int32_t v = ReadInt(key, (prefix + m.suffix).c_str(), def->*m.field);
            spec->*m.field = m.valid(v) ? v : def->*m.field;
        }
        spec->FontFaceName = key.ReadString(kSection, prefix + "FontFaceName", def->FontFaceName);
        if (withText)
            spec->String = key.ReadString(kSection, prefix + "String", "");
    }

    // Must follow the reading of the sounds and the watermark path; done earlier, its values would
    // be overwritten with empty ones.
    ApplyProgramFolderDefaults();

    customCursorFailed = false;
    // Needs the cursor values read above. After a failure the custom cursor is off in memory, and
    // a later Save stores it as off; customCursorFailed keeps the reason apart from a cursor the
    // user switched off.
    if (!LoadCustomCursor()) {
        customCursorFailed = true;
        CustomCursor = 0;
    }

    auto fmt = key.ReadBinary(kSection, "AviAudioFmt");
    // The value's presence is tested before its content is looked at. Either way AviAudioFmt holds
    // a complete header after Load.
    AviAudioFmt = (fmt && IsUsableAudioFormat(*fmt)) ? std::move(*fmt) : DefaultAudioFormat();
}

// Writes the members without Load's checks, so a number out of range is stored as it is and
// replaced only at the next Load.
void CRecorderSettings::Save(registry::Key& key) const
{
    for (const auto& h : kHotKeys)
        key.WriteInteger(kSection, h.name, this->*h.field);
    for (const auto& v : kInts) {
        const int32_t value = this->*v.field;
        key.WriteInteger(kSection, v.name, v.flag ? (value != 0) : value);
    }
    for (const auto& s : kStrings)
        key.WriteString(kSection, s.name, this->*s.field);
    for (const auto& l : kLists)
        key.WriteString(kSection, l.name, (this->*l.field).ToText());
    key.WriteString(kSection, "VideoRectFixed", RegionToText(VideoRectX, VideoRectY, VideoRectWidth, VideoRectHeight));
    key.WriteString(kSection, "VideoTempDir", VideoTempDir);
    for (const auto& r : kRates) {
        const std::string p = r.prefix;
        const CRateTriple& t = this->*r.field;
        key.WriteInteger(kSection, p + "Rate", t.rate);
        key.WriteInteger(kSection, p + "Scale", t.scale);
        key.WriteInteger(kSection, p + "Time", t.time);
    }
    for (const auto& w : kWatermarkInts)
        key.WriteInteger(kSection, w.name, Watermark.*w.field);
    key.WriteString(kSection, "Watermark Path", Watermark.WatermarkPath);
    for (const auto& s : kSounds)
        key.WriteString(kSection, s.name, this->*s.field);
    for (auto [spec, prefix, withText] :
         {std::tuple{&Caption, std::string("Caption"), true}, std::tuple{&TimeDate, std::string("TimeDate"), false}}) {
        for (const auto& m : kOverlayInts) {
            const int32_t value = spec->*m.field;
            key.WriteInteger(kSection, prefix + m.suffix, m.flag ? (value != 0) : value);
        }
        key.WriteString(kSection, prefix + "FontFaceName", spec->FontFaceName);
        if (withText)
            key.WriteString(kSection, prefix + "String", spec->String);
    }
    key.WriteString(kSection, "CatalogPath", CatalogPath);
    if (!AviAudioFmt.empty()) {
        // Exactly the header and its extra bytes.
        const size_t size = AviAudioFmt.size() >= 18 ? std::min<size_t>(AviAudioFmt.size(), 18u + U16(AviAudioFmt, 16)) : 0;
        // A buffer shorter than the header is written as an empty value, which the next Load
        // replaces with the default format. Surplus bytes are cut because Load would refuse them:
        // 20 bytes with an extra count of 0 are stored as 18.
        key.WriteBinary(kSection, "AviAudioFmt", std::vector<uint8_t>(AviAudioFmt.begin(), AviAudioFmt.begin() + size));
    }
}

// True also covers the case that no custom cursor is wanted; false means that the wanted picture
// couldn't be had.
bool CRecorderSettings::LoadCustomCursor()
{
    if (!CustomCursor)
        return true;
    std::shared_ptr<const CursorPicture> picture;
    if (CursorFromFile) {
        // The last four characters of the name decide the kind and replace the CursorIsIcon value
        // that was read: "Hand.ICO" counts as an icon. A name shorter than four characters can't
        // match.
        std::string tail = CursorFile.size() >= 4 ? CursorFile.substr(CursorFile.size() - 4) : "";
        // tolower is undefined for negative values other than EOF, so each char goes in as
        // unsigned.
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        CursorIsIcon = tail == ".ico";
        picture = LoadCursorPicture(CursorFile, CursorIsIcon != 0);
    } else {
        CursorIsIcon = 0;
        picture = BuiltInCursor(CursorShape);
    }
    // Leaving here keeps the former picture and hot spot, since they are replaced only once the
    // new picture exists.
    if (!picture)
        return false;
    customCursor_ = std::move(picture);
    // The hot spot is read through customCursor_ because picture is empty after the move.
    cursorHotX = customCursor_->hotX;
    cursorHotY = customCursor_->hotY;
    return true;
}

} // namespace flickwell
