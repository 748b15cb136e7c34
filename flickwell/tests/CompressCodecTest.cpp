// Compressor states kept in the registry, and the Video Compression Setup
// dialog over the compressors the video layer offers.
#include "CodecState.h"
#include "CompressorSpeed.h"
#include "Registry.h"
#include "VideoCompressionDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <filesystem>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Gives each test a registry key over a directory of its own. The process id and the test's name
// are part of the path, so runs side by side do not meet, and a test can open a second Key on dir_
// to see what reached the disk.
class CompressCodec : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("codec-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        key_ = std::make_unique<registry::Key>("Flickwell", dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::unique_ptr<registry::Key> key_;
};

} // namespace

TEST_F(CompressCodec, FreshRegistryHasOnlyTheScreenCodecDefault)
{
    const auto qvsc = GetCodecState(*key_, video::FourCC("qvsc"));
    ASSERT_TRUE(qvsc);
    const std::vector<uint8_t> expected = {0x0B, 0x0B, 0, 0, 'q', 'v', 's', 'c', 0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(*qvsc, expected);
    // This codec has no default, so the result is empty until a state is saved for it.
    EXPECT_FALSE(GetCodecState(*key_, video::FourCC("MJPG")));
    EXPECT_EQ(CodecValueName(video::FourCC("MJPG")), "MJPG");
}

TEST_F(CompressCodec, StateBlocksRoundTripThroughTheRegistry)
{
    // Zero, a newline, '=' and bytes above 0x7F are what a text store would damage if it wrote
    // them unescaped.
    const std::vector<uint8_t> block = {0, 1, 2, 0xFF, '=', '\n', 0x80};
    ASSERT_TRUE(SaveCodecState(*key_, video::FourCC("FFV1"), block));
    // A second key on the same directory sees only what SaveCodecState wrote out, not what key_
    // holds in memory, and it needs Load() before the read.
    registry::Key reread("Flickwell", dir_);
    reread.Load();
    const auto back = GetCodecState(reread, video::FourCC("FFV1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, block);
}

TEST_F(CompressCodec, DialogListsTheCompressorsThenUncompressed)
{
    const auto all = video::ListCompressors();
    // The handler "none" matches no compressor, so the dialog falls back to entry 0. The sample of
    // 64 x 48 at 24 bits limits the list to compressors that accept it, which is why the count may
    // be smaller than that of all compressors.
    CVideoCompressionDlg dlg(VideoCompressionRecord{video::FourCC("none"), -1, 0, 0}, CompressionSample{64, 48, 24},
                             *key_);
    QComboBox* list = dlg.List();
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->itemText(list->count() - 1), "Full Frames (Uncompressed)");
    EXPECT_EQ(dlg.EntryCompressor(list->count() - 1), nullptr);
    EXPECT_LE(list->count() - 1, int(all.size()));
    // Stops before the last entry, the uncompressed one, whose compressor is null.
    for (int i = 0; i + 1 < list->count(); ++i)
        EXPECT_TRUE(dlg.EntryCompressor(i)->Accepts(64, 48, 24));
    EXPECT_EQ(list->currentIndex(), 0); // not installed: the first entry

    list->setCurrentIndex(list->count() - 1);
    EXPECT_FALSE(dlg.QualityBar()->isEnabled());
    EXPECT_FALSE(dlg.ConfigureButton()->isEnabled());
    dlg.accept();
    EXPECT_EQ(dlg.Record().handler, video::kDib);
}

TEST_F(CompressCodec, DefaultQualityStaysDefaultAndBoxesFollowCapabilities)
{
    const auto all = video::ListCompressors();
    auto it = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.flags & video::kCanQuality; });
    if (it == all.end())
        GTEST_SKIP() << "no compressor with a quality setting here";
    // Quality -1 stands for the compressor's default: the bar shows defaultQuality, yet accepting
    // without moving it writes -1 back. A key frame interval of 15 ticks its box, while a data
    // rate of 0 leaves its box clear and the edit disabled.
    CVideoCompressionDlg dlg(VideoCompressionRecord{it->fourcc, -1, 15, 0}, std::nullopt, *key_);
    EXPECT_EQ(dlg.EntryCompressor(dlg.List()->currentIndex())->Info().fourcc, it->fourcc);
    EXPECT_EQ(dlg.QualityBar()->value(), it->defaultQuality);
    EXPECT_TRUE(dlg.KeyFrameBox()->isChecked());
    EXPECT_FALSE(dlg.DataRateBox()->isChecked());
    EXPECT_FALSE(dlg.DataRateEdit()->isEnabled());
    dlg.accept();
    EXPECT_EQ(dlg.Record().quality, -1);
    EXPECT_EQ(dlg.Record().keyFrameEvery, 15); // the box was ticked; kept as it is

    CVideoCompressionDlg moved(VideoCompressionRecord{it->fourcc, -1, 0, 0}, std::nullopt, *key_);
    // Once the bar is moved, the record takes the number chosen in place of -1.
    moved.QualityBar()->setValue(2500);
    moved.accept();
    EXPECT_EQ(moved.Record().quality, 2500);
}

TEST_F(CompressCodec, ConfiguredStateIsKeptAtOnce)
{
    const auto all = video::ListCompressors();
    auto it = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.flags & video::kCanConfigure; });
    if (it == all.end())
        GTEST_SKIP() << "no compressor with settings here";
    CVideoCompressionDlg dlg(VideoCompressionRecord{it->fourcc, -1, 0, 0}, std::nullopt, *key_);
    video::Compressor* c = dlg.EntryCompressor(dlg.List()->currentIndex());
    ASSERT_TRUE(c);
    const auto options = c->Options();
    ASSERT_FALSE(options.empty());
    const video::CompressorOption& o = options.front();
    // Takes the far end of the option's range: index 2 for three choices, or the maximum for a
    // number.
    const int64_t changed = o.isChoice ? int64_t(o.choices.size()) - 1 : o.max;
    ASSERT_TRUE(c->SetOption(o.name, changed));
    // KeepState() writes to the registry at once, so cancelling the dialog afterwards must not
    // take the state back.
    ASSERT_TRUE(dlg.KeepState());
    dlg.reject();

    // A fresh compressor takes the kept block back.
    const auto block = GetCodecState(*key_, it->fourcc);
    ASSERT_TRUE(block);
    auto fresh = video::Compressor::Open(it->fourcc);
    ASSERT_TRUE(fresh->SetState(*block));
    EXPECT_EQ(fresh->Option(o.name), changed);
}

// The speed a compressor keeps is measured on a run of moving frames; the
// warning comes only when it falls clearly short of the rate asked for.
TEST(CompressorSpeed, MeasuresMovingFramesAndWarnsOnlyWhenClearlyShort)
{
    dib::Dib sample;
    ASSERT_TRUE(sample.Create(64, 48, 32));
    // Each byte wraps at 256: x = 40 in row 0 gives 280 - 256 = 24. The picture is therefore
    // uneven in both directions and not one flat colour.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 4; ++x)
            sample.ViewRow(y)[x] = uint8_t(x * 7 + y * 13);
    const CompressorSpeed zmbv = MeasureCompressor(video::FourCC("ZMBV"), {}, {}, sample);
    EXPECT_TRUE(zmbv.error.empty()) << zmbv.error;
    // The speed depends on the machine, so the test asks only that it is above zero.
    EXPECT_GT(zmbv.framesPerSecond, 0);
    EXPECT_FALSE(MeasureCompressor(video::FourCC("XXXX"), {}, {}, sample).error.empty());
    // An empty picture gives nothing to measure: the speed stays 0 and the error says why.
    const CompressorSpeed none = MeasureCompressor(video::FourCC("ZMBV"), {}, {}, dib::Dib());
    EXPECT_EQ(none.framesPerSecond, 0);
    EXPECT_FALSE(none.error.empty());

    EXPECT_EQ(CompressorSpeedWarning("MPEG-4", 1920, 1080, 29, 30), "") << "within the measuring noise";
    EXPECT_EQ(CompressorSpeedWarning("MPEG-4", 1920, 1080, 0, 30), "") << "not measured: nothing to tell";
    // The measured 12.7 appears as 12 in the text: the fraction is cut off, not rounded up to 13.
    const std::string warning = CompressorSpeedWarning("MPEG-4", 1920, 1080, 12.7, 30);
    EXPECT_NE(warning.find("\"MPEG-4\""), std::string::npos) << warning;
    EXPECT_NE(warning.find("At 1920 x 1080 it keeps about 12 frames a second"), std::string::npos) << warning;
    EXPECT_NE(warning.find("fewer than the 30 asked for"), std::string::npos) << warning;
}
