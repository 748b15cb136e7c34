/*
 * Writes one AVI movie at a time through FFmpeg's muxer, over a descriptor that the code opens and
 * closes itself. Create makes the muxer context and the file, AddVideo and AddAudio describe at
 * most one stream of each kind, and the first sample (or Close) writes the header, after which no
 * stream can be added. Samples go from WriteVideo or WriteAudio through Impl::Write to the muxer,
 * its buffer and then FileOut::Write. A failure sticks until the next Create, while a refused call
 * leaves the file usable. Close has the index written, so the movie is finished only when it
 * returns true.
 */
#include "AviWriter.h"

#include "FfmpegUtil.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace video {

using namespace detail;

namespace {

// FFmpeg 6.1 made the buffer of a write callback const.
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 16, 100)
using AvioWriteBuffer = const uint8_t*;
#else
using AvioWriteBuffer = uint8_t*;
#endif

AVCodecID AudioCodecOf(const WaveFormat& f)
{
    if (f.formatTag == kWaveFormatPcm) {
        switch (f.bitsPerSample) {
        case 8: return AV_CODEC_ID_PCM_U8;
        case 16: return AV_CODEC_ID_PCM_S16LE;
        case 24: return AV_CODEC_ID_PCM_S24LE;
        case 32: return AV_CODEC_ID_PCM_S32LE;
        default: return AV_CODEC_ID_NONE;
        }
    }
    // Every float width other than 64 bits is taken as 32-bit.
    if (f.formatTag == 3) // IEEE float
        return f.bitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    // The lookup wants a list of tables that ends in null. A tag it does not know gives
    // AV_CODEC_ID_NONE, which AddAudio refuses.
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, f.formatTag);
}

} // namespace

// The file under the muxer is ours, not FFmpeg's: a full disk can then be
// met where it happens, and the descriptor synced and closed with checks.
struct FileOut {
    int fd = -1;
    AviWriter::FullHandler onFull;
    int lastErrno = 0;

    // Must move all bytes or report a negative error. The loop covers short writes: if 40000 of
    // 65536 bytes are taken, the next pass writes the other 25536 from buf + 40000.
    static int Write(void* opaque, AvioWriteBuffer buf, int size)
    {
        auto* f = static_cast<FileOut*>(opaque);
        bool retried = false;
        for (int done = 0; done < size;) {
            const ssize_t n = ::write(f->fd, buf + done, size_t(size - done));
            if (n > 0) {
                done += int(n);
                continue;
            }
            // A write that moves nothing sets no errno. Counting it as a full disk keeps the loop
            // from spinning forever.
            const int e = n < 0 ? errno : ENOSPC;
            if (e == EINTR)
                continue;
            // The handler may make room and return true to try again from the byte reached. It is
            // asked once per call at most, so a disk that stays full ends in an error.
            if (IsFull(e) && !retried && f->onFull && f->onFull()) {
                retried = true;
                continue;
            }
            f->lastErrno = e;
            return AVERROR(e);
        }
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* f = static_cast<FileOut*>(opaque);
        // This request asks for the file's size and must not move the write position.
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(f->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is FFmpeg's own flag and lseek does not know it, so it is masked out of
        // whence.
        const off_t r = ::lseek(f->fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return r < 0 ? AVERROR(errno) : int64_t(r);
    }

    static bool IsFull(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG; }
};

// State of the file being written. fmt is null when no file is open; headerDone marks the point
// where the streams are fixed; failed blocks further samples.
struct AviWriter::Impl {
    AVFormatContext* fmt = nullptr;
    FileOut file;
    bool opened = false;     // the file exists
    bool headerDone = false; // streams are fixed
    bool failed = false;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    AVRational videoUnit{1, 1}; // one frame
    AVRational audioUnit{1, 1}; // one block
    int64_t nextAudioBlock = 0;
    int64_t lastVideoIndex = -1;
    int audioBlockAlign = 1;
    std::string error;
    int code = 0;
    PacketPtr packet{av_packet_alloc()};

    ~Impl() { Free(); }

    void Free()
    {
        // The file is closed first, because CloseFile reaches the muxer's buffer through fmt.
        if (fmt) {
            CloseFile();
            avformat_free_context(fmt);
            fmt = nullptr;
        }
        opened = headerDone = false;
        video = audio = nullptr;
    }

    // Flushes the muxer's buffer and closes the descriptor; false (with the
    // error kept) when either failed.
    bool CloseFile()
    {
        if (!opened)
            return true;
        // Cleared before the work, so that the second call, made by Free after Close, does nothing
        // and answers true.
        opened = false;
        bool ok = true;
        if (fmt->pb) {
            avio_flush(fmt->pb);
            ok = fmt->pb->error >= 0;
            // An earlier failure keeps its text and code, since it is nearer to the cause than
            // this one.
            if (!ok && !failed)
                Fail("Cannot write to the AVI file: " + ErrorText(fmt->pb->error), fmt->pb->error);
            // The buffer is freed through the context because FFmpeg may have replaced the one
            // given in Create, and avio_context_free does not free it.
            av_freep(&fmt->pb->buffer);
            avio_context_free(&fmt->pb);
        }
        // The descriptor is closed even after a failed flush; only the report of a close error
        // gives way to the flush error.
        if (file.fd >= 0 && ::close(file.fd) != 0 && ok) {
            ok = false;
            Fail(std::string("Cannot finish the AVI file: ") + std::strerror(errno), AVERROR(errno));
        }
        file.fd = -1;
        return ok;
    }

    // A failure of the file itself: later writes and Close fail too.
    bool Fail(std::string text, int rc = 0)
    {
        error = std::move(text);
        code = SystemCode(rc);
        failed = true;
        return false;
    }

    // A call that is refused; the file stays as good as it was.
    bool Refuse(std::string text)
    {
        error = std::move(text);
        code = 0;
        return false;
    }

    // Runs once, from the first sample or from Close when no sample came. A file without any
    // stream therefore fails at Close.
    bool WriteHeader()
    {
        if (headerDone)
            return true;
        if (!video && !audio)
            return Fail("The file has no stream");
        AVDictionary* options = nullptr;
        // Our uncompressed frames keep the bottom-up rows of the DIB.
        av_dict_set(&options, "flipped_raw_rgb", "1", 0);
        const int rc = avformat_write_header(fmt, &options);
        // The muxer leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        av_dict_free(&options);
        if (rc < 0)
            return Fail("Cannot write the AVI header: " + ErrorText(rc), rc);
        headerDone = true;
        return true;
    }

    // Common path of both streams. pts counts whole units of the given length: frames for video,
    // blocks for audio.
    bool Write(AVStream* st, int64_t pts, const uint8_t* data, size_t size, bool key, AVRational unit)
    {
        if (failed)
            return false;
        if (!WriteHeader())
            return false;
        // The packet holds its size as an int. The header is already written here, so even a
        // refused sample fixes the streams.
        if (size > size_t(INT32_MAX))
            return Refuse("A sample is too large");
        // The caller's bytes are written as they are, without a copy: the
        // muxer takes packets that own no buffer when it writes at once.
        av_packet_unref(packet.get());
        static uint8_t empty[AV_INPUT_BUFFER_PADDING_SIZE] = {};
        packet->data = size ? const_cast<uint8_t*>(data) : empty;
        packet->size = int(size);
        packet->stream_index = st->index;
        // Writing the header may change a stream's time base, so pts is converted each time. Index
        // 5 in units of 1/25 s becomes 10 in a base of 1/50 s.
        packet->pts = packet->dts = av_rescale_q(pts, unit, st->time_base);
        // The flag is only ever set here; the unref before it clears what the last sample left.
        if (key)
            packet->flags |= AV_PKT_FLAG_KEY;
        // Written as given: the caller decides how the streams interleave.
        const int rc = av_write_frame(fmt, packet.get());
        av_packet_unref(packet.get());
        if (rc < 0)
            return Fail("Cannot write to the AVI file: " + ErrorText(rc), rc);
        return true;
    }
};

AviWriter::AviWriter() : impl_(std::make_unique<Impl>()) {}

// The result of Close is lost here, so a caller who must know whether the movie is whole calls
// Close first.
AviWriter::~AviWriter()
{
    Close();
}

bool AviWriter::Create(const std::filesystem::path& path)
{
    QuietLogging();
    Impl& m = *impl_;
    Close();
    // Reset after Close, which itself sets failed from the outcome of the previous file.
    m.failed = false;
    m.error.clear();
    m.code = 0;
    m.nextAudioBlock = 0;
    m.lastVideoIndex = -1;
    const int rc = avformat_alloc_output_context2(&m.fmt, nullptr, "avi", path.c_str());
    if (rc < 0 || !m.fmt)
        return m.Fail("Cannot make an AVI file: " + ErrorText(rc), rc);
    m.file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m.file.fd < 0) {
        const int e = errno;
        m.Free();
        return m.Fail("Cannot create " + path.string() + ": " + std::strerror(e), AVERROR(e));
    }
    m.file.lastErrno = 0;
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    // The context can write and seek but not read. The muxer needs the seek to go back and fill in
    // sizes it knows only later.
    m.fmt->pb = buffer ? avio_alloc_context(buffer, kBufferSize, 1, &m.file, nullptr, &FileOut::Write, &FileOut::Seek)
                       : nullptr;
    // Set before the check below, so that Free also closes the descriptor when the buffer or its
    // context could not be made.
    m.opened = true;
    if (!m.fmt->pb) {
        av_free(buffer);
        m.Free();
        return m.Fail("Out of memory");
    }
    return true;
}

bool AviWriter::AddVideo(const VideoStreamFormat& format, int rate, int scale)
{
    Impl& m = *impl_;
    if (!m.fmt || m.headerDone || m.video)
        return m.Refuse("The video stream cannot be added now");
    if (rate <= 0 || scale <= 0)
        return m.Refuse("The frame rate must be above 0");
    if (format.width <= 0 || format.height <= 0)
        return m.Refuse("The frame size must be above 0");
    if (format.codecId == 0 && format.bits != 24 && format.bits != 32)
        return m.Refuse("Uncompressed frames must be 24 or 32 bits");
    // The format checks come before this, since the context keeps a stream once it is made and a
    // later refusal would leave it half described.
    AVStream* st = avformat_new_stream(m.fmt, nullptr);
    if (!st)
        return m.Fail("Out of memory");
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = format.width;
    par->height = format.height;
    if (format.codecId == 0) {
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0; // BI_RGB
        par->bits_per_coded_sample = format.bits;
        par->format = format.bits == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    } else {
        par->codec_id = AVCodecID(format.codecId);
        par->codec_tag = format.fourcc;
        par->bits_per_coded_sample = format.bits;
        if (!format.extradata.empty()) {
            // FFmpeg expects zeroed padding after extradata and frees the block with the stream,
            // so it has to come from its own allocator.
            par->extradata = static_cast<uint8_t*>(av_mallocz(format.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!par->extradata)
                return m.Fail("Out of memory");
            memcpy(par->extradata, format.extradata.data(), format.extradata.size());
            par->extradata_size = int(format.extradata.size());
        }
    }
    // The length of a frame is the inverse of its rate: 30000 over 1001 gives 1001/30000 s, which
    // puts frame 30 at 1.001 s.
    m.videoUnit = AVRational{scale, rate};
    st->time_base = m.videoUnit;
    st->avg_frame_rate = AVRational{rate, scale};
    st->r_frame_rate = st->avg_frame_rate;
    m.video = st;
    return true;
}

bool AviWriter::AddAudio(const WaveFormat& format)
{
    Impl& m = *impl_;
    if (!m.fmt || m.headerDone || m.audio)
        return m.Refuse("The audio stream cannot be added now");
    // Zeros are refused because blockAlign later divides sizes in WriteAudio and avgBytesPerSec is
    // the denominator of the block length.
    if (format.channels == 0 || format.samplesPerSec == 0 || format.blockAlign == 0 || format.avgBytesPerSec == 0)
        return m.Refuse("The audio format is not valid");
    const AVCodecID id = AudioCodecOf(format);
    if (id == AV_CODEC_ID_NONE)
        return m.Refuse("The audio format " + std::to_string(format.formatTag) + " cannot be written");
    AVStream* st = avformat_new_stream(m.fmt, nullptr);
    if (!st)
        return m.Fail("Out of memory");
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = id;
    par->codec_tag = format.formatTag;
    av_channel_layout_default(&par->ch_layout, format.channels);
    par->sample_rate = int(format.samplesPerSec);
    par->block_align = format.blockAlign;
    par->bit_rate = int64_t(format.avgBytesPerSec) * 8;
    par->bits_per_coded_sample = format.bitsPerSample;
    if (!format.extra.empty()) {
        par->extradata = static_cast<uint8_t*>(av_mallocz(format.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            return m.Fail("Out of memory");
        memcpy(par->extradata, format.extra.data(), format.extra.size());
        par->extradata_size = int(format.extra.size());
    }
    // One block lasts blockAlign / avgBytesPerSec seconds.
    m.audioUnit = AVRational{format.blockAlign, int(format.avgBytesPerSec)};
    // For 16-bit stereo at 44100 Hz, 4/176400 becomes 1/44100, one sample period.
    av_reduce(&m.audioUnit.num, &m.audioUnit.den, m.audioUnit.num, m.audioUnit.den, INT32_MAX);
    st->time_base = m.audioUnit;
    m.audioBlockAlign = format.blockAlign;
    m.audio = st;
    return true;
}

// Indexes must rise but may skip: 0, 1, 5 is accepted, a second 5 is not. The last index moves
// only after a successful write, so a refused frame's index can be used again.
bool AviWriter::WriteVideo(int64_t index, const uint8_t* data, size_t size, bool keyFrame)
{
    Impl& m = *impl_;
    if (!m.video)
        return m.Refuse("The file has no video stream");
    if (index <= m.lastVideoIndex)
        return m.Refuse("Frames must be written in order");
    if (!m.Write(m.video, index, data, size, keyFrame, m.videoUnit))
        return false;
    m.lastVideoIndex = index;
    return true;
}

// Sound carries no time of its own; it starts where the blocks written so far end. With 4-byte
// blocks, 4096 bytes advance the position by 1024, so a pause has to be written as silence.
bool AviWriter::WriteAudio(const uint8_t* data, size_t size)
{
    Impl& m = *impl_;
    if (!m.audio)
        return m.Refuse("The file has no audio stream");
    if (size == 0)
        return true;
    if (size % size_t(m.audioBlockAlign) != 0)
        return m.Refuse("Sound must be written in whole blocks");
    if (!m.Write(m.audio, m.nextAudioBlock, data, size, true, m.audioUnit))
        return false;
    m.nextAudioBlock += int64_t(size / size_t(m.audioBlockAlign));
    return true;
}

// Hands the buffered bytes to the system without ending the movie; writing can go on afterwards.
// With no file open it only repeats whether the last one failed.
bool AviWriter::Flush()
{
    Impl& m = *impl_;
    if (!m.fmt || !m.opened || !m.fmt->pb)
        return !m.failed;
    avio_flush(m.fmt->pb);
    if (m.fmt->pb->error < 0 && !m.failed)
        m.Fail("Cannot write to the AVI file: " + ErrorText(m.fmt->pb->error), m.fmt->pb->error);
    return !m.failed;
}

// The handler stays set from one file to the next, as neither Create nor Close clears it.
void AviWriter::SetFullHandler(FullHandler handler)
{
    impl_->file.onFull = std::move(handler);
}

bool AviWriter::Close()
{
    Impl& m = *impl_;
    if (!m.fmt)
        return !m.failed;
    bool ok = !m.failed;
    if (ok && !m.headerDone)
        ok = m.WriteHeader();
    // A file that lost a write gets no index: what it holds is whole up to
    // its last complete chunk, and a repair can index that.
    if (m.headerDone && !m.failed) {
        const int rc = av_write_trailer(m.fmt);
        if (rc < 0 && ok) {
            m.Fail("Cannot finish the AVI file: " + ErrorText(rc), rc);
            ok = false;
        }
    }
    // CloseFile stands first so that it runs even when ok is already false.
    ok = m.CloseFile() && ok;
    m.Free();
    // Kept so that closing again gives the same answer.
    m.failed = !ok;
    return ok;
}

// Two sources are needed: lastErrno comes from writes alone, while a failed open or close reaches
// only code.
bool AviWriter::DiskFull() const
{
    return FileOut::IsFull(impl_->file.lastErrno) || FileOut::IsFull(impl_->code);
}

// Text of the latest failure or refusal. Success does not clear it; Create does.
const std::string& AviWriter::Error() const
{
    return impl_->error;
}

int AviWriter::ErrorCode() const
{
    return impl_->code;
}

} // namespace video
