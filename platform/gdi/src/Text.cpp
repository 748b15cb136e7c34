#include "Text.h"

#include "Fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

namespace gdi::text {

namespace {

// Outline points are kept in sixths of a font unit: TrueType's points,
// the midpoints between its off-curve points and the cubic control points
// made from its quadratic ones all fall on that grid, so the stored
// outlines do not depend on how the reader rounds them.
constexpr int kUnit = 6;

enum Op : uint8_t { kMove, kLine, kCubic };

struct Glyph {
    int advance = 0; // font units
    int left = 0, top = 0, right = 0, bottom = 0; // bounds, sixths of a unit, y down
    std::vector<Op> ops;
    std::vector<int32_t> xy;
};

// Code page 1252's characters 0x80-0x9F; the five it leaves undefined
// stay control characters.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CodePoint(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte);
}

int Be16(const QByteArray& table, int offset)
{
    return (uint8_t(table[offset]) << 8) | uint8_t(table[offset + 1]);
}

// A double as a whole number, halves rounded up; NaN is 0 and values are
// pinned to ±limit before the conversion.
int64_t RoundPinned(double v, double limit)
{
    if (std::isnan(v))
        return 0;
    return int64_t(std::floor(std::clamp(v, -limit, limit) + 0.5));
}

int Round(double v)
{
    return int(RoundPinned(v, double(INT32_MAX / 2)));
}

} // namespace

char16_t FromCodePage1252(uint8_t byte)
{
    return CodePoint(byte);
}

int ToCodePage1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

class Face {
public:
    int unitsPerEm = 0, winAscent = 0, winDescent = 0;
    bool oblique = false; // slanted by shearing
    std::array<Glyph, 256> glyphs;
};

namespace {

Glyph ReadGlyph(const QRawFont& raw, quint32 index, const QByteArray& hmtx, int metricsCount)
{
    Glyph g;
    const int m = std::min<int>(int(index), metricsCount - 1);
    if (m >= 0 && 4 * m + 2 <= hmtx.size())
        g.advance = Be16(hmtx, 4 * m);
    const QPainterPath path = raw.pathForGlyph(index);
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: g.ops.push_back(kMove); break;
        case QPainterPath::LineToElement: g.ops.push_back(kLine); break;
        case QPainterPath::CurveToElement: g.ops.push_back(kCubic); break;
        case QPainterPath::CurveToDataElement: break;
        }
        const int32_t x = int32_t(RoundPinned(e.x * kUnit, 1e8)), y = int32_t(RoundPinned(e.y * kUnit, 1e8));
        g.xy.push_back(x);
        g.xy.push_back(y);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (!g.xy.empty())
        g.left = minX, g.top = minY, g.right = maxX, g.bottom = maxY;
    return g;
}

std::shared_ptr<Face> Load(const fonts::FontFile& file)
{
    // Font files are read by the platform's font engines, which exist only
    // with a GUI application.
    if (file.path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    QFile in(QString::fromStdString(file.path));
    if (!in.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = in.readAll();
    const QRawFont probe(data, 1, QFont::PreferNoHinting);
    if (!probe.isValid() || !(probe.unitsPerEm() >= 16 && probe.unitsPerEm() <= 16384))
        return nullptr;
    // At one pixel per font unit the outlines are in font units.
    const QRawFont raw(data, probe.unitsPerEm(), QFont::PreferNoHinting);
    const QByteArray os2 = raw.fontTable("OS/2"), hhea = raw.fontTable("hhea"), hmtx = raw.fontTable("hmtx");
    if (!raw.isValid() || hhea.size() < 36)
        return nullptr;
    auto face = std::make_shared<Face>();
    face->unitsPerEm = int(raw.unitsPerEm());
    face->oblique = file.oblique;
    // The cell is what the Windows metrics of the font file say.
    if (os2.size() >= 78) {
        face->winAscent = Be16(os2, 74);
        face->winDescent = Be16(os2, 76);
    } else {
        face->winAscent = int16_t(Be16(hhea, 4));
        face->winDescent = -int16_t(Be16(hhea, 6));
    }
    if (face->winAscent < 0 || face->winDescent < 0 || face->winAscent + face->winDescent <= 0)
        return nullptr;
    const int metricsCount = Be16(hhea, 34);
    QString chars;
    for (int b = 0; b < 256; ++b)
        chars += QChar(CodePoint(uint8_t(b)));
    const QList<quint32> indexes = raw.glyphIndexesForString(chars);
    if (indexes.size() != 256)
        return nullptr;
    for (int b = 0; b < 256; ++b)
        face->glyphs[size_t(b)] = ReadGlyph(raw, indexes[b], hmtx, metricsCount);
    return face;
}

struct Cache {
    std::mutex lock;
    // Guarded by lock: faces by file (and shearing), and the face each
    // font description was found to use.
    std::map<std::pair<std::string, bool>, std::shared_ptr<const Face>> byFile;
    std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const Face>> byFont;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// Where glyph point (x, y) (sixths of a font unit) of a glyph whose pen
// stands at u along the baseline lands, in pixels.
struct Placement {
    double ox, oy;  // the reference point
    double c, s;    // cosine and sine of the escapement
    double scale;   // pixels per sixth of a unit
    double shear;   // the oblique slant
    double baseline; // v of the baseline below the reference point

    void At(double u, double x, double y, double& px, double& py) const
    {
        const double gu = u + (x - shear * y) * scale, gv = baseline + y * scale;
        px = ox + gu * c + gv * s;
        py = oy - gu * s + gv * c;
    }
};

int32_t Sub(double pixels)
{
    return int32_t(RoundPinned(pixels * raster::kSub, double(raster::kSubLimit)));
}

void AddGlyph(raster::Contours& out, const Glyph& g, const Placement& place, double u)
{
    double px = 0, py = 0;
    size_t k = 0;
    for (const Op op : g.ops) {
        if (op == kMove) {
            out.Close();
            place.At(u, g.xy[k], g.xy[k + 1], px, py);
            out.points.push_back({Sub(px), Sub(py)});
            k += 2;
        } else if (op == kLine) {
            place.At(u, g.xy[k], g.xy[k + 1], px, py);
            out.points.push_back({Sub(px), Sub(py)});
            k += 2;
        } else {
            double x[4] = {px}, y[4] = {py};
            for (int i = 1; i < 4; ++i, k += 2)
                place.At(u, g.xy[k], g.xy[k + 1], x[i], y[i]);
            // n equal pieces stray at most 3/4 × |second difference| / n²
            // from the curve: n² >= 24 × its larger component keeps them
            // within a sixteenth of a pixel.
            double bend = 0;
            for (int i = 0; i < 2; ++i)
                bend = std::max({bend, std::fabs(x[i] - 2 * x[i + 1] + x[i + 2]), std::fabs(y[i] - 2 * y[i + 1] + y[i + 2])});
            const double wanted = std::ceil(std::sqrt(24 * bend));
            const int pieces = std::isnan(wanted) ? 1 : int(std::clamp(wanted, 1.0, 64.0));
            for (int i = 1; i <= pieces; ++i) {
                const double t = double(i) / pieces, r = 1 - t;
                const double w0 = r * r * r, w1 = 3 * r * r * t, w2 = 3 * r * t * t, w3 = t * t * t;
                out.points.push_back({Sub(w0 * x[0] + w1 * x[1] + w2 * x[2] + w3 * x[3]),
                                      Sub(w0 * y[0] + w1 * y[1] + w2 * y[2] + w3 * y[3])});
            }
            px = x[3], py = y[3];
        }
    }
    out.Close();
}

// Whether the glyph's bounds, placed, can touch the clip.
bool Touches(const Glyph& g, const Placement& place, double u, const RECT& clip)
{
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const int x : {g.left, g.right})
        for (const int y : {g.top, g.bottom}) {
            double p[2];
            place.At(u, x, y, p[0], p[1]);
            for (int i = 0; i < 2; ++i)
                lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
        }
    return hi[0] >= clip.left - 1 && lo[0] <= clip.right + 1 && hi[1] >= clip.top - 1 && lo[1] <= clip.bottom + 1;
}

} // namespace

std::shared_ptr<const Face> FaceFor(const LogFont& font)
{
    std::string name = font.faceName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto key = std::make_tuple(name, font.weight >= 600, font.italic);
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    if (const auto it = cache.byFont.find(key); it != cache.byFont.end())
        return it->second;
    const fonts::FontFile file = fonts::FileFor(font);
    std::shared_ptr<const Face>& face = cache.byFile[{file.path, file.oblique}];
    if (!face)
        face = Load(file);
    if (!face) {
        // Not remembered: a GUI application made later can still read it.
        cache.byFile.erase({file.path, file.oblique});
        return nullptr;
    }
    cache.byFont[key] = face;
    return face;
}

Metrics MetricsOf(const Face& face, const LogFont& font)
{
    constexpr int kMaxHeight = 1 << 16;
    const int height = font.height == 0 ? 16 : std::clamp(font.height, -kMaxHeight, kMaxHeight);
    Metrics m;
    if (height > 0) {
        m.scale = double(height) / double(face.winAscent + face.winDescent);
        m.ascent = Round(face.winAscent * m.scale);
        m.descent = height - m.ascent;
    } else {
        m.scale = double(-height) / double(face.unitsPerEm);
        m.ascent = Round(face.winAscent * m.scale);
        m.descent = Round(face.winDescent * m.scale);
    }
    return m;
}

SIZE Extent(const Face& face, const LogFont& font, std::string_view text)
{
    const Metrics m = MetricsOf(face, font);
    int64_t width = 0;
    for (const char c : text)
        width += Round(face.glyphs[uint8_t(c)].advance * m.scale);
    return {int(std::min<int64_t>(width, INT32_MAX)), m.ascent + m.descent};
}

void Outline(raster::Contours& glyphs, raster::Contours* cell, const Face& face, const LogFont& font,
             std::string_view text, POINT origin, unsigned align, const RECT& clip)
{
    const Metrics m = MetricsOf(face, font);
    const SIZE extent = Extent(face, font, text);
    // Whole turns of the escapement come out exact.
    int tenths = font.escapement % 3600;
    if (tenths < 0)
        tenths += 3600;
    double c = 1, s = 0;
    switch (tenths) {
    case 0: break;
    case 900: c = 0, s = 1; break;
    case 1800: c = -1, s = 0; break;
    case 2700: c = 0, s = -1; break;
    default: {
        const double a = tenths / 10.0 * 3.14159265358979323846 / 180.0;
        c = std::cos(a), s = std::sin(a);
    }
    }
    double u = (align & TA_CENTER) == TA_CENTER ? -(extent.cx / 2) : (align & TA_RIGHT) ? -double(extent.cx) : 0.0;
    const unsigned vertical = align & TA_BASELINE;
    const double baseline = vertical == TA_BASELINE ? 0.0 : vertical == TA_BOTTOM ? -double(m.descent) : double(m.ascent);
    const Placement place{double(origin.x), double(origin.y), c, s, m.scale / kUnit, face.oblique ? 0.2 : 0.0, baseline};
    if (cell) {
        cell->Clear();
        const double top = -double(m.ascent), bottom = m.descent, right = u + extent.cx;
        const double corners[4][2] = {{u, top}, {right, top}, {right, bottom}, {u, bottom}};
        for (const auto& k : corners) {
            const double gu = k[0], gv = baseline + k[1];
            cell->points.push_back({Sub(place.ox + gu * c + gv * s), Sub(place.oy - gu * s + gv * c)});
        }
        cell->Close();
    }
    glyphs.Clear();
    for (const char ch : text) {
        const Glyph& g = face.glyphs[uint8_t(ch)];
        if (!g.ops.empty() && Touches(g, place, u, clip))
            AddGlyph(glyphs, g, place, u);
        u += Round(g.advance * m.scale);
    }
}

} // namespace gdi::text
