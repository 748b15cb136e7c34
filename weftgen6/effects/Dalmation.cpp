/*
 * Paints two sets of spots over the dark and the light parts of the picture. The input is turned
 * into a field of heights; for each half of the height range the entry point builds a mask, draws
 * a complete sheet of blobs on a scratch bitmap and blits it to the output through the mask. Mask
 * and scratch are reused, so that order has to hold within each pass. Both have the output's size,
 * while the field goes with the input's.
 */
#include "Dalmation.h"

#include "DrawHelpers.h"
#include "ForceField.h"
#include "Grids.h"
#include "Log.h"
#include "Masks.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cmath>

bool DalmationParams::GoodParams()
{
    m_uBlobsA = std::clamp(m_uBlobsA, DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS);
    m_uBlobsB = std::clamp(m_uBlobsB, DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS);
    ClampParam(m_dBlobSizeA, DALMATION_MIN_SIZE, DALMATION_MAX_SIZE);
    ClampParam(m_dBlobSizeB, DALMATION_MIN_SIZE, DALMATION_MAX_SIZE);
    return true;
}

void DalmationParams::AutoChoose(CHsv& selection)
{
    const double m = (DALMATION_MIN_SIZE + DALMATION_MAX_SIZE) / 2;
    // The values 90 to 100 count, so 11 in 100 get a colour pair; the others are black on white.
    if (RandomIntRange(1, 100) >= 90) {
        RandomColorAndComplement(m_crForeground, m_crBackground);
    } else {
        m_crForeground = 0x000000;
        m_crBackground = 0xFFFFFF;
    }
    m_uBlobsA = uint32_t(RandomIntRange(int(DALMATION_MIN_BLOBS), int(DALMATION_MAX_BLOBS)));
    // Many small blobs on one side, few large ones on the other.
    if (m_uBlobsA > DALMATION_MID_BLOBS) {
        m_dBlobSizeA = RandomReal(DALMATION_MIN_SIZE, m);
        m_uBlobsB = uint32_t(RandomIntRange(int(DALMATION_MIN_BLOBS), int(DALMATION_MID_BLOBS)));
        m_dBlobSizeB = RandomReal(m, DALMATION_MAX_SIZE);
    } else {
        m_dBlobSizeA = RandomReal(m, DALMATION_MAX_SIZE);
        m_uBlobsB = uint32_t(RandomIntRange(int(DALMATION_MID_BLOBS), int(DALMATION_MAX_BLOBS)));
        m_dBlobSizeB = RandomReal(DALMATION_MIN_SIZE, m);
    }
    // Changes the caller's selection too, with a smoothing from the range 4 to 8.
    selection.SetSmoothing(RandomInt(8 / 2, 8));
}

namespace {

// A filled 30-point polygon of radius about r round the centre.
void DrawBlob(gdi::DC& dc, gdi::POINT centre, int r)
{
    constexpr int kPoints = 30;
    gdi::POINT points[kPoints];
    for (int k = 0; k < kPoints; ++k) {
        const double rk = r * RandomReal(0.9, 1.1);
        // The wobble multiplies the angle, so it grows round the blob: point 0 stays at 0°, while
        // point 29, at 348°, may shift about 17° either way.
        const double angle = (k * (2.0 * PI) / kPoints) * RandomReal(0.95, 1.05);
        points[k] = {gdi::TruncToInt(std::cos(angle) * rk + centre.x), gdi::TruncToInt(std::sin(angle) * rk + centre.y)};
    }
    dc.Polygon(points, kPoints);
}

// One feature: the ground colour with `blobs` blobs of `size` percent of the
// diagonal on a circular grid.
void DrawFeature(CDADC& scratch, const DalmationParams& params, uint32_t blobs, double size,
                 const XformContext& context)
{
    const SIZE drawingSize{scratch.Width(), scratch.Height()};
    // Halved because size is a width: 100 pixels give a radius of 50. The diagonal is the scratch
    // bitmap's, so blobs grow with the antialias level.
    const int r = GetPixelsFromDiagonalPercent(size, drawingSize) / 2;
    gdi::DC dc(scratch.Dib());
    // Clears the blobs of the previous feature, since the scratch bitmap serves both.
    dc.FillSolidRect(0, 0, drawingSize.cx, drawingSize.cy, params.m_crBackground);
    const CCircGrid grid(drawingSize, int(blobs));
    SelectPenAndBrush(dc, gdi::PS_SOLID, 1, params.m_crForeground, params.m_crForeground);
    for (int p = 0; p < int(grid.m_uRings); ++p) {
        const unsigned n = grid.GetRingNodeCount(p);
        // Also keeps the division below from meeting a zero count.
        if (n == 0)
            continue;
        // Half the spacing along the ring: a circumference of 600 with 12 nodes gives 50, so 25.
        const int jitter = int(unsigned(gdi::TruncToInt(grid.GetRingCircumference(p) / n)) / 2u);
        for (unsigned k = 0; k < n; ++k) {
            gdi::POINT centre = grid.GetNodeCenter(p, int(k));
            JitterPoint(centre, jitter);
            DrawBlob(dc, centre, r);
        }
        if (context.Stopped())
            return;
    }
}

} // namespace

bool ApplyDalmationFilter(const DalmationParams& record, XformContext& context)
{
    DalmationParams params = record;
    params.GoodParams();
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()};
    context.Progress(0, 5, 100, "Where *IS* that dog...? ");
    const CHsv selection = context.selection;
    const ForceField field = CreateForceField(&in, &selection);
    if (!field)
        return false;
    CDADC scratch(out.Width(), out.Height());
    context.Progress(0, 10, 100, "Here boy!....");
    const std::unique_ptr<gdi::DC> mask = CreateMonochromeDC(out.Width(), out.Height());
    // Both bitmaps are tested before the first blit, so a failure leaves the output as it was.
    if (!mask || !scratch.Ok()) {
        TheLog().Log(1, "CreateMonochromeDC failed in Dalmata");
        return false;
    }
    context.Progress(0, 15, 100, "Snuffle....");
    // Feature A over the dark half, feature B (drawn last, so it takes 127)
    // over the light half.
    const struct {
        int lo, hi;
        uint32_t blobs;
        double size;
    } features[] = {{0, 127, params.m_uBlobsA, params.m_dBlobSizeA}, {127, 255, params.m_uBlobsB, params.m_dBlobSizeB}};
    for (int i = 0; i < 2; ++i) {
        SetStatusText("...Paw...");
        SetMaskForRange(mask.get(), features[i].lo, features[i].hi, field.get(), size, aa, context.abort);
        // The mask may be half built after a stop; leaving here keeps it from being used for a
        // blit.
        if (context.Stopped())
            break;
        SetStatusText("...Woof...");
        DrawFeature(scratch, params, features[i].blobs, features[i].size, context);
        if (context.Stopped())
            break;
        SetStatusText("...Grrrr...");
        TheLog().Log(2, "About to Dalmation TransparentBlit (%p,%p,%p)\n", static_cast<void*>(&out),
                     static_cast<void*>(&scratch), static_cast<void*>(mask.get()));
        TransparentBlit(&out, &scratch, mask.get());
        // The percentage passed is 0 after the first feature and 100 after the second.
        context.Progress(15, 90, i * 100);
    }
    // Reached after a break as well, so the status text is also cleared when the user stops.
    SetStatusText("Pal...");
    context.Progress(0, 10, 100);
    SetStatusText("");
    return !context.Stopped();
}
