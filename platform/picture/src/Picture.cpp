/*
 * Routes bytes in memory to the reader of the format the caller names; the format is not detected
 * from the data. The file variants load the whole file first and then take the same route, so a
 * load error and a decoding error reach the caller in the same way. Decode also settles the
 * outcome, so that a result has either a picture or an error text. The size check here is shared
 * with the readers, who call it before they allocate pixels. Writing goes the other way in two
 * layers: the packed bitmap is built first and the BMP file wraps it.
 */
#include "Picture.h"

#include "Readers.h"

#include <cstdio>
#include <sys/stat.h>
#include <memory>

namespace picture {

using namespace detail;

// Takes 64-bit sizes so that header values can be checked before they are narrowed to int. `error`
// may be null and is left alone on success.
bool SizeAcceptable(int64_t width, int64_t height, std::string* error, int64_t extraBytes)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (width < 1 || height < 1)
        return fail("the picture has no pixels");
    if (width > dib::Dib::kMaxSide || height > dib::Dib::kMaxSide || !dib::PictureWithinLimit(width, height, extraBytes)) {
        if (error)
            *error = "the picture is too large: " + dib::PictureLimitText(width, height, extraBytes);
        return false;
    }
    return true;
}

// The limits come first, so the casts to int see only sides within kMaxSide.
bool detail::Make24(dib::Dib& out, int64_t width, int64_t height, std::string* error, bool overwrite)
{
    if (!SizeAcceptable(width, height, error))
        return false;
    if (!(overwrite ? out.CreateForOverwrite(int(width), int(height), 24) : out.Create(int(width), int(height), 24))) {
        if (error)
            *error = "not enough memory for the picture";
        return false;
    }
    return true;
}

std::optional<Info> ReadInfo(Format format, const uint8_t* data, size_t size, std::string* error)
{
    switch (format) {
    case Format::Bmp: return BmpInfo(data, size, error);
    case Format::Jpeg: return JpegInfo(data, size, error);
    case Format::Tga: return TgaInfo(data, size, error);
    case Format::Pcx: return PcxInfo(data, size, error);
    case Format::Png: return PngInfo(data, size, error);
    }
    // Reached only by a value outside the enumeration; `error` stays as it was.
    return std::nullopt;
}

Decoded Decode(Format format, const uint8_t* data, size_t size)
{
    Decoded d;
    switch (format) {
    case Format::Bmp: d = BmpDecode(data, size); break;
    case Format::Jpeg: d = JpegDecode(data, size); break;
    case Format::Tga: d = TgaDecode(data, size); break;
    case Format::Pcx: d = PcxDecode(data, size); break;
    case Format::Png: d = PngDecode(data, size); break;
    }
    // A reader can fail after it has sized its picture, so a half-filled image is dropped here.
    // The header info is kept even then.
    if (!d.error.empty())
        d.image.Clear();
    else if (d.image.Empty())
        d.error = "no picture";
    return d;
}

namespace {
// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Lowest byte first whatever the host's byte order: 54 in 4 bytes becomes 54, 0, 0, 0. `bytes`
// must not exceed 4, the width of `value`.
void PutLE(std::vector<uint8_t>& v, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back(uint8_t(value >> (8 * i)));
}
} // namespace

// An empty file is a success with an empty vector, which leaves it to the format's reader to
// refuse it.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return fail("the file cannot be opened");
    // A folder opens for reading too, and seems endless.
    struct stat st {};
    // Asks the open handle rather than the path, so the answer is about the very file being read.
    // If fstat itself fails, reading goes on.
    if (::fstat(::fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode))
        return fail("it is a folder, not a file");
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return fail("the file cannot be read");
    const long length = std::ftell(f.get());
    if (length < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return fail("the file cannot be read");
    // The length is known not to be negative here, so the cast keeps its value; the limit applies
    // before the buffer is allocated.
    if (uint64_t(length) > kMaxFileBytes)
        return fail("the file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return fail("the file cannot be read");
    return bytes;
}

std::optional<Info> ReadInfoFile(Format format, const std::filesystem::path& path, std::string* error)
{
    const auto bytes = ReadFileBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return ReadInfo(format, bytes->data(), bytes->size(), error);
}

Decoded DecodeFile(Format format, const std::filesystem::path& path)
{
    std::string error;
    const auto bytes = ReadFileBytes(path, &error);
    if (!bytes)
        return Fail(error);
    return Decode(format, bytes->data(), bytes->size());
}

// An empty or non-24-bit image gives an empty vector, which EncodeBmp passes on as its own
// failure.
std::vector<uint8_t> EncodePackedDib(const dib::Dib& image)
{
    std::vector<uint8_t> out;
    if (image.Empty() || image.Bits() != 24)
        return out;
    out.reserve(40 + image.ByteSize());
    PutLE(out, 40, 4);
    PutLE(out, uint32_t(image.Width()), 4);
    // A positive height declares the rows to be stored from the bottom up.
    PutLE(out, uint32_t(image.Height()), 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    // Six zero fields of 4 bytes complete the header: 16 + 24 = 40.
    for (int i = 0; i < 6; ++i)
        PutLE(out, 0, 4);
    out.insert(out.end(), image.Bits8(), image.Bits8() + image.ByteSize());
    return out;
}

std::vector<uint8_t> EncodeBmp(const dib::Dib& image)
{
    std::vector<uint8_t> packed = EncodePackedDib(image);
    if (packed.empty())
        return packed;
    std::vector<uint8_t> out;
    out.reserve(14 + packed.size());
    out.push_back('B');
    out.push_back('M');
    // The size of the whole file: a 5 by 3 picture has 16-byte padded rows, so 14 + 40 + 48 = 102.
    PutLE(out, uint32_t(14 + packed.size()), 4);
    PutLE(out, 0, 4);
    // Pixels start after both headers, 14 + 40, as there is no colour table.
    PutLE(out, 54, 4);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

} // namespace picture
