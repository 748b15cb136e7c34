/*
 * Turns the picture into wood by cutting its force field into repeating colour bands and
 * scattering grain strokes over the commonest one. ApplyWoodFilter first paints the bands, noting
 * each pixel's band in a map and counting them. It then picks the band with the highest count and
 * tries random points, drawing a stroke where the map shows that band. The map must therefore be
 * complete before the strokes begin, while the field can be freed once it is.
 */
#include "Wood.h"

#include "Blocks.h"
#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// One row of the table. Only the first `count` colours are set. The count must be 2 to 8: the
// drawing keeps arrays of eight, and its loop that waits for a band other than the dominant one
// would not end by itself with a single colour.
struct WoodType {
    const char* name;
    int count;
    COLORREF colours[8];
};

// The row number is what m_iWoodType stores, so reordering rows changes the wood of existing
// settings.
const WoodType kWoods[WOOD_TYPES] = {
    {"Legno05", 4, {RGB(105, 64, 41), RGB(151, 104, 71), RGB(179, 135, 98), RGB(142, 97, 70)}},
    {"Pav03", 4, {RGB(87, 61, 31), RGB(114, 87, 47), RGB(121, 89, 49), RGB(108, 65, 21)}},
    {"Legno04", 4, {RGB(135, 42, 8), RGB(158, 57, 15), RGB(174, 68, 14), RGB(186, 79, 19)}},
    {"Mahogany", 4, {RGB(131, 45, 32), RGB(110, 45, 51), RGB(43, 12, 9), RGB(79, 19, 21)}},
    {"Walnut", 4, {RGB(42, 51, 32), RGB(107, 53, 53), RGB(136, 57, 50), RGB(155, 105, 56)}},
    {"Radica", 4, {RGB(49, 22, 13), RGB(162, 53, 17), RGB(213, 76, 18), RGB(237, 102, 14)}},
    {"Pav07", 4, {RGB(246, 160, 100), RGB(246, 165, 95), RGB(200, 114, 46), RGB(188, 116, 54)}},
};

} // namespace

const char* GetWoodTypeName(int index)
{
    return index >= 0 && index < WOOD_TYPES ? kWoods[index].name : nullptr;
}

// Unlike the name lookup this clamps instead of returning null: 9 gives the last wood and -1 the
// first.
const COLORREF* GetWoodColours(int index)
{
    return kWoods[std::clamp(index, 0, WOOD_TYPES - 1)].colours;
}

bool WoodParams::GoodParams()
{
    if (m_iWoodType < 0 || m_iWoodType >= WOOD_TYPES)
        m_iWoodType = 0;
    // What the dialog can set (its slider) or the wizard choose: a period
    // of no levels, or a count of strokes beyond any search, has no wood.
    m_iGrainWidth = std::clamp(m_iGrainWidth, int32_t(WOOD_MIN_GRAIN), int32_t(WOOD_MAX_GRAIN));
    m_iStrokes = std::clamp(m_iStrokes, int32_t(WOOD_MIN_STROKES), int32_t(WOOD_MAX_STROKES));
    // An infinite or NaN angle would pass straight into the strokes. The direction needs no such
    // check, since the drawing treats anything but 2 and 3 as the fixed angle.
    if (!std::isfinite(m_dGrainAngle))
        m_dGrainAngle = 0.0;
    return true;
}

void WoodParams::AutoChoose(CHsv& selection)
{
    m_iStrokes = RandomInt(WOOD_MIN_STROKES, WOOD_MAX_STROKES);
    m_iGrainWidth = RandomInt(WOOD_MIN_GRAIN, WOOD_MAX_GRAIN);
    m_iGrainDirection = RandomInt(1, 3);
    // Half a turn covers every slant a stroke can have. The angle is drawn even when the chosen
    // direction ignores it.
    m_dGrainAngle = RandomReal(0.0, 3.14159265359);
    m_iWoodType = RandomInt(0, WOOD_TYPES - 1);
    selection.SetSmoothing(RandomInt(2, 5));
}

bool ApplyWoodFilter(const WoodParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    const int A = context.pdcFil->Width() / W;
    const SIZE size{W, H};
    const WoodType& wood = kWoods[std::clamp(int(params.m_iWoodType), 0, WOOD_TYPES - 1)];
    const int n = wood.count;
    const int G = std::clamp(int(params.m_iGrainWidth), WOOD_MIN_GRAIN, WOOD_MAX_GRAIN);
    const int strokes = std::clamp(int(params.m_iStrokes), WOOD_MIN_STROKES, WOOD_MAX_STROKES);

    context.Progress(0, 5, 100, "Seeding...");
    CHsv selection = context.selection;
    ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100);
    std::unique_ptr<uint8_t[]> levels(new (std::nothrow) uint8_t[size_t(W) * size_t(H)]);
    if (!levels)
        return false;

    COLORREF palette[8];
    const int start = RandomInt(0, n - 1);
    // Rotating the colours keeps their neighbours: start 2 of four gives the order 2, 3, 0, 1.
    for (int i = 0; i < n; ++i)
        palette[i] = wood.colours[(i + start) % n];

    SetStatusText("Growing tree...");
    int64_t counts[8] = {};
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < H; ++y) {
        COLORREF* colours = blocks.Colours();
        uint8_t* levelRow = &levels[size_t(y) * size_t(W)];
        for (int x = 0; x < W; ++x) {
            const int v = int(GetForceFieldValue(field.get(), x, y, size)) % G;
            // With G = 32 and four colours each band is 8 levels wide: a field value of 60 leaves
            // 28, and 28 * 4 / 32 = 3. As v is below G, k stays below n.
            const int k = v * n / G;
            colours[x] = palette[k];
            levelRow[x] = uint8_t(k);
            ++counts[k];
        }
        blocks.Put(y);
        context.Progress(10, 90, int(int64_t(y) * 100 / H));
        // Rows not reached stay unset in the map; the stroke loop tests Stopped before reading it.
        if (context.Stopped())
            break;
    }
    field.reset();
    SetStatusText("Sawing...");
    // On a tie the lower band wins.
    int dominant = 0;
    for (int k = 1; k < n; ++k)
        if (counts[k] > counts[dominant])
            dominant = k;
    // These draws only move the generator on, so the later draws fall as
    // they always have.
    while (RandomInt(0, n - 1) == dominant && !context.Stopped()) {
    }

    gdi::DC dc(context.pdcFil->Dib());
    const gdi::Pen oldPen = dc.SelectObject(gdi::Pen(gdi::PS_SOLID, A == 4 ? 3 : 1, ScaleColor(palette[dominant], 0.5)));
    // The centre may lie up to a whole width or height outside the drawing, which makes the
    // strokes bend less across it.
    const gdi::POINT centre{RandomInt(-W * A, 2 * W * A), RandomInt(-H * A, 2 * H * A)};
    int drawn = 1;
    int64_t attempts = 0;
    while (!context.Stopped()) {
        const int x = RandomInt(0, W - 1);
        const int y = RandomInt(0, H - 1);
        if (levels[size_t(y) * size_t(W) + size_t(x)] == dominant) {
            STICK stick;
            // The position must be set before StickAngleTo reads it. Direction 2 adds a quarter
            // turn to that angle, 3 takes it as it is.
            stick.x = x * A;
            stick.y = y * A;
            stick.length = RandomInt(A, 5 * A);
            if (params.m_iGrainDirection == 2)
                stick.angle = StickAngleTo(stick, centre) + 3.14159265359 / 2;
            else if (params.m_iGrainDirection == 3)
                stick.angle = StickAngleTo(stick, centre);
            else
                stick.angle = params.m_dGrainAngle;
            DrawStick(stick, dc);
            ++drawn;
            context.Progress(90, 100, int(int64_t(drawn) * 100 / strokes));
        }
        ++attempts;
        // The dominant of four bands covers at least a quarter of the picture, so a stroke takes
        // about four tries or fewer on average. The cap, 640000 tries for 320 strokes, guarantees
        // an end.
        if (attempts > int64_t(strokes) * 2000 || drawn >= strokes)
            break;
    }
    dc.SelectObject(oldPen);
    SetStatusText("");
    return !context.Stopped();
}
