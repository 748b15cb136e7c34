// The packed bitmap: blocks from outside refused before they are trusted,
// the archive record, the clipboard form, files that ImageMagick reads as we
// wrote them (and the other way round), and the parallelogram mapping.
#include "ControlsTestSupport.h"
#include "PackedDib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <functional>

using namespace controls;
using namespace controlstest;

namespace {

// A 3 × 2 8-bit picture: row bytes padded to 4, colours 0..5 in view order
// (top row 0 1 2, bottom row 3 4 5) with a table of six distinct colours.
CDib SmallIndexed()
{
    BITMAPINFOHEADER h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 8;
    std::vector<RGBQUAD> table(256);
    const uint8_t rgb[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {10, 20, 30}};
    for (int i = 0; i < 6; ++i)
        table[size_t(i)] = {rgb[i][2], rgb[i][1], rgb[i][0], 0};
    const uint8_t rows[8] = {3, 4, 5, 0, 0, 1, 2, 0}; // bottom row first
    CDib dib;
    EXPECT_TRUE(dib.Build(h, table.data(), 256, rows));
    return dib;
}

// The bytes of a good 2 × 2 24-bit ".bmp" file, to be damaged by the table.
std::vector<uint8_t> GoodBmp()
{
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biBitCount = 24;
    const uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    CDib dib;
    EXPECT_TRUE(dib.Build(h, nullptr, 0, rows));
    return std::vector<uint8_t>(dib.GetBlock(), dib.GetBlock() + dib.GetDataSize());
}

} // namespace

TEST(PackedDib, DamagedBlocksAreRefusedBeforeAnyAllocation)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut inside the headers", [](auto& b) { b.resize(30); }},
        {"not BM", [](auto& b) { b[0] = 'X'; }},
        {"old 12-byte header", [](auto& b) { Put32(b.data() + 14, 12); }},
        {"header size past the block", [](auto& b) { Put32(b.data() + 14, 0x7FFFFFF0); }},
        {"two planes", [](auto& b) { Put16(b.data() + 26, 2); }},
        {"three bits a pixel", [](auto& b) { Put16(b.data() + 28, 3); }},
        {"zero width", [](auto& b) { Put32(b.data() + 18, 0); }},
        {"negative width", [](auto& b) { Put32(b.data() + 18, uint32_t(-5)); }},
        {"huge width", [](auto& b) { Put32(b.data() + 18, 0x40000000); }},
        {"huge height", [](auto& b) { Put32(b.data() + 22, 0x7FFFFFFF); }},
        {"most negative height", [](auto& b) { Put32(b.data() + 22, 0x80000000); }},
        {"run-length compression", [](auto& b) { Put32(b.data() + 30, BI_RLE8); }},
        {"unknown compression", [](auto& b) { Put32(b.data() + 30, 77); }},
        {"colour table of a million", [](auto& b) { Put32(b.data() + 46, 1000000); }},
        {"bits offset past the end", [](auto& b) { Put32(b.data() + 10, 0xFFFFFF00); }},
        {"bits offset inside the header", [](auto& b) { Put32(b.data() + 10, 20); }},
        {"rows cut short", [](auto& b) { b.resize(b.size() - 3); }},
        {"taller than its rows", [](auto& b) { Put32(b.data() + 22, 3); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = GoodBmp();
        c.damage(bytes);
        CDib dib = SmallIndexed();
        EXPECT_FALSE(dib.ReadBmpBytes(bytes.data(), bytes.size())) << c.name;
        EXPECT_TRUE(dib.Empty()) << c.name;
        EXPECT_FALSE(dib.LastError().empty()) << c.name;

        // The same damage as a clipboard block (no file header).
        if (bytes.size() > kFileHeaderSize) {
            CDib packed;
            const bool ok = packed.FromPackedDIB(bytes.data() + kFileHeaderSize, bytes.size() - kFileHeaderSize);
            // Damage only to the file header leaves a good packed form.
            if (ok) {
                EXPECT_EQ(CDib::CheckBlock(packed.GetBlock(), packed.GetDataSize()), "") << c.name;
            }
        }

        // And as an archive record.
        CArchive out;
        out.Write16(0x4142);
        out.Write32(uint32_t(bytes.size()));
        out.Write(bytes.data(), bytes.size());
        CArchive in(out.Buffer().data(), out.Buffer().size());
        CDib fromArchive;
        fromArchive.Serialize(in);
        if (!bytes.empty()) {
            EXPECT_FALSE(in.Ok()) << c.name;
        }
        EXPECT_TRUE(fromArchive.Empty()) << c.name;
    }
}

TEST(PackedDib, ArchiveRecordRoundTripsAndKeepsThePictureOnEmptyOrForeignRecords)
{
    CDib original = SmallIndexed();
    CArchive out;
    original.Serialize(out);
    ASSERT_EQ(out.Buffer().size(), 6 + original.GetDataSize());
    EXPECT_EQ(out.Buffer()[0], 'B');
    EXPECT_EQ(out.Buffer()[1], 'A');

    CArchive in(out.Buffer().data(), out.Buffer().size());
    CDib loaded;
    loaded.Serialize(in);
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(loaded.GetBitCount(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(loaded.GetBlock(), loaded.GetBlock() + loaded.GetDataSize()),
              std::vector<uint8_t>(original.GetBlock(), original.GetBlock() + original.GetDataSize()));

    // Count 0, a foreign tag (its bytes passed over) and "BZ" without a hook
    // all leave the picture as it was; the record after them still reads.
    CArchive mixed;
    mixed.Write16(0x4142);
    mixed.Write32(0);
    mixed.Write16(0x5858);
    mixed.Write32(3);
    mixed.Write("xyz", 3);
    mixed.Write16(0x5A42);
    mixed.Write32(2);
    mixed.Write("zz", 2);
    mixed.Write32(0xDEADBEEF);
    CArchive back(mixed.Buffer().data(), mixed.Buffer().size());
    for (int i = 0; i < 3; ++i) {
        loaded.Serialize(back);
        EXPECT_EQ(loaded.GetWidth(), 3) << i;
    }
    uint32_t tail = 0;
    EXPECT_TRUE(back.Read32(tail));
    EXPECT_EQ(tail, 0xDEADBEEFu);

    // An empty picture stores a tag and a count of 0.
    CDib empty;
    CArchive none;
    empty.Serialize(none);
    EXPECT_EQ(none.Buffer().size(), 6u);

    // A compression hook that fails stores "BZ" with nothing after it.
    CDib hooked = SmallIndexed();
    hooked.SetCompressionHook([](int, const std::vector<uint8_t>&, std::vector<uint8_t>&) { return false; });
    EXPECT_TRUE(hooked.IsCompressed());
    CArchive bz;
    hooked.Serialize(bz);
    EXPECT_EQ(bz.Buffer(), (std::vector<uint8_t>{'B', 'Z', 0, 0, 0, 0}));
}

TEST(PackedDib, PackedFormWithoutImageSizeCopiesPaddedRows)
{
    // 3 pixels of 24 bits: 9 bytes a row, 12 stored.
    std::vector<uint8_t> packed(40 + 12 * 2);
    BITMAPINFOHEADER h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 24;
    WriteInfoHeader(packed.data(), h);
    for (size_t i = 40; i < packed.size(); ++i)
        packed[i] = uint8_t(i);
    CDib dib;
    ASSERT_TRUE(dib.FromPackedDIB(packed.data(), packed.size()));
    EXPECT_EQ(dib.GetDataSize(), 14 + packed.size());
    EXPECT_EQ(ReadFileHeader(dib.GetBlock()).bfOffBits, 54u);
    EXPECT_EQ(dib.ToPackedDIB(), packed);
    // One byte short of the rows is refused.
    EXPECT_FALSE(dib.FromPackedDIB(packed.data(), packed.size() - 1));
}

TEST(PackedDib, FilesWeWriteReadTheSameInImageMagickAndTheirsInUs)
{
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.bmp");
    CDib dib = SmallIndexed();
    ASSERT_TRUE(dib.WriteToFile(ours.toStdString()));
    EXPECT_EQ(MagickSize(ours), "3x2");
    const QByteArray expect("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00\x00\xff\xff\x0a\x14\x1e", 18);
    EXPECT_EQ(MagickRgb(ours), expect);

    // Every depth we make from a Qt image reads back as the same pixels.
    QImage colours(5, 3, QImage::Format_RGB32);
    const QRgb palette[4] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            colours.setPixel(x, y, palette[(x + y) % 4]);
    for (int bits : {4, 8, 24, 32}) {
        CDib from;
        ASSERT_TRUE(from.FromBitmap(colours, bits)) << bits;
        const QString file = dir.filePath(QString("d%1.bmp").arg(bits));
        ASSERT_TRUE(from.WriteToFile(file.toStdString()));
        const QByteArray rgb = MagickRgb(file);
        ASSERT_EQ(rgb.size(), 45) << bits;
        for (int i = 0; i < 15; ++i) {
            const QRgb c = colours.pixel(i % 5, i / 5);
            EXPECT_EQ(uint8_t(rgb[3 * i]), qRed(c)) << bits << " pixel " << i;
            EXPECT_EQ(uint8_t(rgb[3 * i + 2]), qBlue(c)) << bits << " pixel " << i;
        }
    }

    // ImageMagick's own BMP (plain header) and its newer-header BMP read here.
    const QString src = dir.filePath("src.ppm");
    ASSERT_TRUE(colours.save(src, "PPM"));
    for (const char* format : {"BMP3:", "BMP:"}) {
        const QString theirs = dir.filePath(QString("theirs%1.bmp").arg(format[3] == ':' ? "3" : "5"));
        ASSERT_TRUE(Magick({src, "-type", "TrueColor", QString(format) + theirs}));
        CDib read;
        ASSERT_TRUE(read.ReadFromFile(theirs.toStdString())) << format << read.LastError();
        EXPECT_EQ(read.CreateBitmap().convertToFormat(QImage::Format_RGB32), colours) << format;
    }
}

TEST(PackedDib, TransformMapsOntoTheParallelogram)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(x * 20, y * 20, 7));
    CDib dib;
    ASSERT_TRUE(dib.FromBitmap(picture, 24));

    CDib image, mask;
    int ox = -1, oy = -1;
    ASSERT_TRUE(dib.Transform(0, 0, 9, 0, 0, 9, 9, 9, image, mask, ox, oy));
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(image.CreateBitmap(), picture);
    const QImage ones = mask.CreateBitmap();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(ones.pixel(x, y), qRgb(255, 255, 255));
        }

    // A square turned by 45 degrees: its box's corners lie outside.
    ASSERT_TRUE(dib.Transform(10, 0, 20, 10, 0, 10, 10, 20, image, mask, ox, oy));
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(image.GetWidth(), 21);
    const QImage turned = image.CreateBitmap(), turnedMask = mask.CreateBitmap();
    for (const QPoint corner : {QPoint(0, 0), QPoint(20, 0), QPoint(0, 20), QPoint(20, 20)}) {
        EXPECT_EQ(turned.pixel(corner), qRgb(0, 0, 0));
        EXPECT_EQ(turnedMask.pixel(corner), qRgb(0, 0, 0));
    }
    EXPECT_EQ(turnedMask.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(10, 0), picture.pixel(0, 0));

    // A flat parallelogram maps nothing.
    EXPECT_FALSE(dib.Transform(0, 0, 9, 0, 18, 0, 9, 0, image, mask, ox, oy));
}

TEST(PackedDib, LoaderHookIsAskedOnlyForOtherFormatsAndIconsGiveTheirKeyColour)
{
    QTemporaryDir dir;
    int asked = 0;
    const auto hook = [&asked](const std::string&, COLORREF*, uint32_t, QImage& out) {
        ++asked;
        out = QImage(2, 2, QImage::Format_RGB32);
        out.fill(Qt::red);
        return true;
    };
    struct Case {
        const char* name;
        bool asks;
    };
    const std::vector<uint8_t> bmp = GoodBmp();
    for (const Case c : {Case{"a.BMP", false}, Case{"b.Ico", false}, Case{"c.png", true}, Case{".noext", true}}) {
        const std::string path = dir.filePath(c.name).toStdString();
        WriteFile(path, bmp);
        CDib dib;
        dib.SetLoaderHook(hook);
        asked = 0;
        dib.ReadFromFile(path);
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.name;
    }

    // An icon without transparent pixels names no colour; with some, the
    // first standard colour after black that it does not use.
    for (const bool holes : {false, true}) {
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(qRgb(255, 255, 255));
        if (holes)
            icon.setPixel(3, 3, 0);
        const QString file = dir.filePath(holes ? "holes.ico" : "solid.ico");
        QImageWriter writer(file, "ico");
        ASSERT_TRUE(writer.write(icon)) << writer.errorString().toStdString();
        COLORREF key = 0x123456;
        CDib dib;
        ASSERT_TRUE(dib.ReadFromFile(file.toStdString(), &key)) << dib.LastError();
        EXPECT_EQ(dib.GetWidth(), 32);
        EXPECT_EQ(key, holes ? 0x808080u : 0x123456u);
        if (holes) {
            EXPECT_EQ(dib.CreateBitmap().pixel(3, 3), qRgb(128, 128, 128));
        }
    }
}
