/*
 * Cuts the plane into slices round one tip and paints them one after another. CreateVortexZones
 * works out the slices in original pixels; PaintZone fills each and scatters strokes at random
 * points inside it, multiplying by the anti-alias level only when it draws. Colours are read from
 * the original, not from the drawing, so a zone does not pick up paint from its neighbours. The
 * parameters are put in range on a copy before the zone count is used.
 */
#include "Vorticist.h"

#include "DrawHelpers.h"
#include "Log.h"
#include "NodeMesh.h"
#include "ParamChecks.h"
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool VorticistParams::GoodParams()
{
    // One zone makes the progress divide by zero and more than twenty leave
    // no strokes, so the count keeps to the dialog's range.
    m_uZones = std::clamp(m_uZones, VORTICIST_MIN_ZONES, VORTICIST_MAX_ZONES);
    // Mixing within 0 to 1 keeps the blend weight PaintZone draws, from 1 - mixing to 1, within 0
    // to 1 too.
    ClampParam(m_dMixing, VORTICIST_MIN_MIXING, VORTICIST_MAX_MIXING);
    return true;
}

void VorticistParams::AutoChoose()
{
    m_uZones = uint32_t(RandomIntRange(int(VORTICIST_MIN_ZONES), int(VORTICIST_MAX_ZONES)));
    m_dMixing = RandomReal(0.0, 0.5);
    RandomColorAndComplement(m_crOther2, m_crOther1);
}

std::vector<VortexZone> CreateVortexZones(int W, int H, int n)
{
    TheLog().Log(2, "Vorticist, CreateMainTrigs (%d)\n", n);
    // The far corners lie one diagonal from the tip, enough for the straight far side to clear the
    // picture. With 5 zones on 1000 x 1000 that side is 1414 * cos 36° = 1144 away, while no
    // picture corner is more than about 990 from the tip.
    const double D = std::sqrt(double(W) * W + double(H) * H);
    const double r = (double(W) + H) / 10.0;
    CVec tip(W / 2, H / 2, 0);
    tip.x += RandomReal(-r, r);
    tip.y += RandomReal(-r, r);
    // The offset can leave a long thin picture: at 1000 x 100 it reaches 110 pixels either way
    // from a middle of 50. The tip is then set just inside the edge.
    if (tip.x <= 0)
        tip.x = 2.0;
    if (tip.x >= W - 1)
        tip.x = W - 2;
    if (tip.y <= 0)
        tip.y = 2.0;
    if (tip.y >= H - 1)
        tip.y = H - 2;
    const double start = RandomReal(-PI, PI);
    std::vector<double> angles(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The start is at most half a turn and the step adds less than a full one, so taking off
        // one turn is enough.
        double a = k * TWO_PI / n + start;
        if (a > PI)
            a -= TWO_PI;
        else if (a < -PI)
            a += TWO_PI;
        angles[size_t(k)] = a;
    }
    std::vector<VortexZone> zones(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The last slice wraps to the first angle, and neighbours use the very same angle, so the
        // ring closes without a gap.
        const double a = angles[size_t(k)], b = angles[size_t((k + 1) % n)];
        zones[size_t(k)] = {{tip, tip + CVec(std::cos(a), std::sin(a), 0) * D, tip + CVec(std::cos(b), std::sin(b), 0) * D}};
    }
    return zones;
}

namespace {

gdi::POINT Truncated(const CVec& v, int factor = 1)
{
    // Scaling before truncation keeps the fraction: 10.6 at factor 4 becomes 42, not 40.
    return {gdi::TruncToInt(v.x * factor), gdi::TruncToInt(v.y * factor)};
}

void PaintZone(gdi::DC& drawing, const gdi::DC& original, const VortexZone& zone, COLORREF colour, int strokes,
               double mixing, int aa, const XformContext& context)
{
    const CVec& v0 = zone.v[0];
    TheLog().Log(2, "DoVorticistMainTrig starting, iNumStrokes=%d\n", strokes);
    // The sample point adds the corners' sum, so it often lies outside the
    // picture; it is read at the nearest pixel inside.
    const COLORREF base = ColourAtClamped(original, Truncated(v0 * 0.95 + (zone.v[0] + zone.v[1] + zone.v[2]) * 0.05));
    const gdi::Brush oldBrush = drawing.SelectObject(gdi::Brush(base));
    // Without a pen the fill gets no outline along the edges shared with other zones.
    const gdi::Pen oldPen = drawing.SelectObject(gdi::StockPen(gdi::NULL_PEN));
    const gdi::POINT scaled[3] = {Truncated(zone.v[0], aa), Truncated(zone.v[1], aa), Truncated(zone.v[2], aa)};
    drawing.Polygon(scaled, 3);

    CVec low, high;
    VecBounds(low, high, zone.v, 3);
    const gdi::POINT corners[3] = {Truncated(zone.v[0]), Truncated(zone.v[1]), Truncated(zone.v[2])};
    // How many tries find a stroke depends on the region's pixels.
    const gdi::Region region = gdi::Region::CreatePolygon(corners, 3, gdi::ALTERNATE);
    const int W = original.Width(), H = original.Height();
    // Much of a zone's bounding box lies outside the picture or the slice, and those points are
    // thrown away. The limit ends the loop for a zone with few or no usable pixels, which then
    // gets fewer strokes.
    const int64_t maxTries = int64_t(strokes) * 100 + 1;
    int drawn = 0;
    for (int64_t t = 0; t < maxTries && drawn < strokes && !context.Stopped(); ++t) {
        const int x = gdi::TruncToInt(RandomReal(low.x, high.x));
        const int y = gdi::TruncToInt(RandomReal(low.y, high.y));
        if (x < 0 || x > W - 1 || y < 0 || y > H - 1 || !region.PtInRegion(x, y))
            continue;
        const CVec p(x, y, 0);
        // The stroke runs on from the point, away from the tip, for a tenth of their distance: 20
        // pixels at 200 from the tip, so strokes lengthen outward.
        const CVec end = p - (v0 - p) * 0.1;
        const COLORREF c = BlendColors(RandomReal(1.0 - mixing, 1.0), original.GetPixel(x, y), colour);
        drawing.SelectObject(gdi::Pen(gdi::PS_SOLID, 2 * aa, c));
        drawing.MoveTo(x * aa, y * aa);
        drawing.LineTo(gdi::TruncToInt(end.x * aa), gdi::TruncToInt(end.y * aa));
        ++drawn;
    }
    drawing.SelectObject(oldPen);
    drawing.SelectObject(oldBrush);
    TheLog().Log(2, "DoVorticistMainTrig finished\n");
}

} // namespace

bool ApplyVorticistFilter(const VorticistParams& record, XformContext& context)
{
    VorticistParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const int aa = context.GetAntiAliasLevel();
    const int n = int(params.m_uZones);
    gdi::DC drawing(context.pdcFil->Dib());
    const gdi::DC original(in.Dib());

    context.Progress(0, 10, 50, "vortex vortax vortin vortox");
    const std::vector<VortexZone> zones = CreateVortexZones(W, H, n);
    context.Progress(0, 10, 100, "triangle biangle bisector ");
    // More zones get fewer strokes each: 875 for 5 zones, 500 for 20.
    const int strokes = 1000 - gdi::TruncToInt(double(n) / 20 * 500);
    for (int z = 0; z < n; ++z) {
        TheLog().Log(2, "VorticistMainTrig (%d of %d)\n", z, n);
        const COLORREF colour = RandomBool() ? params.m_crOther1 : params.m_crOther2;
        PaintZone(drawing, original, zones[size_t(z)], colour, strokes, params.m_dMixing, aa, context);
        if (context.Stopped())
            break;
        // Dividing by n - 1 lets the last zone report 100, and needs the minimum zone count that
        // GoodParams enforces.
        context.Progress(10, 100, z * 100 / (n - 1), "compass ruler ");
    }
    context.Progress(0, 10, 100, "");
    return !context.Stopped();
}
