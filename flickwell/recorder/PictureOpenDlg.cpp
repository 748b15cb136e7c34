/*
 * Decodes picture files for two uses: a shape's picture with one see-through colour, and the
 * preview beside the file list. Both go through LoadImage, so they share the same size limit and
 * failure test. In the dialog, each change of selection loads a file into the pane's CKitPreview
 * and asks for a repaint, which draws whatever that reader last accepted. OpenPictureDialog only
 * yields a path; ReadPictureFile is the separate step that turns a path into a CDib.
 */
#include "PictureOpenDlg.h"

#include "GifTransparency.h"
#include "PictureLimit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <fstream>
#include <optional>

namespace flickwell {

namespace {

QImage LoadImage(const std::string& path, std::string& error)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // without the memory for it being spent. A format that does not tell its size in advance gives
    // an invalid QSize and goes straight to reading.
    if (size.isValid() && !dib::PictureWithinLimit(size.width(), size.height())) {
        error = "The picture is too large: " + dib::PictureLimitText(size.width(), size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        error = "Unable to open the image file";
    return image;
}

} // namespace

bool ReadPictureFile(const std::string& path, controls::CDib& picture, uint32_t& transparent, std::string& error)
{
    // 0xFFFFFFFF means no see-through colour. It is set before anything can fail, but a later
    // failure in FromBitmap can leave a real colour here, so use the value only when the function
    // returns true.
    transparent = 0xFFFFFFFF;
    QImage image = LoadImage(path, error);
    if (image.isNull())
        return false;
    // A paletted picture with a see-through entry keeps that entry's colour
    // as the shape's see-through colour. The reader may have replaced the
    // entry's colour, or expanded the picture to see-through pixels, so a
    // GIF's own table has the last word.
    const std::optional<uint32_t> gif = GifTransparentColourOfFile(path);
    // File colours hold red in the lowest byte, while QRgb holds blue there. For example
    // 0x00336699 becomes red 0x99, green 0x66, blue 0x33, with full alpha.
    const auto toQRgb = [](uint32_t c) { return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); };
    if (image.colorCount() > 0 && image.colorCount() <= 256) {
        QList<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size(); ++i) {
            if (qAlpha(table[i]) != 0)
                continue;
            // The entry is made opaque so that its pixels survive the conversion to RGB32 with
            // this exact colour. Only the first see-through entry is handled.
            const QRgb rgb = gif ? toQRgb(*gif) : (table[i] | 0xFF000000);
            table[i] = rgb;
            // Packs the colour back with red lowest: red 10, green 20, blue 30 gives 0x1E140A.
            transparent = uint32_t(qRed(rgb)) | uint32_t(qGreen(rgb)) << 8 | uint32_t(qBlue(rgb)) << 16;
            image.setColorTable(table);
            break;
        }
    } else if (image.hasAlphaChannel()) {
        // ARGB32 gives one 32-bit QRgb per pixel, which the row cast below relies on.
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (gif) {
            const QRgb key = toQRgb(*gif);
            for (int y = 0; y < image.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(row[x]) == 0)
                        row[x] = key;
            }
            transparent = *gif;
        } else {
            // A deep picture keeps no see-through colour; its see-through
            // pixels would otherwise come out black.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, image);
            image = flat;
        }
    }
    if (!picture.FromBitmap(image.convertToFormat(QImage::Format_RGB32), 24)) {
        error = picture.LastError();
        return false;
    }
    return true;
}

// ---- Preview.

bool CKitPreview::OnNewFileSelect(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists() || !info.isFile())
        return valid_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    QImage image = LoadImage(path, error);
    QApplication::restoreOverrideCursor();
    // Validity must be taken before the image is moved from in the next statement.
    valid_ = !image.isNull();
    picture_ = valid_ ? std::move(image) : QImage(1, 1, QImage::Format_Mono);
    return valid_;
}

// A 400 × 200 picture in a 152 × 152 box at (4, 4) is scaled to 152 × 76 and placed at (4, 42). A
// picture that fits both ways keeps its size.
QRect FitPreview(const QSize& picture, const QRect& box)
{
    QSize s = picture;
    if (s.width() > box.width() || s.height() > box.height())
        s.scale(box.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), s);
    r.moveCenter(box.center());
    return r;
}

bool CKitPreview::OnPaintPreview(QPainter& dc, const QRect& rect) const
{
    // The 1 × 1 placeholder stored after a failed load is never drawn, and neither is a real
    // picture only one pixel wide or high.
    if (!valid_ || picture_.width() <= 1 || picture_.height() <= 1)
        return false;
    dc.drawImage(FitPreview(picture_.size(), rect), picture_);
    return true;
}

bool CKitPreview::OnDoRealizeNow(QWidget* window) const
{
    if (!valid_ || picture_.width() <= 1 || picture_.height() <= 1)
        return false;
    if (window)
        window->update();
    return true;
}

// ---- The dialog.

namespace {

class PreviewPane : public QWidget {
public:
    explicit PreviewPane(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 160); }
    CKitPreview reader;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline falls one pixel beyond the rectangle's right and bottom, hence the
        // -1 to keep it inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        reader.OnPaintPreview(p, rect().adjusted(4, 4, -4, -4));
    }
};

// The filter chosen last, for the rest of the run.
QString& LastFilter()
{
    static QString filter;
    return filter;
}

} // namespace

bool OpenPictureDialog(QWidget* parent, std::string& path)
{
    QFileDialog dialog(parent, "Import Image", QFileInfo(QString::fromStdString(path)).path());
    // Qt's own dialog is needed because the pane is added to its grid layout; a native dialog
    // would not show it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"All graphic files (*.bmp *.gif *.jpg)", "Windows Bitmap (*.bmp)",
                           "CompuServe GIF (*.gif)", "JPEG Image (*.jpg)"});
    if (!LastFilter().isEmpty())
        dialog.selectNameFilter(LastFilter());
    if (!path.empty())
        dialog.selectFile(QString::fromStdString(path));
    auto* pane = new PreviewPane(&dialog);
    // The pane takes a new column to the right of the existing ones and spans all the rows.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, [pane](const QString& file) {
        pane->reader.OnNewFileSelect(file.toStdString());
        pane->update();
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front().toStdString();
    // Remembered only after an accepted choice, so Cancel changes neither the path nor the filter.
    LastFilter() = dialog.selectedNameFilter();
    return true;
}

} // namespace flickwell
