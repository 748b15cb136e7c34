/*
 * Spins a web over the picture and hangs dew drops on its bright parts. ApplySpiderWebFilter gets
 * the spoke directions from Anchors, lays a grid of points along the spokes, wobbles them and lets
 * them sag, and then Web::Segment draws the spokes and after them the rings. The points must be
 * final before drawing starts, because neighbouring segments share them. Positions are in original
 * pixels and are multiplied by the anti-alias factor A when drawn.
 */
#include "SpiderWeb.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Geometry.h"
#include "Log.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <vector>

namespace {

// A NaN from a damaged value takes the range's lower end.
double ClampReal(double v, double lo, double hi)
{
    // Comparisons with NaN are false, so std::clamp alone would hand it back unchanged.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// Both lookups below read this table, and the first entry also serves as the description of an
// unknown mode.
const struct {
    int mode;
    const char* text;
} kColourings[] = {{WEBCOL_FROM_IMAGE, "From Image"}, {WEBCOL_RANDOM, "Random"}, {WEBCOL_FIXED, "Fixed"}};

} // namespace

const char* GetWebColDesc(int mode)
{
    for (const auto& c : kColourings)
        if (c.mode == mode)
            return c.text;
    TheLog().Log(0, "GetWebColDesc could not match type%d\n", mode);
    return kColourings[0].text;
}

int GetWebColFromDesc(const char* text)
{
    // The match ignores case; a text that is not in the table is logged and read as colouring from
    // the image.
    for (const auto& c : kColourings)
        if (strcasecmp(c.text, text) == 0)
            return c.mode;
    TheLog().Log(0, "GetWebColFromDesc(%s) could not match\n", text);
    return WEBCOL_FROM_IMAGE;
}

// The colouring modes are left as they are; Web::Colour deals with an unknown one when it is first
// used.
bool SpiderWebParams::GoodParams()
{
    m_uRings = std::clamp(m_uRings, SPIDERWEB_MIN_RINGS, SPIDERWEB_MAX_RINGS);
    m_uSpokes = std::clamp(m_uSpokes, SPIDERWEB_MIN_SPOKES, SPIDERWEB_MAX_SPOKES);
    m_uDewArea = std::clamp(m_uDewArea, SPIDERWEB_MIN_DEW, SPIDERWEB_MAX_DEW);
    m_dWobble = ClampReal(m_dWobble, SPIDERWEB_MIN_WOBBLE, SPIDERWEB_MAX_WOBBLE);
    m_dGravity = ClampReal(m_dGravity, SPIDERWEB_MIN_GRAVITY, SPIDERWEB_MAX_GRAVITY);
    m_dDropSize = ClampReal(m_dDropSize, SPIDERWEB_MIN_DROP, SPIDERWEB_MAX_DROP);
    return true;
}

void SpiderWebParams::AutoChoose(CHsv& selection)
{
    selection.SetSmoothing(0);
    selection.SetInvert(false);
    m_Background.AutoChoose(1.0, 45, 60);
    m_bThreadsVisible = RandomInt(0, 100) > 95 ? 0 : 1;
    m_uRings = uint32_t(RandomIntRange(26, int(SPIDERWEB_MAX_RINGS)));
    m_uSpokes = uint32_t(RandomIntRange(40, int(SPIDERWEB_MAX_SPOKES)));
    m_uDewArea = uint32_t(RandomIntRange(int(SPIDERWEB_MIN_DEW), 50));
    m_dWobble = RandomReal(SPIDERWEB_MIN_WOBBLE, 1.0);
    m_dDropSize = RandomReal(SPIDERWEB_MIN_DROP, 0.55);
    m_dGravity = RandomReal(SPIDERWEB_MIN_GRAVITY, SPIDERWEB_MAX_GRAVITY);
    // Scaling by 5 pushes a random colour toward the bright end, so that threads and drops stand
    // out.
    m_crThread = ScaleColor(RandomColor(), 5.0);
    m_crDrop = ScaleColor(RandomColor(), 5.0);
    // With the picture itself as background, threads in its own colours would hardly show, so
    // fixed colours are used there.
    const int colouring = m_Background.m_bUseOriginal ? WEBCOL_FIXED : WEBCOL_FROM_IMAGE;
    m_iThreadColouring = m_iDropColouring = colouring;
}

namespace {

COLORREF PixelAt(const CDADC& picture, int x, int y)
{
    // Rows are stored bottom up and pixels as blue, green, red: in a picture 100 rows high, y = 0
    // is stored row 99. Nothing is checked here, so the caller must keep x and y inside the
    // picture.
    const uint8_t* p = picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes()) + size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

// What the segments of one run share. It holds references and a plain field pointer, so it must
// not outlive the run, and it is filled by position, so the member order matters.
struct Web {
    const SpiderWebParams& params;
    const XformContext& context;
    gdi::DC& dc;
    const CDADC& original;
    const uint8_t* field;
    SIZE size;
    int A;
    int threshold;
    double dropSize; // original pixels

    COLORREF Colour(int mode, COLORREF fixed, int x, int y) const
    {
        switch (mode) {
        case WEBCOL_FROM_IMAGE:
            // Spokes and rings reach beyond the picture, so a thread's midpoint can lie outside;
            // it then takes the colour of the nearest edge pixel.
            return WobbleColor(PixelAt(original, std::clamp(x, 0, size.cx - 1), std::clamp(y, 0, size.cy - 1)), 0.25);
        case WEBCOL_RANDOM:
            return RandomColor();
        case WEBCOL_FIXED:
            return fixed;
        default:
            TheLog().Log(1, "Bad spider color : %d\n", mode);
            AbortFlag() = 1; // the idea ends as stopped
            return 0;
        }
    }

    // Draws the thread if threads are visible, then scatters drops along it. Hidden threads still
    // get their dew.
    void Segment(const CVec& p, const CVec& q) const
    {
        if (params.m_bThreadsVisible) {
            const COLORREF c = Colour(params.m_iThreadColouring, params.m_crThread, gdi::TruncToInt((p.x + q.x) / 2),
                                      gdi::TruncToInt((p.y + q.y) / 2));
            SelectPenAndBrush(dc, gdi::PS_SOLID, A, c, c);
            dc.MoveTo(gdi::TruncToInt(p.x * A), gdi::TruncToInt(p.y * A));
            dc.LineTo(gdi::TruncToInt(q.x * A), gdi::TruncToInt(q.y * A));
        }
        const double length = std::hypot(q.x - p.x, q.y - p.y);
        // About one drop for every three drop widths, and at least one try: length 40 and drop
        // size 4 give 10 / 3 + 1 = 4. The cap keeps the conversion to unsigned in range when drops
        // are tiny.
        const unsigned drops = unsigned(std::min(length / dropSize, 1e6)) / 3u + 1u;
        const int rho = std::max(1, gdi::TruncToInt(A * dropSize / 2));
        for (unsigned k = 0; k < drops; ++k) {
            const double a = RandomReal(0.025, 0.975);
            const int x = gdi::TruncToInt(p.x + (q.x - p.x) * a), y = gdi::TruncToInt(p.y + (q.y - p.y) * a);
            // The bounds are tested before the field is read. A rejected drop is not tried again,
            // so dark stretches simply stay bare.
            if (x < 0 || x >= size.cx || y < 0 || y >= size.cy || int(GetForceFieldValue(field, x, y, size)) <= threshold)
                continue;
            const COLORREF c = Colour(params.m_iDropColouring, params.m_crDrop, x, y);
            SelectPenAndBrush(dc, gdi::PS_SOLID, A, c, c);
            dc.Ellipse(x * A - rho, y * A - rho, x * A + rho, y * A + rho);
        }
    }
};

// The anchors round the centre, starting at the bottom: the bottom middle,
// b on the right arc, the top-right corner, b along the top from right to
// left, the top-left corner, b on the left arc.
std::vector<CVec> Anchors(int W, int H, unsigned b)
{
    const double cx = W / 2, cy = H / 2, r = H - cy;
    std::vector<CVec> anchors;
    const auto arc = [&](double from, double to) {
        for (unsigned i = 0; i < b; ++i) {
            // Dividing by b + 1 leaves out both ends, which are anchors of their own: b = 2 places
            // points at one and two thirds of the arc.
            const double theta = from + (i + 1) * (to - from) / (b + 1);
            anchors.emplace_back(double(gdi::TruncToInt(cx + r * std::cos(theta))),
                                 double(gdi::TruncToInt(cy + r * std::sin(theta))), 0.0);
        }
    };
    anchors.emplace_back(double(W / 2), double(H - 1), 0.0);
    // With y growing downward, HALF_PI points to the bottom; the angle falls through 0 on the
    // right to the top-right corner. The later steps keep the same sense of rotation, because the
    // rings join neighbours in this list.
    arc(HALF_PI, -std::atan2(cy, W - cx));
    anchors.emplace_back(double(W - 1), 0.0, 0.0);
    // W = 400 and b = 3 give x = 300, 200 and 100.
    for (unsigned i = 0; i < b; ++i)
        anchors.emplace_back(double(unsigned(W) - unsigned(W) * (i + 1) / (b + 1)), 0.0, 0.0);
    anchors.emplace_back(0.0, 0.0, 0.0);
    arc(std::fabs(std::atan2(cy, cx)) + PI, HALF_PI);
    return anchors;
}

} // namespace

bool ApplySpiderWebFilter(const SpiderWebParams& record, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    SpiderWebParams params = record;
    params.GoodParams();
    const CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int A = context.GetAntiAliasLevel();
    context.Progress(0, 2, 100, "Spinning...");
    gdi::DC dc(context.pdcFil->Dib());
    const gdi::DC original(context.pdcIn->Dib());
    DrawBackgroundOrImage(dc, original, params.m_Background, context.abort);
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 5, 100, "Hanging the frame...");

    // Anchors returns 3 * b + 3 points, so the spoke count is rounded down to a multiple of three:
    // 40 wanted spokes give b = 12 and 39 spokes.
    const unsigned b = (params.m_uSpokes - 3) / 3;
    if (b == 0)
        return false;
    const std::vector<CVec> anchors = Anchors(W, H, b);
    const int n = int(anchors.size());
    const int R = int(params.m_uRings);
    std::vector<CVec> points(size_t(n) * size_t(R));
    // The rings of one spoke lie next to each other; ring 0 is the outermost.
    const auto at = [&](int spoke, int ring) -> CVec& { return points[size_t(spoke) * size_t(R) + size_t(ring)]; };
    context.Progress(0, 10, 100, "Spokes...");

    const double D50 = GetRealFromDiagonalPercent(50, size), D100 = GetRealFromDiagonalPercent(100, size);
    const double w = GetRealFromDiagonalPercent(params.m_dWobble, size) / 2;
    const CVec centre(double(W / 2), double(H / 2), 0.0);
    for (int i = 0; i < n; ++i) {
        const CVec towards = anchors[size_t(i)] - centre;
        const double distance = std::hypot(towards.x, towards.y);
        // An anchor on the centre itself (a picture one or two pixels tall)
        // gives its spoke no direction: the spoke stays on the centre.
        const double f = distance > 0 ? D50 / distance : 0.0;
        for (int j = 0; j < R; ++j) {
            // The factor f puts ring 0 half a diagonal from the centre whatever the anchor's own
            // distance, so the web reaches the corners. The rings then close in evenly: R = 5
            // gives 1, 0.75, 0.5, 0.25 and 0 times that length, and the last ring sits at the
            // centre but for the wobble.
            const double u = (1.0 - double(j) / (R - 1)) * f;
            CVec p = centre + towards * u;
            const double dx = RandomReal(-w, w);
            const double dy = RandomReal(-w, w);
            p.x += dx;
            p.y += dy;
            at(i, j) = p;
            // A stop leaves points unfilled; the drawing loops test for it before they use them.
            if (context.Stopped())
                break;
        }
    }
    for (CVec& p : points) {
        // The web hangs from the two top corners: m is the distance to the nearer one, so points
        // far from both sag most. With a diagonal of 1000, gravity 0.2, y = 300 and m = 500, y
        // becomes 330.
        const double m = std::min(std::hypot(p.x, p.y), std::hypot(p.x - (W - 1), p.y));
        p.y = p.y * (1 + params.m_dGravity * m / D100);
    }
    context.Progress(0, 20, 100, "Dewy morning...");
    const int t = GetAutoThresholdLevel(int(params.m_uDewArea), field.get(), size);

    // Segment selects new pens and brushes as it goes, so the original ones are kept here and put
    // back after the loops, also when a stop ends them.
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    const Web web{params, context, dc, in, field.get(), size, A, t,
                  GetRealFromDiagonalPercent(params.m_dDropSize, size)};
    for (int i = 0; i < n && !context.Stopped(); ++i) {
        for (int j = 0; j + 1 < R; ++j)
            web.Segment(at(i, j), at(i, j + 1));
        context.Progress(20, 80, i * 100 / n);
    }
    for (int k = 0; k < R && !context.Stopped(); ++k) {
        for (int i = 0; i < n; ++i)
            web.Segment(at(i, k), at((i + 1) % n, k));
        context.Progress(80, 100, k * 100 / R);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
