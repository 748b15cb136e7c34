/*
 * Wraps FFmpeg's video encoders behind AVI handler codes, turning DIB frames into samples for a
 * file. A fixed table maps a handler to an encoder, its pixel format and its settings; Open picks
 * an entry, and an absent entry stands for uncompressed frames. A run goes Begin, Compress for
 * each frame, then End: Begin opens an encoder from the current settings, Compress converts or
 * lends the rows and sends them, and Drain collects finished packets. Option values outlive a run
 * and are read only when an encoder is opened, so a change made during a run waits for the next
 * Begin. State and SetState carry those values as a text block.
 */
#include "Compressors.h"

#include "FfmpegUtil.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>

namespace video {

namespace detail {

// The log level is global to the process. Setting it once means that a level chosen later by other
// code is not overwritten each time a compressor is opened or listed.
void QuietLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace detail

using namespace detail;

namespace {

// How OpenEncoder applies the 0 to 10000 quality: None ignores it, QScale turns it into a fixed
// quantiser, and Crf into x264's "crf" option.
enum class QualityKind { None, QScale, Crf };

// One encoder setting under the option name FFmpeg knows. Where there are choices, label i stands
// for the value min + i, so the list needs max - min + 1 labels. With byName, preset value 2
// reaches the encoder as "veryfast"; without it the number itself is sent.
struct OptionSpec {
    const char* name;
    const char* label;
    int64_t min, max, def;
    std::vector<const char*> choices; // labels of the values min..max
    bool byName = false;              // the encoder takes the choice's label
};

struct Entry {
    uint32_t fourcc;   // the handler code the program keeps
    const char* name;
    const char* description;
    const char* encoder;
    AVPixelFormat pixelFormat; // what we feed the encoder
    unsigned flags;
    QualityKind quality;
    std::vector<OptionSpec> options;
    uint32_t writtenAs = 0; // the code in the file when not the handler's own
    bool lossless = false;  // quantiser 0: every pixel comes back as it was
};

// Built on first use and constant afterwards, so the Entry pointers kept by open compressors stay
// valid. Its order is the order of ListCompressors. Each fourcc may appear once, because lookups
// stop at the first match.
const std::vector<Entry>& Table()
{
    static const std::vector<Entry> table = {
        // Lossless H.264 in RGB, the screen codec: every pixel comes back as
        // it was, and it keeps a moving full-HD screen at 30 frames a second
        // with its work shared among the cores.
        {kLosslessH264, "H.264 RGB", "H.264 lossless RGB (the screen codec, x264)", "libx264rgb", AV_PIX_FMT_BGR0,
         kCanKeyFrames | kCanConfigure, QualityKind::None,
         {{"preset", "Speed preset", 0, 8, 0,
           {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"},
           true}},
         FourCC("H264"), true},
        {FourCC("ZMBV"), "ZMBV", "Zip Motion Blocks Video (lossless screen codec)", "zmbv", AV_PIX_FMT_BGR0,
         kCanKeyFrames | kCanConfigure, QualityKind::None,
         {{"compression_level", "Compression level (0 fastest - 9 smallest)", 0, 9, 6, {}}}},
        {FourCC("FFV1"), "FFV1", "FFV1 lossless video", "ffv1", AV_PIX_FMT_BGR0, kCanKeyFrames | kCanConfigure,
         QualityKind::None, {{"context", "Context model", 0, 1, 0, {"small", "large"}}}},
        {FourCC("HFYU"), "HuffYUV", "HuffYUV lossless video", "huffyuv", AV_PIX_FMT_RGB24, kCanConfigure,
         QualityKind::None, {{"pred", "Prediction", 0, 2, 0, {"left", "plane", "median"}}}},
        {FourCC("ULRG"), "UtVideo", "Ut Video lossless codec (RGB)", "utvideo", AV_PIX_FMT_GBRP, kCanConfigure,
         QualityKind::None, {{"pred", "Prediction", 0, 3, 1, {"none", "left", "gradient", "median"}}}},
        {FourCC("MJPG"), "MJPEG", "Motion JPEG", "mjpeg", AV_PIX_FMT_YUVJ420P, kCanQuality | kCanConfigure,
         QualityKind::QScale, {{"huffman", "Huffman tables", 0, 1, 1, {"default", "optimal"}}}},
        {FourCC("FMP4"), "MPEG-4", "MPEG-4 part 2 video", "mpeg4", AV_PIX_FMT_YUV420P,
         kCanQuality | kCanKeyFrames | kCanDataRate | kCanConfigure, QualityKind::QScale,
         {{"mbd", "Macroblock decision", 0, 2, 0, {"simple", "bits", "rd"}}}},
        {FourCC("H264"), "H.264", "H.264 / AVC video (x264)", "libx264", AV_PIX_FMT_YUV420P,
         kCanQuality | kCanKeyFrames | kCanDataRate | kCanConfigure, QualityKind::Crf,
         {{"preset", "Speed preset", 0, 8, 2,
           {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"},
           true}}},
        {FourCC("cvid"), "Cinepak", "Cinepak video", "cinepak", AV_PIX_FMT_RGB24, kCanKeyFrames | kCanConfigure,
         QualityKind::None, {{"max_strips", "Most strips per frame", 1, 32, 3, {}}}},
        {FourCC("CRAM"), "MSVC", "Microsoft Video 1", "msvideo1", AV_PIX_FMT_RGB555LE, kCanKeyFrames,
         QualityKind::None, {}},
    };
    return table;
}

// Used when the caller gives a negative quality. It works out as quantiser 10 for the QScale
// encoders and crf 17.5 for x264.
constexpr int kDefaultQuality = 7500;

// Null when the linked FFmpeg was built without this encoder; the lookups use that as their test
// of presence.
const AVCodec* EncoderOf(const Entry& e)
{
    return avcodec_find_encoder_by_name(e.encoder);
}

// The code here is the table's handler code. The code for the file can differ and comes from
// WrittenFourCC: "X264" stays "X264" here but is written as "H264".
CompressorInfo InfoOf(const Entry& e)
{
    CompressorInfo info;
    info.fourcc = e.fourcc;
    info.name = e.name;
    info.description = e.description;
    info.driver = e.encoder;
    info.flags = e.flags;
    info.defaultQuality = e.flags & kCanQuality ? kDefaultQuality : -1;
    return info;
}

// Null both for a code not in the table and for a known one whose encoder is absent.
const Entry* FindPresent(uint32_t handler)
{
    for (const Entry& e : Table())
        if (e.fourcc == handler)
            return EncoderOf(e) ? &e : nullptr;
    return nullptr;
}

// The screen codec is lossless H.264; where FFmpeg was built without x264,
// ZMBV stands in (lossless too, but single-threaded and slow at large sizes).
const Entry* FindEntry(uint32_t handler)
{
    // The entry found keeps its own code, so a compressor opened as the screen codec reports X264
    // or ZMBV in Info and State. A state block saved under one of them is therefore refused by the
    // other.
    if (handler != kScreenCodec)
        return FindPresent(handler);
    if (const Entry* h264 = FindPresent(kLosslessH264))
        return h264;
    return FindPresent(FourCC("ZMBV"));
}

// Every depth but 32 is taken as 24, so callers check the depth first. The fourth byte of a 32-bit
// pixel is ignored as padding.
AVPixelFormat SourceFormat(int bits)
{
    return bits == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
}

} // namespace

uint32_t WrittenFourCC(uint32_t handler)
{
    // The call repeats once at most, since no table entry carries the screen codec's own code.
    // "qvsc" leads to the X264 entry and so to "H264", or to "ZMBV" without x264. ZMBV is also the
    // answer when neither encoder is present.
    if (handler == kScreenCodec) {
        const Entry* e = FindEntry(handler);
        return e ? WrittenFourCC(e->fourcc) : FourCC("ZMBV");
    }
    // Presence is not checked here: "X264" maps to "H264" even where the encoder is missing.
    for (const Entry& e : Table())
        if (e.fourcc == handler && e.writtenAs)
            return e.writtenAs;
    return handler;
}

std::vector<CompressorInfo> ListCompressors()
{
    QuietLogging();
    std::vector<CompressorInfo> list;
    for (const Entry& e : Table())
        if (EncoderOf(e))
            list.push_back(InfoOf(e));
    return list;
}

// The entry and the option values last as long as the compressor; the fields of a run are replaced
// by Begin.
struct Compressor::Impl {
    const Entry* entry = nullptr; // null for uncompressed frames
    CompressorInfo info;
    // Matched to entry->options by position and kept within min..max by Open, SetOption and
    // SetState. OpenEncoder relies on that range when it uses a value as an index into the
    // choices.
    std::vector<int64_t> values; // one per entry option
    std::string error;

    // A run.
    int width = 0, height = 0, bits = 0;
    CodecContextPtr ctx;
    FramePtr frame;
    PacketPtr packet;
    SwsPtr sws;
    // Fixed quantiser chosen by OpenEncoder; 0 means that rate control or the encoder itself
    // decides.
    int qscale = 0;
    // Set as the last step of a successful Begin and cleared by End, so a failed Begin leaves
    // Compress refusing frames.
    bool running = false;
    // x264 reads the caller's rows where they are (a negative stride walks
    // the bottom-up rows): no copy, when the frame is already its format.
    bool direct = false;

    // Opens an encoder context for w × h with the current settings; null
    // with `error` set when the encoder refuses.
    CodecContextPtr OpenEncoder(int w, int h, int rate, int scale, const CompressSettings& s)
    {
        const AVCodec* codec = EncoderOf(*entry);
        CodecContextPtr c(avcodec_alloc_context3(codec));
        if (!c) {
            error = "Out of memory";
            return nullptr;
        }
        c->width = w;
        c->height = h;
        // The time base is the inverse of the frame rate, so one tick is one frame: 30 / 1 frames
        // a second gives 1/30 s. That lets Compress use the frame index as pts and Drain read it
        // back as the sample's index.
        c->time_base = AVRational{scale, rate};
        c->framerate = AVRational{rate, scale};
        c->pix_fmt = entry->pixelFormat;
        // B-frames would make packets leave in another order than the frames went in, while sample
        // indices must grow.
        c->max_b_frames = 0;
        c->thread_type = FF_THREAD_SLICE; // frame threads would hold frames back
        // At 0 the encoder's own default interval stays in force.
        if (s.keyFrameEvery > 0) {
            c->gop_size = s.keyFrameEvery;
            c->keyint_min = s.keyFrameEvery; // ZMBV takes its interval from here
        }
        if (entry->pixelFormat == AV_PIX_FMT_YUVJ420P)
            c->color_range = AVCOL_RANGE_JPEG;
        // Options have to be set before avcodec_open2, which reads them. The child search is
        // needed because names such as "preset" belong to the encoder's private settings, not to
        // the general context.
        for (size_t i = 0; i < entry->options.size(); ++i) {
            const OptionSpec& o = entry->options[i];
            int rc = o.byName ? av_opt_set(c.get(), o.name, o.choices[size_t(values[i] - o.min)], AV_OPT_SEARCH_CHILDREN)
                              : av_opt_set_int(c.get(), o.name, values[i], AV_OPT_SEARCH_CHILDREN);
            if (rc < 0) {
                error = std::string("Cannot set ") + o.name + ": " + ErrorText(rc);
                return nullptr;
            }
        }
        // Seven characters are compared so that both "libx264" and "libx264rgb" match. The
        // zerolatency tune turns off lookahead, so a frame's packet can be drained right after it
        // is sent.
        if (std::strncmp(entry->encoder, "libx264", 7) == 0) {
            av_opt_set(c.get(), "tune", "zerolatency", AV_OPT_SEARCH_CHILDREN);
            c->thread_count = 0; // sliced threads on every core, no frame held back
        }
        // A data rate takes precedence over quality, but only for encoders flagged for it; for the
        // others the value is ignored.
        const bool byRate = (entry->flags & kCanDataRate) && s.dataRateBytesPerSec > 0;
        const int quality = std::clamp(s.quality < 0 ? kDefaultQuality : s.quality, 0, 10000);
        qscale = 0;
        if (byRate) {
            // The setting is in bytes, FFmpeg's bit rate in bits.
            c->bit_rate = s.dataRateBytesPerSec * 8;
        } else if (entry->quality == QualityKind::QScale) {
            // Maps quality 0 to quantiser 31 (coarsest) and 10000 to 2 (finest). The division
            // drops fractions: 7500 * 29 / 10000 is 21, which gives 10.
            qscale = 31 - quality * 29 / 10000;
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = FF_QP2LAMBDA * qscale;
        } else if (entry->quality == QualityKind::Crf) {
            // A lower crf is better: quality 0 gives 40, 7500 gives 17.5 and 10000 gives 10.
            av_opt_set_double(c.get(), "crf", 40.0 - quality * 0.003, AV_OPT_SEARCH_CHILDREN);
        }
        // The lossless entry has no quality kind and no data rate flag, so nothing above has set a
        // competing rate control.
        if (entry->lossless)
            av_opt_set_int(c.get(), "qp", 0, AV_OPT_SEARCH_CHILDREN);
        const int rc = avcodec_open2(c.get(), codec, nullptr);
        if (rc < 0) {
            error = std::string("The ") + entry->name + " compressor cannot compress " + std::to_string(w) + "x" +
                    std::to_string(h) + " frames: " + ErrorText(rc);
            return nullptr;
        }
        return c;
    }

    // Takes every packet the encoder has ready. EAGAIN (it wants another frame) and EOF (flushed
    // to the end) both count as success, so nothing may have been appended. After an error,
    // samples already appended stay in `out`.
    bool Drain(std::vector<Sample>& out)
    {
        for (;;) {
            const int rc = avcodec_receive_packet(ctx.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                error = "Compression failed: " + ErrorText(rc);
                return false;
            }
            Sample s;
            s.index = packet->pts;
            s.keyFrame = packet->flags & AV_PKT_FLAG_KEY;
            // The bytes are copied because the packet is released below and reused for the next
            // one.
            s.data.assign(packet->data, packet->data + packet->size);
            out.push_back(std::move(s));
            av_packet_unref(packet.get());
        }
    }
};

Compressor::Compressor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
Compressor::~Compressor() = default;

std::unique_ptr<Compressor> Compressor::Open(uint32_t handler)
{
    QuietLogging();
    auto impl = std::make_unique<Impl>();
    // Leaving `entry` null is what marks uncompressed frames in all the methods below.
    if (handler == kDib) {
        impl->info.fourcc = kDib;
        impl->info.name = "DIB";
        impl->info.description = "Uncompressed";
    } else {
        impl->entry = FindEntry(handler);
        if (!impl->entry)
            return nullptr;
        impl->info = InfoOf(*impl->entry);
        for (const OptionSpec& o : impl->entry->options)
            impl->values.push_back(o.def);
    }
    return std::make_unique<Compressor>(std::move(impl));
}

const CompressorInfo& Compressor::Info() const
{
    return impl_->info;
}

bool Compressor::Accepts(int width, int height, int bits) const
{
    if (width <= 0 || height <= 0 || width > dib::Dib::kMaxSide || height > dib::Dib::kMaxSide ||
        (bits != 24 && bits != 32))
        return false;
    if (!impl_->entry)
        return true;
    // The only sure test is to open an encoder at this size with the current option values; it is
    // thrown away at once. Encoders have limits of their own, such as x264 refusing odd sizes in
    // 4:2:0. A refused probe must not replace the reason of an earlier failure, so the text is put
    // back.
    const std::string keep = impl_->error;
    const bool ok = impl_->OpenEncoder(width, height, 15, 1, {}) != nullptr;
    impl_->error = keep;
    return ok;
}

std::vector<CompressorOption> Compressor::Options() const
{
    std::vector<CompressorOption> list;
    if (!impl_->entry)
        return list;
    for (const OptionSpec& o : impl_->entry->options) {
        CompressorOption opt;
        opt.name = o.name;
        opt.label = o.label;
        // Settings without labels, such as ZMBV's level from 0 to 9, are plain numbers. The
        // current values are not in this list; Option gives them.
        opt.isChoice = !o.choices.empty();
        opt.min = o.min;
        opt.max = o.max;
        opt.defaultValue = o.def;
        opt.choices.assign(o.choices.begin(), o.choices.end());
        list.push_back(std::move(opt));
    }
    return list;
}

std::optional<int64_t> Compressor::Option(const std::string& name) const
{
    if (!impl_->entry)
        return std::nullopt;
    for (size_t i = 0; i < impl_->entry->options.size(); ++i)
        if (name == impl_->entry->options[i].name)
            return impl_->values[i];
    return std::nullopt;
}

bool Compressor::SetOption(const std::string& name, int64_t value)
{
    if (!impl_->entry)
        return false;
    for (size_t i = 0; i < impl_->entry->options.size(); ++i) {
        const OptionSpec& o = impl_->entry->options[i];
        if (name == o.name) {
            // Keeps the range OpenEncoder depends on; a refused value leaves the old one in place.
            if (value < o.min || value > o.max)
                return false;
            impl_->values[i] = value;
            return true;
        }
    }
    return false;
}

// The block is a 32-bit word, then text: a line naming the compressor and
// one "name=value" line per setting. The program that keeps the block may
// rewrite its first word (it does so for the screen codec), so that word
// carries nothing we rely on.
namespace {
constexpr size_t kStateWord = 4;
// Written by State, but skipped by SetState without being compared.
constexpr uint8_t kStateVersion[kStateWord] = {1, 0, 0, 0};
} // namespace

// Choices are stored as their number, not their label: a new ZMBV compressor writes
// "compression_level=6", and a new H.264 one "preset=2".
std::vector<uint8_t> Compressor::State() const
{
    std::string text = "compressor=" + FourCCText(impl_->info.fourcc) + "\n";
    if (impl_->entry)
        for (size_t i = 0; i < impl_->entry->options.size(); ++i)
            text += std::string(impl_->entry->options[i].name) + "=" + std::to_string(impl_->values[i]) + "\n";
    std::vector<uint8_t> block(kStateWord + text.size());
    std::copy(kStateVersion, kStateVersion + kStateWord, block.begin());
    std::copy(text.begin(), text.end(), block.begin() + kStateWord);
    return block;
}

bool Compressor::SetState(const std::vector<uint8_t>& block)
{
    constexpr size_t kMaxBlock = 4096;
    // A block of just the first word has no text and is refused, as is one beyond 4096 bytes.
    if (block.size() <= kStateWord || block.size() > kMaxBlock)
        return false;
    for (size_t i = kStateWord; i < block.size(); ++i)
        if (block[i] == 0 || (block[i] < 0x20 && block[i] != '\n'))
            return false; // not one of our text blocks
    std::istringstream in(std::string(block.begin() + kStateWord, block.end()));
    std::string line;
    // The first line must name the compressor that is open, since settings of another could share
    // a name but mean something else, as "pred" does for HuffYUV and Ut Video.
    if (!std::getline(in, line) || line != "compressor=" + FourCCText(impl_->info.fourcc))
        return false;
    // Values are read into a copy, so a bad line further down leaves the settings untouched.
    // Settings the block does not mention keep their current value, and of a repeated name the
    // last one counts.
    std::vector<int64_t> values = impl_->values;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const size_t eq = line.find('=');
        // An uncompressed stream has no settings, so any further line that is not empty makes its
        // block invalid.
        if (eq == std::string::npos || !impl_->entry)
            return false;
        const std::string name = line.substr(0, eq), text = line.substr(eq + 1);
        int64_t value = 0;
        try {
            size_t used = 0;
            // stoll throws on text without a number and on overflow, but stops quietly at trailing
            // characters; comparing `used` with the length refuses "6x".
            value = std::stoll(text, &used);
            if (used != text.size())
                return false;
        } catch (...) {
            return false;
        }
        bool known = false;
        for (size_t i = 0; i < impl_->entry->options.size(); ++i) {
            const OptionSpec& o = impl_->entry->options[i];
            if (name == o.name) {
                if (value < o.min || value > o.max)
                    return false;
                values[i] = value;
                known = true;
            }
        }
        if (!known)
            return false;
    }
    impl_->values = std::move(values);
    return true;
}

bool Compressor::Begin(int width, int height, int bits, int rate, int scale, const CompressSettings& settings)
{
    Impl& m = *impl_;
    // The previous run is dropped before anything is checked, so after a failed Begin no old
    // encoder is left to continue with.
    m.error.clear();
    m.running = false;
    m.ctx.reset();
    m.sws.reset();
    m.frame.reset();
    if (rate <= 0 || scale <= 0) {
        m.error = "The frame rate must be above 0";
        return false;
    }
    if (width <= 0 || height <= 0 || width > dib::Dib::kMaxSide || height > dib::Dib::kMaxSide ||
        (bits != 24 && bits != 32)) {
        m.error = "Frames must be 24 or 32 bits and of a possible size";
        return false;
    }
    m.width = width;
    m.height = height;
    m.bits = bits;
    // Uncompressed frames need no encoder, packet or converter; Compress copies the rows itself.
    if (!m.entry) {
        m.running = true;
        return true;
    }
    m.ctx = m.OpenEncoder(width, height, rate, scale, settings);
    if (!m.ctx)
        return false;
    m.frame.reset(av_frame_alloc());
    m.packet.reset(av_packet_alloc());
    if (!m.frame || !m.packet) {
        m.error = "Out of memory";
        return false;
    }
    m.frame->format = m.ctx->pix_fmt;
    m.frame->width = width;
    m.frame->height = height;
    // True for the lossless RGB entry fed 32-bit frames. The same entry fed 24 bits, and libx264
    // in YUV, go through the converter.
    m.direct = std::strncmp(m.entry->encoder, "libx264", 7) == 0 && m.ctx->pix_fmt == SourceFormat(bits);
    if (m.direct) {
        m.running = true;
        return true;
    }
    if (av_frame_get_buffer(m.frame.get(), 0) < 0) {
        m.error = "Out of memory";
        return false;
    }
    // Source and target have the same size, so only the pixel format changes and the cheapest
    // scaler is enough.
    m.sws.reset(sws_getContext(width, height, SourceFormat(bits), width, height, m.ctx->pix_fmt, SWS_POINT,
                               nullptr, nullptr, nullptr));
    if (!m.sws) {
        m.error = "No conversion to the compressor's pixel format";
        return false;
    }
    m.running = true;
    return true;
}

bool Compressor::Compress(const dib::Dib& frame, int64_t index, bool forceKeyFrame, std::vector<Sample>& out)
{
    return Compress(dib::ViewOf(frame), index, forceKeyFrame, out);
}

bool Compressor::Compress(const dib::FrameView& frame, int64_t index, bool forceKeyFrame, std::vector<Sample>& out)
{
    Impl& m = *impl_;
    if (!m.running) {
        m.error = "The compressor was not started";
        return false;
    }
    // The encoder and converter were set up for Begin's geometry, and the rows are read by it, so
    // any other size or depth must stop here.
    if (frame.width != m.width || frame.height != m.height || frame.bits != m.bits) {
        m.error = "The frame does not match the stream format";
        return false;
    }
    if (!m.entry) {
        // Uncompressed frames are DIB rows: bottom-up, padded to 4 bytes.
        const size_t stride = dib::RowStride(frame.width, frame.bits), used = size_t(frame.width) * (frame.bits / 8);
        Sample s;
        s.index = index;
        s.keyFrame = true;
        // Filling with zeros gives the padding bytes a fixed value, since the copy below covers
        // only the pixels.
        s.data.assign(stride * size_t(frame.height), 0);
        // The view counts rows from the top, the file from the bottom. For 5 x 3 frames at 24
        // bits, a row has 15 used bytes in a stride of 16, and row 0 lands at offset 32, the last
        // row of the sample.
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(s.data.data() + stride * size_t(frame.height - 1 - y), frame.Row(y), used);
        out.push_back(std::move(s));
        return true;
    }
    if (m.direct) {
        // The encoder copies the picture before the call returns; the buffer
        // only lends it the rows.
        av_frame_unref(m.frame.get());
        // The unref above resets these fields, so they are set again for each frame.
        m.frame->format = m.ctx->pix_fmt;
        m.frame->width = m.width;
        m.frame->height = m.height;
        // With a buffer attached, FFmpeg takes a reference instead of copying the whole picture
        // first. The buffer starts at the lowest address because bottom-up rows lie below `top` in
        // memory. The empty release function leaves ownership with the caller, and the read-only
        // flag keeps the encoder from writing into the rows.
        m.frame->buf[0] = av_buffer_create(frame.Lowest(), frame.Span(), [](void*, uint8_t*) {}, nullptr,
                                           AV_BUFFER_FLAG_READONLY);
        if (!m.frame->buf[0]) {
            m.error = "Out of memory";
            return false;
        }
        m.frame->data[0] = frame.top;
        m.frame->linesize[0] = int(frame.stride);
    } else {
        // The encoder may still hold a reference to the last picture; this gives the frame a new
        // buffer in that case, so the old picture is not overwritten.
        if (av_frame_make_writable(m.frame.get()) < 0) {
            m.error = "Out of memory";
            return false;
        }
        // From the top row, in whichever direction the rows lie.
        const uint8_t* src[1] = {frame.top};
        const int srcStride[1] = {int(frame.stride)};
        sws_scale(m.sws.get(), src, srcStride, 0, m.height, m.frame->data, m.frame->linesize);
    }
    // The frame object is reused, so its type is set every time; otherwise one forced key frame
    // would force all the later ones too.
    m.frame->pts = index;
    m.frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    // For a fixed quantiser the encoder takes the quality from each frame, not just from the
    // context.
    m.frame->quality = m.qscale ? m.ctx->global_quality : 0;
    const int rc = avcodec_send_frame(m.ctx.get(), m.frame.get());
    if (m.direct)
        av_frame_unref(m.frame.get()); // nothing may point at the caller's rows later
    if (rc < 0) {
        m.error = "Compression failed: " + ErrorText(rc);
        return false;
    }
    // Draining after each frame keeps the encoder's output empty, so the next send is not turned
    // away with EAGAIN.
    return m.Drain(out);
}

int Compressor::PreferredBits() const
{
    // A compressor fed 32-bit rows takes them without repacking; the rest
    // get the 24 bits of the movie's frames.
    return impl_->entry && impl_->entry->pixelFormat == AV_PIX_FMT_BGR0 ? 32 : 24;
}

bool Compressor::End(std::vector<Sample>& out)
{
    Impl& m = *impl_;
    // Ending twice, or without a successful Begin, is harmless and appends nothing.
    if (!m.running)
        return true;
    m.running = false;
    if (!m.ctx)
        return true;
    // A null frame tells the encoder that no more will come, so it gives out what it holds. It
    // takes no further frames after that; the next run needs a new context from Begin. This one is
    // kept, so Format still answers after End.
    const int rc = avcodec_send_frame(m.ctx.get(), nullptr);
    if (rc < 0 && rc != AVERROR_EOF) {
        m.error = "Compression failed: " + ErrorText(rc);
        return false;
    }
    return m.Drain(out);
}

VideoStreamFormat Compressor::Format() const
{
    const Impl& m = *impl_;
    VideoStreamFormat f;
    f.width = m.width;
    f.height = m.height;
    f.bits = m.bits;
    // Uncompressed streams keep the defaults: the DIB code, codec id 0 and the depth given to
    // Begin.
    if (!m.entry || !m.ctx)
        return f;
    // A tag set by the encoder itself goes first; the table's code fills in when it has none.
    f.fourcc = m.ctx->codec_tag ? m.ctx->codec_tag : WrittenFourCC(m.entry->fourcc);
    f.codecId = m.ctx->codec_id;
    // The depth describes the coded stream, not the frames fed in: 32-bit input is reported as 24
    // when the encoder states no depth.
    f.bits = m.ctx->bits_per_coded_sample ? m.ctx->bits_per_coded_sample : 24;
    if (m.ctx->extradata && m.ctx->extradata_size > 0)
        f.extradata.assign(m.ctx->extradata, m.ctx->extradata + m.ctx->extradata_size);
    return f;
}

// Begin clears the text and failures replace it; other successful calls leave it, so it means
// something only after a call has failed. SetOption and SetState refuse without setting it.
const std::string& Compressor::Error() const
{
    return impl_->error;
}

} // namespace video
