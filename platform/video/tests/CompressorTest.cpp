/*
 * Checks the compressor layer from the wave record up to whole runs of frames. The list tests
 * treat ListCompressors as the catalogue and open its entries through Compressor::Open, which
 * gives null for an unknown code. The state test carries settings between objects as byte blocks
 * and expects a refused block to leave them unchanged. The run test follows the order the
 * interface needs: Begin with size and rate, Compress once per frame into a growing vector, then
 * End.
 */
#include "Compressors.h"
#include "WaveFormat.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace video;

// Builds a record, turns it into bytes and reads it back, then feeds in lengths around each limit:
// 15 is one too few, 16 is the shortest accepted and 18 is what Bytes writes without extra data.
TEST(WaveFormatTest, RecordBytesRoundTripAndShortRecords)
{
    const WaveFormat pcm = WaveFormat::Pcm(22050, 1, 16);
    // One channel of 16 bits takes 1 * 16 / 8 = 2 bytes, and 22050 * 2 gives the 44100 bytes a
    // second.
    EXPECT_EQ(pcm.blockAlign, 2);
    EXPECT_EQ(pcm.avgBytesPerSec, 44100u);
    const std::vector<uint8_t> bytes = pcm.Bytes();
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes[0], 1);
    // The rate is stored low byte first: 22050 is 0x5622, so byte 4 holds 0x22 and byte 5 holds
    // 0x56.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 22050);
    EXPECT_EQ(WaveFormat::FromBytes(bytes.data(), bytes.size()), pcm);

    // A 16-byte record reads as one with no extra bytes.
    const auto shortRecord = WaveFormat::FromBytes(bytes.data(), 16);
    ASSERT_TRUE(shortRecord);
    EXPECT_EQ(*shortRecord, pcm);

    WaveFormat adpcm = pcm;
    adpcm.formatTag = 2;
    adpcm.extra = {1, 2, 3, 4};
    const auto withExtra = adpcm.Bytes();
    // 18 bytes of record plus the 4 extra ones. Cutting this to 20 below leaves only 2 of the 4
    // that the record announces, so it must be refused rather than read past its end.
    EXPECT_EQ(withExtra.size(), 22u);
    EXPECT_EQ(WaveFormat::FromBytes(withExtra.data(), withExtra.size()), adpcm);
    EXPECT_FALSE(WaveFormat::FromBytes(withExtra.data(), 20)) << "extra size beyond the data";
    EXPECT_FALSE(WaveFormat::FromBytes(bytes.data(), 15));
    EXPECT_FALSE(WaveFormat::FromBytes(nullptr, 18));
}

TEST(CompressorListTest, KnownCodesCapabilitiesAndAliases)
{
    const auto list = ListCompressors();
    ASSERT_FALSE(list.empty());
    std::set<uint32_t> codes;
    for (const CompressorInfo& c : list) {
        // insert gives false in second for a code already in the set, so a duplicate entry fails
        // here.
        EXPECT_TRUE(codes.insert(c.fourcc).second) << FourCCText(c.fourcc) << " twice";
        EXPECT_FALSE(c.description.empty());
        // A default quality of zero or more must go together with kCanQuality; an entry without
        // the flag has to carry a negative one.
        EXPECT_EQ(c.defaultQuality >= 0, (c.flags & kCanQuality) != 0) << c.name;
        // Uncompressed video can be opened but is not listed, so code that wants every handler
        // adds kDib itself.
        EXPECT_NE(c.fourcc, kDib);
    }
    // FFmpeg always has these encoders.
    for (const char* code : {"ZMBV", "MJPG", "FMP4"})
        EXPECT_TRUE(codes.count(FourCCFromText(code))) << code;
    // The screen codec is lossless H.264 where x264 is present, else ZMBV,
    // and is written as the codec that serves it.
    const bool haveX264 = Compressor::Open(kLosslessH264) != nullptr;
    EXPECT_EQ(WrittenFourCC(kScreenCodec), haveX264 ? FourCC("H264") : FourCC("ZMBV"));
    EXPECT_EQ(WrittenFourCC(FourCC("MJPG")), FourCC("MJPG"));
    EXPECT_EQ(WrittenFourCC(kLosslessH264), FourCC("H264"));
    if (const auto x264 = Compressor::Open(kLosslessH264)) {
        EXPECT_EQ(x264->Info().fourcc, kLosslessH264) << "kept under its own code";
        ASSERT_TRUE(x264->Begin(64, 48, 24, 15, 1, {}));
        EXPECT_EQ(x264->Format().fourcc, FourCC("H264")) << "written as plain H.264";
    }

    const auto screen = Compressor::Open(kScreenCodec);
    ASSERT_TRUE(screen);
    // Info names the entry that was opened, while Format below names the code written to the file;
    // for lossless H.264 the two differ.
    EXPECT_EQ(screen->Info().fourcc, haveX264 ? kLosslessH264 : FourCC("ZMBV"));
    if (haveX264) {
        EXPECT_EQ(list.front().fourcc, kLosslessH264) << "the screen codec leads the list";
        ASSERT_TRUE(screen->Begin(64, 48, 32, 30, 1, {}));
        EXPECT_EQ(screen->Format().fourcc, FourCC("H264"));
    }
    const auto dib = Compressor::Open(kDib);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Info().name, "DIB");
    EXPECT_EQ(dib->Info().description, "Uncompressed");
    EXPECT_TRUE(dib->Options().empty());
    EXPECT_FALSE(Compressor::Open(FourCC("XXXX")));
    EXPECT_EQ(FourCCText(FourCC("cvid")), "cvid");
    // The four bytes are 1 to 4, none of them printable, so each becomes a question mark.
    EXPECT_EQ(FourCCText(0x01020304u), "????");
}

TEST(CompressorListTest, AcceptsOnlyPossibleFrames)
{
    for (const CompressorInfo& info : ListCompressors()) {
        const auto c = Compressor::Open(info.fourcc);
        ASSERT_TRUE(c) << info.name;
        EXPECT_TRUE(c->Accepts(160, 120, 24)) << info.name;
        EXPECT_TRUE(c->Accepts(160, 120, 32)) << info.name;
        EXPECT_FALSE(c->Accepts(160, 120, 16)) << info.name;
        EXPECT_FALSE(c->Accepts(0, 120, 24)) << info.name;
    }
    // Block-based codecs want sides in multiples of 4.
    if (auto cram = Compressor::Open(FourCC("CRAM"))) {
        // 162 leaves 2 and 121 leaves 1 when divided by 4.
        EXPECT_FALSE(cram->Accepts(162, 121, 24));
    }
    const auto dib = Compressor::Open(kDib);
    // Uncompressed frames have no block size to respect, so even 3 by 1 is accepted; the depth is
    // still checked.
    EXPECT_TRUE(dib->Accepts(3, 1, 24));
    EXPECT_FALSE(dib->Accepts(3, 1, 8));
}

TEST(CompressorStateTest, BlocksRoundTripAndForeignBlocksAreRefused)
{
    const auto zmbv = Compressor::Open(FourCC("ZMBV"));
    ASSERT_TRUE(zmbv);
    const auto options = zmbv->Options();
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].name, "compression_level");
    // An option that was never set reads as its default.
    EXPECT_EQ(zmbv->Option("compression_level"), options[0].defaultValue);
    // 9 is accepted below and 10 is not, so the value is checked against a range and not cut down
    // to it.
    EXPECT_FALSE(zmbv->SetOption("compression_level", 10));
    EXPECT_FALSE(zmbv->SetOption("no_such", 1));
    ASSERT_TRUE(zmbv->SetOption("compression_level", 9));
    const std::vector<uint8_t> block = zmbv->State();

    const auto fresh = Compressor::Open(FourCC("ZMBV"));
    ASSERT_TRUE(fresh->SetState(block));
    EXPECT_EQ(fresh->Option("compression_level"), 9);

    // The screen codec's built-in default block (four words) is not ours.
    const std::vector<uint8_t> builtIn = {0x0B, 0x0B, 0, 0, 'q', 'v', 's', 'c', 0, 0, 1, 0, 1, 0, 0, 0};
    auto withDefault = Compressor::Open(kScreenCodec);
    const std::vector<uint8_t> before = withDefault->State();
    EXPECT_FALSE(withDefault->SetState(builtIn));
    // Comparing the whole state shows that the refusal came before any setting was touched.
    EXPECT_EQ(withDefault->State(), before);

    const auto mjpg = Compressor::Open(FourCC("MJPG"));
    ASSERT_TRUE(mjpg);
    EXPECT_FALSE(fresh->SetState(mjpg->State())) << "another compressor's block";
    // Builds a block by hand: a first word of 1, low byte first, then lines of key=value text.
    const auto text = [](const std::string& s) {
        std::vector<uint8_t> block = {1, 0, 0, 0};
        block.insert(block.end(), s.begin(), s.end());
        return block;
    };
    // In turn: a value out of range, a number with trailing text, an unknown key and a block with
    // nothing in it.
    EXPECT_FALSE(fresh->SetState(text("compressor=ZMBV\ncompression_level=12\n")));
    EXPECT_FALSE(fresh->SetState(text("compressor=ZMBV\ncompression_level=3x\n")));
    EXPECT_FALSE(fresh->SetState(text("compressor=ZMBV\nlevel=3\n")));
    EXPECT_FALSE(fresh->SetState({}));
    EXPECT_EQ(fresh->Option("compression_level"), 9) << "refused blocks change nothing";
    EXPECT_TRUE(fresh->SetState(text("compressor=ZMBV\ncompression_level=0\n")));
    EXPECT_EQ(fresh->Option("compression_level"), 0);

    // The recorder writes 6016 into the first word of the screen codec's
    // block before a take; the settings survive that.
    std::vector<uint8_t> patched = block;
    // 6016 is 0x1780, so the low bytes are 0x80 and 0x17. The level was 0 just before, so reading
    // 9 afterwards proves that the patched block was really applied.
    patched[0] = 0x80;
    patched[1] = 0x17;
    EXPECT_TRUE(fresh->SetState(patched));
    EXPECT_EQ(fresh->Option("compression_level"), 9);

    // Choice settings keep their index.
    if (auto x264 = Compressor::Open(FourCC("H264"))) {
        const auto opts = x264->Options();
        ASSERT_FALSE(opts.empty());
        EXPECT_TRUE(opts[0].isChoice);
        // The value of a choice is an index from 0 to max, which makes max + 1 choices.
        EXPECT_EQ(opts[0].choices.size(), size_t(opts[0].max + 1));
    }
}

// Seven frames with a key frame every 5 reach the second key frame, at index 5, and go one past
// it.
TEST(CompressorRunTest, OneSamplePerFrameAndRefusals)
{
    for (const CompressorInfo& info : ListCompressors()) {
        auto c = Compressor::Open(info.fourcc);
        ASSERT_TRUE(c->Begin(64, 48, 24, 15, 1, {.quality = -1, .keyFrameEvery = 5})) << info.name << c->Error();
        dib::Dib frame;
        frame.Create(64, 48, 24);
        std::vector<Sample> out;
        for (int i = 0; i < 7; ++i) {
            // i * 30 ends at 180, so it fits a byte and every frame has a different colour.
            frame.Fill(uint8_t(i * 30), 50, 90);
            ASSERT_TRUE(c->Compress(frame, i, false, out)) << info.name << c->Error();
            // The vector is not cleared between calls, so after frame 3 it must hold 4 samples.
            EXPECT_EQ(out.size(), size_t(i + 1)) << info.name << " held a frame back";
        }
        // End may append to the same vector; the count must still be 7, one sample for each frame.
        ASSERT_TRUE(c->End(out));
        ASSERT_EQ(out.size(), 7u) << info.name;
        EXPECT_TRUE(out[0].keyFrame) << info.name;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(out[size_t(i)].index, i) << info.name;
        if (info.flags & kCanKeyFrames) {
            EXPECT_TRUE(out[5].keyFrame) << info.name << ": key frame every 5";
        }
        dib::Dib wrong;
        wrong.Create(32, 48, 24);
        // This frame is 32 wide where Begin was given 64.
        EXPECT_FALSE(c->Compress(wrong, 7, false, out));
    }
    auto c = Compressor::Open(FourCC("ZMBV"));
    // A frame rate of 0 is refused and leaves an error text; the last call is refused for its
    // depth of 8 bits.
    EXPECT_FALSE(c->Begin(64, 48, 24, 0, 1, {}));
    EXPECT_FALSE(c->Error().empty());
    EXPECT_FALSE(c->Begin(64, 48, 8, 15, 1, {}));
}
