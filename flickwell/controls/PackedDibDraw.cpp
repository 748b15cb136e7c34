// The Qt side of CDib: conversion to and from Qt images, drawing, and
// reading picture files other than plain ".bmp" (icons, newer headers).
#include "DibImage.h"
#include "PackedDib.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <array>

namespace controls {

namespace {

// Extensions read by the icon and ".bmp" readers rather than the loader hook.
bool IsBitmapExtension(const std::string& path)
{
    // The search starts at index 1, so a dot in first place does not count: ".bmp" alone answers
    // false, while "./a.bmp" finds the dot before its extension.
    const size_t dot = path.find('.', 1);
    if (path.empty() || dot == std::string::npos)
        return false;
    const QString ext = QString::fromStdString(path.substr(dot));
    // The last dot decides for names with several: "a.v2.BMP" gives ".BMP", which matches because
    // case is ignored.
    const QString last = QString::fromStdString(path.substr(path.rfind('.')));
    for (const char* known : {".ico", ".bmp", ".dib"})
        if (last.compare(QLatin1String(known), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// A null image is the failure signal that the three drawing methods test for. The header goes
// through CheckInfoHeader again because the layout it returns tells where the colour masks are.
QImage CDib::CreateBitmap() const
{
    if (block_.empty())
        return {};
    const BITMAPINFOHEADER h = GetInfoHeader();
    const LayoutResult r = CheckInfoHeader(h);
    if (!r.layout)
        return {};
    // The masks lie behind both headers and the colour table, at 4 bytes an entry. Without a table
    // that is byte 14 + 40 = 54 of the block.
    const uint8_t* masks =
        r.layout->maskBytes ? block_.data() + kFileHeaderSize + kInfoHeaderSize + r.layout->colourEntries * 4 : nullptr;
    return DecodeToImage(h, GetColourTable(), masks, GetBits());
}

bool CDib::FromBitmap(const QImage& image, int bitCount)
{
    // The old picture goes before the new one is checked, so a refusal below leaves this object
    // empty.
    Free();
    if (image.isNull()) {
        error_ = "There is no picture.";
        return false;
    }
    const int bits = (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                      bitCount == 32)
                         ? bitCount
                         : ImageDepth(image);
    std::vector<RGBQUAD> table;
    std::vector<uint8_t> rows;
    if (!EncodeImage(image, bits, table, rows)) {
        error_ = "The picture is too large.";
        return false;
    }
    BITMAPINFOHEADER h;
    h.biWidth = image.width();
    // A positive height declares bottom-up rows, so the rows from EncodeImage have to be in that
    // order.
    h.biHeight = image.height();
    h.biBitCount = uint16_t(bits);
    return Build(h, table.data(), uint32_t(table.size()), rows.data());
}

bool CDib::Draw(QPainter& dc, int x, int y) const
{
    // The block is decoded anew on each call; nothing is cached between paints.
    const QImage image = CreateBitmap();
    if (image.isNull())
        return false;
    dc.drawImage(x, y, image);
    return true;
}

bool CDib::StretchDraw(QPainter& dc, int x, int y, int cx, int cy) const
{
    const QImage image = CreateBitmap();
    if (image.isNull())
        return false;
    dc.drawImage(QRect(x, y, cx, cy), image);
    return true;
}

bool CDib::DrawTransparent(QPainter& dc, int x, int y, int cx, int cy, COLORREF transparent) const
{
    QImage image = CreateBitmap();
    if (image.isNull())
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the key is rebuilt channel
    // by channel: 0x0000FF becomes 0xFFFF0000. The comparison below masks the alpha byte out.
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    if (transparent != kNoColour)
        for (int row = 0; row < image.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < image.width(); ++col)
                if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[col] = 0;
        }
    // Matching pixels were cleared before this scaling, so the key is compared with the picture's
    // own colours and not with blended ones.
    dc.drawImage(QRect(x, y, cx, cy), image);
    return true;
}

bool CDib::FromIcon(const std::string& path, COLORREF* transparent, QImage& out)
{
    // Each early false leaves out untouched, so ReadFromFile still sees a null picture and goes on
    // to the ".bmp" reader.
    if (path.empty())
        return false;
    QImageReader reader(QString::fromStdString(path), "ico");
    if (!reader.canRead())
        return false;
    const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull())
        return false;
    static constexpr std::array<COLORREF, 16> kStandard = {
        0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF, 0x008080, 0x00FFFF,
        0x008000, 0x00FF00, 0x808000, 0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF};
    std::array<int, 16> counts{};
    bool anyTransparent = false;
    // Only the top-left 32 by 32 pixels are used. A smaller icon, say 16 by 16, leaves the rest of
    // the square uncovered, which counts as transparent.
    const int w = std::min(icon.width(), 32), h = std::min(icon.height(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (x >= w || y >= h) {
                anyTransparent = true;
                continue;
            }
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) < 128) {
                anyTransparent = true;
                continue;
            }
            const COLORREF c = RGB(qRed(p), qGreen(p), qBlue(p));
            // Only exact matches count, since the aim is to find a standard colour that the
            // visible pixels do not use.
            for (size_t i = 0; i < kStandard.size(); ++i)
                if (kStandard[i] == c)
                    ++counts[i];
        }
    int chosen = -1;
    if (anyTransparent) {
        // The first unused colour after black wins: an icon of pure black and white gets index 2,
        // 0x808080. If all fifteen are in use, the least frequent of the sixteen is taken, and
        // visible pixels of that colour will then match the key as well.
        for (size_t i = 1; i < counts.size() && chosen < 0; ++i)
            if (counts[i] == 0)
                chosen = int(i);
        if (chosen < 0) {
            chosen = 0;
            for (size_t i = 1; i < counts.size(); ++i)
                if (counts[i] < counts[size_t(chosen)])
                    chosen = int(i);
        }
    }
    const COLORREF background = chosen >= 0 ? kStandard[size_t(chosen)] : 0;
    // The caller's value is written only when something is transparent, so for a fully opaque icon
    // it keeps what it held before.
    if (chosen >= 0 && transparent)
        *transparent = background;
    out = QImage(32, 32, QImage::Format_RGB32);
    // Filling first and painting the icon over it leaves the chosen colour wherever the icon is
    // clear, so one key colour can stand in for the lost alpha channel.
    out.fill(qRgb(GetRValue(background), GetGValue(background), GetBValue(background)));
    QPainter p(&out);
    p.drawImage(0, 0, icon);
    return true;
}

bool CDib::ReadFromFile(const std::string& path, COLORREF* transparent, uint32_t value)
{
    Free();
    QImage picture;
    // The hook's return value is ignored; what counts is whether it filled the picture.
    if (loader_ && !IsBitmapExtension(path))
        loader_(path, transparent, value, picture);
    if (picture.isNull())
        FromIcon(path, transparent, picture);
    // A depth of 32 is stored as 24 bits, which drops alpha but keeps the colours exact, so the
    // reported key still matches.
    if (!picture.isNull())
        return FromBitmap(picture, ImageDepth(picture) == 32 ? 24 : ImageDepth(picture));

    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = "The file could not be opened.";
        return false;
    }
    const qint64 length = file.size();
    // The size is tested before reading, so an oversized file is never loaded. Zero and negative
    // lengths are caught before the cast to unsigned.
    if (length <= 0 || uint64_t(length) > kMaxPictureBytes + 2048) {
        error_ = length <= 0 ? "The file is empty." : "The picture is too large.";
        return false;
    }
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length) {
        error_ = "The file could not be read.";
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (ReadBmpBytes(data, size_t(bytes.size())))
        return true;
    // Bitmaps with the newer, longer headers are read through Qt and kept in
    // the plain layout the rest of the program expects.
    if (bytes.size() >= 18 && Get16(data) == kBitmapType && Get32(data + kFileHeaderSize) > kInfoHeaderSize) {
        // The 18 bytes required above cover the 14-byte file header and the 4-byte size field
        // after it. Unlike the hook and icon path, this one keeps 32 bits when the image has an
        // alpha channel.
        QImage other;
        if (other.loadFromData(bytes, "BMP") && other.width() <= kMaxPictureSide && other.height() <= kMaxPictureSide)
            return FromBitmap(other, ImageDepth(other) == 32 && !other.hasAlphaChannel() ? 24 : ImageDepth(other));
    }
    return false;
}

} // namespace controls
