// PNG files through libpng: every colour type and depth into 24 bits; an
// alpha channel is dropped (the pictures are opaque from here on).
#include "Readers.h"

#include <csetjmp>
#include <png.h>

namespace picture::detail {
namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->size - src->at)
        png_error(png, "the data ends early");
    std::memcpy(out, src->data + src->at, length);
    src->at += length;
}

struct ErrorText {
    char text[200] = {0};
};

void OnError(png_structp png, png_const_charp message)
{
    auto* err = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(err->text, sizeof err->text, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Chunks no picture here needs; libpng would otherwise keep each in memory
// of the size its header claims, whatever the file holds.
constexpr png_byte kSkipped[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0',
                                 'i', 'C', 'C', 'P', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};

struct Session {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText err;
    ~Session()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// No object with a destructor is alive across a libpng call here, so a
// longjmp out of this frame skips nothing.
[[gnu::noinline]] bool Body(Session& s, Source& src, bool headerOnly, Decoded& d)
{
    png_set_user_limits(s.png, dib::Dib::kMaxSide, dib::Dib::kMaxSide);
    png_set_chunk_malloc_max(s.png, 8u << 20);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
    png_set_read_fn(s.png, &src, ReadFromMemory);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    d.info = {int(width), int(height), depth * int(png_get_channels(s.png, s.info))};
    if (!SizeAcceptable(width, height, &d.error)) {
        d.error = "PNG: " + d.error;
        return false;
    }
    if (headerOnly)
        return true;
    // Deflate turns one byte into at most 1032; each row has a filter byte too.
    const uint64_t rawRow = (uint64_t(width) * png_get_channels(s.png, s.info) * uint64_t(depth) + 7) / 8 + 1;
    if (rawRow * height / 1032 > src.size - src.at) {
        d.error = "PNG: the file is far too short for the picture it claims";
        return false;
    }
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_strip_alpha(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_channels(s.png, s.info) != 3 || png_get_bit_depth(s.png, s.info) != 8) {
        d.error = "PNG: unsupported colour layout";
        return false;
    }
    if (!Make24(d.image, width, height, &d.error)) {
        d.error = "PNG: " + d.error;
        return false;
    }
    // Interlaced rows are refined pass by pass in place in the picture's own rows.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(s.png, d.image.ViewRow(int(y)), nullptr);
    png_read_end(s.png, nullptr);
    return true;
}

bool Run(Session& s, Source& src, bool headerOnly, Decoded& d)
{
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.err, OnError, OnWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        d.error = "PNG: out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    return Body(s, src, headerOnly, d);
}

bool RunChecked(Session& s, Source& src, bool headerOnly, Decoded& d)
{
    if (Run(s, src, headerOnly, d))
        return true;
    if (d.error.empty())
        d.error = std::string("PNG: ") + s.err.text;
    return false;
}

bool Signature(const uint8_t* data, size_t size)
{
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

} // namespace

std::optional<Info> PngInfo(const uint8_t* data, size_t size, std::string* error)
{
    if (!Signature(data, size)) {
        if (error)
            *error = "PNG: not a PNG file";
        return std::nullopt;
    }
    Session s;
    Source src{data, size, 0};
    Decoded d;
    if (!RunChecked(s, src, true, d)) {
        if (error)
            *error = d.error;
        return std::nullopt;
    }
    return d.info;
}

Decoded PngDecode(const uint8_t* data, size_t size)
{
    if (!Signature(data, size))
        return Fail("PNG: not a PNG file");
    Session s;
    Source src{data, size, 0};
    Decoded d;
    if (!RunChecked(s, src, false, d))
        d.image.Clear();
    return d;
}

} // namespace picture::detail
