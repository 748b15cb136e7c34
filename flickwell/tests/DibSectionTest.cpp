// The DIB section: creation, files (read by ImageMagick as written), depth
// changes onto the standard palettes, drawing into it, drawing it, and the
// clipboard.
#include "ControlsTestSupport.h"
#include "DibSection.h"
#include "StandardPalettes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>

using namespace controls;
using namespace controlstest;

namespace {

// Pixels of the picture in view order that differ from `colour`.
std::vector<QPoint> PixelsNot(CDIBSection& s, COLORREF colour)
{
    // GetPixel answers with a colour whatever the depth, so the same comparison serves the 1, 4, 8
    // and 24-bit pictures below.
    std::vector<QPoint> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            if (s.GetPixel(x, y) != colour)
                out.emplace_back(x, y);
    return out;
}

// The box around a set of points.
QRect Box(const std::vector<QPoint>& points)
{
    // Starts null, and uniting with a null rectangle gives the other one, so no points give
    // QRect(). Each point counts as one pixel square: x from 2 to 9 makes a width of 8, not 7.
    QRect r;
    for (const QPoint& p : points)
        r = r.united(QRect(p, QSize(1, 1)));
    return r;
}

} // namespace

TEST(DibSection, CreateEmptyIsWhiteWithTheStandardPalette)
{
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(7, 5, 1, 24));
    // A 24-bit picture has no colour table of its own, yet it still answers with the 256-colour
    // standard palette.
    EXPECT_EQ(s.GetColourCount(), 0);
    EXPECT_EQ(s.GetLogPalette(), StandardPalette(256));
    EXPECT_TRUE(PixelsNot(s, 0xFFFFFF).empty());
    // Rows are padded to a multiple of four bytes: 7 pixels take 21 bytes, stored as 24.
    EXPECT_EQ(s.GetImageSize(), 5u * 24u);

    ASSERT_TRUE(s.CreateEmpty(7, 5, 1, 4));
    EXPECT_EQ(s.GetColourCount(), 16);
    EXPECT_EQ(s.GetLogPalette(), StandardPalette(16));
    EXPECT_TRUE(PixelsNot(s, 0xFFFFFF).empty());

    CDIBSection copy;
    CDIBSection empty;
    // Copying from an empty section is a failure, and the target stays empty.
    EXPECT_FALSE(copy.Copy(empty));
    EXPECT_TRUE(copy.Empty());
    // A failed create also drops the picture held before: s had its 4-bit picture until here and
    // is empty afterwards.
    EXPECT_FALSE(s.CreateEmpty(0, 5, 1, 8));
    EXPECT_FALSE(s.CreateEmpty(100000, 5, 1, 8));
    EXPECT_TRUE(s.Empty());
}

TEST(DibSection, SavedFilesReadTheSameInImageMagickAndLoadBack)
{
    QTemporaryDir dir;
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(6, 4, 1, 8));
    // Opposite corners get different colours, so a picture stored or read upside down or mirrored
    // would show.
    s.SetPixel(0, 0, RGB(255, 0, 0));
    s.SetPixel(5, 3, RGB(0, 0, 255));
    const std::string path = dir.filePath("eight.bmp").toStdString();
    ASSERT_TRUE(s.Save(path));
    const std::vector<uint8_t> bytes = ReadFile(path);
    // Stops the test before the header is read from a buffer too short for the 14-byte file header
    // and the 40-byte info header.
    ASSERT_GE(bytes.size(), 54u);
    // The pixels start after 14 + 40 bytes of headers and 256 palette entries of 4 bytes, which is
    // 1078. Each row of 6 pixels is padded to 8 bytes, so four rows add 32.
    EXPECT_EQ(ReadFileHeader(bytes.data()).bfOffBits, 1078u);
    EXPECT_EQ(bytes.size(), 1078u + 8 * 4);

    CDIBSection back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetBitCount(), 8);
    EXPECT_EQ(back.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(back.GetPixel(5, 3), RGB(0, 0, 255));
    EXPECT_EQ(back.GetPixel(2, 2), RGB(255, 255, 255));

    // The outside check runs only where ImageMagick is installed; the rest of the test does not
    // depend on it.
    if (HaveMagick()) {
        const QByteArray rgb = MagickRgb(QString::fromStdString(path));
        ASSERT_EQ(rgb.size(), 6 * 4 * 3);
        // The length is given because the zero bytes would otherwise end the string early.
        EXPECT_EQ(rgb.left(3), QByteArray("\xff\x00\x00", 3));
        EXPECT_EQ(rgb.right(3), QByteArray("\x00\x00\xff", 3));
        EXPECT_EQ(rgb.mid(3, 3), QByteArray("\xff\xff\xff", 3));
    }

    // An old-style 12-byte header and a file cut inside its rows fail.
    std::vector<uint8_t> old = bytes;
    // Offset 14 is the first field after the file header, the size of the info header that
    // follows.
    Put32(old.data() + 14, 12);
    WriteFile(dir.filePath("old.bmp").toStdString(), old);
    std::string why;
    EXPECT_FALSE(back.Load(dir.filePath("old.bmp").toStdString(), &why));
    EXPECT_FALSE(why.empty());
    // The picture loaded earlier is gone too: a failed load leaves the section empty, not
    // unchanged.
    EXPECT_TRUE(back.Empty());
    // Five bytes less leaves the last 8-byte row incomplete while both headers and the palette
    // stay whole.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 5);
    WriteFile(dir.filePath("cut.bmp").toStdString(), cut);
    EXPECT_FALSE(back.Load(dir.filePath("cut.bmp").toStdString()));
}

TEST(DibSection, ChangeFormatMapsOntoTheStandardPalettes)
{
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(4, 2, 1, 24));
    s.SetPixel(0, 0, RGB(250, 5, 5));     // nearest of sixteen: red
    s.SetPixel(1, 0, RGB(120, 130, 125)); // grey 128
    s.SetPixel(2, 0, RGB(0, 0, 0));
    ASSERT_TRUE(s.ChangeFormat(4, 2, 1, 4));
    EXPECT_EQ(s.GetBitCount(), 4);
    EXPECT_EQ(s.GetLogPalette(), StandardPalette(16));
    EXPECT_EQ(s.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.GetPixel(1, 0), RGB(128, 128, 128));
    EXPECT_EQ(s.GetPixel(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(s.GetPixel(3, 1), RGB(255, 255, 255));

    // Cropping from an origin into a larger 24-bit picture: white around.
    const gdi::POINT origin{1, 0};
    ASSERT_TRUE(s.ChangeFormat(5, 3, 1, 24, &origin));
    // Still the palette's grey and not 120, 130, 125: going back to 24 bits does not restore what
    // the 4-bit step rounded away.
    EXPECT_EQ(s.GetPixel(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(s.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(s.GetPixel(4, 0), RGB(255, 255, 255));
    EXPECT_EQ(s.GetPixel(0, 2), RGB(255, 255, 255));
}

TEST(DibSection, DrawingOperationsCoverTheirCornerPoints)
{
    struct Case {
        const char* name;
        int bits;
        std::function<bool(CDIBSection&)> draw;
        QRect covered; // box of the changed pixels
        int count;     // changed pixels, or -1 to skip
    };
    const COLORREF red = RGB(255, 0, 0);
    // Drawn shapes include both corner points, so 2 to 10 spans 9 pixels: the outline has 4 * 9 -
    // 4 = 32 and the filled one 81. A dot of width 5 at 6 reaches from 4 to 8. Curved shapes are
    // held to their box alone.
    const Case cases[] = {
        {"point", 24, [&](CDIBSection& s) { return s.DrawLine(5, 5, 5, 5, 1, red); }, QRect(5, 5, 1, 1), 1},
        {"line with both ends", 24, [&](CDIBSection& s) { return s.DrawLine(2, 3, 9, 3, 1, red); },
         QRect(2, 3, 8, 1), 8},
        {"reversed rectangle", 24,
         [&](CDIBSection& s) { return s.DrawRectangle(10, 10, 2, 2, 1, red, false, false); }, QRect(2, 2, 9, 9), 32},
        {"filled rectangle", 24, [&](CDIBSection& s) { return s.DrawRectangle(2, 2, 10, 10, 1, red, true, false); },
         QRect(2, 2, 9, 9), 81},
        {"rounded one column", 24, [&](CDIBSection& s) { return s.DrawRectangle(4, 2, 4, 9, 1, red, false, true); },
         QRect(4, 2, 1, 8), -1},
        {"filled ellipse", 8, [&](CDIBSection& s) { return s.DrawEllipse(1, 1, 11, 7, 1, red, true); },
         QRect(1, 1, 11, 7), -1},
        {"wide dot", 24, [&](CDIBSection& s) { return s.DrawPoint(6, 6, 5, red); }, QRect(4, 4, 5, 5), -1},
        {"empty text", 24,
         [&](CDIBSection& s) { return s.DrawText(QString(), gdi::RECT{0, 0, 12, 12}, 0, red); }, QRect(), 0},
        {"flood fill", 4, [&](CDIBSection& s) { return s.FloodFill(3, 3, red); }, QRect(0, 0, 14, 12), 14 * 12},
        {"fill rect", 1, [&](CDIBSection& s) {
             // Unlike the corner points above, the right and bottom of a RECT lie outside it: 1 to
             // 4 by 2 to 6 is 3 * 4 = 12 pixels.
             const gdi::RECT r{1, 2, 4, 6};
             return s.FillRect(&r, 0);
         }, QRect(1, 2, 3, 4), 12},
    };
    for (const Case& c : cases) {
        // A new white picture for each case, so that every pixel that is not white comes from this
        // one drawing call.
        CDIBSection s;
        ASSERT_TRUE(s.CreateEmpty(14, 12, 1, c.bits)) << c.name;
        EXPECT_TRUE(c.draw(s)) << c.name;
        const std::vector<QPoint> changed = PixelsNot(s, 0xFFFFFF);
        EXPECT_EQ(Box(changed), c.covered) << c.name;
        if (c.count >= 0) {
            EXPECT_EQ(int(changed.size()), c.count) << c.name;
        }
    }
}

TEST(DibSection, FloodFillStopsAtOtherColoursAndTextLandsInTheBox)
{
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(20, 20, 1, 24));
    ASSERT_TRUE(s.DrawRectangle(5, 5, 14, 14, 1, 0, false, false));
    // The fill starts inside the black outline and must reach its inner corner at 6, 6, leave the
    // outline itself black and not leak to 2, 2.
    ASSERT_TRUE(s.FloodFill(10, 10, RGB(0, 0, 255)));
    EXPECT_EQ(s.GetPixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(s.GetPixel(6, 6), RGB(0, 0, 255));
    EXPECT_EQ(s.GetPixel(5, 5), 0u);
    EXPECT_EQ(s.GetPixel(2, 2), RGB(255, 255, 255));
    // Filling an area with its own colour ends and changes nothing.
    ASSERT_TRUE(s.FloodFill(1, 1, RGB(255, 255, 255)));
    EXPECT_EQ(s.GetPixel(1, 1), RGB(255, 255, 255));

    CDIBSection t;
    ASSERT_TRUE(t.CreateEmpty(60, 30, 1, 8));
    QFont font("DejaVu Sans");
    // A size in pixels keeps the text height independent of the screen's resolution.
    font.setPixelSize(14);
    ASSERT_TRUE(t.DrawText("Hi", gdi::RECT{10, 5, 50, 25}, DT_SINGLELINE, 0, &font));
    const QRect inked = Box(PixelsNot(t, 0xFFFFFF));
    EXPECT_FALSE(inked.isEmpty());
    // QRect takes a width and a height, so the RECT from 10, 5 to 50, 25 becomes 40 by 20.
    EXPECT_TRUE(QRect(10, 5, 40, 20).contains(inked)) << inked.x() << "," << inked.y();
}

TEST(DibSection, DrawsPartsTransparentAndMasked)
{
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(100, 4, 1, 24));
    s.SetPixel(10, 0, RGB(1, 2, 3));
    const QPoint origin(10, 0);
    // Leaving out the first 10 of 100 columns gives a width of 90 and brings the marked pixel to
    // 0, 0.
    const QImage part = s.ToImage(&origin);
    EXPECT_EQ(part.width(), 90);
    EXPECT_EQ(part.pixel(0, 0), qRgb(1, 2, 3));

    QImage target(100, 4, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        // The inner block ends the painter before the target is read and filled again.
        QPainter p(&target);
        // With no key colour the white background is drawn as well and covers the black target.
        EXPECT_TRUE(s.DrawTransparent(p, 0, 0, kNoColour));
    }
    EXPECT_EQ(target.pixel(50, 2), qRgb(255, 255, 255));
    target.fill(Qt::black);
    {
        QPainter p(&target);
        // With white as the key, the target stays black there and only the marked pixel is copied.
        EXPECT_TRUE(s.DrawTransparent(p, 0, 0, 0xFFFFFF));
    }
    EXPECT_EQ(target.pixel(50, 2), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(10, 0), qRgb(1, 2, 3));

    QImage mask(100, 4, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage holds undefined pixels, so the mask is cleared before one pixel is set.
    mask.fill(0);
    mask.setPixel(50, 2, 1);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        // Black in the mask lets the picture through and white keeps the target, so only 50, 2
        // stays black.
        EXPECT_TRUE(s.DrawMasked(p, 0, 0, mask));
    }
    EXPECT_EQ(target.pixel(50, 2), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(51, 2), qRgb(255, 255, 255));
}

TEST(DibSection, ClipboardCarriesPictureAndPaletteAndPastesIntoTheDestinationOnly)
{
    CDIBSection s;
    ASSERT_TRUE(s.CreateEmpty(8, 8, 1, 8));
    s.SetPixel(1, 1, RGB(255, 0, 0));
    ASSERT_TRUE(s.CopyToClipboard());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(CDIBSection::ClipboardPalette().size(), 256u);
    EXPECT_EQ(CDIBSection::GetClipboardBitmapSize(), QSize(8, 8));

    QImage big(50, 50, QImage::Format_RGB32);
    // One colour that is not white, so each pixel the paste touches counts as changed.
    big.fill(qRgb(0, 128, 0));
    QApplication::clipboard()->setImage(big);
    CDIBSection target;
    ASSERT_TRUE(target.CreateEmpty(40, 40, 1, 24));
    const gdi::RECT dest{5, 5, 25, 25};
    ASSERT_TRUE(target.Paste(&dest));
    const std::vector<QPoint> changed = PixelsNot(target, 0xFFFFFF);
    // The RECT from 5 to 25 is 20 pixels each way, so exactly 400 change, although the clipboard
    // picture is larger than the whole target.
    EXPECT_EQ(Box(changed), QRect(5, 5, 20, 20));
    EXPECT_EQ(changed.size(), 400u);

    // Pasting through a key colour keeps the picture under it.
    QImage keyed(4, 4, QImage::Format_RGB32);
    keyed.fill(qRgb(255, 0, 255));
    keyed.setPixel(0, 0, qRgb(0, 0, 0));
    QApplication::clipboard()->setImage(keyed);
    // Four pixels each way, the size of the keyed picture, so pixels map one to one. It lies clear
    // of the first paste, so what shows through is still white.
    const gdi::RECT small{30, 30, 34, 34};
    ASSERT_TRUE(target.PasteTransparent(&small, RGB(255, 0, 255)));
    EXPECT_EQ(target.GetPixel(30, 30), 0u);
    EXPECT_EQ(target.GetPixel(31, 31), RGB(255, 255, 255));
}
