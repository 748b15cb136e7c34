// The interleave that ends a take with sound: round sizes, the order of the
// chunks in the file (checked with ffprobe's packet positions), key frames
// and empty frames going across, broken wave files, and Cancel.

#include "AviInterleave.h"

#include "AviReader.h"
#include "AviWriter.h"
#include "Compressors.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// A directory of its own for each test, removed with all its content when the object goes out of
// scope, also when an ASSERT leaves the test early. mkdtemp writes the final name over the X's, so
// the template must be a writable array and not a literal.
struct TempDir {
    fs::path path;
    TempDir()
    {
        char t[] = "/tmp/fw-interleave-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path operator/(const std::string& name) const { return path / name; }
};

// Asks the shell whether the command exists; only the exit status counts, and both outputs are
// thrown away.
bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command wrote to its standard output, or nothing when the pipe cannot be opened
// or the exit status is not 0. Error output is not collected unless the command itself redirects
// it.
std::optional<std::string> RunTool(const std::string& command)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// Low byte first, as RIFF files store numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// The stated size is passed apart from the body, so a test can write a chunk that lies about its
// length. An odd body gets a zero byte after it, which RIFF requires and which the stated size
// does not count.
void Chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body, uint32_t claimed)
{
    v.insert(v.end(), id, id + 4);
    Put32(v, claimed);
    v.insert(v.end(), body.begin(), body.end());
    if (body.size() & 1)
        v.push_back(0);
}

// A 16-bit mono tone at `rate` samples a second.
std::vector<uint8_t> Tone(uint32_t rate, size_t samples)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i < samples; ++i)
        Put16(v, uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / rate))));
    return v;
}

// The defaults describe a sound file; each broken file in the tests changes one or two fields. The
// claims alter only the size written in the chunk header, never the bytes that follow it.
struct WaveSpec {
    uint32_t rate = 11025;   // 16-bit mono: 22 050 bytes a second, blocks of 2
    uint16_t blockAlign = 2;
    uint32_t fmtSize = 16;   // 16 or 18 (cbSize 0)
    int32_t fmtClaim = -1;   // the fmt chunk's stated size; -1: its real one
    int64_t dataClaim = -1;  // the data chunk's stated size; -1: its real one
    const char* riff = "RIFF";
};

// Builds the whole file in memory: the fmt record, then the chunks after the WAVE mark, then the
// RIFF header in front. The outer size is always the real one, so false sizes sit only in the
// inner chunks.
std::vector<uint8_t> WaveBytes(const WaveSpec& w, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> fmt;
    // The fields in order: format tag 1 (PCM), one channel, samples a second, bytes a second,
    // block size, bits a sample. The byte rate is always rate × 2, even when a test spoils the
    // block size.
    Put16(fmt, 1);
    Put16(fmt, 1);
    Put32(fmt, w.rate);
    Put32(fmt, w.rate * 2);
    Put16(fmt, w.blockAlign);
    Put16(fmt, 16);
    if (w.fmtSize >= 18)
        Put16(fmt, 0);
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", fmt, w.fmtClaim >= 0 ? uint32_t(w.fmtClaim) : uint32_t(fmt.size()));
    Chunk(body, "data", data, w.dataClaim >= 0 ? uint32_t(w.dataClaim) : uint32_t(data.size()));
    std::vector<uint8_t> file(w.riff, w.riff + 4);
    Put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be opened at once.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `seconds` of tone as a wave file.
void MakeWave(const fs::path& path, double seconds, WaveSpec spec = {})
{
    // The sample count is cut to a whole number: 1.5 s at 11025 is 16537.5 and gives 16537
    // samples.
    WriteFile(path, WaveBytes(spec, Tone(spec.rate, size_t(seconds * spec.rate))));
}

// A plain colour that differs from index to index, so frames that change places show up in the
// data. The first argument fits a byte up to index 12 (240), the highest the tests use.
dib::Dib Picture(int w, int h, int i)
{
    dib::Dib d;
    d.Create(w, h, 32);
    d.Fill(uint8_t(20 * i), 80, uint8_t(255 - 10 * i));
    return d;
}

// A video-only AVI of the screen codec, frames at the given indices (gaps
// become empty frames), a key frame every `keyEvery`.
void MakeVideo(const fs::path& path, const std::vector<int64_t>& indices, int rate = 5, int scale = 1,
               int keyEvery = 0)
{
    const int w = 32, h = 24;
    auto c = video::Compressor::Open(video::kScreenCodec);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Begin(w, h, 32, rate, scale, {.keyFrameEvery = keyEvery})) << c->Error();
    video::AviWriter avi;
    ASSERT_TRUE(avi.Create(path)) << avi.Error();
    ASSERT_TRUE(avi.AddVideo(c->Format(), rate, scale)) << avi.Error();
    std::vector<video::Sample> samples;
    for (int64_t i : indices)
        ASSERT_TRUE(c->Compress(Picture(w, h, int(i)), i, false, samples)) << c->Error();
    // End receives the same vector, so any samples it adds are written with the rest. With no
    // indices at all the file still gets its video stream, which one test relies on.
    ASSERT_TRUE(c->End(samples));
    for (const auto& s : samples)
        ASSERT_TRUE(avi.WriteVideo(s)) << avi.Error();
    ASSERT_TRUE(avi.Close()) << avi.Error();
}

std::vector<int64_t> Frames(int64_t n)
{
    std::vector<int64_t> v;
    for (int64_t i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

// The chunks of the file in the order they lie: "a4410" for 4410 bytes of
// sound, "v" for a frame.
std::vector<std::string> ChunkOrder(const fs::path& path)
{
    // ffprobe prints the fields in its own order, not in the order asked for: stream, size,
    // position, which is how the line is read below.
    const auto out = RunTool("ffprobe -v error -show_packets -show_entries packet=stream_index,pos,size -of csv=p=0 '" +
                         path.string() + "'");
    EXPECT_TRUE(out.has_value());
    struct Packet {
        int stream;
        long long size;
    };
    // Keyed by position, so walking the map gives the order in the file, whatever order ffprobe
    // reported the packets in.
    std::map<long long, Packet> byPos;
    std::istringstream in(out.value_or(""));
    std::string line;
    while (std::getline(in, line)) {
        int stream = -1;
        long long size = 0, pos = 0;
        // A line without three numbers, such as one whose position is unknown, is skipped.
        if (std::sscanf(line.c_str(), "%d,%lld,%lld", &stream, &size, &pos) == 3)
            byPos[pos] = {stream, size};
    }
    // FFmpeg hands long sound chunks out in pieces; pieces that follow each
    // other without a chunk header between them are one chunk.
    std::vector<std::string> order;
    // audioEnd is where the sound chunk being gathered ends, or -1 after a frame. A piece of 2048
    // bytes at 1000 sets it to 3048: a piece at 3048 is joined to make a4096, while a new chunk
    // has its 8-byte header in between, starts at 3056 and gets its own entry.
    long long audioEnd = -1, audioSize = 0;
    for (auto& [pos, p] : byPos) {
        if (p.stream == 1 && pos == audioEnd) {
            audioSize += p.size;
            order.back() = "a" + std::to_string(audioSize);
        } else if (p.stream == 1) {
            audioSize = p.size;
            order.push_back("a" + std::to_string(audioSize));
        } else {
            order.push_back("v");
        }
        audioEnd = p.stream == 1 ? pos + p.size : -1;
    }
    return order;
}

// FFmpeg decodes the whole file without a word.
void ExpectPlaysClean(const fs::path& path, const std::string& streams = "")
{
    // FFmpeg's messages are sent into the captured output, and the echo adds its exit code as
    // text. The echo also makes the whole command end with 0, so RunTool returns the text even
    // when decoding fails and the comparison can show it.
    const auto errors = RunTool("ffmpeg -nostdin -v error -i '" + path.string() + "' " + streams +
                            " -f null - 2>&1; echo \"exit $?\"");
    ASSERT_TRUE(errors.has_value());
    EXPECT_EQ(*errors, "exit 0\n");
}

// Stands in for the progress window: it records captions, checks the range of each report and
// answers the Cancel question from a script.
struct Scripted : IInterleaveProgress {
    std::vector<std::string> captions;
    int questions = 0;     // calls to ConfirmCancel
    int pressAt = -1;      // the call at which Cancel was pressed
    bool confirm = false;  // the answer to the question
    int asked = 0;
    int lastPosition = -1;
    void SetCaption(const std::string& c) override { captions.push_back(c); }
    void SetProgress(int maximum, int position) override
    {
        EXPECT_EQ(maximum, 1000);
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 1000);
        lastPosition = position;
    }
    void SetRemainingSeconds(int seconds) override { EXPECT_GE(seconds, 0); }
    bool ConfirmCancel() override
    {
        // Calls count from 0, so pressAt 7 means the eighth call. The default -1 matches none, as
        // the count starts at 0, and then Cancel is never pressed.
        if (questions++ != pressAt)
            return false;
        ++asked;
        return confirm;
    }
};

bool HaveProbe()
{
    // Static, so the shell is asked once for the whole test run.
    static const bool have = HaveTool("ffprobe") && HaveTool("ffmpeg");
    return have;
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper the test would go on. The caller supplies the closing semicolon.
#define SKIP_WITHOUT_FFPROBE()                                                                                        \
    if (!HaveProbe())                                                                                                 \
    GTEST_SKIP() << "ffprobe/ffmpeg missing: the order of the chunks cannot be checked"

} // namespace

TEST(AviInterleave, RoundSizes)
{
    struct Case {
        const char* what;
        InterleaveOptions options;
        uint32_t bytesPerSec, blockAlign;
        int rate, scale;
        std::optional<InterleaveSteps> want;
    };
    // Options are interleave, rate, by frames. At 5 fps a frame lasts 22050 / 5 = 4410 bytes, or
    // 2205 blocks of 2. At 30000/1001 it is 735.7 bytes, rounded to 736 and so 184 blocks of 4;
    // cutting to 735 would give 183. By time at half a frame a second the round still takes one
    // frame. Without interleave 32768 / 2 = 16384 blocks go in a piece, and a frame count of 0
    // marks that the frames are not part of the rounds. In the last case one block lasts 60000 /
    // 1000 = 60 seconds and is refused.
    const Case cases[] = {
        {"by frames: one frame's sound per frame", {true, 1, true}, 22050, 2, 5, 1, InterleaveSteps{2205, 1}},
        {"by frames, 3 frames a round", {true, 3, true}, 22050, 2, 5, 1, InterleaveSteps{6615, 3}},
        {"by frames rounds a frame's bytes", {true, 1, true}, 22050, 4, 30000, 1001, InterleaveSteps{184, 1}},
        {"by time: one second, then its frames", {true, 1, false}, 22050, 2, 5, 1, InterleaveSteps{11025, 5}},
        {"by time, 2 seconds", {true, 2, false}, 22050, 2, 5, 1, InterleaveSteps{22050, 10}},
        {"by time below one frame a second", {true, 1, false}, 22050, 2, 1, 2, InterleaveSteps{11025, 1}},
        {"no interleave: 32 768-byte pieces", {false, 1, false}, 22050, 2, 5, 1, InterleaveSteps{16384, 0}},
        {"no interleave, blocks above 32 768", {false, 1, false}, 44100, 40000, 5, 1, InterleaveSteps{1, 0}},
        {"tiny step is still one block", {true, 1, true}, 100, 50, 30, 1, InterleaveSteps{1, 1}},
        {"rate 0 counts as 1", {true, 0, true}, 22050, 2, 5, 1, InterleaveSteps{2205, 1}},
        {"block align 0", {true, 1, true}, 22050, 0, 5, 1, std::nullopt},
        {"no byte rate", {true, 1, false}, 0, 2, 5, 1, std::nullopt},
        {"frame rate 0", {true, 1, true}, 22050, 2, 0, 1, std::nullopt},
        {"frame scale 0", {true, 1, false}, 22050, 2, 5, 0, std::nullopt},
        {"a block of minutes", {true, 1, true}, 1000, 60000, 5, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = InterleaveStepsFor(c.options, c.bytesPerSec, c.blockAlign, c.rate, c.scale);
        // Must stop the test on a mismatch, because the lines below read c.want, which may be
        // empty.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->audioBlocks, c.want->audioBlocks) << c.what;
            EXPECT_EQ(got->videoFrames, c.want->videoFrames) << c.what;
        }
    }
}

// The chunks lie in the file as the rounds wrote them.
TEST(AviInterleave, ChunkOrderFollowsTheRounds)
{
    SKIP_WITHOUT_FFPROBE();
    TempDir dir;
    MakeVideo(dir / "v.avi", Frames(10));
    MakeWave(dir / "a.wav", 2.0); // 22 050 bytes a second: 2 s is 10 frames at 5 fps

    struct Case {
        const char* what;
        InterleaveOptions options;
        std::vector<std::string> order;
        const char* caption;
    };
    // The sound is 44100 bytes. By frames it splits into ten chunks of 4410, by time into two of
    // 22050 with five frames after each, and without interleave into 32768 and the remaining
    // 11332, with all the frames behind them.
    std::vector<std::string> byFrames, byTime, plain;
    for (int i = 0; i < 10; ++i)
        byFrames.insert(byFrames.end(), {"a4410", "v"});
    for (int round = 0; round < 2; ++round) {
        byTime.push_back("a22050");
        byTime.insert(byTime.end(), 5, "v");
    }
    plain = {"a32768", "a11332"};
    plain.insert(plain.end(), 10, "v");
    const Case cases[] = {
        {"by frames, 1", {true, 1, true}, byFrames, "Interleaving Audio..."},
        {"by time, 1 s", {true, 1, false}, byTime, "Interleaving Audio..."},
        {"no interleave", {false, 1, false}, plain, "Rendering Audio..."},
    };
    for (const Case& c : cases) {
        Scripted progress;
        std::string error;
        const fs::path out = dir / "out.avi";
        ASSERT_TRUE(InterleaveAvi(dir / "v.avi", dir / "a.wav", out, c.options, &progress, error))
            << c.what << ": " << error;
        EXPECT_EQ(error, "");
        // Compared as a whole list, so a caption set twice fails too.
        EXPECT_EQ(progress.captions, std::vector<std::string>{c.caption}) << c.what;
        EXPECT_EQ(ChunkOrder(out), c.order) << c.what;
        ExpectPlaysClean(out);

        video::MediaReader r;
        ASSERT_TRUE(r.Open(out)) << r.Error();
        EXPECT_EQ(r.VideoLength(), 10) << c.what;
        EXPECT_EQ(r.AudioLength(), 22050) << c.what;
        EXPECT_EQ(r.VideoRate(), 5);
        EXPECT_EQ(r.Video().fourcc, video::WrittenFourCC(video::kScreenCodec));
        // The pieces are joined before the comparison, so only the bytes count here and not how
        // the reader cuts them. The 22050 above counts blocks of 2 bytes, the 44100 bytes of the
        // wave.
        std::vector<uint8_t> all, piece;
        while (r.NextAudio(piece))
            all.insert(all.end(), piece.begin(), piece.end());
        EXPECT_TRUE(all == Tone(11025, 22050)) << c.what << ": the sound changed on the way";
    }
}

// Samples go across untouched, key frames where the source has them, and
// skipped indices stay empty frames.
TEST(AviInterleave, FramesCopiedAsTheyAre)
{
    TempDir dir;
    // Indices 3, 4 and 9 to 11 are left out. The length is therefore 13, the last index plus one,
    // while only eight samples hold data.
    const std::vector<int64_t> indices = {0, 1, 2, 5, 6, 7, 8, 12};
    MakeVideo(dir / "v.avi", indices, 5, 1, 3);
    MakeWave(dir / "a.wav", 1.0);
    std::string error;
    ASSERT_TRUE(InterleaveAvi(dir / "v.avi", dir / "a.wav", dir / "out.avi", {true, 1, true}, nullptr, error))
        << error;

    // Empty frames are dropped from the list but still count in the length, so the comparison
    // below checks each sample's index as well as its data.
    auto samples = [](const fs::path& p) {
        video::MediaReader r;
        EXPECT_TRUE(r.Open(p)) << r.Error();
        std::vector<video::Sample> v;
        video::Sample s;
        while (r.NextVideo(s))
            if (!s.data.empty())
                v.push_back(s);
        return std::make_pair(v, r.VideoLength());
    };
    const auto [src, srcLength] = samples(dir / "v.avi");
    const auto [dst, dstLength] = samples(dir / "out.avi");
    EXPECT_EQ(dstLength, 13);
    EXPECT_EQ(dstLength, srcLength);
    ASSERT_EQ(dst.size(), src.size());
    // Counts the source's key frames: with only the first one, comparing the flags would prove
    // little about later key frames.
    int keys = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(dst[i].index, src[i].index);
        EXPECT_EQ(dst[i].keyFrame, src[i].keyFrame) << "frame " << src[i].index;
        EXPECT_TRUE(dst[i].data == src[i].data) << "frame " << src[i].index;
        keys += src[i].keyFrame;
    }
    EXPECT_TRUE(dst[0].keyFrame);
    EXPECT_GT(keys, 1) << "the fixture should have key frames after frame 0";
    if (HaveProbe())
        ExpectPlaysClean(dir / "out.avi");
}

TEST(AviInterleave, VideoWithoutFramesKeepsTheWholeSound)
{
    TempDir dir;
    MakeVideo(dir / "v.avi", {});
    MakeWave(dir / "a.wav", 1.5);
    // Both layouts are tried, because with no frames nothing on the video side can set the number
    // of rounds; the sound has to run to its own end.
    for (const bool interleave : {true, false}) {
        std::string error;
        ASSERT_TRUE(
            InterleaveAvi(dir / "v.avi", dir / "a.wav", dir / "out.avi", {interleave, 1, true}, nullptr, error))
            << error;
        video::MediaReader r;
        ASSERT_TRUE(r.Open(dir / "out.avi")) << r.Error();
        EXPECT_EQ(r.AudioLength(), 16537);
        std::vector<uint8_t> all, piece;
        while (r.NextAudio(piece))
            all.insert(all.end(), piece.begin(), piece.end());
        // The length alone would not notice blocks written twice or out of order, so the content
        // is compared too.
        EXPECT_TRUE(all == Tone(11025, 16537));
        if (HaveProbe()) {
            // FFmpeg learns a screen codec's pixel format only from a frame,
            // so only the sound can be decoded; the video stream is there.
            ExpectPlaysClean(dir / "out.avi", "-map 0:a");
            const auto streams = RunTool("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                     (dir / "out.avi").string() + "'");
            EXPECT_EQ(streams.value_or(""), "video\naudio\n");
        }
    }
}

TEST(AviInterleave, WaveFormatRecords)
{
    TempDir dir;
    // A 16-byte record reads as 18 bytes with no extra bytes; an odd data
    // byte at the end is not a block.
    std::vector<uint8_t> data = Tone(11025, 100);
    // 100 samples are 200 bytes, and this makes 201: half a block is left over, and the block
    // count below must stay 100.
    data.push_back(7);
    WriteFile(dir / "16.wav", WaveBytes({}, data));
    video::WaveFileReader w;
    ASSERT_TRUE(w.Open(dir / "16.wav")) << w.Error();
    EXPECT_EQ(w.FormatChunkSize(), 16u);
    EXPECT_EQ(w.Format(), video::WaveFormat::Pcm(11025, 1, 16));
    EXPECT_EQ(w.Format().Bytes().size(), 18u);
    EXPECT_EQ(w.Blocks(), 100);
    std::vector<uint8_t> got;
    // Asks for more blocks than there are and gets the 100 that remain; the next read, at the end,
    // returns false.
    ASSERT_TRUE(w.Read(1000, got));
    EXPECT_TRUE(got == Tone(11025, 100));
    EXPECT_FALSE(w.Read(1, got));

    // A data chunk claiming more than the file holds keeps what is there.
    WaveSpec longClaim;
    // The claim is about 2 GB while the file holds 100 bytes of sound, so the block count must
    // come from the real file size: 50.
    longClaim.dataClaim = 0x7FFFFFF0;
    WriteFile(dir / "long.wav", WaveBytes(longClaim, Tone(11025, 50)));
    ASSERT_TRUE(w.Open(dir / "long.wav")) << w.Error();
    EXPECT_EQ(w.Blocks(), 50);
}

TEST(AviInterleave, BrokenInputsGiveClearMessages)
{
    TempDir dir;
    MakeVideo(dir / "v.avi", Frames(3));
    const std::vector<uint8_t> tone = Tone(11025, 2000);
    WaveSpec notRiff;
    notRiff.riff = "RIFX";
    WaveSpec shortFmt;
    shortFmt.fmtClaim = 14;
    WaveSpec fmtPastEnd;
    // 65536 bytes are claimed, and the case below adds no sound, so the record would run far past
    // the end of the file.
    fmtPastEnd.fmtClaim = 0x10000;
    WaveSpec noAlign;
    noAlign.blockAlign = 0;
    WaveSpec hugeAlign;
    // One block of 65535 bytes at 10 × 2 = 20 bytes a second would last about 3277 seconds, or 54
    // minutes.
    hugeAlign.blockAlign = 0xFFFF;
    hugeAlign.rate = 10;
    std::vector<uint8_t> badExtra = WaveBytes({.fmtSize = 18}, tone);
    // Offset 36 is 12 bytes of RIFF header, 8 of chunk header and the 16 fixed bytes of the
    // record. The low byte of cbSize sits there, so the record now claims 255 extra bytes and has
    // none.
    badExtra[36] = 0xFF; // cbSize larger than the record

    const fs::path wave = dir / "a.wav";
    const std::string w = wave.string();
    struct Case {
        const char* what;
        std::vector<uint8_t> file; // empty: no file at all
        std::string error;
    };
    const Case cases[] = {
        {"missing", {}, "Unable to open " + w + " (2)"},
        {"not RIFF WAVE", WaveBytes(notRiff, tone), "Unable to open " + w + " (0)\nNot a wave file"},
        {"empty", {'R', 'I', 'F', 'F'}, "Unable to open " + w + " (0)\nNot a wave file"},
        {"fmt below 16 bytes", WaveBytes(shortFmt, tone), "Unable to read audio stream format size " + w},
        {"fmt past the end", WaveBytes(fmtPastEnd, {}), "Unable to read audio stream format size " + w},
        {"extra size past the record", badExtra, "Unable to read stream format " + w},
        {"block align 0", WaveBytes(noAlign, tone), "Unable to read stream format " + w},
        {"block of minutes", WaveBytes(hugeAlign, tone), "Unable to read stream format " + w},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // The previous case's file must go first, or the case with no file would open that one
        // instead.
        fs::remove(wave, ec);
        if (!c.file.empty())
            WriteFile(wave, c.file);
        std::string error;
        EXPECT_FALSE(InterleaveAvi(dir / "v.avi", wave, dir / "out.avi", {}, nullptr, error)) << c.what;
        // Only the start of the message is compared, so text that follows it is left open.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.what;
        EXPECT_FALSE(fs::exists(dir / "out.avi")) << c.what;
    }

    MakeWave(wave, 0.5);
    std::string error;
    // A correct RIFF and AVI mark with nothing behind it: the file exists and can be opened, but
    // holds no streams.
    WriteFile(dir / "junk.avi", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_FALSE(InterleaveAvi(dir / "junk.avi", wave, dir / "out.avi", {}, nullptr, error));
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("Unable to open " + (dir / "junk.avi").string() + " (", 0), 0u) << error;
    EXPECT_FALSE(InterleaveAvi(dir / "v.avi", wave, dir / "no-such-dir" / "out.avi", {}, nullptr, error));
    EXPECT_EQ(error.rfind("Unable to open file " + (dir / "no-such-dir" / "out.avi").string() + " (2)", 0), 0u)
        << error;
}

TEST(AviInterleave, CancelAsksAndDeclinedGoesOn)
{
    TempDir dir;
    MakeVideo(dir / "v.avi", Frames(10));
    MakeWave(dir / "a.wav", 2.0);
    std::string error;
    // The undisturbed run gives the bytes that the declined one is measured against.
    ASSERT_TRUE(InterleaveAvi(dir / "v.avi", dir / "a.wav", dir / "plain.avi", {true, 1, true}, nullptr, error));
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // Declined: the copy goes on where it stopped and the movie is the same.
    Scripted declined;
    declined.pressAt = 7;
    ASSERT_TRUE(InterleaveAvi(dir / "v.avi", dir / "a.wav", dir / "declined.avi", {true, 1, true}, &declined, error))
        << error;
    EXPECT_EQ(declined.asked, 1);
    // Ten sound chunks and ten frames make 20 chunks, each with one read and one write, hence 40
    // questions at least.
    EXPECT_GE(declined.questions, 40); // asked after every read and write
    EXPECT_EQ(bytes(dir / "declined.avi"), bytes(dir / "plain.avi"));

    // Confirmed: false, no message, no file.
    Scripted confirmed;
    confirmed.pressAt = 7;
    confirmed.confirm = true;
    EXPECT_FALSE(
        InterleaveAvi(dir / "v.avi", dir / "a.wav", dir / "confirmed.avi", {true, 1, true}, &confirmed, error));
    EXPECT_EQ(error, "");
    // The eighth call, number 7, got the yes, and nothing was asked after it: the copy stopped
    // there.
    EXPECT_EQ(confirmed.questions, 8);
    EXPECT_FALSE(fs::exists(dir / "confirmed.avi"));
}
