/*
 * Writes AVI and wave files into scratch folders and checks them through the library's own reader
 * and decoder and, where installed, through ffprobe and ffmpeg. WriteMovie drives compressor and
 * writer together and keeps the source frames, which the tests compare with what comes back. Its
 * failures are only recorded, so a test that needs the whole file asks HasFailure before going on.
 * Further tests cover gaps in the frame numbers, slow rates, refused input, cut files, memory use,
 * interleaving and files past 1 GB.
 */
#include "AviReader.h"
#include "PeakAllocation.h"
#include "AviWriter.h"
#include "VideoTestSupport.h"

#include <cctype>
#include <cstring>
#include <fstream>

using namespace video;
using videotest::Field;
using videotest::ScratchDir;
using videotest::TestFrame;

namespace {

// Codes whose decoded pictures must equal the source exactly; the round trip lets the others
// differ by a mean error below 16.
constexpr bool IsLossless(uint32_t code)
{
    return code == kDib || code == FourCC("ZMBV") || code == FourCC("FFV1") || code == FourCC("HFYU") ||
           code == FourCC("ULRG") || code == kLosslessH264;
}

// Sound of `blocks` 16-bit mono samples, a ramp, so that order errors show.
std::vector<uint8_t> Ramp(size_t first, size_t blocks)
{
    // Each value is its own position modulo 65536, low byte first, so a piece that starts at
    // `first` continues the one before it: Ramp(1470, 1) gives the bytes BE 05.
    std::vector<uint8_t> v;
    for (size_t i = first; i < first + blocks; ++i) {
        v.push_back(uint8_t(i));
        v.push_back(uint8_t(i >> 8));
    }
    return v;
}

VideoStreamFormat DibFormat(int w, int h, int bits)
{
    VideoStreamFormat f;
    f.width = w;
    f.height = h;
    f.bits = bits;
    return f;
}

// The source pictures, kept for comparison with the decoded ones, and the stream format the
// compressor reported.
struct Movie {
    std::vector<dib::Dib> frames;
    VideoStreamFormat format;
};

// Writes `count` test frames through the compressor, one second of sound
// interleaved per 15 frames when `audio` is set.
Movie WriteMovie(const std::filesystem::path& path, uint32_t handler, int w, int h, int bits, int count, bool audio)
{
    // gtest's ASSERT macros need a void function, so failures here are recorded and the work goes
    // on; callers look at HasFailure.
    Movie movie;
    auto c = Compressor::Open(handler);
    EXPECT_TRUE(c);
    if (!c)
        return movie;
    EXPECT_TRUE(c->Begin(w, h, bits, 15, 1, {.quality = 9000})) << c->Error();
    AviWriter writer;
    EXPECT_TRUE(writer.Create(path)) << writer.Error();
    // Taken after Begin, which is given the size and depth; the round trip later compares the
    // reader's format code with this one.
    movie.format = c->Format();
    EXPECT_TRUE(writer.AddVideo(movie.format, 15, 1)) << writer.Error();
    const WaveFormat wave = WaveFormat::Pcm(22050, 1, 16);
    if (audio) {
        EXPECT_TRUE(writer.AddAudio(wave)) << writer.Error();
    }
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        movie.frames.push_back(TestFrame(w, h, bits, i));
        if (audio) {
            // 22050 / 15 = 1470 samples a frame, so the piece for frame i starts where the
            // previous one ended.
            const auto sound = Ramp(size_t(i) * 1470, 1470); // 1/15 s
            EXPECT_TRUE(writer.WriteAudio(sound.data(), sound.size())) << writer.Error();
        }
        // The loop below takes however many samples one call adds; emptying the list first keeps a
        // sample from being written twice.
        samples.clear();
        EXPECT_TRUE(c->Compress(movie.frames.back(), i, false, samples)) << c->Error();
        for (const Sample& s : samples)
            EXPECT_TRUE(writer.WriteVideo(s)) << writer.Error();
    }
    // End may hand over samples the compressor still holds, and they have to be written before
    // Close.
    samples.clear();
    EXPECT_TRUE(c->End(samples));
    for (const Sample& s : samples)
        EXPECT_TRUE(writer.WriteVideo(s));
    EXPECT_TRUE(writer.Close()) << writer.Error();
    return movie;
}

std::string Probe(const std::filesystem::path& path, const char* stream)
{
    // nb_read_packets is counted by reading the file, while nb_frames is what the container
    // states, so the two check different things. If the tool gives no result the text is empty.
    const auto out = videotest::Run("ffprobe -v error -count_packets -select_streams " + std::string(stream) +
                                    " -show_entries stream=codec_name,codec_tag_string,width,height,r_frame_rate,"
                                    "nb_read_packets,nb_frames,duration,sample_rate,channels"
                                    " -of default=noprint_wrappers=1 '" + path.string() + "'");
    return out.value_or("");
}

} // namespace

// Every compressor present, with and without sound: what we wrote reads back
// through our reader and through FFmpeg's own tools.
class AviRoundTrip : public ::testing::TestWithParam<std::tuple<uint32_t, bool>> {};

std::vector<uint32_t> AllHandlers()
{
    // The uncompressed code is added by hand; the others depend on what the machine offers. A code
    // may appear only once, as gtest refuses two tests of one name.
    std::vector<uint32_t> handlers = {kDib};
    for (const CompressorInfo& info : ListCompressors())
        handlers.push_back(info.fourcc);
    return handlers;
}

INSTANTIATE_TEST_SUITE_P(AllCompressors, AviRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(AllHandlers()), ::testing::Bool()),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in names: the
                             // uncompressed code with sound becomes "DIB__sound".
                             std::string name = FourCCText(std::get<0>(info.param));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (std::get<1>(info.param) ? "_sound" : "_silent");
                         });

TEST_P(AviRoundTrip, ReadsBackHereAndInFfmpeg)
{
    const bool haveProbe = videotest::HaveTool("ffprobe") && videotest::HaveTool("ffmpeg");
    if (!haveProbe)
        std::cerr << "ffprobe/ffmpeg missing: the cross-checks with FFmpeg's tools are skipped\n";
    ScratchDir dir;
    const auto [handler, audio] = GetParam();
    // Uncompressed frames take 3 bytes a pixel, while the compressors get 4; the comparison with
    // ffmpeg's pictures steps through the source by this.
    const int bits = handler == kDib ? 24 : 32;
    const auto path = dir / (FourCCText(handler) + (audio ? "-a" : "") + ".avi");
    const int w = 64, h = 48, count = 20;
    const Movie movie = WriteMovie(path, handler, w, h, bits, count, audio);
    ASSERT_FALSE(HasFailure());

    MediaReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    ASSERT_TRUE(reader.HasVideo());
    EXPECT_EQ(reader.HasAudio(), audio);
    EXPECT_EQ(reader.VideoLength(), count);
    EXPECT_EQ(reader.VideoRate(), 15);
    EXPECT_EQ(reader.VideoScale(), 1);
    const VideoStreamFormat f = reader.Video();
    EXPECT_EQ(f.fourcc, movie.format.fourcc);
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.height, h);
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Open(f)) << decoder.Error();
    Sample s;
    int n = 0;
    while (reader.NextVideo(s)) {
        // Stops before movie.frames is read past its end if the reader gives too many frames.
        ASSERT_LT(n, count);
        EXPECT_EQ(s.index, n);
        dib::Dib picture;
        ASSERT_TRUE(decoder.Decode(s, picture)) << decoder.Error();
        const dib::Dib& original = movie.frames[size_t(n)];
        if (handler == kDib) {
            // Sizes first, since the comparison reads as many bytes from the original as the
            // picture has.
            ASSERT_EQ(picture.ByteSize(), original.ByteSize());
            EXPECT_TRUE(std::equal(picture.Bits8(), picture.Bits8() + picture.ByteSize(), original.Bits8()))
                << "frame " << n;
        } else if (IsLossless(handler)) {
            EXPECT_EQ(videotest::MeanError(picture, original), 0.0) << "frame " << n;
        } else {
            EXPECT_LT(videotest::MeanError(picture, original), 16.0) << "frame " << n;
        }
        ++n;
    }
    EXPECT_EQ(n, count);
    // A false from NextVideo ends the loop whatever its cause; the empty error shows that it was
    // the end of the stream.
    EXPECT_TRUE(reader.Error().empty()) << reader.Error();
    if (audio) {
        EXPECT_EQ(reader.Audio(), WaveFormat::Pcm(22050, 1, 16));
        std::vector<uint8_t> all, piece;
        // Nothing is assumed about the size of a piece, so only the joined bytes are compared: 20
        // * 1470 samples, 58800 bytes.
        while (reader.NextAudio(piece))
            all.insert(all.end(), piece.begin(), piece.end());
        EXPECT_EQ(all, Ramp(0, size_t(count) * 1470));
        // Counted in samples, 29400 of them, and not in bytes.
        EXPECT_EQ(reader.AudioLength(), count * 1470);
    }

    if (!haveProbe)
        return;
    const std::string v = Probe(path, "v");
    EXPECT_EQ(Field(v, "nb_read_packets"), std::to_string(count)) << v;
    EXPECT_EQ(Field(v, "nb_frames"), std::to_string(count)) << v;
    EXPECT_EQ(Field(v, "r_frame_rate"), "15/1") << v;
    EXPECT_EQ(Field(v, "width"), "64");
    if (handler != kDib) {
        EXPECT_EQ(Field(v, "codec_tag_string"), FourCCText(movie.format.fourcc)) << v;
    }
    if (audio) {
        const std::string a = Probe(path, "a");
        EXPECT_EQ(Field(a, "codec_name"), "pcm_s16le") << a;
        EXPECT_EQ(Field(a, "sample_rate"), "22050") << a;
        // For PCM this count is in blocks, here one 2-byte sample each.
        EXPECT_EQ(Field(a, "nb_frames"), std::to_string(count * 1470)) << a;
    }
    // At this level ffmpeg prints only errors, and 2>&1 brings them into the captured text, so
    // empty output means the whole file decoded without complaint.
    const auto errors = videotest::Run("ffmpeg -v error -i '" + path.string() + "' -f null - 2>&1");
    ASSERT_TRUE(errors.has_value());
    EXPECT_EQ(*errors, "");
    // FFmpeg's own decoding shows the pictures the right way up.
    if (IsLossless(handler)) {
        const auto raw = videotest::Run("ffmpeg -v error -i '" + path.string() +
                                        "' -frames:v 3 -f rawvideo -pix_fmt bgr24 -");
        ASSERT_TRUE(raw.has_value());
        // Rows are packed tightly: 3 * 64 * 48 * 3 = 27648 bytes.
        ASSERT_EQ(raw->size(), size_t(3 * w * h * 3));
        for (int i = 0; i < 3; ++i) {
            const dib::Dib& original = movie.frames[size_t(i)];
            int bad = 0;
            // ffmpeg gives the top row first. Byte 1 of the pixel at x = 3, y = 2 in frame 1 lies
            // at ((48 + 2) * 64 + 3) * 3 + 1 = 9610. A 32-bit source steps 4 bytes a pixel, and
            // its fourth byte is not compared.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k)
                        bad += uint8_t((*raw)[size_t(((i * h + y) * w + x) * 3 + k)]) !=
                               original.ViewRow(y)[x * (bits / 8) + k];
            EXPECT_EQ(bad, 0) << "frame " << i;
        }
    }
}

TEST(AviFileTest, UncompressedRowsKeepTheirPaddingAndOrientation)
{
    if (!videotest::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    ScratchDir dir;
    const auto path = dir / "odd.avi";
    const Movie movie = WriteMovie(path, kDib, 30, 21, 24, 2, false); // 90-byte rows padded to 92
    ASSERT_FALSE(HasFailure());
    const auto raw = videotest::Run("ffmpeg -v error -i '" + path.string() + "' -f rawvideo -pix_fmt bgr24 -");
    ASSERT_TRUE(raw.has_value());
    ASSERT_EQ(raw->size(), size_t(2 * 30 * 21 * 3));
    int bad = 0;
    // ffmpeg's rows have no padding, so row y of frame i starts at (i * 21 + y) * 90; frame 1
    // begins at 1890. Only the 90 picture bytes are compared. Padding taken for pixels, or rows in
    // the wrong order, would show as bad rows.
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 21; ++y)
            bad += std::memcmp(raw->data() + size_t((i * 21 + y) * 90), movie.frames[size_t(i)].ViewRow(y), 90) != 0;
    EXPECT_EQ(bad, 0);
}

TEST(AviFileTest, SkippedIndicesBecomeEmptyFrames)
{
    ScratchDir dir;
    const auto path = dir / "gaps.avi";
    auto c = Compressor::Open(FourCC("ZMBV"));
    ASSERT_TRUE(c->Begin(32, 32, 24, 5, 1, {}));
    AviWriter writer;
    ASSERT_TRUE(writer.Create(path));
    ASSERT_TRUE(writer.AddVideo(c->Format(), 5, 1));
    std::vector<Sample> samples;
    // Indices 2 and 3 are left out; the writer has to fill them so that the length comes to 6.
    for (int index : {0, 1, 4, 5}) {
        ASSERT_TRUE(c->Compress(TestFrame(32, 32, 24, index), index, false, samples));
    }
    ASSERT_TRUE(c->End(samples));
    for (const Sample& s : samples)
        ASSERT_TRUE(writer.WriteVideo(s)) << writer.Error();
    // Index 5 was the last one written, so it cannot come again.
    EXPECT_FALSE(writer.WriteVideo(5, samples[0].data.data(), samples[0].data.size(), true)) << "out of order";
    EXPECT_TRUE(writer.Close()) << "a refused call leaves the file good";

    MediaReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.VideoLength(), 6);
    FrameDecoder decoder;
    ASSERT_TRUE(decoder.Open(reader.Video()));
    Sample s;
    std::vector<int64_t> withData;
    dib::Dib picture;
    while (reader.NextVideo(s)) {
        // Empty samples go to the decoder as well, which then has to give the previous picture
        // again.
        ASSERT_TRUE(decoder.Decode(s, picture));
        if (!s.data.empty())
            withData.push_back(s.index);
        // The last frame with data before index 3 is frame 1, so its picture must still show.
        if (s.index == 3) {
            EXPECT_EQ(videotest::MeanError(picture, TestFrame(32, 32, 24, 1)), 0.0) << "an empty frame repeats";
        }
    }
    EXPECT_EQ(withData, (std::vector<int64_t>{0, 1, 4, 5}));
    if (videotest::HaveTool("ffprobe")) {
        const std::string v = Probe(path, "v");
        EXPECT_EQ(Field(v, "nb_frames"), "6") << v;
        // 6 frames at 5 a second last 1.2 s; the two empty ones count in full.
        EXPECT_EQ(Field(v, "duration"), "1.200000") << v;
    }
}

TEST(AviFileTest, SlowRatesAndFailures)
{
    ScratchDir dir;
    // One frame every two seconds.
    const auto slow = dir / "slow.avi";
    {
        auto c = Compressor::Open(kDib);
        ASSERT_TRUE(c->Begin(8, 8, 24, 1, 2, {}));
        AviWriter writer;
        ASSERT_TRUE(writer.Create(slow));
        ASSERT_TRUE(writer.AddVideo(c->Format(), 1, 2));
        // The refusal must leave the first stream usable, as the samples below still go to it.
        EXPECT_FALSE(writer.AddVideo(c->Format(), 1, 2)) << "second video stream";
        std::vector<Sample> samples;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(c->Compress(TestFrame(8, 8, 24, 0), i, false, samples));
        for (const Sample& s : samples)
            ASSERT_TRUE(writer.WriteVideo(s)) << writer.Error();
        EXPECT_FALSE(writer.AddAudio(WaveFormat::Pcm(8000, 1, 8))) << "streams are fixed once written";
        ASSERT_TRUE(writer.Close());
    }
    MediaReader reader;
    ASSERT_TRUE(reader.Open(slow));
    EXPECT_EQ(reader.VideoRate(), 1);
    EXPECT_EQ(reader.VideoScale(), 2);
    if (videotest::HaveTool("ffprobe")) {
        // 3 frames of 2 seconds each.
        EXPECT_EQ(Field(Probe(slow, "v"), "duration"), "6.000000");
    }

    AviWriter writer;
    EXPECT_FALSE(writer.Create(dir / "no-such-folder" / "x.avi"));
    EXPECT_FALSE(writer.Error().empty());
    // The writer that just failed is used again, so a failed Create must not spoil it.
    ASSERT_TRUE(writer.Create(dir / "bad.avi"));
    // The four refused calls that follow each spoil one value: the format tag, the block size, the
    // frame rate and the depth.
    WaveFormat unknown = WaveFormat::Pcm(8000, 1, 16);
    unknown.formatTag = 0x7777;
    EXPECT_FALSE(writer.AddAudio(unknown));
    WaveFormat broken = WaveFormat::Pcm(8000, 1, 16);
    broken.blockAlign = 0;
    EXPECT_FALSE(writer.AddAudio(broken));
    EXPECT_FALSE(writer.AddVideo(DibFormat(8, 8, 24), 0, 1));
    EXPECT_FALSE(writer.AddVideo(DibFormat(8, 8, 16), 5, 1));
    // The result is not checked: no stream was accepted, so there is no movie to finish.
    writer.Close();

    // Sound in whole blocks only.
    AviWriter wave;
    ASSERT_TRUE(wave.Create(dir / "sound.avi"));
    ASSERT_TRUE(wave.AddAudio(WaveFormat::Pcm(8000, 2, 16)));
    const uint8_t three[3] = {1, 2, 3};
    // A block here is 2 channels of 2 bytes, so 3 bytes end inside one.
    EXPECT_FALSE(wave.WriteAudio(three, 3));
}

TEST(AviFileTest, ReaderRefusesBrokenFiles)
{
    ScratchDir dir;
    MediaReader reader;
    EXPECT_FALSE(reader.Open(dir / "missing.avi"));
    EXPECT_FALSE(reader.Error().empty());
    {
        std::ofstream junk(dir / "junk.avi", std::ios::binary);
        junk << "RIFF\x10\0\0\0AVI LIST this is not a movie";
    }
    EXPECT_FALSE(reader.Open(dir / "junk.avi"));

    // A movie cut short: whatever still reads must read without harm.
    const auto path = dir / "cut.avi";
    WriteMovie(path, kDib, 16, 16, 24, 10, true);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size * 2 / 3);
    // Both outcomes pass: the cut file may be refused, or it may open and give fewer than the 10
    // frames written.
    if (reader.Open(path)) {
        FrameDecoder decoder;
        ASSERT_TRUE(decoder.Open(reader.Video()));
        Sample s;
        dib::Dib picture;
        int frames = 0;
        // The limit ends the loop even if the reader kept giving frames.
        while (reader.NextVideo(s) && frames < 100) {
            // The result is ignored, as a sample at the cut may be incomplete.
            decoder.Decode(s, picture);
            ++frames;
        }
        EXPECT_LT(frames, 10);
    }
    FrameDecoder decoder;
    EXPECT_FALSE(decoder.Open(DibFormat(0, 5, 24)));
    ASSERT_TRUE(decoder.Open(DibFormat(4, 4, 24)));
    dib::Dib out;
    // 4 pixels of 3 bytes make 12-byte rows, so a frame takes 48 bytes and a sample of 3 cannot
    // fill it.
    EXPECT_FALSE(decoder.Decode(Sample{0, true, {1, 2, 3}}, out)) << "wrong size";
    // An empty sample repeats the last picture, and the refused sample above left none to repeat.
    EXPECT_FALSE(decoder.Decode(Sample{}, out)) << "an empty first frame";
}

// A header may claim any frame size: frames beyond the picture limit of the
// suite are refused when the decoder opens, and a sample is checked against
// the frame it claims before the frame is made.
TEST(AviFileTest, FrameSizesAreCheckedBeforeFramesAreMade)
{
    FrameDecoder decoder;
    // About 532 megapixels, more than four times the limit.
    EXPECT_FALSE(decoder.Open(DibFormat(16144, 32939, 24)));
    EXPECT_NE(decoder.Error().find("128 megapixels"), std::string::npos) << decoder.Error();
    // 64 megapixels are within the limit, so this opens, and it is left to Decode to notice the
    // short sample.
    ASSERT_TRUE(decoder.Open(DibFormat(8000, 8000, 32)));
    dib::Dib out;
    // Starts as true so that the test fails if the decode did not run.
    bool decoded = true;
    const auto decode = [&] { decoded = decoder.Decode(Sample{0, true, std::vector<uint8_t>(16)}, out); };
    // Stays 0 where allocation cannot be measured; then only the refusal is tested.
    size_t peak = 0;
    if (testsupport::PeakAllocation::Available())
        peak = testsupport::PeakAllocation::During(decode);
    else
        decode();
    EXPECT_FALSE(decoded);
    EXPECT_LT(peak, size_t(1) << 20) << "the 256 MB frame was made for a 16-byte sample";
}

namespace {

void WriteWaveFile(const std::filesystem::path& path, const WaveFormat& f, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i))); };
    const std::vector<uint8_t> record = f.Bytes();
    out.write("RIFF", 4);
    // Counts everything after this field: for the 18-byte record and 16000 bytes of sound used
    // below, 4 + 26 + 16008 = 16038.
    put32(uint32_t(4 + 8 + record.size() + 8 + data.size()));
    out.write("WAVEfmt ", 8);
    put32(uint32_t(record.size()));
    out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    out.write("data", 4);
    put32(uint32_t(data.size()));
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The streams of the chunks in the first 'movi' list, in file order: 'v' for
// stream 0, 'a' for stream 1.
std::string ChunkOrder(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t movi = bytes.find("movi");
    // The list's id and size, 4 bytes each, come before its type, so a match closer to the start
    // cannot be a list.
    if (movi == std::string::npos || movi < 8)
        return "no movi list";
    auto get32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    // The size counts from the list type on. One that runs past the end of the file is cut to the
    // bytes at hand.
    const size_t end = std::min(bytes.size(), movi + get32(movi - 4));
    std::string order;
    // The first chunk follows the 4-byte list type; the condition keeps each 8-byte header inside
    // the list.
    for (size_t at = movi + 4; at + 8 <= end;) {
        const std::string id = bytes.substr(at, 4);
        if (id == "00dc" || id == "00db")
            order += 'v';
        else if (id == "01wb")
            order += 'a';
        // Skips the header and the data rounded up to even: 5 data bytes give 8 + 6 = 14. Chunks
        // with other ids are passed over and add no letter.
        at += 8 + ((get32(at + 4) + 1) & ~1u);
    }
    return order;
}

} // namespace

// The way a take joins its silent movie and its wave file: samples copied as
// they are, in rounds chosen by the caller, which the file keeps.
TEST(AviFileTest, WaveFilesReadAndStreamsInterleaveInWriteOrder)
{
    ScratchDir dir;
    const WaveFormat wave = WaveFormat::Pcm(8000, 1, 16);
    const auto sound = Ramp(0, 8000); // one second
    WriteWaveFile(dir / "take.wav", wave, sound);
    const Movie movie = WriteMovie(dir / "take.avi", FourCC("ZMBV"), 32, 32, 24, 15, false);
    ASSERT_FALSE(HasFailure());

    // The same reader class takes a wave file and shows it as a movie with sound only.
    MediaReader audioIn, videoIn;
    ASSERT_TRUE(audioIn.Open(dir / "take.wav")) << audioIn.Error();
    EXPECT_FALSE(audioIn.HasVideo());
    ASSERT_TRUE(audioIn.HasAudio());
    EXPECT_EQ(audioIn.Audio(), wave);
    EXPECT_EQ(audioIn.AudioLength(), 8000);
    ASSERT_TRUE(videoIn.Open(dir / "take.avi"));

    AviWriter out;
    ASSERT_TRUE(out.Create(dir / "movie.avi"));
    ASSERT_TRUE(out.AddVideo(videoIn.Video(), videoIn.VideoRate(), videoIn.VideoScale()));
    ASSERT_TRUE(out.AddAudio(audioIn.Audio()));
    // Rounds of 1/5 s of sound, then 3 frames.
    std::vector<uint8_t> pending, piece;
    bool audioLeft = true, videoLeft = true;
    while (audioLeft || videoLeft) {
        // 1/5 s is 1600 samples, 3200 bytes. A piece may be longer or shorter than a round, so
        // what is left over waits in `pending`.
        while (audioLeft && pending.size() < 3200)
            if ((audioLeft = audioIn.NextAudio(piece)))
                pending.insert(pending.end(), piece.begin(), piece.end());
        // After five rounds everything is written, but the end of the video shows only when
        // NextVideo fails. A sixth round therefore writes 0 bytes of sound, which must succeed and
        // leave no chunk in the file.
        const size_t n = std::min<size_t>(pending.size(), 3200);
        ASSERT_TRUE(out.WriteAudio(pending.data(), n)) << out.Error();
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(n));
        Sample s;
        for (int k = 0; k < 3 && videoLeft; ++k) {
            if ((videoLeft = videoIn.NextVideo(s))) {
                ASSERT_TRUE(out.WriteVideo(s)) << out.Error();
            }
        }
    }
    ASSERT_TRUE(out.Close()) << out.Error();

    MediaReader check;
    ASSERT_TRUE(check.Open(dir / "movie.avi"));
    EXPECT_EQ(check.VideoLength(), 15);
    EXPECT_EQ(check.AudioLength(), 8000);
    std::vector<uint8_t> all;
    while (check.NextAudio(piece))
        all.insert(all.end(), piece.begin(), piece.end());
    EXPECT_EQ(all, sound);

    // Five rounds, each of one sound chunk and three frames; a writer that regrouped the streams
    // by its own rule would give another order.
    EXPECT_EQ(ChunkOrder(dir / "movie.avi"), "avvvavvvavvvavvvavvv");
}

// Past 1 GB the file goes on in AVIX parts with the OpenDML index, and
// every frame stays reachable.
TEST(AviFileTest, FilesBeyondOneGigabyteStayValid)
{
    ScratchDir dir;
    const auto path = dir / "big.avi";
    const int w = 1280, h = 720, count = 400; // 2.76 MB a frame, 1.1 GB in all
    dib::Dib frame;
    ASSERT_TRUE(frame.Create(w, h, 24));
    {
        AviWriter writer;
        ASSERT_TRUE(writer.Create(path));
        ASSERT_TRUE(writer.AddVideo(DibFormat(w, h, 24), 30, 1));
        // The frames pass 1 GB after about 388 of them, so the last few land beyond the first
        // part.
        for (int i = 0; i < count; ++i) {
            // The frame number goes into the first two bytes, low byte first, because one byte
            // could not tell 400 frames apart. Frame 300 begins 2C 01.
            frame.Bits8()[0] = uint8_t(i);
            frame.Bits8()[1] = uint8_t(i >> 8);
            ASSERT_TRUE(writer.WriteVideo(i, frame.Bits8(), frame.ByteSize(), true)) << writer.Error();
        }
        ASSERT_TRUE(writer.Close()) << writer.Error();
    }
    ASSERT_GT(std::filesystem::file_size(path), uint64_t(1) << 30);
    {
        std::ifstream in(path, std::ios::binary);
        char head[12];
        in.read(head, 12);
        ASSERT_EQ(std::string(head, 4), "RIFF");
        EXPECT_EQ(std::string(head + 8, 4), "AVI ");
        const uint32_t first = uint8_t(head[4]) | uint8_t(head[5]) << 8 | uint8_t(head[6]) << 16 |
                               uint32_t(uint8_t(head[7])) << 24;
        // The first part may run over the limit by one frame and a few bytes of headers.
        EXPECT_LE(first, (1u << 30) + frame.ByteSize() + 64) << "the first part ends near 1 GB";
        // The size leaves out the 8 bytes of id and size before it, so the next part begins at 8 +
        // first.
        in.seekg(std::streamoff(8) + first);
        in.read(head, 12);
        EXPECT_EQ(std::string(head, 4), "RIFF");
        EXPECT_EQ(std::string(head + 8, 4), "AVIX");
    }
    MediaReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.VideoLength(), count);
    Sample s;
    int n = 0;
    int64_t lastIndex = -1;
    while (reader.NextVideo(s)) {
        ASSERT_EQ(s.data.size(), frame.ByteSize());
        // Ties the data to its index, so a frame fetched from the wrong place in either part
        // shows.
        EXPECT_EQ(s.data[0] | s.data[1] << 8, int(s.index));
        lastIndex = s.index;
        ++n;
    }
    // With the stamps checked, the count and the last index show that no frame was lost where the
    // parts meet.
    EXPECT_EQ(n, count);
    EXPECT_EQ(lastIndex, count - 1);
    if (videotest::HaveTool("ffprobe")) {
        const std::string v = Probe(path, "v");
        EXPECT_EQ(Field(v, "nb_read_packets"), std::to_string(count)) << v;
        EXPECT_EQ(Field(v, "nb_frames"), std::to_string(count)) << v;
    }
}
