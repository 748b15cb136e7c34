// Cursor pictures for the custom-cursor option: cursor and icon files, and
// the four built-in shapes.
#include "RecorderSettings.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace flickwell {

namespace {

// Copies an image into a 32-bit picture with the given hot spot, or returns null when the image is
// null or the picture cannot be created. The hot spot is not checked here; callers keep it inside
// the image.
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

} // namespace

std::shared_ptr<const CursorPicture> LoadCursorPicture(const std::string& file, bool isIcon)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // peek() leaves the read position alone, so the reader still starts at the file header. 22
    // bytes cover the 6-byte header and the first 16-byte entry.
    const QByteArray head = f.peek(22);
    QImageReader reader(&f, "ico");
    const QImage img = reader.read();
    if (img.isNull())
        return nullptr;
    // Icons carry no hot spot, so the middle is used: 32 x 32 gives (16, 16).
    if (isIcon)
        return FromImage(img, img.width() / 2, img.height() / 2);
    // A cursor file keeps its hot spot in the first directory entry.
    int hx = 0, hy = 0;
    if (head.size() >= 22 && uint8_t(head[2]) == 2) {
        // The values are little-endian: bytes 5 and 0 give 5. They are capped below at the last
        // column and row.
        hx = uint8_t(head[10]) | uint8_t(head[11]) << 8;
        hy = uint8_t(head[12]) | uint8_t(head[13]) << 8;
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
        // Winding fill keeps the overlap of finger and palm solid; simplified() then merges them
        // into one outline.
        path.setFillRule(Qt::WindingFill);
        // The hot spot is the fingertip: the finger spans 6s to 10s, so its middle is 8s.
        hx = int(8 * s), hy = 1;
    }
    p.setPen(QPen(shape == 1 || shape == 3 ? Qt::white : Qt::black, 1.2));
    p.setBrush(shape == 1 || shape == 3 ? Qt::black : Qt::white);
    p.drawPath(path.simplified());
    // Painting must be finished before the pixels are copied.
    p.end();
    return FromImage(img, hx, hy);
}

} // namespace flickwell
