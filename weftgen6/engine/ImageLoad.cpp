/*
 * Turns picture files into packed bitmaps or CDADC pictures through the picture library. The
 * format comes from the caller's type or from the extension, the header is read before the pixels,
 * and a BMP the library refuses gets a second try as a plain packed bitmap. Both loading routes
 * share FormatOf and DecodeByLibrary, which show the specific error, and LoadImageFile and
 * LoadImagePicture add a closing box naming the file. ReadImageFileInfo reads headers alone and
 * stays silent.
 */
#include "ImageLoad.h"

#include "Picture.h"
#include "Utils.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

// One row ties a type to its library format and its error texts. Each text must hold exactly one
// %d, which Report fills with the error code.
struct FormatTexts {
    int type;
    picture::Format format;
    const char* dataError;
    const char* load24;
    const char* loadOther;
};

// Error codes shown with the texts: 1 the header, 2 the pixels.
const FormatTexts kFormats[] = {
    {IMAGE_BMP, picture::Format::Bmp, "BMP data error: %d", "loadbmp error: %d", "loadbmp error: %d"},
    {IMAGE_JPEG, picture::Format::Jpeg, "Jpeg data error: %d", "loadjpg error: %d", "loadjpg error: %d"},
    {IMAGE_TGA, picture::Format::Tga, "TGA data error: %d", "24 bit loadtga error: %d", "n bit loadtga error: %d"},
    {IMAGE_PCX, picture::Format::Pcx, "PCX image file data error: %d", "24 bit loadpcx error: %d",
     "n bit loadpcx error: %d"},
    {IMAGE_PNG, picture::Format::Png, "PNG image data error: %d", "24 bit loadpng error: %d",
     "n bit loadpng error: %d"},
};

// Null for a type without a row, which includes 0 and IMAGE_BY_EXT.
const FormatTexts* Find(int type)
{
    for (const FormatTexts& f : kFormats)
        if (f.type == type)
            return &f;
    return nullptr;
}

void Report(const char* format, int code, const std::string& why)
{
    AlertBox("%s\n(%s)", FormatText(format, code).c_str(), why.c_str());
}

// The file's picture, decoded; the message box says why when it is not.
std::optional<dib::Dib> DecodeByLibrary(const FormatTexts& f, const std::string& path)
{
    std::string why;
    // Reading the header first separates a bad header (code 1) from bad pixels (code 2), and
    // supplies the depth that picks between the two pixel texts.
    const auto info = picture::ReadInfoFile(f.format, path, &why);
    if (!info) {
        Report(f.dataError, 1, why);
        return std::nullopt;
    }
    picture::Decoded d = picture::DecodeFile(f.format, path);
    if (!d.Ok()) {
        Report(info->bits == 24 ? f.load24 : f.loadOther, 2, d.error);
        return std::nullopt;
    }
    // The explicit move is needed because a member of a local is not moved by a plain return; the
    // pixels would be copied.
    return std::move(d.image);
}

std::optional<PackedDib> LoadByLibrary(const FormatTexts& f, const std::string& path)
{
    std::optional<dib::Dib> picture = DecodeByLibrary(f, path);
    if (!picture)
        return std::nullopt;
    return picture::EncodePackedDib(*picture);
}

// A BMP file the library refused that is a plain packed bitmap after its
// 14-byte header.
std::optional<PackedDib> ReadPlainBmp(const std::string& path)
{
    // The deleter closes the file on every return path and is not called when fopen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return std::nullopt;
    std::optional<PackedDib> block = ReadBmpFile(file.get());
    // A block that was read is returned only if the library can decode it, so callers do not
    // receive a bitmap that fails later.
    if (block && picture::DecodePackedDib(block->data(), block->size()).Ok())
        return block;
    return std::nullopt;
}

// The format of a type, after the type is taken from the extension when
// asked; null (with the message the type calls for) when there is none.
const FormatTexts* FormatOf(const std::string& path, int& type)
{
    // `type` is changed in place, because the callers test the resolved type afterwards to decide
    // on the second try for BMP.
    if (type == IMAGE_BY_EXT) {
        type = GetImageFileType(path);
        if (type == -1)
            return nullptr;
    }
    // A 0 from GetImageFileType has no row and ends in the box below, while -1 has already
    // returned without one.
    const FormatTexts* f = Find(type);
    if (!f)
        AlertBox("VLIF: bad image type: %d", type);
    return f;
}

// The extensions that open, with their types; cameras name JPEG files
// ".jpeg" as often as ".jpg".
const struct {
    const char* ext;
    int type;
    picture::Format format;
} kTypes[] = {{"png", IMAGE_PNG, picture::Format::Png},   {"jpg", IMAGE_JPEG, picture::Format::Jpeg},
              {"jpeg", IMAGE_JPEG, picture::Format::Jpeg}, {"tga", IMAGE_TGA, picture::Format::Tga},
              {"pcx", IMAGE_PCX, picture::Format::Pcx},    {"bmp", IMAGE_BMP, picture::Format::Bmp}};

} // namespace

bool IsImageExtension(const std::string& name)
{
    // Adding 2 skips "*.", so "*.BMP" is compared as "BMP".
    for (const char* ext : kImageExtensions)
        if (HasExtension(name, ext + 2))
            return true;
    constexpr size_t kJpeg = 5; // ".jpeg"
    // Something must precede the extension: "a.jpeg" passes, ".jpeg" alone does not.
    return name.size() > kJpeg && strcasecmp(name.c_str() + name.size() - kJpeg, ".jpeg") == 0;
}

// Compares the text after the last dot, ignoring case. An unknown extension of three characters,
// as in "a.gif", gives -1 silently; a missing one or one of another length, as in "a.tiff", shows
// a box and gives 0.
int GetImageFileType(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        AlertBox("Missing extension from filename:\n'%s'", path.c_str());
        return 0;
    }
    const std::string ext = path.substr(dot + 1);
    for (const auto& t : kTypes)
        if (strcasecmp(ext.c_str(), t.ext) == 0)
            return t.type;
    if (ext.size() != 3) {
        AlertBox("File name has bad extension:\n'%s'", path.c_str());
        return 0;
    }
    return -1;
}

std::optional<PackedDib> LoadImageFileOfType(const std::string& path, int type)
{
    const FormatTexts* f = FormatOf(path, type);
    if (!f)
        return std::nullopt;
    if (auto packed = LoadByLibrary(*f, path))
        return packed;
    // `type` has been resolved by FormatOf here, so a BMP recognised by its extension gets the
    // second try too.
    return type == IMAGE_BMP ? ReadPlainBmp(path) : std::nullopt;
}

std::optional<PackedDib> LoadImageFile(const std::string& path, int type)
{
    if (path.find('.') == std::string::npos) {
        AlertBox("Filename has no extension:<%s>", path.c_str());
        return std::nullopt;
    }
    auto packed = LoadImageFileOfType(path, type);
    if (!packed)
        AlertBox("Could not open imagefile:\n<%s>", path.c_str());
    return packed;
}

std::unique_ptr<CDADC> LoadImagePicture(const std::string& path, int type)
{
    if (path.find('.') == std::string::npos) {
        AlertBox("Filename has no extension:<%s>", path.c_str());
        return nullptr;
    }
    std::unique_ptr<CDADC> out;
    if (const FormatTexts* f = FormatOf(path, type)) {
        if (std::optional<dib::Dib> decoded = DecodeByLibrary(*f, path)) {
            out = std::make_unique<CDADC>();
            // A decoded picture that CDADC does not adopt counts as a failed load and leads to the
            // closing box.
            if (!out->Adopt(std::move(*decoded)))
                out.reset();
        } else if (type == IMAGE_BMP) {
            if (const std::optional<PackedDib> block = ReadPlainBmp(path))
                out = CreateDADCFromDib(*block);
        }
    }
    if (!out)
        AlertBox("Could not open imagefile:\n<%s>", path.c_str());
    return out;
}

// Uses the extension table directly instead of GetImageFileType, which would show boxes for names
// it cannot place.
std::optional<ImageFileInfo> ReadImageFileInfo(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    for (const auto& t : kTypes)
        if (strcasecmp(path.c_str() + dot + 1, t.ext) == 0) {
            const auto info = picture::ReadInfoFile(t.format, path);
            if (!info)
                return std::nullopt;
            return ImageFileInfo{info->width, info->height, info->bits};
        }
    return std::nullopt;
}
