/*
 * Converts a logical font description to and from its comma-separated profile text and to and from
 * a QFont. Sizes pass between points and pixels through one rounding helper, and a negative height
 * stands for a character height in pixels throughout.
 */
#include "PntFont.h"

#include <QStringList>

#include <cmath>

namespace controls {

namespace {

// MulDiv's rounding: half away from zero.
int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1 instead of a division fault. The product is formed in 64 bits, so it
    // can't overflow before the division.
    if (c == 0)
        return -1;
    const long long n = (long long)a * b;
    const long long q = (std::llabs(n) + std::llabs((long long)c) / 2) / std::llabs((long long)c);
    return int((n < 0) != (c < 0) ? -q : q);
}

} // namespace

QString LogFont::ToProfileString() const
{
    // The face name is filled in last, so a percent sign in it can't be taken for a place marker.
    return QString("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14")
        .arg(height)
        .arg(width)
        .arg(escapement)
        .arg(orientation)
        .arg(weight)
        .arg(italic)
        .arg(underline)
        .arg(strikeOut)
        .arg(charSet)
        .arg(outPrecision)
        .arg(clipPrecision)
        .arg(quality)
        .arg(pitchAndFamily)
        .arg(faceName);
}

LogFont LogFont::FromProfileString(const QString& text)
{
    LogFont f;
    const QStringList parts = text.split(',');
    int n[13] = {};
    // Text that is not a number becomes 0, as toInt returns 0 on failure.
    for (int i = 0; i < 13 && i < parts.size(); ++i)
        n[i] = parts[i].trimmed().toInt();
    f.height = n[0], f.width = n[1], f.escapement = n[2], f.orientation = n[3], f.weight = n[4];
    f.italic = unsigned(n[5]), f.underline = unsigned(n[6]), f.strikeOut = unsigned(n[7]);
    f.charSet = unsigned(n[8]), f.outPrecision = unsigned(n[9]), f.clipPrecision = unsigned(n[10]);
    f.quality = unsigned(n[11]), f.pitchAndFamily = unsigned(n[12]);
    const int comma = text.lastIndexOf(',');
    f.faceName = comma > 0 ? text.mid(comma + 1).left(kMaxFace) : QString();
    return f;
}

QFont LogFont::ToQFont() const
{
    QFont font(faceName.isEmpty() ? QString("Sans Serif") : faceName);
    // A height of 0 asks for the default size of the face.
    const int pixels = height == 0 ? 16 : std::clamp(std::abs(height), 1, 2000);
    font.setPixelSize(pixels);
    if (weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return font;
}

LogFont LogFont::FromQFont(const QFont& font, int dpiY)
{
    LogFont f;
    // pixelSize() is -1 for a font set in points. Then 10.5 points round to 11, and at 96 dpi 11 ×
    // 96 / 72 gives a height of -15.
    if (font.pixelSize() > 0)
        f.height = -font.pixelSize();
    else
        f.height = -MulDiv(int(std::lround(font.pointSizeF())), dpiY, 72);
    f.weight = int(font.weight());
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    f.faceName = font.family().left(kMaxFace);
    return f;
}

int LogFont::PointSize(int dpiY) const
{
    // A height of -13 at 96 dpi gives 10 points; a positive height gives a negative result.
    return -MulDiv(height, 72, dpiY);
}

} // namespace controls
