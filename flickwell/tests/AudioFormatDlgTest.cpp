/*
 * Checks the audio format dialog against the codec catalogue and, without a dialog, the functions
 * that accept a format and describe it. The expected lists come from the same audio functions that
 * the tests call directly, so a codec added to the catalogue needs no new numbers here.
 */
#include "AudioCodecs.h"
#include "AudioFormatDlg.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace flickwell;
using video::WaveFormat;

TEST(AudioFormatDlg, ListsTheCompressorsCatalogueAndStartsOnTheCurrentFormat)
{
    const auto adpcm = audio::SuggestFormat(WaveFormat::Pcm(22050, 1, 16), audio::kTagImaAdpcm);
    ASSERT_TRUE(adpcm);
    CAudioFormatDlg dlg(*adpcm);
    const auto tags = audio::FormatTags();
    ASSERT_EQ(dlg.TagBox()->count(), int(tags.size()));
    // The order counts as well as the names: row i must be entry i of the catalogue.
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(dlg.TagBox()->itemText(int(i)).toStdString(), tags[i].name);
    EXPECT_EQ(dlg.TagBox()->currentData().toInt(), audio::kTagImaAdpcm);
    EXPECT_EQ(dlg.Format(), *adpcm);

    // Another tag lists that tag's formats, and each one is accepted.
    dlg.TagBox()->setCurrentIndex(dlg.TagBox()->findData(int(audio::kTagALaw)));
    // Entry 1 rather than 0 is chosen below, so a dialog that ignored the attribute list and
    // stayed on its first row would fail.
    const auto alaw = audio::FormatsOfTag(audio::kTagALaw);
    ASSERT_EQ(dlg.AttributeBox()->count(), int(alaw.size()));
    dlg.AttributeBox()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Format(), alaw[1]);
    for (const auto& t : tags)
        for (const auto& f : audio::FormatsOfTag(t.tag))
            EXPECT_TRUE(AcceptAudioFormatChoice(f)) << t.name << " " << audio::FormatDetails(f);
}

TEST(AudioFormatDlg, RefusesChoicesThatCannotBeWrittenAndDescribesTheFormat)
{
    WaveFormat refused = WaveFormat::Pcm(8000, 1, 16);
    refused.formatTag = 0x0042;
    WaveFormat unknown = WaveFormat::Pcm(8000, 1, 16);
    unknown.formatTag = 0x7777;
    auto badBlocks = *audio::SuggestFormat(WaveFormat::Pcm(22050, 1, 16), audio::kTagMsAdpcm);
    // Only the block size is spoilt; the tag is still a known one, so the tag alone cannot decide
    // the answer.
    badBlocks.blockAlign = 3;
    EXPECT_TRUE(AcceptAudioFormatChoice(WaveFormat::Pcm(44100, 2, 16)));
    EXPECT_FALSE(AcceptAudioFormatChoice(refused));
    EXPECT_FALSE(AcceptAudioFormatChoice(unknown));
    EXPECT_FALSE(AcceptAudioFormatChoice(badBlocks));

    // The rate is in thousands of bytes, cut to a whole number: 22050 × 2 = 44100 gives 44KB/s.
    EXPECT_EQ(AudioCodecDescription(WaveFormat::Pcm(22050, 1, 16).Bytes()).toStdString(),
              "Audio Codec:\tPCM (uncompressed audio)\r\nAudio Format:\t22050Hz, 16 Bit, mono, 44KB/s");
    const auto mulaw = *audio::SuggestFormat(WaveFormat::Pcm(8000, 2, 16), audio::kTagMuLaw);
    EXPECT_EQ(AudioCodecDescription(mulaw.Bytes()).toStdString(),
              "Audio Codec:\tCCITT u-Law\r\nAudio Format:\t8000Hz, 8 Bit, stereo, 16KB/s");
    EXPECT_EQ(AudioCodecDescription(unknown.Bytes()).toStdString(),
              "Audio Codec:\tUnknown\r\nAudio Format:\t8000Hz, 16 Bit, mono, 16KB/s");
}
