#include "AviReader.h"
#include "AviRepair.h"
#include "AviWriter.h"
#include "VideoTestSupport.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace video;
using videotest::Field;
using videotest::ScratchDir;
using videotest::TestFrame;

namespace {

constexpr int kW = 64, kH = 48, kFrames = 12, kKeyEvery = 4;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes `count` frames of `handler` with a key frame every kKeyEvery. With
// `crash` the writer is flushed and the process ends without closing the
// file, as a writer that is killed leaves it.
void WriteFrames(const std::filesystem::path& path, uint32_t handler, int w, int h, int count, bool crash)
{
    auto c = Compressor::Open(handler);
    ASSERT_TRUE(c);
    CompressSettings cs;
    cs.keyFrameEvery = kKeyEvery;
    ASSERT_TRUE(c->Begin(w, h, 24, 15, 1, cs)) << c->Error();
    AviWriter writer;
    ASSERT_TRUE(writer.Create(path)) << writer.Error();
    ASSERT_TRUE(writer.AddVideo(c->Format(), 15, 1)) << writer.Error();
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        samples.clear();
        ASSERT_TRUE(c->Compress(TestFrame(w, h, 24, i), i, false, samples)) << c->Error();
        for (const Sample& s : samples)
            ASSERT_TRUE(writer.WriteVideo(s)) << writer.Error();
    }
    ASSERT_TRUE(writer.Flush());
    if (crash)
        _exit(0);
    ASSERT_TRUE(writer.Close()) << writer.Error();
}

// Runs WriteFrames with a crash in a child process.
void WriteAndCrash(const std::filesystem::path& path, uint32_t handler, int w, int h, int count)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        WriteFrames(path, handler, w, h, count, true);
        _exit(1); // an assertion failed before the crash
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed before its crash";
}

struct Frames {
    std::vector<int64_t> indices;
    std::vector<bool> keys;
};

Frames ReadFrames(const std::filesystem::path& path)
{
    Frames f;
    MediaReader r;
    EXPECT_TRUE(r.Open(path)) << r.Error();
    Sample s;
    while (r.NextVideo(s)) {
        f.indices.push_back(s.index);
        f.keys.push_back(s.keyFrame);
    }
    return f;
}

void ExpectFfmpegPlaysClean(const std::filesystem::path& path)
{
    if (!videotest::HaveTool("ffmpeg"))
        return;
    const auto out = videotest::Run("ffmpeg -v error -i '" + path.string() + "' -f null - 2>&1");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "") << path;
}

std::vector<uint32_t> AllHandlers()
{
    std::vector<uint32_t> handlers = {kDib};
    for (const CompressorInfo& info : ListCompressors())
        handlers.push_back(info.fourcc);
    return handlers;
}

} // namespace

// A movie cut inside its last chunk, as a crash leaves it: every compressor's
// movie plays again up to the frame before, and its key frames are found
// again from the chunks alone.
class AviRepairEveryCompressor : public ::testing::TestWithParam<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(AllCompressors, AviRepairEveryCompressor, ::testing::ValuesIn(AllHandlers()),
                         [](const auto& info) {
                             std::string name = FourCCText(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_P(AviRepairEveryCompressor, CutInsideTheLastChunkPlaysToTheFrameBefore)
{
    ScratchDir dir;
    const auto whole = dir / "whole.avi", cut = dir / "cut.avi";
    WriteFrames(whole, GetParam(), kW, kH, kFrames, false);
    const Frames truth = ReadFrames(whole);
    ASSERT_EQ(truth.indices.size(), size_t(kFrames));

    std::vector<uint8_t> bytes = ReadBytes(whole);
    MemoryRepairFile complete(bytes);
    const AviScan scan = ScanAvi(complete);
    ASSERT_TRUE(scan.complete) << scan.error;
    EXPECT_EQ(scan.videoFrames, kFrames);
    const AviRepairResult untouched = RepairAvi(complete);
    EXPECT_TRUE(untouched.ok && !untouched.repaired);
    EXPECT_EQ(complete.Bytes(), bytes) << "a whole movie is left as it is";

    bytes.resize(size_t(scan.goodEnd - 3));
    MemoryRepairFile damaged(bytes);
    const AviRepairResult r = RepairAvi(damaged);
    ASSERT_TRUE(r.ok && r.repaired) << r.error;
    EXPECT_EQ(r.frames, kFrames - 1);
    MemoryRepairFile again(damaged.Bytes());
    EXPECT_TRUE(ScanAvi(again).complete) << "a repaired movie counts as whole";

    WriteBytes(cut, damaged.Bytes());
    const Frames back = ReadFrames(cut);
    EXPECT_EQ(back.indices, std::vector<int64_t>(truth.indices.begin(), truth.indices.end() - 1));
    std::vector<bool> keys(truth.keys.begin(), truth.keys.end() - 1);
    // Microsoft Video 1 marks no key frame in its bytes: only the first
    // counts as one, so seeking starts from there.
    if (GetParam() == FourCC("CRAM"))
        std::fill(keys.begin() + 1, keys.end(), false);
    EXPECT_EQ(back.keys, keys);
    ExpectFfmpegPlaysClean(cut);
}

// A writer that died: the sizes it meant to fill in later were never
// written, and the index is missing. Both are rebuilt.
TEST(AviRepairTest, KilledWriterLeavesAMovieThatIsRepairedInPlace)
{
    ScratchDir dir;
    const auto path = dir / "killed.avi";
    WriteAndCrash(path, FourCC("ZMBV"), kW, kH, kFrames);
    {
        std::vector<uint8_t> bytes = ReadBytes(path);
        MemoryRepairFile f(bytes);
        const AviScan scan = ScanAvi(f);
        EXPECT_TRUE(scan.isAvi && !scan.complete);
        EXPECT_EQ(scan.videoFrames, kFrames);
    }
    const AviRepairResult r = RepairAviFile(path);
    ASSERT_TRUE(r.ok && r.repaired) << r.error;
    EXPECT_EQ(r.frames, kFrames);
    MediaReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.VideoLength(), kFrames);
    EXPECT_EQ(reader.VideoRate(), 15);
    if (videotest::HaveTool("ffprobe")) {
        const auto v = videotest::Run("ffprobe -v error -select_streams v -show_entries stream=nb_frames "
                                      "-of default=nw=1 '" + path.string() + "'");
        EXPECT_EQ(Field(v.value_or(""), "nb_frames"), std::to_string(kFrames));
    }
    ExpectFfmpegPlaysClean(path);
    EXPECT_FALSE(RepairAviFile(path).repaired) << "a second repair finds nothing to do";
}

// What cannot be repaired is refused and left as it was.
TEST(AviRepairTest, RefusesWhatIsNoMovieAndLeavesItAlone)
{
    ScratchDir dir;
    WriteFrames(dir / "whole.avi", kDib, kW, kH, 2, false);
    const std::vector<uint8_t> movie = ReadBytes(dir / "whole.avi");
    MemoryRepairFile probe(movie);
    const int64_t moviData = ScanAvi(probe).goodEnd - 2 * (8 + int64_t(kW) * kH * 3);

    auto riff = [](const char* type) {
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
        b.insert(b.end(), type, type + 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"a wave file", riff("WAVE")},
        {"a header alone", riff("AVI ")},
        {"no complete frame", std::vector<uint8_t>(movie.begin(), movie.begin() + moviData + 20)},
        {"garbage", std::vector<uint8_t>(300, 0xA5)},
    };
    for (const Case& c : cases) {
        MemoryRepairFile f(c.bytes);
        const AviRepairResult r = RepairAvi(f);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_EQ(f.Bytes(), c.bytes) << c.what;
    }
}

// Past 1 GB the movie goes on in a second part; a crash there is repaired by
// copying every complete chunk into a new file.
TEST(AviRepairTest, KilledWriterPastOneGigabyteIsRepairedByCopying)
{
    ScratchDir dir;
    const auto path = dir / "big.avi";
    const int w = 1280, h = 720, count = 400; // 2.76 MB a frame, 1.1 GB in all
    WriteAndCrash(path, kDib, w, h, count);
    const AviRepairResult r = RepairAviFile(path);
    ASSERT_TRUE(r.ok && r.repaired) << r.error;
    EXPECT_EQ(r.frames, count);
    EXPECT_FALSE(std::filesystem::exists(dir / "big.avi.repair"));
    MediaReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.VideoLength(), count);
    if (videotest::HaveTool("ffprobe")) {
        const auto v = videotest::Run("ffprobe -v error -count_packets -select_streams v -show_entries "
                                      "stream=nb_read_packets -of default=nw=1 '" + path.string() + "'");
        EXPECT_EQ(Field(v.value_or(""), "nb_read_packets"), std::to_string(count));
    }
}
