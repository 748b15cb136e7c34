// Where pictures meet Qt: screen images of our bottom-up pictures, and our
// pictures from images that arrive from the clipboard.
#pragma once

#include "Dadc.h"

#include <QImage>
#include <optional>

// A top-down RGB copy of a 24-bit picture; null for an empty picture.
QImage ImageFromDib(const dib::Dib& picture);
// A packed 24-bit bitmap of any image; nullopt for a null image or one
// larger than the pictures we accept.
std::optional<PackedDib> PackedDibFromImage(const QImage& image);

class QPainter;
class QRect;
// Draws a picture on a page of `page` device pixels: stretched to fill one
// side, centred along the other, rows and columns dropped or repeated.
bool PrintDadc(QPainter& painter, const QRect& page, const CDADC& picture);
