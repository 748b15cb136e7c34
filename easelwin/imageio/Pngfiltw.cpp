/*
 * Encodes a 1-bit or 24-bit picture as a PNG through libpng. WritePNGStream makes every choice
 * first (conversion, colour type, palette, background, filter) and gathers it in a Job, then
 * WriteGuarded makes the libpng calls that emit the file. A refused write or other library error
 * jumps back into WriteGuarded, whose false result becomes one general failure message. Objects
 * with destructors stay in WritePNGStream, and the Job only borrows pointers to them.
 */
#include "Pngfiltw.h"

#include "Ieutils.h"
#include "Neurquant.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <vector>

namespace imageio {

namespace {

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<TStream*>(png_get_io_ptr(png));
    // A short write becomes a library error, which ends in the setjmp of WriteGuarded.
    if (stream->Write(data, length) != length)
        png_error(png, "the stream refused the data");
}

// Empty but needed: given no flush function, libpng would use its default, which treats the stream
// pointer as a C FILE.
void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// What the guarded part needs, prepared beforehand.
struct Job {
    const dib::Dib* picture = nullptr;
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    bool resolution = false;
    png_uint_32 ppmX = 0, ppmY = 0;
    // A negative value leaves the choice of row filters to libpng.
    int filter = -1;
    int level = 5;
    png_color palette[256] = {};
    int paletteEntries = 256;
    png_color_16 background{};
    const TIEQuantizer* quantizer = nullptr;
    // One byte per pixel, owned by a vector in WritePNGStream; used only together with the
    // quantizer.
    uint8_t* indexRow = nullptr;
    TProgressRec* progress = nullptr;
};

// Takes a pixel stored blue first. The clamp keeps the result inside the 256 palette entries and
// within one byte.
int ToIndex(const TIEQuantizer& q, const uint8_t* p)
{
    return std::clamp(q.GetRGBIndex(TRGB{p[0], p[1], p[2]}), 0, 255);
}

// The libpng calls; no object with a destructor lives in this frame.
bool WriteGuarded(png_structp png, png_infop info, Job* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const dib::Dib& pic = *job->picture;
    png_set_IHDR(png, info, png_uint_32(pic.Width()), png_uint_32(pic.Height()), job->depth, job->colorType,
                 job->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette, resolution and background must be set before png_write_info, which writes them
    // out ahead of the picture data.
    if (job->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, job->palette, job->paletteEntries);
    if (job->resolution)
        png_set_pHYs(png, info, job->ppmX, job->ppmY, PNG_RESOLUTION_METER);
    if (job->filter >= 0)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, job->filter);
    png_set_bKGD(png, info, &job->background);
    png_set_compression_level(png, job->level);
    if (job->colorType == PNG_COLOR_TYPE_RGB)
        png_set_bgr(png);
    png_write_info(png, info);
    // Returns 7 for an interlaced file. Whole rows are then handed over in every pass, and libpng
    // picks the pixels belonging to it.
    const int passes = png_set_interlace_handling(png);
    TProgressRec& progress = *job->progress;
    progress.Factor = 100.0 / (double(passes) * pic.Height());
    progress.Count = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < pic.Height(); ++y) {
            const uint8_t* row = pic.ViewRow(y);
            // The indices are worked out anew in each pass, since only a single row of them is
            // held.
            if (job->quantizer) {
                for (int x = 0; x < pic.Width(); ++x)
                    job->indexRow[x] = uint8_t(ToIndex(*job->quantizer, row + size_t(x) * 3));
                row = job->indexRow;
            }
            png_write_row(png, row);
            ++progress.Count;
            progress.Report(int(progress.Count * progress.Factor));
            // A user's abort leaves without png_write_end and returns true, so it is not reported
            // as a write failure.
            if (progress.Aborted())
                return true;
        }
    png_write_end(png, info);
    return true;
}

} // namespace

void WritePNGStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (bitmap.Empty() || (bitmap.Bits() != 24 && bitmap.Bits() != 1)) {
        progress.Fail(kPNGWriteError);
        return;
    }
    // Choose the picture: black and white when asked for, else 24 bits.
    dib::Dib converted;
    const dib::Dib* picture = &bitmap;
    if (params.BitsPerSample == 1) {
        if (bitmap.Bits() != 1) {
            // Two-colour reduction is tried first; dithering is the fallback when it returns
            // false.
            TRGB dark, light;
            if (!IEReduceToTwoColors(bitmap, converted, dark, light))
                IEDitherToBW(bitmap, converted);
            picture = &converted;
        }
    } else if (bitmap.Bits() != 24) {
        IECopyTo24(bitmap, converted);
        picture = &converted;
    }

    Job job;
    job.picture = picture;
    job.progress = &progress;
    // A 1-bit picture is a 1-bit grey file when it is black and white, else
    // a 1-bit palette file of its two colours.
    TRGB zero, one;
    IEGetTwoColors(*picture, zero, one);
    // Bit 0 black and bit 1 white gives a grey file. The same two colours the other way round
    // count as a palette file, since grey samples fix 0 as black.
    const bool twoColors = picture->Bits() == 1 && !(zero == TRGB{0, 0, 0} && one == TRGB{255, 255, 255});
    if (picture->Bits() == 1) {
        job.colorType = twoColors ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
        // With one sample per pixel a 24-bit picture becomes a palette file at the Job's default
        // depth of 8.
        job.depth = 1;
    } else if (params.SamplesPerPixel == 1) {
        job.colorType = PNG_COLOR_TYPE_PALETTE;
    }
    job.interlaced = params.PNG_Interlaced;
    // A picture without a resolution is written without one (no pHYs).
    job.resolution = params.DpiKnown;
    job.ppmX = png_uint_32(IEDpiToPpm(params.DpiX, 0));
    job.ppmY = png_uint_32(IEDpiToPpm(params.DpiY, 0));
    switch (params.PNG_Filter) {
    case ioPNG_FILTER_NONE: job.filter = PNG_FILTER_NONE; break;
    case ioPNG_FILTER_SUB: job.filter = PNG_FILTER_SUB; break;
    case ioPNG_FILTER_PAETH: job.filter = PNG_FILTER_PAETH; break;
    default: job.filter = -1; break;
    }
    // Levels run from 0, stored without compression, to 9; a request for 12 is written at 9.
    job.level = std::clamp(params.PNG_Compression, 0, 9);

    const TRGB bg = params.PNG_Background;
    std::unique_ptr<TIEQuantizer> quantizer;
    std::vector<uint8_t> indexRow;
    if (twoColors) {
        job.paletteEntries = 2;
        job.palette[0] = png_color{zero.r, zero.g, zero.b};
        job.palette[1] = png_color{one.r, one.g, one.b};
        // In a palette file the background is an index, so the nearer of the two colours stands in
        // for the requested one.
        job.background.index = png_byte(IEFindNearestColor(std::vector<TRGB>{zero, one}.data(), 2, bg));
    } else if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<TRGB> pal(256);
        // Must run before the loop below, which copies the chosen colours into the Job in libpng's
        // red-first order.
        quantizer = std::make_unique<TIEQuantizer>(*picture, pal.data(), 255, 256, -1, 0);
        for (int i = 0; i < 256; ++i)
            job.palette[i] = png_color{pal[size_t(i)].r, pal[size_t(i)].g, pal[size_t(i)].b};
        job.background.index = png_byte(std::clamp(quantizer->GetRGBIndex(bg), 0, 255));
        // The quantizer and the index row are declared outside this block, because WriteGuarded
        // uses them through these raw pointers.
        job.quantizer = quantizer.get();
        indexRow.resize(size_t(picture->Width()));
        job.indexRow = indexRow.data();
    } else if (job.depth == 1) {
        // One grey bit allows only black or white, split at brightness 128: red 200, green 100,
        // blue 50 weighs 124 and gives 0.
        job.background.gray = (bg.r * 299 + bg.g * 587 + bg.b * 114) / 1000 >= 128 ? 1 : 0;
    } else {
        job.background.red = bg.r;
        job.background.green = bg.g;
        job.background.blue = bg.b;
    }

    WriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (structs.png)
        structs.info = png_create_info_struct(structs.png);
    // If only the second creation failed, the destructor of WriteStructs still frees the first
    // structure.
    if (!structs.png || !structs.info) {
        progress.Fail(kPNGWriteError);
        return;
    }
    png_set_write_fn(structs.png, &stream, WriteData, Flush);
    if (!WriteGuarded(structs.png, structs.info, &job))
        progress.Fail(kPNGWriteError);
}

} // namespace imageio
