#include "EffectSupport.h"
#include "FilSpec.h"
#include "Mosaic.h"
#include "MosaicDlg.h"
#include "Paint24.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// An original whose colour says where each pixel is (red across, green
// down), so a tile's colour tells where it was sampled; never black, the
// colour of the default floor.
void PositionCoded(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y,
                              RGB(30 + x * 200 / (p.Width() - 1), 30 + y * 200 / (p.Height() - 1), 128));
}

using effecttest::Uniform;

struct MosaicRun : EffectRun {
    using EffectRun::EffectRun;
    // Outside the drawing counts as floor.
    COLORREF At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= out.Width() || y >= out.Height() ? 0 : gdi::paint24::Get(out.Dib(), x, y);
    }
    bool Draw(const MosaicParams& p, int seed)
    {
        SeedRandom(uint32_t(seed));
        return ApplyMosaicFilter(p, ctx);
    }
};

// Square tiles a tenth of the width, corners in by one pixel, no lights.
MosaicParams PlainTiles(int geometry)
{
    MosaicParams p;
    p.m_dTileSize = 10;
    p.m_dSpacing = 5;
    p.m_eGeom = geometry;
    p.m_iHiliteSide = 0;
    return p;
}

// 8-connected areas of pixels for which `in` holds (a tile's outline may
// step diagonally at a sharp corner).
int Areas(const MosaicRun& r, const std::function<bool(COLORREF)>& in)
{
    const int w = r.out.Width(), h = r.out.Height();
    std::vector<uint8_t> seen(size_t(w) * size_t(h));
    int areas = 0;
    std::vector<gdi::POINT> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !in(r.At(x, y)))
                continue;
            ++areas;
            stack.push_back({x, y});
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                const gdi::POINT p = stack.back();
                stack.pop_back();
                const gdi::POINT next[8] = {{p.x + 1, p.y},     {p.x - 1, p.y},     {p.x, p.y + 1},
                                            {p.x, p.y - 1},     {p.x + 1, p.y + 1}, {p.x - 1, p.y - 1},
                                            {p.x + 1, p.y - 1}, {p.x - 1, p.y + 1}};
                for (const gdi::POINT& q : next)
                    if (q.x >= 0 && q.y >= 0 && q.x < w && q.y < h && !seen[size_t(q.y) * w + q.x] && in(r.At(q.x, q.y))) {
                        seen[size_t(q.y) * w + q.x] = 1;
                        stack.push_back(q);
                    }
            }
        }
    return areas;
}

} // namespace

TEST(Mosaic, CheckClampsSizesOnly)
{
    struct Case { double tile, spacing, wantTile, wantSpacing; } cases[] = {
        {4.5, 22.5, 4.5, 22.5}, {0.2, 2, 1, 5}, {1, 5, 1, 5}, {8, 40, 8, 40}, {8.01, 41, 8, 40}, {-3, 1e9, 1, 40},
    };
    for (const Case& c : cases) {
        MosaicParams p;
        p.m_dTileSize = c.tile;
        p.m_dSpacing = c.spacing;
        p.m_eGeom = 9;
        p.m_iHiliteSide = -3;
        EXPECT_TRUE(p.GoodParams());
        EXPECT_EQ(p.m_dTileSize, c.wantTile) << c.tile;
        EXPECT_EQ(p.m_dSpacing, c.wantSpacing) << c.spacing;
        EXPECT_EQ(p.m_eGeom, 9);
        EXPECT_EQ(p.m_iHiliteSide, -3);
    }
}

TEST(Mosaic, RandomChoice)
{
    // Narrower than 112 pixels no tile reaches five pixels: the hundredth
    // draw stays.
    SeedRandom(77);
    double last = 0;
    for (int i = 0; i < 100; ++i)
        last = RandomReal(1.0, 4.5);
    SeedRandom(77);
    MosaicParams narrow;
    narrow.AutoChoose(SIZE{100, 80});
    EXPECT_EQ(narrow.m_dTileSize, last);

    bool geometry[3] = {};
    for (int seed = 0; seed < 200; ++seed) {
        SeedRandom(uint32_t(seed));
        const double first = RandomReal(1.0, 4.5);
        SeedRandom(uint32_t(seed));
        MosaicParams p;
        p.AutoChoose(SIZE{2000, 1500});
        EXPECT_EQ(p.m_dTileSize, first);
        EXPECT_EQ(p.m_dSpacing, 5.0);
        ASSERT_GE(p.m_eGeom, 1);
        ASSERT_LE(p.m_eGeom, 2);
        geometry[p.m_eGeom] = true;
        EXPECT_GE(p.m_iHiliteSide, 1);
        EXPECT_LE(p.m_iHiliteSide, 8);
        EXPECT_EQ(p.m_Background.m_bUseOriginal, 0);
        EXPECT_LE(GetRValue(p.m_Background.m_crColor1), 127);
        EXPECT_EQ(p.m_iWizardChooses, 1);
    }
    EXPECT_TRUE(geometry[1] && geometry[2]);
}

TEST(Mosaic, RectangularGridHasOneTilePerCell)
{
    AbortFlag() = 0;
    for (int aa : {1, 2, 4})
        for (double spacing : {5.0, 40.0}) {
            MosaicRun run(120, 90, aa);
            Uniform(run.in, RGB(200, 0, 0));
            MosaicParams p = PlainTiles(MOSAIC_RECTANGULAR);
            p.m_dSpacing = spacing;
            ASSERT_TRUE(run.Draw(p, 3));
            // 12-pixel tiles: 10 columns, 7 rows, each apart from the next.
            EXPECT_EQ(Areas(run, [](COLORREF c) { return c == RGB(200, 0, 0); }), 70)
                << "level " << aa << " spacing " << spacing;
            EXPECT_EQ(run.At(0, 0), 0u); // the floor in the gaps
        }
}

TEST(Mosaic, EveryTileShowsTheOriginalWhereItLies)
{
    AbortFlag() = 0;
    for (int geometry : {MOSAIC_RECTANGULAR, MOSAIC_CIRCULAR, MOSAIC_RECT_AND_CIRCLE})
        for (int aa : {1, 2, 4}) {
            MosaicRun run(120, 90, aa);
            PositionCoded(run.in);
            MosaicParams p = PlainTiles(geometry);
            p.m_dTileSize = 6; // 7-pixel tiles
            ASSERT_TRUE(run.Draw(p, 11));
            const int w = run.out.Width(), h = run.out.Height();
            int floor = 0, far = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const COLORREF c = run.At(x, y);
                    if (c == 0) {
                        ++floor;
                        continue;
                    }
                    const double sx = (GetRValue(c) - 30) * 119.0 / 200, sy = (GetGValue(c) - 30) * 89.0 / 200;
                    far += std::hypot(sx - double(x) / aa, sy - double(y) / aa) > 2 * 7 + 2;
                }
            EXPECT_EQ(far, 0) << "geometry " << geometry << " level " << aa;
            EXPECT_GT(floor, 0) << "geometry " << geometry << " level " << aa;
            // Tiles of 7 pixels lose a pixel on each side: the floor shows
            // through about half of the picture, never most of it.
            EXPECT_LT(floor, w * h * 2 / 3) << "geometry " << geometry << " level " << aa;
            if (geometry != MOSAIC_RECTANGULAR) {
                EXPECT_NE(run.At(w / 2, h / 2), 0u) << "centre piece, geometry " << geometry;
            }
        }
}

TEST(Mosaic, DiscAndGridMeetAtTheDisc)
{
    // Outside the disc the grid of geometry 2 is the rectangular mosaic,
    // tile for tile: the same cells draw the same numbers in the same order.
    AbortFlag() = 0;
    for (int aa : {1, 2}) {
        MosaicRun rect(160, 80, aa), both(160, 80, aa);
        PositionCoded(rect.in);
        PositionCoded(both.in);
        MosaicParams p = PlainTiles(MOSAIC_RECTANGULAR);
        p.m_dTileSize = 5; // 8-pixel tiles
        p.m_dSpacing = 30;
        ASSERT_TRUE(rect.Draw(p, 21));
        p.m_eGeom = MOSAIC_RECT_AND_CIRCLE;
        ASSERT_TRUE(both.Draw(p, 21));
        const int w = 160 * aa, h = 80 * aa, R = h / 2, s = 8 * aa;
        int outside = 0, differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - w / 2, y - h / 2) > R + 2 * s) {
                    ++outside;
                    differ += rect.At(x, y) != both.At(x, y);
                }
        EXPECT_GT(outside, w * h / 3);
        EXPECT_EQ(differ, 0) << aa;
        // Inside it the rings: not the grid.
        int inside = 0;
        for (int y = h / 2 - R / 2; y < h / 2 + R / 2; ++y)
            for (int x = w / 2 - R / 2; x < w / 2 + R / 2; ++x)
                inside += rect.At(x, y) != both.At(x, y);
        EXPECT_GT(inside, R * R / 4) << aa;
    }
}

TEST(Mosaic, HighlightsLightTheEdgesFacingTheSide)
{
    AbortFlag() = 0;
    // The lit edges of 12-pixel squares: the neighbours towards the light
    // are floor; each lit edge is 10 pixels (its last pixel is left out).
    struct Case { int side, dx1, dy1, dx2, dy2, perTile; } cases[] = {
        {0, 0, 0, 0, 0, 0},     {2, 0, -1, 0, -1, 10}, {4, 1, 0, 1, 0, 10},
        {6, 0, 1, 0, 1, 10},    {8, -1, 0, -1, 0, 10}, {1, 0, -1, -1, 0, 20},
    };
    const COLORREF tile = RGB(200, 0, 0);
    for (const Case& c : cases) {
        MosaicRun run(120, 90, 1);
        Uniform(run.in, tile);
        MosaicParams p = PlainTiles(MOSAIC_RECTANGULAR);
        p.m_iHiliteSide = c.side;
        ASSERT_TRUE(run.Draw(p, 5));
        int lit = 0, wrongSide = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                const COLORREF v = run.At(x, y);
                if (v == 0 || v == tile)
                    continue;
                ASSERT_TRUE(GetRValue(v) == GetGValue(v) && GetGValue(v) == GetBValue(v)) << std::hex << v;
                ++lit;
                wrongSide += run.At(x + c.dx1, y + c.dy1) != 0 && run.At(x + c.dx2, y + c.dy2) != 0;
            }
        EXPECT_EQ(lit, 70 * c.perTile) << "side " << c.side;
        EXPECT_EQ(wrongSide, 0) << "side " << c.side;
    }
}

TEST(Mosaic, StopAndBadRecords)
{
    // A stop keeps what is drawn and still answers true: the rectangular
    // grid ends after its first row; the rings after the first one drawn,
    // and the centre piece comes all the same.
    AbortFlag() = 1;
    MosaicRun rect(120, 90, 1);
    Uniform(rect.in, RGB(200, 0, 0));
    EXPECT_TRUE(rect.Draw(PlainTiles(MOSAIC_RECTANGULAR), 1));
    EXPECT_EQ(rect.At(6, 6), RGB(200, 0, 0));
    EXPECT_EQ(Areas(rect, [](COLORREF c) { return c != 0; }), 10);

    MosaicRun rings(120, 90, 1);
    Uniform(rings.in, RGB(200, 0, 0));
    EXPECT_TRUE(rings.Draw(PlainTiles(MOSAIC_CIRCULAR), 1));
    AbortFlag() = 0;
    EXPECT_EQ(rings.At(60, 45), RGB(200, 0, 0));
    int beyond = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            beyond += std::hypot(x - 60, y - 45) > 3 * 12 && rings.At(x, y) != 0;
    EXPECT_EQ(beyond, 0);

    MosaicRun bad(40, 30, 1);
    MosaicParams unknown = PlainTiles(3);
    EXPECT_FALSE(bad.Draw(unknown, 1));
    bad.ctx.pdcIn = nullptr;
    EXPECT_FALSE(bad.Draw(PlainTiles(MOSAIC_CIRCULAR), 1));
    // A disc narrower than a tile has no rings; the run still completes.
    MosaicRun thin(400, 6, 1);
    MosaicParams wide = PlainTiles(MOSAIC_RECT_AND_CIRCLE);
    wide.m_dTileSize = 8;
    EXPECT_TRUE(thin.Draw(wide, 1));
}

TEST(Mosaic, SettingsDialog)
{
    CMosaicDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Mosaic settings");
    dlg.m_Mosaic.m_iHiliteSide = 0;
    dlg.OnInitDialog();
    // The wizard chooses: the user's inputs wait.
    EXPECT_TRUE(dlg.Button(1142)->isChecked());
    for (int id : {1034, 1028, 1030, 1100, 1108, 1035})
        EXPECT_FALSE(dlg.Button(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg.TileEdit()->isEnabled());
    EXPECT_TRUE(dlg.Button(1029)->isChecked());
    EXPECT_TRUE(dlg.Button(1100)->isChecked());
    EXPECT_EQ(dlg.TileEdit()->text().trimmed(), "4.50");
    EXPECT_EQ(dlg.SpacingSlider()->value(), 5000);

    dlg.Button(1142)->click();
    EXPECT_EQ(dlg.m_Mosaic.m_iWizardChooses, 0);
    EXPECT_TRUE(dlg.Button(1034)->isEnabled());
    EXPECT_TRUE(dlg.TileEdit()->isEnabled());
    EXPECT_FALSE(dlg.Button(1035)->isEnabled()); // no light, no colour
    dlg.Button(1104)->click();
    EXPECT_EQ(dlg.m_Mosaic.m_iHiliteSide, 4);
    EXPECT_TRUE(dlg.Button(1035)->isEnabled());
    dlg.Button(1028)->click();
    EXPECT_EQ(dlg.m_Mosaic.m_eGeom, MOSAIC_RECTANGULAR);
    // A typed value is kept within the slider's range.
    dlg.TileEdit()->setText("12");
    dlg.OnKillFocusTileSize();
    EXPECT_EQ(dlg.m_Mosaic.m_dTileSize, 8.0);
    EXPECT_EQ(dlg.TileSlider()->value(), 10000);
    dlg.TileSlider()->setValue(0);
    EXPECT_EQ(dlg.m_Mosaic.m_dTileSize, 1.0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Through the specification: OK with the wizard off clears wizard-all.
    CFilSpec spec;
    spec.SetType(27);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CMosaicDlg*>(w); d && d->isVisible()) {
                d->Button(1142)->click();
                d->Button(1030)->click();
                d->OnOK();
            }
    });
    EXPECT_TRUE(OpenChooseParams(spec));
    EXPECT_EQ(RecordOf<27>(spec).m_eGeom, MOSAIC_RECT_AND_CIRCLE);
    EXPECT_EQ(RecordOf<27>(spec).m_iWizardChooses, 0);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0);
}
