/*
 * Checks counting pixel values into records, and mapping pixels through such records by contrast
 * stretching and histogram equalisation. A record pairs ascending keys, which bound the bins, with
 * one value per bin, and the calls take an array of pointers with one record per channel, blue
 * first. Counting writes into the records and leaves the picture alone, while the two mapping
 * calls read the records and write pixels. The library's error status is shared between calls, so
 * the fixture clears it around each test and loops that provoke errors clear it for each case.
 */
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace ipltest;

namespace {

struct IplHisto : ::testing::Test {
    void SetUp() override { iplSetErrStatus(IPL_StsOk); }
    void TearDown() override { iplSetErrStatus(IPL_StsOk); }
};

// The editor's records: keys 0..256, one bin per value.
IplLUT Record(std::vector<int> values = std::vector<int>(256, 0))
{
    IplLUT lut;
    // 256 bins need 257 bounds: bin i takes the values from key i up to but not including key i +
    // 1. The closing key 256 is what gives the value 255 a bin.
    lut.key.resize(257);
    std::iota(lut.key.begin(), lut.key.end(), 0);
    lut.value = std::move(values);
    return lut;
}

// Tabulates f over all byte values. It takes a plain function pointer, so only lambdas without
// captures can be passed.
std::vector<int> Curve(int (*f)(int))
{
    std::vector<int> v(256);
    for (int i = 0; i < 256; ++i)
        v[std::size_t(i)] = f(i);
    return v;
}

void Put(IplImage* im, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    const std::uint8_t p[3] = {b, g, r};
    iplPutPixel(im, x, y, p);
}

} // namespace

TEST_F(IplHisto, CountsPerChannelOverTheRegion)
{
    IplImagePtr im = Rgb(4, 3, 7);
    Put(im.get(), 1, 1, 10, 20, 30);
    Put(im.get(), 2, 1, 10, 21, 31);
    Put(im.get(), 3, 2, 99, 99, 99); // outside the region
    // The region spans columns 0 to 2 and rows 0 to 1, six pixels in all: two set above and four
    // still holding the fill of 7.
    IplROI roi{0, 0, 0, 3, 2};
    im->roi = &roi;
    IplLUT b = Record(), g = Record(), r = Record();
    // Wider bins gather several values.
    r.key = {0, 8, 30, 256};
    // Starting from -1 shows that counting replaces old values; adding to them would give 3
    // instead of 4 in the first bin.
    r.value = {-1, -1, -1};
    IplLUT* luts[] = {&b, &g, &r};
    iplComputeHisto(im.get(), luts);
    EXPECT_EQ(b.value[7], 4);
    EXPECT_EQ(b.value[10], 2);
    EXPECT_EQ(g.value[20], 1);
    EXPECT_EQ(g.value[21], 1);
    EXPECT_EQ(std::accumulate(g.value.begin(), g.value.end(), 0), 6);
    // The four 7s fall below 8, nothing lies in 8 to 29, and 30 and 31 share the last bin, since a
    // lower bound belongs to its own bin.
    EXPECT_EQ(r.value, (std::vector<int>{4, 0, 2}));
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplHisto, StretchMapsEachChannelThroughItsRecord)
{
    IplImagePtr src = Rgb(3, 2);
    Pattern(src.get());
    IplImagePtr dst = Rgb(3, 2);
    IplLUT invert = Record(Curve([](int i) { return 255 - i; }));
    // Odd values map to 300 and even ones to -5, so the results must be clamped to 255 and 0
    // rather than wrapped to a byte.
    IplLUT outOfRange = Record(Curve([](int i) { return i % 2 ? 300 : -5; }));
    IplLUT half = Record(Curve([](int i) { return i / 2; }));
    const IplLUT* luts[] = {&invert, &outOfRange, &half};
    iplContrastStretch(src.get(), dst.get(), luts);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(*At(dst.get(), x, y, 0), 255 - *At(src.get(), x, y, 0));
            EXPECT_EQ(*At(dst.get(), x, y, 1), *At(src.get(), x, y, 1) % 2 ? 255 : 0);
            EXPECT_EQ(*At(dst.get(), x, y, 2), *At(src.get(), x, y, 2) / 2);
        }
    // With a channel of interest only that channel's record is used, in place.
    IplROI red{3, 0, 0, 3, 2};
    src->roi = &red;
    // The call below overwrites its own source, so the old bytes are kept for the comparison.
    const auto before = Bytes(src.get());
    iplContrastStretch(src.get(), src.get(), luts);
    src->roi = nullptr;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::size_t at = std::size_t(y) * src->widthStep + std::size_t(x) * 3;
            EXPECT_EQ(*At(src.get(), x, y, 0), before[at]);
            EXPECT_EQ(*At(src.get(), x, y, 2), before[at + 2] / 2);
        }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplHisto, EqualiseSpreadsTheGivenHistogram)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> counts; // value, count
        std::vector<std::pair<int, int>> mapped; // value, result
    };
    // The expected results follow (running count - first non-empty count) * 255 / (total - first
    // non-empty count). For three values, 60 has a running count of 2, so (2 - 1) * 255 / (4 - 1)
    // = 85. With a single value the divisor would be 0, and the picture stays as it is.
    const Case cases[] = {
        {"two values", {{10, 5}, {20, 5}}, {{10, 0}, {20, 255}, {15, 0}, {200, 255}}},
        {"three values", {{50, 1}, {60, 1}, {70, 2}}, {{50, 0}, {60, 85}, {70, 255}, {0, 0}}},
        {"negative counts are none", {{50, 1}, {60, -9}, {70, 1}}, {{50, 0}, {60, 0}, {70, 255}}},
        {"one value leaves all", {{80, 9}}, {{80, 80}, {3, 3}, {255, 255}}},
        {"empty leaves all", {}, {{0, 0}, {128, 128}}},
    };
    for (const Case& c : cases) {
        IplLUT lut = Record();
        for (auto [v, n] : c.counts)
            lut.value[std::size_t(v)] = n;
        // Equalising builds its mapping from the counts but must not alter the caller's record.
        const IplLUT saved = lut;
        IplImagePtr im = Gray(int(c.mapped.size()), 1);
        for (std::size_t i = 0; i < c.mapped.size(); ++i)
            *At(im.get(), int(i), 0) = std::uint8_t(c.mapped[i].first);
        const IplLUT* luts[] = {&lut};
        iplHistoEqualize(im.get(), im.get(), luts);
        for (std::size_t i = 0; i < c.mapped.size(); ++i)
            EXPECT_EQ(*At(im.get(), int(i), 0), c.mapped[i].second) << c.name << ", value " << c.mapped[i].first;
        EXPECT_EQ(lut.value, saved.value) << c.name;
    }
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
}

TEST_F(IplHisto, BadRecordsChangeNothing)
{
    struct Case { const char* name; IplLUT lut; };
    IplLUT falling = Record();
    // The key before it is 8, so the sequence drops to 3.
    falling.key[9] = 3;
    IplLUT shortValues = Record(std::vector<int>(255, 1));
    IplLUT interpolated = Record();
    interpolated.interpolateType = IPL_LUT_INTER;
    IplLUT oneKey;
    oneKey.key = {0};
    const Case cases[] = {{"falling keys", falling}, {"255 values", shortValues},
                          {"interpolated", interpolated}, {"one key", oneKey}};
    for (const Case& c : cases) {
        iplSetErrStatus(IPL_StsOk);
        IplImagePtr im = Rgb(3, 3);
        Pattern(im.get());
        const auto before = Bytes(im.get());
        IplLUT good = Record(std::vector<int>(256, 1)), bad = c.lut;
        // The bad record stands between two good ones. All records must be checked before the
        // first channel is touched, or blue would already have been mapped to 1 when the bad one
        // is found.
        const IplLUT* luts[] = {&good, &bad, &good};
        iplContrastStretch(im.get(), im.get(), luts);
        iplHistoEqualize(im.get(), im.get(), luts);
        EXPECT_EQ(Bytes(im.get()), before) << c.name;
        IplLUT* counts[] = {&good, &bad, &good};
        iplComputeHisto(im.get(), counts);
        // The same holds for counting: the good records keep their ones.
        EXPECT_EQ(good.value, std::vector<int>(256, 1)) << c.name;
        EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg) << c.name;
    }
    iplSetErrStatus(IPL_StsOk);
    IplImagePtr im = Rgb(2, 2);
    iplContrastStretch(im.get(), im.get(), nullptr);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsNullPtr);
}
