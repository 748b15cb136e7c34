// JPEG files through libjpeg: grey, colour and CMYK pictures into 24 bits.
// libjpeg reports fatal errors by longjmp; only plain data lives in the
// frames it jumps across, and every owned object belongs to the caller.
#include "JpegScans.h"
#include "Readers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace picture::detail {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool cutShort;
};

void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are not the user's business, except data that ends early: libjpeg
// would fill the rest with grey and call it a picture.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->cutShort = true;
}

// The scans are counted before decoding starts (ScansAcceptable); this stops
// a file whose markers libjpeg reads otherwise than the count did.
void ScanLimit(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > dib::kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message,
                      "the picture cannot be read: it has more than the %d scans a picture may have",
                      dib::kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

bool ScansAcceptable(const uint8_t* data, size_t size, const std::vector<JpegComponentBlocks>& blocks,
                     std::string& error)
{
    JpegScanWalker walker;
    walker.Feed(data, size);
    const std::string refusal = JpegScanRefusal(walker, blocks);
    if (refusal.empty())
        return true;
    error = "JPEG: the picture cannot be read: " + refusal;
    return false;
}

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr monitor{};
    bool created = false;
    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// Huffman-coded data spends at least one bit on every 8 × 8 block of a
// component, so the component with the fewest blocks bounds the picture that
// `size` bytes can hold. Arithmetic coding can spend less, but only on
// pictures nobody draws: it is held to the same bound.
bool DataCanHold(const jpeg_decompress_struct& c, size_t size)
{
    if (c.num_components < 1 || c.max_h_samp_factor < 1 || c.max_v_samp_factor < 1)
        return false;
    uint64_t fewest = UINT64_MAX;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        const uint64_t w = (uint64_t(c.image_width) * comp.h_samp_factor + c.max_h_samp_factor - 1) / c.max_h_samp_factor;
        const uint64_t h = (uint64_t(c.image_height) * comp.v_samp_factor + c.max_v_samp_factor - 1) / c.max_v_samp_factor;
        fewest = std::min(fewest, ((w + 7) / 8) * ((h + 7) / 8));
    }
    return fewest <= uint64_t(size) * 8 + 8;
}

// The blocks of each component as libjpeg keeps them (whole MCUs).
void CountBlocks(const jpeg_decompress_struct& c, std::vector<JpegComponentBlocks>& blocks)
{
    blocks.clear();
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        const int64_t w = (int64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t h = (int64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        blocks.push_back({comp.component_id, w * h});
    }
}

// No object with a destructor is alive across a libjpeg call here, so a
// longjmp out of this frame skips nothing.
[[gnu::noinline]] bool Body(Session& s, const uint8_t* data, size_t size, bool headerOnly, Decoded& d,
                            std::vector<uint8_t>& line, std::vector<JpegComponentBlocks>& blocks)
{
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    const int components = s.cinfo.num_components;
    d.info = {int(s.cinfo.image_width), int(s.cinfo.image_height), components * 8};
    // A progressive or multi-scan picture is decoded into a buffer of all
    // its coefficients first, which counts against the picture limit.
    CountBlocks(s.cinfo, blocks);
    const bool wholePicture = s.cinfo.progressive_mode || s.cinfo.comps_in_scan < s.cinfo.num_components;
    const int64_t coefficients = headerOnly ? 0 : JpegCoefficientBytes(wholePicture, blocks);
    if (!SizeAcceptable(s.cinfo.image_width, s.cinfo.image_height, &d.error, coefficients)) {
        d.error = "JPEG: " + d.error;
        return false;
    }
    if (headerOnly)
        return true;
    if (!DataCanHold(s.cinfo, size)) {
        d.error = "JPEG: the file is far too short for the picture it claims";
        return false;
    }
    if (!ScansAcceptable(data, size, blocks, d.error))
        return false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&s.cinfo);
    const size_t channels = size_t(s.cinfo.output_components);
    if (!Make24(d.image, s.cinfo.output_width, s.cinfo.output_height, &d.error)) {
        d.error = "JPEG: " + d.error;
        return false;
    }
    line.resize(size_t(s.cinfo.output_width) * channels);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = int(s.cinfo.output_scanline);
        JSAMPROW rows[1] = {line.data()};
        if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) {
            d.error = "JPEG: the data ends early";
            return false;
        }
        uint8_t* out = d.image.ViewRow(y);
        for (size_t x = 0; x < s.cinfo.output_width; ++x) {
            const uint8_t* p = line.data() + x * channels;
            if (cmyk) {
                // Adobe writes CMYK inverted; k scales the others.
                const unsigned k = p[3];
                Put(out, int(x), uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255));
            } else if (channels == 3) {
                Put(out, int(x), p[0], p[1], p[2]);
            } else {
                Put(out, int(x), p[0], p[0], p[0]);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    if (s.err.cutShort) {
        d.error = "JPEG: the data ends early";
        return false;
    }
    return true;
}

bool Run(Session& s, const uint8_t* data, size_t size, bool headerOnly, Decoded& d, std::vector<uint8_t>& line,
         std::vector<JpegComponentBlocks>& blocks)
{
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    s.monitor.progress_monitor = ScanLimit;
    s.cinfo.progress = &s.monitor;
    if (setjmp(s.err.jump))
        return false;
    return Body(s, data, size, headerOnly, d, line, blocks);
}

bool RunChecked(Session& s, const uint8_t* data, size_t size, bool headerOnly, Decoded& d, std::vector<uint8_t>& line)
{
    std::vector<JpegComponentBlocks> blocks;
    if (Run(s, data, size, headerOnly, d, line, blocks))
        return true;
    if (d.error.empty())
        d.error = std::string("JPEG: ") + s.err.message;
    return false;
}

} // namespace

std::optional<Info> JpegInfo(const uint8_t* data, size_t size, std::string* error)
{
    Session s;
    Decoded d;
    std::vector<uint8_t> line;
    if (!data || size == 0 || !RunChecked(s, data, size, true, d, line)) {
        if (error)
            *error = d.error.empty() ? "JPEG: no data" : d.error;
        return std::nullopt;
    }
    return d.info;
}

Decoded JpegDecode(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return Fail("JPEG: no data");
    Session s;
    Decoded d;
    std::vector<uint8_t> line;
    if (!RunChecked(s, data, size, false, d, line))
        d.image.Clear();
    return d;
}

} // namespace picture::detail
