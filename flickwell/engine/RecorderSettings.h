// Every option of the recorder in one record, kept in the profile key
// "Software\Orlenby\Vidlore Recorder" under section "1.0". The window thread
// owns and changes it; a take's worker threads only read the record handed
// to them.
#pragma once

#include "Dib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace registry {
class Key;
}

namespace flickwell {

inline constexpr const char* kCompanyName = "Orlenby";
inline constexpr const char* kProductName = "Vidlore";
inline constexpr const char* kRecorderName = "Vidlore Recorder";
inline constexpr const char* kProfileKey = "Software\\Orlenby\\Vidlore Recorder";
inline constexpr const char* kSettingsSection = "1.0";

// Hot-key code: bits 0-7 key, 0x100 Ctrl, 0x200 Alt, 0x400 Shift,
// 0x800 function key (key 1-12), 0x1000 Print Screen (key 0); 0 none.
enum HotKeyBits : int32_t {
    kHotKeyCtrl = 0x100,
    kHotKeyAlt = 0x200,
    kHotKeyShift = 0x400,
    kHotKeyFunction = 0x800,
    kHotKeyPrintScreen = 0x1000,
};
bool IsValidHotKeyCode(int32_t code);
// Registration form: modifiers (1 Alt, 2 Control, 4 Shift) and the virtual
// key (F1 is 112, Print Screen 44, digits and letters as themselves).
std::pair<int, int> HotKeyCodeToModifiersAndKey(int32_t code);

// "Preferences" bits.
enum PreferenceBits : int32_t {
    kPrefTimeDate = 0x1,
    kPrefCaption = 0x2,
    kPrefTrayTipShown = 0x20,
    kPrefCursorBar = 0x40,
    kPrefAudioBar = 0x80,
    kPrefZoomBar = 0x100,
    kPrefAnnotationBar = 0x200,
    kPrefCodecTipShown = 0x800,
    kPrefEditorTipShown = 0x1000,
    kPrefNotTopmost = 0x2000,
    kPrefAnnotationWindow = 0x4000,
    kPrefLiveTipShown = 0x8000,
    kPrefSingleFrameTipShown = 0x10000,
    kPrefQuickCaptureTipShown = 0x20000,
};

// Most recent first, at most `capacity` entries.
class CMruList {
public:
    explicit CMruList(size_t capacity = 10) : capacity_(capacity) {}
    void Add(const std::string& entry);
    std::string MostRecent() const { return entries_.empty() ? std::string() : entries_.front(); }
    const std::vector<std::string>& Entries() const { return entries_; }
    void CopyFrom(const CMruList& other) { entries_ = other.entries_; }
    // Each entry followed by "*".
    std::string ToText() const;
    void FromText(const std::string& text);
    bool operator==(const CMruList&) const = default;

private:
    size_t capacity_;
    std::vector<std::string> entries_;
};

// Frames per second = rate / scale; time is the unit the user sees
// (1 seconds, 60 minutes, 3600 hours).
struct CRateTriple {
    int32_t rate = 5, scale = 1, time = 1;
    void Set(int32_t r, int32_t s, int32_t t) { rate = r, scale = s, time = t; }
    void SetDefault() { *this = CRateTriple(); }
    // "5.0", "0.25", "0.3333333".
    std::string ToText() const;
    bool operator==(const CRateTriple&) const = default;
};

// A caption or time/date box.
struct CTextOverlaySpec {
    int32_t PosX = 0;         // 0 left, 16 centre, 32 right
    int32_t PosY = 0;         // 0 top, 256 middle, 512 bottom
    int32_t Style = 0;        // 0 normal, 5 drop shadow, 7 outlined shadow
    int32_t Transparent = 0;
    int32_t WordWrap = 1;
    int32_t TextColor = 0x00FF00;
    int32_t BackgroundColor = 0;
    int32_t ShadowColor = 0xC0C0C0;
    int32_t OutlineColor = 0xFFFFFF;
    int32_t FontHeight = 0; // 0: the stock fixed-pitch font
    int32_t FontWeight = 0;
    int32_t FontItalic = 0;
    int32_t FontUnderline = 0;
    int32_t FontPitchFamily = 0;
    int32_t FontCharSet = 1;
    std::string FontFaceName = "System";
    std::string String; // the caption text; the time/date box has none

    // Face name as the font is made from it (at most 31 characters).
    std::string FontFace() const { return FontFaceName.substr(0, 31); }
    bool operator==(const CTextOverlaySpec&) const = default;
};

// The watermark values, handed whole to the watermark renderers.
struct CWatermarkSpec {
    int32_t IncludeWatermark = 0;
    int32_t WatermarkOverlay = 0;
    std::string WatermarkPath; // "Watermark Path", at most 259 characters
    int32_t ImageScale = 15;
    int32_t HorizontalOffset = 10;
    int32_t VerticalOffset = 10;
    int32_t UseTransparentColor = 0;
    int32_t TransparentColor = 0xFFFFFF;
    int32_t Position = 8;
    int32_t WatermarkEmboss = 1;
    int32_t WatermarkEmbossDirection = 0;
    int32_t WatermarkEmbossDepth = 500;
    int32_t WatermarkKeepAspectRatio = 1;
    int32_t WatermarkSmoothScale = 1;
    bool operator==(const CWatermarkSpec&) const = default;
};

// A cursor picture (32-bit, alpha in the fourth byte) with its hot spot.
struct CursorPicture {
    dib::Dib picture;
    int hotX = 0, hotY = 0;
};

// The desktop a fixed region must lie on.
struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// Start point and size against the desktop, as the Fixed Region dialog checks.
bool IsRegionOnDesktop(int x, int y, int width, int height, const DesktopRect& desktop);

// The default audio format: PCM, mono, 22050 Hz, 16 bits.
std::vector<uint8_t> DefaultAudioFormat();
// A wave-format block whose size, channels, rate and alignment agree.
bool IsUsableAudioFormat(const std::vector<uint8_t>& fmt);

class CRecorderSettings {
public:
    // Defaults; `programFolder` ends in "/" and holds the program's files.
    explicit CRecorderSettings(std::string programFolder = std::string());
    CRecorderSettings(const CRecorderSettings&) = default;
    CRecorderSettings& operator=(const CRecorderSettings&) = default;

    // Never fails: missing, unreadable or out-of-range values take their
    // defaults. `desktop` is what the fixed region must lie on.
    void Load(const registry::Key& key, const DesktopRect& desktop);
    // Writes every stored value into the key's store (the caller saves the key).
    void Save(registry::Key& key) const;

    // True when there is no custom cursor to load or it was loaded.
    bool LoadCustomCursor();
    // Set when Load switched the custom cursor off because it failed to load.
    bool customCursorFailed = false;

    void SetPreference(int32_t bit, bool on) { Preferences = on ? (Preferences | bit) : (Preferences & ~bit); }
    bool Preference(int32_t bit) const { return (Preferences & bit) != 0; }

    const std::string& ProgramFolder() const { return programFolder_; }
    const CursorPicture* CustomCursorPicture() const { return customCursor_.get(); }
    std::shared_ptr<const CursorPicture> CustomCursorShared() const { return customCursor_; }

    // Fixed region text: "y,x,width,height".
    static std::string RegionToText(int x, int y, int width, int height);
    // Reads the text into x, y, width, height (defaults 0, 0, 320, 240).
    static void RegionFromText(const std::string& text, const DesktopRect& desktop, int32_t& x, int32_t& y,
                               int32_t& width, int32_t& height);

    // Hot keys and switches
    int32_t UiView = 0;
    int32_t CaptureKey = 0x809;
    int32_t StopKey = 0x80A;
    int32_t AutoPanKey = 0;
    int32_t HideKey = 0;
    int32_t Preferences = kPrefNotTopmost;
    CMruList FileOutputDirMru;
    CMruList FileSaveAsMru;

    // Output file and capture input
    int32_t VideoInput = 3;
    int32_t VideoCaptureMouse = 1;
    int32_t VideoFileNaming = 0;
    int32_t VideoFileType = 0;
    std::string VideoFileOutputDir;
    std::string VideoFixedFileName = "Capture";
    std::string VideoAutoFilePrefix = "Capture-";
    int32_t VideoUseStartPt = 0;
    int32_t VideoRectX = 0, VideoRectY = 0, VideoRectWidth = 320, VideoRectHeight = 240; // "VideoRectFixed"
    std::string VideoTempDir;
    int32_t VideoPriorityBoost = 0;
    int32_t VideoPauseOnStart = 0;

    // AVI compression and frame rates
    int32_t AviAutoConfig = 1;
    int32_t AviTimeLapse = 0;
    int32_t AviHandler = 0;
    int32_t AviQuality = -1;
    int32_t AviKeyframeRate = 80;
    int32_t AviDataRate = 0;
    CRateTriple AviFR; // "AviFRRate", "AviFRScale", "AviFRTime"
    CRateTriple AviPB; // "AviPBRate", "AviPBScale", "AviPBTime"

    // Display and audio
    int32_t VideoHideRect = 0;
    int32_t VideoSolidRect = 0;
    int32_t RecordAudio = 0;
    int32_t RecordClickAudio = 0;
    int32_t RecordKeyAudio = 0;
    int32_t AudioDeviceID = 0;
    std::vector<uint8_t> AviAudioFmt; // a WAVEFORMATEX block; empty: none
    int32_t VideoMinimize = 0;
    int32_t VideoAutoPlay = 1;

    // Zoom, pan and sounds
    int32_t AutoZoom = 0;
    int32_t AutoZoomSpeed = 2000;
    int32_t ZoomCenter = 0;
    int32_t ZoomInitialLevel = 100;
    int32_t AutoPan = 0;
    int32_t AutoPanSpeed = 12;
    int32_t ReportDroppedFrames = 0;
    int32_t ZoomInterpolate = 1;
    int32_t ZoomTransInterpolate = 0;
    int32_t RecordOneFrame = 0;
    std::string ClickDownFile;
    std::string ClickUpFile;
    std::string KeyDownFile;
    int32_t ClickVolume = 100;
    int32_t KeyVolume = 100;
    int32_t RoundFrameSize = 1;
    int32_t Interleave = 1;
    int32_t InterleaveRate = 1;
    int32_t InterleaveByFrames = 0;

    // Cursor and highlight
    int32_t CustomCursor = 0;
    int32_t HighlightCursor = 0;
    int32_t HighlightClicks = 0;
    int32_t CursorShape = 0;
    int32_t CursorFromFile = 0;
    std::string CursorFile;
    std::string LayoutCatalogueLoc;
    int32_t CursorIsIcon = 0;
    int32_t HighlightShape = 7000;
    int32_t HighlightTranslucent = 2;
    int32_t HighlightColor = 0x00FFFF;
    int32_t HighlightSize = 64;
    int32_t HighlightLClickSize = 32;
    int32_t HighlightRClickSize = 32;
    int32_t HighlightLBShape = 0;
    int32_t HighlightLBColor = 0x0000FF;
    int32_t HighlightRBShape = 0;
    int32_t HighlightRBColor = 0xFF0000;

    // Text overlays
    CTextOverlaySpec Caption;
    CMruList CaptionMru;
    int32_t CaptionPrompt = 0;
    CTextOverlaySpec TimeDate;
    int32_t AutoTimeDate = 0;
    int32_t TimeDateDuration = 3;
    std::string CatalogPath;
    CMruList CatalogueFilesMru;

    // Highlight frame, floating windows, live output
    int32_t HighlightObjectWidth = 8;
    int32_t HighlightObjectColor = 0x0000FF;
    int32_t AutoHighlightObject = 0;
    int32_t DefFloaterWidth = 120;
    int32_t DefFloaterHeight = 160;
    int32_t Output = 0;
    CRateTriple LiveFR; // "LiveFRRate", "LiveFRScale", "LiveFRTime"
    int32_t QuickCapture = 0;

    CWatermarkSpec Watermark;

    // Window placements
    int32_t RecorderWinLeft = 57, RecorderWinTop = 47, RecorderWinRight = 317, RecorderWinBottom = 359;
    int32_t AnnotationWinLeft = 327, AnnotationWinTop = 73, AnnotationWinRight = 497, AnnotationWinBottom = 359;

    // Values of the current take, never stored.
    int32_t anchorX = 0, anchorY = 0;
    int32_t captureLeft = 0, captureTop = 0, captureRight = 0, captureBottom = 0;
    uint64_t capturedWindow = 0;
    int32_t cursorHotX = 0, cursorHotY = 0;

private:
    void ApplyProgramFolderDefaults();

    std::string programFolder_;
    // Shared by copies only until one of them loads another cursor: a copy
    // never changes the picture another record reads.
    std::shared_ptr<const CursorPicture> customCursor_;
};

// Whether a cursor or icon file's directory and entries declare only
// cursor-sized pictures and chunks that lie inside the file.
bool CursorFileFits(std::string_view file);
// Loads a cursor or icon file, or built-in shape 0-3; nullptr on failure.
std::shared_ptr<const CursorPicture> LoadCursorPicture(const std::string& file, bool isIcon);
std::shared_ptr<const CursorPicture> BuiltInCursor(int shape);

} // namespace flickwell
