// Picture files into 24-bit pictures: BMP, JPEG, TGA, PCX and PNG, each read
// from bytes in memory so that every reader can be fed anything (fuzzing).
// A reader checks every size against the data that is there and against
// kMaxPixels (the picture limit of the whole suite) before it allocates, and
// reports failure as a text.
#pragma once

#include "Dib.h"
#include "PictureLimit.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace picture {

enum class Format { Bmp, Jpeg, Tga, Pcx, Png };

// Largest picture any reader accepts (width × height).
constexpr uint64_t kMaxPixels = uint64_t(dib::kMaxPicturePixels);
// Largest file read into memory.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

// What a file's header says: its size and colour depth in bits per pixel.
struct Info {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// A decoded picture (always 24 bits) with the header it came from, or the
// reason it could not be read.
struct Decoded {
    dib::Dib image;
    Info info;
    std::string error;
    bool Ok() const { return error.empty() && !image.Empty(); }
};

// Header only; nullopt with `error` filled when the header is unreadable.
std::optional<Info> ReadInfo(Format format, const uint8_t* data, size_t size, std::string* error = nullptr);
Decoded Decode(Format format, const uint8_t* data, size_t size);

// A packed bitmap: a 40-byte information header (or a 12-byte core header),
// its colour table and its rows, as the clipboard and BMP files (after their
// 14-byte file header) hold them. Pixels begin right after the colour table.
Decoded DecodePackedDib(const uint8_t* data, size_t size);
// A 24-bit picture as a packed bitmap with a 40-byte header and no table.
std::vector<uint8_t> EncodePackedDib(const dib::Dib& image);
// A 24-bit picture as a complete BMP file.
std::vector<uint8_t> EncodeBmp(const dib::Dib& image);

// Whole file into memory; nullopt (and `error`) when it cannot be read or
// is larger than kMaxFileBytes.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<Info> ReadInfoFile(Format format, const std::filesystem::path& path, std::string* error = nullptr);
Decoded DecodeFile(Format format, const std::filesystem::path& path);

// Checks a picture size against the limits, with `extraBytes` of memory its
// decoding needs besides; fills `error` when it fails.
bool SizeAcceptable(int64_t width, int64_t height, std::string* error, int64_t extraBytes = 0);

} // namespace picture
