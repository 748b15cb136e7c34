/*
 * Converts between the program's pictures, stored blue first, and Qt images, stored red first, by
 * copying row by row and swapping the outer two bytes of each pixel. Printing uses the same
 * conversion and lets Qt stretch the result.
 */
#include "QtPicture.h"

#include "Picture.h"
#include "ViewMath.h"

#include <QPainter>
#include <QRect>

#include <cstring>

QImage ImageFromDib(const dib::Dib& picture)
{
    if (picture.Empty() || picture.Bits() != 24)
        return {};
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < picture.Height(); ++y) {
        // Both row pointers are fetched anew for each row, because rows can end in padding bytes
        // that the pixel loop does not cross.
        const uint8_t* in = picture.ViewRow(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < picture.Width(); ++x, in += 3, out += 3) {
            // Bytes 10, 20, 30 (blue, green, red) become 30, 20, 10.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}

std::optional<PackedDib> PackedDibFromImage(const QImage& source)
{
    // The size is checked before converting, so an oversized image is refused before a second copy
    // of it is made.
    if (source.isNull() || !picture::SizeAcceptable(source.width(), source.height(), nullptr))
        return std::nullopt;
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    dib::Dib d;
    if (image.isNull() || !d.Create(image.width(), image.height(), 24))
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uint8_t* out = d.ViewRow(y);
        for (int x = 0; x < image.width(); ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return picture::EncodePackedDib(d);
}

bool PrintDadc(QPainter& painter, const QRect& page, const CDADC& picture)
{
    if (!picture.Ok())
        return false;
    const PrintPlacement r = PrintRect(page.width(), page.height(), picture.Width(), picture.Height());
    if (r.width <= 0 || r.height <= 0)
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The placement is relative to the page, so the page's own corner is added.
    painter.drawImage(QRect(page.left() + r.x, page.top() + r.y, r.width, r.height), ImageFromDib(picture.Dib()));
    return true;
}
