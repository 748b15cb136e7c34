// Pictures from BMP, JPEG, TGA, PCX and PNG files, chosen by the file
// name's extension, as packed 24-bit bitmaps. Window thread only: failures
// are shown in message boxes.
#pragma once

#include "Dadc.h"

#include <memory>
#include <string>

enum ImageType { IMAGE_PCX = 5, IMAGE_TGA = 7, IMAGE_BMP = 9, IMAGE_JPEG = 11, IMAGE_PNG = 15, IMAGE_BY_EXT = -1 };

// The open dialog's and the settings' extension table.
constexpr const char* kImageExtensions[6] = {"*.BMP", "*.TGA", "*.JPG", "*.PCX", "*.PNG", "*.*"};
bool IsImageExtension(const std::string& name);

int GetImageFileType(const std::string& path);
std::optional<PackedDib> LoadImageFileOfType(const std::string& path, int type);
std::optional<PackedDib> LoadImageFile(const std::string& path, int type = IMAGE_BY_EXT);
// The same picture straight into the program's picture type, with the same
// messages: the decoded pixels become the picture, so a large file is held
// once rather than as a packed bitmap and a copy of it.
std::unique_ptr<CDADC> LoadImagePicture(const std::string& path, int type = IMAGE_BY_EXT);

// Width, height and depth from a file's header, for the open dialog's
// preview; nullopt when the type is unknown or the header unreadable.
struct ImageFileInfo {
    int width = 0, height = 0, bits = 0;
};
std::optional<ImageFileInfo> ReadImageFileInfo(const std::string& path);
