// The picture-open dialog of "Import Image": an open-file dialog with a
// preview pane that shows the picture under the selection, read the way the
// recorder reads shape pictures. Also the reading of a picture file into a
// shape's picture with its see-through colour.
#pragma once

#include "PackedDib.h"

#include <QImage>
#include <QWidget>

#include <string>

class QPainter;

namespace flickwell {

// The preview pane's reader: loads the selected file and paints it fitted
// into the pane.
class CKitPreview {
public:
    // False for an empty path, a path whose status cannot be read (a folder
    // counts as unreadable), or a file that is not a readable picture.
    bool OnNewFileSelect(const std::string& path);
    // Paints a valid picture larger than 1 × 1 fitted into `rect`.
    bool OnPaintPreview(QPainter& dc, const QRect& rect) const;
    // Whether a picture is there to realise (no palettes on this display:
    // nothing else to do).
    bool OnDoRealizeNow(QWidget* window) const;
    bool IsValid() const { return valid_; }
    const QImage& Picture() const { return picture_; }

private:
    QImage picture_{1, 1, QImage::Format_Mono};
    bool valid_ = false;
};

// The preview rectangle of a picture of `picture` fitted into `box`, centred,
// never enlarged.
QRect FitPreview(const QSize& picture, const QRect& box);

// "Import Image": true on OK with `path` set to the chosen file; Cancel
// leaves it as it was. The filter chosen last is offered again next time.
bool OpenPictureDialog(QWidget* parent, std::string& path);

// Reads a picture file as a shape's picture; `transparent` is the colour of
// the file's see-through palette index (a GIF's), else none (0xFFFFFFFF).
// False when the file cannot be read as a picture.
bool ReadPictureFile(const std::string& path, controls::CDib& picture, uint32_t& transparent, std::string& error);

} // namespace flickwell
