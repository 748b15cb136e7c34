/*
 * Checks the background shadings, the random choice of a background and the designer dialog. The
 * shadings are compared with a slow reference: two canvases start with the same byte pattern,
 * BackgroundParams::Draw paints one, OneByOne paints the other line by line or ring by ring, and
 * the two buffers must end up identical. Further tests pin down single colours, the drawing state
 * Draw must hand back, and the share of random outcomes over many tries. The dialog is tested both
 * directly, through its controls, and in its blocking form, with a timer that operates it.
 */
#include "Background.h"
#include "BackgroundDlg.h"
#include "Paint24.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstring>

namespace {

// The two differ in each channel, so swapped ends or a wrong blend show up.
constexpr COLORREF kC1 = RGB(10, 200, 30), kC2 = RGB(250, 5, 120);

// A picture with a pattern the shading must leave alone where it does not draw.
struct Canvas {
    dib::Dib picture;
    Canvas(int w, int h)
    {
        picture.Create(w, h, 24);
        // Depends on the position alone, so two canvases of equal size start out equal, which the
        // comparisons rely on.
        for (size_t i = 0; i < picture.ByteSize(); ++i)
            picture.Bits8()[i] = uint8_t(i * 7 + 3);
    }
    COLORREF At(int x, int y) const { return gdi::paint24::Get(picture, x, y); }
    bool operator==(const Canvas& o) const
    {
        // The sizes are compared first, so memcmp stays within both buffers.
        return picture.ByteSize() == o.picture.ByteSize() &&
               std::memcmp(picture.Bits8(), o.picture.Bits8(), picture.ByteSize()) == 0;
    }
};

// The left-right shading as a line down each column, the circular and
// elliptical ones as outlines drawn one by one, the outer rings first: what
// BackgroundParams::Draw must leave.
void OneByOne(gdi::DC& dc, const BackgroundParams& bg, const gdi::RECT& rect)
{
    // The clip cuts off what the loops draw past the rectangle: the column at rect.right, and the
    // rings that reach beyond its sides to cover the corners.
    const gdi::Region region = gdi::Region::CreateRect(rect.left, rect.top, rect.right, rect.bottom);
    dc.SelectClipRgn(&region);
    // With no brush, Ellipse draws the outline only and leaves the rings inside it to later calls.
    dc.SelectObject(gdi::Brush::Null());
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const double w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Ring k of n has k/n of colour 2, so the outermost is pure colour 2 and the centre nears
    // colour 1. The pen is 3 wide while rings lie about 1 apart, so neighbours overlap and the
    // drawing order matters.
    auto ring = [&](int k, int n, int u, int v) {
        dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 3, BlendColors(double(k) / n, bg.m_crColor2, bg.m_crColor1)));
        dc.Ellipse(cx - u, cy - v, cx + u, cy + v);
    };
    if (bg.m_iGeometry == BG_LEFT_RIGHT) {
        for (int x = rect.left; x <= rect.right; ++x) {
            const double f = double(x - rect.left) / (rect.right - rect.left + 1);
            dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 1, BlendColors(f, bg.m_crColor1, bg.m_crColor2)));
            dc.MoveTo(x, rect.top);
            dc.LineTo(x, rect.bottom);
        }
    } else if (bg.m_iGeometry == BG_CIRCULAR) {
        // Half the diagonal, so that the rings reach the corners: a 16 x 16 rectangle gives
        // sqrt(64 + 64) = 11.3, cut to 11.
        const int r = int(std::sqrt(w / 2 * w / 2 + h / 2 * h / 2));
        for (int p = r; p >= 1; --p)
            ring(p, r, p, p);
    } else {
        // Finds the half axes of the outermost ellipse. For 16 x 16, d is 11.3, u and v are 5.66
        // each, s is 8 / 11.3 = 0.707, and both half axes become int(11.3) + 1 = 12, enough to
        // take in the corners.
        const double a = std::atan2(h, w), d = std::sqrt(w * w + h * h) / 2;
        const double u = std::cos(a) * w / 2, v = std::sin(a) * h / 2, s = std::sqrt(u * u + v * v) / d;
        const int ew = int(w * s) + 1, eh = int(h * s) + 1, n = std::max(ew, eh);
        // The longer half axis shrinks by 1 per ring and the shorter in proportion, rounded down:
        // 64 x 9 gives 63 and 9, so ring 7 is 7 by 1 and ring 6 is 6 by 0.
        for (int k = n; k >= 1; --k)
            ring(k, n, k * ew / n, k * eh / n);
    }
    dc.SelectClipRgn(nullptr);
}

} // namespace

TEST(Background, ShadingsLeaveWhatTheirLinesAndRingsWouldLeave)
{
    const struct {
        int pw, ph;     // picture
        gdi::RECT rect; // shaded rectangle
    } cases[] = {
        {1, 1, {0, 0, 1, 1}},     {2, 3, {0, 0, 2, 3}},     {7, 5, {0, 0, 7, 5}},      {16, 16, {0, 0, 16, 16}},
        {33, 20, {0, 0, 33, 20}}, {20, 33, {0, 0, 20, 33}}, {64, 9, {0, 0, 64, 9}},    {3, 50, {0, 0, 3, 50}},
        {40, 30, {5, 3, 31, 24}}, // inside a larger picture
        {30, 30, {-20, -8, 45, 26}}, // larger than the picture
        {30, 30, {-60, 0, 20, 30}},  // centre left of the picture
        {30, 30, {10, -5, 90, 21}},  // centre right of it
        {30, 30, {0, -40, 30, 10}},  // centre above it
        {25, 25, {6, 6, 6, 30}},     // no width at all
    };
    for (int geometry : {BG_LEFT_RIGHT, BG_CIRCULAR, BG_ELLIPTICAL})
        for (int rop : {gdi::R2_COPYPEN, gdi::R2_MERGEPEN})
            for (const auto& c : cases) {
                BackgroundParams bg;
                bg.m_crColor1 = kC1;
                bg.m_crColor2 = kC2;
                bg.m_iGeometry = geometry;
                Canvas fast(c.pw, c.ph), slow(c.pw, c.ph);
                gdi::DC fastDc(fast.picture), slowDc(slow.picture);
                fastDc.SetROP2(rop);
                slowDc.SetROP2(rop);
                bg.Draw(fastDc, c.rect, nullptr);
                OneByOne(slowDc, bg, c.rect);
                // Only lines move the current position. The reference ends at the right and bottom
                // of the rectangle, and Draw must end there too.
                if (geometry == BG_LEFT_RIGHT) {
                    EXPECT_EQ(fastDc.GetCurrentPosition(), slowDc.GetCurrentPosition());
                }
                EXPECT_TRUE(fast == slow) << "geometry " << geometry << " rop " << rop << " picture " << c.pw
                                          << "x" << c.ph << " rect " << c.rect.left << "," << c.rect.top << ","
                                          << c.rect.right << "," << c.rect.bottom;
            }
}

TEST(Background, LineShadingsSolidAndUnknownGeometry)
{
    BackgroundParams bg;
    bg.m_crColor1 = kC1;
    bg.m_crColor2 = kC2;
    Canvas canvas(100, 20);
    gdi::DC dc(canvas.picture);
    const gdi::RECT all{0, 0, 100, 20};

    bg.m_iGeometry = BG_SOLID;
    bg.Draw(dc, all);
    EXPECT_EQ(dc.GetPixel(0, 0), kC1);
    EXPECT_EQ(dc.GetPixel(99, 19), kC1);

    bg.m_iGeometry = BG_LEFT_RIGHT;
    bg.Draw(dc, all);
    // Column x of [left, right] has (x - left) / (right - left + 1) of colour 1.
    EXPECT_EQ(dc.GetPixel(0, 10), kC2);
    // 100 columns divided by 101: the last column stops at 99/101 of colour 1 and does not reach
    // it fully.
    EXPECT_EQ(dc.GetPixel(99, 10), BlendColors(99.0 / 101, kC1, kC2));
    EXPECT_EQ(dc.GetPixel(99, 19), BlendColors(99.0 / 101, kC1, kC2));
    Canvas unknown(100, 20);
    gdi::DC unknownDc(unknown.picture);
    // A geometry outside the known ones is drawn as left-right. This canvas still had its pattern,
    // so equality also shows that the shading covers each pixel.
    bg.m_iGeometry = 7;
    bg.Draw(unknownDc, all);
    EXPECT_TRUE(unknown == canvas);

    bg.m_iGeometry = BG_TOP_BOTTOM;
    bg.Draw(dc, all);
    EXPECT_EQ(dc.GetPixel(50, 0), kC1);
    // Here colour 1 is at the top, the other way round from left-right: row 19 of 20 has 19/21 of
    // colour 2.
    EXPECT_EQ(dc.GetPixel(50, 19), BlendColors(19.0 / 21, kC2, kC1));
}

TEST(Background, DrawsOnlyItsRectangleAndKeepsTheContext)
{
    for (int geometry : {BG_LEFT_RIGHT, BG_TOP_BOTTOM, BG_CIRCULAR, BG_ELLIPTICAL}) {
        Canvas canvas(40, 40), before(40, 40);
        gdi::DC dc(canvas.picture);
        const gdi::Pen pen(gdi::PS_SOLID, 5, RGB(1, 2, 3));
        const gdi::Brush brush(RGB(4, 5, 6));
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        BackgroundParams bg;
        bg.m_iGeometry = geometry;
        // Rings for this rectangle have a radius of up to 14 around (20, 20) and would reach from
        // 6 to 34, so staying within 10 to 29 takes clipping.
        bg.Draw(dc, gdi::RECT{10, 10, 30, 30});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
                if (!inside) {
                    ASSERT_EQ(canvas.At(x, y), before.At(x, y)) << geometry << " " << x << "," << y;
                }
            }
        EXPECT_EQ(dc.GetCurrentPen(), pen);
        EXPECT_EQ(dc.GetCurrentBrush(), brush);
        // The clip must be lifted again, back to the whole picture.
        EXPECT_EQ(dc.GetClipBox(), (gdi::RECT{0, 0, 40, 40}));
    }
}

TEST(Background, RandomChoice)
{
    SeedRandom(31);
    int original = 0, shaded = 0;
    for (int i = 0; i < 300; ++i) {
        BackgroundParams never;
        // The arguments act as a brightness limit and the percentages for using the original and
        // for shading: 0.25 of 255 is 63.75, hence channels up to 63.
        never.AutoChoose(0.25, 0, 100);
        EXPECT_EQ(never.m_bUseOriginal, 0);
        for (COLORREF c : {never.m_crColor1, never.m_crColor2}) {
            EXPECT_LE(GetRValue(c), 63);
            EXPECT_LE(GetGValue(c), 63);
            EXPECT_LE(GetBValue(c), 63);
        }
        shaded += never.m_iGeometry != BG_SOLID;
        EXPECT_GE(never.m_iGeometry, 0);
        EXPECT_LE(never.m_iGeometry, 4);
        BackgroundParams plain;
        plain.AutoChoose(1.0, 0, 0);
        EXPECT_EQ(plain.m_iGeometry, BG_SOLID);
        BackgroundParams image;
        image.AutoChoose(1.0, 100, 100);
        original += image.m_bUseOriginal;
    }
    // The roll has 101 possible values, so a chance of 100 still misses about 3 times in 300; 290
    // leaves room for that.
    EXPECT_GE(original, 290); // all but RandomInt(0, 100) == 100
    EXPECT_GE(shaded, 290);
    // Taking the original keeps the rest of the design.
    BackgroundParams keep;
    keep.m_crColor1 = kC1;
    keep.m_iGeometry = BG_CIRCULAR;
    SeedRandom(5);
    // Loops because even 100 can miss; the fixed seed makes the number of calls the same on each
    // run.
    while (!keep.m_bUseOriginal)
        keep.AutoChoose(1.0, 100, 0);
    EXPECT_EQ(keep.m_crColor1, kC1);
    EXPECT_EQ(keep.m_iGeometry, BG_CIRCULAR);
}

TEST(Background, DesignerDialog)
{
    CBackgroundDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Background designer");
    dlg.m_Background.m_crColor1 = kC1;
    dlg.m_Background.m_crColor2 = kC2;
    dlg.m_Background.m_bUseOriginal = 1;
    dlg.OnInitDialog();
    // A radio button's index is the geometry value it stands for. Solid uses one colour, so the
    // second colour and the swap are disabled until a shading is picked.
    EXPECT_TRUE(dlg.GeometryRadio(0)->isChecked());
    EXPECT_FALSE(dlg.Color2Button()->isEnabled());
    EXPECT_FALSE(dlg.SwapButton()->isEnabled());
    dlg.GeometryRadio(3)->click();
    EXPECT_EQ(dlg.m_Background.m_iGeometry, BG_CIRCULAR);
    EXPECT_TRUE(dlg.Color2Button()->isEnabled());
    dlg.SwapButton()->click();
    EXPECT_EQ(dlg.m_Background.m_crColor1, kC2);
    EXPECT_EQ(dlg.m_Background.m_crColor2, kC1);

    // A stored geometry without a button checks none; OK hands the record
    // back with the use-original member as it came.
    BackgroundParams stored;
    stored.m_iGeometry = 7;
    stored.m_bUseOriginal = 1;
    bool noneChecked = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CBackgroundDlg*>(w); d && d->isVisible()) {
                // Set only once the dialog is found, then cleared by a checked button, so a dialog
                // that does not appear fails the test as well.
                noneChecked = true;
                for (int g = 0; g < 5; ++g)
                    noneChecked = noneChecked && !d->GeometryRadio(g)->isChecked();
                d->GeometryRadio(4)->click();
                d->accept();
            }
    });
    EXPECT_TRUE(RunBackgroundDesigner(stored, nullptr));
    EXPECT_TRUE(noneChecked);
    EXPECT_EQ(stored.m_iGeometry, BG_ELLIPTICAL);
    EXPECT_EQ(stored.m_bUseOriginal, 1);
}
