// Small files that would cost far more than honest ones: each is made here,
// refused before the reader spends what it claims (the peak allocation is
// measured), and refused with the reason the person needs.
#include "Giffilter.h"
#include "Giflzw.h"
#include "ImageioTestUtil.h"
#include "Jpegfilt.h"
#include "PeakAllocation.h"
#include "TiffTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imageio;
using codectest::InstalledCodecs;
using iotest::Bytes;
using testsupport::PeakAllocation;

namespace {

// 8 MiB lies between the two costs being told apart. The inputs measured here stay well below it,
// while the smallest picture claimed in a refused file, 4000 by 4000 at one byte a pixel, takes 16
// million bytes.
constexpr size_t kCheap = size_t(8) << 20;

// ---- JPEG files of hand-made segments ----
struct Jpeg {
    // Starts with the start-of-image marker. The methods append to v and return the object, so the
    // order of the calls is the order of the segments in the file.
    std::vector<uint8_t> v{0xFF, 0xD8};
    Jpeg& Segment(uint8_t marker, const std::vector<uint8_t>& body)
    {
        // The length field counts its own two bytes and is stored high byte first: the 65-byte
        // quantization body gets 67, written as 0x00 0x43.
        const size_t n = body.size() + 2;
        v.insert(v.end(), {0xFF, marker, uint8_t(n >> 8), uint8_t(n)});
        v.insert(v.end(), body.begin(), body.end());
        return *this;
    }
    Jpeg& Tables()
    {
        // A zero byte selects 8-bit precision and table 0. The 64 ones behind it make
        // dequantization leave the coefficients unchanged.
        std::vector<uint8_t> dqt(65, 1);
        dqt[0] = 0;
        Segment(0xDB, dqt);
        // DC: '0' is category 0. AC: '0' is a run of ends of block, '10' one end.
        std::vector<uint8_t> dht{0x00, 1};
        // A table starts with its class and number, then 16 counts of codes by length. Here there
        // is one code of 1 bit, and its symbol follows the counts.
        dht.resize(17, 0);
        dht.push_back(0x00);
        dht.insert(dht.end(), {0x10, 1, 1});
        dht.resize(dht.size() + 14, 0);
        // In a progressive scan 0xE0 is an end-of-band run with 14 extra bits. Code '0' and 14
        // zero bits thus cover 16384 blocks in 15 bits, which lets a few zero bytes stand for a
        // very large scan.
        dht.insert(dht.end(), {0xE0, 0x00});
        return Segment(0xC4, dht);
    }
    Jpeg& Frame(uint8_t marker, int width, int height, int components)
    {
        std::vector<uint8_t> b{8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
                               uint8_t(components)};
        // Components are numbered from 1, sampled 1 by 1, and use quantization table 0, the one
        // that Tables defines.
        for (int i = 1; i <= components; ++i)
            b.insert(b.end(), {uint8_t(i), 0x11, 0});
        return Segment(marker, b);
    }
    Jpeg& Scan(std::vector<uint8_t> ids, uint8_t ss, uint8_t se, uint8_t ah, uint8_t al, size_t dataBytes = 0)
    {
        std::vector<uint8_t> b{uint8_t(ids.size())};
        for (uint8_t id : ids)
            b.insert(b.end(), {id, 0});
        // The two bit positions share a byte: ah = 1 and al = 0 give 0x10.
        b.insert(b.end(), {ss, se, uint8_t(ah << 4 | al)});
        Segment(0xDA, b);
        // Zero bytes are valid entropy data for these tables and, not being 0xFF, need no
        // stuffing.
        v.insert(v.end(), dataBytes, 0);
        return *this;
    }
    // Appends the end marker to v itself, so it is to be called once, as the last step of a chain.
    std::vector<uint8_t> End()
    {
        v.insert(v.end(), {0xFF, 0xD9});
        return v;
    }
};

struct Read {
    dib::Dib picture;
    iotest::Job job;
    size_t peak = 0;
};

void ReadJpeg(const std::vector<uint8_t>& data, Read& r)
{
    // The file's bytes exist before the measurement starts, so the peak covers the stream and the
    // reader's own allocations.
    r.peak = PeakAllocation::During([&] {
        TMemoryStream s(data.data(), data.size());
        ReadJPegStream(s, r.picture, 0, false, r.job.params, r.job.progress);
    });
}

TEST(HostileJpeg, ArithmeticCodingGetsTheDataCheck)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // A hundred bytes of arithmetic-coded data claiming 11000 × 11000 pixels.
    Read r;
    // 121 million pixels stay under the 128 megapixel limit, so only the data check can refuse
    // this file. It has 8 bytes of data for 1375 × 1375 = 1,890,625 blocks. Marker 0xC9 selects
    // the sequential arithmetic-coded frame.
    ReadJpeg(Jpeg().Tables().Frame(0xC9, 11000, 11000, 1).Scan({1}, 0, 63, 0, 0, 8).End(), r);
    EXPECT_TRUE(r.job.abort);
    EXPECT_NE(r.job.error.find("far too short"), std::string::npos) << r.job.error;
    EXPECT_LT(r.peak, kCheap);
}

TEST(HostileJpeg, ScansAreCountedAndBudgetedBeforeAnyIsDecoded)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // 4000 × 4000 grey: its coefficients alone would take 32 MB. The first
    // scan holds a bit for each block, the others nothing.
    const size_t dcBytes = 500 * 500 / 8 + 1;
    // The first row breaks the limit on the number of scans. The others stay below 100 and must be
    // stopped by the coefficient budget instead, once with 60 first passes (ah = 0) and once with
    // only 8 refinement passes (ah = 1).
    struct Case {
        int scans;
        uint8_t ah, al;
        const char* why;
    } cases[] = {{101, 0, 1, "more than the 100 scans"},
                 {60, 0, 1, "go over its coefficients"},
                 {8, 1, 0, "go over its coefficients"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scans);
        Jpeg j;
        // The DC scan comes first, as a progressive file needs it before AC scans of the same
        // component. It counts as one of c.scans, so the loop starts at 1. Its size is one bit for
        // each of 500 × 500 blocks: 250000 / 8 + 1 = 31251 bytes.
        j.Tables().Frame(0xC2, 4000, 4000, 1).Scan({1}, 0, 0, 0, 1, dcBytes);
        for (int i = 1; i < c.scans; ++i)
            j.Scan({1}, 1, 63, c.ah, c.al, 4);
        Read r;
        ReadJpeg(j.End(), r);
        EXPECT_TRUE(r.job.abort);
        EXPECT_NE(r.job.error.find(c.why), std::string::npos) << r.job.error;
        EXPECT_LT(r.peak, kCheap) << "decoding began";
    }
    // A progression as encoders write it is decoded.
    Jpeg j;
    // 64 × 64 pixels are 64 blocks, so 8 bytes hold the DC bits, and one 15-bit run covers a whole
    // AC scan. A refinement's ah equals the al that the earlier scan of its band left: 2, then 1,
    // down to 0.
    j.Tables().Frame(0xC2, 64, 64, 1).Scan({1}, 0, 0, 0, 1, 8).Scan({1}, 1, 5, 0, 2, 4).Scan({1}, 6, 63, 0, 2, 4);
    j.Scan({1}, 1, 63, 2, 1, 4).Scan({1}, 0, 0, 1, 0, 8).Scan({1}, 1, 63, 1, 0, 4);
    Read r;
    ReadJpeg(j.End(), r);
    EXPECT_FALSE(r.job.abort) << r.job.error;
    EXPECT_EQ(r.picture.Width(), 64);
}

TEST(HostileJpeg, ProgressiveCoefficientsCountAgainstThePictureLimit)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // 8000 × 8000 (64 megapixels) would be taken as a baseline picture; as a
    // progressive one of three components its coefficients need 384 MB more.
    const size_t blocks = 1000 * 1000;
    Read r;
    // 64 million pixels alone are below the limit, so the words "decoding needs" must appear to
    // show that the coefficients were added in: 64 million × 3 components × 2 bytes = 384 MB.
    ReadJpeg(Jpeg().Tables().Frame(0xC2, 8000, 8000, 3).Scan({1, 2, 3}, 0, 0, 0, 1, blocks / 8 + 1).End(), r);
    EXPECT_TRUE(r.job.abort);
    EXPECT_NE(r.job.error.find("128 megapixels"), std::string::npos) << r.job.error;
    EXPECT_NE(r.job.error.find("decoding needs"), std::string::npos) << r.job.error;
    EXPECT_LT(r.peak, kCheap);
}

TEST(HostileFiles, PictureLimitIsSaidInTheRefusal)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // A run-length BMP of 12000 × 11000 (132 megapixels): enough codes for
    // the data check, one picture too many for the limit.
    Bytes b;
    const uint32_t data = 40000;
    // The pixel data starts at 62: 54 bytes of headers and a table of two 4-byte colours. The
    // header must therefore name 2 colours used, since 8 bits would otherwise mean 256.
    b.raw({'B', 'M'}).u32(54 + 8 + data).u32(0).u32(54 + 8);
    b.u32(40).u32(12000).u32(11000).u16(1).u16(8).u32(1).u32(data).u32(0).u32(0).u32(2).u32(0);
    b.u32(0).u32(0x00FFFFFF);
    // In run-length coding a pair of zero bytes ends a line, so 40000 bytes make 20000 line ends
    // for 11000 rows.
    b.v.resize(b.v.size() + data, 0);
    dib::Dib picture;
    iotest::Job job;
    const size_t peak = PeakAllocation::During([&] {
        TMemoryStream s(b.v.data(), b.v.size());
        TImageIO io;
        io.SetAttachedBitmap(&picture);
        io.LoadFromStream(s);
        // The results are copied out here because io is gone when the lambda ends.
        job.error = io.LastError;
        job.abort = io.Aborting;
    });
    EXPECT_TRUE(job.abort);
    EXPECT_NE(job.error.find("12000 by 11000 pixels is more than the 128 megapixels"), std::string::npos) << job.error;
    EXPECT_LT(peak, kCheap);
}

// ---- TIFF strips that share their bytes ----
std::vector<uint8_t> SharedStripsTiff(uint32_t width, uint32_t height, uint16_t photometric, uint16_t samples,
                                      uint16_t compression, const std::vector<uint8_t>& strip)
{
    Bytes b;
    // The directory offset at byte 4 is written as 0 and set further down, once the position of
    // the directory is known.
    b.raw({'I', 'I', 42, 0}).u32(0);
    const uint32_t dataAt = uint32_t(b.v.size());
    b.v.insert(b.v.end(), strip.begin(), strip.end());
    const uint32_t offsetsAt = uint32_t(b.v.size());
    // A strip holds one row, and the offsets all name the same bytes. The claimed data grows with
    // height, but the file only by 8 bytes a row.
    for (uint32_t i = 0; i < height; ++i)
        b.u32(dataAt);
    const uint32_t countsAt = uint32_t(b.v.size());
    for (uint32_t i = 0; i < height; ++i)
        b.u32(uint32_t(strip.size()));
    const uint32_t bitsAt = uint32_t(b.v.size());
    b.u16(8).u16(8).u16(8);
    b.put32(4, uint32_t(b.v.size()));
    // Tags stand in ascending order, as TIFF requires. The strip entries hold the positions of
    // arrays, which TIFF does only for values longer than 4 bytes, so height must be 2 or more.
    // With one sample the bit depth 8 fits in the entry itself.
    struct E {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {{256, 4, 1, width},      {257, 4, 1, height},          {258, 3, samples, samples > 2 ? bitsAt : 8},
                   {259, 3, 1, compression}, {262, 3, 1, photometric},   {273, 4, height, offsetsAt},
                   {277, 3, 1, samples},     {278, 4, 1, 1},             {279, 4, height, countsAt}};
    b.u16(uint16_t(std::size(entries)));
    for (const E& e : entries)
        b.u16(e.tag).u16(e.type).u32(e.count).u32(e.value);
    b.u32(0);
    return b.v;
}

TEST_F(InstalledCodecs, TiffStripsThatShareBytesAreCountedOnce)
{
    if (!PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // 4000 rows of 4000 bytes, every one the same 4000 bytes of the file.
    const std::vector<uint8_t> file = SharedStripsTiff(4000, 4000, 1, 1, 1, std::vector<uint8_t>(4000, 7));
    const std::string path = Temp("shared.tif");
    iotest::WriteFile(path, file);
    dib::Dib picture;
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    // The strip lengths add up to 16 million bytes, just what the picture needs, yet the file is
    // about 36 KB. A sum of the lengths would accept it; only counting shared bytes once shows the
    // shortage.
    const size_t peak = PeakAllocation::During([&] { io.LoadFromFile(path); });
    EXPECT_TRUE(io.Aborting);
    EXPECT_NE(io.LastError.find("far too short"), std::string::npos) << io.LastError;
    EXPECT_LT(peak, kCheap);
}

// CIE L*a*b* pixels as the conversion of the TIFF reader is written down,
// one pixel at a time, against the reader's tables.
TRGB LabReference(uint8_t l, uint8_t a8, uint8_t b8)
{
    const double L = l * 100.0 / 255.0;
    // Shifts the signed byte to the range 0 to 255: byte 0x81 (-127) gives 0, byte 0 gives 127,
    // and 0x80 (-128) gives 255. Byte 0 thus becomes about -0.39 on the axis, not exactly 0.
    auto axis = [](uint8_t v) {
        int s = int8_t(v);
        return (s == -128 ? 128 : s) + 127;
    };
    const double a = axis(a8) / 255.0 * 200.0 - 100.0, b = axis(b8) / 255.0 * 200.0 - 100.0;
    const double fy = (L + 16.0) / 116.0;
    double X, Y, Z;
    // Dark colours use the linear part of the curve. The two meet near L = 8, where (24 / 116)³
    // and 8 / 903.3 are both about 0.00886.
    if (L >= 7.9996) {
        X = std::pow(fy + a / 500.0, 3);
        Y = fy * fy * fy;
        Z = std::pow(fy - b / 200.0, 3);
    } else {
        X = L / 903.3 + a / 3893.5;
        Y = L / 903.3;
        Z = L / 903.3 - b / 1557.4;
    }
    // The square root serves as the gamma curve: 0.25 becomes 0.5 × 256 = 128. Values outside 0 to
    // 1 are clamped before the conversion to a byte.
    auto channel = [](double v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : std::min(255, int(std::sqrt(v) * 256.0))); };
    // The fields are filled in the order blue, green, red.
    return TRGB{channel(0.061 * X - 0.224 * Y + 1.163 * Z), channel(-1.022 * X + 1.978 * Y + 0.044 * Z),
                channel(2.69 * X - 1.276 * Y - 0.414 * Z)};
}

TEST_F(InstalledCodecs, LabPixelsConvertAsTheFormulaSays)
{
    // One row for each L; a and b step through every 7th value.
    const uint32_t width = 37 * 37, height = 256;
    Bytes b;
    b.raw({'I', 'I', 42, 0}).u32(0);
    const uint32_t dataAt = uint32_t(b.v.size());
    // i / 37 selects a and i % 37 selects b, so the 1369 columns hold all pairs of the values 0,
    // 7, up to 252. Column 40 has a = 7 and b = 21.
    for (uint32_t l = 0; l < height; ++l)
        for (uint32_t i = 0; i < width; ++i)
            b.u8(l).u8((i / 37) * 7).u8((i % 37) * 7);
    const uint32_t bitsAt = uint32_t(b.v.size());
    b.u16(8).u16(8).u16(8);
    b.put32(4, uint32_t(b.v.size()));
    // Without a rows-per-strip entry the whole picture is one strip, so one offset and one length
    // of 1,051,392 bytes describe it. Photometric value 8 is CIE L*a*b*.
    const uint32_t entries[][4] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt}, {259, 3, 1, 1},
                                   {262, 3, 1, 8},     {273, 4, 1, dataAt}, {277, 3, 1, 3},      {279, 4, 1, width * height * 3}};
    b.u16(uint16_t(std::size(entries)));
    for (const auto& e : entries)
        b.u16(e[0]).u16(e[1]).u32(e[2]).u32(e[3]);
    b.u32(0);
    const std::string path = Temp("lab.tif");
    iotest::WriteFile(path, b.v);
    dib::Dib picture;
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.LoadFromFile(path);
    ASSERT_FALSE(io.Aborting) << io.LastError;
    // Differences are counted and checked once, as a check for each pixel could print 350,464
    // failures.
    int wrong = 0;
    for (uint32_t l = 0; l < height; ++l)
        for (uint32_t i = 0; i < width; ++i)
            if (!(iotest::GetPixel(picture, int(i), int(l)) == LabReference(uint8_t(l), uint8_t((i / 37) * 7), uint8_t((i % 37) * 7))))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

// ---- GIF: the stream's size is asked once, not for every block ----
class CountingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Size is const in the base class, so the counter has to be mutable.
    int64_t Size() const override
    {
        ++sizes;
        return TMemoryStream::Size();
    }
    mutable int sizes = 0;
};

TEST(HostileGif, EmptyBlocksCostNoSystemCallEach)
{
    // A GIF we write, with 20000 empty comment blocks after its colour table.
    dib::Dib small = iotest::FewColors(3, 2, {{0, 0, 0}, {255, 255, 255}});
    iotest::Job w;
    w.params.BitsPerSample = 1;
    w.params.GIF_LZWCompFunc = GIFLZWCompress;
    TMemoryStream written;
    WriteGifStream(written, small, w.params, w.progress);
    ASSERT_FALSE(w.abort) << w.error;
    std::vector<uint8_t> file = written.CopyOfData();
    std::vector<uint8_t> comments;
    for (int i = 0; i < 20000; ++i)
        comments.insert(comments.end(), {0x21, 0xFE, 0x00});
    // The header takes 13 bytes and the two-colour table 6, so the comments go in at byte 19,
    // where the blocks begin. Each is an introducer, a label and the zero that ends it, 60000
    // bytes in all.
    file.insert(file.begin() + 13 + 6, comments.begin(), comments.end());

    CountingStream s(file);
    dib::Dib picture;
    iotest::Job job;
    job.params.GIF_LZWDecompFunc = GIFLZWDecompress;
    int count = 0;
    ReadGifStream(s, picture, count, job.params, job.progress, false);
    EXPECT_FALSE(job.abort) << job.error;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(picture.Width(), 3);
    // A small constant allows for a few calls at the start, while one call for each block would
    // give over 20000.
    EXPECT_LE(s.sizes, 4);
}

} // namespace
