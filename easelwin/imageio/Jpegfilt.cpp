/*
 * Reads and writes JPEG pictures through libjpeg, moving data between a TStream and a bitmap in
 * 4096-byte pieces. Library calls that can fail run inside Guard, which turns the library's error
 * jump into a false result that the caller reports through TProgressRec. The reader checks the
 * signature, reads the header, fills in the parameters and applies its size and scan limits before
 * it creates the bitmap and decodes rows into it. The writer goes the other way, taking colour
 * space, quality and resolution from the parameters. Four-channel pictures are converted row by
 * row in both directions.
 */
#include "Jpegfilt.h"

#include "Ieutils.h"
#include "JpegScans.h"
#include "PictureLimit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace imageio {

namespace {

constexpr size_t kBufferSize = 4096;

// libjpeg expects error_exit never to return. It jumps back to the one
// guarded library call that is running (see Guard), whose frame holds no
// object with a destructor, so no C++ clean-up is skipped; the objects of
// the reader and writer live in the frames above it.
struct ErrorMgr {
    // Has to stay the first member: the callbacks get a pointer to pub and cast it to the whole
    // ErrorMgr.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, while the library's error code and its arguments are
// still at hand. Fail adds it to the text for the user.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Both do nothing, so the library prints nothing and its warnings are not counted. That is why
// FillInput notes a truncated file in endsEarly itself.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

void ResetErrorMgr(j_common_ptr cinfo)
{
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

// jpeg_std_error fills in the whole table, so the replacements have to come after it. This has to
// run before the library object is created, because creation can already report an error.
void InitError(ErrorMgr& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.pub.reset_error_mgr = ResetErrorMgr;
    err.message[0] = 0;
}

// The scans are counted before decoding starts (see ScanRefusal); this
// stops a file whose markers libjpeg reads otherwise than the count did.
void ScanLimit(j_common_ptr cinfo)
{
    // The library calls this regularly while it decodes. The scan number has to exceed the limit,
    // so a file with exactly kMaxJpegScans scans still passes.
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > dib::kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

template <class F>
bool Guard(ErrorMgr& err, F&& call)
{
    // setjmp returns 0 at first and the call runs; a longjmp from an error makes it return again
    // with 1. The jump target is valid only while this frame exists, so a library call that can
    // fail must not be made outside Guard, and guarded calls must not be nested on the same
    // ErrorMgr.
    if (setjmp(err.jump))
        return false;
    call();
    return true;
}

// ---- the stream as libjpeg's data source and destination ----
struct Source {
    // The library knows only pub; the callbacks cast it back to Source, so it has to be the first
    // member. Destination is built the same way.
    jpeg_source_mgr pub;
    TStream* stream;
    // Stream position behind the last byte that belongs to the picture; FillInput does not read
    // past it.
    int64_t end;
    bool startOfFile;
    bool endsEarly; // the data ended before the end-of-image marker
    JOCTET buffer[kBufferSize];
};

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<Source*>(cinfo->src)->startOfFile = true; }

// Refills the buffer from the stream but stops at end, since other data may follow the picture. It
// never returns FALSE, so the library is never asked to wait for more input.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    const int64_t left = std::max<int64_t>(0, src->end - src->stream->Position());
    size_t n = src->stream->Read(src->buffer, size_t(std::min<int64_t>(int64_t(kBufferSize), left)));
    if (n == 0) {
        // No data at all is an error, which leaves through the jump. Only an end after some data
        // is treated as a truncated picture.
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file ends as if its end-of-image marker were there.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->endsEarly = true;
        // With these two bytes the library finishes normally and the rows decoded so far are kept.
        // The same pair is handed out again if it asks for still more.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

// Skips data the library does not want, which may reach beyond the buffer. With 100 bytes buffered
// and 250 to skip, 100 are dropped, the buffer is refilled, and the remaining 150 are taken off
// the new one.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;
    TStream* stream;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
}

boolean EmptyOutput(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    // Writes the whole buffer and not what free_in_buffer suggests: libjpeg may call this while
    // its counters are out of date, and the rule is that all of it is full.
    if (!dst->stream->WriteExact(dst->buffer, kBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

// Called when compression finishes, to write the rest of the last buffer: with 1000 bytes still
// free, 3096 are written. Without it the end of the file would be lost.
void TermDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t n = kBufferSize - dst->pub.free_in_buffer;
    if (n && !dst->stream->WriteExact(dst->buffer, n))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Owners of the library objects: destroyed on every path.
struct Decompressor {
    // cinfo holds pointers to err, src and monitor of the same object, so a Decompressor has to
    // stay where it was made and must not be copied.
    jpeg_decompress_struct cinfo{};
    ErrorMgr err{};
    Source src{};
    jpeg_progress_mgr monitor{};
    // Set only after the library's create call has succeeded, so the destructor does not destroy
    // an object that was never set up.
    bool created = false;
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorMgr err{};
    Destination dst{};
    bool created = false;
    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

int ScaleDenominator(const TIOParamsVals& params, JDIMENSION width, JDIMENSION height)
{
    switch (params.JPEG_Scale) {
    case ioJPEG_HALF: return 2;
    case ioJPEG_QUARTER: return 4;
    case ioJPEG_EIGHTH: return 8;
    // Picks the scale whose area comes nearest to the Width × Height wished for in params. For a
    // 4000 × 3000 picture and a wish of 1000 × 800, the areas 12000000, 3000000, 750000 and 187500
    // are compared with 800000; the third is nearest, so the result is 4.
    case ioJPEG_AUTOCALC: {
        const int64_t target = int64_t(params.Width) * params.Height;
        if (target <= 0)
            return 1;
        int best = 0;
        int64_t bestDistance = INT64_MAX;
        for (int i = 0; i <= 3; ++i) {
            const int64_t area = int64_t(width >> i) * int64_t(height >> i);
            const int64_t distance = area > target ? area - target : target - area;
            // On a tie the earlier step stays, which is the larger picture.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return 1 << best;
    }
    default: return 1;
    }
}

// Huffman-coded data spends at least one bit on every 8 × 8 block of a
// component, so the component with the fewest blocks bounds the picture a
// file can hold. Arithmetic coding can spend less, but only on pictures
// nobody draws; it is held to the same bound, or a few hundred bytes could
// claim a picture of gigabytes.
bool DataCanHoldPicture(const jpeg_decompress_struct& c, int64_t bytes)
{
    if (c.num_components < 1 || c.max_h_samp_factor < 1 || c.max_v_samp_factor < 1)
        return false;
    // For 1000 × 800 with colour components at half size, brightness has 125 × 100 = 12500 blocks
    // and each colour component 63 × 50 = 3150. The smallest number counts, so at one bit a block
    // the file needs at least 394 bytes.
    int64_t fewest = INT64_MAX;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        // The component's own size, rounded up: its sampling factor relative to the largest one in
        // the picture.
        const int64_t w = (int64_t(c.image_width) * comp.h_samp_factor + c.max_h_samp_factor - 1) / c.max_h_samp_factor;
        const int64_t h = (int64_t(c.image_height) * comp.v_samp_factor + c.max_v_samp_factor - 1) / c.max_v_samp_factor;
        fewest = std::min(fewest, ((w + 7) / 8) * ((h + 7) / 8));
    }
    return IEDataCanHold(bytes, 8, fewest);
}

// The blocks of each component as libjpeg keeps them (rounded up to whole
// MCUs), known once the header is read.
std::vector<picture::JpegComponentBlocks> ComponentBlocks(const jpeg_decompress_struct& c)
{
    std::vector<picture::JpegComponentBlocks> blocks;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        // Rounds up to a multiple of the sampling factor: 63 blocks with a factor of 2 become 64.
        const int64_t w = (int64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t h = (int64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        blocks.push_back({comp.component_id, w * h});
    }
    return blocks;
}

// Walks the file's markers from `start` to `end` and says why its scans
// may not be decoded (empty when they may); the stream is put back.
std::string ScanRefusal(TStream& stream, int64_t start, int64_t end,
                        const std::vector<picture::JpegComponentBlocks>& blocks)
{
    // The library has already read ahead from this stream, and its next refill must go on where
    // the last one stopped. The walk therefore has to put the position back.
    const int64_t at = stream.Position();
    stream.Seek(start);
    picture::JpegScanWalker walker;
    TStreamReader in(stream, end);
    for (;;) {
        size_t n = 0;
        const uint8_t* p = in.Window(n);
        // Ends at the end of the data or as soon as the walker wants no more. The verdict is then
        // formed from what it has seen.
        if (n == 0 || !walker.Feed(p, n))
            break;
        in.Consume(n);
    }
    stream.Seek(at);
    return picture::JpegScanRefusal(walker, blocks);
}

void Fail(TProgressRec& progress, const char* what, const ErrorMgr& err)
{
    std::string text = what;
    if (err.message[0])
        text += std::string(": ") + err.message;
    progress.Fail(text);
}

} // namespace

// Tests the start-of-image marker and the first byte of the marker after it. The position is
// restored whatever the answer, so the caller can read from the start or try another format.
bool JpegTryStream(TStream& stream)
{
    const int64_t start = stream.Position();
    uint8_t b[3];
    const bool ok = stream.ReadExact(b, 3) && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    stream.Seek(start);
    return ok;
}

// Decodes into bitmap and fills params from the header; with paramsOnly it stops before any
// pixels. JPEG_Scale, JPEG_DCTMethod and, for the automatic scale, Width and Height are inputs.
// The result is 0 on every path, so failures show only in progress. After a failure or an abort in
// the middle, the bitmap keeps the rows decoded so far.
int ReadJPegStream(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly, TIOParamsVals& params,
                   TProgressRec& progress)
{
    if (!JpegTryStream(stream)) {
        progress.Fail("The file is not a JPEG picture");
        return 0;
    }
    const int64_t start = stream.Position();
    Decompressor d;
    InitError(d.err);
    d.cinfo.err = &d.err.pub;
    if (!Guard(d.err, [&] { jpeg_create_decompress(&d.cinfo); })) {
        Fail(progress, "The JPEG reader cannot start", d.err);
        return 0;
    }
    d.created = true;
    d.src.stream = &stream;
    // A size of zero or less means up to the end of the stream; a larger one is cut to what the
    // stream holds.
    d.src.end = size > 0 ? std::min(stream.Size(), start + size) : stream.Size();
    d.src.pub.init_source = InitSource;
    d.src.pub.fill_input_buffer = FillInput;
    d.src.pub.skip_input_data = SkipInput;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = TermSource;
    d.cinfo.src = &d.src.pub;
    d.monitor.progress_monitor = ScanLimit;
    d.cinfo.progress = &d.monitor;
    // Leaves the stream right behind the bytes the library has used.
    struct Reposition {
        Decompressor& d;
        // The library reads ahead in whole buffers: if 300 bytes are still unused, the position
        // goes back by 300. The object is declared after d and so is destroyed before it, while
        // the buffer counters still exist.
        ~Reposition() { d.src.stream->Seek(d.src.stream->Position() - int64_t(d.src.pub.bytes_in_buffer)); }
    } reposition{d};

    jpeg_decompress_struct& c = d.cinfo;
    if (!Guard(d.err, [&] { jpeg_read_header(&c, TRUE); })) {
        Fail(progress, "The JPEG picture cannot be read", d.err);
        return 0;
    }
    bool cmyk = false;
    switch (c.jpeg_color_space) {
    case JCS_RGB: params.JPEG_ColorSpace = ioJPEG_RGB; break;
    case JCS_GRAYSCALE: params.JPEG_ColorSpace = ioJPEG_GRAYLEV; break;
    case JCS_YCbCr: params.JPEG_ColorSpace = ioJPEG_YCbCr; break;
    case JCS_CMYK: params.JPEG_ColorSpace = ioJPEG_CMYK; cmyk = true; break;
    case JCS_YCCK: params.JPEG_ColorSpace = ioJPEG_YCbCrK; cmyk = true; break;
    default: break;
    }
    // Asks for blue, green, red order, which lets rows go into the bitmap unchanged; this constant
    // is an extension of libjpeg-turbo. The library does not turn four-channel pictures into RGB,
    // so those come as CMYK and are converted below.
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    switch (params.JPEG_DCTMethod) {
    case ioJPEG_IFAST: c.dct_method = JDCT_IFAST; break;
    case ioJPEG_FLOAT: c.dct_method = JDCT_FLOAT; break;
    default: c.dct_method = JDCT_ISLOW; break;
    }
    // Units 0 give only the pixels' aspect ratio (libjpeg writes 1:1 when
    // it knows no resolution): no resolution at all, not 1 dot per inch.
    params.DpiKnown = (c.density_unit == 1 || c.density_unit == 2) && c.X_density > 0 && c.Y_density > 0;
    if (!params.DpiKnown) {
        params.DpiX = gSystemDPIX;
        params.DpiY = gSystemDPIY;
    } else if (c.density_unit == 1) {
        params.DpiX = c.X_density;
        params.DpiY = c.Y_density;
    } else {
        // Unit 2 means dots per centimetre. 118 becomes 299 dots per inch, since the fraction is
        // dropped.
        params.DpiX = int(c.X_density * 2.54);
        params.DpiY = int(c.Y_density * 2.54);
    }
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    params.FreeColorMap();
    params.JPEG_Progressive = c.progressive_mode;
    c.scale_num = 1;
    // Has to come before params.Width and params.Height are replaced by the output size, because
    // the automatic scale reads the wished size from them.
    c.scale_denom = unsigned(ScaleDenominator(params, c.image_width, c.image_height));
    // A progressive or multi-scan picture is decoded into a buffer of all its
    // coefficients first: two bytes for each of its samples.
    const std::vector<picture::JpegComponentBlocks> blocks = ComponentBlocks(c);
    // Reading the header stops at the first scan. If that scan holds fewer components than the
    // picture has, more scans must follow and the coefficients have to be buffered.
    const int64_t coefficients =
        picture::JpegCoefficientBytes(c.progressive_mode || c.comps_in_scan < c.num_components, blocks);
    // Reading only the parameters allocates no coefficients, so only the picture's own size is
    // held against the limit then.
    const int64_t decodingMemory = paramsOnly ? 0 : coefficients;
    if (!dib::PictureWithinLimit(c.image_width, c.image_height, decodingMemory)) {
        progress.Fail(IETooLarge("The JPEG picture", c.image_width, c.image_height, decodingMemory));
        return 0;
    }
    if (!paramsOnly && !DataCanHoldPicture(c, d.src.end - start)) {
        progress.Fail("The JPEG file is far too short for the picture it claims");
        return 0;
    }
    if (!paramsOnly) {
        // Has to happen before jpeg_start_decompress, which already works through all scans of a
        // multi-scan picture.
        const std::string refusal = ScanRefusal(stream, start, d.src.end, blocks);
        if (!refusal.empty()) {
            progress.Fail("The JPEG picture cannot be read: " + refusal);
            return 0;
        }
    }
    if (paramsOnly) {
        // Works out the scaled size without decoding. If it fails, Width and Height stay as they
        // were.
        if (Guard(d.err, [&] { jpeg_calc_output_dimensions(&c); })) {
            params.Width = int(c.output_width);
            params.Height = int(c.output_height);
        }
        return 0;
    }
    if (!Guard(d.err, [&] { jpeg_start_decompress(&c); })) {
        Fail(progress, "The JPEG picture cannot be read", d.err);
        return 0;
    }
    params.Width = int(c.output_width);
    params.Height = int(c.output_height);
    // A colour space the table does not know would deliver rows of another width.
    if (c.output_components != (cmyk ? 4 : 3)) {
        progress.Fail("The JPEG picture has a colour space that cannot be read");
        return 0;
    }
    if (!IECreatePictureForOverwrite(bitmap, int(c.output_width), int(c.output_height), 24)) {
        progress.Fail(IETooLarge("The JPEG picture", c.output_width, c.output_height));
        return 0;
    }
    // Four-channel rows do not fit into a 24-bit row, so they pass through this one-row buffer;
    // otherwise it stays empty.
    std::vector<uint8_t> cmykRow(cmyk ? size_t(c.output_width) * 4 : 0);
    // Turns a row count into per cent: with 400 rows the factor is 0.25, and 16 rows report 4.
    progress.Factor = 100.0 / bitmap.Height();
    progress.Count = 0;
    IERowsWritten written(bitmap, true);
    // Colour rows go straight into the picture, several at a time.
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (c.output_scanline < c.output_height) {
        const JDIMENSION first = c.output_scanline;
        // Four-channel rows come one at a time because they share a single buffer. Otherwise up to
        // 16 are asked for, but no more than remain, so no row pointer lies outside the bitmap.
        const JDIMENSION batch = cmyk ? 1 : std::min(kBatch, c.output_height - first);
        for (JDIMENSION i = 0; i < batch; ++i)
            rows[i] = cmyk ? cmykRow.data() : bitmap.ViewRow(int(first + i));
        // The library may deliver fewer rows than asked for. The next round starts from
        // output_scanline, so the others are simply asked for again.
        JDIMENSION got = 0;
        if (!Guard(d.err, [&] { got = jpeg_read_scanlines(&c, rows, batch); })) {
            Fail(progress, "The JPEG picture data is damaged", d.err);
            return 0;
        }
        // Without this, a call that delivers nothing would repeat for ever.
        if (got == 0)
            break;
        if (cmyk) {
            uint8_t* p = bitmap.ViewRow(int(first));
            for (JDIMENSION x = 0; x < c.output_width; ++x, p += 3) {
                const uint8_t* s = cmykRow.data() + size_t(x) * 4;
                // The samples are taken as stored inverted, 255 meaning no ink, so colour times
                // the fourth channel gives the light. The samples 200, 100, 50 and 128 become red
                // 100, green 50 and blue 25, stored with blue first.
                p[0] = uint8_t(s[2] * s[3] / 255);
                p[1] = uint8_t(s[1] * s[3] / 255);
                p[2] = uint8_t(s[0] * s[3] / 255);
            }
        }
        written.Set(int(first + got));
        progress.Count += int(got);
        progress.Report(int(progress.Count * progress.Factor));
        if (progress.Aborted())
            return 0;
    }
    // Errors while finishing (a damaged tail) leave the picture as it is.
    Guard(d.err, [&] { jpeg_finish_decompress(&c); });
    // Reported only now, after the rows are in place: a truncated file is a warning and not a
    // failure.
    if (d.src.endsEarly)
        IEWarnEndsEarly(progress, "JPEG");
    return 0;
}

// Accepts 24-bit pictures, and 1-bit ones by way of a 24-bit copy; the caller's bitmap is not
// changed. Errors go to progress. Data already written to the stream stays there after a failure
// or an abort.
void WriteJPegStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress)
{
    if (bitmap.Empty() || (bitmap.Bits() != 24 && bitmap.Bits() != 1)) {
        progress.Fail("Only 24-bit and 1-bit pictures can be written as JPEG");
        return;
    }
    dib::Dib expanded;
    const dib::Dib* source = &bitmap;
    if (bitmap.Bits() == 1) {
        if (!IECopyTo24(bitmap, expanded)) {
            progress.Fail("The picture cannot be converted for JPEG");
            return;
        }
        source = &expanded;
    }
    const bool cmyk = params.JPEG_ColorSpace == ioJPEG_CMYK || params.JPEG_ColorSpace == ioJPEG_YCbCrK;

    Compressor w;
    InitError(w.err);
    w.cinfo.err = &w.err.pub;
    if (!Guard(w.err, [&] { jpeg_create_compress(&w.cinfo); })) {
        Fail(progress, "The JPEG writer cannot start", w.err);
        return;
    }
    w.created = true;
    w.dst.stream = &stream;
    w.dst.pub.init_destination = InitDestination;
    w.dst.pub.empty_output_buffer = EmptyOutput;
    w.dst.pub.term_destination = TermDestination;
    w.cinfo.dest = &w.dst.pub;
    // Nothing has gone to the stream yet, so an abort here leaves it untouched.
    if (progress.Aborted())
        return;

    jpeg_compress_struct& c = w.cinfo;
    // Size and input colour space must be set before jpeg_set_defaults, which derives its choices
    // from in_color_space.
    c.image_width = JDIMENSION(source->Width());
    c.image_height = JDIMENSION(source->Height());
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    const bool started = Guard(w.err, [&] {
        // Has to come first, because it resets the density, the DCT method, the coding options and
        // the quality tables that are set below.
        jpeg_set_defaults(&c);
        switch (params.JPEG_ColorSpace) {
        case ioJPEG_RGB: jpeg_set_colorspace(&c, JCS_RGB); break;
        case ioJPEG_GRAYLEV: jpeg_set_colorspace(&c, JCS_GRAYSCALE); break;
        case ioJPEG_CMYK: jpeg_set_colorspace(&c, JCS_CMYK); break;
        case ioJPEG_YCbCrK: jpeg_set_colorspace(&c, JCS_YCCK); break;
        default: jpeg_set_colorspace(&c, JCS_YCbCr); break;
        }
        // A picture without a resolution gets the aspect ratio 1:1 only.
        c.density_unit = params.DpiKnown ? 1 : 0;
        c.X_density = params.DpiKnown ? UINT16(params.DpiX) : 1;
        c.Y_density = params.DpiKnown ? UINT16(params.DpiY) : 1;
        c.dct_method = params.JPEG_DCTMethod == ioJPEG_IFAST   ? JDCT_IFAST
                       : params.JPEG_DCTMethod == ioJPEG_FLOAT ? JDCT_FLOAT
                                                               : JDCT_ISLOW;
        c.optimize_coding = params.JPEG_OptimalHuffman;
        c.smoothing_factor = std::clamp(params.JPEG_Smooth, 0, 100);
        // TRUE limits the quantization values to 255, as baseline JPEG requires.
        jpeg_set_quality(&c, std::clamp(params.JPEG_Quality, 1, 100), TRUE);
        // Comes after the colour space is chosen, because the list of scans is built from the
        // number and kind of the components.
        if (params.JPEG_Progressive)
            jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
    });
    if (!started) {
        Fail(progress, "The JPEG file cannot be written", w.err);
        return;
    }
    std::vector<uint8_t> cmykRow(cmyk ? size_t(source->Width()) * 4 : 0);
    progress.Factor = 100.0 / source->Height();
    progress.Count = 0;
    for (int y = 0; y < source->Height(); ++y) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<uint8_t*>(source->ViewRow(y));
        if (cmyk) {
            for (int x = 0; x < source->Width(); ++x) {
                const uint8_t* p = row + size_t(x) * 3;
                uint8_t* q = cmykRow.data() + size_t(x) * 4;
                // The reverse of the reader's conversion: the brightest channel becomes the fourth
                // sample and the others are scaled up by it. Red 100, green 50, blue 25 give k =
                // 100 and the samples 255, 127, 63, 100. The lower bound of 1 avoids a division by
                // zero for black, which is stored as 0, 0, 0, 1.
                const int k = std::max({p[0], p[1], p[2], uint8_t(1)});
                q[0] = uint8_t(p[2] * 255 / k);
                q[1] = uint8_t(p[1] * 255 / k);
                q[2] = uint8_t(p[0] * 255 / k);
                q[3] = uint8_t(k);
            }
            row = cmykRow.data();
        }
        if (!Guard(w.err, [&] { jpeg_write_scanlines(&c, &row, 1); })) {
            Fail(progress, "The JPEG file cannot be written", w.err);
            return;
        }
        ++progress.Count;
        progress.Report(int(progress.Count * progress.Factor));
        if (progress.Aborted())
            return;
    }
    // Writes the remaining data and the end marker through TermDestination, so a write error can
    // still show up here.
    if (!Guard(w.err, [&] { jpeg_finish_compress(&c); }))
        Fail(progress, "The JPEG file cannot be written", w.err);
}

} // namespace imageio
