/*
 * Parses and writes RIFF wave files and pumps sound from a reader into a sink. The reader walks
 * the chunks once and remembers where the data lies, so later reads only seek and copy. The writer
 * puts down a header with zero sizes, counts the bytes appended and fills the sizes in on Close,
 * so a file is complete only after that. Run calls the sink's Begin, Write for each chunk and End,
 * in that order.
 */
#include "WaveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace flickwell {

namespace {

uint32_t Get32(const uint8_t* p)
{
    // Little-endian whatever the host: bytes 44 AC 00 00 in hex give 0xAC44, which is 44100.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

bool Seek(std::FILE* f, uint64_t pos)
{
    return pos <= uint64_t(INT64_MAX) && fseeko(f, off_t(pos), SEEK_SET) == 0;
}

// A format record bigger than this is not a wave format but damage.
constexpr uint32_t kMaxFormatChunk = 18 + 0xFFFF;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- reader ----

bool CWaveFileReader::Open(const std::filesystem::path& path)
{
    Close();
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    uint8_t head[12];
    if (std::fread(head, 1, 12, f.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size leaves out the first 8 bytes; 64 bits keep the sum from wrapping near 4 GB.
    const uint64_t riffEnd = 8 + uint64_t(Get32(head + 4));
    bool haveFormat = false, haveData = false;
    uint32_t samples = 0;
    uint64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        uint8_t ch[8];
        if (!Seek(f.get(), pos) || std::fread(ch, 1, 8, f.get()) != 8)
            break; // a RIFF size beyond the file: the chunks that are there count
        const uint32_t size = Get32(ch + 4);
        const uint64_t start = pos + 8;
        if (start + size > riffEnd)
            return false;
        if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFormat) {
            if (size < 16 || size > kMaxFormatChunk)
                return false;
            std::vector<uint8_t> block(std::max<size_t>(size, 18), 0);
            if (std::fread(block.data(), 1, size, f.get()) != size)
                return false;
            auto fmt = WaveFormat::FromBytes(block.data(), size);
            if (!fmt)
                return false;
            if (fmt->formatTag == video::kWaveFormatPcm)
                fmt->extra.clear();
            format_ = std::move(*fmt);
            haveFormat = true;
        } else if (std::memcmp(ch, "data", 4) == 0 && !haveData) {
            dataOffset_ = start;
            dataSize_ = size;
            haveData = true;
        } else if (std::memcmp(ch, "fact", 4) == 0 && samples == 0 && size >= 4) {
            uint8_t c[4];
            if (std::fread(c, 1, 4, f.get()) != 4)
                return false;
            samples = Get32(c);
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte it does not
        // count: a chunk of 5 bytes takes 6.
        pos = start + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        return false;
    // Every later division and loop steps by the block alignment.
    if (format_.blockAlign == 0 || format_.blockAlign > kMaxWaveBlockAlign || format_.channels == 0 ||
        format_.samplesPerSec == 0)
        return false;
    sampleCount_ = samples != 0 ? samples : dataSize_ / format_.blockAlign;
    // Handing over the file comes last: the accessors look at file_, so a parse that failed half
    // way shows no format or sizes.
    file_ = std::move(f);
    return true;
}

void CWaveFileReader::Close()
{
    file_.reset();
    format_ = WaveFormat{};
    dataOffset_ = 0;
    dataSize_ = 0;
    sampleCount_ = 0;
}

int CWaveFileReader::ReadAt(uint64_t offset, size_t count, uint8_t* buffer)
{
    if (!file_ || !Seek(file_.get(), dataOffset_ + offset))
        return -1;
    return std::fread(buffer, 1, count, file_.get()) == count ? 1 : -1;
}

// ---- writer ----

bool CWaveFileWriter::Create(const std::filesystem::path& path, const WaveFormat& format, uint32_t sampleCount,
                             bool reserved)
{
    Close();
    int fd;
    if (reserved) {
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // Checked on the open descriptor, not on the path, so the file examined is the one that
        // will be written.
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)) {
            ::close(fd);
            return false;
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return false;
    FilePtr f(::fdopen(fd, "wb"));
    if (!f) {
        ::close(fd);
        return false;
    }
    const std::vector<uint8_t> fmt = format.Bytes();
    std::vector<uint8_t> h;
    auto tag = [&h](const char* id, uint32_t size) {
        h.insert(h.end(), id, id + 4);
        uint8_t s[4];
        Put32(s, size);
        h.insert(h.end(), s, s + 4);
    };
    tag("RIFF", 0);
    h.insert(h.end(), {'W', 'A', 'V', 'E'});
    tag("fmt ", uint32_t(fmt.size()));
    h.insert(h.end(), fmt.begin(), fmt.end());
    if (fmt.size() & 1)
        h.push_back(0);
    if (format.formatTag != video::kWaveFormatPcm) {
        tag("fact", 4);
        uint8_t s[4];
        Put32(s, sampleCount);
        h.insert(h.end(), s, s + 4);
    }
    tag("data", 0);
    if (std::fwrite(h.data(), 1, h.size(), f.get()) != h.size())
        return false;
    // The data size is the header's last field: an 18-byte PCM record gives 12 + 8 + 18 + 8 = 46
    // bytes, so the field is at 42.
    dataSizeAt_ = long(h.size()) - 4;
    written_ = 0;
    file_ = std::move(f);
    return true;
}

// Refuses the whole block before writing any of it when the file would grow too big. The limit
// lies a little under 4 GB, which leaves room for the pad byte that Close may add.
bool CWaveFileWriter::Write(const uint8_t* bytes, size_t count)
{
    if (!file_)
        return false;
    // RIFF sizes are 32-bit.
    if (written_ + count + uint64_t(dataSizeAt_) + 8 > 0xFFFFFFF0u)
        return false;
    if (count && std::fwrite(bytes, 1, count, file_.get()) != count)
        return false;
    written_ += count;
    return true;
}

bool CWaveFileWriter::Close()
{
    // Closing twice does nothing the second time, which the destructor relies on.
    if (!file_)
        return true;
    bool ok = true;
    uint8_t s[4];
    if (written_ & 1) {
        const uint8_t pad = 0;
        ok = std::fwrite(&pad, 1, 1, file_.get()) == 1;
    }
    // The pad byte counts in the RIFF size but not in the data size: 5 bytes after a 46-byte
    // header give a data size of 5, an end of 52 and a RIFF size of 44.
    const uint64_t end = uint64_t(dataSizeAt_) + 4 + written_ + (written_ & 1);
    Put32(s, uint32_t(written_));
    ok = ok && Seek(file_.get(), uint64_t(dataSizeAt_)) && std::fwrite(s, 1, 4, file_.get()) == 4;
    Put32(s, uint32_t(end - 8));
    ok = ok && Seek(file_.get(), 4) && std::fwrite(s, 1, 4, file_.get()) == 4;
    ok = ok && std::fflush(file_.get()) == 0;
    // Closed even after an earlier failure; release() keeps the deleter from closing it again, and
    // buffered bytes can still fail to reach the disk here.
    ok = (std::fclose(file_.release()) == 0) && ok;
    return ok;
}

// ---- source and sink ----

int CWaveFileSource::Setup(const std::filesystem::path& path)
{
    return reader_.Open(path) ? 1 : -1;
}

int CWaveFileSource::Run(IInterleaveProgress* progress)
{
    if (!reader_.IsOpen() || !sink_)
        return -1;
    const uint32_t align = reader_.BlockAlign();
    // Whole blocks only, so that no full chunk splits one: an alignment of 6 gives 32766.
    const size_t chunk = 32768 / align * align; // the reader refused an alignment above 32768
    if (chunk == 0)
        return -1;
    std::vector<uint8_t> buffer(chunk);
    if (progress) {
        progress->SetCaption("Compressing Audio...");
        progress->SetRemainingSeconds(0);
        progress->SetProgress(1000, 0);
    }
    int64_t last = NowMs(), elapsed = 0;
    if (sink_->Begin() < 0)
        return -1;
    const uint64_t total = reader_.DataSize();
    for (uint64_t d = 0; d < total;) {
        const size_t n = size_t(std::min<uint64_t>(chunk, total - d));
        if (reader_.ReadAt(d, n, buffer.data()) < 0 || sink_->Write(buffer.data(), n) < 0)
            return -1;
        d += n;
        if (!progress)
            continue;
        const int64_t now = NowMs();
        // Asked after each chunk, not just at the half-second updates. A cancel leaves without
        // calling End on the sink.
        if (progress->ConfirmCancel())
            return -2;
        if (now - last >= 500) {
            elapsed += now - last;
            last = now;
            const uint64_t r = total - d;
            // Time so far, scaled by bytes left over bytes done: 1,000,000 of 4,000,000 after 500
            // ms leaves about 1500 ms, shown as 1 second and 250 of 1000.
            const double remainingMs = std::round(double(r) * double(elapsed) / double(d + 1));
            progress->SetRemainingSeconds(int(remainingMs / 1000));
            progress->SetProgress(1000, int(std::lround(double(d) * 1000.0 / double(total))));
        }
    }
    // A sink that cannot finish its file has lost the sound.
    return sink_->End() < 0 ? -1 : 1;
}

int CWaveFileSink::Setup(const std::filesystem::path& path, const WaveFormat& format, uint32_t sampleCount, bool reserved)
{
    return writer_.Create(path, format, sampleCount, reserved) ? 1 : -1;
}

} // namespace flickwell
