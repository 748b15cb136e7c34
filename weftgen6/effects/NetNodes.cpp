/*
 * Picks points of a picture where a byte field is high, joins neighbours and draws the result
 * through two exchangeable drawers, one for connections and one for nodes. The CNetNodes
 * constructor does the whole build: a square or circular grid proposes points, Candidate filters
 * them and Connect fills the connection list; Draw then works from the stored lists. Node
 * positions are kept in field pixels and scaled by aa when drawn. The primitive drawers first try
 * a merged path that writes finished pixels, and fall back to drawing pass by pass. The abort flag
 * is polled between steps, which can leave a net partly built or drawn.
 */
#include "NetNodes.h"

#include "DrawHelpers.h"
#include "Geometry.h"
#include "Grids.h"
#include "Paint24.h"
#include "Raster.h"
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- Drawers -----------------------------------------------------------

void CNoderFunc::SaveAndSetupDC(gdi::DC& dc)
{
    m_iSavedDC = dc.SaveDC();
}

void CNoderFunc::RestoreDC(gdi::DC& dc)
{
    // Zero means that nothing is saved; clearing the number afterwards makes a second call do
    // nothing.
    if (m_iSavedDC != 0)
        dc.RestoreDC(m_iSavedDC);
    m_iSavedDC = 0;
}

// Draws the lines n times, from a wide dim pen to a narrow full-coloured one, so that they seem to
// glow. Bands that MergedGlow can take are written by it; the others go through the pass loop,
// with the same result.
void CPrimitiveConnexFunc::Draw(gdi::DC& dc, const std::vector<NetConnex>& connections,
                                const std::vector<NetNode>& nodes, int aa)
{
    const int n = std::max(1, int(m_iPasses));
    std::vector<Line> lines;
    // Half the widest pen plus two rows of slack, so that a line whose thick edge reaches into a
    // band is not skipped there: aa = 2 and n = 5 give 7.
    const int reach = aa * n / 2 + 2;
    const int count = int(nodes.size());
    for (const NetConnex& c : connections) {
        if (c.a < 0 || c.b < 0 || c.a >= count || c.b >= count)
            continue;
        const NetNode &p = nodes[size_t(c.a)], &r = nodes[size_t(c.b)];
        const gdi::POINT a{p.x * aa, p.y * aa}, b{r.x * aa, r.y * aa};
        lines.push_back({a, b, std::min(a.y, b.y) - reach, std::max(a.y, b.y) + reach});
    }
    const gdi::RECT box = dc.GetClipBox();
    const bool whole = box == gdi::RECT{0, 0, dc.Width(), dc.Height()};
    constexpr int kBandRows = 64;
    std::vector<gdi::Pen> pens;
    // With n = 3 and aa = 2 the widths are 6, 4 and 2, and the colour rises from one third to two
    // thirds to full.
    for (int q = 0; q < n; ++q)
        pens.emplace_back(gdi::PS_SOLID, aa * (n - q), ScaleColor(m_crColour, double(q + 1) / n));
    // MergedGlow writes three bytes a pixel straight into the picture, past clip and cover, so it
    // may run only where neither applies.
    const bool direct = whole && !dc.HasCover() && dc.CanDraw() && dc.Picture().Bits() == 24;
    // Every pass goes over every line, so the passes are drawn band of rows
    // by band of rows: a pixel meets the same passes in the same order, and
    // the band stays in the cache between them. Only an unclipped context
    // is cut into bands (a band is a clip of its own).
    const int band = whole ? kBandRows : std::max(1, box.bottom - box.top);
    std::vector<int> deepest;
    const int saved = dc.SaveDC();
    for (int top = box.top; top < box.bottom; top += band) {
        const int bottom = std::min(box.bottom, top + band);
        if (direct && MergedGlow(dc, lines, pens, top, bottom, deepest))
            continue;
        if (whole) {
            const gdi::Region clip = gdi::Region::CreateRect(box.left, top, box.right, bottom);
            dc.SelectClipRgn(&clip);
        }
        // Set again for each band, because the last pass of the band before left copy mode on.
        // Or-ing lets the glows of crossing lines add up.
        dc.SetROP2(gdi::R2_MERGEPEN);
        for (int q = 0; q < n; ++q) {
            dc.SelectObject(pens[size_t(q)]);
            if (q == n - 1)
                dc.SetROP2(gdi::R2_COPYPEN);
            for (const Line& l : lines) {
                if (l.bottom < top || l.top >= bottom)
                    continue;
                dc.MoveTo(l.a.x, l.a.y);
                dc.LineTo(l.b.x, l.b.y);
            }
        }
    }
    dc.RestoreDC(saved);
}

// One band of the passes merged into the picture at once. A pixel outside
// the last pass ends up as itself or-ed with the colour of every earlier
// pass that covers it (an or is the same whatever the order and however
// often), one inside the last pass as that pass's colour. Where each line's
// narrower pass lies inside its wider one on every row, the passes covering
// a pixel are all those up to the deepest one, so the band keeps only the
// deepest pass by pixel and writes each pixel once. False, with the band
// untouched, where some row breaks that nesting.
bool CPrimitiveConnexFunc::MergedGlow(gdi::DC& dc, const std::vector<Line>& lines, const std::vector<gdi::Pen>& pens,
                                      int top, int bottom, std::vector<int>& deepest)
{
    const int n = int(pens.size());
    const int width = dc.Width();
    const int rows = bottom - top;
    const gdi::RECT clip{0, top, width, bottom};
    // -1 means that no pass reached the pixel. The vector belongs to the caller, so its memory is
    // reused from band to band.
    deepest.assign(size_t(rows) * size_t(width), -1);
    std::vector<int> lo(static_cast<size_t>(rows)), hi(static_cast<size_t>(rows)); // the previous pass's run by row; lo >= hi: none
    // Bounds of the widest pass over the lines, row by row. They start inverted, so a row that no
    // line touches is not scanned in the final loop.
    std::vector<int> rowLo(static_cast<size_t>(rows), width), rowHi(static_cast<size_t>(rows), 0);
    gdi::SpanSet spans;
    // Keeping the larger index makes the order of crossing lines irrelevant.
    const auto mark = [&](int row, int x0, int x1, int q) {
        int* d = deepest.data() + size_t(row) * size_t(width);
        for (int x = x0; x < x1; ++x)
            d[x] = std::max(d[x], q);
    };
    for (const Line& l : lines) {
        if (l.bottom < top || l.top >= bottom)
            continue;
        std::fill(lo.begin(), lo.end(), 0);
        std::fill(hi.begin(), hi.end(), 0);
        for (int q = 0; q < n; ++q) {
            const gdi::POINT path[2] = {l.a, l.b};
            spans.Clear();
            gdi::raster::StrokePath(spans, path, 2, false, pens[size_t(q)].Width(), clip);
            spans.Normalize();
            int last = -1;
            for (const gdi::Span& s : spans.Spans()) {
                const int r = s.y - top;
                if (r == last)
                    return false; // two runs on a row
                // Rows of the previous pass this pass left: handled below.
                for (int k = last + 1; k < r; ++k)
                    if (lo[size_t(k)] < hi[size_t(k)]) {
                        // The previous pass was the deepest here, so its pixels are settled as q -
                        // 1, and the run is emptied to keep it from being marked again. In pass 0
                        // the runs are still empty, so -1 is not marked.
                        mark(k, lo[size_t(k)], hi[size_t(k)], q - 1);
                        lo[size_t(k)] = hi[size_t(k)] = 0;
                    }
                last = r;
                // Enforces the nesting that the merge rests on. Giving up here leaves the picture
                // as it was, since only the scratch vector has changed.
                if (q > 0 && !(lo[size_t(r)] <= s.x0 && s.x1 <= hi[size_t(r)] && lo[size_t(r)] < hi[size_t(r)]))
                    return false; // wider than the pass before
                if (q > 0) {
                    // Settles just the strips this pass leaves: a run 10..20 followed by 13..17
                    // marks 10..13 and 17..20 with q - 1, and 13..17 goes on to the next pass.
                    mark(r, lo[size_t(r)], s.x0, q - 1);
                    mark(r, s.x1, hi[size_t(r)], q - 1);
                } else {
                    // Later passes lie inside the first, so the first alone sets the bounds.
                    rowLo[size_t(r)] = std::min(rowLo[size_t(r)], s.x0);
                    rowHi[size_t(r)] = std::max(rowHi[size_t(r)], s.x1);
                }
                lo[size_t(r)] = s.x0;
                hi[size_t(r)] = s.x1;
            }
            for (int k = last + 1; k < rows; ++k)
                if (lo[size_t(k)] < hi[size_t(k)]) {
                    mark(k, lo[size_t(k)], hi[size_t(k)], q - 1);
                    lo[size_t(k)] = hi[size_t(k)] = 0;
                }
        }
        for (int k = 0; k < rows; ++k)
            if (lo[size_t(k)] < hi[size_t(k)])
                mark(k, lo[size_t(k)], hi[size_t(k)], n - 1);
    }
    // The or of the passes up to each one.
    std::vector<COLORREF> upTo(static_cast<size_t>(n));
    COLORREF merged = 0;
    for (int q = 0; q < n; ++q)
        upTo[size_t(q)] = merged |= pens[size_t(q)].Color() & 0xFFFFFF;
    const COLORREF lastColour = pens.back().Color() & 0xFFFFFF;
    dib::Dib& picture = dc.Picture();
    for (int r = 0; r < rows; ++r) {
        uint8_t* p = picture.ViewRow(top + r);
        const int* d = deepest.data() + size_t(r) * size_t(width);
        for (int x = rowLo[size_t(r)]; x < rowHi[size_t(r)]; ++x) {
            const int q = d[x];
            if (q < 0)
                continue;
            uint8_t* px = p + size_t(x) * 3;
            if (q == n - 1) {
                // COLORREF keeps red in the low byte while the picture stores blue first, hence
                // the reversed shifts.
                px[0] = uint8_t(lastColour >> 16), px[1] = uint8_t(lastColour >> 8), px[2] = uint8_t(lastColour);
            } else {
                const COLORREF c = upTo[size_t(q)];
                px[0] |= uint8_t(c >> 16), px[1] |= uint8_t(c >> 8), px[2] |= uint8_t(c);
            }
        }
    }
    return true;
}

CPrimitiveNoderFunc::CPrimitiveNoderFunc() = default;

CPrimitiveNoderFunc::CPrimitiveNoderFunc(COLORREF outline, COLORREF fill, int size, int passes, int shape, int aa)
    : m_crOutline(outline), m_crFill(fill), m_iSize(size), m_iGlowPasses(passes), m_iShape(shape)
{
    m_iScale = aa;
}

void CPrimitiveNoderFunc::Draw(gdi::DC& dc, const NetNode& node)
{
    const int A = m_iScale;
    int r = m_iSize * A / 2;
    const int cx = A * node.x, cy = A * node.y;
    const double a0 = RandomReal(0.0, PI);
    // Scales the radius by the node's value, from about half to one and a half: r = 20 becomes 11
    // at value 0, stays 20 at 127 and becomes 30 at 255.
    r += (int(node.value) - 127) * r / 255;
    gdi::POINT vertices[4];
    const int s = m_iShape == 1 ? 4 : 3;
    if (m_iShape != 2)
        for (int i = 0; i < s; ++i) {
            const double angle = double(i) / s * TWO_PI + a0;
            vertices[i] = {gdi::TruncToInt(std::sin(angle) * r + cx), gdi::TruncToInt(std::cos(angle) * r + cy)};
        }
    // The glow passes plus the final solid one; a glow count of zero or less still leaves one
    // pass.
    const int b = std::max(1, m_iGlowPasses + 1);
    if (MergedNode(dc, cx, cy, r, vertices, s, b))
        return;
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const int oldRop = dc.GetROP2();
    for (int c = 0; c < b; ++c) {
        const double f = double(c + 1) / b;
        const bool last = c == b - 1;
        dc.SelectObject(gdi::Pen(gdi::PS_SOLID, (b - c) * A, ScaleColor(m_crOutline, f)));
        dc.SetROP2(last ? gdi::R2_COPYPEN : gdi::R2_MERGEPEN);
        // The last pass copies its interior and outline over the whole
        // shape, where every earlier pass's interior lies (a wider pen only
        // narrows it): only their glowing outlines need drawing.
        dc.SelectObject(last ? gdi::Brush(m_crFill) : gdi::StockBrush(gdi::NULL_BRUSH));
        if (m_iShape == 2)
            dc.Ellipse(cx - r, cy - r, cx + r, cy + r);
        else
            dc.Polygon(vertices, s);
    }
    dc.SelectObject(oldPen);
    dc.SetROP2(oldRop);
    dc.SelectObject(oldBrush);
}

// A node's passes painted at once. Where every pass's outline lies inside
// the wider one before it, the part of each outline outside the next is
// or-ed once with the colours of all the passes up to it (an or is the
// same whatever the order and however often); then the last pass's
// interior and outline are copied over, as drawn one pass after the other.
// False, with nothing drawn, on a clipped or covered context, or where the
// outlines do not nest.
bool CPrimitiveNoderFunc::MergedNode(gdi::DC& dc, int cx, int cy, int r, const gdi::POINT* vertices, int count,
                                     int passes)
{
    const gdi::RECT clip = dc.GetClipBox();
    if (!(clip == gdi::RECT{0, 0, dc.Width(), dc.Height()}) || dc.HasCover() || !dc.CanDraw() ||
        dc.Picture().Bits() != 24)
        return false;
    m_Outlines.resize(size_t(passes));
    m_Interior.Clear();
    std::vector<COLORREF> colours(static_cast<size_t>(passes));
    for (int c = 0; c < passes; ++c) {
        const gdi::Pen pen(gdi::PS_SOLID, (passes - c) * m_iScale, ScaleColor(m_crOutline, double(c + 1) / passes));
        colours[size_t(c)] = pen.Color();
        gdi::SpanSet& stroke = m_Outlines[size_t(c)];
        stroke.Clear();
        const bool last = c == passes - 1;
        if (m_iShape == 2) {
            gdi::raster::Box box;
            const int d = int(std::min<int64_t>(std::abs(2 * int64_t(r)), INT32_MAX));
            if (gdi::raster::MakeBox(box, cx - r, cy - r, cx + r, cy + r, d, d))
                gdi::raster::BoxOutline(stroke, last ? &m_Interior : nullptr, box, pen.Width(), clip);
        } else {
            if (last)
                gdi::raster::FillPolygon(m_Interior, vertices, count, dc.GetPolyFillMode(), clip);
            gdi::raster::StrokePath(stroke, vertices, count, true, pen.Width(), clip);
        }
        stroke.Normalize();
    }
    // Checks the nesting before the first pixel is written: whatever outline c + 1 has outside
    // outline c must be empty. With a single pass there is nothing to check.
    for (int c = 0; c + 1 < passes; ++c) {
        m_Ring = m_Outlines[size_t(c) + 1];
        m_Ring.Subtract(m_Outlines[size_t(c)]);
        if (!m_Ring.Empty())
            return false;
    }
    dib::Dib& picture = dc.Picture();
    COLORREF merged = 0;
    for (int c = 0; c + 1 < passes; ++c) {
        merged |= colours[size_t(c)] & 0xFFFFFF;
        m_Ring = m_Outlines[size_t(c)];
        m_Ring.Subtract(m_Outlines[size_t(c) + 1]);
        gdi::paint24::Spans(picture, m_Ring.Spans(), merged, gdi::R2_MERGEPEN);
    }
    m_Interior.Normalize();
    // Cutting the last outline out of the interior leaves those pixels to the outline colour,
    // written next.
    m_Interior.Subtract(m_Outlines.back());
    gdi::paint24::Spans(picture, m_Interior.Spans(), gdi::Brush(m_crFill).Color(), gdi::R2_COPYPEN);
    gdi::paint24::Spans(picture, m_Outlines.back().Spans(), colours.back(), gdi::R2_COPYPEN);
    return true;
}

int IvySizeFromPercent(double percent, SIZE size)
{
    // Keeps the percentage within 2 to 6; the negated test sends NaN to 2 as well. A picture of
    // 800 × 600 has a diagonal of 1000, so 3 percent gives 30.
    const double p = !(percent >= 2.0) ? 2.0 : percent > 6.0 ? 6.0 : percent;
    const double w = size.cx, h = size.cy;
    return gdi::TruncToInt(std::sqrt(w * w + h * h) * p / 100.0);
}

CIvyConnexFunc::CIvyConnexFunc(COLORREF colour1, COLORREF colour2, double stemPercent, SIZE original)
    : m_crColour1(colour1), m_crColour2(colour2), m_iStemSize(IvySizeFromPercent(stemPercent, original))
{
}

void CIvyConnexFunc::Draw(gdi::DC& dc, const std::vector<NetConnex>& connections, const std::vector<NetNode>& nodes,
                          int aa)
{
    const gdi::Pen oldPen =
        dc.SelectObject(gdi::Pen(gdi::PS_SOLID, aa * m_iStemSize / 10, BlendColors(0.5, m_crColour1, m_crColour2)));
    const int count = int(nodes.size());
    for (const NetConnex& c : connections) {
        if (c.a < 0 || c.b < 0 || c.a >= count || c.b >= count)
            break;
        NetNode p = nodes[size_t(c.a)], q = nodes[size_t(c.b)];
        p.x *= aa, p.y *= aa, q.x *= aa, q.y *= aa;
        Stem(dc, p, q, aa);
        if (m_pAbort && m_pAbort->load())
            break;
    }
    dc.SelectObject(oldPen);
}

// Draws one connection as a bent line with leaves at some of its bends. The leaves wait until the
// line is finished, so that it does not run over them.
void CIvyConnexFunc::Stem(gdi::DC& dc, const NetNode& p, const NetNode& q, int aa)
{
    const auto stopped = [this] { return m_pAbort && m_pAbort->load() != 0; };
    const int k = RandomInt(2, 5);
    const int j = 3 * aa;
    dc.MoveTo(p.x, p.y);
    // k is at most 5 and gives k - 1 bends, so four places are enough.
    gdi::POINT bends[4];
    int made = 0;
    for (int i = 0; i <= k - 2; ++i) {
        // With k = 4 the bends sit at 1/4, 1/2 and 3/4 of the way, before a random shift of up to
        // 3 original pixels along each axis.
        const double from = double(k - i - 1) / k, to = double(i + 1) / k;
        gdi::POINT b{gdi::TruncToInt(p.x * from + q.x * to), gdi::TruncToInt(p.y * from + q.y * to)};
        b.x += RandomInt(-j, j);
        b.y += RandomInt(-j, j);
        dc.LineTo(b.x, b.y);
        bends[made++] = b;
        if (stopped())
            return;
    }
    dc.LineTo(q.x, q.y);
    const auto leaf = MakeLeafShape(2, 0.5);
    PolyStyle style;
    style.m_bFilled = 1;
    style.m_dOutlineWidth = aa;
    style.m_crFill = m_crColour1;
    style.m_crOutline = m_crColour2;
    // Leaf size follows the mean of the two node values, with a floor of half: aa = 2, stem size
    // 30 and values 200 and 100 give about 35.
    const double s = aa * m_iStemSize * std::max(0.5, (int(p.value) + int(q.value)) / 511.0);
    const int dx = q.x - p.x, dy = q.y - p.y;
    // Stems that run more up and down start from angle 0, flatter ones from a quarter turn; a stem
    // of no length takes 0. The leaf then sways by up to π / 8 and may be flipped by half a turn.
    const double base = (dx == 0 || (std::abs(dy) >= std::abs(dx) && dy != 0)) ? 0.0 : HALF_PI;
    for (int i = 0; i < made; ++i) {
        if (RandomInt(0, 100) > 66) {
            double angle = RandomReal(-PI / 8, PI / 8) + base;
            if (RandomBool())
                angle += PI;
            DrawTransformedPolygon(dc, *leaf, style, CVec(s, s, 1.0), angle, CVec(bends[i].x, bends[i].y, 0.0));
        }
        if (stopped())
            return;
    }
}

CIvyNoderFunc::CIvyNoderFunc(COLORREF fill, COLORREF line, double leafPercent, SIZE original, int aa)
    : m_iLeafSize(IvySizeFromPercent(leafPercent, original)), m_crFill(fill), m_crLine(line)
{
    m_iScale = aa;
}

void CIvyNoderFunc::Draw(gdi::DC& dc, const NetNode& node)
{
    const int A = m_iScale;
    const CVec centre(A * node.x, A * node.y, 0.0);
    const auto leaf = MakeLeafShape(2, 0.5);
    PolyStyle style;
    style.m_bFilled = 1;
    style.m_dOutlineWidth = A;
    style.m_crFill = WobbleColor(m_crFill, 0.075);
    style.m_crOutline = WobbleColor(m_crLine, 0.075);
    // Node values up to 127 share the floor of half size; above that the leaves grow, to full size
    // at 255.
    const double s = m_iLeafSize * A * std::max(0.5, node.value / 255.0);
    const int n = RandomInt(1, 4);
    for (int i = 0; i < n; ++i)
        DrawTransformedPolygon(dc, *leaf, style, CVec(s, s, 1.0), RandomReal(-PI, PI), centre);
}

// ---- The net -------------------------------------------------------------

CNetNodes::CNetNodes(const NetNodesDef& def)
    : m_pConnexFunc(def.connexFunc), m_pNoderFunc(def.noderFunc), m_pProgress(def.progress),
      m_iMaxNodes(def.iMaxNodes), m_iGridKind(def.gridKind), m_Texts{def.texts[0], def.texts[1], def.texts[2]},
      m_pAbort(def.abort)
{
    // Settings outside their range are replaced by a fixed default rather than moved to the
    // nearest limit: a threshold of 300 becomes 127, not 255. The negated test on the wobble
    // catches NaN too.
    int threshold = def.iMinThresh;
    if (threshold < 0 || threshold > 255)
        threshold = 127;
    double wobble = def.Wobbleness;
    if (!(wobble >= 0.0 && wobble <= 25.0))
        wobble = 12.5;
    int wanted = int(def.iNumNodes);
    if (def.iNumNodes < 5 || def.iNumNodes > 749)
        wanted = 377;
    if (m_iMaxNodes < 2 || m_iMaxNodes > 8)
        m_iMaxNodes = 3;
    const SIZE size = def.size;
    // Without a field or a size both lists stay empty, and Draw then has nothing to put down.
    if (!def.field || size.cx <= 0 || size.cy <= 0)
        return;
    const double w = size.cx, h = size.cy;
    const int jitter = gdi::TruncToInt(std::sqrt(w * w + h * h) * wobble / 100.0);
    if (m_iGridKind == NET_CIRCULAR_GRID)
        CircularBuild(def.field, size, threshold, jitter, wanted);
    else
        SquareBuild(def.field, size, threshold, jitter, wanted);
    if (Stopped())
        return;
    Connect();
}

// p is a copy, shifted at random before the field is read, so the node keeps the shifted place and
// the value found there. False tells the caller that the list has outgrown its limit; a point at
// or below the threshold still returns true, so the scan goes on.
bool CNetNodes::Candidate(const uint8_t* field, SIZE size, gdi::POINT p, int threshold, int jitter)
{
    JitterPointWithin(p, jitter, size);
    const int value = field[size_t(p.y) * size_t(size.cx) + size_t(p.x)];
    if (threshold < value) {
        m_Nodes.push_back(NetNode{uint8_t(value), p.x, p.y});
        if (m_Nodes.size() - 1 > size_t(NET_MAX_NODE_INDEX))
            return false;
    }
    return true;
}

void CNetNodes::SquareBuild(const uint8_t* field, SIZE size, int threshold, int jitter, int wanted)
{
    const CSquareGrid grid(size, wanted);
    m_Nodes.clear();
    for (uint32_t i = 0; i < grid.m_uAcross; ++i) {
        for (uint32_t j = 0; j < grid.m_uDown; ++j)
            if (!Candidate(field, size, grid.GetCellCentreChecked(int(i), int(j)), threshold, jitter))
                break;
        // Leaves before the maximum length is set; the constructor checks for the stop as well and
        // then skips Connect.
        if (Stopped())
            return;
    }
    // Ten percent above the cell size admits direct neighbours on the unshifted grid but not
    // diagonal ones: a cell of 40 gives 44, while its diagonal is about 56.
    m_iMaxLength = gdi::TruncToInt(grid.m_dCellSize * 1.1);
}

// How many points pass the threshold is not known beforehand, so the build is repeated with an
// adjusted grid and threshold until the count is within about 10 percent of the wanted one: for
// 377, from 339 to 414. After 150 tries the last result stands.
void CNetNodes::CircularBuild(const uint8_t* field, SIZE size, int threshold, int jitter, int wanted)
{
    int m = wanted, t = threshold;
    for (int tries = 0; tries < 150; ++tries) {
        const CCircGrid grid(size, m);
        m_Nodes.clear();
        for (int ring = 0; ring < int(grid.m_uRings); ++ring) {
            const int count = int(grid.GetRingNodeCount(ring));
            for (int node = 0; node < count; ++node) {
                const gdi::POINT p = grid.GetNodeCenter(ring, node);
                if (p.x < 0 || p.x >= size.cx || p.y < 0 || p.y >= size.cy)
                    continue;
                if (!Candidate(field, size, p, t, jitter))
                    break;
            }
        }
        m_iMaxLength = gdi::TruncToInt(grid.m_dCellSize);
        const int64_t k = int64_t(m_Nodes.size());
        // Too many nodes ask for a coarser grid and a higher threshold: 377 and 127 become 361 and
        // 132. Too few go the other way, to 392 and 121.
        if (k > int64_t(wanted) * 110 / 100) {
            m = m * 96 / 100;
            if (t < 255)
                t = t * 104 / 100;
        } else if (k < int64_t(wanted) * 90 / 100) {
            m = m * 104 / 100;
            if (t > 0)
                t = t * 96 / 100;
        } else {
            break;
        }
    }
}

// Finds the nearest node that has room left, lies within m_iMaxLength and is not yet joined to i,
// or gives -1. On equal distances the lower index wins, as a later node must be strictly nearer.
// Nodes on the same spot are passed over.
int CNetNodes::NearestFree(int i, const std::vector<int>& counts, const std::vector<std::vector<int>>& joined) const
{
    const int c = int(m_iMaxNodes);
    const int n = int(m_Nodes.size());
    const NetNode& from = m_Nodes[size_t(i)];
    int best = 64000, found = -1;
    for (int j = 0; j < n; ++j) {
        if (j == i || counts[size_t(j)] >= c)
            continue;
        const int dx = std::abs(from.x - m_Nodes[size_t(j)].x), dy = std::abs(from.y - m_Nodes[size_t(j)].y);
        if (dx > m_iMaxLength || dy > m_iMaxLength || dx > best || dy > best)
            continue;
        const int d = int(std::sqrt(double(dx) * dx + double(dy) * dy));
        if (d <= 0 || d >= m_iMaxLength || d >= best)
            continue;
        const auto& mine = joined[size_t(i)];
        if (std::find(mine.begin(), mine.end(), j) != mine.end())
            continue;
        best = d;
        found = j;
    }
    return found;
}

// Nodes are served in list order, so earlier ones get first choice and later ones may find their
// neighbours full.
void CNetNodes::Connect()
{
    const int n = int(m_Nodes.size());
    if (n == 0)
        return;
    const int c = int(m_iMaxNodes);
    std::vector<int> counts(static_cast<size_t>(n), 0);
    // Each node's partners, so that "already joined" is a look at a few.
    std::vector<std::vector<int>> joined(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        while (counts[size_t(i)] < c) {
            const int j = NearestFree(i, counts, joined);
            if (j < 0)
                break;
            // Both ends count and both lists learn of the partner, so a pair is stored once and
            // the limit holds for either node.
            ++counts[size_t(i)];
            ++counts[size_t(j)];
            joined[size_t(i)].push_back(j);
            joined[size_t(j)].push_back(i);
            m_Connex.push_back(NetConnex{i, j});
        }
        // Tested after a node is finished, so the list can pass the limit by a few entries.
        if (m_Connex.size() > NET_MAX_CONNECTIONS || Stopped())
            break;
        SetPercent(m_pProgress, 20, 80, int(int64_t(i) * 100 / n), m_Texts[2]);
    }
}

// Connections go first, so that the nodes cover their ends. Either drawer may be null, and its
// part is then left out.
void CNetNodes::Draw(gdi::DC& dc, int aa)
{
    if (m_pConnexFunc) {
        SetPercent(m_pProgress, 80, 90, 85, m_Texts[0]);
        m_pConnexFunc->Draw(dc, m_Connex, m_Nodes, aa);
    }
    if (Stopped() || !m_pNoderFunc)
        return;
    m_pNoderFunc->SaveAndSetupDC(dc);
    const int n = int(m_Nodes.size());
    for (int i = 0; i < n; ++i) {
        m_pNoderFunc->Draw(dc, m_Nodes[size_t(i)]);
        SetPercent(m_pProgress, 90, 100, int(int64_t(i) * 100 / n), m_Texts[1]);
        // Leaves the loop rather than the method, so that RestoreDC still runs.
        if (Stopped())
            break;
    }
    m_pNoderFunc->RestoreDC(dc);
}
