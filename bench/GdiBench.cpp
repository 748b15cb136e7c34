// The drawing layer on a 2000 × 1500 picture: the shapes effects draw most
// (tiles, strokes, discs, the rings of a circular background), the blits
// and masked copies, fills clipped to regions, and text.
#include "DC.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace gdi;

namespace {

constexpr int kW = 2000, kH = 1500;

struct Picture {
    dib::Dib dib;
    std::unique_ptr<DC> dc;
    Picture(int w = kW, int h = kH)
    {
        dib.Create(w, h, 24);
        dc = std::make_unique<DC>(dib);
    }
};

COLORREF Colour(std::mt19937& rng)
{
    return rng() & 0xFFFFFF;
}

} // namespace

// Mosaic-like tiles: four-sided polygons about 90 pixels across, outlined.
static void BM_Polygons(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> x(0, kW - 90), y(0, kH - 90), j(0, 20);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int cx = x(rng), cy = y(rng);
            const POINT q[] = {{cx + j(rng), cy + j(rng)}, {cx + 90 - j(rng), cy + j(rng)},
                               {cx + 90 - j(rng), cy + 90 - j(rng)}, {cx + j(rng), cy + 90 - j(rng)}};
            const COLORREF c = Colour(rng);
            p.dc->SelectObject(Pen(PS_SOLID, 1, c));
            p.dc->SelectObject(Brush(c));
            p.dc->Polygon(q, 4);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Polygons)->Unit(benchmark::kMillisecond);

// Strokes 200 pixels long, `width` wide.
static void BM_WideLines(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> x(0, kW), y(0, kH), d(-140, 140);
    p.dc->SelectObject(Pen(PS_SOLID, int(state.range(0)), 0x3080C0));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int x0 = x(rng), y0 = y(rng);
            p.dc->MoveTo(x0, y0);
            p.dc->LineTo(x0 + d(rng), y0 + d(rng));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WideLines)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

// Outlined discs 10 to 200 pixels across.
static void BM_Ellipses(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, kW), y(0, kH), r(5, 100);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int cx = x(rng), cy = y(rng), rx = r(rng), ry = r(rng);
            p.dc->SelectObject(Pen(PS_SOLID, 2, Colour(rng)));
            p.dc->SelectObject(Brush(Colour(rng)));
            p.dc->Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Ellipses)->Unit(benchmark::kMillisecond);

// A circular shaded background: one ring 3 pixels wide for every radius
// from the corner distance down to 1, on a picture `scale` times 2000 × 1500.
static void BM_CircularShading(benchmark::State& state)
{
    const int scale = int(state.range(0));
    Picture p(kW * scale, kH * scale);
    p.dc->SelectObject(StockBrush(NULL_BRUSH));
    const int cx = kW * scale / 2, cy = kH * scale / 2, r = 1250 * scale;
    for (auto _ : state) {
        for (int k = r; k >= 1; --k) {
            p.dc->SelectObject(Pen(PS_SOLID, 3, COLORREF(k * 0x010101) & 0xFFFFFF));
            p.dc->Ellipse(cx - k, cy - k, cx + k, cy + k);
        }
    }
}
BENCHMARK(BM_CircularShading)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Curved strokes as Mad Painter draws them: wide Béziers about 120 long.
static void BM_Beziers(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> x(0, kW), y(0, kH), d(-60, 60);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int x0 = x(rng), y0 = y(rng);
            const POINT q[] = {{x0, y0}, {x0 + d(rng), y0 + d(rng)}, {x0 + d(rng), y0 + d(rng)}, {x0 + d(rng), y0 + d(rng)}};
            p.dc->SelectObject(Pen(PS_SOLID, 6, Colour(rng)));
            p.dc->PolyBezier(q, 4);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Beziers)->Unit(benchmark::kMillisecond);

static void BM_FillSolidRect(benchmark::State& state)
{
    Picture p;
    for (auto _ : state)
        p.dc->FillSolidRect(0, 0, kW, kH, 0x102030);
}
BENCHMARK(BM_FillSolidRect)->Unit(benchmark::kMillisecond);

// The original stretched over a drawing twice its size, and mirrored.
static void BM_StretchBlt(benchmark::State& state)
{
    Picture in, out(kW * 2, kH * 2);
    const int sign = int(state.range(0));
    for (auto _ : state)
        out.dc->StretchBlt(sign > 0 ? 0 : kW * 2 - 1, 0, sign * kW * 2, kH * 2, *in.dc, 0, 0, kW, kH, SRCCOPY);
}
BENCHMARK(BM_StretchBlt)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

// The masked copy of the band effects on a drawing `scale` times
// 2000 × 1500: the pattern inverted in, the one-bit mask anded in through
// the text and background colours, the pattern inverted in again.
static void BM_MaskedCopy(benchmark::State& state)
{
    const int scale = int(state.range(0)), w = kW * scale, h = kH * scale;
    Picture drawing(w, h), pattern(w, h);
    const auto mask = DC::CreateMonochrome(w, h);
    mask->FillSolidRect(0, 0, w, h, 0xFFFFFF);
    mask->SelectObject(StockPen(NULL_PEN));
    mask->SelectObject(StockBrush(BLACK_BRUSH));
    mask->Ellipse(w / 8, h / 8, w - w / 8, h - h / 8);
    drawing.dc->SetBkColor(0xFFFFFF);
    drawing.dc->SetTextColor(0);
    for (auto _ : state) {
        drawing.dc->BitBlt(0, 0, w, h, *pattern.dc, 0, 0, SRCINVERT);
        drawing.dc->BitBlt(0, 0, w, h, *mask, 0, 0, SRCAND);
        drawing.dc->BitBlt(0, 0, w, h, *pattern.dc, 0, 0, SRCINVERT);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_MaskedCopy)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A band mask as the band effects make it: white, then a black
// `scale` × `scale` cell for every pixel of a 2000 × 1500 original that
// falls in the band (here every other one).
static void BM_MaskCells(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const auto mask = DC::CreateMonochrome(kW * scale, kH * scale);
    for (auto _ : state) {
        mask->FillSolidRect(0, 0, kW * scale, kH * scale, 0xFFFFFF);
        for (int x = 0; x < kW; ++x)
            for (int y = x & 1; y < kH; y += 2)
                mask->FillSolidRect(scale * x, scale * y, scale, scale, 0);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH / 2);
}
BENCHMARK(BM_MaskCells)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The top-left quarter mirrored into the top-right on the picture itself,
// as Image Chaos Order does.
static void BM_MirrorOntoItself(benchmark::State& state)
{
    Picture p(kW * 2, kH * 2);
    const int bx = kW, cy = kH;
    for (auto _ : state)
        p.dc->StretchBlt(bx - 2, 0, bx + 4, cy, *p.dc, bx - 2, 0, -bx, cy, SRCCOPY);
}
BENCHMARK(BM_MirrorOntoItself)->Unit(benchmark::kMillisecond);
// Cubist facets: a four-sided polygon region about 90 pixels across as the
// clip, filled by shrinking discs 3 pixels apart.
static void BM_ClippedFacets(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, kW - 90), y(0, kH - 90), j(0, 20);
    p.dc->SelectObject(StockPen(NULL_PEN));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int cx = x(rng), cy = y(rng);
            const POINT q[] = {{cx + j(rng), cy + j(rng)}, {cx + 90 - j(rng), cy + j(rng)},
                               {cx + 90 - j(rng), cy + 90 - j(rng)}, {cx + j(rng), cy + 90 - j(rng)}};
            const Region facet = Region::CreatePolygon(q, 4, ALTERNATE);
            p.dc->SelectClipRgn(&facet);
            for (int r = 128; r > 2; r -= 3) {
                p.dc->SelectObject(Brush(COLORREF(r * 0x010203) & 0xFFFFFF));
                p.dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
            }
            p.dc->SelectClipRgn(nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ClippedFacets)->Unit(benchmark::kMillisecond);

// Random points tested against triangle regions, as Vorticist and Crazy
// Paving place their strokes and tufts.
static void BM_PointsInRegion(benchmark::State& state)
{
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> x(0, kW), y(0, kH);
    std::vector<Region> zones;
    for (int i = 0; i < 100; ++i) {
        const POINT t[] = {{x(rng), y(rng)}, {x(rng), y(rng)}, {x(rng), y(rng)}};
        zones.push_back(Region::CreatePolygon(t, 3, ALTERNATE));
    }
    int inside = 0;
    for (auto _ : state) {
        for (const Region& zone : zones)
            for (int i = 0; i < 1000; ++i)
                inside += zone.PtInRegion(x(rng), y(rng));
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * 100 * 1000);
}
BENCHMARK(BM_PointsInRegion)->Unit(benchmark::kMillisecond);

// Fallen Letters: single letters at random places and angles, `height`
// pixels high.
static void BM_TurnedLetters(benchmark::State& state)
{
    Picture p;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, kW), y(0, kH), angle(0, 359), letter('A', 'z');
    LogFont font;
    font.faceName = "Arial";
    font.weight = 400;
    font.height = int(state.range(0));
    p.dc->SetBkMode(TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            font.escapement = angle(rng) * 10;
            p.dc->SelectObject(Font(font));
            const char ch = char(letter(rng));
            p.dc->TextOut(x(rng), y(rng), std::string_view(&ch, 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TurnedLetters)->Arg(20)->Arg(120)->Unit(benchmark::kMillisecond);

// Text: a phrase typed letter by letter into a grid of cells, centred at
// the top of each cell.
static void BM_TypedGrid(benchmark::State& state)
{
    Picture p;
    LogFont font;
    font.faceName = "Arial";
    font.weight = 400;
    font.height = kW * 3 / (50 * 2);
    p.dc->SelectObject(Font(font));
    p.dc->SetBkMode(TRANSPARENT);
    p.dc->SetTextAlign(TA_TOP | TA_CENTER);
    const std::string phrase = "The quick brown fox jumps over the lazy dog. ";
    size_t i = 0;
    for (auto _ : state) {
        for (int row = 0; row < 37; ++row)
            for (int col = 0; col < 50; ++col, i = (i + 1) % phrase.size())
                p.dc->TextOut(col * 40 + 20, row * 40, std::string_view(&phrase[i], 1));
    }
    state.SetItemsProcessed(state.iterations() * 37 * 50);
}
BENCHMARK(BM_TypedGrid)->Unit(benchmark::kMillisecond);

// Text reads its font files through Qt's font engines, which need a GUI
// application.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
