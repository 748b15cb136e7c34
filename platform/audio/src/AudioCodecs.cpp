/*
 * Lists the wave formats libavcodec can write, converts sample data between PCM and compressed
 * formats as a stream, and reads sound files into PCM. The compressed formats on offer are found
 * by opening the encoder and describing what it settled on. A conversion runs from source bytes
 * through a decoder (compressed source), the resampler, and a FIFO with an encoder (compressed
 * target) into the caller's vector. Open sets these stages up, Convert may then be called
 * repeatedly, and Flush ends the stream by draining the stages in the same order. ReadSoundFile
 * has its own chain of demuxer, decoder and resampler.
 */
#include "AudioCodecs.h"

#include "AvPtr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

// swr_free wants the address of the pointer so that it can null it; here that is the local copy,
// since the unique_ptr drops its own.
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
// Closes the input file as well as freeing the context, so it fits only contexts that
// avformat_open_input has opened.
struct FormatContextDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoDeleter>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// Interleaved sample memory from av_samples_alloc.
struct SampleBuffer {
    // Array of plane pointers; stays null when the allocation fails, which the destructor allows
    // for.
    uint8_t** data = nullptr;
    ~SampleBuffer()
    {
        // There are two allocations: the pointer array, and one sample block shared by all planes
        // and starting at data[0]. The block goes first because its address is stored in the
        // array.
        if (data)
            av_freep(&data[0]);
        av_freep(&data);
    }
};

std::string ErrorText(int err)
{
    // av_strerror writes a generic text for codes it does not know, so its result needs no check.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// The log level is process-wide, so this also silences other users of the libraries. Repeating the
// call is harmless, which spares callers a separate initialisation step.
void Quiet()
{
    // Codec chatter stays off the terminal; failures come back as results.
    av_log_set_level(AV_LOG_QUIET);
}

// Ties a wave format tag to its display name and its libavcodec codec.
struct TagEntry {
    uint16_t tag;
    const char* name;
    AVCodecID id;
    const char* encoder; // preferred encoder name, or null for the default one
};

// The order here is the order FormatTags returns. PCM has no codec id because MakeFormat,
// OpenSource and OpenTarget each handle it before they look for a codec.
const TagEntry kTags[] = {
    {kTagPcm, "PCM", AV_CODEC_ID_NONE, nullptr},
    {kTagMsAdpcm, "Microsoft ADPCM", AV_CODEC_ID_ADPCM_MS, nullptr},
    {kTagImaAdpcm, "IMA ADPCM", AV_CODEC_ID_ADPCM_IMA_WAV, nullptr},
    {kTagALaw, "CCITT A-Law", AV_CODEC_ID_PCM_ALAW, nullptr},
    {kTagMuLaw, "CCITT u-Law", AV_CODEC_ID_PCM_MULAW, nullptr},
    {kTagGsm610, "GSM 6.10", AV_CODEC_ID_GSM_MS, nullptr},
    {kTagMp3, "MPEG Layer-3", AV_CODEC_ID_MP3, "libmp3lame"},
};

// The result points into the static table, so nobody frees it; null means an unknown tag.
const TagEntry* FindTag(uint16_t tag)
{
    for (const auto& t : kTags)
        if (t.tag == tag)
            return &t;
    return nullptr;
}

// A build of libavcodec without the preferred encoder falls back to the default one for the codec
// id. The result can still be null, which OpenEncoder checks.
const AVCodec* FindEncoder(const TagEntry& t)
{
    if (t.encoder)
        if (const AVCodec* c = avcodec_find_encoder_by_name(t.encoder))
            return c;
    return avcodec_find_encoder(t.id);
}

bool IsPcm(const WaveFormat& f)
{
    return f.formatTag == kTagPcm;
}

// PCM this system reads and writes: 8-bit unsigned or 16-bit signed.
bool ValidPcm(const WaveFormat& f)
{
    // The block size must agree with channels and depth, for instance 2 * 16 / 8 = 4, because
    // later code turns bytes into sample counts and back with blockAlign alone. The lower limits
    // also keep it from being zero when Convert divides by it.
    return IsPcm(f) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.channels >= 1 && f.channels <= 8 &&
           f.samplesPerSec >= 1000 && f.samplesPerSec <= 384000 && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// Both results are packed formats, so plane 0 holds all channels. Any depth other than 8 gives
// S16, so the answer means something only together with ValidPcm.
AVSampleFormat PcmSampleFormat(const WaveFormat& f)
{
    return f.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

bool RateAllowed(const AVCodec* c, int rate)
{
    // libavcodec leaves the list null when an encoder names no restriction; otherwise the list
    // ends with a zero.
    if (!c->supported_samplerates)
        return true;
    for (const int* r = c->supported_samplerates; *r; ++r)
        if (*r == rate)
            return true;
    return false;
}

// Packed 16-bit is preferred as it is closest to the PCM handled here. Otherwise the encoder's
// first format is taken, which may be planar; the resampler and the FIFO work in whatever is
// returned.
AVSampleFormat EncoderSampleFormat(const AVCodec* c)
{
    if (!c->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = c->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16)
            return *f;
    return c->sample_fmts[0];
}

// The bytes of one compressed block; ADPCM block sizes as the classic
// drivers chose them, so the files look familiar to other players.
int AdpcmBlockSize(uint32_t rate, uint16_t channels)
{
    // At 22050 Hz in stereo this gives 512 * 2 = 1024 bytes; at 44100 Hz in mono it gives 1024.
    const int perChannel = rate <= 11025 ? 256 : rate <= 22050 ? 512 : 1024;
    return perChannel * channels;
}

// Opens an encoder for `tag` at a rate, channel count and (for MP3) bit
// rate; block size for ADPCM. Null when the codec refuses.
CodecContextPtr OpenEncoder(const TagEntry& t, uint32_t rate, uint16_t channels, int64_t bitRate, int blockSize)
{
    const AVCodec* codec = FindEncoder(t);
    // Compressed targets are limited to two channels, which is why SuggestFormat folds wider
    // sources to stereo. A zero rate would also make the time base below invalid.
    if (!codec || rate == 0 || channels == 0 || channels > 2 || !RateAllowed(codec, int(rate)))
        return nullptr;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return nullptr;
    ctx->sample_rate = int(rate);
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = EncoderSampleFormat(codec);
    // Zero leaves the encoder's default bit rate in place.
    if (bitRate > 0)
        ctx->bit_rate = bitRate;
    // One tick is one sample, which lets Encode count timestamps in samples.
    ctx->time_base = AVRational{1, int(rate)};
    AVDictionary* opts = nullptr;
    // The block size is an option private to the encoder, so it has to go through the dictionary
    // instead of a context field.
    if (blockSize > 0)
        av_dict_set_int(&opts, "block_size", blockSize, 0);
    const int rc = avcodec_open2(ctx.get(), codec, &opts);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it must be freed on
    // success and on failure.
    av_dict_free(&opts);
    if (rc < 0)
        return nullptr;
    return ctx;
}

// Appends the low 16 bits, low byte first as wave headers need; higher bits are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// Reads a low-byte-first value; the caller makes sure that two bytes are there.
uint32_t Get16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// The format record an opened encoder writes.
WaveFormat FormatOfEncoder(uint16_t tag, const AVCodecContext& c)
{
    // MakeFormat uses this record to offer a format, and OpenTarget builds it again to check that
    // a requested format is what the encoder will write. A changed field here therefore affects
    // which stored formats can still be opened.
    WaveFormat f;
    f.formatTag = tag;
    f.channels = uint16_t(c.ch_layout.nb_channels);
    f.samplesPerSec = uint32_t(c.sample_rate);
    switch (tag) {
    case kTagMp3: {
        // MP3 frames are not fixed blocks, so the record counts in single bytes and gives no
        // sample depth.
        f.blockAlign = 1;
        f.bitsPerSample = 0;
        f.avgBytesPerSec = uint32_t(c.bit_rate / 8);
        // MPEGLAYER3WAVEFORMAT: id, flags (padding off), block size, frames per block, codec delay.
        const uint32_t block = uint32_t((c.sample_rate >= 32000 ? 144 : 72) * c.bit_rate / c.sample_rate);
        // The flags field is 32 bits wide, so 2 and 0 are its low and high halves, and the record
        // comes to 12 extra bytes. The block size is rounded down: 128000 bit/s at 44100 Hz gives
        // 144 * 128000 / 44100 = 417.
        Put16(f.extra, 1);
        Put16(f.extra, 2);
        Put16(f.extra, 0);
        Put16(f.extra, block);
        Put16(f.extra, 1);
        Put16(f.extra, 1393);
        break;
    }
    // A block of 65 bytes holds 320 samples, so 8000 Hz comes to 8000 * 65 / 320 = 1625 bytes per
    // second. The 320 stored in the extra bytes is what SamplesPerBlock reads back.
    case kTagGsm610:
        f.blockAlign = 65;
        f.bitsPerSample = 0;
        f.avgBytesPerSec = uint32_t(c.sample_rate) * 65 / 320;
        Put16(f.extra, 320);
        break;
    case kTagALaw:
    case kTagMuLaw:
        f.blockAlign = f.channels;
        f.bitsPerSample = 8;
        f.avgBytesPerSec = f.samplesPerSec * f.channels;
        break;
    default: { // ADPCM
        f.blockAlign = uint16_t(c.block_align);
        f.bitsPerSample = 4;
        // An encoder that supplies its own extra data has it copied whole; otherwise just the
        // samples per block are written. SamplesPerBlock takes the first two extra bytes as that
        // count.
        if (c.extradata && c.extradata_size > 0)
            f.extra.assign(c.extradata, c.extradata + c.extradata_size);
        else
            Put16(f.extra, uint32_t(c.frame_size));
        // Guards the division. Blocks of 512 bytes with 1017 samples at 22050 Hz give 22050 * 512
        // / 1017 = 11100 bytes per second; the product is formed in 64 bits.
        const uint32_t perBlock = c.frame_size > 0 ? uint32_t(c.frame_size) : 1;
        f.avgBytesPerSec = uint32_t(uint64_t(f.samplesPerSec) * f.blockAlign / perBlock);
        break;
    }
    }
    return f;
}

// The rate is per channel: 44100 Hz stereo gives 128000, 22050 Hz stereo 64000 and 11025 Hz mono
// 16000.
int64_t Mp3BitRate(uint32_t rate, uint16_t channels)
{
    return int64_t(channels) * (rate <= 12000 ? 16000 : rate <= 24000 ? 32000 : 64000);
}

// Uses `bits` for PCM alone and `bitRate` for MP3 alone. For a compressed tag it opens an encoder,
// reads the record from it and closes it again, so an empty result means that the encoder is
// missing or refuses the combination.
std::optional<WaveFormat> MakeFormat(uint16_t tag, uint32_t rate, uint16_t channels, int bits, int64_t bitRate)
{
    if (tag == kTagPcm) {
        if (bits != 8 && bits != 16)
            return std::nullopt;
        return WaveFormat::Pcm(rate, channels, uint16_t(bits));
    }
    const TagEntry* t = FindTag(tag);
    if (!t)
        return std::nullopt;
    const bool adpcm = tag == kTagMsAdpcm || tag == kTagImaAdpcm;
    const auto ctx = OpenEncoder(*t, rate, channels, tag == kTagMp3 ? bitRate : 0,
                                 adpcm ? AdpcmBlockSize(rate, channels) : 0);
    if (!ctx)
        return std::nullopt;
    return FormatOfEncoder(tag, *ctx);
}

std::string Thousands(uint32_t v)
{
    std::string s = std::to_string(v);
    // Works from the right so that a comma already inserted does not shift the positions still to
    // come: 1234567 becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), 1, ',');
    return s;
}

// Samples per block of a format, for size estimates.
uint32_t SamplesPerBlock(const WaveFormat& f)
{
    if (IsPcm(f) || f.formatTag == kTagALaw || f.formatTag == kTagMuLaw)
        return 1;
    // Never returns zero, because OutputSize divides by the result.
    if ((f.formatTag == kTagMsAdpcm || f.formatTag == kTagImaAdpcm || f.formatTag == kTagGsm610) && f.extra.size() >= 2)
        return std::max<uint32_t>(1, Get16(f.extra.data()));
    // The samples in an MPEG-1 Layer 3 frame; also the answer for ADPCM or GSM records whose extra
    // bytes are too short to hold a count.
    return 1152;
}

// Leaves out bitsPerSample and the extra bytes, so records that differ only there count as equal.
bool SameFormat(const WaveFormat& a, const WaveFormat& b)
{
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.blockAlign == b.blockAlign && a.avgBytesPerSec == b.avgBytesPerSec;
}

} // namespace

std::vector<FormatTagInfo> FormatTags()
{
    Quiet();
    std::vector<FormatTagInfo> tags;
    // PCM needs no encoder and is listed unconditionally. The other tags appear only if at least
    // one of their formats opens, so each call tries real encoders.
    for (const auto& t : kTags)
        if (t.tag == kTagPcm || !FormatsOfTag(t.tag).empty())
            tags.push_back({t.tag, t.name});
    return tags;
}

// An unknown tag gives an empty string, not an error.
std::string FormatTagName(uint16_t tag)
{
    const TagEntry* t = FindTag(tag);
    return t ? t->name : "";
}

std::vector<WaveFormat> FormatsOfTag(uint16_t tag)
{
    Quiet();
    std::vector<WaveFormat> list;
    // Skips combinations the encoder refused and formats already listed, and keeps the order in
    // which they were tried.
    auto add = [&list](std::optional<WaveFormat> f) {
        if (f && std::find(list.begin(), list.end(), *f) == list.end())
            list.push_back(std::move(*f));
    };
    static const uint32_t kRates[] = {8000, 11025, 22050, 44100, 48000};
    switch (tag) {
    case kTagPcm:
        for (uint32_t r : kRates)
            for (int bits : {8, 16})
                for (uint16_t ch : {1, 2})
                    add(MakeFormat(tag, r, ch, bits, 0));
        break;
    case kTagGsm610:
        // A single combination is offered, the same one SuggestFormat picks for this tag.
        add(MakeFormat(tag, 8000, 1, 0, 0));
        break;
    case kTagMp3: {
        // MP3 needs a bit rate for each combination, so its choices are listed by hand, in kbit/s,
        // instead of being made from kRates.
        struct M { uint32_t rate; uint16_t ch; int kbit; };
        static const M kMp3[] = {{8000, 1, 8},    {11025, 1, 16}, {22050, 1, 24}, {22050, 1, 32},
                                 {22050, 2, 56},  {44100, 1, 64}, {44100, 2, 128}, {48000, 2, 128}};
        for (const M& m : kMp3)
            add(MakeFormat(tag, m.rate, m.ch, 0, int64_t(m.kbit) * 1000));
        break;
    }
    default:
        // Unknown tags give an empty list. For known ones every rate is tried in mono and stereo,
        // and `add` drops what the encoder will not take.
        if (!FindTag(tag))
            break;
        for (uint32_t r : kRates)
            for (uint16_t ch : {1, 2})
                add(MakeFormat(tag, r, ch, 0, 0));
        break;
    }
    return list;
}

std::string FormatDetails(const WaveFormat& f)
{
    std::string s;
    // These records carry no sample depth, so the bit rate describes them instead: GSM at 1625
    // bytes per second reads "13 kBit/s, 8,000 Hz, Mono".
    if (f.formatTag == kTagMp3 || f.formatTag == kTagGsm610)
        s = std::to_string(f.avgBytesPerSec * 8 / 1000) + " kBit/s, ";
    s += Thousands(f.samplesPerSec) + " Hz";
    if (f.bitsPerSample != 0)
        s += ", " + std::to_string(f.bitsPerSample) + " Bit";
    s += f.channels == 1 ? ", Mono" : f.channels == 2 ? ", Stereo" : ", " + std::to_string(f.channels) + " Channels";
    return s;
}

size_t MaxFormatSize()
{
    // Microsoft ADPCM carries the largest record: 18 bytes and 32 extra.
    return 18 + 32;
}

std::optional<WaveFormat> SuggestFormat(const WaveFormat& source, uint16_t tag)
{
    Quiet();
    if (source.channels == 0 || source.samplesPerSec == 0)
        return std::nullopt;
    // PCM comes before the same-tag test below, so a PCM source of another depth is turned into 16
    // bits instead of being returned unchanged. Only an 8-bit PCM source stays at 8 bits.
    if (tag == kTagPcm) {
        const int bits = IsPcm(source) && source.bitsPerSample == 8 ? 8 : 16;
        return MakeFormat(tag, source.samplesPerSec, source.channels, bits, 0);
    }
    if (source.formatTag == tag)
        return source;
    // OpenEncoder refuses more than two channels.
    const uint16_t ch = std::min<uint16_t>(source.channels, 2);
    if (tag == kTagGsm610)
        return MakeFormat(tag, 8000, 1, 0, 0);
    if (tag == kTagMp3) {
        static const uint32_t kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
        // Ends as the highest listed rate that does not exceed the source: 37800 Hz gives 32000. A
        // source below 8000 Hz keeps the first entry. The loop depends on the table being in
        // ascending order.
        uint32_t best = kMp3Rates[0];
        for (uint32_t r : kMp3Rates)
            if (r <= source.samplesPerSec)
                best = r;
        return MakeFormat(tag, best, ch, 0, Mp3BitRate(best, ch));
    }
    // The other codecs keep the source rate; the result is empty when the encoder refuses it or
    // the tag is unknown.
    return MakeFormat(tag, source.samplesPerSec, ch, 0, 0);
}

// ---- conversion streams ----

struct Converter::Impl {
    WaveFormat from, to;
    // Text of the last failure. Open copies it out, because on failure the Impl is destroyed.
    std::string error;

    // Source side: PCM bytes, or a decoder (with a parser for streams that
    // are not cut into blocks).
    CodecContextPtr decoder;
    ParserPtr parser;
    // Serves both as decoder input and as encoder output, which works only because Decode clears
    // it before any frame travels on to the encoder.
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};

    // Target side: PCM bytes, or an encoder fed in whole frames from a FIFO.
    CodecContextPtr encoder;
    // Evens out the difference between the sample runs the resampler delivers and the frame length
    // the encoder demands.
    FifoPtr fifo;
    // Samples sent to the encoder so far, silence included.
    int64_t pts = 0;

    // Made in Open for a PCM source, but only at the first decoded frame for a compressed one;
    // still null in Flush if nothing was decoded.
    SwrPtr swr;
    // The format the resampler produces. OpenTarget sets it, so it must run before
    // EnsureResampler.
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    bool flushed = false;

    // Returns false so that a check can be written as `condition || Fail(text)`.
    bool Fail(const std::string& text)
    {
        error = text;
        return false;
    }

    bool OpenSource()
    {
        if (IsPcm(from))
            return ValidPcm(from) || Fail("The source format is not supported.");
        const TagEntry* t = FindTag(from.formatTag);
        const AVCodec* codec = t ? avcodec_find_decoder(t->id) : nullptr;
        // The block size matters here because FeedCompressed divides by it.
        if (!codec || from.channels == 0 || from.samplesPerSec == 0 || from.blockAlign == 0)
            return Fail("No decoder for the source format.");
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder)
            return Fail("Out of memory.");
        decoder->sample_rate = int(from.samplesPerSec);
        av_channel_layout_default(&decoder->ch_layout, from.channels);
        decoder->block_align = from.blockAlign;
        decoder->bits_per_coded_sample = from.bitsPerSample;
        if (!from.extra.empty()) {
            // The codec context frees this memory itself, so it must come from the av_malloc
            // family. The zeroed padding is required because bitstream readers may read beyond the
            // end.
            decoder->extradata = static_cast<uint8_t*>(av_mallocz(from.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!decoder->extradata)
                return Fail("Out of memory.");
            std::memcpy(decoder->extradata, from.extra.data(), from.extra.size());
            decoder->extradata_size = int(from.extra.size());
        }
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
            return Fail("The decoder refused the source format.");
        // MP3 data may reach Convert cut at any byte, so a parser has to find the frame
        // boundaries.
        if (from.formatTag == kTagMp3)
            parser.reset(av_parser_init(codec->id));
        return true;
    }

    bool OpenTarget()
    {
        if (IsPcm(to)) {
            outFormat = PcmSampleFormat(to);
            return ValidPcm(to) || Fail("The target format is not supported.");
        }
        const TagEntry* t = FindTag(to.formatTag);
        if (!t)
            return Fail("No encoder for the target format.");
        const bool adpcm = to.formatTag == kTagMsAdpcm || to.formatTag == kTagImaAdpcm;
        // The bit rate and block size are recovered from the record: 16000 bytes per second gives
        // 128000 bit/s, and blockAlign is the ADPCM block size.
        encoder = OpenEncoder(*t, to.samplesPerSec, to.channels, to.formatTag == kTagMp3 ? int64_t(to.avgBytesPerSec) * 8 : 0,
                              adpcm ? to.blockAlign : 0);
        if (!encoder)
            return Fail("No encoder for the target format.");
        // The encoder must write exactly the records the format describes.
        if (!SameFormat(FormatOfEncoder(to.formatTag, *encoder), to))
            return Fail("The encoder cannot write the target format.");
        outFormat = encoder->sample_fmt;
        // This is only a starting capacity; av_audio_fifo_write enlarges the FIFO when needed.
        fifo.reset(av_audio_fifo_alloc(outFormat, to.channels, std::max(encoder->frame_size, 1024)));
        return fifo != nullptr || Fail("Out of memory.");
    }

    bool EnsureResampler(AVSampleFormat inFormat, int inRate, int inChannels)
    {
        if (swr)
            return true;
        AVChannelLayout inLayout{}, outLayout{};
        av_channel_layout_default(&inLayout, inChannels);
        av_channel_layout_default(&outLayout, to.channels);
        SwrContext* s = nullptr;
        // One resampler changes rate, channel count and sample format together, so it is used even
        // when source and target agree on some of these.
        const int rc = swr_alloc_set_opts2(&s, &outLayout, outFormat, int(to.samplesPerSec), &inLayout, inFormat, inRate, 0,
                                           nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        // Ownership is taken before the checks so that a context whose setup fails is still freed.
        swr.reset(s);
        if (rc < 0 || !s || swr_init(s) < 0)
            return Fail("Unable to set up the resampler.");
        return true;
    }

    // Resamples `count` input samples (null input drains) and passes them on.
    bool Resample(const uint8_t* const* in, int count, std::vector<uint8_t>& out)
    {
        // An upper bound that includes samples the resampler still holds from earlier calls;
        // swr_convert below reports the real number.
        const int room = swr_get_out_samples(swr.get(), count);
        if (room < 0)
            return Fail("Resampler failure.");
        if (room == 0)
            return true;
        SampleBuffer buf;
        if (av_samples_alloc_array_and_samples(&buf.data, nullptr, to.channels, room, outFormat, 0) < 0)
            return Fail("Out of memory.");
        const int n = swr_convert(swr.get(), buf.data, room, const_cast<const uint8_t**>(in), count);
        if (n < 0)
            return Fail("Resampler failure.");
        return Deliver(buf.data, n, out);
    }

    bool Deliver(uint8_t** data, int n, std::vector<uint8_t>& out)
    {
        if (n <= 0)
            return true;
        // A PCM target is packed, so plane 0 holds everything: 100 samples of 16-bit stereo are
        // 400 bytes.
        if (!encoder) {
            const size_t bytes = size_t(n) * to.blockAlign;
            out.insert(out.end(), data[0], data[0] + bytes);
            return true;
        }
        if (av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(data), n) < n)
            return Fail("Out of memory.");
        return Encode(false, out);
    }

    bool ReceivePackets(std::vector<uint8_t>& out)
    {
        for (;;) {
            const int rc = avcodec_receive_packet(encoder.get(), packet.get());
            // Neither is a failure: the first means that the encoder wants more input, the second
            // that it is fully drained.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return Fail("Encoder failure: " + ErrorText(rc));
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }

    // Feeds whole frames from the FIFO; at the end the rest too, padded with
    // silence when the encoder takes only whole frames.
    bool Encode(bool last, std::vector<uint8_t>& out)
    {
        // A frame size of zero means that the encoder accepts any length, so the FIFO is emptied
        // in pieces of 1024.
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        const bool variable = encoder->frame_size == 0 ||
                              (encoder->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME));
        while (av_audio_fifo_size(fifo.get()) >= frameSize || (last && av_audio_fifo_size(fifo.get()) > 0)) {
            const int have = std::min(av_audio_fifo_size(fifo.get()), frameSize);
            FramePtr f(av_frame_alloc());
            if (!f)
                return Fail("Out of memory.");
            // With 320-sample frames and 100 samples left, an encoder that needs whole frames gets
            // 320, of which 220 are silence; one that accepts a short frame gets 100.
            f->nb_samples = (have < frameSize && !variable) ? frameSize : have;
            f->format = outFormat;
            f->sample_rate = encoder->sample_rate;
            if (av_channel_layout_copy(&f->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer(f.get(), 0) < 0)
                return Fail("Out of memory.");
            // Must come before the read, which overwrites only the first `have` samples and leaves
            // the silence behind them.
            av_samples_set_silence(f->data, 0, f->nb_samples, to.channels, outFormat);
            if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(f->data), have) < have)
                return Fail("Encoder failure.");
            f->pts = pts;
            pts += f->nb_samples;
            const int rc = avcodec_send_frame(encoder.get(), f.get());
            if (rc < 0)
                return Fail("Encoder failure: " + ErrorText(rc));
            // Packets are fetched after each frame so that the encoder has room to accept the next
            // one.
            if (!ReceivePackets(out))
                return false;
        }
        return true;
    }

    bool ReceiveFrames(std::vector<uint8_t>& out)
    {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return Fail("Decoder failure: " + ErrorText(rc));
            // The frame itself tells the sample format, rate and channels the decoder really
            // produces, so the resampler waits for it. extended_data also covers planar audio with
            // more planes than `data` can hold.
            const bool ok = EnsureResampler(AVSampleFormat(frame->format), frame->sample_rate, frame->ch_layout.nb_channels) &&
                            Resample(frame->extended_data, frame->nb_samples, out);
            // Released before the result is tested, so that the failure path lets go of it too.
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
    }

    bool Decode(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
    {
        // The packet only borrows the caller's bytes and has no buffer reference; libavcodec makes
        // its own copy of such data.
        packet->data = const_cast<uint8_t*>(data);
        packet->size = int(size);
        // A size of zero sends a null packet, which starts draining; after that the decoder takes
        // no more data.
        const int rc = avcodec_send_packet(decoder.get(), size ? packet.get() : nullptr);
        // Cleared before ReceiveFrames, which may lead down to ReceivePackets and reuse this
        // packet.
        packet->data = nullptr;
        packet->size = 0;
        // A damaged block loses its own samples only.
        if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR_EOF)
            return Fail("Decoder failure: " + ErrorText(rc));
        return ReceiveFrames(out);
    }

    bool FeedCompressed(const uint8_t* data, size_t size, bool aligned, size_t& used, std::vector<uint8_t>& out)
    {
        if (parser) {
            // The parser keeps a partial frame until more arrives or the end.
            size_t pos = 0;
            while (pos < size) {
                uint8_t* frameData = nullptr;
                int frameSize = 0;
                // Each call gets at most 1 MiB, since the length is an int. It may consume bytes
                // without completing a frame, or hand back a frame completed from earlier bytes.
                const int n = av_parser_parse2(parser.get(), decoder.get(), &frameData, &frameSize, data + pos,
                                               int(std::min<size_t>(size - pos, 1 << 20)), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                if (n < 0)
                    return Fail("Decoder failure.");
                pos += size_t(n);
                // Decoded at once, because the frame may lie in the parser's own buffer, which the
                // next call can overwrite.
                if (frameSize > 0 && !Decode(frameData, size_t(frameSize), out))
                    return false;
                // Neither bytes taken nor a frame returned means no progress, and the loop would
                // not end.
                if (n == 0 && frameSize == 0)
                    break;
            }
            // The parser holds any partial frame itself, so the caller must not send those bytes
            // again.
            used = size;
            return true;
        }
        const size_t block = from.blockAlign;
        // Rounds down to full blocks: 1000 bytes with 256-byte blocks give 768.
        const size_t whole = size / block * block;
        // Byte-per-sample codecs take any number of whole blocks per packet.
        const size_t step = (from.formatTag == kTagALaw || from.formatTag == kTagMuLaw) ? std::max<size_t>(block, 4096 / block * block)
                                                                                         : block;
        // The other codecs get exactly one block per packet. Mono A-law has one-byte blocks and a
        // step of 4096, so 10000 bytes go as 4096, 4096 and 1808.
        size_t pos = 0;
        for (; pos < whole; pos += std::min(step, whole - pos))
            if (!Decode(data + pos, std::min(step, whole - pos), out))
                return false;
        // When the caller does not promise aligned data, the rest is decoded as a short block.
        // Otherwise it is left out of `used`, and the caller must pass it again in front of the
        // next data.
        if (!aligned && pos < size) {
            if (!Decode(data + pos, size - pos, out))
                return false;
            pos = size;
        }
        used = pos;
        return true;
    }
};

Converter::Converter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
Converter::~Converter() = default;

std::unique_ptr<Converter> Converter::Open(const WaveFormat& from, const WaveFormat& to, std::string& error)
{
    Quiet();
    auto impl = std::make_unique<Impl>();
    impl->from = from;
    impl->to = to;
    // The packet and frame are allocated by member initialisers, which cannot report a failure
    // themselves.
    if (!impl->packet || !impl->frame) {
        error = "Out of memory.";
        return nullptr;
    }
    // OpenTarget must be done before the resampler is made below, as it chooses the output format.
    if (!impl->OpenSource() || !impl->OpenTarget()) {
        error = impl->error;
        return nullptr;
    }
    // A PCM source describes its samples fully, so setup errors can show here; a compressed source
    // waits for its first frame.
    if (IsPcm(from) && !impl->EnsureResampler(PcmSampleFormat(from), int(from.samplesPerSec), from.channels)) {
        error = impl->error;
        return nullptr;
    }
    return std::unique_ptr<Converter>(new Converter(std::move(impl)));
}

size_t Converter::OutputSize(size_t inputBytes) const
{
    const WaveFormat& f = impl_->from;
    const WaveFormat& t = impl_->to;
    // Estimates high. For 8820 bytes of 16-bit stereo at 44100 Hz going to 16-bit mono at 22050
    // Hz: 2206 blocks, 6302 samples with the reserve, 7247 after the rate change and its reserve,
    // 7249 output blocks, 14498 bytes.
    const uint64_t blocks = inputBytes / std::max<uint16_t>(f.blockAlign, 1) + 1;
    uint64_t samples = blocks * SamplesPerBlock(f) + 4096;
    samples = samples * t.samplesPerSec / std::max<uint32_t>(f.samplesPerSec, 1) + 4096;
    const uint64_t outBlocks = samples / SamplesPerBlock(t) + 2;
    uint64_t bytes = outBlocks * std::max<uint16_t>(t.blockAlign, 1);
    // MP3 has a blockAlign of 1, so blocks say nothing about its size; the byte rate is used
    // instead, doubled and with a fixed reserve.
    if (t.formatTag == kTagMp3)
        bytes = samples * t.avgBytesPerSec / std::max<uint32_t>(t.samplesPerSec, 1) * 2 + 8192;
    // Capped at 2 GiB, so for very large inputs the result is no longer an upper bound.
    return size_t(std::min<uint64_t>(bytes, uint64_t(1) << 31));
}

bool Converter::Convert(const uint8_t* data, size_t size, bool blockAligned, size_t& used, std::vector<uint8_t>& out)
{
    Impl& m = *impl_;
    // Set first, so that a call on an ended stream reports nothing consumed.
    used = 0;
    if (m.flushed)
        return m.Fail("The conversion stream has ended.");
    if (!m.decoder) {
        // No decoder means PCM. Ten bytes with a block size of 4 make two samples: `used` is 8 for
        // aligned input, leaving two bytes for the next call, and 10 otherwise.
        const int count = int(size / m.from.blockAlign);
        used = size_t(count) * m.from.blockAlign;
        if (!blockAligned)
            used = size; // a partial sample frame at the very end carries no sound
        if (count == 0)
            return true;
        // Packed PCM has a single plane, whatever the channel count.
        const uint8_t* in[1] = {data};
        return m.Resample(in, count, out);
    }
    return m.FeedCompressed(data, size, blockAligned, used, out);
}

bool Converter::Flush(std::vector<uint8_t>& out)
{
    Impl& m = *impl_;
    if (m.flushed)
        return true;
    // Set before the work, so a second call does nothing and returns true even if the first one
    // failed.
    m.flushed = true;
    if (m.decoder) {
        if (m.parser) {
            uint8_t* frameData = nullptr;
            int frameSize = 0;
            // Empty input tells the parser that the stream has ended, which makes it give up the
            // frame it was holding back.
            av_parser_parse2(m.parser.get(), m.decoder.get(), &frameData, &frameSize, nullptr, 0, AV_NOPTS_VALUE,
                             AV_NOPTS_VALUE, 0);
            if (frameSize > 0 && !m.Decode(frameData, size_t(frameSize), out))
                return false;
        }
        // Empties the decoder; its last frames must pass the resampler before that is drained in
        // turn.
        if (!m.Decode(nullptr, 0, out))
            return false;
    }
    if (m.swr && !m.Resample(nullptr, 0, out))
        return false;
    if (m.encoder) {
        // The remaining samples go in before the null frame below, after which the encoder accepts
        // no more.
        if (!m.Encode(true, out))
            return false;
        const int rc = avcodec_send_frame(m.encoder.get(), nullptr);
        if (rc < 0 && rc != AVERROR_EOF)
            return m.Fail("Encoder failure: " + ErrorText(rc));
        if (!m.ReceivePackets(out))
            return false;
    }
    return true;
}

const std::string& Converter::Error() const
{
    return impl_->error;
}

// Opens a complete converter and discards it, so it costs as much as a real Open. For a compressed
// source it does not cover the resampler, which is made later.
bool CanConvert(const WaveFormat& from, const WaveFormat& to)
{
    std::string error;
    return Converter::Open(from, to, error) != nullptr;
}

// ---- sound files ----

bool ReadSoundFile(const std::filesystem::path& path, const WaveFormat& to, std::vector<uint8_t>& out, std::string& error,
                   size_t maxBytes)
{
    Quiet();
    out.clear();
    if (!ValidPcm(to)) {
        error = "The recording format is not supported.";
        return false;
    }
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "Unable to open " + path.string() + "\n" + ErrorText(rc);
        return false;
    }
    // Ownership starts only after success, because avformat_open_input frees the context itself
    // when it fails.
    FormatContextPtr fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
        error = "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
        return false;
    }
    const AVCodec* codec = nullptr;
    // Also looks up the decoder for the chosen stream and returns it in `codec`.
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = "Unable to open audio stream " + path.string();
        return false;
    }
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    // Copies rate, channels and extra data from the stream, which the decoder needs before it is
    // opened.
    if (!dec || avcodec_parameters_to_context(dec.get(), fmt->streams[stream]->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0) {
        error = "Unable to read audio stream format " + path.string();
        return false;
    }
    SwrPtr swr;
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!pkt || !frame) {
        error = "Out of memory.";
        return false;
    }
    const AVSampleFormat outFormat = PcmSampleFormat(to);
    auto convert = [&](const uint8_t* const* in, int count) -> bool {
        const int room = swr_get_out_samples(swr.get(), count);
        // Zero means that there is nothing to write, which is a success; only a negative value is
        // an error.
        if (room <= 0)
            return room == 0;
        SampleBuffer buf;
        if (av_samples_alloc_array_and_samples(&buf.data, nullptr, to.channels, room, outFormat, 0) < 0)
            return false;
        const int n = swr_convert(swr.get(), buf.data, room, const_cast<const uint8_t**>(in), count);
        if (n < 0)
            return false;
        const size_t bytes = size_t(n) * to.blockAlign;
        // Checked before appending, so `out` never exceeds the limit. A recording that is too long
        // fails as a whole instead of being cut short.
        if (out.size() + bytes > maxBytes)
            return false;
        out.insert(out.end(), buf.data[0], buf.data[0] + bytes);
        return true;
    };
    auto drain = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_frame(dec.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // Built from the first decoded frame, whose actual format and channel layout may
            // differ from what the file header says.
            if (!swr) {
                AVChannelLayout outLayout{};
                av_channel_layout_default(&outLayout, to.channels);
                SwrContext* s = nullptr;
                const int ok = swr_alloc_set_opts2(&s, &outLayout, outFormat, int(to.samplesPerSec), &frame->ch_layout,
                                                   AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                av_channel_layout_uninit(&outLayout);
                swr.reset(s);
                if (ok < 0 || !s || swr_init(s) < 0)
                    return false;
            }
            const bool ok = convert(frame->extended_data, frame->nb_samples);
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
    };
    bool ok = true;
    while (ok && av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == stream) {
            const int r = avcodec_send_packet(dec.get(), pkt.get());
            // A damaged packet is skipped and reading goes on; any other decoder error ends it.
            ok = (r >= 0 || r == AVERROR_INVALIDDATA) && drain();
        }
        // Needed for packets of other streams too, since av_read_frame hands over a new reference
        // each time.
        av_packet_unref(pkt.get());
    }
    if (ok) {
        // The null packet makes the decoder release its delayed frames; the resampler's tail
        // follows, if a resampler was ever made.
        avcodec_send_packet(dec.get(), nullptr);
        ok = drain() && (!swr || convert(nullptr, 0));
    }
    if (!ok) {
        error = "Error reading file " + path.string();
        // A failure leaves no partial sound behind.
        out.clear();
        return false;
    }
    // A file that decodes without error but yields no samples is also reported as a failure.
    if (out.empty()) {
        error = "Error reading file " + path.string();
        return false;
    }
    return true;
}

void CodecsVersion(unsigned& major, unsigned& minor)
{
    // The library packs its version into one integer, of which the micro part is not passed on.
    const unsigned v = avcodec_version();
    major = AV_VERSION_MAJOR(v);
    minor = AV_VERSION_MINOR(v);
}

} // namespace audio
