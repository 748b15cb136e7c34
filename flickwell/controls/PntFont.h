// The paint component's font description: the fields of a logical font as
// the text tool keeps them in the profile, and their mapping onto Qt fonts.
#pragma once

#include <QFont>
#include <QString>

namespace controls {

struct LogFont {
    int height = 0; // negative: character height in pixels; positive: cell height; 0: the default
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0; // 0 default, 400 normal, 700 bold
    unsigned italic = 0;
    unsigned underline = 0;
    unsigned strikeOut = 0;
    unsigned charSet = 0;
    unsigned outPrecision = 0;
    unsigned clipPrecision = 0;
    unsigned quality = 0;
    unsigned pitchAndFamily = 0;
    QString faceName = "System";

    // The longest face name a description holds.
    static constexpr int kMaxFace = 31;

    bool operator==(const LogFont&) const = default;

    // "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u,%s".
    QString ToProfileString() const;
    // The thirteen numbers in order (missing ones are 0) and the face name
    // after the last comma when there is a comma after the first character.
    static LogFont FromProfileString(const QString& text);

    QFont ToQFont() const;
    // The description of a font chosen on a screen of `dpiY` dots per inch.
    static LogFont FromQFont(const QFont& font, int dpiY);
    // The size in points on a screen of `dpiY`: −(height × 72 / dpi), rounded.
    int PointSize(int dpiY) const;
};

} // namespace controls
