/*
 * Builds PCM tones, pushes them through the compression pipeline and checks the files that come
 * out. The path is that of a real take: a wave file source feeds the compressor, the compressor
 * feeds a wave file sink, and running the source drives both. One test looks only at how many
 * stages the compressor plans, another decodes every catalogue format with ffmpeg as an
 * independent judge, and the last asks for a block size that cannot be encoded. Each test that
 * touches the disk works in its own scratch directory.
 */
#include "AudioCodecs.h"
#include "RecorderTestSupport.h"
#include "WaveCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

using flicktest::Scratch;

// The shell's result is 0 only if both programs run and exit cleanly, so a machine with just one
// of them skips the round trip.
bool HaveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

// Returns only what the command printed to standard output. The exit status is dropped and a
// failed popen gives an empty string, so callers notice a failure by the missing output.
std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::vector<int16_t> Tone(int rate, double seconds, double hz = 440.0)
{
    // The length is cut to whole samples: 0.5 s at 22050 gives 11025. The amplitude of 12000 stays
    // well below 32767, so a codec that overshoots a little does not clip.
    std::vector<int16_t> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * hz * double(i) / rate)));
    return s;
}

// Suits mono only, since the number of samples is passed on as the sample count. A failed ASSERT
// leaves this helper but not the calling test.
void WriteWave(const fs::path& p, const WaveFormat& f, const std::vector<int16_t>& samples)
{
    CWaveFileSink sink;
    ASSERT_EQ(sink.Setup(p, f, uint32_t(samples.size())), 1);
    ASSERT_EQ(sink.Write(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2), 1);
    ASSERT_EQ(sink.End(), 1);
}

// source file -> compressor -> sink file, as at the end of a take.
int Compress(const fs::path& in, const fs::path& out, const WaveFormat& target, int* stages = nullptr)
{
    // Each setup step that fails has its own code (-10, -11, -12), so a test can tell them from a
    // failure while the data runs, which returns whatever Run gives. The sinks must be linked
    // before Run, and all three objects live until it returns.
    CWaveFileSource source;
    if (source.Setup(in) < 0)
        return -10;
    CWaveCompressor comp;
    if (comp.Setup(*source.GetFormat(), target) < 0)
        return -11;
    if (stages)
        *stages = comp.StageCount();
    CWaveFileSink sink;
    if (sink.Setup(out, target, source.GetSampleCount()) < 0)
        return -12;
    source.SetSink(&comp);
    comp.SetSink(&sink);
    return source.Run(nullptr);
}

// Best normalised correlation of `got` against `ref` over codec delays.
double Match(const std::vector<int16_t>& ref, const std::vector<int16_t>& got, size_t& lagOut)
{
    // Dividing by both energies makes the result independent of loudness. Lags up to 2999 samples
    // are tried, about 136 ms at 22050. If `got` is shorter than the compared stretch, nothing is
    // tried: the result is 0 and lagOut keeps the caller's value.
    double best = 0;
    const size_t n = std::min<size_t>(ref.size(), 8000);
    for (size_t lag = 0; lag < 3000 && lag + n <= got.size(); ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < n; ++i) {
            const double x = ref[i], y = got[i + lag];
            xy += x * y, xx += x * x, yy += y * y;
        }
        // Silence on either side has no energy and would divide by zero, so it counts as no match.
        const double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (c > best)
            best = c, lagOut = lag;
    }
    return best;
}

} // namespace

TEST(WaveCompressor, PlansOneTwoOrThreeStages)
{
    using audio::SuggestFormat;
    const WaveFormat pcm16 = WaveFormat::Pcm(22050, 1, 16), pcm8 = WaveFormat::Pcm(22050, 1, 8);
    const auto adpcm = SuggestFormat(pcm16, audio::kTagMsAdpcm);
    const auto ima = SuggestFormat(pcm16, audio::kTagImaAdpcm);
    ASSERT_TRUE(adpcm && ima);
    struct Case {
        WaveFormat from, to;
        int stages;
    };
    // Two compressed formats need the most steps, three, because PCM stands between them. One step
    // is saved whenever the PCM at hand is already the one the codec works with: 16-bit PCM
    // reaches ADPCM in one stage, 8-bit PCM in two.
    const Case cases[] = {
        {pcm16, WaveFormat::Pcm(8000, 2, 8), 1}, // PCM to PCM of another rate
        {pcm16, *adpcm, 1},                      // the source is the target's PCM suggestion
        {pcm8, *adpcm, 2},                       // any other PCM source
        {*adpcm, pcm16, 1},
        {*adpcm, WaveFormat::Pcm(11025, 1, 16), 2},
        {*adpcm, *ima, 3},
    };
    for (const Case& c : cases) {
        CWaveCompressor comp;
        ASSERT_EQ(comp.Setup(c.from, c.to), 1);
        EXPECT_EQ(comp.StageCount(), c.stages) << c.from.formatTag << " -> " << c.to.formatTag;
        EXPECT_EQ(comp.Formats().front(), c.from);
        EXPECT_EQ(comp.Formats().back(), c.to);
    }
    // With no channels the format describes no sound, and Setup has to refuse it before planning
    // any stage.
    WaveFormat nonsense = pcm16;
    nonsense.channels = 0;
    CWaveCompressor comp;
    EXPECT_EQ(comp.Setup(nonsense, pcm16), -1);
}

TEST(WaveCompressor, EveryCatalogueFormatRoundTripsThroughFfmpeg)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    Scratch s;
    const WaveFormat source = WaveFormat::Pcm(22050, 1, 16);
    // 2.3 s: the last partial second goes through the end of the pipeline.
    const auto tone = Tone(22050, 2.3);
    const fs::path in = s.dir / "tone.wav";
    WriteWave(in, source, tone);

    const auto tags = audio::FormatTags();
    ASSERT_GE(tags.size(), 5u); // PCM, both ADPCMs, A-law and u-law at least
    for (const auto& tag : tags) {
        SCOPED_TRACE(tag.name);
        // PCM gets a target that differs from the source in rate, channels and sample width, so
        // its turn converts something too.
        const auto target = tag.tag == audio::kTagPcm ? std::optional(WaveFormat::Pcm(11025, 2, 8))
                                                      : audio::SuggestFormat(source, tag.tag);
        ASSERT_TRUE(target);
        EXPECT_FALSE(audio::FormatsOfTag(tag.tag).empty());
        // The tag in the name keeps the outputs apart; the sink will not create a file that
        // already exists.
        const fs::path out = s.dir / ("out" + std::to_string(tag.tag) + ".wav");
        ASSERT_EQ(Compress(in, out, *target), 1);

        CWaveFileSource check;
        ASSERT_EQ(check.Setup(out), 1);
        EXPECT_EQ(*check.GetFormat(), *target);

        const std::string probe = Shell("ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 '" +
                                      out.string() + "'");
        EXPECT_EQ(probe, std::to_string(target->samplesPerSec) + "," + std::to_string(target->channels) + "\n");
        // Decoding back to mono at 22050 gives samples that can be compared with the tone one by
        // one, whatever rate and channels the target had.
        const std::string raw = Shell("ffmpeg -v error -i '" + out.string() + "' -ac 1 -ar 22050 -f s16le - 2>/dev/null");
        std::vector<int16_t> got(raw.size() / 2);
        std::memcpy(got.data(), raw.data(), got.size() * 2);
        size_t lag = 0;
        const double match = Match(tone, got, lag);
        // GSM and 8-bit lose detail, not the tone.
        EXPECT_GT(match, 0.9) << "lag " << lag;
        const double seconds = double(got.size()) / 22050;
        // The slack of 0.15 s covers codec delay and the padding of the last block, while a lost
        // final part of 0.3 s would still show.
        EXPECT_NEAR(seconds, 2.3, 0.15);
    }
}

TEST(WaveCompressor, RefusesAFormatTheEncoderCannotWrite)
{
    auto adpcm = audio::SuggestFormat(WaveFormat::Pcm(22050, 1, 16), audio::kTagMsAdpcm);
    ASSERT_TRUE(adpcm);
    adpcm->blockAlign = 3; // no encoder writes these blocks
    EXPECT_FALSE(audio::CanConvert(WaveFormat::Pcm(22050, 1, 16), *adpcm));
    Scratch s;
    const fs::path in = s.dir / "tone.wav";
    WriteWave(in, WaveFormat::Pcm(22050, 1, 16), Tone(22050, 0.5));
    // The code is -1 and not -11: the compressor's Setup accepts the format, and the refusal comes
    // only when the source runs.
    EXPECT_EQ(Compress(in, s.dir / "out.wav", *adpcm), -1);
}
