/*
 * Reads the first usable video and sound stream of a file through libavformat and turns video
 * samples into DIBs. MediaReader::Open picks the streams; NextVideo and NextAudio then pull
 * packets through ReadOne, which parks packets of the other stream in a queue, so the two can be
 * read in any interleaving. FrameDecoder is opened with the format from Video() and fed the
 * samples in order: uncompressed ones are copied, others go through the codec and the scaler. It
 * keeps its latest picture, because an empty sample means that picture again.
 */
#include "AviReader.h"

#include "FfmpegUtil.h"
#include "PictureLimit.h"

#include <deque>

namespace video {

using namespace detail;

namespace {

// The largest sample we accept from a file, so that a damaged length cannot
// make us allocate without bound.
constexpr int kMaxSampleBytes = 256 << 20;

} // namespace

struct MediaReader::Impl {
    AVFormatContext* fmt = nullptr;
    int videoIndex = -1, audioIndex = -1;
    std::deque<Sample> videoQueue;
    std::deque<std::vector<uint8_t>> audioQueue;
    // Set at the end of the file and after a read error alike. No packet is read from then on, but
    // samples already queued are still handed out.
    bool ended = false;
    std::string error;
    int code = 0;
    PacketPtr packet{av_packet_alloc()};

    ~Impl() { Close(); }

    // Leaves `error` and `code` alone, because Open stores the reason of a failure before it
    // closes the file.
    void Close()
    {
        if (fmt)
            avformat_close_input(&fmt);
        videoIndex = audioIndex = -1;
        videoQueue.clear();
        audioQueue.clear();
        ended = false;
    }

    // The stream belongs to `fmt`, so the pointer is good only until Close.
    AVStream* VideoStream() const { return videoIndex >= 0 ? fmt->streams[videoIndex] : nullptr; }
    AVStream* AudioStream() const { return audioIndex >= 0 ? fmt->streams[audioIndex] : nullptr; }

    // Reads one packet. A packet of the stream the caller waits for goes
    // straight into its buffer (reusing its memory: frames of an
    // uncompressed movie are megabytes each); others wait in their queue.
    // False at the end.
    bool ReadOne(Sample* videoOut, std::vector<uint8_t>* audioOut, bool& delivered)
    {
        delivered = false;
        if (ended || !fmt)
            return false;
        const int rc = av_read_frame(fmt, packet.get());
        if (rc < 0) {
            ended = true;
            if (rc != AVERROR_EOF) {
                error = "Cannot read the file: " + ErrorText(rc);
                code = SystemCode(rc);
            }
            return false;
        }
        // Ends the reading for good. `code` stays 0, as no system error lies behind this failure.
        if (packet->size > kMaxSampleBytes) {
            av_packet_unref(packet.get());
            ended = true;
            error = "The file holds a sample too large to be real";
            return false;
        }
        if (packet->stream_index == videoIndex) {
            Sample queued;
            Sample& s = videoOut ? *videoOut : queued;
            const AVStream* st = VideoStream();
            // The presentation time is preferred; a packet without one falls back on its decoding
            // time, and one with neither gets index -1.
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // Turns the time stamp into a frame number by counting in units of one frame's
            // duration. With a time base of 1/1000 and 25 frames a second, time stamp 400 becomes
            // 400 / 1000 * 25 = frame 10.
            s.index = ts == AV_NOPTS_VALUE
                          ? -1
                          : av_rescale_q(ts, st->time_base, AVRational{st->avg_frame_rate.den, st->avg_frame_rate.num});
            s.keyFrame = packet->flags & AV_PKT_FLAG_KEY;
            s.data.assign(packet->data, packet->data + packet->size);
            if (videoOut)
                delivered = true;
            else
                videoQueue.push_back(std::move(queued));
        } else if (packet->stream_index == audioIndex) {
            if (audioOut) {
                audioOut->assign(packet->data, packet->data + packet->size);
                delivered = true;
            } else {
                audioQueue.emplace_back(packet->data, packet->data + packet->size);
            }
        }
        // The bytes have been copied by now. A packet of neither stream is dropped here, and the
        // call still returns true with `delivered` false, which is why callers loop.
        av_packet_unref(packet.get());
        return true;
    }
};

MediaReader::MediaReader() : impl_(std::make_unique<Impl>()) {}
MediaReader::~MediaReader() = default;

bool MediaReader::Open(const std::filesystem::path& path)
{
    QuietLogging();
    Impl& m = *impl_;
    m.Close();
    m.error.clear();
    m.code = 0;
    int rc = avformat_open_input(&m.fmt, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        m.fmt = nullptr;
        m.code = SystemCode(rc);
        m.error = "Cannot open " + path.string() + ": " + ErrorText(rc);
        return false;
    }
    rc = avformat_find_stream_info(m.fmt, nullptr);
    if (rc < 0) {
        m.error = "Cannot read the streams of " + path.string() + ": " + ErrorText(rc);
        m.code = SystemCode(rc);
        m.Close();
        return false;
    }
    // Takes the first video stream with a known size and the first sound stream with a block size.
    // The rest are marked for discarding, so the demuxer need not return their packets.
    for (unsigned i = 0; i < m.fmt->nb_streams; ++i) {
        const AVCodecParameters* par = m.fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && m.videoIndex < 0 && par->width > 0 && par->height > 0)
            m.videoIndex = int(i);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO && m.audioIndex < 0 && par->block_align > 0)
            m.audioIndex = int(i);
        else
            m.fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    // Without a usable average rate, one tick of the time base counts as one frame: 1/25 gives
    // 25/1. It is stored in the stream itself because ReadOne, VideoRate, VideoScale and
    // VideoLength all read it there, and two of them divide by it.
    if (m.videoIndex >= 0) {
        AVStream* st = m.VideoStream();
        if (st->avg_frame_rate.num <= 0 || st->avg_frame_rate.den <= 0)
            st->avg_frame_rate = av_inv_q(st->time_base);
    }
    if (m.videoIndex < 0 && m.audioIndex < 0) {
        m.error = path.string() + " holds neither video nor sound";
        m.Close();
        return false;
    }
    return true;
}

const std::string& MediaReader::Error() const
{
    return impl_->error;
}

int MediaReader::ErrorCode() const
{
    return impl_->code;
}

bool MediaReader::HasVideo() const
{
    return impl_->videoIndex >= 0;
}

VideoStreamFormat MediaReader::Video() const
{
    VideoStreamFormat f;
    const AVStream* st = impl_->VideoStream();
    if (!st)
        return f;
    const AVCodecParameters* par = st->codecpar;
    f.width = par->width;
    f.height = par->height;
    // Assumes 24 bits when the file states no depth.
    f.bits = par->bits_per_coded_sample ? par->bits_per_coded_sample : 24;
    // Plain DIB rows get codecId 0, the mark by which FrameDecoder copies samples instead of
    // opening a codec. Raw video with a tag of its own keeps its codec id and goes through FFmpeg.
    if (par->codec_id == AV_CODEC_ID_RAWVIDEO && par->codec_tag == 0) {
        f.fourcc = kDib;
        f.codecId = 0;
    } else {
        f.fourcc = par->codec_tag;
        f.codecId = par->codec_id;
    }
    if (par->extradata && par->extradata_size > 0)
        f.extradata.assign(par->extradata, par->extradata + par->extradata_size);
    return f;
}

int MediaReader::VideoRate() const
{
    const AVStream* st = impl_->VideoStream();
    return st ? st->avg_frame_rate.num : 0;
}

int MediaReader::VideoScale() const
{
    const AVStream* st = impl_->VideoStream();
    return st ? st->avg_frame_rate.den : 0;
}

int64_t MediaReader::VideoLength() const
{
    const AVStream* st = impl_->VideoStream();
    if (!st)
        return 0;
    if (st->nb_frames > 0)
        return st->nb_frames;
    // Without a frame count the length comes from the duration: 4000 ticks of 1/1000 second at 25
    // frames a second make 100 frames.
    if (st->duration != AV_NOPTS_VALUE)
        return av_rescale_q(st->duration, st->time_base, av_inv_q(st->avg_frame_rate));
    return 0;
}

bool MediaReader::HasAudio() const
{
    return impl_->audioIndex >= 0;
}

WaveFormat MediaReader::Audio() const
{
    WaveFormat f;
    const AVStream* st = impl_->AudioStream();
    if (!st)
        return f;
    const AVCodecParameters* par = st->codecpar;
    // A missing tag is taken as PCM.
    f.formatTag = uint16_t(par->codec_tag ? par->codec_tag : kWaveFormatPcm);
    f.channels = uint16_t(par->ch_layout.nb_channels);
    f.samplesPerSec = uint32_t(par->sample_rate);
    f.avgBytesPerSec = uint32_t(par->bit_rate / 8);
    f.blockAlign = uint16_t(par->block_align);
    f.bitsPerSample = uint16_t(par->bits_per_coded_sample);
    if (par->extradata && par->extradata_size > 0)
        f.extra.assign(par->extradata, par->extradata + par->extradata_size);
    return f;
}

int64_t MediaReader::AudioLength() const
{
    const AVStream* st = impl_->AudioStream();
    if (!st)
        return 0;
    if (st->nb_frames > 0) // AVI: the stream header's length, in blocks
        return st->nb_frames;
    if (st->duration == AV_NOPTS_VALUE || st->codecpar->block_align <= 0 || st->codecpar->bit_rate <= 0)
        return 0;
    // For example, 1,411,200 bits a second are 176,400 bytes; with blocks of 4 bytes, 10 seconds
    // give 10 * 176,400 / 4 = 441,000 blocks.
    const int64_t bytesPerSec = st->codecpar->bit_rate / 8;
    // duration in seconds × bytes a second / bytes a block
    return av_rescale_q(st->duration, st->time_base, AVRational{st->codecpar->block_align, int(bytesPerSec)});
}

bool MediaReader::NextVideo(Sample& out)
{
    Impl& m = *impl_;
    out.index = 0;
    out.keyFrame = false;
    out.data.clear();
    if (m.videoIndex < 0)
        return false;
    // Queued samples come first, since they were read from the file before anything ReadOne would
    // fetch now.
    if (!m.videoQueue.empty()) {
        out = std::move(m.videoQueue.front());
        m.videoQueue.pop_front();
        return true;
    }
    bool delivered = false;
    while (!delivered)
        if (!m.ReadOne(&out, nullptr, delivered))
            return false;
    return true;
}

bool MediaReader::NextAudio(std::vector<uint8_t>& out)
{
    Impl& m = *impl_;
    out.clear();
    if (m.audioIndex < 0)
        return false;
    if (!m.audioQueue.empty()) {
        out = std::move(m.audioQueue.front());
        m.audioQueue.pop_front();
        return true;
    }
    // Video met on the way stays in videoQueue until NextVideo takes it, so reading all the sound
    // first holds that video in memory.
    bool delivered = false;
    while (!delivered)
        if (!m.ReadOne(nullptr, &out, delivered))
            return false;
    return true;
}

struct FrameDecoder::Impl {
    VideoStreamFormat format;
    CodecContextPtr ctx;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsPtr sws;
    // The pixel format and size `sws` was made for; Decode builds a new scaler when a frame
    // differs in any of them.
    AVPixelFormat swsFrom = AV_PIX_FMT_NONE;
    int swsWidth = 0, swsHeight = 0;
    dib::Dib last;
    // Not cleared on success, so it has a meaning only after a call that returned false.
    std::string error;

    bool Fail(std::string text)
    {
        error = std::move(text);
        return false;
    }
};

FrameDecoder::FrameDecoder() : impl_(std::make_unique<Impl>()) {}
FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::Open(const VideoStreamFormat& format)
{
    QuietLogging();
    Impl& m = *impl_;
    m.ctx.reset();
    m.sws.reset();
    // An empty first sample must not repeat a picture of the stream decoded before.
    m.last.Clear();
    m.format = format;
    if (format.width <= 0 || format.height <= 0 || format.width > dib::Dib::kMaxSide ||
        format.height > dib::Dib::kMaxSide)
        return m.Fail("The frame size is not possible");
    if (!dib::PictureWithinLimit(format.width, format.height))
        return m.Fail("The frames are too large: " + dib::PictureLimitText(format.width, format.height));
    // Uncompressed frames need no codec, so `ctx` stays null; Decode checks codecId before it asks
    // for a context.
    if (format.codecId == 0)
        return format.bits == 24 || format.bits == 32 ? true : m.Fail("Only 24- and 32-bit frames are read");
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(format.codecId));
    if (!codec)
        return m.Fail("No decoder for " + FourCCText(format.fourcc));
    m.ctx.reset(avcodec_alloc_context3(codec));
    if (!m.ctx || !m.frame || !m.packet)
        return m.Fail("Out of memory");
    m.ctx->width = format.width;
    m.ctx->height = format.height;
    m.ctx->codec_tag = format.fourcc;
    m.ctx->bits_per_coded_sample = format.bits;
    // Frame threading would hold pictures back for a few packets, while Decode expects a picture
    // from each packet it sends.
    m.ctx->thread_count = 1;
    // The decoder would size its own pictures from the stream's headers.
    m.ctx->max_pixels = dib::kMaxPicturePixels;
    if (!format.extradata.empty()) {
        // The decoder may read a little past the end, hence the zeroed padding. The memory has to
        // come from FFmpeg's allocator because freeing the context frees it too.
        m.ctx->extradata = static_cast<uint8_t*>(av_mallocz(format.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!m.ctx->extradata)
            return m.Fail("Out of memory");
        memcpy(m.ctx->extradata, format.extradata.data(), format.extradata.size());
        m.ctx->extradata_size = int(format.extradata.size());
    }
    const int rc = avcodec_open2(m.ctx.get(), codec, nullptr);
    if (rc < 0) {
        // Dropped so that a later Decode reports a decoder that is not open.
        m.ctx.reset();
        return m.Fail("Cannot open the decoder: " + ErrorText(rc));
    }
    return true;
}

bool FrameDecoder::Decode(const Sample& s, dib::Dib& out)
{
    Impl& m = *impl_;
    if (s.data.empty()) {
        if (m.last.Empty())
            return m.Fail("An empty frame has no frame before it");
        out = m.last;
        return true;
    }
    if (m.format.codecId == 0) {
        // The sample must hold the frame before the frame is made.
        if (s.data.size() != dib::RowStride(m.format.width, m.format.bits) * size_t(m.format.height))
            return m.Fail("An uncompressed frame has the wrong size");
        if (!out.CreateForOverwrite(m.format.width, m.format.height, m.format.bits))
            return m.Fail("Out of memory");
        memcpy(out.Bits8(), s.data.data(), s.data.size());
        m.last = out;
        return true;
    }
    if (!m.ctx)
        return m.Fail("The decoder is not open");
    av_packet_unref(m.packet.get());
    // Allocates the padding that decoders need behind the data, which the sample's own vector does
    // not promise.
    if (av_new_packet(m.packet.get(), int(s.data.size())) < 0)
        return m.Fail("Out of memory");
    memcpy(m.packet->data, s.data.data(), s.data.size());
    if (s.keyFrame)
        m.packet->flags |= AV_PKT_FLAG_KEY;
    int rc = avcodec_send_packet(m.ctx.get(), m.packet.get());
    av_packet_unref(m.packet.get());
    if (rc < 0)
        return m.Fail("Cannot decode the frame: " + ErrorText(rc));
    // One packet has to yield one picture. A decoder that wants more input first answers with
    // AVERROR(EAGAIN), and that counts as a failure here.
    rc = avcodec_receive_frame(m.ctx.get(), m.frame.get());
    if (rc < 0)
        return m.Fail("Cannot decode the frame: " + ErrorText(rc));
    const int w = m.frame->width, h = m.frame->height;
    // The size comes from the decoded frame and may differ from the one Open checked, so it is
    // checked again before a picture is made.
    if (!dib::PictureWithinLimit(w, h)) {
        av_frame_unref(m.frame.get());
        return m.Fail("A frame is too large: " + dib::PictureLimitText(w, h));
    }
    const auto from = AVPixelFormat(m.frame->format);
    if (!m.sws || m.swsFrom != from || m.swsWidth != w || m.swsHeight != h) {
        m.sws.reset(sws_getContext(w, h, from, w, h, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
        m.swsFrom = from;
        m.swsWidth = w;
        m.swsHeight = h;
    }
    if (!m.sws || !out.Create(w, h, 24)) {
        av_frame_unref(m.frame.get());
        return m.Fail("Cannot convert the decoded frame");
    }
    // DIB rows run bottom-up in memory, so the scaler starts at the top row and steps backwards:
    // row 1 goes to ViewRow(0) minus one stride.
    uint8_t* dst[1] = {out.ViewRow(0)};
    const int dstStride[1] = {-int(out.Stride())};
    sws_scale(m.sws.get(), m.frame->data, m.frame->linesize, 0, h, dst, dstStride);
    av_frame_unref(m.frame.get());
    m.last = out;
    return true;
}

const std::string& FrameDecoder::Error() const
{
    return impl_->error;
}

} // namespace video
