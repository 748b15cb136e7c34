/*
 * Checks the wave file reader and writer byte by byte. Small helpers assemble RIFF files in
 * memory, either correct or with one chosen defect, and the reader must accept or refuse them. The
 * writer's output is compared with a file built by the same helpers and then read back, so both
 * sides are held to one layout. The writer must also never replace a file that exists or write
 * through a link.
 */
#include "WaveFiles.h"
#include "RecorderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

using flicktest::Scratch;

void Le32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i));
}

// `sizeDelta` falsifies only the size field, never the body. An odd body gets a padding byte that
// the size leaves out: "abc" is stored with size 3 but takes 12 bytes in all.
std::string Chunk(const char* id, const std::string& body, int64_t sizeDelta = 0)
{
    std::string s(id, 4);
    Le32(s, uint32_t(int64_t(body.size()) + sizeDelta));
    s += body;
    if (body.size() & 1)
        s += '\0';
    return s;
}

// The RIFF size counts the four letters "WAVE" and the chunks, but not the eight bytes before
// them.
std::string Riff(const std::string& chunks, int64_t sizeDelta = 0)
{
    std::string s = "RIFF";
    Le32(s, uint32_t(int64_t(chunks.size()) + 4 + sizeDelta));
    return s + "WAVE" + chunks;
}

// `cut` drops bytes from the end of the record. A PCM record has 18 bytes, the last two being the
// size of the extra data, so a cut of 2 leaves the short 16-byte form.
std::string Fmt(const WaveFormat& f, size_t cut = 0)
{
    const auto b = f.Bytes();
    return std::string(b.begin(), b.end() - long(cut));
}

WaveFormat WithAlign(uint16_t align)
{
    WaveFormat f = WaveFormat::Pcm(8000, 1, 16);
    f.blockAlign = align;
    return f;
}

} // namespace

TEST(WaveFiles, ReaderRefusesDamagedFiles)
{
    const std::string data = Chunk("data", std::string(400, '\x01'));
    const WaveFormat pcm = WaveFormat::Pcm(8000, 1, 16);
    WaveFormat adpcm = pcm;
    adpcm.formatTag = 2;
    adpcm.extra = {1, 2};
    std::string badExtra = Fmt(adpcm);
    // Byte 16 is the low byte of the extra size. The record really ends after 18 + 2 bytes, so
    // trusting the 40 would read beyond the chunk.
    badExtra[16] = 40; // claims 40 extra bytes, has 2
    struct Case {
        const char* what;
        std::string file;
    };
    // Each file has a single defect and is otherwise plausible, so a refusal points to the one
    // check it is meant for.
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Riff(Chunk("fmt ", Fmt(pcm)) + data).substr(4)},
        {"truncated header", Riff("").substr(0, 10)},
        {"no fmt chunk", Riff(data)},
        {"no data chunk", Riff(Chunk("fmt ", Fmt(pcm)))},
        {"fmt shorter than 16", Riff(Chunk("fmt ", Fmt(pcm).substr(0, 14)) + data)},
        {"extra size beyond the chunk", Riff(Chunk("fmt ", badExtra) + data)},
        {"sub-chunk past the RIFF end", Riff(Chunk("fmt ", Fmt(pcm)) + data, -10)},
        {"block alignment 0", Riff(Chunk("fmt ", Fmt(WithAlign(0))) + data)},
        {"absurd block alignment", Riff(Chunk("fmt ", Fmt(WithAlign(65535))) + data)},
        {"fmt chunk size past the file", Riff(Chunk("fmt ", Fmt(pcm), 100000))},
    };
    Scratch s;
    for (const Case& c : cases) {
        const fs::path p = s.dir / "bad.wav";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << c.file;
        CWaveFileSource src;
        // After a refusal the source must look empty, with no format and no samples, and not half
        // filled from the chunks read before the defect.
        EXPECT_EQ(src.Setup(p), -1) << c.what;
        EXPECT_EQ(src.GetFormat(), nullptr) << c.what;
        EXPECT_EQ(src.GetSampleCount(), 0u) << c.what;
    }
}

TEST(WaveFiles, SampleCountFromFactOrFromBlocks)
{
    Scratch s;
    const WaveFormat pcm = WaveFormat::Pcm(8000, 2, 16); // 4-byte blocks
    std::string fact;
    Le32(fact, 77);
    const fs::path a = s.dir / "a.wav", b = s.dir / "b.wav";
    // A 16-byte "fmt " record, an odd-sized chunk to skip, and no "fact".
    std::ofstream(a, std::ios::binary) << Riff(Chunk("fmt ", Fmt(pcm, 2)) + Chunk("LIST", "abc") +
                                               Chunk("data", std::string(400, '\x02')));
    std::ofstream(b, std::ios::binary) << Riff(Chunk("fmt ", Fmt(pcm)) + Chunk("fact", fact) + Chunk("data", std::string(400, '\x02')));
    CWaveFileSource sa, sb;
    ASSERT_EQ(sa.Setup(a), 1);
    // Without "fact" the count comes from the data: 400 bytes in blocks of 4 make 100.
    EXPECT_EQ(sa.GetSampleCount(), 100u);
    // The missing extra size is filled in as zero, so the short record of 16 bytes is still
    // reported as 18 and equals the full one.
    EXPECT_EQ(sa.GetFormatSize(), 18u);
    EXPECT_EQ(*sa.GetFormat(), pcm);
    ASSERT_EQ(sb.Setup(b), 1);
    // The "fact" value wins, although the same 400 bytes would give 100 by division.
    EXPECT_EQ(sb.GetSampleCount(), 77u);
    std::vector<uint8_t> buf(4);
    // Bytes 396 to 399 are the last block. Starting at 398 would need bytes up to 401, and the
    // read fails as a whole instead of returning a part.
    EXPECT_EQ(sa.Reader().ReadAt(396, 4, buf.data()), 1);
    EXPECT_EQ(sa.Reader().ReadAt(398, 4, buf.data()), -1); // past the data
}

TEST(WaveFiles, WriterLayoutFactChunkAndExclusiveCreation)
{
    Scratch s;
    WaveFormat gsm;
    gsm.formatTag = 0x31;
    gsm.channels = 1;
    gsm.samplesPerSec = 8000;
    gsm.avgBytesPerSec = 1625;
    gsm.blockAlign = 65;
    gsm.bitsPerSample = 0;
    gsm.extra = {0x40, 0x01};
    struct Case {
        WaveFormat format;
        bool fact;
    };
    for (const Case& c : {Case{WaveFormat::Pcm(8000, 1, 16), false}, Case{gsm, true}}) {
        const fs::path p = s.dir / (c.fact ? "c.wav" : "p.wav");
        CWaveFileSink sink;
        ASSERT_EQ(sink.Setup(p, c.format, 1234), 1);
        // The odd length forces the padding byte after the data and leaves a partial block in both
        // formats.
        const std::vector<uint8_t> bytes(131, 7);
        ASSERT_EQ(sink.Begin(), 1);
        ASSERT_EQ(sink.Write(bytes.data(), bytes.size()), 1);
        ASSERT_EQ(sink.End(), 1);

        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        // Only the owner may read or write the recording, whatever the umask would have allowed.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::ifstream in(p, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        const std::string fmt = Fmt(c.format);
        // 1234 is 0x04D2, stored low byte first. The explicit length of 4 keeps the two zero
        // bytes, at which the string would otherwise end.
        std::string expect = Riff(Chunk("fmt ", fmt) + (c.fact ? Chunk("fact", std::string("\xd2\x04\0\0", 4)) : "") +
                                  Chunk("data", std::string(131, 7)));
        EXPECT_EQ(file, expect);

        CWaveFileSource src;
        ASSERT_EQ(src.Setup(p), 1);
        // The PCM file carries no "fact", so the 1234 given to Setup is lost and the count is 131
        // / 2, rounded down to 65.
        EXPECT_EQ(src.GetSampleCount(), c.fact ? 1234u : 65u);
        EXPECT_EQ(*src.GetFormat(), c.format);

        // The name is taken: a second exclusive creation fails.
        CWaveFileSink again;
        EXPECT_EQ(again.Setup(p, c.format, 0), -1);
    }
    // A reserved name that became a link is not followed.
    const fs::path target = s.dir / "target", link = s.dir / "link.wav";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, link);
    CWaveFileSink sink;
    EXPECT_EQ(sink.Setup(link, WaveFormat::Pcm(8000, 1, 16), 0, true), -1);
    // Reading the target proves more than the return value: a link that was followed would have
    // emptied or overwritten it even if Setup then failed.
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}
