#include "StarDust.h"

#include "DC.h"
#include "DrawHelpers.h"
#include "ForceField.h"
#include "Paint24.h"
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

bool StarDustParams::GoodParams()
{
    m_iStars = std::clamp(m_iStars, int32_t(STARDUST_MIN_STARS), int32_t(STARDUST_MAX_STARS));
    m_iBackgroundEnergy =
        std::clamp(m_iBackgroundEnergy, int32_t(STARDUST_MIN_ENERGY), int32_t(STARDUST_MAX_ENERGY));
    // A NaN from a damaged value takes the smallest spikes.
    m_dSpikeSize = std::isnan(m_dSpikeSize) ? STARDUST_MIN_SPIKE
                                            : std::clamp(m_dSpikeSize, STARDUST_MIN_SPIKE, STARDUST_MAX_SPIKE);
    m_iSpiked = std::clamp(m_iSpiked, int32_t(STARDUST_MIN_SPIKED), int32_t(STARDUST_MAX_SPIKED));
    return true;
}

void StarDustParams::AutoChoose()
{
    m_iStars = RandomInt(400, STARDUST_MAX_STARS);
    m_iBackgroundEnergy = RandomInt(STARDUST_MIN_ENERGY, STARDUST_MAX_ENERGY);
    if (m_iBackgroundEnergy < 10)
        m_iBackgroundEnergy = 0;
    if (m_iStars < STARDUST_MANY_STARS) {
        m_dSpikeSize = RandomReal(STARDUST_MIN_SPIKE, 5.75);
        m_iSpiked = RandomInt(5, 20);
    } else {
        m_dSpikeSize = RandomReal(STARDUST_MIN_SPIKE, 3.0);
        m_iSpiked = RandomInt(1, 5);
    }
    m_Selection.SetInvert(RandomBool());
    m_bHalos = RandomInt(0, 100) > 33 ? 1 : 0;
}

namespace {

constexpr COLORREF kStarColour = RGB(250, 250, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The faint blue of the field under every pixel: blue = field × energy / 100
// in each A × A square; black elsewhere.
void PaintBackgroundEnergy(CDADC& drawing, const uint8_t* field, SIZE size, int aa, int energy,
                           const XformContext& context)
{
    for (int y = 0; y < size.cy; ++y) {
        const uint8_t* levels = field + size_t(y) * size_t(size.cx);
        for (int k = 0; k < aa; ++k) {
            uint8_t* row = drawing.Bits() + size_t(drawing.Height() - 1 - (y * aa + k)) * size_t(drawing.RowBytes());
            for (int x = 0; x < size.cx; ++x) {
                const uint8_t b = uint8_t(unsigned(levels[x]) * unsigned(energy) / 100u);
                for (int j = 0; j < aa; ++j)
                    row[3 * (x * aa + j)] = b;
            }
        }
        if (context.Stopped())
            return;
        context.Progress(5, 40, y * 100 / size.cy);
    }
}

// The glow discs of one stage share one colour for outline and inside, so
// the stage paints the union of its discs: the pixels Ellipse would paint
// for each disc, gathered by row and joined, each painted once. Thousands
// of discs hundreds of pixels wide overlap many times over.
class DiscUnion {
public:
    DiscUnion(int w, int h) : m_rows(size_t(h)), m_clip{0, 0, w, h} {}

    // The disc from (x - r, y - r) to (x + r, y + r), as Ellipse draws it.
    void Add(int x, int y, int r)
    {
        const std::vector<RowRun>& shape = Shape(r);
        const int w = m_clip.right, h = m_clip.bottom;
        for (const RowRun& run : shape) {
            const int64_t row = int64_t(y) + run.dy;
            if (row < 0 || row >= h)
                continue;
            const int x0 = int(std::clamp<int64_t>(int64_t(x) + run.x0, 0, w));
            const int x1 = int(std::clamp<int64_t>(int64_t(x) + run.x1, 0, w));
            if (x0 < x1) {
                m_rows[size_t(row)].push_back(Run(x0, x1));
                ++m_count;
            }
        }
    }

    // Paints what was added and starts afresh.
    void Paint(dib::Dib& picture, COLORREF colour)
    {
        m_joined.clear();
        for (size_t y = 0; y < m_rows.size(); ++y) {
            auto& row = m_rows[y];
            if (row.empty())
                continue;
            std::sort(row.begin(), row.end());
            int x0 = Start(row.front()), x1 = End(row.front());
            for (const uint64_t r : row) {
                if (Start(r) <= x1) {
                    x1 = std::max(x1, End(r));
                    continue;
                }
                m_joined.push_back({int(y), x0, x1});
                x0 = Start(r), x1 = End(r);
            }
            m_joined.push_back({int(y), x0, x1});
            row.clear();
        }
        gdi::paint24::Spans(picture, m_joined, colour, gdi::R2_COPYPEN);
        m_count = 0;
    }
    // Enough is pending to paint before adding more.
    bool Full() const { return m_count > (size_t(1) << 22); }

private:
    // One row of a disc round the origin: columns x0 .. x1 - 1 of row dy.
    struct RowRun {
        int dy, x0, x1;
    };

    // The pixel rules do not change under whole-pixel moves, so every disc
    // of a radius has the same rows; the radii of a drawing are few.
    const std::vector<RowRun>& Shape(int r)
    {
        auto [it, added] = m_shapes.try_emplace(r);
        if (!added)
            return it->second;
        gdi::raster::Box box;
        const int d = int(std::min<int64_t>(std::abs(2 * int64_t(r)), INT32_MAX));
        if (!gdi::raster::MakeBox(box, -r, -r, r, r, d, d))
            return it->second;
        const int reach = int(std::min<int64_t>(std::abs(int64_t(r)) + 2, INT32_MAX / 2));
        const gdi::RECT clip{-reach, -reach, reach, reach};
        gdi::SpanSet stroke, interior;
        gdi::raster::BoxOutline(stroke, &interior, box, 1, clip);
        // With its outline a disc covers one run of every row it reaches.
        std::vector<RowRun> rows(size_t(2 * reach), RowRun{0, INT32_MAX, INT32_MIN});
        for (const gdi::SpanSet* set : {&stroke, &interior})
            for (const gdi::Span& sp : set->Spans()) {
                RowRun& row = rows[size_t(sp.y + reach)];
                row.dy = sp.y;
                row.x0 = std::min(row.x0, sp.x0);
                row.x1 = std::max(row.x1, sp.x1);
            }
        for (const RowRun& row : rows)
            if (row.x0 < row.x1)
                it->second.push_back(row);
        return it->second;
    }

    // A run as one number that sorts by its start: both ends lie within the
    // clip, so they are not negative.
    static uint64_t Run(int x0, int x1) { return uint64_t(uint32_t(x0)) << 32 | uint32_t(x1); }
    static int Start(uint64_t r) { return int(r >> 32); }
    static int End(uint64_t r) { return int(uint32_t(r)); }

    std::vector<std::vector<uint64_t>> m_rows;
    gdi::RECT m_clip;
    std::map<int, std::vector<RowRun>> m_shapes;
    std::vector<gdi::Span> m_joined;
    size_t m_count = 0;
};

} // namespace

bool ApplyStarDustFilter(const StarDustParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const CDADC& in = *context.pdcIn;
    const int W = in.Width(), H = in.Height();
    const SIZE size{W, H};
    const int A = context.GetAntiAliasLevel();
    const int N = std::clamp(int(params.m_iStars), STARDUST_MIN_STARS, STARDUST_MAX_STARS);
    const int energy = std::clamp(int(params.m_iBackgroundEnergy), STARDUST_MIN_ENERGY, STARDUST_MAX_ENERGY);
    const int spiked = std::clamp(int(params.m_iSpiked), STARDUST_MIN_SPIKED, STARDUST_MAX_SPIKED);
    const double spikeSize = std::clamp(params.m_dSpikeSize, STARDUST_MIN_SPIKE, STARDUST_MAX_SPIKE);
    const int64_t d = int64_t(std::sqrt(double(W) * W + double(H) * H));

    context.Progress(0, 5, 100, "big banging...");
    CHsv selection = context.selection;
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    const int t = GetAutoThresholdLevel(50, field.get(), size);
    std::vector<Star> stars(static_cast<size_t>(N));

    CDADC& drawing = *context.pdcFil;
    drawing.Dib().Fill(0, 0, 0);
    if (energy > 0) {
        SetStatusText("Background energy...");
        PaintBackgroundEnergy(drawing, field.get(), size, A, energy, context);
    }

    SetStatusText("Gravitas...");
    const int m = int(double(d) * spikeSize * A / 200);
    const int64_t g = 2 * d * A / 200;
    const int dots = N - N * spiked / 100;
    int placed = 0;
    const auto place = [&](Star& s, int x, int y, unsigned h) {
        s.brightness = int(h) * energy / 100;
        s.x = x * A;
        s.y = y * A;
        s.glow = int(int64_t(h) * g / 255);
    };
    while (placed < dots && !context.Stopped()) {
        const int x = RandomInt(0, W - 1), y = RandomInt(0, H - 1);
        const unsigned h = GetForceFieldValue(field.get(), x, y, size);
        const int r = RandomInt(0, 253);
        if (int(h) < r)
            continue;
        place(stars[size_t(placed++)], x, y, h);
        context.Progress(40, 50, placed * 100 / N);
    }
    // Where no level reaches the threshold (an all-black picture has a
    // threshold of 1 and only zeros) no spiked star could ever be placed;
    // the sky then has its dots alone.
    const bool anyBright = std::any_of(field.get(), field.get() + size_t(W) * size_t(H),
                                       [t](uint8_t v) { return int(v) >= t; });
    if (anyBright) {
        while (placed < N && !context.Stopped()) {
            const int x = RandomInt(0, W - 1), y = RandomInt(0, H - 1);
            const unsigned h = GetForceFieldValue(field.get(), x, y, size);
            if (int(h) < t)
                continue;
            Star& s = stars[size_t(placed++)];
            place(s, x, y, h);
            const int L = RandomInt(2, m) + 2 * A;
            s.spikeLength = L;
            s.spikeWidth = L / 6;
            s.halo = 2 * (L + L / 6) / 5;
            context.Progress(40, 50, placed * 100 / N);
        }
    }
    stars.resize(size_t(placed));

    gdi::DC dc(drawing.Dib());
    const gdi::Pen oldPen = dc.GetCurrentPen();
    const gdi::Brush oldBrush = dc.GetCurrentBrush();
    SetStatusText("Star birth...");
    DiscUnion discs(drawing.Width(), drawing.Height());
    for (int s = 0; s <= 5 && !context.Stopped(); ++s) {
        const int v = s * 90 / 5;
        for (size_t k = 0; k < stars.size(); ++k) {
            const Star& star = stars[k];
            const int r = star.glow * 6 / (s + 1);
            if (star.glow > 0 && star.brightness < v)
                discs.Add(star.x, star.y, r);
            if (discs.Full())
                discs.Paint(drawing.Dib(), RGB(0, 0, v));
            context.Progress(50, 90, s * 100 / 6 + int(int64_t(k) * 100 / (int64_t(N) * 6)));
        }
        discs.Paint(drawing.Dib(), RGB(0, 0, v));
    }

    const gdi::Pen thin(gdi::PS_SOLID, 1, kStarColour), wide(gdi::PS_SOLID, A, kStarColour);
    dc.SelectObject(thin);
    dc.SelectObject(gdi::Brush(kStarColour));
    SetStatusText("Twinkle twinkle...");
    for (size_t i = 0; i < stars.size() && !context.Stopped(); ++i) {
        const Star& s = stars[i];
        const int x = s.x, y = s.y;
        if (s.spikeLength > 0) {
            const int L = s.spikeLength, w = s.spikeWidth;
            const gdi::POINT spikes[8] = {{x, y - L}, {x + w, y - w}, {x + L, y}, {x + w, y + w},
                                          {x, y + L}, {x - w, y + w}, {x - L, y}, {x - w, y - w}};
            dc.Polygon(spikes, 8);
            int rho = s.halo;
            if (params.m_bHalos && rho > 0) {
                if (A == 1)
                    ++rho;
                const gdi::Brush brush = dc.SelectObject(gdi::StockBrush(gdi::HOLLOW_BRUSH));
                const gdi::Pen pen = dc.SelectObject(wide);
                dc.Ellipse(x - rho, y - rho, x + rho + A, y + rho + A);
                dc.SelectObject(brush);
                dc.SelectObject(pen);
            }
        } else if (A == 1) {
            dc.SetPixelV(x, y, kWhite);
        } else {
            dc.FillSolidRect(x / A * A, y / A * A, A, A, kWhite);
        }
        context.Progress(90, 100, int(int64_t(i) * 100 / N));
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    context.Progress(0, 100, 100);
    SetStatusText("");
    return !context.Stopped();
}
