// Resizing, rotation and mirroring: exact cases by hand, and the resampled
// pixels against ImageMagick's on a small picture made here. ImageMagick's
// interpolative resize and its point-filtered distort sample at the same
// pixel centres as we do, with the same kernels (nearest, bilinear,
// Catmull-Rom = cubic convolution with a = -0.5); its -scale averages areas
// as super-sampling does. Tolerance: 2 levels per byte (float rounding on
// both sides), checked on every pixel that lies inside the picture on both.
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

using namespace ipltest;

namespace {

// A picture with edges and gradients, so every kernel leaves a mark.
IplImagePtr Picture(int w, int h)
{
    IplImagePtr im = Rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = At(im.get(), x, y);
            p[0] = std::uint8_t(x * 255 / (w - 1));
            p[1] = std::uint8_t((x / 5 + y / 4) % 2 ? 220 : 30);
            p[2] = std::uint8_t(128 + 120 * std::sin(0.4 * x + 0.3 * y));
        }
    return im;
}

// Writes the bottom-up picture as a top-down PPM.
void WritePpm(const QString& name, const IplImage* im)
{
    std::ofstream out(name.toStdString(), std::ios::binary);
    out << "P6\n" << im->width << ' ' << im->height << "\n255\n";
    for (int top = 0; top < im->height; ++top)
        for (int x = 0; x < im->width; ++x) {
            const std::uint8_t* p = im->imageData + std::size_t(im->height - 1 - top) * im->widthStep + x * 3;
            out.put(char(p[2])).put(char(p[1])).put(char(p[0]));
        }
}

// ImageMagick's result as a bottom-up BGR image; null when it failed.
IplImagePtr Magick(const QString& input, const QStringList& args, int w, int h)
{
    QProcess p;
    p.start("convert", QStringList{input} + args + QStringList{"-depth", "8", "rgb:-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return nullptr;
    const QByteArray rgb = p.readAllStandardOutput();
    if (rgb.size() != w * h * 3)
        return nullptr;
    IplImagePtr im = Rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                *At(im.get(), x, y, c) = std::uint8_t(rgb[((h - 1 - y) * w + x) * 3 + 2 - c]);
    return im;
}

// Largest byte difference over the pixels `inside` accepts.
template <class Inside>
int MaxDiff(const IplImage* a, const IplImage* b, Inside inside)
{
    int worst = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (inside(x, y))
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(*At(const_cast<IplImage*>(a), x, y, c)) -
                                                     int(*At(const_cast<IplImage*>(b), x, y, c))));
    return worst;
}

bool HaveMagick()
{
    return !QStandardPaths::findExecutable("convert").isEmpty();
}

} // namespace

TEST(IplResize, MatchesImageMagickForEachInterpolation)
{
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed; resizing is not cross-checked";
    QTemporaryDir dir;
    const QString input = dir.filePath("in.ppm");
    IplImagePtr src = Picture(40, 30);
    WritePpm(input, src.get());
    struct Case {
        int mode, w, h;
        QStringList magick;
    };
    auto inter = [](const char* how, int w, int h) {
        return QStringList{"-interpolate", how, "-interpolative-resize", QString("%1x%2!").arg(w).arg(h)};
    };
    const Case cases[] = {
        {IPL_INTER_NN, 57, 43, inter("Nearest", 57, 43)},
        {IPL_INTER_NN, 23, 17, inter("Nearest", 23, 17)},
        {IPL_INTER_LINEAR, 57, 43, inter("Bilinear", 57, 43)},
        {IPL_INTER_LINEAR, 23, 17, inter("Bilinear", 23, 17)},
        {IPL_INTER_CUBIC, 57, 43, inter("Catrom", 57, 43)},
        {IPL_INTER_CUBIC, 23, 17, inter("Catrom", 23, 17)},
        {IPL_INTER_SUPER, 20, 15, {"-scale", "20x15!"}},
        {IPL_INTER_SUPER, 16, 12, {"-scale", "16x12!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.w << "x" << c.h);
        iplSetErrStatus(IPL_StsOk);
        IplImagePtr ours = Rgb(c.w, c.h);
        iplResize(src.get(), ours.get(), c.w, 40, c.h, 30, c.mode);
        ASSERT_EQ(iplGetErrStatus(), IPL_StsOk);
        IplImagePtr theirs = Magick(input, c.magick, c.w, c.h);
        ASSERT_TRUE(theirs);
        EXPECT_LE(MaxDiff(ours.get(), theirs.get(), [](int, int) { return true; }), 2);
    }
}

TEST(IplResize, RegionsAndRefusals)
{
    // A 2x2 region blown up to 4x4 by nearest neighbour: each pixel twice.
    IplImagePtr src = Gray(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *At(src.get(), x, y) = std::uint8_t(10 * (y * 4 + x));
    IplROIPtr roi = iplCreateROI(0, 1, 1, 2, 2);
    src->roi = roi.get();
    IplImagePtr dst = Gray(4, 4, 7);
    iplSetErrStatus(IPL_StsOk);
    iplResize(src.get(), dst.get(), 2, 1, 2, 1, IPL_INTER_NN);
    EXPECT_EQ(iplGetErrStatus(), IPL_StsOk);
    EXPECT_EQ(*At(dst.get(), 0, 0), 50);
    EXPECT_EQ(*At(dst.get(), 1, 1), 50);
    EXPECT_EQ(*At(dst.get(), 3, 0), 60);
    EXPECT_EQ(*At(dst.get(), 0, 3), 90);
    EXPECT_EQ(*At(dst.get(), 3, 3), 100);
    src->roi = nullptr;

    // Super-sampling by 2 is the mean of each 2x2 block.
    IplImagePtr half = Gray(2, 2);
    iplResize(src.get(), half.get(), 1, 2, 1, 2, IPL_INTER_SUPER);
    EXPECT_EQ(*At(half.get(), 0, 0), (0 + 10 + 40 + 50 + 2) / 4);

    // Zero or negative factors are refused and nothing is written.
    IplImagePtr untouched = Gray(4, 4, 9);
    for (const int bad : {0, -2}) {
        iplSetErrStatus(IPL_StsOk);
        iplResize(src.get(), untouched.get(), bad, 1, 1, 1, IPL_INTER_LINEAR);
        EXPECT_EQ(iplGetErrStatus(), IPL_StsBadArg);
        EXPECT_EQ(*At(untouched.get(), 0, 0), 9);
    }
    iplSetErrStatus(IPL_StsOk);
}

TEST(IplRotate, MatchesImageMagickAboutTheCentre)
{
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed; rotation is not cross-checked";
    QTemporaryDir dir;
    const QString input = dir.filePath("in.ppm");
    const int w = 40, h = 30;
    IplImagePtr src = Picture(w, h);
    WritePpm(input, src.get());
    struct Case {
        int mode;
        const char* magick;
    };
    for (const Case& c : {Case{IPL_INTER_NN, "Nearest"}, Case{IPL_INTER_LINEAR, "Bilinear"},
                          Case{IPL_INTER_CUBIC, "Catrom"}}) {
        for (const double angle : {30.0, -75.0, 90.0}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " angle " << angle);
            // ImageMagick turns clockwise on the screen; rows count upward here.
            IplImagePtr ours = Rgb(w, h);
            double xs = 0, ys = 0;
            iplGetRotateShift((w - 1) / 2.0, (h - 1) / 2.0, -angle, &xs, &ys);
            iplRotate(src.get(), ours.get(), -angle, xs, ys, c.mode);
            IplImagePtr theirs =
                Magick(input, {"-virtual-pixel", "black", "-filter", "point", "-interpolate", c.magick, "-distort", "SRT",
                               QString::number(angle)},
                       w, h);
            ASSERT_TRUE(theirs);
            // Only where the source point lies two pixels inside the picture:
            // at the edges the two treat the outside differently.
            const double a = -angle * M_PI / 180.0;
            auto inside = [&](int x, int y) {
                const double dx = x - xs, dy = y - ys;
                const double sx = std::cos(a) * dx + std::sin(a) * dy, sy = -std::sin(a) * dx + std::cos(a) * dy;
                return sx >= 2 && sy >= 2 && sx <= w - 3 && sy <= h - 3;
            };
            EXPECT_LE(MaxDiff(ours.get(), theirs.get(), inside), c.mode == IPL_INTER_NN ? 0 : 2);
        }
    }
}

TEST(IplRotate, QuarterTurnIsExactAndCornersKeepTheirValue)
{
    IplImagePtr src = Gray(3, 3);
    for (int i = 0; i < 9; ++i)
        *At(src.get(), i % 3, i / 3) = std::uint8_t(i + 1);
    IplImagePtr dst = Gray(3, 3, 200);
    double xs = 0, ys = 0;
    iplGetRotateShift(1, 1, 90, &xs, &ys);
    iplRotate(src.get(), dst.get(), 90, xs, ys, IPL_INTER_CUBIC);
    // Counter-clockwise with rows upward: the bottom row becomes the right column.
    EXPECT_EQ(*At(dst.get(), 2, 0), 1);
    EXPECT_EQ(*At(dst.get(), 2, 2), 3);
    EXPECT_EQ(*At(dst.get(), 0, 0), 7);

    // 45 degrees into a bigger image: the corners get nothing; smooth edges
    // blend the outline so border pixels lie between picture and background.
    IplImagePtr big = Gray(20, 20, 0);
    IplImagePtr white = Gray(10, 10, 255);
    iplGetRotateShift(4.5, 4.5, 45, &xs, &ys);
    iplRotate(white.get(), big.get(), 45, xs + 5, ys + 5, IPL_INTER_LINEAR | IPL_SMOOTH_EDGE);
    EXPECT_EQ(*At(big.get(), 0, 0), 0);
    EXPECT_EQ(*At(big.get(), 10, 10), 255);
    int partial = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            partial += *At(big.get(), x, y) > 0 && *At(big.get(), x, y) < 255;
    EXPECT_GT(partial, 8);
}

TEST(IplMirror, EachAxisInPlaceAndAcross)
{
    IplImagePtr src = Rgb(3, 2);
    Pattern(src.get());
    const std::vector<std::uint8_t> before = Bytes(src.get());
    struct Case {
        int axis;
        int (*x)(int), (*y)(int);
    };
    const Case cases[] = {{0, [](int x) { return x; }, [](int y) { return 1 - y; }},
                          {1, [](int x) { return 2 - x; }, [](int y) { return y; }},
                          {-1, [](int x) { return 2 - x; }, [](int y) { return 1 - y; }}};
    for (const Case& c : cases) {
        IplImagePtr dst = Rgb(3, 2);
        iplMirror(src.get(), dst.get(), c.axis);
        IplImagePtr inPlace = iplCloneImage(src.get());
        iplMirror(inPlace.get(), inPlace.get(), c.axis);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    EXPECT_EQ(*At(dst.get(), x, y, ch), *At(src.get(), c.x(x), c.y(y), ch));
                    EXPECT_EQ(*At(inPlace.get(), x, y, ch), *At(src.get(), c.x(x), c.y(y), ch));
                }
    }
    EXPECT_EQ(Bytes(src.get()), before);
}
