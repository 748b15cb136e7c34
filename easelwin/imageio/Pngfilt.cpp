/*
 * Decodes one PNG from a stream into a 1-bit or 24-bit picture through libpng. ReadPNGStream
 * creates the library structures, lets ReadHeaderGuarded read the chunks ahead of the picture data
 * and choose the transforms, copies the result into the parameters, checks the sizes, creates the
 * picture and has ReadRowsGuarded fill it. A library error reaches OnError, which keeps the
 * message in ReadContext and jumps to the setjmp of the guarded function that is running. The
 * caller then turns the false result and the context into a warning or a failure.
 */
#include "Pngfilt.h"

#include "Ieutils.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace imageio {

namespace {

// Everything the libpng callbacks reach; plain data only, because libpng
// leaves its error paths by longjmp.
struct ReadContext {
    TStream* stream = nullptr;
    // Tells a short stream from other damage, so that ReadPNGStream can warn and keep the rows
    // already decoded.
    bool endsEarly = false;
    char message[160] = {};
};

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* ctx = static_cast<ReadContext*>(png_get_io_ptr(png));
    // The callback has no return value, so a short read can only be told through png_error. That
    // call does not return, hence the flag is set first.
    if (ctx->stream->Read(data, length) != length) {
        ctx->endsEarly = true;
        png_error(png, "the data ends early");
    }
}

// Chunks this reader has no use for and that libpng would otherwise keep in
// memory of the size their header claims, whatever the file holds.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0',
                                       'i', 'C', 'C', 'P', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};

// Limits for data from outside: no chunk's contents may grow beyond a few
// megabytes, and the chunks above are skipped unread.
void LimitChunks(png_structp png)
{
    // A header with a side above kMaxSide makes png_read_info fail, before any picture is created.
    png_set_user_limits(png, dib::Dib::kMaxSide, dib::Dib::kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    // Each name takes five bytes, its closing zero included, so the 30 bytes of the table give a
    // count of 6.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof kSkippedChunks / 5));
}

void OnError(png_structp png, png_const_charp message)
{
    // Only the first message is kept, cut to 159 characters; an empty first character marks the
    // buffer as unused.
    auto* ctx = static_cast<ReadContext*>(png_get_error_ptr(png));
    if (ctx && !ctx->message[0])
        std::snprintf(ctx->message, sizeof ctx->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct ReadStructs {
    // Both pointers may still be null when the destructor runs. It is declared after the
    // ReadContext in ReadPNGStream, so the library is torn down while its context still exists.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Lives in the caller's frame, so what was stored before an error jump is still there afterwards.
// The depth and colour type are the file's own.
struct Header {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, passes = 1;
    png_uint_32 ppmX = 0, ppmY = 0;
    bool hasBackground = false;
    png_color_16 fileBackground{};
    // Points into storage that libpng owns through the info structure, so it is valid only until
    // ReadStructs is destroyed.
    png_colorp palette = nullptr;
    int paletteCount = 0;
    // These describe a row after the transforms, as it will arrive in the picture.
    size_t rowBytes = 0;
    int channels = 0, outDepth = 0;
};

// Reads the header chunks and sets up the transforms. No object with a
// destructor lives in this frame.
bool ReadHeaderGuarded(png_structp png, png_infop info, Header* h, const TRGB* background)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &h->width, &h->height, &h->depth, &h->colorType, &h->interlace, nullptr, nullptr);
    png_color_16p fileBackground = nullptr;
    h->hasBackground = png_get_bKGD(png, info, &fileBackground) != 0 && fileBackground;
    if (h->hasBackground)
        h->fileBackground = *fileBackground;
    png_get_PLTE(png, info, &h->palette, &h->paletteCount);
    h->ppmX = png_get_x_pixels_per_meter(png, info);
    h->ppmY = png_get_y_pixels_per_meter(png, info);

    const bool grey = h->colorType == PNG_COLOR_TYPE_GRAY || h->colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const bool transparent = (h->colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // A 1-bit file takes none of the following transforms, so its rows arrive packed, eight pixels
    // to a byte.
    if (h->depth > 1 && transparent) {
        if (h->hasBackground) {
            // The file's background is in the file's own form (a palette index or a sample of its
            // depth), so libpng is told to expand it.
            png_set_background(png, &h->fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            // Given in the output's eight bits; libpng widens it for 16-bit files.
            png_color_16 bg{};
            bg.red = background->r;
            bg.green = background->g;
            bg.blue = background->b;
            bg.gray = png_uint_16((background->r * 299 + background->g * 587 + background->b * 114 + 500) / 1000);
            png_set_background(png, &bg, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }
    // Palette pixels of 2, 4 or 8 bits become colour triples here; only the 1-bit kind keeps its
    // indices.
    if (h->colorType == PNG_COLOR_TYPE_PALETTE && h->depth > 1)
        png_set_expand(png);
    if (h->colorType == PNG_COLOR_TYPE_GRAY && h->depth > 1 && h->depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (h->depth == 16)
        png_set_strip_16(png);
    if (h->depth > 1 && h->depth < 8)
        png_set_packing(png);
    if (grey && h->depth > 1)
        png_set_gray_to_rgb(png);
    // libpng delivers red first, while the picture's rows hold blue first.
    if (h->depth > 1)
        png_set_bgr(png);
    // Gives 7 passes for an interlaced file and 1 otherwise. It has to come before
    // png_read_update_info, which settles the transforms that the three values below are read
    // from.
    h->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h->rowBytes = png_get_rowbytes(png, info);
    h->channels = png_get_channels(png, info);
    h->outDepth = png_get_bit_depth(png, info);
    return true;
}

// Reads the rows into the picture; false on a library error before the
// last row (what follows the rows cannot spoil the picture).
bool ReadRowsGuarded(png_structp png, png_infop info, dib::Dib* bitmap, int passes, TProgressRec* progress)
{
    // Sets a new jump target, since the one in ReadHeaderGuarded died with its frame. The count is
    // reached through a pointer and so survives the jump: with 7 passes over 100 rows, an error
    // after row 700 still counts as success.
    if (setjmp(png_jmpbuf(png)))
        return progress->Count >= int64_t(passes) * bitmap->Height();
    const int height = bitmap->Height();
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            // Each pass visits every row again and libpng merges the new pixels into what the row
            // holds, so the picture must keep its contents between passes.
            png_read_row(png, bitmap->ViewRow(y), nullptr);
            ++progress->Count;
            progress->Report(int(progress->Count * progress->Factor));
            if (progress->Aborted())
                return true;
        }
    png_read_end(png, info);
    return true;
}

// Scales a sample to eight bits: 5 at depth 4 gives 5 * 255 / 15 = 85, and 0x1234 at depth 16
// keeps its high byte, 0x12.
uint8_t Widen(unsigned value, int depth)
{
    if (depth >= 16)
        return uint8_t(value >> 8);
    if (depth >= 8)
        return uint8_t(value);
    const unsigned max = (1u << depth) - 1;
    return uint8_t((value & max) * 255 / max);
}

TRGB FileBackgroundColor(const Header& h)
{
    const png_color_16& bg = h.fileBackground;
    if (h.colorType == PNG_COLOR_TYPE_PALETTE) {
        // An index beyond the palette falls through to the default colour instead of reading past
        // the entries.
        if (h.palette && bg.index < h.paletteCount) {
            const png_color& c = h.palette[bg.index];
            return TRGB{c.blue, c.green, c.red};
        }
        return TRGB{};
    }
    if (h.colorType == PNG_COLOR_TYPE_GRAY || h.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        const uint8_t v = Widen(bg.gray, h.depth);
        return TRGB{v, v, v};
    }
    return TRGB{Widen(bg.blue, h.depth), Widen(bg.green, h.depth), Widen(bg.red, h.depth)};
}

int SamplesOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

} // namespace

bool IsPNGStream(TStream& stream)
{
    png_byte signature[8] = {};
    const size_t got = stream.Read(signature, 8);
    // Steps back by the bytes really read, so a stream shorter than eight bytes is restored too.
    stream.Seek(stream.Position() - int64_t(got));
    return got == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

void ReadPNGStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress, bool paramsOnly)
{
    ReadContext ctx;
    ctx.stream = &stream;
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!structs.png) {
        progress.Fail("PNG: the PNG library could not start");
        return;
    }
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info) {
        progress.Fail("PNG: the PNG library could not start");
        return;
    }
    png_set_read_fn(structs.png, &ctx, ReadData);
    LimitChunks(structs.png);

    Header h;
    // Copied before the file's own background may replace the parameter below; it is used for
    // compositing only when the file names none.
    const TRGB background = params.PNG_Background;
    if (!ReadHeaderGuarded(structs.png, structs.info, &h, &background)) {
        progress.Fail(std::string("PNG: ") + (ctx.message[0] ? ctx.message : "the file is damaged"));
        return;
    }
    params.Width = int32_t(h.width);
    params.Height = int32_t(h.height);
    params.BitsPerSample = h.depth;
    params.SamplesPerPixel = SamplesOf(h.colorType);
    params.DpiX = IEPpmToDpi(h.ppmX, gSystemDPIX);
    params.DpiY = IEPpmToDpi(h.ppmY, gSystemDPIY);
    // libpng gives no pixels per metre for a pHYs that is only an aspect ratio.
    params.DpiKnown = h.ppmX > 0 || h.ppmY > 0;
    // Dropped first, so that a file without a palette does not leave an earlier map behind.
    params.FreeColorMap();
    if (h.colorType == PNG_COLOR_TYPE_PALETTE && h.palette && h.paletteCount > 0) {
        std::vector<TRGB> map(static_cast<size_t>(h.paletteCount));
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = TRGB{h.palette[i].blue, h.palette[i].green, h.palette[i].red};
        params.SetColorMap(map.data(), int(map.size()));
    }
    params.PNG_Interlaced = h.interlace != PNG_INTERLACE_NONE;
    if (h.hasBackground)
        params.PNG_Background = FileBackgroundColor(h);
    if (paramsOnly)
        return;

    const bool bilevel = h.depth == 1;
    // A width of 10 needs 2 bytes at 1 bit and 30 at 24 bits. libpng writes rowBytes into every
    // row, so any other size is refused before decoding.
    const size_t expected = bilevel ? (size_t(h.width) + 7) / 8 : size_t(h.width) * 3;
    if (h.rowBytes != expected || (!bilevel && (h.channels != 3 || h.outDepth != 8))) {
        progress.Fail("PNG: this kind of PNG file is not supported");
        return;
    }
    // Deflate turns one byte into at most 1032; every row also has its filter byte.
    const int64_t rawRow = (int64_t(h.width) * SamplesOf(h.colorType) * h.depth + 7) / 8 + 1;
    // Comes before IECreatePicture, so the claim is tested before memory is asked for. An RGB row
    // of 10 pixels at 8 bits counts as 30 bytes plus 1.
    if (!IEDataCanHold(stream.Size() - stream.Position(), 1032, rawRow * h.height)) {
        progress.Fail("PNG: the file is far too short for the picture it claims");
        return;
    }
    if (!IECreatePicture(bitmap, int(h.width), int(h.height), bilevel ? 1 : 24)) {
        progress.Fail(IETooLarge("PNG: the picture", h.width, h.height));
        return;
    }
    // Spreads 100 percent over the rows of all passes: 50 rows in one pass give 2 per row, so row
    // 25 reports 50.
    progress.Factor = 100.0 / (double(h.height) * h.passes);
    progress.Count = 0;
    const bool ok = ReadRowsGuarded(structs.png, structs.info, &bitmap, h.passes, &progress);
    // Done even when the rows failed, so a partly read picture has its colours. A palette with a
    // single entry serves both bit values.
    if (bilevel) {
        // A palette file's two colours (the darker at bit 0); grey is black and white.
        const auto& map = params.ColorMap;
        const bool own = h.colorType == PNG_COLOR_TYPE_PALETTE && !map.empty();
        IESetTwoColors(bitmap, own ? map[0] : TRGB{0, 0, 0}, own ? map[map.size() > 1 ? 1 : 0] : TRGB{255, 255, 255});
    }
    if (!ok && ctx.endsEarly)
        IEWarnEndsEarly(progress, "PNG");
    else if (!ok)
        progress.Fail(std::string("PNG: ") + (ctx.message[0] ? ctx.message : "the file is damaged"));
}

} // namespace imageio
