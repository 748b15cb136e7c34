// The Qt side of CDIBSection: the picture drawn on the screen (plain,
// stretched, through a transparent colour or a mask), text drawn into it,
// and pictures exchanged with other programs through the system clipboard.
#include "DibImage.h"
#include "DibSection.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace controls {

namespace {

// The palette that travels beside a copied picture: 4 bytes (red, green,
// blue, flags) per entry.
constexpr const char* kPaletteMime = "application/x-flickwell-palette";

// The two layouts are mirrored: a COLORREF keeps red in its lowest byte, a QRgb keeps blue there
// and has alpha on top, set to 255 by qRgb. RGB(255, 0, 0), which is 0x0000FF, becomes 0xFFFF0000.
QRgb QtColour(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Clips a part (origin, size) to the picture as the section's Draw does.
QRect PartOf(int width, int height, const QPoint* origin, const QSize* size)
{
    const QPoint o = origin ? *origin : QPoint(0, 0);
    QSize s = size ? *size : QSize(width, height);
    // The edge is tested with origin plus size: in a picture 100 wide, origin 80 and width 50
    // reach 130, so the width is cut to 20. An origin at or past the right edge leaves a width of
    // zero or less, an empty rectangle that ToImage answers with a null image.
    if (o.x() + s.width() >= width)
        s.setWidth(width - o.x());
    if (o.y() + s.height() >= height)
        s.setHeight(height - o.y());
    return QRect(o, s);
}

} // namespace

// Decodes the whole picture even when a part is asked for, then cuts the part out of the result.
// Nothing is cached, so each draw pays for a full decode. A null image stands for an empty picture
// or an empty part, and the callers that test it report false.
QImage CDIBSection::ToImage(const QPoint* origin, const QSize* size) const
{
    if (Empty())
        return {};
    const QImage whole = DecodeToImage(header_, TableVector(), nullptr, pixels_.Bits8());
    if (!origin && !size)
        return whole;
    const QRect part = PartOf(GetWidth(), GetHeight(), origin, size);
    return part.isEmpty() ? QImage() : whole.copy(part);
}

bool CDIBSection::Draw(QPainter& dc, const QPoint& dest, const QPoint* origin, const QSize* size) const
{
    const QImage image = ToImage(origin, size);
    if (image.isNull())
        return false;
    dc.drawImage(dest, image);
    return true;
}

// The painter does the scaling to cx by cy, so its render hints decide whether the result is
// smoothed.
bool CDIBSection::StretchDraw(QPainter& dc, int x, int y, int cx, int cy) const
{
    const QImage image = ToImage();
    if (image.isNull())
        return false;
    dc.drawImage(QRect(x, y, cx, cy), image);
    return true;
}

// Gives pixels of the key colour alpha 0, so that a painter in its normal composition mode leaves
// the target untouched there. With kNoColour nothing is keyed and the plain image comes back.
QImage CDIBSection::KeyedImage(COLORREF transparent, const QPoint* origin, const QSize* size) const
{
    QImage image = ToImage(origin, size);
    if (image.isNull() || transparent == kNoColour)
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides because just the colour has to match. The match is exact:
    // a pixel one step away in a single channel is still drawn.
    const QRgb key = QtColour(transparent) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return image;
}

bool CDIBSection::DrawTransparent(QPainter& dc, int x, int y, COLORREF transparent, const QPoint* origin,
                                  const QSize* size) const
{
    const QImage image = KeyedImage(transparent, origin, size);
    if (image.isNull())
        return false;
    dc.drawImage(QPoint(x, y), image);
    return true;
}

// The keying is done at the picture's own size, before the painter scales. The other order would
// compare colours that smooth scaling may already have blended with their neighbours.
bool CDIBSection::StretchDrawTransparent(QPainter& dc, int x, int y, int cx, int cy, COLORREF transparent) const
{
    const QImage image = KeyedImage(transparent, nullptr, nullptr);
    if (image.isNull())
        return false;
    dc.drawImage(QRect(x, y, cx, cy), image);
    return true;
}

bool CDIBSection::DrawMasked(QPainter& dc, int x, int y, const QImage& mask, const QPoint* origin,
                             const QSize* size) const
{
    if (Empty() || mask.isNull())
        return false;
    // ToImage clips the same way but returns no position, so the part is worked out again here to
    // find the mask offset. With origin (10, 5), pixel (0, 0) of the cut image asks for mask pixel
    // (10, 5). Where the mask is too small to have an answer, the pixel is left out as if it were
    // masked.
    const QRect part = PartOf(GetWidth(), GetHeight(), origin, size);
    QImage image = ToImage(origin, size);
    if (image.isNull())
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QImage bits = mask.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            const QPoint m(part.x() + col, part.y() + row);
            // A set mask bit is white in the converted mask: leave the target.
            if (!bits.valid(m) || (bits.pixel(m) & 0xFFFFFF) == 0xFFFFFF)
                line[col] = 0;
        }
    }
    dc.drawImage(QPoint(x, y), image);
    return true;
}

// Works on the whole picture, so picture and mask share coordinates and no offset is needed. The
// mask is applied before scaling and therefore has to match the picture's size, not cx by cy.
bool CDIBSection::StretchDrawMasked(QPainter& dc, int x, int y, int cx, int cy, const QImage& mask) const
{
    if (Empty() || mask.isNull())
        return false;
    QImage image = ToImage().convertToFormat(QImage::Format_ARGB32);
    const QImage bits = mask.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col)
            if (!bits.valid(col, row) || (bits.pixel(col, row) & 0xFFFFFF) == 0xFFFFFF)
                line[col] = 0;
    }
    dc.drawImage(QRect(x, y, cx, cy), image);
    return true;
}

bool CDIBSection::DrawText(const QString& text, const gdi::RECT& rect, unsigned format, COLORREF colour,
                           const QFont* font)
{
    if (text.isEmpty())
        return true;
    if (Empty())
        return false;
    // The corners may come in either order. A gdi::RECT leaves out its right and bottom edges,
    // while a QRect made from two points includes both, hence the - 1: left 10 and right 20 cover
    // columns 10 to 19.
    const QRect box = QRect(QPoint(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom)),
                            QPoint(std::max(rect.left, rect.right) - 1, std::max(rect.top, rect.bottom) - 1));
    if (colour == 0xFF000000) {
        const QColor c = QApplication::palette().color(QPalette::WindowText);
        colour = RGB(c.red(), c.green(), c.blue());
    }
    int flags = 0;
    // Centring wins when DT_CENTER and DT_RIGHT are both given, and left is what remains when
    // neither is.
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical placement counts for single-line text alone; without DT_SINGLELINE the flags
    // DT_VCENTER and DT_BOTTOM are ignored and the text starts at the top of the box.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // The sense is reversed between the two flag sets: unless DT_NOPREFIX is given, an ampersand
    // is not printed but underlines the character after it.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    QFont f = font ? *font : QApplication::font();
    // Hard edges: the text lands on a palette picture as plain pixels.
    f.setStyleStrategy(QFont::NoAntialias);

    // The text is drawn over the whole picture as a coverage mask, then set
    // into the rows in the colour; clipped to the box unless DT_NOCLIP.
    QImage coverage(GetWidth(), GetHeight(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    QRect drawn;
    {
        // The painter lives in this inner block so that it has finished with the image before the
        // rows are read below. drawText stores the bounding rectangle of the text in `drawn`, and
        // a height of zero means there was nothing to lay out.
        QPainter p(&coverage);
        p.setFont(f);
        p.setPen(Qt::black);
        if (!(format & DT_NOCLIP))
            p.setClipRect(box);
        p.drawText(box, flags, text, &drawn);
    }
    if (drawn.height() <= 0)
        return false;
    // Leaves before the memory context is opened, so a measuring call does not change the picture.
    if (format & DT_CALCRECT)
        return true;
    gdi::DC* dc = GetMemoryDC();
    if (!dc)
        return false;
    dib::Dib& pic = dc->Picture();
    for (int y = 0; y < pic.Height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        uint8_t* row = pic.ViewRow(y);
        // The black of the pen is not used: alpha of at least 128 marks a covered pixel, which
        // then gets the requested colour. The bytes go in as blue, green, red, the order of a
        // 24-bit row.
        for (int x = 0; x < pic.Width(); ++x)
            if (qAlpha(src[x]) >= 128) {
                row[3 * x] = uint8_t(GetBValue(colour));
                row[3 * x + 1] = uint8_t(GetGValue(colour));
                row[3 * x + 2] = uint8_t(GetRValue(colour));
            }
    }
    // The release writes the drawing back. Without it, a picture that is not 24-bit would have the
    // text in its temporary copy and not in its own pixels.
    ReleaseMemoryDC();
    return true;
}

QImage CDIBSection::ClipboardImage()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return {};
    return image;
}

std::vector<PALETTEENTRY> CDIBSection::ClipboardPalette()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kPaletteMime))
        return {};
    const QByteArray bytes = data->data(kPaletteMime);
    // Accepts whole entries only, 256 at most: 64 bytes give 16 colours, while 63 or 1028 bytes
    // give no palette. The bytes may come from another program, so their length has to be checked
    // before they are indexed.
    if (bytes.isEmpty() || bytes.size() % 4 || bytes.size() > 256 * 4)
        return {};
    std::vector<PALETTEENTRY> palette(size_t(bytes.size() / 4));
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {uint8_t(bytes[qsizetype(4 * i)]), uint8_t(bytes[qsizetype(4 * i + 1)]),
                      uint8_t(bytes[qsizetype(4 * i + 2)]), 0};
    return palette;
}

// Looks at the offered formats without fetching the picture. It can therefore answer true where
// ClipboardImage still returns null, for instance for a picture over the size limit.
bool CDIBSection::IsClipboardBitmapAvailable()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

QSize CDIBSection::GetClipboardBitmapSize()
{
    const QImage image = ClipboardImage();
    return image.isNull() ? QSize(0, 0) : image.size();
}

bool CDIBSection::Paste(const gdi::RECT* dest, bool usePalette)
{
    if (!IsClipboardBitmapAvailable())
        return false;
    return PasteFromClipboard(dest, usePalette);
}

// Copies the clipboard picture one to one from the top-left corner of `dest`; `dest` clips it but
// does not stretch it.
bool CDIBSection::PasteFromClipboard(const gdi::RECT* dest, bool usePalette)
{
    const QImage image = ClipboardImage();
    if (image.isNull() || Empty())
        return false;
    const gdi::RECT d = dest ? *dest : gdi::RECT{0, 0, GetWidth(), GetHeight()};
    // The palette has to be in place before the context is opened, since the release maps the
    // drawn pixels onto the picture's colours.
    if (usePalette)
        if (const std::vector<PALETTEENTRY> palette = ClipboardPalette(); !palette.empty())
            SetPalette(palette);
    gdi::DC* dc = GetMemoryDC();
    if (!dc)
        return false;
    dib::Dib& pic = dc->Picture();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The rectangle may hang over the picture's edges. With left -10, right 100, a clipboard image
    // 80 wide and a picture 200 wide, x runs from 0 up to 70 and reading starts at source column
    // 10.
    const int x0 = std::max({d.left, 0}), y0 = std::max({d.top, 0});
    const int x1 = std::min({d.right, pic.Width(), d.left + rgb.width()});
    const int y1 = std::min({d.bottom, pic.Height(), d.top + rgb.height()});
    for (int y = y0; y < y1; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y - d.top));
        uint8_t* row = pic.ViewRow(y);
        for (int x = x0; x < x1; ++x) {
            const QRgb c = src[x - d.left];
            row[3 * x] = uint8_t(qBlue(c));
            row[3 * x + 1] = uint8_t(qGreen(c));
            row[3 * x + 2] = uint8_t(qRed(c));
        }
    }
    ReleaseMemoryDC();
    return true;
}

// Pastes into a temporary section with the size of `dest` and this picture's depth and colours,
// then copies over the pixels that differ from the transparent colour.
bool CDIBSection::PasteTransparent(const gdi::RECT* dest, COLORREF transparent, bool usePalette)
{
    if (Empty())
        return false;
    const gdi::RECT d = dest ? *dest : gdi::RECT{0, 0, GetWidth(), GetHeight()};
    CDIBSection temp;
    const std::vector<PALETTEENTRY> palette = palette_;
    if (!temp.CreateEmpty(d.right - d.left, d.bottom - d.top, 1, GetBitCount(), nullptr,
                          palette.empty() ? nullptr : &palette))
        return false;
    temp.SetColorTable(colourCount_, table_.data());
    temp.CreatePaletteFromColorTable();
    // The fill has to precede the paste, which covers no more than the clipboard picture's own
    // extent; the rest of the temporary picture keeps the fill.
    temp.Fill(transparent);
    if (!temp.Paste(nullptr, usePalette))
        return false;
    // The paste may have given the temporary picture the clipboard's colours. They are taken over
    // before the context opens, so that the pixels copied below are mapped onto the same table on
    // release.
    if (usePalette && colourCount_) {
        SetColorTable(temp.colourCount_, temp.table_.data());
        CreatePaletteFromColorTable();
    }
    gdi::DC* dc = GetMemoryDC();
    if (!dc)
        return false;
    dib::Dib& pic = dc->Picture();
    const QImage part = temp.ToImage();
    const QRgb key = QtColour(transparent) & 0xFFFFFF;
    for (int y = 0; y < part.height(); ++y) {
        // `dest` may begin above or left of the picture: with top -3 the first three rows of the
        // part are passed over and the fourth lands on row 0.
        const int ty = d.top + y;
        if (ty < 0 || ty >= pic.Height())
            continue;
        const auto* src = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        uint8_t* row = pic.ViewRow(ty);
        for (int x = 0; x < part.width(); ++x) {
            const int tx = d.left + x;
            if (tx < 0 || tx >= pic.Width() || (transparent != kNoColour && (src[x] & 0xFFFFFF) == key))
                continue;
            row[3 * tx] = uint8_t(qBlue(src[x]));
            row[3 * tx + 1] = uint8_t(qGreen(src[x]));
            row[3 * tx + 2] = uint8_t(qRed(src[x]));
        }
    }
    ReleaseMemoryDC();
    return true;
}

bool CDIBSection::CopyToClipboard(const gdi::RECT* source) const
{
    if (Empty())
        return false;
    const gdi::RECT s = source ? *source : gdi::RECT{0, 0, GetWidth(), GetHeight()};
    const QPoint origin(s.left, s.top);
    const QSize size(s.right - s.left, s.bottom - s.top);
    const QImage image = ToImage(&origin, &size);
    if (image.isNull())
        return false;
    auto* data = new QMimeData;
    // Pictures without a colour table travel alone. The bytes follow the layout ClipboardPalette
    // reads back: 16 colours make 64 bytes, the fourth of each entry being 0.
    if (colourCount_ && !palette_.empty()) {
        QByteArray bytes;
        for (const PALETTEENTRY& e : palette_)
            bytes.append(char(e.peRed)).append(char(e.peGreen)).append(char(e.peBlue)).append(char(0));
        data->setData(kPaletteMime, bytes);
    }
    data->setImageData(image);
    // The clipboard takes ownership of `data`, so it must not be deleted here. It is allocated
    // after the last early return, which leaves no path on which it would leak.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

} // namespace controls
