/*
 * Finds out whether an AVI file was finished properly and, if not, makes it playable up to its
 * last whole chunk. Scanner walks the file once and records in a Layout where the headers and data
 * chunks lie; NothingToRepair then settles files that are whole or no movie. A file with a single
 * RIFF part is cut, given a new index and patched in place, while one with several parts is copied
 * through AviWriter and replaced. The repair relies on offsets from the scan, so the file must not
 * change between the two.
 */
#include "AviRepair.h"

#include "AviWriter.h"
#include "FfmpegUtil.h"
#include "FourCC.h"
#include "WaveFormat.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace video {

// All or nothing. The offset is compared first so that the subtraction cannot wrap: with 10 bytes
// held, 2 bytes at offset 8 are read and 3 are refused.
bool MemoryRepairFile::Read(int64_t offset, void* data, size_t size)
{
    if (offset < 0 || uint64_t(offset) > bytes_.size() || size > bytes_.size() - size_t(offset))
        return false;
    if (size > 0) // an empty destination may have no address
        std::memcpy(data, bytes_.data() + offset, size);
    return true;
}

// Grows the file as needed but leaves no gap: with 10 bytes held, a write at offset 10 appends and
// one at 11 is refused.
bool MemoryRepairFile::Write(int64_t offset, const void* data, size_t size)
{
    if (offset < 0 || uint64_t(offset) > bytes_.size())
        return false;
    if (size > bytes_.size() - size_t(offset))
        bytes_.resize(size_t(offset) + size);
    if (size > 0)
        std::memcpy(bytes_.data() + offset, data, size);
    return true;
}

bool MemoryRepairFile::Truncate(int64_t size)
{
    if (size < 0)
        return false;
    // A larger size is allowed and fills up with zero bytes; RepairLayout may need one as padding.
    bytes_.resize(size_t(size));
    return true;
}

namespace {

constexpr uint32_t kAvifKeyFrame = 0x10;
// More chunks than a take can hold: 24 hours at 120 a second.
constexpr size_t kMaxChunks = size_t(24) * 3600 * 120;
// How much of a chunk is read to tell whether it holds a key frame.
constexpr size_t kKeyProbeBytes = 4096;

// Put together byte by byte, so it works at any alignment and on any byte order.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

struct Stream {
    uint32_t type = 0; // 'vids', 'auds', ...
    // File offset of the strh data, or -1 while none was found. RepairLayout writes the stream's
    // length relative to it.
    int64_t strhData = -1;
    // rate / scale is the number of frames a second. For sound, sampleSize is the bytes in one
    // block.
    uint32_t scale = 0, rate = 0, sampleSize = 0;
    std::vector<uint8_t> format; // the strf chunk
    AVCodecID codec = AV_CODEC_ID_NONE;
    uint32_t compression = 0;
};

struct Chunk {
    int64_t offset; // of the chunk header
    uint32_t id;
    // Data bytes only, without the 8-byte header and the padding byte of an odd size.
    uint32_t size;
    int stream;
    bool key;
};

// Everything a repair needs to know about the file.
struct Layout {
    AviScan scan;
    int64_t avihData = -1;
    int64_t moviList = -1; // the 'LIST' header of the first movie list
    std::vector<Stream> streams;
    std::vector<Chunk> chunks;
};

// The stream number of a data chunk id ("00dc", "01wb"), or -1.
int StreamOfChunk(uint32_t id)
{
    const char c[4] = {char(id), char(id >> 8), char(id >> 16), char(id >> 24)};
    if (c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9')
        return -1;
    const bool data = (c[2] == 'd' && (c[3] == 'c' || c[3] == 'b')) || (c[2] == 'w' && c[3] == 'b');
    // The two digits are decimal: "01wb" gives 1 and "12dc" gives 12.
    return data ? (c[0] - '0') * 10 + (c[1] - '0') : -1;
}

bool IsIndexChunk(uint32_t id)
{
    // Compares the first two characters only, so "ix00" and "ix01" both match.
    return (id & 0xFFFF) == (FourCC("ix00") & 0xFFFF);
}

// Whether the start of a video chunk shows a picture that needs no other.
bool KeyFrameOf(const Stream& s, const uint8_t* p, size_t n)
{
    if (n == 0)
        return false; // an empty chunk repeats the picture before
    if (s.compression == 0)
        return true; // uncompressed rows
    // Codecs that code each picture by itself need no look at the data.
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(s.codec); d && (d->props & AV_CODEC_PROP_INTRA_ONLY))
        return true;
    switch (s.codec) {
    case AV_CODEC_ID_ZMBV:
        return p[0] & 1;
    // The first two bytes are the coder's opening value. Its range starts at 0xFF00 and the first
    // bit's state at 128, so a one lies from 0xFF00 - (0xFF00 * 128 >> 8) = 0x7F80 upwards.
    case AV_CODEC_ID_FFV1:
        // The first bit of the range coder: set when the frame starts afresh.
        return n >= 2 && (uint32_t(p[0]) << 8 | p[1]) >= 0x7F80;
    case AV_CODEC_ID_CINEPAK:
        return (p[0] & 1) == 0;
    case AV_CODEC_ID_H264:
        // The first picture slice: an instantaneous refresh is a key frame.
        for (size_t i = 0; i + 3 < n; ++i)
            if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
                // The low five bits hold the unit's type: 0x65 gives 5, a refresh, and 0x41 gives
                // 1, an ordinary slice. Others, such as the parameter sets (0x67 gives 7), are
                // passed over and the search goes on.
                const int type = p[i + 3] & 0x1F;
                if (type == 5)
                    return true;
                if (type == 1)
                    return false;
            }
        return false;
    // Looks for the start code of a picture (00 00 01 B6). The top two bits after it are the
    // coding type, and 0 means intra: 0x10 is a key frame, 0x50 is not.
    case AV_CODEC_ID_MPEG4:
        for (size_t i = 0; i + 4 < n; ++i)
            if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6)
                return (p[i + 4] >> 6) == 0;
        return false;
    default:
        return false; // no way to tell: only the first frame counts as a key frame
    }
}

// Good for one Run, which moves the collected layout out. The file size is taken once at
// construction and bounds the whole walk.
class Scanner {
public:
    explicit Scanner(RepairFile& f) : f_(f), size_(f.Size()) {}

    Layout Run()
    {
        uint8_t h[12];
        if (size_ < 12 || !f_.Read(0, h, 12) || Le32(h) != FourCC("RIFF") || Le32(h + 8) != FourCC("AVI ")) {
            l_.scan.error = "The file is not an AVI file.";
            return std::move(l_);
        }
        int64_t riffEnd = End(0, Le32(h + 4));
        // False when End had to cut the size down: in a file of 1000 bytes a stated size of 992
        // agrees, and one of 2000 does not.
        bool sizesAgree = int64_t(Le32(h + 4)) + 8 == riffEnd;
        bool indexed = false;
        int64_t pos = 12;
        int riffs = 1;
        for (;;) {
            if (!WalkRiff(pos, riffEnd, riffs == 1, indexed) || stopped_)
                break;
            // A file that went past its first RIFF goes on with RIFF AVIX.
            uint8_t x[12];
            // Chunks start at even offsets, so an odd end is followed by a padding byte.
            const int64_t next = riffEnd + (riffEnd & 1);
            // The next part is located through the size of this one, so it is looked for only
            // while the sizes agree.
            if (!sizesAgree || next + 12 > size_ || !f_.Read(next, x, 12) || Le32(x) != FourCC("RIFF") ||
                Le32(x + 8) != FourCC("AVIX"))
                break;
            ++riffs;
            riffEnd = End(next, Le32(x + 4));
            sizesAgree = sizesAgree && int64_t(Le32(x + 4)) + next + 8 == riffEnd;
            pos = next + 12;
        }
        if (!l_.scan.error.empty())
            return std::move(l_);
        if (l_.avihData < 0 || l_.moviList < 0 || l_.streams.empty()) {
            l_.scan.error = "The file has no movie header or no movie data.";
            return std::move(l_);
        }
        l_.scan.isAvi = true;
        l_.scan.multiRiff = riffs > 1;
        const int64_t lastEnd = riffEnd + (riffEnd & 1);
        // Whole means that the sizes fit, no chunk was broken off and the last part ends the file,
        // with or without its padding byte. A single part must also have its idx1, and a longer
        // movie the extended header.
        l_.scan.complete = sizesAgree && !stopped_ && (lastEnd == size_ || riffEnd == size_) &&
                           (riffs == 1 ? indexed : odml_);
        return std::move(l_);
    }

private:
    // The end of a chunk whose data starts at `start` + 8, cut to the file:
    // a size never written (a writer that stopped) runs to the end.
    int64_t End(int64_t start, uint32_t size) const { return std::min<int64_t>(start + 8 + int64_t(size), size_); }

    // False means that something could not be read or the header is broken. Stopping at damaged
    // movie data returns true and is told by stopped_ instead.
    bool WalkRiff(int64_t pos, int64_t end, bool first, bool& indexed)
    {
        while (pos + 8 <= end) {
            uint8_t h[12];
            if (!f_.Read(pos, h, 8))
                return false;
            const uint32_t id = Le32(h), size = Le32(h + 4);
            const int64_t chunkEnd = End(pos, size);
            if (id == FourCC("LIST")) {
                if (pos + 12 > end || !f_.Read(pos + 8, h + 8, 4))
                    return false;
                const uint32_t type = Le32(h + 8);
                if (type == FourCC("hdrl") && first) {
                    if (!Header(pos + 12, std::min(chunkEnd, end)))
                        return false;
                } else if (type == FourCC("movi")) {
                    if (first && l_.moviList >= 0) {
                        stopped_ = true; // one movie list a part: what follows is not ours to index
                        return true;
                    }
                    if (first)
                        l_.moviList = pos;
                    // A list that claims to reach past its part is searched to the end of the
                    // part. Nothing after it can be located, so the walk ends there.
                    const bool whole = int64_t(size) + pos + 8 <= end;
                    Movie(pos + 12, whole ? chunkEnd : end);
                    if (stopped_ || !whole)
                        return true;
                }
            } else if (id == FourCC("idx1") && first) {
                // Counts only when the index lies whole within the file.
                indexed = chunkEnd == pos + 8 + int64_t(size);
            }
            if (int64_t(size) + pos + 8 > end)
                return true;
            pos = chunkEnd + (chunkEnd & 1);
        }
        return true;
    }

    bool Header(int64_t pos, int64_t end)
    {
        while (pos + 8 <= end) {
            uint8_t h[12];
            if (!f_.Read(pos, h, 8))
                return false;
            const uint32_t id = Le32(h), size = Le32(h + 4);
            if (int64_t(size) + pos + 8 > end) {
                l_.scan.error = "The movie header is cut short.";
                return false;
            }
            if (id == FourCC("avih") && size >= 56) {
                l_.avihData = pos + 8;
            } else if (id == FourCC("LIST")) {
                if (!f_.Read(pos + 8, h + 8, 4))
                    return false;
                if (Le32(h + 8) == FourCC("strl") && !StreamList(pos + 12, pos + 8 + size))
                    return false;
                odml_ = odml_ || Le32(h + 8) == FourCC("odml");
            }
            // An odd size is followed by a padding byte: 57 data bytes advance by 8 + 57 + 1 = 66.
            pos += 8 + int64_t(size) + (size & 1);
        }
        return true;
    }

    bool StreamList(int64_t pos, int64_t end)
    {
        // Chunk ids have two digits for the stream, so 00 to 99 is all they can name.
        if (l_.streams.size() >= 100) {
            l_.scan.error = "The file names too many streams.";
            return false;
        }
        Stream s;
        while (pos + 8 <= end) {
            uint8_t h[56];
            if (!f_.Read(pos, h, 8))
                return false;
            const uint32_t id = Le32(h), size = Le32(h + 4);
            if (int64_t(size) + pos + 8 > end)
                break;
            if (id == FourCC("strh") && size >= 56) {
                if (!f_.Read(pos + 8, h, 56))
                    return false;
                s.strhData = pos + 8;
                // Offsets within the strh data: type at 0, scale at 20, rate at 24 and sample size
                // at 44.
                s.type = Le32(h);
                s.scale = Le32(h + 20);
                s.rate = Le32(h + 24);
                s.sampleSize = Le32(h + 44);
            } else if (id == FourCC("strf") && size <= (1u << 16)) {
                // A larger strf chunk is skipped and leaves `format` empty; VideoFormatOf refuses
                // a video stream left so.
                s.format.resize(size);
                if (!f_.Read(pos + 8, s.format.data(), size))
                    return false;
            }
            pos += 8 + int64_t(size) + (size & 1);
        }
        if (s.strhData < 0) {
            l_.scan.error = "A stream of the file has no header.";
            return false;
        }
        // The format of a video stream starts with a 40-byte bitmap header, whose compression code
        // is at offset 16. Zero means uncompressed rows.
        if (s.type == FourCC("vids") && s.format.size() >= 40) {
            s.compression = Le32(s.format.data() + 16);
            const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
            s.codec = s.compression ? av_codec_get_id(tags, s.compression) : AV_CODEC_ID_RAWVIDEO;
        }
        // The position in this vector is the stream number the chunk ids use, so streams have to
        // be added in file order.
        l_.streams.push_back(std::move(s));
        return true;
    }

    // The chunks of a movie list, up to the first one that is not whole.
    void Movie(int64_t pos, int64_t end)
    {
        // A list without any whole chunk is still kept as far as the start of its data.
        if (l_.scan.goodEnd < pos)
            l_.scan.goodEnd = pos;
        std::vector<uint8_t> probe(kKeyProbeBytes);
        while (pos + 8 <= end) {
            uint8_t h[12];
            if (!f_.Read(pos, h, 8))
                break;
            const uint32_t id = Le32(h), size = Le32(h + 4);
            if (id == FourCC("LIST") && pos + 12 <= end && f_.Read(pos + 8, h + 8, 4) &&
                Le32(h + 8) == FourCC("rec ")) {
                pos += 12; // a group of chunks: its members follow
                continue;
            }
            const int stream = StreamOfChunk(id);
            const bool known = stream >= 0 || IsIndexChunk(id) || id == FourCC("JUNK");
            const int64_t next = pos + 8 + int64_t(size) + (size & 1);
            // An unknown id, a chunk running past the end or a stream the header does not name is
            // taken as the start of the damage. Whatever follows is given up, because there is no
            // reliable next position.
            if (!known || pos + 8 + int64_t(size) > end || (stream >= 0 && size_t(stream) >= l_.streams.size()))
                break;
            if (stream >= 0) {
                if (l_.chunks.size() >= kMaxChunks)
                    break;
                const Stream& s = l_.streams[size_t(stream)];
                bool key = true;
                if (s.type == FourCC("vids")) {
                    const size_t n = std::min<size_t>(size, probe.size());
                    if (n && !f_.Read(pos + 8, probe.data(), n))
                        break;
                    // The first frame counts as a key frame whatever its data say, as there is no
                    // picture before it.
                    key = l_.scan.videoFrames == 0 || KeyFrameOf(s, probe.data(), n);
                    ++l_.scan.videoFrames;
                }
                l_.chunks.push_back(Chunk{pos, id, size, stream, key});
            }
            // The last chunk may lack its padding byte, so the step is held to the end.
            pos = std::min(next, end);
            l_.scan.goodEnd = pos;
        }
        // Bytes left over mean that the loop broke off or that fewer than 8 remain, too few for a
        // chunk header.
        if (pos < end)
            stopped_ = true;
    }

    RepairFile& f_;
    const int64_t size_;
    Layout l_;
    bool stopped_ = false;
    bool odml_ = false; // the header holds the extended (OpenDML) list
};

bool Patch32(RepairFile& f, int64_t at, uint32_t v)
{
    uint8_t b[4];
    PutLe32(b, v);
    return f.Write(at, b, 4);
}

// Lengths the header gives each stream: frames, or blocks of sound.
uint32_t StreamLength(const Layout& l, size_t stream)
{
    const Stream& s = l.streams[stream];
    uint64_t n = 0;
    // With a sampleSize of 4, a sound chunk of 8192 bytes adds 2048 blocks. Video chunks, and
    // sound without a sample size, add 1 each.
    for (const Chunk& c : l.chunks)
        if (size_t(c.stream) == stream)
            n += s.type == FourCC("auds") && s.sampleSize ? c.size / s.sampleSize : 1;
    return uint32_t(std::min<uint64_t>(n, UINT32_MAX));
}

AviRepairResult RepairLayout(RepairFile& f, const Layout& l)
{
    AviRepairResult r;
    r.frames = l.scan.videoFrames;
    // This check and the one for length come before the first write, so a refused file is left
    // unchanged.
    if (l.scan.videoFrames == 0) {
        r.error = "The movie holds no complete frame.";
        return r;
    }
    // The index has to start at an even offset: a goodEnd of 4097 becomes 4098.
    const int64_t end = l.scan.goodEnd + (l.scan.goodEnd & 1);
    // Index offsets count from the word 'movi', so a chunk right behind it, at moviList + 12, gets
    // offset 4.
    const int64_t moviFourcc = l.moviList + 8;
    const uint64_t indexBytes = uint64_t(l.chunks.size()) * 16;
    // The RIFF size field covers the file less its first 8 bytes, here the data up to `end` - 8
    // plus the index with its own 8-byte header. It has only 32 bits.
    if (end - 8 + 8 + int64_t(indexBytes) > int64_t(UINT32_MAX)) {
        r.error = "The movie is too long to be indexed in place.";
        return r;
    }
    std::vector<uint8_t> index(8 + indexBytes);
    PutLe32(index.data(), FourCC("idx1"));
    PutLe32(index.data() + 4, uint32_t(indexBytes));
    uint8_t* e = index.data() + 8;
    for (const Chunk& c : l.chunks) {
        // An entry is four 32-bit words: id, flags, offset and size.
        PutLe32(e, c.id);
        PutLe32(e + 4, c.key ? kAvifKeyFrame : 0);
        PutLe32(e + 8, uint32_t(c.offset - moviFourcc));
        PutLe32(e + 12, c.size);
        e += 16;
    }
    // The cut first, so that whatever followed the last whole chunk is gone
    // before the index takes its place.
    bool ok = f.Truncate(end) && f.Write(end, index.data(), index.size()) &&
              Patch32(f, l.moviList + 4, uint32_t(end - (l.moviList + 8))) &&
              Patch32(f, 4, uint32_t(end + int64_t(index.size()) - 8));
    uint32_t videoLength = 0;
    for (size_t i = 0; ok && i < l.streams.size(); ++i) {
        const uint32_t length = StreamLength(l, i);
        if (l.streams[i].type == FourCC("vids") && !videoLength)
            videoLength = length;
        // Offset 32 in the strh data is the stream's length.
        ok = Patch32(f, l.streams[i].strhData + 32, length);
    }
    // Offset 16 in the avih data is the total number of frames, taken from the first video stream.
    ok = ok && Patch32(f, l.avihData + 16, videoLength);
    if (!ok) {
        r.error = "The repaired movie could not be written.";
        return r;
    }
    r.ok = r.repaired = true;
    return r;
}

// A file on disk for the repair.
class DiskFile : public RepairFile {
public:
    // Opens an existing file only, and fails when the last part of the path is a symbolic link.
    explicit DiskFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW))
    {
    }
    ~DiskFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    bool Opened() const { return fd_ >= 0; }
    int64_t Size() override
    {
        struct stat st {};
        // A failure gives 0, which the scanner reports as a file that is not an AVI.
        return ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
    }
    bool Read(int64_t offset, void* data, size_t size) override
    {
        return Whole(::pread, static_cast<uint8_t*>(data), size, offset);
    }
    bool Write(int64_t offset, const void* data, size_t size) override
    {
        return Whole(::pwrite, static_cast<const uint8_t*>(data), size, offset);
    }
    bool Truncate(int64_t size) override { return ::ftruncate(fd_, off_t(size)) == 0; }
    bool Sync() { return ::fsync(fd_) == 0; }

private:
    // Moves all `size` bytes with pread or pwrite, whatever they do in parts.
    template <class Io, class Byte>
    bool Whole(Io io, Byte* p, size_t size, int64_t offset)
    {
        while (size) {
            // May move fewer bytes than asked, so the rest is tried again from where it stopped. A
            // signal only repeats the call; 0 bytes, such as a read at the end of the file, is a
            // failure.
            const ssize_t n = io(fd_, p, size, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n, offset += n, size -= size_t(n);
        }
        return true;
    }

    int fd_;
};

std::optional<VideoStreamFormat> VideoFormatOf(const Stream& s)
{
    if (s.format.size() < 40)
        return std::nullopt;
    const uint8_t* b = s.format.data();
    VideoStreamFormat f;
    f.width = int32_t(Le32(b + 4));
    // A negative height marks rows stored top-down. It is widened before the sign is dropped, as
    // -2147483648 has no positive int; the result is held to 2147483647.
    f.height = int(std::min<int64_t>(std::llabs(int64_t(int32_t(Le32(b + 8)))), INT32_MAX));
    f.bits = b[14] | b[15] << 8;
    f.fourcc = s.compression ? s.compression : kDib;
    // Id 0 stands for uncompressed frames, as it does in MediaReader::Video.
    f.codecId = s.compression ? int(s.codec) : 0;
    if (s.compression && s.codec == AV_CODEC_ID_NONE)
        return std::nullopt;
    // Whatever follows the 40-byte header is the codec's own setup data.
    f.extradata.assign(s.format.begin() + 40, s.format.end());
    return f;
}

// Copies the complete chunks of `l` into a new file at `out`.
AviRepairResult CopyInto(DiskFile& in, const Layout& l, const std::filesystem::path& out)
{
    AviRepairResult r;
    r.frames = l.scan.videoFrames;
    AviWriter w;
    std::vector<int> mapped(l.streams.size(), -1);
    bool ok = w.Create(out);
    int videoStream = -1, audioStream = -1;
    size_t blockAlign = 1;
    // Takes the first video and the first sound stream; chunks of other streams are left out of
    // the copy.
    for (size_t i = 0; ok && i < l.streams.size(); ++i) {
        const Stream& s = l.streams[i];
        if (s.type == FourCC("vids") && videoStream < 0) {
            const auto f = VideoFormatOf(s);
            ok = f && s.rate && s.scale && w.AddVideo(*f, int(std::min<uint32_t>(s.rate, INT32_MAX)),
                                                      int(std::min<uint32_t>(s.scale, INT32_MAX)));
            videoStream = int(i);
        } else if (s.type == FourCC("auds") && audioStream < 0) {
            const auto f = WaveFormat::FromBytes(s.format.data(), s.format.size());
            ok = f && w.AddAudio(*f);
            blockAlign = f ? std::max<size_t>(1, f->blockAlign) : 1;
            audioStream = int(i);
        }
    }
    std::vector<uint8_t> data;
    int64_t frame = 0;
    for (const Chunk& c : l.chunks) {
        if (!ok)
            break;
        data.resize(c.size);
        if (c.size && !in.Read(c.offset + 8, data.data(), c.size)) {
            ok = false;
            break;
        }
        // Empty video chunks take a frame number too, so later frames keep their time. Sound is
        // cut to whole blocks: with blocks of 4 bytes, 1026 bytes are written as 1024.
        if (c.stream == videoStream)
            ok = w.WriteVideo(frame++, data.data(), data.size(), c.key);
        else if (c.stream == audioStream)
            ok = w.WriteAudio(data.data(), data.size() - data.size() % blockAlign);
    }
    // Close stands first so that it runs after a failure as well, before the unfinished file is
    // removed.
    ok = w.Close() && ok;
    if (!ok) {
        r.error = "The movie could not be copied: " + (w.Error().empty() ? std::string("a chunk cannot be read") : w.Error());
        std::error_code ec;
        std::filesystem::remove(out, ec);
        return r;
    }
    r.ok = r.repaired = true;
    return r;
}

// The answer for a file that needs no repair (no movie, or a whole one);
// none when it is to be repaired.
std::optional<AviRepairResult> NothingToRepair(const Layout& l)
{
    AviRepairResult r;
    r.frames = l.scan.videoFrames;
    if (!l.scan.isAvi)
        r.error = l.scan.error;
    else if (l.scan.complete)
        r.ok = true;
    else
        return std::nullopt;
    return r;
}

} // namespace

AviScan ScanAvi(RepairFile& file)
{
    return Scanner(file).Run().scan;
}

AviRepairResult RepairAvi(RepairFile& file)
{
    Layout l = Scanner(file).Run();
    if (auto settled = NothingToRepair(l))
        return *settled;
    AviRepairResult r;
    r.frames = l.scan.videoFrames;
    // A RepairFile offers no second file to copy into, so only RepairAviFile can mend a movie of
    // several parts.
    if (l.scan.multiRiff) {
        r.error = "The movie is longer than its first part and has to be copied to be repaired.";
        return r;
    }
    return RepairLayout(file, l);
}

AviRepairResult RepairAviFile(const std::filesystem::path& path)
{
    DiskFile f(path);
    AviRepairResult r;
    if (!f.Opened()) {
        r.error = "Cannot open " + path.string() + ": " + std::strerror(errno);
        return r;
    }
    Layout l = Scanner(f).Run();
    if (auto settled = NothingToRepair(l))
        return *settled;
    r.frames = l.scan.videoFrames;
    if (!l.scan.multiRiff) {
        r = RepairLayout(f, l);
        // Success is reported only once fsync has succeeded; otherwise `ok` is taken back, while
        // `repaired` stays true because the file was changed.
        if (r.ok && !f.Sync()) {
            r.ok = false;
            r.error = std::string("The repaired movie could not be written: ") + std::strerror(errno);
        }
        return r;
    }
    // Checked before the copy so that no new file is made for a movie without frames.
    if (l.scan.videoFrames == 0) {
        r.error = "The movie holds no complete frame.";
        return r;
    }
    // The copy lies beside the movie, "take.avi.repair" for "take.avi", so the rename normally
    // stays within one file system. The damaged file keeps its contents until then.
    std::filesystem::path copy = path;
    copy += ".repair";
    r = CopyInto(f, l, copy);
    if (!r.ok)
        return r;
    std::error_code ec;
    std::filesystem::rename(copy, path, ec);
    if (ec) {
        // The damaged movie is still in place, so only the copy is cleared away.
        std::filesystem::remove(copy, ec);
        r.ok = false;
        r.error = "The repaired movie could not replace the damaged one.";
    }
    return r;
}

} // namespace video
