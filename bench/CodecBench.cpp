// Easelwin's codecs against the reference libraries, in one process, on the
// same 4000 x 3000 pictures: libtiff (none, LZW, PackBits, Deflate, G3, G4),
// libjpeg-turbo and giflib are called directly here as the yardstick (the
// product code links none of them but libjpeg). BMP, PCX and TGA have no
// reference library: they are held against a plain copy of the picture's
// bytes, the physical limit, timed in the same run.
//
// Both sides decode the same file (the reference library's) into fresh
// memory and encode the same pixels into a buffer reserved once; the
// reference is handed its pixels in its own layout, ours in the picture's.
// Memory comes from the heap for both (see main).
// bench/codec-ratios.py turns the JSON output into the table of ratios.
#include "Bmpfilt.h"
#include "Dib.h"
#include "Giffilter.h"
#include "Iestream.h"
#include "Ietgafil.h"
#include "Imageio.h"
#include "Jpegfilt.h"
#include "Pcxfilter.h"
#include "Tiffilt.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <malloc.h>
#include <zlib.h>

using namespace imageio;

namespace {

// Sizes shared by both sides. A 24-bit row is 12000 bytes and a 1-bit row 500, both already
// multiples of four, so rows need no padding here. The PCX and TIFF row arithmetic below leans on
// the width being a multiple of 8.
constexpr int kWidth = 4000, kHeight = 3000;
using Bytes = std::vector<uint8_t>;
// What a library writes into grows without clearing, as our memory stream
// does: neither side is timed filling memory it is about to overwrite.
using RawBytes = TStreamBytes;

RawBytes ToRaw(const Bytes& bytes)
{
    // Every byte is overwritten by the copy that follows, so it does not matter that this
    // container leaves new memory unset.
    RawBytes raw(bytes.size());
    std::memcpy(raw.data(), bytes.data(), bytes.size());
    return raw;
}

// ---------------------------------------------------------------- pictures

// Smooth gradients with a little grain, which compresses like a photograph.
const dib::Dib& Photo()
{
    // Built on the first call and shared from then on, so benches ask for it before their timing
    // loop. The fixed seed makes every run use the same pixels.
    static const dib::Dib picture = [] {
        dib::Dib d;
        d.Create(kWidth, kHeight, 24);
        uint32_t seed = 12345;
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = d.Row(r);
            for (int x = 0; x < kWidth; ++x) {
                // A linear congruential step that relies on unsigned wrap-around. The next line
                // takes three of its upper bits, since the low bits of such a generator repeat
                // quickly; the grain runs from -3 to 4.
                seed = seed * 214013u + 2531011u;
                const int grain = int((seed >> 16) & 7) - 3;
                // The value stays within 38 to 218, so blue and red keep clear of the clamp even
                // with the grain added.
                const double v = 128 + 90 * std::sin(x * 0.004) * std::cos(r * 0.003);
                p[x * 3] = uint8_t(std::clamp(int(v) + grain, 0, 255));
                p[x * 3 + 1] = uint8_t(std::clamp(int(v * 0.8 + x % 256 * 0.2) + grain, 0, 255));
                p[x * 3 + 2] = uint8_t(std::clamp(int(255 - v) + grain, 0, 255));
            }
        }
        return d;
    }();
    return picture;
}

// The photo in 256 colours (6 x 7 x 6 levels) at 24 bits, as a picture of
// few colours comes to the GIF writer; `Indexes` is the same picture as
// giflib takes it.
int Level(int v, int levels) { return v * levels / 256; }

const dib::Dib& Posterized()
{
    static const dib::Dib picture = [] {
        // Starts from a copy, because the photo itself is still needed unchanged by the other
        // benches.
        dib::Dib d = Photo();
        for (int r = 0; r < kHeight; ++r) {
            uint8_t* p = d.Row(r);
            for (int x = 0; x < kWidth * 3; x += 3) {
                // Each channel is cut to its level and spread out again. A value of 200 gives blue
                // level 200 * 6 / 256 = 4, stored as 204, and green level 200 * 7 / 256 = 5,
                // stored as 210. The steps 51 and 42 must match the divisors in Indexes and the
                // factors in GifPalette.
                p[x] = uint8_t(Level(p[x], 6) * 51);
                p[x + 1] = uint8_t(Level(p[x + 1], 7) * 42);
                p[x + 2] = uint8_t(Level(p[x + 2], 6) * 51);
            }
        }
        return d;
    }();
    return picture;
}

const Bytes& Indexes()
{
    static const Bytes indexes = [] {
        Bytes out(size_t(kWidth) * kHeight);
        const dib::Dib& d = Posterized();
        for (int y = 0; y < kHeight; ++y) {
            // ViewRow counts from the top of the picture, the order in which giflib is handed its
            // lines.
            const uint8_t* p = d.ViewRow(y);
            // Undoes the steps of Posterized and packs the levels as red * 42 + green * 6 + blue.
            // Blue 204, green 210 and red 51 are levels 4, 5 and 1, which gives 42 + 30 + 4 = 76.
            // The largest index is 210 + 36 + 5 = 251, so it fits a byte.
            for (int x = 0; x < kWidth; ++x)
                out[size_t(y) * kWidth + size_t(x)] =
                    uint8_t(p[x * 3 + 2] / 51 * 42 + p[x * 3 + 1] / 42 * 6 + p[x * 3] / 51);
        }
        return out;
    }();
    return indexes;
}

// A scanned page: white, black where the photo is dark.
const dib::Dib& Page()
{
    static const dib::Dib picture = [] {
        dib::Dib d;
        d.Create(kWidth, kHeight, 1);
        // Entry 0 is black and entry 1 white, so a set bit is a white pixel. TopDown has to invert
        // the bits for the fax convention because of this.
        d.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        const dib::Dib& photo = Photo();
        for (int r = 0; r < kHeight; ++r) {
            const uint8_t* p = photo.Row(r);
            uint8_t* o = d.Row(r);
            // Only white pixels are written, by setting bits, so the rows must start out as zeros.
            // The leftmost pixel is the top bit: x = 10 lands in byte 1 as 0x20.
            for (int x = 0; x < kWidth; ++x)
                if (p[x * 3 + 1] > 70)
                    o[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        return d;
    }();
    return picture;
}

// Rows top-down in the reference libraries' order (red first; 1 = black for
// the page, as fax files have it).
const Bytes& TopDown(bool page)
{
    // One entry for the page and one for the photo, each filled on first use. References into a
    // std::map survive later insertions, so a caller may keep the result.
    static std::map<bool, Bytes> cache;
    Bytes& out = cache[page];
    if (out.empty()) {
        const dib::Dib& d = page ? Page() : Photo();
        const size_t row = page ? size_t(kWidth + 7) / 8 : size_t(kWidth) * 3;
        out.resize(row * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* in = d.ViewRow(y);
            uint8_t* o = out.data() + row * size_t(y);
            // For the photo the index mirrors each group of three bytes, turning blue-first into
            // red-first: i = 3 reads byte 5, i = 4 reads byte 4 and i = 5 reads byte 3. For the
            // page every bit is flipped, so that 1 means black.
            for (size_t i = 0; i < row; ++i)
                o[i] = page ? uint8_t(~in[i]) : in[i - i % 3 + 2 - i % 3];
        }
    }
    return out;
}

// ---------------------------------------------------------------- streams

// A read-only stream over bytes it does not own, so that a decode does not
// time a copy of the whole file; it lends its bytes as a mapped file does.
class ViewStream : public TStream {
public:
    // Keeps a reference only, so the bytes must outlive the stream and must not be resized while
    // it is in use.
    explicit ViewStream(const Bytes& data) : data_(data) {}
    size_t Read(void* buffer, size_t count) override
    {
        // Seek never lets the position pass the end, so the subtraction cannot wrap. At the end
        // the count is 0, and near it a short count is returned.
        const size_t n = std::min(count, data_.size() - pos_);
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(int64_t position) override
    {
        // The position just past the last byte is allowed, where Read then returns 0. A refused
        // seek leaves the old position in place.
        if (position < 0 || uint64_t(position) > data_.size())
            return false;
        pos_ = size_t(position);
        return true;
    }
    int64_t Position() const override { return int64_t(pos_); }
    int64_t Size() const override { return int64_t(data_.size()); }
    // As a file opened for reading is mapped.
    const uint8_t* Mapped(int64_t position, size_t& count) const override
    {
        // The caller learns through count how many bytes follow the position. Outside the file it
        // gets 0 and a null pointer; exactly at the end it gets 0 with a pointer that must not be
        // read.
        count = position >= 0 && uint64_t(position) <= data_.size() ? data_.size() - size_t(position) : 0;
        return position >= 0 && uint64_t(position) <= data_.size() ? data_.data() + position : nullptr;
    }

private:
    const Bytes& data_;
    size_t pos_ = 0;
};

// What one call of our codecs needs. The benches make a new one for each pass, so parameters and
// the abort flag start fresh. The progress record points into the object itself, so a copied Job
// would still point at the flag of the one it was copied from.
struct Job {
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    Job() { progress.AbortFlag = &aborting; }
};

// ---------------------------------------------------------------- libtiff

struct MemFile {
    // Not owned: the vector belongs to the bench and remains after libtiff has closed the file.
    RawBytes* data;
    toff_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemFile*>(h);
    // Signed arithmetic makes a position past the end come out as 0 rather than a huge count. With
    // 100 bytes, position 90 and a request for 20, it returns 10.
    const tmsize_t got = std::clamp<tmsize_t>(tmsize_t(f->data->size()) - tmsize_t(f->pos), 0, n);
    std::memcpy(buf, f->data->data() + f->pos, size_t(got));
    f->pos += toff_t(got);
    return got;
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemFile*>(h);
    // Grows only when the write passes the end. libtiff also goes back to fill in offsets it has
    // already written, and those writes must replace bytes in place without changing the size.
    if (f->pos + toff_t(n) > f->data->size())
        f->data->resize(size_t(f->pos) + size_t(n));
    std::memcpy(f->data->data() + f->pos, buf, size_t(n));
    f->pos += toff_t(n);
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemFile*>(h);
    // Any other whence counts from the end. The position is not limited here; MemRead returns
    // nothing past the end and MemWrite grows the vector.
    f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->data->size() + off;
    return f->pos;
}

// There is nothing to release, as the bytes belong to the caller.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data->size(); }

// Returning 1 tells libtiff that the file is mapped, so it can read the strips straight from the
// vector, just as ViewStream lends its bytes to our readers. The vector must not grow while such a
// mapping is in use.
int MemMap(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemFile*>(h);
    *base = f->data->data();
    *size = f->data->size();
    return 1;
}

void MemUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenMem(MemFile& f, const char* mode)
{
    // Silences libtiff for the whole process, so messages do not mix with the benchmark output.
    // Failures are noticed by the return values instead.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return TIFFClientOpen("memory", mode, &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// The order matters: the values index kTiffNames and the compression tables in LibtiffWrite and
// OurTiffEncode, and TiffArgs walks from the first to the last.
enum TiffKind { kNone, kLzw, kPackBits, kDeflate, kG3, kG4 };
const char* const kTiffNames[] = {"none", "LZW", "PackBits", "Deflate", "G3", "G4"};
bool IsPage(int kind) { return kind == kG3 || kind == kG4; }

void LibtiffWrite(int kind, RawBytes& out)
{
    // Clearing a vector keeps its capacity, so repeated passes write into the memory that
    // LibtiffEncode reserved.
    out.clear();
    MemFile f{&out};
    TIFF* t = OpenMem(f, "w");
    const bool page = IsPage(kind);
    const uint16_t compression[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS,
                                    COMPRESSION_ADOBE_DEFLATE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The compression must be set before the predictor, because libtiff knows the predictor tag
    // only once a codec that has one is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression[kind]);
    // One strip, as ours writes; differencing where ours uses it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
    if (kind == kLzw || kind == kDeflate)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The length of the cached rows already reflects page or photo, so dividing by the height
    // gives 500 or 12000 bytes a row.
    const Bytes& rows = TopDown(page);
    const size_t row = rows.size() / kHeight;
    if (TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(rows.data()), tmsize_t(row * kHeight)) < 0)
        throw std::runtime_error("libtiff write failed");
    // Closing writes out the directory; until then the bytes in out are not a complete TIFF file.
    TIFFClose(t);
}

const Bytes& LibtiffFile(int kind)
{
    // One file for each compression, made on first use. Both TIFF decoders read these same bytes,
    // so neither side gains from a different encoder.
    static std::map<int, Bytes> files;
    Bytes& file = files[kind];
    if (file.empty()) {
        RawBytes written;
        LibtiffWrite(kind, written);
        file.assign(written.begin(), written.end());
    }
    return file;
}

void LibtiffEncode(benchmark::State& state)
{
    RawBytes out;
    // Fetching the file here also builds the picture and its top-down rows, which keeps that work
    // out of the timing. Twice the file's size leaves room for the output to grow without moving.
    out.reserve(LibtiffFile(int(state.range(0))).size() * 2);
    for (auto _ : state) {
        LibtiffWrite(int(state.range(0)), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kTiffNames[state.range(0)]);
    state.counters["bytes"] = double(out.size());
}

void LibtiffDecode(benchmark::State& state)
{
    // A copy made outside the timing, because MemFile needs a writable RawBytes while the cached
    // file is const.
    RawBytes file = ToRaw(LibtiffFile(int(state.range(0))));
    for (auto _ : state) {
        // A new MemFile for each pass starts again at position 0.
        MemFile f{&file};
        TIFF* t = OpenMem(f, "r");
        // Room for all strips at full size, left uncleared so that the decoder is not charged for
        // zeroing it.
        const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(size_t(TIFFStripSize(t)) * TIFFNumberOfStrips(t));
        tmsize_t at = 0;
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
            // A size of -1 asks for the whole strip. The return value is the number of bytes
            // decoded, which may be smaller for the last strip, so the next strip is placed by it
            // and not by the strip size.
            const tmsize_t got = TIFFReadEncodedStrip(t, s, pixels.get() + at, -1);
            if (got < 0)
                state.SkipWithError("libtiff read failed");
            at += got;
        }
        TIFFClose(t);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetLabel(kTiffNames[state.range(0)]);
}

// The floor under any Deflate TIFF reader built on zlib: the bare inflate
// of the Deflate file's strips, one call a strip, into memory reserved once
// (no predictor, no colour order, no picture).
void ZlibFloorDecode(benchmark::State& state)
{
    RawBytes file = ToRaw(LibtiffFile(kDeflate));
    std::vector<std::pair<size_t, size_t>> strips;
    size_t decoded = 0;
    {
        // libtiff is used only to find where the strips lie, before the clock starts. The arrays
        // it hands out belong to it and die with TIFFClose, so the values are copied first.
        MemFile f{&file};
        TIFF* t = OpenMem(f, "r");
        uint64_t* offsets = nullptr;
        uint64_t* counts = nullptr;
        TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets);
        TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
            strips.emplace_back(size_t(offsets[s]), size_t(counts[s]));
        decoded = size_t(TIFFStripSize(t)) * TIFFNumberOfStrips(t);
        TIFFClose(t);
    }
    Bytes out(decoded);
    for (auto _ : state) {
        uint8_t* at = out.data();
        for (const auto& [offset, count] : strips) {
            // Zeroed fields make zlib use its own default allocator, and inflateInit requires them
            // to be set before the call.
            z_stream z{};
            inflateInit(&z);
            z.next_in = file.data() + offset;
            z.avail_in = uInt(count);
            z.next_out = at;
            z.avail_out = uInt(out.data() + out.size() - at);
            // Z_FINISH asks for the strip in a single call, and only Z_STREAM_END means that all
            // of it was decoded and did fit. The next strip then continues where this one stopped.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END)
                state.SkipWithError("zlib inflate failed");
            at = z.next_out;
            inflateEnd(&z);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("Deflate");
}

void OurTiffEncode(benchmark::State& state)
{
    const int kind = int(state.range(0));
    // Must come before the table below is used: its entry for Deflate is just a filler that keeps
    // G3 and G4 at their places.
    if (kind == kDeflate) {
        state.SkipWithError("our TIFF writer writes no Deflate");
        return;
    }
    const uint8_t compression[] = {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, 0, ioTIFF_G3FAX1D,
                                   ioTIFF_G4FAX};
    TMemoryStream out;
    out.Data().reserve(LibtiffFile(kind).size() * 2);
    // The writer takes a non-const picture, but this is the shared static one that later benches
    // read too, so it has to come back unchanged.
    dib::Dib& picture = const_cast<dib::Dib&>(IsPage(kind) ? Page() : Photo());
    for (auto _ : state) {
        Job job;
        job.params.TIFF_Compression = compression[kind];
        if (IsPage(kind)) {
            job.params.BitsPerSample = 1;
            job.params.SamplesPerPixel = 1;
        }
        // Each pass starts from an empty stream, so the byte counter after the loop is the size of
        // one file and not a sum.
        out.Clear();
        TIFFWriteStream(out, false, picture, job.params, job.progress);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.SetLabel(kTiffNames[kind]);
    state.counters["bytes"] = double(out.Size());
}

void OurTiffDecode(benchmark::State& state)
{
    const Bytes& file = LibtiffFile(int(state.range(0)));
    for (auto _ : state) {
        ViewStream in(file);
        Job job;
        dib::Dib picture;
        int count = 0;
        TIFFReadStream(picture, in, count, &job.params, job.progress, false, in.Size());
        // The reader reports no result here, so failure is recognised by a raised abort flag or by
        // a picture that was never filled.
        if (job.aborting || picture.Empty())
            state.SkipWithError("our TIFF reader failed");
        benchmark::DoNotOptimize(picture.Bits8());
    }
    state.SetLabel(kTiffNames[state.range(0)]);
}

// ---------------------------------------------------------------- libjpeg-turbo

constexpr int kQuality = 75;

// The manager must stay the first member: libjpeg knows only its address, and JpegFail casts that
// back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg expects this handler not to return, and its own default ends the process. Jumping back
// to TurboWrite lets the failure become an exception there.
void JpegFail(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// Encodes into `out`, which holds room for the file (the library grows a
// buffer of its own past that); returns the file's size.
size_t TurboWrite(Bytes& out)
{
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    // Has to follow jpeg_std_error, which fills in all the handlers and would overwrite this one.
    err.mgr.error_exit = JpegFail;
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    // Set before the compressor is created, because creating it can already fail and call
    // JpegFail.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        throw std::runtime_error("libjpeg write failed");
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    // The picture's own byte order goes in directly, without a swapped copy. It must be set before
    // jpeg_set_defaults, which chooses the file's colour space from it.
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    // After the defaults, since those install quantisation tables of their own.
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const dib::Dib& d = Photo();
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(d.ViewRow(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // A changed pointer means the file outgrew the room offered and the library allocated a larger
    // buffer. That one is ours to free, after its bytes are copied over.
    if (buffer != out.data()) {
        out.assign(buffer, buffer + size);
        std::free(buffer);
    }
    return size;
}

const Bytes& TurboFile()
{
    static const Bytes file = [] {
        // Raw picture size is offered as room, then the vector is cut down to the length of the
        // file actually written.
        Bytes out(size_t(kWidth) * kHeight * 3);
        out.resize(TurboWrite(out));
        return out;
    }();
    return file;
}

void TurboEncode(benchmark::State& state)
{
    // Sized and not merely reserved, because TurboWrite offers out.size() as the room. The vector
    // keeps that length, so the file's size is taken from the return value.
    Bytes out(TurboFile().size() * 2);
    size_t size = 0;
    for (auto _ : state) {
        size = TurboWrite(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(size);
}

void TurboDecode(benchmark::State& state)
{
    const Bytes& file = TurboFile();
    for (auto _ : state) {
        jpeg_decompress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, file.data(), file.size());
        jpeg_read_header(&c, TRUE);
        // Between reading the header, which sets a default colour space, and starting the decoder,
        // which fixes it.
        c.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&c);
        // Bottom-up rows padded to 4 bytes, as a picture is kept.
        dib::Dib picture;
        picture.CreateForOverwrite(int(c.output_width), int(c.output_height), 24);
        while (c.output_scanline < c.output_height) {
            // The library decodes straight into the picture's row, so no extra copy is timed.
            JSAMPROW row = picture.ViewRow(int(c.output_scanline));
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        benchmark::DoNotOptimize(picture.Bits8());
    }
}

void OurJpegEncode(benchmark::State& state)
{
    TMemoryStream out;
    out.Data().reserve(TurboFile().size() * 2);
    for (auto _ : state) {
        Job job;
        job.params.JPEG_Quality = kQuality;
        out.Clear();
        WriteJPegStream(out, const_cast<dib::Dib&>(Photo()), job.params, job.progress);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.counters["bytes"] = double(out.Size());
}

void OurJpegDecode(benchmark::State& state)
{
    const Bytes& file = TurboFile();
    for (auto _ : state) {
        ViewStream in(file);
        Job job;
        dib::Dib picture;
        ReadJPegStream(in, picture, in.Size(), false, job.params, job.progress);
        if (job.aborting || picture.Empty())
            state.SkipWithError("our JPEG reader failed");
        benchmark::DoNotOptimize(picture.Bits8());
    }
}

// ---------------------------------------------------------------- giflib

int GifPut(GifFileType* g, const GifByteType* data, int n)
{
    // UserData is the pointer that was given to EGifOpen. Returning n reports the whole block as
    // written; anything less would count as an error.
    auto* out = static_cast<Bytes*>(g->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

struct GifSource {
    const Bytes* data;
    size_t pos = 0;
};

int GifGet(GifFileType* g, GifByteType* data, int n)
{
    auto* in = static_cast<GifSource*>(g->UserData);
    // A short count at the end of the data is how giflib notices that the file is over.
    const size_t got = std::min(size_t(n), in->data->size() - in->pos);
    std::memcpy(data, in->data->data() + in->pos, got);
    in->pos += got;
    return int(got);
}

ColorMapObject* GifPalette()
{
    GifColorType colors[256] = {};
    // The reverse of the packing in Indexes: entry 76 gives red 1 * 51, green 12 % 7 = 5 times 42,
    // and blue 4 * 51. A GIF colour table has a power of two entries, so 256 are passed and the
    // last four stay black.
    for (int i = 0; i < 252; ++i)
        colors[i] = GifColorType{GifByteType(i / 42 * 51), GifByteType(i / 6 % 7 * 42), GifByteType(i % 6 * 51)};
    return GifMakeMapObject(256, colors);
}

void GiflibWrite(Bytes& out)
{
    out.clear();
    int error = 0;
    GifFileType* g = EGifOpen(&out, GifPut, &error);
    ColorMapObject* map = GifPalette();
    EGifPutScreenDesc(g, kWidth, kHeight, 8, 0, map);
    // No local colour table is given, so the image uses the global one from the screen descriptor.
    EGifPutImageDesc(g, 0, 0, kWidth, kHeight, false, nullptr);
    const Bytes& idx = Indexes();
    for (int y = 0; y < kHeight; ++y)
        EGifPutLine(g, const_cast<GifPixelType*>(idx.data() + size_t(y) * kWidth), kWidth);
    // Closing writes the end of the file. giflib made its own copy of the colour map, so ours is
    // freed separately afterwards.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
}

const Bytes& GiflibFile()
{
    static const Bytes file = [] {
        Bytes out;
        GiflibWrite(out);
        return out;
    }();
    return file;
}

void GiflibEncode(benchmark::State& state)
{
    Bytes out;
    out.reserve(GiflibFile().size() * 2);
    for (auto _ : state) {
        GiflibWrite(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}

void GiflibDecode(benchmark::State& state)
{
    for (auto _ : state) {
        GifSource src{&GiflibFile()};
        int error = 0;
        GifFileType* g = DGifOpen(&src, GifGet, &error);
        // DGifSlurp decodes the whole file but leaves one index byte for each pixel; no colours
        // are looked up on this side.
        if (!g || DGifSlurp(g) != GIF_OK)
            state.SkipWithError("giflib read failed");
        benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
        DGifCloseFile(g, &error);
    }
}

void OurGifEncode(benchmark::State& state)
{
    TMemoryStream out;
    out.Data().reserve(GiflibFile().size() * 2);
    for (auto _ : state) {
        Job job;
        // Asks for a palette file of 8 bits. The writer starts from 24-bit pixels and has to find
        // the indexes itself, work that giflib is spared because Indexes is prepared in advance.
        job.params.BitsPerSample = 8;
        job.params.SamplesPerPixel = 1;
        out.Clear();
        WriteGifStream(out, const_cast<dib::Dib&>(Posterized()), job.params, job.progress);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.counters["bytes"] = double(out.Size());
}

void OurGifDecode(benchmark::State& state)
{
    const Bytes& file = GiflibFile();
    for (auto _ : state) {
        ViewStream in(file);
        Job job;
        dib::Dib picture;
        int count = 0;
        ReadGifStream(in, picture, count, job.params, job.progress, false);
        if (job.aborting || picture.Empty())
            state.SkipWithError("our GIF reader failed");
        benchmark::DoNotOptimize(picture.Bits8());
    }
}

// ---------------------------------------------------------------- BMP, PCX, TGA

// The physical limit: the picture's bytes copied into fresh memory.
void PlainCopy(benchmark::State& state)
{
    const dib::Dib& d = Photo();
    for (auto _ : state) {
        dib::Dib copy;
        copy.CreateForOverwrite(d.Width(), d.Height(), 24);
        // A single copy of the whole block works only because both pictures have the same size and
        // depth, hence the same row layout.
        std::memcpy(copy.Bits8(), d.Bits8(), d.ByteSize());
        benchmark::DoNotOptimize(copy.Bits8());
    }
}

// The order must match kPlainNames, and PlainArgs walks from the first value to the last.
enum Plain { kBmp, kPcx, kTga, kTgaRle };
const char* const kPlainNames[] = {"BMP", "PCX (RLE)", "TGA", "TGA (RLE)"};

void WritePlain(int kind, TMemoryStream& out)
{
    Job job;
    // The only thing that separates the two TGA kinds, which share the default branch below.
    job.params.TGA_Compressed = kind == kTgaRle;
    out.Clear();
    dib::Dib& d = const_cast<dib::Dib&>(Photo());
    switch (kind) {
    case kBmp: BMPWriteStream(out, d, job.params, job.progress); break;
    case kPcx: WritePcxStream(out, d, job.params, job.progress); break;
    default: WriteTGAStream(out, d, job.params, job.progress); break;
    }
}

void OurPlainEncode(benchmark::State& state)
{
    TMemoryStream out;
    // Room for 48 million bytes against 36 million of raw pixels, as run-length coding can make a
    // file longer than its picture.
    out.Data().reserve(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        WritePlain(int(state.range(0)), out);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.SetLabel(kPlainNames[state.range(0)]);
    state.counters["bytes"] = double(out.Size());
}

void OurPlainDecode(benchmark::State& state)
{
    const int kind = int(state.range(0));
    TMemoryStream written;
    // Without a reference library the input is our own writer's file, made once before the timing.
    // It is then copied into plain Bytes, which ViewStream needs.
    WritePlain(kind, written);
    const Bytes file = written.CopyOfData();
    for (auto _ : state) {
        ViewStream in(file);
        Job job;
        dib::Dib picture;
        switch (kind) {
        case kBmp: BMPReadStream(in, picture, in.Size(), false, job.params, job.progress); break;
        case kPcx: ReadPcxStream(in, picture, in.Size(), false, job.params, job.progress); break;
        // Handles both TGA kinds. The job does not say whether the file is compressed; that has to
        // come from the file itself.
        default: ReadTGAStream(in, picture, in.Size(), false, job.params, job.progress); break;
        }
        if (job.aborting || picture.Empty())
            state.SkipWithError("our reader failed");
        benchmark::DoNotOptimize(picture.Bits8());
    }
    state.SetLabel(kPlainNames[kind]);
}

// The PCX line coder alone (through PcxEncodeLine, into a vector), on planes
// of the photo that stay in the cache: what the coding itself costs, apart
// from fetching the picture and storing the file in memory.
void PcxLineCoder(benchmark::State& state)
{
    const dib::Dib& d = Photo();
    constexpr int kRows = 40; // 40 x 3 planes of 4000 bytes: within the second-level cache
    std::vector<uint8_t> planes(size_t(kRows) * 3 * kWidth);
    // Splits the interleaved pixels into one run of 4000 bytes for each colour, as PCX stores its
    // lines. Row 2, colour 1 becomes plane 2 * 3 + 1 = 7 and starts at byte 28000.
    for (int r = 0; r < kRows; ++r)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                planes[(size_t(r) * 3 + size_t(c)) * kWidth + size_t(x)] = d.ViewRow(r)[x * 3 + c];
    std::vector<uint8_t> out;
    // In PCX a byte can cost two at worst, a count and a value, so twice the input keeps the
    // vector from growing while it is timed.
    out.reserve(planes.size() * 2 + 64);
    for (auto _ : state) {
        out.clear();
        for (size_t p = 0; p < planes.size(); p += kWidth)
            PcxEncodeLine(planes.data() + p, kWidth, 1, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the plane bytes read and not the coded bytes written, so the rate does not depend on
    // how well the lines compress.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(planes.size()));
}

// Gives every TIFF bench the same arguments, so the results line up by kind. Deflate is included
// for our encoder too, which reports it as skipped.
void TiffArgs(benchmark::internal::Benchmark* b)
{
    for (int k = kNone; k <= kG4; ++k)
        b->Arg(k);
    b->Unit(benchmark::kMillisecond);
}

void PlainArgs(benchmark::internal::Benchmark* b)
{
    for (int k = kBmp; k <= kTgaRle; ++k)
        b->Arg(k);
    b->Unit(benchmark::kMillisecond);
}

// Exists for its side effect: the initialiser runs once during start-up, so the codecs are
// installed before main runs a bench.
const int kInstalled = [] {
    IEInstallCodecs();
    return 0;
}();

} // namespace

BENCHMARK(OurTiffDecode)->Apply(TiffArgs);
BENCHMARK(LibtiffDecode)->Apply(TiffArgs);
BENCHMARK(ZlibFloorDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurTiffEncode)->Apply(TiffArgs);
BENCHMARK(LibtiffEncode)->Apply(TiffArgs);
BENCHMARK(OurJpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurJpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurGifDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurGifEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(OurPlainDecode)->Apply(PlainArgs);
BENCHMARK(OurPlainEncode)->Apply(PlainArgs);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(PcxLineCoder)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Every picture comes from the heap and stays there between runs: a
    // block of this size would otherwise be fresh pages from the system
    // each time, and faulting them in (the same for both sides, and far
    // dearer on some virtual machines) would be most of what is timed.
    mallopt(M_MMAP_MAX, 0);
    // Stops the heap from returning freed memory at its top to the system. Both settings must
    // precede the first picture, which holds because the pictures are built on first use inside
    // the benches; this is why main is written out here.
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever remains is a mistyped option and ends
    // the run before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
