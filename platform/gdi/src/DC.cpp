/*
 * Implements a drawing context over a 24-bit or one-bit picture. Shape calls rasterise into the
 * shared span sets stroke_ and interior_, limited to the clip box, and PaintShape then applies a
 * complex clip region and paints through the routines for the picture's depth. Blits build a
 * source index map per axis and pass it to blit::Stretch. Pen, brush, colours, modes, clip and
 * position live together in state_, so saving and restoring is a plain copy. Because the span sets
 * are reused, each drawing call clears the ones it fills.
 */
#include "DC.h"

#include "Blit.h"
#include "Paint1.h"
#include "Paint24.h"
#include "Raster.h"
#include "Rop.h"
#include "Text.h"

#include <algorithm>
#include <utility>

namespace gdi {

namespace {

// An empty intersection is returned as RECT{}, so the result does not carry edges that have
// crossed.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? RECT{} : r;
}

// Destination step i of a stretch along one axis: which destination pixel
// it writes and which source pixel it reads. A negative extent runs from
// its origin backwards; the source index is i × |source| / |dest|.
struct Axis {
    // Held in 64 bits so that the product of step and source extent in Source cannot overflow for
    // int inputs.
    int64_t origin, extent, sourceOrigin, sourceExtent;
    int64_t Dest(int64_t i) const { return extent < 0 ? origin - i : origin + i; }
    int64_t Source(int64_t i) const
    {
        // Doubling 3 source pixels to 6 reads 0, 0, 1, 1, 2, 2; halving 8 to 4 reads 0, 2, 4, 6.
        // The destination extent must not be 0, which StretchBlt rules out first.
        const int64_t k = i * (sourceExtent < 0 ? -sourceExtent : sourceExtent) / (extent < 0 ? -extent : extent);
        return sourceExtent < 0 ? sourceOrigin - k : sourceOrigin + k;
    }
};

// The source indices for destination pixels lo..hi-1 (clip range) along an
// axis, in destination order; -1 where the source lies outside 0..limit-1.
// first receives the lowest destination pixel written.
std::vector<int> MapAxis(const Axis& axis, int lo, int hi, int limit, int& first)
{
    const int64_t n = axis.extent < 0 ? -axis.extent : axis.extent;
    // Destination pixels covered: [start, start + n).
    const int64_t start = axis.extent < 0 ? axis.origin - n + 1 : axis.origin;
    // A backward axis still covers an ascending range: origin 9 with extent -4 covers pixels 6 to
    // 9. Cutting that range to the clip first bounds the map by the clip, however large the
    // stretch.
    const int64_t from = std::max<int64_t>(start, lo), to = std::min<int64_t>(start + n, hi);
    std::vector<int> map;
    // `first` stays unset here, so callers must test for an empty map before using it.
    if (from >= to)
        return map;
    first = int(from);
    map.reserve(size_t(to - from));
    for (int64_t d = from; d < to; ++d) {
        // Turns the pixel back into its step from the origin: on the backward axis above, pixel 9
        // is step 0 and pixel 6 is step 3.
        const int64_t i = axis.extent < 0 ? axis.origin - d : d - axis.origin;
        const int64_t s = axis.Source(i);
        map.push_back(s >= 0 && s < limit ? int(s) : -1);
    }
    return map;
}

// The source indices a map reads (lo..hi; hi < 0 when none) and the map
// entries that read them (firstEntry..lastEntry).
struct Bounds {
    // The starting values let the first index read replace both lo and hi, and hi doubles as the
    // mark for nothing read.
    int lo = INT32_MAX, hi = -1, firstEntry = 0, lastEntry = -1;
};

Bounds ReadBounds(const std::vector<int>& from)
{
    Bounds b;
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i] < 0)
            continue;
        // Has to come before hi is updated, since hi < 0 is what marks the first entry that reads.
        // For {-1, 5, 4, -1} the result is lo 4, hi 5, entries 1 to 2.
        if (b.hi < 0)
            b.firstEntry = int(i);
        b.lastEntry = int(i);
        b.lo = std::min(b.lo, from[i]);
        b.hi = std::max(b.hi, from[i]);
    }
    return b;
}

// |b - a|, capped at the int range.
int Extent(int a, int b)
{
    // The difference of two ints can need 33 bits, so it is taken in 64 and then capped.
    return int(std::min<int64_t>(std::abs(int64_t(b) - a), INT32_MAX));
}

} // namespace

// Only borrows the picture, which must outlive the DC.
DC::DC(dib::Dib& picture) : picture_(&picture) {}

// picture_ is taken from owned_, so owned_ has to be declared before it in the class for the
// pointer to be set by then.
DC::DC(std::unique_ptr<dib::Dib> owned) : owned_(std::move(owned)), picture_(owned_.get()) {}

std::unique_ptr<DC> DC::CreateCompatible(int width, int height)
{
    auto picture = std::make_unique<dib::Dib>();
    // The new picture starts zero-filled; a size that Dib refuses gives a null pointer.
    if (!picture->Create(width, height, 24))
        return nullptr;
    return std::unique_ptr<DC>(new DC(std::move(picture)));
}

std::unique_ptr<DC> DC::CreateMonochrome(int width, int height)
{
    auto picture = std::make_unique<dib::Dib>();
    // At one bit Create also sets up a two-entry palette, black for 0 and white for 1.
    if (!picture->Create(width, height, 1))
        return nullptr;
    return std::unique_ptr<DC>(new DC(std::move(picture)));
}

bool DC::CanDraw() const
{
    // A Dib may also hold 4, 8 or 32 bits, but painting exists only for these two depths. Drawing
    // calls test this before they touch pixels.
    return (picture_->Bits() == 24 || picture_->Bits() == 1) && !picture_->Empty();
}

// On a one-bit picture the colour is first reduced to a bit, and the drawing mode then works on
// that bit.
void DC::PaintSpans(const std::vector<Span>& spans, COLORREF colour, int rop2)
{
    if (OneBit())
        paint1::Spans(*picture_, spans, paint1::BitOf(*picture_, colour), rop2);
    else
        paint24::Spans(*picture_, spans, colour, rop2);
}

void DC::PaintRect(const RECT& r, COLORREF colour)
{
    if (OneBit())
        paint1::Rect(*picture_, r, paint1::BitOf(*picture_, colour));
    else
        paint24::Rect(*picture_, r, colour);
}

// Like the other selectors and setters, hands back the previous value so that the caller can put
// it back later.
Pen DC::SelectObject(const Pen& pen)
{
    return std::exchange(state_.pen, pen);
}

Brush DC::SelectObject(const Brush& brush)
{
    return std::exchange(state_.brush, brush);
}

Font DC::SelectObject(const Font& font)
{
    return std::exchange(state_.font, font);
}

int DC::SelectClipRgn(const Region* region)
{
    // A region that is not complex is fully described by its box, so clipRegion is set only for a
    // complex one and the faster box-only paths apply otherwise.
    state_.clipRegion.reset();
    if (!region) {
        state_.clipped = false;
        state_.clip = {};
        return SIMPLEREGION;
    }
    state_.clipped = true;
    state_.clip = region->Box();
    const int kind = region->Kind();
    // A private copy, so later changes to the caller's region have no effect. Being shared and
    // const, it can be held by several saved states without being copied again.
    if (kind == COMPLEXREGION)
        state_.clipRegion = std::make_shared<const Region>(*region);
    return kind;
}

RECT DC::GetClipBox() const
{
    const RECT whole{0, 0, Width(), Height()};
    // Stays within the picture even if the region reaches beyond it; rasterising and blitting rely
    // on this box to keep them inside the pixel memory.
    return state_.clipped ? Intersect(whole, state_.clip) : whole;
}

COLORREF DC::SetTextColor(COLORREF colour)
{
    return std::exchange(state_.textColour, colour);
}

COLORREF DC::SetBkColor(COLORREF colour)
{
    return std::exchange(state_.bkColour, colour);
}

int DC::SetBkMode(int mode)
{
    // An unknown mode returns 0 and leaves the current one in force; the setters below treat bad
    // values the same way.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(state_.bkMode, mode);
}

int DC::SetROP2(int rop2)
{
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return std::exchange(state_.rop2, rop2);
}

int DC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(state_.fillMode, mode);
}

int DC::SetArcDirection(int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)
        return 0;
    return std::exchange(state_.arcDirection, direction);
}

int DC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(state_.stretchMode, mode);
}

unsigned DC::SetTextAlign(unsigned align)
{
    // TA_CENTER (6) and TA_BASELINE (24) are two-bit values, so they serve as masks for their
    // direction. The upper bit of a pair alone, 4 or 16, names no alignment and is refused, as is
    // any bit outside both pairs.
    const unsigned horizontal = align & TA_CENTER, vertical = align & TA_BASELINE;
    if ((align & ~(TA_CENTER | TA_BASELINE)) != 0 || horizontal == 4 || vertical == 16)
        return GDI_ERROR;
    return std::exchange(state_.textAlign, align);
}

int DC::SaveDC()
{
    saved_.push_back(state_);
    return int(saved_.size());
}

bool DC::RestoreDC(int saved)
{
    const int depth = int(saved_.size());
    // Negative numbers count back from the newest: with 3 states saved, -1 means level 3 and -3
    // means level 1.
    const int level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth)
        return false;
    // The restored level is dropped along with those saved after it, so restoring level 1 of 3
    // empties the stack.
    state_ = saved_[size_t(level - 1)];
    saved_.resize(size_t(level - 1));
    return true;
}

bool DC::InsideClip(int x, int y) const
{
    const RECT c = GetClipBox();
    // The box test comes first, so the region is searched only for points inside it. Right and
    // bottom edges are exclusive.
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom &&
           (!state_.clipRegion || state_.clipRegion->PtInRegion(x, y));
}

void DC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    FillSolidRect(RECT{x, y, PinCoord(PinCoord(x) + PinCoord(cx)), PinCoord(PinCoord(y) + PinCoord(cy))}, colour);
}

void DC::FillSolidRect(const RECT& r, COLORREF colour)
{
    // The background colour changes even when nothing can be drawn, and it stays changed for later
    // text and blits.
    state_.bkColour = colour;
    if (!CanDraw())
        return;
    // Corners may come in either order: left 10 and right 6 fill columns 6 to 9.
    const RECT ordered{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom)};
    const RECT inside = Intersect(ordered, GetClipBox());
    if (!state_.clipRegion) {
        PaintRect(inside, colour);
        return;
    }
    for (const RECT& piece : state_.clipRegion->RectsWithin(inside))
        PaintRect(piece, colour);
}

COLORREF DC::SetPixel(int x, int y, COLORREF colour)
{
    if (!CanDraw() || !InsideClip(x, y))
        return CLR_INVALID;
    if (OneBit()) {
        const int bit = paint1::BitOf(*picture_, colour);
        paint1::Set(*picture_, x, y, bit);
        // Reports the colour the picture really shows, which on one bit can differ from the one
        // asked for.
        return paint1::ColourOf(*picture_, bit);
    }
    paint24::Set(*picture_, x, y, colour);
    // Masking to 24 bits keeps a successful result apart from CLR_INVALID, which SetPixelV depends
    // on.
    return colour & 0xFFFFFF;
}

bool DC::SetPixelV(int x, int y, COLORREF colour)
{
    return SetPixel(x, y, colour) != CLR_INVALID;
}

COLORREF DC::GetPixel(int x, int y) const
{
    if (!CanDraw() || !InsideClip(x, y))
        return CLR_INVALID;
    return OneBit() ? paint1::ColourOf(*picture_, paint1::Get(*picture_, x, y)) : paint24::Get(*picture_, x, y);
}

POINT DC::MoveTo(int x, int y)
{
    return std::exchange(state_.position, POINT{x, y});
}

void DC::PaintShapeSpans(const SpanSet& spans, COLORREF colour)
{
    if (!cover_) {
        PaintSpans(spans.Spans(), colour, state_.rop2);
        return;
    }
    // Take cuts the list in place, so it works on a copy and the shape's own spans stay whole.
    uncovered_ = spans.Spans();
    cover_->Take(uncovered_);
    PaintSpans(uncovered_, colour, state_.rop2);
}

void DC::PaintShape(bool withInterior)
{
    // The outline is made ready before the interior because it is subtracted from it below.
    stroke_.Normalize();
    if (state_.clipRegion)
        state_.clipRegion->Clip(stroke_);
    if (withInterior) {
        interior_.Normalize();
        if (state_.clipRegion)
            state_.clipRegion->Clip(interior_);
        // Taking the outline out of the interior means no pixel is painted by both; under an
        // inverting mode a second pass would undo the first.
        interior_.Subtract(stroke_);
        PaintShapeSpans(interior_, state_.brush.Color());
    }
    if (!state_.pen.IsNull())
        PaintShapeSpans(stroke_, state_.pen.Color());
}

bool DC::LineTo(int x, int y)
{
    // The position moves to the end point even when the call then fails or the pen draws nothing.
    const POINT from = std::exchange(state_.position, POINT{x, y});
    if (!CanDraw())
        return false;
    if (state_.pen.IsNull())
        return true;
    const POINT path[2] = {from, {x, y}};
    stroke_.Clear();
    raster::StrokePath(stroke_, path, 2, false, state_.pen.Width(), GetClipBox());
    PaintShape(false);
    return true;
}

bool DC::Polyline(const POINT* points, int count)
{
    if (!CanDraw() || !points || count < 2)
        return false;
    // A null pen counts as success with nothing to paint. The current position is neither used nor
    // moved here.
    if (state_.pen.IsNull())
        return true;
    stroke_.Clear();
    raster::StrokePath(stroke_, points, count, false, state_.pen.Width(), GetClipBox());
    PaintShape(false);
    return true;
}

bool DC::PolyBezier(const POINT* points, int count)
{
    if (!CanDraw() || !points)
        return false;
    const std::vector<POINT> path = raster::FlattenBeziers(points, count);
    if (path.empty())
        return false;
    if (state_.pen.IsNull())
        return true;
    // A curve that collapsed to one point is a line of length 0.
    const POINT single[2] = {path.front(), path.front()};
    return path.size() == 1 ? Polyline(single, 2) : Polyline(path.data(), int(path.size()));
}

bool DC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (!CanDraw())
        return false;
    raster::Box box;
    // A box that MakeBox refuses has no arc to draw, which is not an error. Passing the full
    // extents as corner sizes makes the box one ellipse, as in Ellipse.
    if (state_.pen.IsNull() ||
        !raster::MakeBox(box, left, top, right, bottom, Extent(left, right), Extent(top, bottom)))
        return true;
    stroke_.Clear();
    raster::ArcOutline(stroke_, box, {xStart, yStart}, {xEnd, yEnd}, state_.arcDirection == AD_CLOCKWISE,
                       state_.pen.Width(), GetClipBox());
    PaintShape(false);
    return true;
}

bool DC::DrawBox(int left, int top, int right, int bottom, int ew, int eh)
{
    if (!CanDraw())
        return false;
    const RECT clip = GetClipBox();
    const bool brush = !state_.brush.IsNull();
    raster::Box box;
    // Cleared up front because MakeBox may refuse the box; PaintShape then finds empty sets
    // instead of the spans of an earlier shape.
    interior_.Clear();
    stroke_.Clear();
    if (state_.pen.IsNull()) {
        if (brush) {
            // Without an outline the filled box ends one pixel earlier.
            left = PinCoord(left), top = PinCoord(top), right = PinCoord(right), bottom = PinCoord(bottom);
            // For corners 0 and 10 the far edge becomes 9. Taking the larger coordinate first
            // makes this hold for swapped corners too.
            const int r = std::max(left, right) - 1, b = std::max(top, bottom) - 1;
            if (raster::MakeBox(box, std::min(left, right), std::min(top, bottom), r, b, ew, eh))
                raster::BoxArea(interior_, box, clip);
            PaintShape(true);
        }
        return true;
    }
    // One pass gives both the outline and, when there is a brush, the area inside it.
    if (raster::MakeBox(box, left, top, right, bottom, ew, eh))
        raster::BoxOutline(stroke_, brush ? &interior_ : nullptr, box, state_.pen.Width(), clip);
    PaintShape(brush);
    return true;
}

bool DC::Rectangle(int left, int top, int right, int bottom)
{
    return DrawBox(left, top, right, bottom, 0, 0);
}

bool DC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return DrawBox(left, top, right, bottom, ellipseWidth, ellipseHeight);
}

bool DC::Ellipse(int left, int top, int right, int bottom)
{
    // The corner ellipse as large as the box: the whole shape is one ellipse.
    return DrawBox(left, top, right, bottom, Extent(left, right), Extent(top, bottom));
}

bool DC::Polygon(const POINT* points, int count)
{
    if (!CanDraw() || !points || count < 2)
        return false;
    const RECT clip = GetClipBox();
    const bool brush = !state_.brush.IsNull();
    interior_.Clear();
    stroke_.Clear();
    if (brush)
        raster::FillPolygon(interior_, points, count, state_.fillMode, clip);
    // Unlike Polyline, the path is closed: the last point is joined back to the first.
    if (!state_.pen.IsNull())
        raster::StrokePath(stroke_, points, count, true, state_.pen.Width(), clip);
    PaintShape(brush);
    return true;
}

bool DC::BitBlt(int x, int y, int width, int height, const DC& source, int xSource, int ySource, uint32_t rop)
{
    // With equal extents on both sides every step reads the source pixel of the same number, so
    // this is a plain copy.
    return StretchBlt(x, y, width, height, source, xSource, ySource, width, height, rop);
}

bool DC::StretchBlt(int x, int y, int width, int height, const DC& source, int xSource, int ySource,
                    int sourceWidth, int sourceHeight, uint32_t rop)
{
    blit::Op op;
    // Checked before the sizes, so an unknown raster operation fails even for an empty block.
    if (!rop::TableOf(rop, op.table) || !CanDraw() || !source.CanDraw())
        return false;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return true;
    op.zeroColour = state_.textColour;
    op.oneColour = state_.bkColour;
    op.sourceBk = source.state_.bkColour;
    const RECT clip = GetClipBox();
    const dib::Dib& from = source.Picture();
    blit::StretchMap map;
    map.fromX = MapAxis({x, width, xSource, sourceWidth}, clip.left, clip.right, from.Width(), map.destX0);
    map.fromY = MapAxis({y, height, ySource, sourceHeight}, clip.top, clip.bottom, from.Height(), map.destY0);
    if (map.fromX.empty() || map.fromY.empty())
        return true;
    // Compares pictures, not contexts, since two DCs can be set up on the same Dib.
    if (&from != picture_) {
        blit::Stretch(*picture_, from, map, op, state_.clipRegion.get());
        return true;
    }
    // Source and destination share the picture: when what is read meets
    // what is written, read from a copy of the part that is read.
    const Bounds readX = ReadBounds(map.fromX), readY = ReadBounds(map.fromY);
    if (readX.hi < 0 || readY.hi < 0)
        return true;
    // Entries that read nothing write nothing either, so only those between the first and last
    // reading entry count as written.
    const int writeX0 = map.destX0 + readX.firstEntry, writeX1 = map.destX0 + readX.lastEntry;
    const int writeY0 = map.destY0 + readY.firstEntry, writeY1 = map.destY0 + readY.lastEntry;
    // Being apart along one axis is enough: reading columns 0 to 9 and writing 10 to 19 never
    // meets, whatever the rows. All these bounds are inclusive.
    if (readX.hi < writeX0 || readX.lo > writeX1 || readY.hi < writeY0 || readY.lo > writeY1) {
        blit::Stretch(*picture_, from, map, op, state_.clipRegion.get());
        return true;
    }
    // One-bit rows are copied from a whole byte on, so bits keep their places.
    const int x0 = OneBit() ? readX.lo & ~7 : readX.lo;
    dib::Dib snapshot;
    if (!snapshot.Create(readX.hi - x0 + 1, readY.hi - readY.lo + 1, from.Bits()))
        return false;
    snapshot.Palette() = from.Palette();
    const size_t offset = OneBit() ? size_t(x0 >> 3) : size_t(x0) * 3;
    // Reading bits 13 to 20 gives x0 = 8 and copies bytes 1 and 2; the snapshot is then 13 pixels
    // wide, which also takes 2 bytes.
    const size_t bytes = OneBit() ? size_t((readX.hi >> 3) - (x0 >> 3) + 1) : size_t(readX.hi - x0 + 1) * 3;
    for (int row = readY.lo; row <= readY.hi; ++row)
        std::copy_n(from.ViewRow(row) + offset, bytes, snapshot.ViewRow(row - readY.lo));
    // The maps still name columns and rows of the full picture, so they are shifted to the
    // snapshot's origin, with -1 kept as the mark for no source.
    for (int& v : map.fromX)
        v = v >= 0 ? v - x0 : -1;
    for (int& v : map.fromY)
        v = v >= 0 ? v - readY.lo : -1;
    blit::Stretch(*picture_, snapshot, map, op, state_.clipRegion.get());
    return true;
}

bool DC::TextOut(int x, int y, std::string_view text)
{
    if (!CanDraw())
        return false;
    const std::shared_ptr<const text::Face> face = text::FaceFor(state_.font.Description());
    if (!face)
        return false;
    const RECT clip = GetClipBox();
    const bool opaque = state_.bkMode == OPAQUE;
    // The background cell is outlined only in opaque mode; a null pointer leaves it out.
    text::Outline(glyphs_, opaque ? &cell_ : nullptr, *face, state_.font.Description(), text, {x, y},
                  state_.textAlign, clip);
    // Text borrows the shapes' span sets but goes straight to PaintSpans with R2_COPYPEN, so
    // neither the drawing mode nor cover_ affects it.
    auto paint = [&](SpanSet& spans, const raster::Contours& contours, int fillMode, COLORREF colour) {
        spans.Clear();
        raster::FillContours(spans, contours, fillMode, clip);
        spans.Normalize();
        if (state_.clipRegion)
            state_.clipRegion->Clip(spans);
        PaintSpans(spans.Spans(), colour, R2_COPYPEN);
    };
    // The background goes down first so that the glyphs land on top of it.
    if (opaque && !text.empty())
        paint(interior_, cell_, ALTERNATE, state_.bkColour);
    paint(stroke_, glyphs_, WINDING, state_.textColour);
    return true;
}

SIZE DC::GetTextExtent(std::string_view text) const
{
    const std::shared_ptr<const text::Face> face = text::FaceFor(state_.font.Description());
    // Measuring needs no drawable picture, only a face; without one the result is SIZE{}.
    return face ? text::Extent(*face, state_.font.Description(), text) : SIZE{};
}

} // namespace gdi
