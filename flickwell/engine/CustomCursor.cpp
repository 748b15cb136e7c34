// Cursor pictures for the custom-cursor option: cursor and icon files, and
// the four built-in shapes.
#include "RecorderSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <string_view>

namespace flickwell {

namespace {

std::shared_ptr<CursorPicture> FromImage(const QImage& source, int hotX, int hotY)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    auto c = std::make_shared<CursorPicture>();
    if (img.isNull() || !c->picture.Create(img.width(), img.height(), 32))
        return nullptr;
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(c->picture.ViewRow(y), img.constScanLine(y), size_t(img.width()) * 4);
    c->hotX = hotX;
    c->hotY = hotY;
    return c;
}

// Cursor and icon pictures are at most 256 pixels a side; a file of many
// large entries stays well under this.
constexpr qint64 kMaxCursorFile = 4 << 20;
constexpr uint32_t kMaxSide = 256;

uint32_t Le16(std::string_view d, size_t at)
{
    return uint8_t(d[at]) | uint32_t(uint8_t(d[at + 1])) << 8;
}

uint32_t Le32(std::string_view d, size_t at)
{
    return Le16(d, at) | Le16(d, at + 2) << 16;
}

uint32_t Be32(std::string_view d, size_t at)
{
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint8_t(d[at + 3]);
}

// A PNG entry: every chunk lies inside the entry (the decoder allocates a
// chunk's declared length before reading it), the picture is cursor-sized
// and the entry ends with its end chunk.
bool PngEntryFits(std::string_view png)
{
    if (png.size() < 8 || png.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8))
        return false;
    size_t at = 8;
    bool first = true;
    while (png.size() - at >= 12) {
        const uint32_t length = Be32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        if (length > png.size() - at - 12)
            return false;
        if (first) {
            if (type != "IHDR" || length != 13)
                return false;
            const uint32_t w = Be32(png, at + 8), h = Be32(png, at + 12);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
                return false;
            first = false;
        }
        if (type == "IEND")
            return true;
        at += 12 + size_t(length);
    }
    return false;
}

// A bitmap entry: its header declares a cursor-sized picture (twice as high
// for the mask) with a colour table it can hold.
bool BitmapEntryFits(std::string_view bmp)
{
    if (bmp.size() < 40 || Le32(bmp, 0) < 40)
        return false;
    const auto w = int32_t(Le32(bmp, 4)), h = int32_t(Le32(bmp, 8));
    const uint32_t bits = Le16(bmp, 14), colours = Le32(bmp, 32);
    return w > 0 && uint32_t(w) <= kMaxSide && h != 0 && uint32_t(h < 0 ? -int64_t(h) : h) <= 2 * kMaxSide &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) && colours <= 256;
}

} // namespace

bool CursorFileFits(std::string_view file)
{
    if (file.size() < 6 || Le16(file, 0) != 0 || (Le16(file, 2) != 1 && Le16(file, 2) != 2))
        return false;
    const uint32_t count = Le16(file, 4);
    if (count == 0 || file.size() < 6 + size_t(count) * 16)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 16;
        const uint32_t size = Le32(file, entry + 8), offset = Le32(file, entry + 12);
        if (offset > file.size() || size > file.size() - offset)
            return false;
        const std::string_view data = file.substr(offset, size);
        if (!(data.substr(0, 4) == "\x89PNG" ? PngEntryFits(data) : BitmapEntryFits(data)))
            return false;
    }
    return true;
}

std::shared_ptr<const CursorPicture> LoadCursorPicture(const std::string& file, bool isIcon)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxCursorFile)
        return nullptr;
    QByteArray bytes = f.read(kMaxCursorFile);
    const std::string_view head(bytes.constData(), size_t(bytes.size()));
    // Checked before the decoder sees it: its sizes come from the file.
    if (!CursorFileFits(head))
        return nullptr;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage img = reader.read();
    if (img.isNull())
        return nullptr;
    if (isIcon)
        return FromImage(img, img.width() / 2, img.height() / 2);
    // A cursor file keeps its hot spot in the first directory entry.
    int hx = 0, hy = 0;
    if (Le16(head, 2) == 2) {
        hx = int(Le16(head, 10));
        hy = int(Le16(head, 12));
    }
    return FromImage(img, std::min(hx, img.width() - 1), std::min(hy, img.height() - 1));
}

std::shared_ptr<const CursorPicture> BuiltInCursor(int shape)
{
    if (shape < 0 || shape > 3)
        return nullptr;
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    int hx = 0, hy = 0;
    if (shape <= 1) { // arrows, the second one larger
        const double s = shape == 0 ? 1.0 : 1.4;
        path.moveTo(1, 1);
        path.lineTo(1, 1 + 16 * s);
        path.lineTo(1 + 4.5 * s, 1 + 12 * s);
        path.lineTo(1 + 7.5 * s, 1 + 18.5 * s);
        path.lineTo(1 + 10 * s, 1 + 17.5 * s);
        path.lineTo(1 + 7 * s, 1 + 11 * s);
        path.lineTo(1 + 12 * s, 1 + 11 * s);
        path.closeSubpath();
        hx = 1, hy = 1;
    } else { // pointing hands
        const double s = shape == 2 ? 1.0 : 1.3;
        path.addRoundedRect(QRectF(6 * s, 1, 4 * s, 14 * s), 2, 2);
        path.addRoundedRect(QRectF(3 * s, 10 * s, 16 * s, 12 * s), 4, 4);
        path.setFillRule(Qt::WindingFill);
        hx = int(8 * s), hy = 1;
    }
    p.setPen(QPen(shape == 1 || shape == 3 ? Qt::white : Qt::black, 1.2));
    p.setBrush(shape == 1 || shape == 3 ? Qt::black : Qt::white);
    p.drawPath(path.simplified());
    p.end();
    return FromImage(img, hx, hy);
}

} // namespace flickwell
