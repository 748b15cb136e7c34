/*
 * Traces lines of equal height through a grid and draws them as lines or dots. Contour checks the
 * request, prepares the device context and runs a Tracer, whose Allocate and PrepareLevels must
 * succeed before TraceLevels. For each level the tracer follows contours that enter at the border,
 * then closed ones inside. drawLine walks from cell to cell, collects points and marks edges in
 * flags_, which keeps the interior scan from starting on them again. Finished points go to
 * DrawContour.
 */
#include "Contourer.h"

#include "DrawHelpers.h"
#include "Log.h"
#include "XformContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The height of a corner outside the grid: it ends a contour.
constexpr double kStop = 4294967295.0;
// Labels stand this many segments apart along the contours of one call.
constexpr int kLabelSpacing = 90;
// Finer steps than this would trace levels without end.
constexpr double kMinStep = 0.01;

struct Point {
    double x, y; // 0..1 across the grid
};

// Keeps a reference to the request, which must outlive it. One tracer serves one call, so the
// label spacing carries over from contour to contour.
class Tracer {
public:
    explicit Tracer(const ContourDef& r) : req_(r) {}

    bool Allocate()
    {
        const size_t cells = size_t(req_.W) * size_t(req_.H);
        try {
            flags_.assign(size_t(req_.W + 1) * size_t(req_.H), 0);
            // Grown as contours need it, up to the cap; kept between contours.
            points_.reserve(std::min<size_t>(2 * cells, 65536));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The cap on the points of one contour; savePoint overwrites the last point once it is
        // reached.
        maxPoints_ = 2 * cells;
        return true;
    }

    bool PrepareLevels(double first, double step);
    void TraceLevels();

private:
    // Corner k (0 to 3, counted from the entry edge) of cell (x, y) entered
    // through edge d (0 left, 1 bottom, 2 right, 3 top).
    double GetCornerValue(int x, int y, int d, int k) const
    {
        // Adding d turns the table, so the same code serves all four entry edges. Entered from the
        // left, corners 0 and 1 are top left and bottom left; entered from the bottom, they are
        // bottom left and bottom right.
        static constexpr int kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const int* c = kCorner[(k + d) & 3];
        const int cx = x + c[0], cy = y + c[1];
        if (cx < 0 || cy < 0 || cx >= req_.W || cy >= req_.H)
            return kStop;
        return req_.pHeights[size_t(cy) * size_t(req_.W) + size_t(cx)];
    }
    // The flag byte and bit of the cell's edge `relative` to entry edge d;
    // false for an edge whose byte lies outside the first W × H.
    bool EdgeFlag(int x, int y, int d, int relative, size_t& index, uint8_t& bit) const
    {
        // An edge shared by two cells has one flag, whichever cell asks: with W 10, the right edge
        // of cell (3, 2) and the left edge of cell (4, 2) both give byte 25. Bit 1 is for upright
        // edges and bit 2 for level ones.
        const int e = (relative + d) & 3;
        int64_t i = 0;
        switch (e) {
        case 0: i = int64_t(y) * req_.W + x + 1, bit = 1; break;       // left
        case 2: i = int64_t(y) * req_.W + x + 2, bit = 1; break;       // right
        case 3: i = int64_t(y) * req_.W + x + 1, bit = 2; break;       // top
        default: i = int64_t(y + 1) * req_.W + x + 1, bit = 2; break; // bottom
        }
        if (i < 0 || i >= int64_t(req_.W) * req_.H)
            return false;
        index = size_t(i);
        return true;
    }
    bool faceInUse(int x, int y, int d, int relative) const
    {
        size_t i;
        uint8_t bit;
        return EdgeFlag(x, y, d, relative, i, bit) && (flags_[i] & bit) != 0;
    }
    void SetFaceInUse(int x, int y, int d, int relative)
    {
        size_t i;
        uint8_t bit;
        if (EdgeFlag(x, y, d, relative, i, bit))
            flags_[i] |= bit;
    }
    bool savePoint(int x, int y, int d);
    void startEdge(int side);
    void TraceInterior();
    void drawLine(int x, int y, int d);
    void DrawContour();
    void DrawContourLine();
    void DrawContourDots();
    bool Stopped() const { return AbortFlag().load() != 0; }

    const ContourDef& req_;
    double largest_ = 0, smallest_ = 0, mean_ = 0;
    bool aboveMean_ = false;
    double level_ = 0, step_ = 0;
    std::vector<uint8_t> flags_;
    std::vector<Point> points_;
    size_t maxPoints_ = 0;
    int labelCounter_ = 0; // segments since the last label, across the call's contours
};

bool Tracer::PrepareLevels(double first, double step)
{
    const size_t count = size_t(req_.W) * size_t(req_.H);
    double sum = 0;
    smallest_ = largest_ = req_.pHeights[0];
    for (size_t i = 0; i < count; ++i) {
        const double v = req_.pHeights[i];
        sum += v;
        if (v > largest_)
            largest_ = v;
        else if (v < smallest_)
            smallest_ = v;
    }
    mean_ = sum / double(count);
    // A flat grid has no contours; a step that does not climb would never end.
    if (smallest_ == largest_ || !(step >= kMinStep) || !(std::fabs(first) <= 1e6) || !(step <= 1e6) ||
        (first - smallest_) / step > 1e6)
        return false;
    // Steps down to the first level that is not above the lowest height: from 100 by 30 with a
    // lowest height of 35 it goes 70, 40, 10. A result of 0 or less is replaced by one step. The
    // check above limits this to about a million rounds.
    double level = first;
    while (level > smallest_)
        level -= step;
    if (!(level > 0))
        level = step;
    level_ = level;
    step_ = step;
    return true;
}

void Tracer::TraceLevels()
{
    const size_t cells = size_t(req_.W) * size_t(req_.H);
    // A level at or below the lowest height draws nothing, since no corner lies under it.
    while (level_ < largest_) {
        aboveMean_ = level_ >= mean_;
        // Marks belong to one level only. Clearing the first W * H bytes is enough, as EdgeFlag
        // refuses indexes beyond them.
        std::memset(flags_.data(), 0, cells);
        // The border comes first: a contour that ends at the border would, if begun inside, be
        // followed from its middle to one end only.
        for (int side = 0; side < 4; ++side)
            startEdge(side);
        TraceInterior();
        if (Stopped())
            return;
        level_ += step_;
    }
}

void Tracer::startEdge(int side)
{
    const int W = req_.W, H = req_.H;
    // A contour starts only where corner 0 is at or above the level and corner 1 below it. Seen
    // from its other end the two are swapped, so an open contour is not begun from both ends.
    const auto visit = [this](int x, int y, int d) {
        if (GetCornerValue(x, y, d, 0) >= level_ && GetCornerValue(x, y, d, 1) < level_)
            drawLine(x, y, d);
    };
    // Goes round the border: down the left, along the bottom, up the right and back along the top.
    // Cells end at W - 2 and H - 2, because a cell needs a neighbour to its right and below.
    switch (side) {
    case 0: for (int y = 0; y <= H - 2; ++y) visit(0, y, 0); break;
    case 1: for (int x = 0; x <= W - 2; ++x) visit(x, H - 2, 1); break;
    case 2: for (int y = H - 2; y >= 0; --y) visit(W - 2, y, 2); break;
    case 3: for (int x = W - 2; x >= 0; --x) visit(x, 0, 3); break;
    default: break;
    }
}

void Tracer::TraceInterior()
{
    // Left edges are enough, because a closed contour crosses upright edges in both directions and
    // so has at least one with the high corner on top. In the last row the lower corner is kStop,
    // which is not below the level, so nothing starts there.
    for (int x = 1; x <= req_.W - 2; ++x)
        for (int y = 0; y <= req_.H - 1; ++y)
            if (GetCornerValue(x, y, 0, 0) >= level_ && GetCornerValue(x, y, 0, 1) < level_ && !faceInUse(x, y, 0, 0))
                drawLine(x, y, 0);
}

bool Tracer::savePoint(int x, int y, int d)
{
    const double a = GetCornerValue(x, y, d, 0), b = GetCornerValue(x, y, d, 1);
    if (a == b)
        return false;
    // Where the level cuts the edge, as a share of the way from corner 0 to corner 1: heights 60
    // and 20 at level 50 give 0.25. These corners run down the left edge, right along the bottom,
    // up the right edge and left along the top, hence the 1 - f in two cases.
    const double f = (a - level_) / (a - b);
    double px = x, py = y;
    switch (d) {
    case 0: py += f; break;
    case 1: px += f, py += 1; break;
    case 2: px += 1, py += 1 - f; break;
    default: px += 1 - f; break;
    }
    // The outermost corners map to 0 and 1. The division needs at least two columns and two rows,
    // which Contour makes sure of.
    const Point p{px / (req_.W - 1), py / (req_.H - 1)};
    if (points_.size() < maxPoints_)
        points_.push_back(p);
    else
        points_.back() = p;
    return true;
}

// Throughout the walk corner 0 of the entry edge is at or above the level and corner 1 below it;
// each turn below keeps this true for the next cell.
void Tracer::drawLine(int x, int y, int d)
{
    points_.clear();
    // The point is saved before the mark is tested, so a closed contour gets its starting point
    // again at the end and is drawn shut.
    while (savePoint(x, y, d) && !faceInUse(x, y, d, 0)) {
        SetFaceInUse(x, y, d, 0);
        const double a3 = GetCornerValue(x, y, d, 3), a2 = GetCornerValue(x, y, d, 2);
        // The walk has left the grid; the crossing on the border is already saved.
        if (a3 == kStop || a2 == kStop)
            break;
        // A corner at the level counts as above it, as at the start of a
        // contour: heights and levels are whole numbers, so corners often
        // lie exactly on the level, and counting them on one side here and
        // the other there broke contours into short pieces.
        const bool high3 = a3 >= level_, high2 = a2 >= level_;
        int t;
        // Straight on, out between corners 2 and 3. In this and the next two cases the marked
        // edges are the two the contour does not cross. The exit edge must stay unmarked, as the
        // next round tests it and would stop there.
        if (high3 && !high2) {
            t = 0;
            SetFaceInUse(x, y, d, 1);
            SetFaceInUse(x, y, d, 3);
        } else if (high3) {
            t = 3; // out between corners 1 and 2
            SetFaceInUse(x, y, d, 2);
            SetFaceInUse(x, y, d, 3);
        } else if (!high2) {
            t = 1; // out between corners 3 and 0
            SetFaceInUse(x, y, d, 1);
            SetFaceInUse(x, y, d, 2);
        } else {
            // All four edges are crossed, so none but the entry is marked and a second contour can
            // still pass. Levels from the mean upwards cut off corner 0 and part the two high
            // corners; lower ones cut off corner 1 and keep the high corners joined.
            t = aboveMean_ ? 1 : 3; // a saddle
        }
        // The new d is the edge through which the next cell is entered, so 0, its left edge, means
        // a move to the right.
        d = (d + t) & 3;
        switch (d) {
        case 0: ++x; break;
        case 1: --y; break;
        case 2: --x; break;
        default: ++y; break;
        }
    }
    DrawContour();
}

void Tracer::DrawContour()
{
    switch (req_.iMode) {
    case CONTOUR_LINES: DrawContourLine(); break;
    case CONTOUR_DOTS: DrawContourDots(); break;
    default: TheLog().Log(1, "DrawContour, bad switch: %d", req_.iMode); break;
    }
}

gdi::POINT Scaled(const Point& p, int sx, int sy)
{
    return {gdi::TruncToInt(p.x * sx), gdi::TruncToInt(p.y * sy)};
}

void Tracer::DrawContourLine()
{
    // Drops tiny contours, and also the single point left by a start on an edge already marked.
    if (points_.size() < 8 || Stopped())
        return;
    const ContourLineStyle& s = req_.line;
    // Both limits belong to the middle colour.
    const COLORREF colour = level_ < s.m_dLowLimit ? s.m_crLow : level_ <= s.m_dHighLimit ? s.m_crMiddle : s.m_crHigh;
    const std::string label = ContourLabel(level_);
    gdi::DC& dc = *req_.pDC;
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, s.m_iPenWidth, colour));
    const COLORREF oldText = dc.SetTextColor(colour);
    const gdi::POINT first = Scaled(points_[0], req_.iScaleX, req_.iScaleY);
    dc.MoveTo(first.x, first.y);
    for (size_t i = 1; i < points_.size(); ++i) {
        const gdi::POINT p = Scaled(points_[i], req_.iScaleX, req_.iScaleY);
        dc.LineTo(p.x, p.y);
        // The first label falls on the 92nd segment drawn in the call, later ones on every 91st
        // after it, so many short contours share the labels.
        if (s.m_bNumbered && labelCounter_ > kLabelSpacing) {
            dc.TextOut(p.x, p.y, label);
            labelCounter_ = 0;
        }
        ++labelCounter_;
    }
    dc.SelectObject(oldPen);
    dc.SetTextColor(oldText);
}

void Tracer::DrawContourDots()
{
    if (points_.size() < 20 || Stopped())
        return;
    const ContourDotStyle& s = req_.dots;
    gdi::DC& dc = *req_.pDC;
    const gdi::Pen oldPen = dc.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    // Density 10 puts a dot on every point, density 1 on every tenth. The clamp keeps the step
    // from becoming 0, which would never end the loop.
    const size_t every = size_t(11 - std::clamp(s.m_iDensity, 1, 10));
    const int r = s.m_iRadius;
    for (size_t i = 0; i < points_.size(); i += every) {
        const gdi::POINT p = Scaled(points_[i], req_.iScaleX, req_.iScaleY);
        dc.SelectObject(gdi::Brush(WobbleColor(s.m_crColor, s.m_dColorWobble)));
        dc.Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace

std::string ContourLabel(double level)
{
    // Takes 255 as 1000 metres and cuts down to whole tens: level 200 gives 78.4, so 780m.
    return FormatText("%dm", gdi::TruncToInt(level / 2.55) * 10);
}

void Contour(const ContourDef& request)
{
    if (!request.pDC || request.W <= 0 || request.H <= 0) {
        TheLog().Log(1, "BAD PTR to contour\n");
        return;
    }
    if (!request.pHeights) {
        TheLog().Log(1, "WARNING,Contour, no ram allocated for data field in Contour");
        return;
    }
    // A single row or column has no cell to trace.
    if (request.W < 2 || request.H < 2)
        return;
    Tracer tracer(request);
    if (!tracer.Allocate()) {
        TheLog().Log(1, "Contour: no memory for the contour buffers");
        return;
    }
    gdi::DC& dc = *request.pDC;
    gdi::LOGFONT lf = DefaultEffectFont();
    // Text height is 2.5 percent of the vertical scale, so 25 for 1000, but at least 4.
    lf.lfHeight = std::max(4, gdi::TruncToInt(request.iScaleY * 2.5 / 100));
    gdi::Font font;
    if (request.iMode == CONTOUR_LINES && request.line.m_bNumbered && !font.CreateFontIndirect(gdi::ToLogFont(lf))) {
        // The labels cannot be drawn: the drawing ends as stopped.
        TheLog().Log(1, "Could not create font");
        AbortFlag() = 1;
        return;
    }
    // From here the caller's device context is changed, so every path must reach the restoring
    // calls at the end; the returns above come before any change.
    const gdi::Font oldFont = dc.SelectObject(font);
    const unsigned oldAlign = dc.SetTextAlign(gdi::TA_BASELINE | gdi::TA_CENTER);
    const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    if (tracer.PrepareLevels(request.dFirstLevel, request.dStep) && AbortFlag().load() == 0)
        tracer.TraceLevels();
    dc.SelectObject(oldFont);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
}
