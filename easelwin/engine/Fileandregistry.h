// The editor's settings kept between runs: one record of every persisted
// value, read from and written to the program's registry key section by
// section, and the copy of the file-format options to and from the picture
// I/O parameters.
#pragma once

#include "BrushSpec.h"
#include "Registry.h"

#include <cstdint>
#include <string>

namespace imageio {
class TIOParamsVals;
}

// The file-format options; each field bears the name of its registry value.
struct file_formats {
    int32_t BMP_Compression = 0;
    int32_t BMP_Version = 1;
    bool GIF_Transparent = false;
    bool GIF_Interlaced = false;
    std::string GIF_Version = "GIF89a";
    int32_t JPEG_ColorSpace = 1;
    int32_t JPEG_DCTMethod = 0;
    bool JPEG_OptimalHuffman = false;
    bool JPEG_Progressive = false;
    int32_t JPEG_Quality = 50;
    int32_t JPEG_Smooth = 0;
    int32_t PCX_Compression = 0;
    int32_t PCX_Version = 5;
    int32_t TIFF_Compression = 0;
    bool PNG_Interlaced = false;
    int32_t PNG_Filter = 0;
    int32_t PNG_Compression = 0;

    bool operator==(const file_formats&) const = default;
};

// Colours as TColor values (0x00BBGGRR).
struct ColourSettings {
    uint32_t FPick = 0xFFFFFF, BPick = 0, DPick = 0xFFFFFF, LPick = 0, HPick = 0xFFFFFF;
    bool operator==(const ColourSettings&) const = default;
};

// Controls of the transparency and channels dialog.
struct GlobalSettings {
    int32_t Transparency = 0;
    int32_t Pixelvary = 0;
    bool CRed = true, CGreen = true, CBlue = true;
    bool operator==(const GlobalSettings&) const = default;
};

// Working folders, each ending in "/".
struct DirectorySettings {
    std::string ImageOpen, ImageSave, ImageUser, TutorHtml, Tiles;
    bool operator==(const DirectorySettings&) const = default;
};

struct NewImageSettings {
    int32_t Width = 400, Height = 400, Color_index = 0;
    bool operator==(const NewImageSettings&) const = default;
};

struct RestrictSettings {
    int32_t Index = 0, Epsylon = 0;
    bool operator==(const RestrictSettings&) const = default;
};

struct ViewSettings {
    bool Scroll = false, HRuler = false, VRuler = false;
    bool operator==(const ViewSettings&) const = default;
};

// The text tool's font.
struct FontSpec {
    std::string Name = "Tahoma";
    int32_t Size = 8;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const FontSpec&) const = default;
};

struct EditorSettings {
    ColourSettings Colors;
    GlobalSettings Globals;
    BrushSpec Brush;
    BumpSettings Bump;
    BrushTypeSettings BrushTypes;
    file_formats FileFormats;
    DirectorySettings Directory;
    NewImageSettings NewImage;
    RestrictSettings Restrict;
    ViewSettings View;
    FontSpec Font;

    bool operator==(const EditorSettings&) const = default;
};

// The program's registry key.
inline constexpr const char* kSettingsKey = "Software\\Quillomat_24";

// Per-user folders the working directories start from: the home folder for
// pictures, and "userdef", "htmtutor" and "tiles" under the program's data
// folder ($XDG_DATA_HOME/Quillomat_24, or ~/.local/share/Quillomat_24).
DirectorySettings DefaultDirectories();

// Reads every section into `s`. Colors, Brushes, Bumping, BrushTypes and
// Font default to what `s` holds (the start-up values); the other sections
// default to fixed values. A missing or malformed value gives its default.
void ReadEditorSettings(const registry::Key& key, EditorSettings& s);
// Writes every section; every value as text, booleans as "0"/"1".
void WriteEditorSettings(registry::Key& key, const EditorSettings& s);

// SizeVary and BumpScale are kept as whole hundredths.
int32_t StoredSizeVary(float sizeVary);
int32_t StoredBumpScale(float bumpScale);
float HundredthsToFloat(int64_t stored);

// The options into the I/O parameters, and back.
void ApplyFormatOptions(const file_formats& options, imageio::TIOParamsVals& params);
void StoreFormatOptions(const imageio::TIOParamsVals& params, file_formats& options);
