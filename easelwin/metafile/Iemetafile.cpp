/*
 * Reads a WMF or EMF file into memory, works out its size and plays its records through QPainter
 * onto a 24-bit picture. LoadFromBytes tells the formats apart by their headers and keeps the
 * bytes and bounds in members; Draw needs them, so a successful load has to come first. Draw
 * copies the picture into a QImage, and PlayWmf or PlayEmf walks the records and turns them into
 * calls on a Player. The Player holds the drawing state, the object table and the saved states,
 * and passes shapes to the painter. Record makes reads past the end of damaged data give 0.
 */
#include "Iemetafile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>

namespace imageio {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
// 64 MiB; Load gives up once it has read more.
constexpr int64_t kMaxFileSize = int64_t(64) << 20;
// Object numbers come from the file, so without a limit one damaged number could make the table
// huge.
constexpr size_t kMaxObjects = 4096;
constexpr size_t kMaxSavedStates = 256;

// Little-endian values of a record; reads past the record give 0.
class Record {
public:
    Record(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Size() const { return size_; }
    // Written as a subtraction because offset + bytes could wrap around. With size 10, offset 8
    // and 4 bytes, 4 <= 2 fails as it should.
    bool Has(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    uint8_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
    uint16_t U16(size_t at) const { return Has(at, 2) ? uint16_t(data_[at] | (data_[at + 1] << 8)) : 0; }
    int16_t I16(size_t at) const { return int16_t(U16(at)); }
    // Made of two separate reads, so a value cut off by the end of the record keeps its low half.
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    // Not checked, unlike the readers above: call Has for the whole range first.
    const uint8_t* Bytes(size_t at) const { return data_ + at; }

private:
    // Only borrowed; the file's bytes must outlive the Record.
    const uint8_t* data_;
    size_t size_;
};

// Red is in the lowest byte: 0x0000FF00 is green and 0x0000FFFF is yellow.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

struct PenObject {
    int style = 0; // 5 = none
    // In logical units; Apply draws widths of 0 and 1 as a line one pixel wide at any scale.
    double width = 0;
    QColor color;
};
struct BrushObject {
    int style = 0; // 1 = hollow
    QColor color;
};
struct FontObject {
    int height = 0, weight = 400, escapement = 0;
    bool italic = false, underline = false, strike = false;
    QString face;
};
using Object = std::variant<PenObject, BrushObject, FontObject>;

// What SaveDC keeps.
struct DcState {
    // These are the values a drawing starts with before its records select anything: a thin black
    // pen, a white brush and black text on an opaque white background.
    PenObject pen{0, 0, Qt::black};
    BrushObject brush{0, Qt::white};
    FontObject font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    bool opaque = true;
    Qt::FillRule fill = Qt::OddEvenFill;
    unsigned textAlign = 0;
    QPointF current;
    int mapMode = 1;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    // The extents above count only once a record has set them, and EMF scaling needs both flags.
    bool windowExtSet = false, viewportExtSet = false;
};

// Keeps the state s in step with the painter. After a change to the pen, brush or mapping, Apply
// must run before the next shape. Text colours, alignment, fill rule and the current point are
// read from s when something is drawn, so setting them needs no Apply.
class Player {
public:
    // EMF: logical units go through the window and viewport to device
    // units, which `deviceToTarget` maps onto the picture. WMF: the window
    // (`wmfWindow` until the records set one) fills `targetSize`.
    Player(QPainter& painter, bool enhanced, QTransform deviceToTarget, QRectF wmfWindow, QSizeF targetSize)
        : p_(painter), deviceToTarget_(deviceToTarget), enhanced_(enhanced), wmfWindow_(wmfWindow),
          targetSize_(targetSize)
    {
        s.windowOrg = wmfWindow.topLeft();
        Apply();
    }

    // ---- state ----
    DcState s;

    // Rebuilds the transform, pen and brush from s as a whole. This is why Restore can swap the
    // complete state and then make one call.
    void Apply()
    {
        if (enhanced_) {
            QTransform logical = QTransform::fromTranslate(s.viewportOrg.x() - s.windowOrg.x(),
                                                           s.viewportOrg.y() - s.windowOrg.y());
            // Modes 7 and 8 are the ones in which the file chooses its own scale; the other modes
            // only shift the origin here.
            const bool scaled = s.mapMode == 7 || s.mapMode == 8;
            if (scaled && s.windowExtSet && s.viewportExtSet && s.windowExt.width() != 0 &&
                s.windowExt.height() != 0) {
                // With a window of 200 from origin 20 and a viewport of 100 from origin 10, sx is
                // 0.5 and the shift is 10 - 20 * 0.5 = 0, so logical 20 lands on device 10.
                const double sx = s.viewportExt.width() / s.windowExt.width();
                const double sy = s.viewportExt.height() / s.windowExt.height();
                logical = QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                                     s.viewportOrg.y() - s.windowOrg.y() * sy);
            }
            // Qt applies the left factor first: logical to device units, then device units to the
            // picture.
            p_.setTransform(logical * deviceToTarget_);
        } else {
            const QSizeF ext = s.windowExtSet ? s.windowExt : wmfWindow_.size();
            // An extent of zero would divide by zero, so the transform set before stays in force.
            if (ext.width() != 0 && ext.height() != 0) {
                // The window fills the target: 400 units across 100 pixels give 0.25, and the
                // window's origin lands on 0.
                const double sx = targetSize_.width() / ext.width(), sy = targetSize_.height() / ext.height();
                p_.setTransform(QTransform(sx, 0, 0, sy, -s.windowOrg.x() * sx, -s.windowOrg.y() * sy));
            }
        }
        QPen pen;
        if (s.pen.style == 5) {
            pen = Qt::NoPen;
        } else {
            pen = QPen(s.pen.color);
            // Damaged files carry negative or absurd widths.
            const double width = std::clamp(s.pen.width, 0.0, 16000.0);
            pen.setWidthF(width);
            // A cosmetic pen ignores the transform, so thin lines stay visible when a large
            // drawing is scaled down.
            pen.setCosmetic(width <= 1);
            static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};
            // The style is used as an index, so it is checked first; the values 6 to 15 that a
            // record can also carry are drawn solid.
            pen.setStyle(s.pen.style >= 0 && s.pen.style < 5 ? styles[s.pen.style] : Qt::SolidLine);
        }
        p_.setPen(pen);
        // Style 1 leaves shapes unfilled; all other styles are painted as a solid colour.
        p_.setBrush(s.brush.style == 1 ? QBrush(Qt::NoBrush) : QBrush(s.brush.color));
    }

    // The window mapping changes only the transform; WMF's window is the
    // whole drawing, so its own transform is set by the caller.
    void SetWindowOrg(double x, double y) { s.windowOrg = {x, y}; Apply(); }
    // From now on a WMF is scaled by this extent instead of the window handed to the constructor.
    void SetWindowExt(double x, double y) { s.windowExt = {x, y}; s.windowExtSet = true; Apply(); }
    void SetViewportOrg(double x, double y) { s.viewportOrg = {x, y}; Apply(); }
    void SetViewportExt(double x, double y) { s.viewportExt = {x, y}; s.viewportExtSet = true; Apply(); }

    // ---- objects ----
    void Store(size_t index, Object o)
    {
        if (index >= kMaxObjects)
            return;
        // Slots skipped by the growth stay empty: storing at 5 in an empty table makes six slots,
        // five of them free.
        if (objects_.size() <= index)
            objects_.resize(index + 1);
        objects_[index] = std::move(o);
    }
    // WMF objects take the lowest free slot.
    void StoreFirstFree(Object o)
    {
        // A WMF does not name the slot when it creates an object, but later records select by
        // number. Reusing freed slots in this order keeps the numbers right: after slot 0 is
        // deleted, the next object becomes 0 again.
        size_t i = 0;
        while (i < objects_.size() && objects_[i])
            ++i;
        Store(i, std::move(o));
    }
    void Select(size_t index)
    {
        // A number outside the table or an empty slot leaves the current selection alone.
        if (index >= objects_.size() || !objects_[index])
            return;
        // The object is copied into s, so deleting or replacing its slot later does not change
        // what is being drawn with.
        if (auto* pen = std::get_if<PenObject>(&*objects_[index]))
            s.pen = *pen;
        else if (auto* brush = std::get_if<BrushObject>(&*objects_[index]))
            s.brush = *brush;
        else if (auto* font = std::get_if<FontObject>(&*objects_[index]))
            s.font = *font;
        Apply();
    }
    void SelectStock(uint32_t stock)
    {
        // Numbers 0 to 5 are brushes, from white to black and then hollow, and 6 to 8 are the
        // white, black and null pens. Any other number, the stock fonts included, selects the
        // default font.
        switch (stock) {
        case 0: s.brush = {0, Qt::white}; break;
        case 1: s.brush = {0, QColor(192, 192, 192)}; break;
        case 2: s.brush = {0, QColor(128, 128, 128)}; break;
        case 3: s.brush = {0, QColor(64, 64, 64)}; break;
        case 4: s.brush = {0, Qt::black}; break;
        case 5: s.brush = {1, Qt::black}; break;
        case 6: s.pen = {0, 0, Qt::white}; break;
        case 7: s.pen = {0, 0, Qt::black}; break;
        case 8: s.pen = {5, 0, Qt::black}; break;
        default: s.font = FontObject{}; break;
        }
        Apply();
    }
    void Delete(size_t index)
    {
        // The slot is emptied, not erased, because the objects behind it must keep their numbers.
        if (index < objects_.size())
            objects_[index].reset();
    }

    void Save()
    {
        // The limit bounds the memory a damaged file can claim through endless saves.
        if (saved_.size() < kMaxSavedStates)
            saved_.push_back(s);
    }
    void Restore(int relative)
    {
        // -1 is the last saved state; deeper values pop more.
        int64_t pops = relative < 0 ? -int64_t(relative) : 1;
        // With three states saved, -2 pops two and leaves the second one in s. The loop also ends
        // when nothing is left, so a huge count from a damaged file costs no time.
        while (pops-- > 0 && !saved_.empty()) {
            s = saved_.back();
            saved_.pop_back();
        }
        // The painter still has the pen, brush and transform of the state just left.
        Apply();
    }

    // ---- drawing ----
    void MoveTo(QPointF p) { s.current = p; }
    void LineTo(QPointF p)
    {
        p_.drawLine(s.current, p);
        // The end becomes the next start, so successive calls draw a connected line.
        s.current = p;
    }
    // Normalizing accepts the corners in either order, as with a box drawn from right to left.
    static QRectF Box(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)).normalized(); }
    void Rectangle(const QRectF& r) { p_.drawRect(r); }
    void Ellipse(const QRectF& r) { p_.drawEllipse(r); }
    // The records give the full width and height of the corner ellipse, while Qt takes its radii.
    void RoundRect(const QRectF& r, double w, double h) { p_.drawRoundedRect(r, w / 2, h / 2); }
    void Polygon(const QPolygonF& poly) { p_.drawPolygon(poly, s.fill); }
    void Polyline(const QPolygonF& poly) { p_.drawPolyline(poly); }
    void PolyPolygon(const std::vector<QPolygonF>& polys)
    {
        // All outlines go into one path so that the fill rule works across them: with odd-even
        // filling, a square inside another leaves a hole. Drawn one by one, the inner square would
        // be filled.
        QPainterPath path;
        path.setFillRule(s.fill);
        for (const QPolygonF& poly : polys)
            path.addPolygon(poly), path.closeSubpath();
        p_.drawPath(path);
    }
    void Pixel(QPointF at, QColor c)
    {
        // The colour applies to this point only; restoring brings back the selected pen.
        p_.save();
        p_.setPen(c);
        p_.drawPoint(at);
        p_.restore();
    }
    void Text(QPointF at, const QString& text)
    {
        // Fonts need the application's font database.
        if (text.isEmpty() || !QGuiApplication::instance())
            return;
        QFont font(s.font.face.isEmpty() ? QStringLiteral("DejaVu Sans") : s.font.face);
        // The sign of the height is dropped, so -30 gives 30 pixels, and 0 falls back to 12.
        font.setPixelSize(std::clamp(std::abs(s.font.height) ? std::abs(s.font.height) : 12, 1, 4096));
        // Weights are reduced to two: 600 and above is bold.
        font.setWeight(s.font.weight >= 600 ? QFont::Bold : QFont::Normal);
        font.setItalic(s.font.italic);
        font.setUnderline(s.font.underline);
        font.setStrikeOut(s.font.strike);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        double x = at.x(), y = at.y();
        const unsigned align = s.textAlign;
        // Centring is value 6 and contains the bit for right alignment, 2, so it has to be tested
        // first. For text 40 wide at x = 100, centred text starts at 80 and right-aligned text at
        // 60.
        if ((align & 6) == 6)
            x -= width / 2;
        else if (align & 2)
            x -= width;
        // drawText wants the baseline. With neither bit set the point is the top of the text, so y
        // moves down by the ascent; with 8 alone it is the bottom, so y moves up by the descent;
        // with both it already is the baseline.
        if ((align & 24) == 0)
            y += metrics.ascent();
        else if (align & 8)
            y -= metrics.descent();
        // Font and text colour must not leak into the shapes that follow.
        p_.save();
        p_.setFont(font);
        // Has to precede the text, which it would otherwise cover.
        if (s.opaque)
            p_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), s.bkColor);
        p_.setPen(s.textColor);
        p_.drawText(QPointF(x, y), text);
        p_.restore();
    }

private:
    QPainter& p_;
    QTransform deviceToTarget_;
    bool enhanced_;
    QRectF wmfWindow_;
    QSizeF targetSize_;
    // An empty entry is a free slot.
    std::vector<std::optional<Object>> objects_;
    std::vector<DcState> saved_;
};

// ---- WMF ----
size_t WmfStart(const std::vector<uint8_t>& d) { return Record(d.data(), d.size()).U32(0) == kPlaceableKey ? 22 : 0; }

QPolygonF WmfPoints(const Record& r, size_t at, size_t count)
{
    QPolygonF poly;
    // A count that does not fit the record gives no points at all rather than a shape padded with
    // zeros.
    if (!r.Has(at, count * 4))
        return poly;
    poly.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        poly << QPointF(r.I16(at + i * 4), r.I16(at + i * 4 + 2));
    return poly;
}

QString Latin1(const uint8_t* p, size_t n) { return QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(n)); }

void PlayWmfRecord(Player& pl, uint16_t fn, const Record& r)
{
    // Parameters start at byte 6 of the record.
    constexpr size_t P = 6;
    switch (fn) {
    // WMF stores the parameters of a call last one first, so y comes before x here and in the
    // records below: {200, 400} is an extent 400 wide and 200 high.
    case 0x020B: pl.SetWindowOrg(r.I16(P + 2), r.I16(P)); break;
    case 0x020C: pl.SetWindowExt(r.I16(P + 2), r.I16(P)); break;
    case 0x020D: case 0x020E: break; // viewport calls do not change a metafile's picture
    case 0x0201: pl.s.bkColor = FromColorRef(r.U32(P)); break;
    case 0x0102: pl.s.opaque = r.U16(P) == 2; break;
    case 0x0106: pl.s.fill = r.U16(P) == 2 ? Qt::WindingFill : Qt::OddEvenFill; pl.Apply(); break;
    case 0x0209: pl.s.textColor = FromColorRef(r.U32(P)); break;
    case 0x012E: pl.s.textAlign = r.U16(P); break;
    // The low four bits hold the line style. The width is stored as a point, whose y half at P + 4
    // is skipped.
    case 0x02FA: pl.StoreFirstFree(PenObject{r.U16(P) & 15, double(r.I16(P + 2)), FromColorRef(r.U32(P + 6))}); break;
    case 0x02FC: pl.StoreFirstFree(BrushObject{r.U16(P), FromColorRef(r.U32(P + 2))}); break;
    case 0x02FB: {
        FontObject f;
        f.height = r.I16(P);
        f.escapement = r.I16(P + 4);
        f.weight = r.I16(P + 8);
        f.italic = r.U8(P + 10);
        f.underline = r.U8(P + 11);
        f.strike = r.U8(P + 12);
        if (r.Has(P + 18, 1)) {
            // The name ends at a zero byte, after 32 bytes or with the record, whichever comes
            // first.
            const size_t max = std::min<size_t>(32, r.Size() - (P + 18));
            size_t n = 0;
            while (n < max && r.Bytes(P + 18)[n])
                ++n;
            f.face = Latin1(r.Bytes(P + 18), n);
        }
        pl.StoreFirstFree(f);
        break;
    }
    case 0x01F9: case 0x00F7: case 0x0142: case 0x06FF: // palettes, pattern brushes, regions: take a slot
        // A hollow brush stands in for the object. Without it, objects created later would get
        // lower slots than the file expects.
        pl.StoreFirstFree(BrushObject{1, Qt::black});
        break;
    case 0x012D: pl.Select(r.U16(P)); break;
    case 0x01F0: pl.Delete(r.U16(P)); break;
    case 0x0214: pl.MoveTo(QPointF(r.I16(P + 2), r.I16(P))); break;
    case 0x0213: pl.LineTo(QPointF(r.I16(P + 2), r.I16(P))); break;
    // Stored as bottom, right, top, left: {100, 200, 0, 0} is the box from 0,0 to 200,100.
    case 0x041B: pl.Rectangle(Player::Box(r.I16(P + 6), r.I16(P + 4), r.I16(P + 2), r.I16(P))); break;
    case 0x0418: pl.Ellipse(Player::Box(r.I16(P + 6), r.I16(P + 4), r.I16(P + 2), r.I16(P))); break;
    case 0x061C:
        pl.RoundRect(Player::Box(r.I16(P + 10), r.I16(P + 8), r.I16(P + 6), r.I16(P + 4)), r.I16(P + 2), r.I16(P));
        break;
    case 0x0324: pl.Polygon(WmfPoints(r, P + 2, r.U16(P))); break;
    case 0x0325: pl.Polyline(WmfPoints(r, P + 2, r.U16(P))); break;
    case 0x0538: {
        // The layout is the number of polygons, one point count for each, then all points in a
        // row.
        const size_t n = r.U16(P);
        if (!r.Has(P + 2, n * 2))
            break;
        std::vector<QPolygonF> polys;
        size_t at = P + 2 + n * 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t count = r.U16(P + 2 + i * 2);
            // The polygons read before the one that does not fit are still drawn.
            if (!r.Has(at, count * 4))
                break;
            polys.push_back(WmfPoints(r, at, count));
            at += count * 4;
        }
        pl.PolyPolygon(polys);
        break;
    }
    case 0x041F: pl.Pixel(QPointF(r.I16(P + 6), r.I16(P + 4)), FromColorRef(r.U32(P))); break;
    case 0x0521: {
        const size_t n = r.U16(P);
        // The text is padded to a whole number of 16-bit words, so 5 characters take 6 bytes; y
        // and x follow.
        const size_t text = P + 2, after = text + ((n + 1) & ~size_t(1));
        if (r.Has(text, n) && r.Has(after, 4))
            pl.Text(QPointF(r.I16(after + 2), r.I16(after)), Latin1(r.Bytes(text), n));
        break;
    }
    case 0x0A32: {
        const size_t n = r.U16(P + 4);
        const unsigned options = r.U16(P + 6);
        // Either option bit means that a rectangle of 8 bytes lies between the options and the
        // text.
        const size_t text = P + 8 + ((options & 6) ? 8 : 0);
        if (r.Has(text, n))
            pl.Text(QPointF(r.I16(P + 2), r.I16(P)), Latin1(r.Bytes(text), n));
        break;
    }
    case 0x001E: pl.Save(); break;
    case 0x0127: pl.Restore(r.I16(P)); break;
    default: break;
    }
}

void PlayWmf(const std::vector<uint8_t>& d, Player& pl)
{
    // Skips the 18-byte header, and the 22 bytes in front of it in a placeable file: records start
    // at 40 or 18.
    size_t at = WmfStart(d) + 18;
    while (at + 6 <= d.size()) {
        const Record head(d.data() + at, d.size() - at);
        // Sizes count 16-bit words. Doubling in 64 bits keeps a damaged size such as 0x80000001
        // from wrapping to 2.
        const uint64_t bytes = uint64_t(head.U32(0)) * 2;
        const uint16_t fn = head.U16(4);
        // Function 0 ends the drawing. A size below the record's own 6-byte head is refused
        // because the loop might never move on, and one past the end of the data because the
        // record would be cut off.
        if (fn == 0 || bytes < 6 || bytes > d.size() - at)
            break;
        PlayWmfRecord(pl, fn, Record(d.data() + at, size_t(bytes)));
        at += size_t(bytes);
    }
}

// The window a plain WMF sets for itself.
bool WmfWindow(const std::vector<uint8_t>& d, int& left, int& top, int& right, int& bottom)
{
    size_t at = 18;
    bool found = false;
    while (at + 6 <= d.size()) {
        const Record r(d.data() + at, d.size() - at);
        const uint64_t bytes = uint64_t(r.U32(0)) * 2;
        const uint16_t fn = r.U16(4);
        if (fn == 0 || bytes < 6 || bytes > d.size() - at)
            break;
        // Later records replace earlier ones, so the last origin and extent win.
        if (fn == 0x020B) {
            left = r.I16(8);
            top = r.I16(6);
        } else if (fn == 0x020C) {
            right = r.I16(8);
            bottom = r.I16(6);
            found = true;
        }
        at += size_t(bytes);
    }
    // Until here right and bottom hold the extent, since the origin may come after it. An origin
    // of 10 and an extent of 400 give a right edge of 410.
    right += left;
    bottom += top;
    return found;
}

// ---- EMF ----
QPolygonF EmfPoints(const Record& r, size_t at, size_t count, bool shortPoints)
{
    QPolygonF poly;
    const size_t each = shortPoints ? 4 : 8;
    // Comparing with the record's size first keeps count * each from overflowing in the second
    // test.
    if (count > r.Size() / each || !r.Has(at, count * each))
        return poly;
    poly.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        poly << (shortPoints ? QPointF(r.I16(at + i * 4), r.I16(at + i * 4 + 2))
                             : QPointF(r.I32(at + i * 8), r.I32(at + i * 8 + 4)));
    return poly;
}

// Unlike WMF, EMF stores left, top, right, bottom in that order.
QRectF EmfBox(const Record& r, size_t at) { return Player::Box(r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)); }

void PlayEmfRecord(Player& pl, uint32_t type, const Record& r)
{
    // The parameters follow the type and size, 4 bytes each. Creating records carry their own
    // object number, so they use Store and not StoreFirstFree.
    constexpr size_t P = 8;
    switch (type) {
    case 9: pl.SetWindowExt(r.I32(P), r.I32(P + 4)); break;
    case 10: pl.SetWindowOrg(r.I32(P), r.I32(P + 4)); break;
    case 11: pl.SetViewportExt(r.I32(P), r.I32(P + 4)); break;
    case 12: pl.SetViewportOrg(r.I32(P), r.I32(P + 4)); break;
    case 17: pl.s.mapMode = r.I32(P); pl.Apply(); break;
    case 18: pl.s.opaque = r.U32(P) == 2; break;
    case 19: pl.s.fill = r.U32(P) == 2 ? Qt::WindingFill : Qt::OddEvenFill; pl.Apply(); break;
    case 22: pl.s.textAlign = r.U32(P); break;
    case 24: pl.s.textColor = FromColorRef(r.U32(P)); break;
    case 25: pl.s.bkColor = FromColorRef(r.U32(P)); break;
    case 27: pl.MoveTo(QPointF(r.I32(P), r.I32(P + 4))); break;
    case 54: pl.LineTo(QPointF(r.I32(P), r.I32(P + 4))); break;
    case 42: pl.Ellipse(EmfBox(r, P)); break;
    case 43: pl.Rectangle(EmfBox(r, P)); break;
    case 44: pl.RoundRect(EmfBox(r, P), r.I32(P + 16), r.I32(P + 20)); break;
    case 38: pl.Store(r.U32(P), PenObject{int(r.U32(P + 4) & 15), double(r.I32(P + 8)), FromColorRef(r.U32(P + 16))}); break;
    // Four more fields stand between the number and the style here, so the style is at 20 instead
    // of 4. The mask keeps the line style and drops the other flags.
    case 95: pl.Store(r.U32(P), PenObject{int(r.U32(P + 20) & 15), double(r.U32(P + 24)), FromColorRef(r.U32(P + 32))}); break;
    case 39: pl.Store(r.U32(P), BrushObject{int(r.U32(P + 4)), FromColorRef(r.U32(P + 8))}); break;
    case 82: {
        FontObject f;
        f.height = r.I32(P + 4);
        f.escapement = r.I32(P + 12);
        f.weight = r.I32(P + 20);
        f.italic = r.U8(P + 24);
        f.underline = r.U8(P + 25);
        f.strike = r.U8(P + 26);
        const size_t face = P + 32;
        // The face name is up to 32 UTF-16 units and stops at a zero or at the end of the record.
        for (size_t i = 0; i < 32 && r.Has(face + i * 2, 2) && r.U16(face + i * 2); ++i)
            f.face += QChar(r.U16(face + i * 2));
        pl.Store(r.U32(P), f);
        break;
    }
    case 37: {
        const uint32_t h = r.U32(P);
        // The top bit marks a stock object: 0x80000008 is stock number 8, the null pen.
        if (h & 0x80000000u)
            pl.SelectStock(h & 0x7FFFFFFFu);
        else
            pl.Select(h);
        break;
    }
    case 40: pl.Delete(r.U32(P)); break;
    // The bounds take the first 16 bytes, then come the count and the points. Types 86 and 87 hold
    // 16-bit coordinates, 3 and 4 hold 32-bit ones.
    case 3: case 86: pl.Polygon(EmfPoints(r, P + 20, r.U32(P + 16), type == 86)); break;
    case 4: case 87: pl.Polyline(EmfPoints(r, P + 20, r.U32(P + 16), type == 87)); break;
    case 8: case 91: {
        const size_t n = r.U32(P + 16), total = r.U32(P + 20);
        if (n > r.Size() / 4 || !r.Has(P + 24, n * 4))
            break;
        const bool shortPoints = type == 91;
        const size_t first = P + 24 + n * 4;
        const QPolygonF all = EmfPoints(r, first, total, shortPoints);
        // EmfPoints returns nothing when the points do not fit the record, and then the whole
        // shape is dropped.
        if (size_t(all.size()) != total)
            break;
        std::vector<QPolygonF> polys;
        size_t used = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t count = r.U32(P + 24 + i * 4);
            // Since used never exceeds total, the subtraction cannot wrap. The polygons before a
            // bad count are still drawn.
            if (count > total - used)
                break;
            polys.push_back(all.mid(qsizetype(used), qsizetype(count)));
            used += count;
        }
        pl.PolyPolygon(polys);
        break;
    }
    case 84: {
        // bounds, graphics mode, scales, then the text record.
        const size_t t = P + 28;
        const QPointF at(r.I32(t), r.I32(t + 4));
        // The offset counts from the start of the record, not from the text part at t.
        const size_t n = r.U32(t + 8), offset = r.U32(t + 12);
        if (n > r.Size() / 2 || !r.Has(offset, n * 2))
            break;
        QString text;
        for (size_t i = 0; i < n; ++i)
            text += QChar(r.U16(offset + i * 2));
        pl.Text(at, text);
        break;
    }
    case 33: pl.Save(); break;
    case 34: pl.Restore(r.I32(P)); break;
    default: break;
    }
}

void PlayEmf(const std::vector<uint8_t>& d, Player& pl)
{
    size_t at = 0;
    while (at + 8 <= d.size()) {
        const Record head(d.data() + at, d.size() - at);
        const uint32_t type = head.U32(0), bytes = head.U32(4);
        // Sizes are in bytes, include the 8-byte head and must be multiples of 4. The lower limit
        // also guarantees that the loop moves on.
        if (bytes < 8 || bytes > d.size() - at || (bytes & 3))
            break;
        // Type 14 is the end record; whatever follows it is ignored.
        if (type == 14)
            break;
        PlayEmfRecord(pl, type, Record(d.data() + at, bytes));
        at += bytes;
    }
}

} // namespace

bool TIEMetafile::Load(const std::string& name, int& width, int& height, bool& enhanced)
{
    std::vector<uint8_t> data;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    // Closes the file on each return below.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
        // Tested while reading, so an oversized file is not first loaded whole.
        if (int64_t(data.size()) > kMaxFileSize)
            return false;
    }
    return LoadFromBytes(std::move(data), width, height, enhanced);
}

bool TIEMetafile::LoadFromBytes(std::vector<uint8_t> data, int& width, int& height, bool& enhanced)
{
    // Cleared first so that after a failed load Draw finds no data and does nothing.
    data_.clear();
    const Record r(data.data(), data.size());
    // An EMF needs its full 88-byte header, a first record of type 1 and the signature at byte 40;
    // anything else is tried as a WMF.
    if (data.size() >= 88 && r.U32(0) == 1 && r.U32(40) == kEmfSignature) {
        enhanced_ = true;
        left_ = r.I32(8);
        top_ = r.I32(12);
        // The bounds include their right and bottom edge.
        right_ = int(std::min<int64_t>(int64_t(r.I32(16)) + 1, INT32_MAX));
        // The sum is made in 64 bits because an edge at INT32_MAX would overflow. A bottom of 49
        // becomes 50.
        bottom_ = int(std::min<int64_t>(int64_t(r.I32(20)) + 1, INT32_MAX));
        // The frame (hundredths of a millimetre) gives the size at screen resolution.
        const double frameW = double(r.I32(32)) - r.I32(24), frameH = double(r.I32(36)) - r.I32(28);
        if (frameW > 0 && frameH > 0) {
            // 2540 hundredths of a millimetre are one inch, so a frame that wide gives gSystemDPIX
            // pixels. The cap keeps damaged frames within an int.
            width = int(std::min(frameW * gSystemDPIX / 2540.0, 1e6));
            height = int(std::min(frameH * gSystemDPIY / 2540.0, 1e6));
        } else {
            // Without a usable frame, the device bounds serve as the size, with the same cap.
            width = int(std::clamp<int64_t>(int64_t(right_) - left_, 0, 1000000));
            height = int(std::clamp<int64_t>(int64_t(bottom_) - top_, 0, 1000000));
        }
    } else {
        enhanced_ = false;
        const size_t start = WmfStart(data);
        // The min keeps the pointer inside data too short for both headers. The fields then read
        // as 0, and the size test below refuses the file.
        const Record h(data.data() + std::min(start, data.size()), data.size() - std::min(start, data.size()));
        // The header must say type 1 or 2 and a header length of 9 words.
        if (data.size() < start + 18 || (h.U16(0) != 1 && h.U16(0) != 2) || h.U16(2) != 9)
            return false;
        if (start) {
            left_ = r.I16(6);
            top_ = r.I16(8);
            right_ = r.I16(10);
            bottom_ = r.I16(12);
            // Units per inch; a zero would divide by zero below, so 1440 takes its place.
            const int inch = r.U16(14) ? r.U16(14) : 1440;
            // The box may run backwards, hence the absolute value. With 1440 units to the inch, a
            // box 1440 wide becomes gSystemDPIX pixels.
            width = int(std::abs(int64_t(right_) - left_) * gSystemDPIX / inch);
            height = int(std::abs(int64_t(bottom_) - top_) * gSystemDPIY / inch);
        } else {
            // A plain WMF has no stated resolution, so one window unit counts as one pixel.
            // Without a window extent the load still succeeds, but with size 0, and Draw leaves
            // the picture unchanged.
            if (!WmfWindow(data, left_, top_, right_, bottom_))
                left_ = top_ = right_ = bottom_ = 0;
            width = std::abs(right_ - left_);
            height = std::abs(bottom_ - top_);
        }
    }
    enhanced = enhanced_;
    data_ = std::move(data);
    return true;
}

void TIEMetafile::Draw(dib::Dib& target)
{
    // Equal edges would divide by zero when the scale is computed below.
    if (target.Empty() || target.Bits() != 24 || data_.empty() || right_ == left_ || bottom_ == top_)
        return;
    const int w = target.Width(), h = target.Height();
    // The image starts as a copy of the target, so whatever the metafile does not paint keeps its
    // background.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = target.ViewRow(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x, s += 3)
            d[x] = qRgb(s[2], s[1], s[0]);
    }
    {
        // The painter lives in its own block so that it has finished before the image is read
        // back.
        QPainter painter(&image);
        // The frame is spread over one pixel more than the picture has: for a picture 99 wide, 400
        // units are scaled by 100 / 400 = 0.25.
        const QSizeF size(w + 1, h + 1);
        const QRectF frame(QPointF(left_, top_), QPointF(right_, bottom_));
        // If an edge pair is reversed, the frame's width or height is negative and so is the
        // scale; the drawing is mirrored but still lands on the picture.
        const double sx = size.width() / frame.width(), sy = size.height() / frame.height();
        const QTransform toTarget(sx, 0, 0, sy, -frame.left() * sx, -frame.top() * sy);
        // The transform matters for EMF only; a WMF is scaled from the frame and size instead.
        Player player(painter, enhanced_, toTarget, frame, size);
        if (enhanced_)
            PlayEmf(data_, player);
        else
            PlayWmf(data_, player);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* d = target.ViewRow(y);
        const auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x, d += 3) {
            // Back to the target's order of blue, green, red; the image's fourth byte is dropped.
            d[0] = uint8_t(qBlue(s[x]));
            d[1] = uint8_t(qGreen(s[x]));
            d[2] = uint8_t(qRed(s[x]));
        }
    }
}

} // namespace imageio
