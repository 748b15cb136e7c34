// The library item's icon and its offers to the clipboard: where the item
// meets Qt's pictures and data transfer.
#include "CatalogueOb.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>

namespace controls {

namespace {

// The predefined clipboard formats a block may have come under that this
// desktop knows by another name.
struct PredefinedFormat {
    uint32_t id;
    const char* mime;
};
constexpr PredefinedFormat kPredefined[] = {
    {1, "text/plain"}, // text
};

// Null means the number has no counterpart here, and PutOnClipboard then declines to offer the
// block.
const char* MimeOf(uint32_t id)
{
    for (const PredefinedFormat& f : kPredefined)
        if (f.id == id)
            return f.mime;
    return nullptr;
}

// A mask picture as an image of `size`: true where opaque.
QImage MaskImage(const CDib& mask, const QSize& size)
{
    // The default scaling ignores proportions and doesn't blend, so a black-and-white mask stays
    // black and white. The 32-bit format lets Compose read its rows as QRgb.
    return mask.CreateBitmap().scaled(size).convertToFormat(QImage::Format_RGB32);
}

// The mask must cover the colour image and be in a 32-bit format, since its rows are read as QRgb
// at the same x and y. Grey 128 and above clears the pixel; anything darker keeps the colour.
QImage Compose(const QImage& colour, const QImage& mask)
{
    QImage out = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qGray(m[x]) >= 128)
                row[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}

} // namespace

QImage CCatalogueOb::CreateIcon() const
{
    if (!colour_ || !mask_)
        return {};
    const QImage colour = colour_->CreateBitmap();
    if (colour.isNull())
        return {};
    QImage mask(colour.size(), QImage::Format_RGB32);
    // White means see-through, so any area the mask picture doesn't paint drops out of the icon.
    mask.fill(Qt::white);
    {
        // The inner scope ends the painter before Compose reads the mask's pixels.
        QPainter p(&mask);
        mask_->Draw(p, 0, 0);
    }
    return Compose(colour, mask);
}

void CCatalogueOb::SetIcon(const QImage& icon)
{
    if (icon.isNull()) {
        SetPictures(nullptr, nullptr);
        return;
    }
    // This format keeps colours unmultiplied by alpha, so a half-transparent pure red is still
    // read as pure red.
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    QImage colour(argb.size(), QImage::Format_RGB32);
    QImage mask(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The stored mask has one bit per pixel, so alpha is cut at the middle: 127 becomes
            // see-through and 128 fully opaque. See-through pixels are also made black in the
            // colour picture.
            const bool opaque = qAlpha(in[x]) >= 128;
            c[x] = opaque ? qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x])) : qRgb(0, 0, 0);
            m[x] = opaque ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    SetIconBitmaps(colour, &mask);
}

void CCatalogueOb::SetIconBitmaps(const QImage& colour, const QImage* mask)
{
    // The old pictures go first and the new ones are set together at the end. A failed conversion
    // therefore leaves the item without an icon, never with a colour picture that lacks its mask.
    SetPictures(nullptr, nullptr);
    auto c = std::make_unique<CDib>();
    if (!c->FromBitmap(colour.convertToFormat(QImage::Format_RGB32), 24))
        return;
    // Declared outside the branch because mask may point to it until the conversion below is done.
    QImage opaque;
    if (!mask) {
        opaque = QImage(colour.size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        mask = &opaque;
    }
    auto m = std::make_unique<CDib>();
    if (!m->FromBitmap(mask->convertToFormat(QImage::Format_RGB32), 1))
        return;
    SetPictures(std::move(c), std::move(m));
}

void CCatalogueOb::SetIconFromImage(const QImage& picture, const QImage* mask, int size)
{
    // A null picture or a size below 1 leaves the present icon as it is.
    if (picture.isNull() || size <= 0)
        return;
    QImage colour(size, size, QImage::Format_RGB32);
    colour.fill(Qt::black);
    QPainter p(&colour);
    // One side being too large is enough: for size 32, a 40 by 10 picture is stretched to 32 by
    // 32. No mask is passed on from here, so the result is opaque all over.
    if (picture.width() > size || picture.height() > size) {
        // Proportions are not kept: the whole square shows the picture.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, size, size), picture);
        p.end();
        SetIconBitmaps(colour, nullptr);
        return;
    }
    // The leftover space is halved and rounded down: a 16-pixel picture in a 32-pixel square
    // starts at 8, a 17-pixel one at 7.
    const QRect at((size - picture.width()) >> 1, (size - picture.height()) >> 1, picture.width(), picture.height());
    p.drawImage(at.topLeft(), picture);
    p.end();
    QImage m(size, size, QImage::Format_RGB32);
    m.fill(Qt::white);
    QPainter pm(&m);
    // Only the picture's own area becomes opaque, and the border around it stays white. A mask of
    // the same size as the picture then refines that area; one of another size is ignored.
    pm.fillRect(at, Qt::black);
    if (mask && mask->size() == picture.size())
        pm.drawImage(at.topLeft(), *mask);
    pm.end();
    SetIconBitmaps(colour, &m);
}

void CCatalogueOb::DrawTransparent(QPainter& dc, int x, int y, int size) const
{
    if (!colour_ || !mask_ || size <= 0)
        return;
    const QImage colour = colour_->CreateBitmap().scaled(size, size);
    if (colour.isNull())
        return;
    // The mask is scaled to the already scaled colour picture, so Compose finds a mask pixel for
    // each colour pixel even if the stored sizes differ.
    dc.drawImage(x, y, Compose(colour, MaskImage(*mask_, colour.size())));
}

void CCatalogueOb::CopyToClipboard(QMimeData& data) const
{
    const std::vector<uint8_t> stream = ToStream();
    if (!stream.empty())
        data.setData(kClipboardFormat, QByteArray(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size())));
}

bool CCatalogueOb::PutOnClipboard(QMimeData& data, int index) const
{
    if (index < 0 || size_t(index) >= blocks_.size())
        return false;
    const Block& b = blocks_[size_t(index)];
    // The whole item is what goes under its own format.
    if (b.name == kClipboardFormat)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(b.bytes.data());
    // Only a block without a registered name is identified by its number, so a named block that
    // happens to carry the number 8 is offered as raw bytes under its name.
    if (b.name.empty() && b.id == kPackedBitmapId) {
        // A packed bitmap reaches other programs as a picture; the block came
        // from a file or another program, so it is checked first.
        CDib dib;
        if (!dib.FromPackedDIB(b.bytes.data(), b.bytes.size()))
            return false;
        const QImage picture = dib.CreateBitmap();
        if (picture.isNull())
            return false;
        data.setImageData(picture);
        return true;
    }
    QString format = QString::fromStdString(b.name);
    // The name decides if there is one. Otherwise the number is translated, so an unnamed block
    // with number 1 goes out as "text/plain", and an unknown number returns false with nothing
    // added to data.
    if (format.isEmpty()) {
        const char* mime = MimeOf(b.id);
        if (!mime)
            return false;
        format = mime;
    }
    data.setData(format, QByteArray(bytes, qsizetype(b.bytes.size())));
    return true;
}

void CCatalogueOb::PutAllOnClipboard(QMimeData& data) const
{
    // Blocks that can't be offered are skipped without stopping the rest. If two blocks share a
    // format, the later one replaces the earlier in the data.
    for (size_t i = 0; i < blocks_.size(); ++i)
        PutOnClipboard(data, int(i));
}

} // namespace controls
