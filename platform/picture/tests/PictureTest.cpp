#include "PeakAllocation.h"
#include "Picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;
using picture::Format;

namespace {

const fs::path kData = TEST_DATA_DIR;

// A binary PPM as r, g, b rows from the top.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Rgb ReadPpm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Rgb rgb;
    in >> magic >> rgb.width >> rgb.height >> maxval;
    in.get();
    rgb.pixels.resize(size_t(rgb.width) * size_t(rgb.height) * 3);
    in.read(reinterpret_cast<char*>(rgb.pixels.data()), std::streamsize(rgb.pixels.size()));
    return rgb;
}

// Largest channel difference between a decoded picture and a PPM.
int MaxDifference(const dib::Dib& image, const Rgb& ref)
{
    if (image.Width() != ref.width || image.Height() != ref.height || image.Bits() != 24)
        return 1000;
    int worst = 0;
    for (int y = 0; y < ref.height; ++y) {
        const uint8_t* row = image.ViewRow(y);
        for (int x = 0; x < ref.width; ++x) {
            const uint8_t* want = &ref.pixels[(size_t(y) * size_t(ref.width) + size_t(x)) * 3];
            const uint8_t* got = row + size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(got[2 - c]) - int(want[c])));
        }
    }
    return worst;
}

std::vector<uint8_t> Bytes(const fs::path& path)
{
    auto bytes = picture::ReadFileBytes(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes.value_or(std::vector<uint8_t>{});
}

struct Fixture {
    const char* file;
    Format format;
    const char* reference;
    int tolerance;
    int bits; // as the header says
};

const Fixture kFixtures[] = {
    {"rgb24.bmp", Format::Bmp, "source.ppm", 0, 24},   {"pal8.bmp", Format::Bmp, "source.ppm", 0, 4},
    {"rle8.bmp", Format::Bmp, "source.ppm", 0, 8},     {"rgb24.tga", Format::Tga, "source.ppm", 0, 24},
    {"rle24.tga", Format::Tga, "source.ppm", 0, 24},   {"pal8.tga", Format::Tga, "source.ppm", 0, 8},
    {"rgb24.pcx", Format::Pcx, "source.ppm", 0, 24},   {"pal8.pcx", Format::Pcx, "source.ppm", 0, 8},
    {"rgb24.png", Format::Png, "source.ppm", 0, 24},   {"pal8.png", Format::Png, "source.ppm", 0, 8},
    {"interlaced.png", Format::Png, "source.ppm", 0, 24}, {"rgb48.png", Format::Png, "source.ppm", 0, 48},
    {"gray.png", Format::Png, "gray.ppm", 0, 8},       {"rgb.jpg", Format::Jpeg, "rgb_jpg.ppm", 2, 24},
};

} // namespace

// Fixtures written by ImageMagick from one 12-colour picture decode to the
// pixels ImageMagick itself reads from them.
TEST(Picture, EveryFormatDecodesToTheSamePixels)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const picture::Decoded d = picture::DecodeFile(f.format, kData / f.file);
        ASSERT_TRUE(d.Ok()) << d.error;
        EXPECT_EQ(d.info.width, 16);
        EXPECT_EQ(d.info.height, 8);
        EXPECT_EQ(d.info.bits, f.bits);
        EXPECT_LE(MaxDifference(d.image, ReadPpm(kData / f.reference)), f.tolerance);
        const auto info = picture::ReadInfoFile(f.format, kData / f.file);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->bits, f.bits);
    }
}

// A file cut anywhere fails with a message and never reads past its end;
// cut to half or less it always fails.
TEST(Picture, TruncatedFilesFailCleanly)
{
    for (const Fixture& f : kFixtures) {
        const std::vector<uint8_t> full = Bytes(kData / f.file);
        for (size_t cut = 0; cut < full.size(); cut += (cut < 140 ? 1 : 7)) {
            SCOPED_TRACE(std::string(f.file) + " cut at " + std::to_string(cut));
            const std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
            const picture::Decoded d = picture::Decode(f.format, part.data(), part.size());
            if (cut <= full.size() / 2) {
                EXPECT_FALSE(d.Ok());
                EXPECT_FALSE(d.error.empty());
                EXPECT_TRUE(d.image.Empty());
            }
        }
    }
}

TEST(Picture, WrongFormatAndEmptyInputFail)
{
    const std::vector<uint8_t> png = Bytes(kData / "rgb24.png");
    for (Format f : {Format::Bmp, Format::Jpeg, Format::Tga, Format::Pcx}) {
        EXPECT_FALSE(picture::Decode(f, png.data(), png.size()).Ok());
    }
    for (Format f : {Format::Bmp, Format::Jpeg, Format::Tga, Format::Pcx, Format::Png})
        EXPECT_FALSE(picture::Decode(f, nullptr, 0).Ok());
    EXPECT_FALSE(picture::DecodeFile(Format::Png, kData / "no-such-file.png").Ok());
    // A folder named like a picture is said to be one.
    const fs::path folder = fs::temp_directory_path() / ("folder-" + std::to_string(::getpid()) + ".png");
    fs::create_directories(folder);
    std::string why;
    EXPECT_FALSE(picture::ReadFileBytes(folder, &why));
    EXPECT_EQ(why, "it is a folder, not a file");
    fs::remove(folder);
}

namespace {
void Le(std::vector<uint8_t>& v, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> InfoHeader(int32_t w, int32_t h, int bits, uint32_t compression = 0, uint32_t colours = 0)
{
    std::vector<uint8_t> v;
    Le(v, 40, 4);
    Le(v, uint32_t(w), 4);
    Le(v, uint32_t(h), 4);
    Le(v, 1, 2);
    Le(v, uint32_t(bits), 2);
    Le(v, compression, 4);
    for (uint32_t x : {0u, 0u, 0u, colours, 0u})
        Le(v, x, 4);
    return v;
}
} // namespace

// Headers that promise more than the data holds are refused before any
// picture memory is taken.
TEST(Picture, ImpossibleSizesAreRefusedBeforeAllocation)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Format format;
    };
    std::vector<Case> cases;
    cases.push_back({"huge packed dib", InfoHeader(16000, 16000, 24), Format::Bmp});
    cases.push_back({"negative width", InfoHeader(-5, 5, 24), Format::Bmp});
    cases.push_back({"zero height", InfoHeader(5, 0, 24), Format::Bmp});
    cases.push_back({"most negative height", InfoHeader(5, INT32_MIN, 24), Format::Bmp});
    cases.push_back({"too many colours", InfoHeader(2, 2, 8, 0, 100000), Format::Bmp});
    cases.push_back({"bad depth", InfoHeader(2, 2, 7), Format::Bmp});
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2, tga[12] = 0xFF, tga[13] = 0xFF, tga[14] = 0xFF, tga[15] = 0xFF, tga[16] = 24;
    cases.push_back({"huge tga", tga, Format::Tga});
    std::vector<uint8_t> pcx(130, 0);
    pcx[0] = 10, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0xFF, pcx[9] = 0x3F, pcx[10] = 0xFF, pcx[11] = 0x3F, pcx[65] = 3;
    pcx[66] = 0xFF, pcx[67] = 0x3F;
    cases.push_back({"huge pcx", pcx, Format::Pcx});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const picture::Decoded d = c.format == Format::Bmp ? picture::DecodePackedDib(c.bytes.data(), c.bytes.size())
                                                           : picture::Decode(c.format, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(d.Ok());
        EXPECT_FALSE(d.error.empty());
    }
}

// Files of a few dozen bytes whose headers claim 16000 × 16000 pixels (or
// whose text chunk claims 2 GB) cost no more than a few megabytes to refuse.
TEST(Picture, TinyFilesClaimingHugePicturesAreRefusedCheaply)
{
    if (!testsupport::PeakAllocation::Available())
        GTEST_SKIP() << "peak allocations are measured through the sanitizer allocator";
    // An arithmetic-coded JPEG gets the data check Huffman coding gets; a
    // progressive one of 101 scans, or of scans that refine every
    // coefficient again and again, is refused before any scan is decoded.
    const struct {
        const char* name;
        Format format;
        const char* why;
    } files[] = {{"bomb-text.png", Format::Png, ""},
                 {"bomb-size.png", Format::Png, ""},
                 {"bomb-rle8.bmp", Format::Bmp, ""},
                 {"bomb-rle8-wide.bmp", Format::Bmp, ""},
                 {"bomb.jpg", Format::Jpeg, ""},
                 {"bomb-arith.jpg", Format::Jpeg, "far too short"},
                 {"bomb-scans.jpg", Format::Jpeg, "more than the 100 scans"},
                 {"bomb-refine.jpg", Format::Jpeg, "go over its coefficients"}};
    for (const auto& [name, format, why] : files) {
        const std::vector<uint8_t> bytes = Bytes(kData / name);
        picture::Decoded d;
        const size_t peak = testsupport::PeakAllocation::During([&, format = format] { d = picture::Decode(format, bytes.data(), bytes.size()); });
        EXPECT_FALSE(d.Ok()) << name;
        EXPECT_FALSE(d.error.empty()) << name;
        EXPECT_NE(d.error.find(why), std::string::npos) << name << ": " << d.error;
        EXPECT_LT(peak, size_t(8) << 20) << name << ": " << d.error;
    }
}

// One limit for every reader, said in the refusal: 128 megapixels, with a
// progressive JPEG's coefficient memory counted in it.
TEST(Picture, ThePictureLimitIsSaidInTheRefusal)
{
    std::string why;
    EXPECT_TRUE(picture::SizeAcceptable(16000, 8000, &why));
    EXPECT_FALSE(picture::SizeAcceptable(16000, 8001, &why));
    EXPECT_EQ(why, "the picture is too large: 16000 by 8001 pixels is more than the 128 megapixels a picture may hold");
    EXPECT_FALSE(picture::SizeAcceptable(8000, 8000, &why, int64_t(8000) * 8000 * 6));
    EXPECT_NE(why.find("with the 384 MB its decoding needs"), std::string::npos) << why;
}

// Top-down rows, 32-bit bit fields and a core header with a 1-bit table.
TEST(Picture, PackedDibVariants)
{
    {
        std::vector<uint8_t> v = InfoHeader(2, -2, 24);
        for (uint8_t b : {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})
            v.push_back(b);
        const auto d = picture::DecodePackedDib(v.data(), v.size());
        ASSERT_TRUE(d.Ok()) << d.error;
        EXPECT_EQ(d.image.ViewRow(0)[0], 1); // first stored row is the top
        EXPECT_EQ(d.image.ViewRow(1)[0], 7);
    }
    {
        std::vector<uint8_t> v = InfoHeader(1, 1, 32, 3);
        Le(v, 0x0000FF00, 4); // red mask
        Le(v, 0x00FF0000, 4); // green
        Le(v, 0xFF000000, 4); // blue
        Le(v, 0x336699FFu, 4);
        const auto d = picture::DecodePackedDib(v.data(), v.size());
        ASSERT_TRUE(d.Ok()) << d.error;
        const uint8_t* p = d.image.ViewRow(0);
        EXPECT_EQ(p[2], 0x99);
        EXPECT_EQ(p[1], 0x66);
        EXPECT_EQ(p[0], 0x33);
    }
    {
        std::vector<uint8_t> v;
        Le(v, 12, 4);
        Le(v, 3, 2);
        Le(v, 1, 2);
        Le(v, 1, 2);
        Le(v, 1, 2);
        for (uint8_t b : {10, 20, 30, 200, 210, 220}) // two BGR entries
            v.push_back(b);
        for (uint8_t b : {0xA0, 0, 0, 0}) // 1, 0, 1
            v.push_back(b);
        const auto d = picture::DecodePackedDib(v.data(), v.size());
        ASSERT_TRUE(d.Ok()) << d.error;
        EXPECT_EQ(d.image.ViewRow(0)[0], 200);
        EXPECT_EQ(d.image.ViewRow(0)[3], 10);
        EXPECT_EQ(d.image.ViewRow(0)[6], 200);
    }
}

// Our BMP reads back as itself, and ImageMagick reads it as the same picture.
TEST(Picture, WrittenBmpRoundTrips)
{
    dib::Dib image;
    ASSERT_TRUE(image.Create(5, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = image.ViewRow(y) + x * 3;
            p[0] = uint8_t(x * 40), p[1] = uint8_t(y * 90), p[2] = uint8_t(200 - x * 10);
        }
    const std::vector<uint8_t> bmp = picture::EncodeBmp(image);
    ASSERT_EQ(bmp.size(), 54u + 3 * 16);
    const auto back = picture::Decode(Format::Bmp, bmp.data(), bmp.size());
    ASSERT_TRUE(back.Ok()) << back.error;
    EXPECT_TRUE(std::equal(image.Bits8(), image.Bits8() + image.ByteSize(), back.image.Bits8()));

    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick convert is not installed";
    const fs::path dir = fs::temp_directory_path() / ("pictest-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "ours.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    }
    const std::string cmd = "convert '" + (dir / "ours.bmp").string() + "' '" + (dir / "back.ppm").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(MaxDifference(image, ReadPpm(dir / "back.ppm")), 0);
    fs::remove_all(dir);
}

namespace {

// Run-length pixels decoded one pixel at a time, the plain way: colour 0
// everywhere, then each code writes (or skips) pixels, dropping what falls
// outside. Palette entries here are BGR bytes of index i: (i, 2i, 3i).
std::vector<uint8_t> PlainRle(const std::vector<uint8_t>& code, int w, int h, bool four)
{
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3, 0); // view rows from the bottom row up
    auto put = [&](int64_t x, int64_t y, int index) {
        if (x < w && y < h) {
            uint8_t* p = &rows[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = uint8_t(index), p[1] = uint8_t(2 * index), p[2] = uint8_t(3 * index);
        }
    };
    size_t at = 0;
    int64_t x = 0, y = 0;
    while (y < h && at + 2 <= code.size()) {
        const uint8_t count = code[at], value = code[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x)
                put(x, y, four ? (i & 1 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += code[at], y += code[at + 1];
            at += 2;
        } else {
            for (int i = 0; i < value; ++i, ++x) {
                const uint8_t byte = code[at + size_t(four ? i / 2 : i)];
                put(x, y, four ? (i & 1 ? byte & 15 : byte >> 4) : byte);
            }
            at += ((four ? (value + 1u) / 2 : value) + 1) & ~size_t(1);
        }
    }
    return rows;
}

} // namespace

TEST(Picture, RunLengthPixelsMatchAPlainDecoding)
{
    // Random code streams of runs, literal stretches, row ends and jumps,
    // many reaching past the row's end or the last row, into pictures of
    // odd sizes: the decoder that writes runs in blocks and fills what the
    // codes skip as it passes gives the pixels of a pixel-by-pixel one.
    std::mt19937 rng(17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const bool four = round % 2 == 1;
        const int w = pick(1, 70), h = pick(1, 12), colours = four ? 16 : 256;
        std::vector<uint8_t> code;
        for (int n = pick(0, 60); n > 0; --n) {
            switch (pick(0, 9)) {
            case 0: code.insert(code.end(), {0, 0}); break;
            case 1: code.insert(code.end(), {0, 2, uint8_t(pick(0, 30)), uint8_t(pick(0, 2))}); break;
            case 2: {
                const int count = pick(3, 40);
                code.insert(code.end(), {0, uint8_t(count)});
                const int bytes = four ? (count + 1) / 2 : count;
                for (int i = 0; i < bytes; ++i)
                    code.push_back(uint8_t(pick(0, 255)));
                if (bytes % 2)
                    code.push_back(0);
                break;
            }
            default: code.insert(code.end(), {uint8_t(pick(1, 255)), uint8_t(pick(0, 255))}); break;
            }
        }
        code.insert(code.end(), {0, 1});
        std::vector<uint8_t> dib = InfoHeader(w, h, four ? 4 : 8, four ? 2 : 1, uint32_t(colours));
        for (int i = 0; i < colours; ++i)
            for (int c : {i, 2 * i, 3 * i, 0})
                dib.push_back(uint8_t(c));
        dib.insert(dib.end(), code.begin(), code.end());
        const auto d = picture::DecodePackedDib(dib.data(), dib.size());
        ASSERT_TRUE(d.Ok()) << "round " << round << ": " << d.error;
        const std::vector<uint8_t> want = PlainRle(code, w, h, four);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(d.image.Row(y), &want[size_t(y) * size_t(w) * 3], size_t(w) * 3))
                << "round " << round << " row " << y;
    }
}
