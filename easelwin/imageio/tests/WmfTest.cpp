// Metafile import: WMF (placeable and plain) and EMF drawn by our renderer
// through the I/O object, sizing, the records of shapes, objects and text,
// and damaged files.
#include "Iemetafile.h"
#include "Imageio.h"
#include "PnmTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;
using namespace iotest;

namespace {

// A WMF record: size in 16-bit words, function, parameters.
void WmfRecord(Bytes& b, uint16_t fn, std::initializer_list<int> params)
{
    b.u32(uint32_t(3 + params.size())).u16(fn);
    for (int p : params)
        b.u16(unsigned(p) & 0xFFFF);
}

// 400 × 200 units, one unit a screen pixel: a red rectangle over the top
// left quarter, a blue triangle at the right, a green line along the bottom.
std::vector<uint8_t> PlaceableWmf(bool placeable = true)
{
    Bytes b;
    if (placeable) {
        b.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(400).u16(200).u16(unsigned(gSystemDPIX)).u32(0);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= uint16_t(b.v[i] | (b.v[i + 1] << 8));
        b.u16(sum);
    }
    const size_t header = b.v.size();
    b.u16(1).u16(9).u16(0x300).u32(0).u16(3).u32(0).u16(0);
    WmfRecord(b, 0x020B, {0, 0});
    WmfRecord(b, 0x020C, {200, 400});
    WmfRecord(b, 0x02FC, {0, 0x00FF, 0x0000, 0});  // red solid brush: slot 0
    WmfRecord(b, 0x02FA, {5, 0, 0, 0, 0});         // null pen: slot 1
    WmfRecord(b, 0x012D, {0});
    WmfRecord(b, 0x012D, {1});
    WmfRecord(b, 0x041B, {100, 200, 0, 0});        // rectangle 0,0 - 200,100
    WmfRecord(b, 0x01F0, {0});
    WmfRecord(b, 0x02FC, {0, 0x0000, 0x00FF, 0});  // blue brush takes slot 0 again
    WmfRecord(b, 0x012D, {0});
    WmfRecord(b, 0x0324, {3, 300, 20, 390, 180, 210, 180});
    WmfRecord(b, 0x02FA, {0, 6, 0, 0xFF00, 0});    // green pen 6 wide: slot 2
    WmfRecord(b, 0x012D, {2});
    WmfRecord(b, 0x0214, {195, 0});
    WmfRecord(b, 0x0213, {195, 400});
    WmfRecord(b, 0x0000, {});
    b.put32(header + 6, uint32_t((b.v.size() - header) / 2));
    return b.v;
}

// 100 × 50 device pixels: a green rectangle over the left half of the top
// half, a yellow triangle at the right.
std::vector<uint8_t> SmallEmf()
{
    Bytes b;
    const uint32_t frameW = uint32_t(100 * 2540 / gSystemDPIX + 1), frameH = uint32_t(50 * 2540 / gSystemDPIY + 1);
    b.u32(1).u32(88).u32(0).u32(0).u32(99).u32(49).u32(0).u32(0).u32(frameW).u32(frameH);
    b.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(3).u16(0).u32(0).u32(0).u32(0);
    b.u32(1024).u32(768).u32(320).u32(240);
    b.v.resize(88, 0);
    auto record = [&](uint32_t type, std::initializer_list<uint32_t> params) {
        b.u32(type).u32(uint32_t(8 + 4 * params.size()));
        for (uint32_t p : params)
            b.u32(p);
    };
    record(39, {1, 0, 0x0000FF00, 0});    // green brush
    record(37, {1});
    record(37, {0x80000008});             // stock null pen
    record(43, {0, 0, 50, 25});
    record(39, {2, 0, 0x0000FFFF, 0});    // yellow brush
    record(37, {2});
    // POLYGON16: bounds, count, points
    b.u32(86).u32(8 + 16 + 4 + 12).u32(0).u32(0).u32(0).u32(0).u32(3);
    b.u16(75).u16(5).u16(98).u16(45).u16(55).u16(45);
    record(14, {0, 0, 20});
    b.put32(48, uint32_t(b.v.size()));
    return b.v;
}

// Imports through our renderer, as the program's start-up installs it.
dib::Dib Import(const std::vector<uint8_t>& data, const char* name, int width, int height, TImageIO& io)
{
    const auto path = TempDir() / name;
    WriteFile(path, data);
    dib::Dib d;
    TIEMetafile renderer;
    io.MetafileRenderer = &renderer;
    io.SetAttachedBitmap(&d);
    io.SetBackground(0xFFFFFF);
    io.ImportMetafile(path.string(), width, height);
    io.SetAttachedBitmap(nullptr);
    io.MetafileRenderer = nullptr;
    return d;
}

bool Near(TRGB a, TRGB b) { return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8; }

} // namespace

TEST(WmfTest, PlaceableWmfDrawsItsShapesAtTheSizeAsked)
{
    TImageIO io;
    const dib::Dib d = Import(PlaceableWmf(), "shapes.wmf", 100, -1, io);
    ASSERT_FALSE(io.Aborting) << io.LastError;
    EXPECT_EQ(d.Width(), 99);
    EXPECT_EQ(d.Height(), 49);
    EXPECT_EQ(io.Params.FileType, ioWMF);
    EXPECT_TRUE(Near(GetPixel(d, 10, 10), TRGB{0, 0, 255}));    // red (blue, green, red order)
    EXPECT_TRUE(Near(GetPixel(d, 70, 10), TRGB{255, 255, 255})); // background
    EXPECT_TRUE(Near(GetPixel(d, 80, 35), TRGB{255, 0, 0}));    // blue triangle
    EXPECT_TRUE(Near(GetPixel(d, 30, 48), TRGB{0, 255, 0}));    // green line

    const dib::Dib full = Import(PlaceableWmf(), "shapes.wmf", -1, -1, io);
    EXPECT_EQ(full.Width(), 399);
    EXPECT_EQ(full.Height(), 199);
    EXPECT_TRUE(Near(GetPixel(full, 199 - 3, 99 - 3), TRGB{0, 0, 255}));
    EXPECT_TRUE(Near(GetPixel(full, 205, 105), TRGB{255, 255, 255}));
}

TEST(WmfTest, PlainWmfTakesItsSizeFromItsWindow)
{
    TImageIO io;
    const dib::Dib d = Import(PlaceableWmf(false), "plain.wmf", -1, -1, io);
    ASSERT_FALSE(io.Aborting) << io.LastError;
    EXPECT_EQ(d.Width(), 399);
    EXPECT_TRUE(Near(GetPixel(d, 100, 50), TRGB{0, 0, 255}));
}

TEST(WmfTest, EmfDrawsThroughObjectsAndStockObjects)
{
    TImageIO io;
    const dib::Dib d = Import(SmallEmf(), "shapes.emf", 200, 100, io);
    ASSERT_FALSE(io.Aborting) << io.LastError;
    EXPECT_EQ(io.Params.FileType, ioEMF);
    ASSERT_EQ(d.Width(), 199);
    EXPECT_TRUE(Near(GetPixel(d, 20, 20), TRGB{0, 255, 0}));
    EXPECT_TRUE(Near(GetPixel(d, 20, 80), TRGB{255, 255, 255}));
    EXPECT_TRUE(Near(GetPixel(d, 170, 80), TRGB{0, 255, 255}));
    int width = 0, height = 0;
    bool enhanced = false;
    TIEMetafile m;
    ASSERT_TRUE(m.LoadFromBytes(SmallEmf(), width, height, enhanced));
    EXPECT_TRUE(enhanced);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
}

TEST(WmfTest, TextIsDrawnInTheTextColour)
{
    Bytes b;
    b.u16(1).u16(9).u16(0x300).u32(0).u16(1).u32(0).u16(0);
    WmfRecord(b, 0x020C, {40, 120});
    WmfRecord(b, 0x02FB, {-30, 0, 0, 0, 700, 0, 0, 0});
    WmfRecord(b, 0x012D, {0});
    WmfRecord(b, 0x0209, {0x00FF, 0});
    WmfRecord(b, 0x0102, {1});
    b.u32(3 + 1 + 2 + 2).u16(0x0521).u16(4).text("WWWW").u16(5).u16(5);
    WmfRecord(b, 0x0000, {});
    TImageIO io;
    const dib::Dib d = Import(b.v, "text.wmf", -1, -1, io);
    ASSERT_FALSE(io.Aborting) << io.LastError;
    int red = 0;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            red += GetPixel(d, x, y).r > 200 && GetPixel(d, x, y).g < 80;
    EXPECT_GT(red, 50);
}

TEST(WmfTest, DamagedMetafilesNeitherCrashNorReadOutside)
{
    TImageIO io;
    Import({1, 2, 3}, "junk.wmf", -1, -1, io);
    EXPECT_TRUE(io.Aborting);
    // With no renderer installed (a program without Qt) importing says so.
    if (!gIEMetafileRendererFactory) {
        dib::Dib d;
        io.SetAttachedBitmap(&d);
        WriteFile(TempDir() / "norenderer.wmf", PlaceableWmf());
        io.ImportMetafile((TempDir() / "norenderer.wmf").string(), -1, -1);
        EXPECT_TRUE(io.Aborting);
        EXPECT_FALSE(io.LastError.empty());
    }
    {
        // Bounds at the ends of the 32-bit range, with no frame.
        std::vector<uint8_t> wide = SmallEmf();
        Bytes b{wide};
        b.put32(8, 0x80000000u);
        b.put32(12, 0x80000000u);
        b.put32(16, 0x7FFFFFFFu);
        b.put32(20, 0x7FFFFFFFu);
        b.put32(32, 0);
        TIEMetafile m;
        int w = 0, h = 0;
        bool enhanced = false;
        ASSERT_TRUE(m.LoadFromBytes(b.v, w, h, enhanced));
        EXPECT_TRUE(enhanced);
        EXPECT_EQ(w, 1000000);
        dib::Dib d;
        d.Create(40, 30, 24);
        m.Draw(d);
    }
    for (const auto& good : {PlaceableWmf(), SmallEmf()}) {
        uint32_t seed = 31337;
        for (int i = 0; i < 200; ++i) {
            std::vector<uint8_t> bad = good;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                bad[(seed >> 8) % bad.size()] = uint8_t(seed >> 24);
            }
            seed = seed * 1103515245u + 12345u;
            if (seed & 1)
                bad.resize(bad.size() / 2);
            TIEMetafile m;
            int w = 0, h = 0;
            bool enhanced = false;
            if (m.LoadFromBytes(bad, w, h, enhanced)) {
                dib::Dib d;
                d.Create(40, 30, 24);
                m.Draw(d);
            }
        }
    }
}
