// The neighbourhood filters, the fixed filters, morphology and the 3x3 and
// 7x7 convolutions against ImageMagick's pixels on a small fixture, borders
// included: our constant-0 border is ImageMagick's "black" virtual pixels,
// wrap is "tile", replicate is "edge". ImageMagick floors scaled sums, so
// our rounded divisions are given it as a bias of half a step.
#include "IplTestUtil.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

using namespace ipltest;

namespace {

// The fixture as a bottom-left BGR image.
IplImagePtr LoadFixture()
{
    // A missing file needs no check of its own: the header fields then stay empty or zero and the
    // test below returns null.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/filters.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. If it were left in, the
    // data would be one byte too long and shifted.
    in.get();
    std::vector<std::uint8_t> rgb(std::istreambuf_iterator<char>(in), {});
    if (magic != "P6" || maxval != 255 || rgb.size() != std::size_t(w * h * 3))
        return nullptr;
    IplImagePtr im = Rgb(w, h);
    // The file stores the top row first in RGB order. Row `top` goes to h - 1 - top, and 2 - c
    // swaps the channels, so c = 0 reads the third byte, blue.
    for (int top = 0; top < h; ++top)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                *At(im.get(), x, h - 1 - top, c) = rgb[std::size_t((top * w + x) * 3 + 2 - c)];
    return im;
}

// ImageMagick's result, top row first, as our bottom-left BGR bytes.
std::vector<std::uint8_t> Magick(const QStringList& args, int w, int h)
{
    QProcess p;
    // The result is written to standard output as raw RGB bytes without a header, so its size must
    // be exactly w * h * 3.
    p.start("convert", QStringList{QString(TEST_DATA_DIR) + "/filters.ppm"} + args + QStringList{"-depth", "8", "rgb:-"});
    // A program that fails to start, takes over 30 seconds, returns an error or delivers the wrong
    // size yields an empty vector, which the caller reports as a failed conversion.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QByteArray rgb = p.readAllStandardOutput();
    if (rgb.size() != w * h * 3)
        return {};
    std::vector<std::uint8_t> out;
    // This applies the same flips as `LoadFixture`, so y = 0 takes the last row of the output.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(std::uint8_t(rgb[((h - 1 - y) * w + x) * 3 + 2 - c]));
    return out;
}

std::vector<std::uint8_t> Pixels(const IplImage* im)
{
    // Row padding is left out by stopping at width * 3, since the converted bytes have none and
    // the two vectors are compared whole.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < im->height; ++y)
        for (int x = 0; x < im->width * 3; ++x)
            out.push_back(im->imageData[std::size_t(y) * im->widthStep + x]);
    return out;
}

QString Numbers(const std::vector<int>& v)
{
    // The values run on without row marks; the size that `Kernel` puts in front divides them into
    // rows.
    QStringList s;
    for (int x : v)
        s << QString::number(x);
    return s.join(',');
}

// "WxH+X+Y: v,v,..." with the origin at the anchor.
QString Kernel(int w, int h, int ax, int ay, const std::vector<int>& v)
{
    return QString("%1x%2+%3+%4: %5").arg(w).arg(h).arg(ax).arg(ay).arg(Numbers(v));
}

// Correlation scaled by `scale`, plus `bias` in 8-bit steps, floored.
QStringList Correlate(const char* border, const QString& kernel, double scale = 1, double bias = 0)
{
    // The scale is written with 17 significant digits so that values such as 1/17 survive the trip
    // through text. The bias becomes a percentage of full range: 0.5 turns into about 0.196 %, and
    // 128 into about 50.2 %.
    return {"-virtual-pixel", border, "-define", QString("convolve:scale=%1").arg(scale, 0, 'g', 17),
            "-bias", QString("%1%").arg(bias / 255 * 100, 0, 'f', 12), "-morphology", "Correlate", kernel};
}

// The parentheses matter: they ask for n copies of v, whereas braces would mean a list of two
// elements.
std::vector<int> Filled(int n, int v) { return std::vector<int>(std::size_t(n), v); }

// The weights add up to 140, so a shift of 7, a division by 128, brightens flat areas slightly:
// 100 becomes 109. With a shift of 2 the gain is 35, and flat areas from 8 upwards saturate.
const std::vector<int> kGauss7 = {1, 1, 2, 2,  2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16,
                                  8, 4, 2, 2, 2, 4, 8, 4, 2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1};
// The last three rows are the first three negated in mirrored order around a zero row, so the sum
// is 0 and flat areas come out black.
const std::vector<int> kStructureH = {1,  1,  2,  3,  2,  1,  1,  1,  2,  3,  4,  3,  2,  1,  1,  2,  4,
                                      5,  4,  2,  1,  0,  0,  0,  0,  0,  0,  0,  -1, -2, -4, -5, -4, -2,
                                      -1, -1, -2, -3, -4, -3, -2, -1, -1, -1, -2, -3, -2, -1, -1};

void Convolve7(const IplImage* s, IplImage* d, const std::vector<int>& v, int ax, int ay, int shift)
{
    // The sum is divided by 2^shift. The cases below expect that division to be floored, so they
    // pass no bias to `Correlate`.
    IplConvKernelPtr k = iplCreateConvKernel(7, 7, ax, ay, v.data(), shift);
    const IplConvKernel* ks[] = {k.get()};
    iplConvolve2D(s, d, ks, 1, IPL_SUM);
}

} // namespace

TEST(IplFilterMagick, MatchesImageMagick)
{
    // Without the program there is nothing to compare with, so the test is skipped, not failed.
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed; the filters are not cross-checked";
    // This test has no fixture to reset the status, and each case below expects it to be OK.
    iplSetErrStatus(IPL_StsOk);
    IplImagePtr src = LoadFixture();
    ASSERT_TRUE(src) << "filters.ppm";

    using Op = std::function<void(const IplImage*, IplImage*)>;
    struct Case {
        const char* name;
        int border; // our border mode on every side
        Op ours;
        QStringList magick;
    };
    const char* black = "black";
    const char* tile = "tile";
    const char* edge = "edge";
    // The filter number is captured by value because the inner function outlives this call's
    // parameter.
    auto fixed = [](int f) { return [f](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, f); }; };
    auto k3 = [](std::vector<int> v) { return Kernel(3, 3, 1, 1, v); };
    auto k5 = [](std::vector<int> v) { return Kernel(5, 5, 2, 2, v); };
    // The 5 x 5 Gaussian is the product of 1 4 6 4 1 with itself. It sums to 16 * 16 = 256, which
    // explains the scale of 1/256, and its centre is 36.
    std::vector<int> gauss5;
    for (int a : {1, 4, 6, 4, 1})
        for (int b : {1, 4, 6, 4, 1})
            gauss5.push_back(a * b);
    std::vector<int> hipass5 = Filled(25, -1);
    // Index 12 is row 2, column 2, the centre. Its 24 balances the 24 neighbours of -1, so flat
    // areas give 0.
    hipass5[12] = 24;
    const std::vector<int> laplace5 = {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1};
    // The emboss weights sum to 0, so with a bias of 128 flat areas turn mid-grey. The soften
    // weights below sum to 17, its divisor, so flat areas keep their value.
    const int emboss[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    const int soften[9] = {1, 1, 1, 1, 9, 1, 1, 1, 1};
    // The same fifteen ones serve as averaging weights for the blur and as a full rectangle for
    // minimum and maximum.
    const std::vector<int> ones15 = Filled(15, 1);

    // A bias of 0.5 appears where our filter rounds its division: the Gaussians, the sharpening
    // and the blurs. With divisor 16 a sum of 24 gives 1.5, and the added half makes the floored
    // result 2. The 3x3 soften and the 7x7 kernels floor as well, so they get none. The lambdas
    // that capture by reference use arrays of this function, so the table must not outlive it.
    const Case cases[] = {
        {"Prewitt V", IPL_BORDER_CONSTANT, fixed(IPL_PREWITT_3x3_V), Correlate(black, k3({-1, 0, 1, -1, 0, 1, -1, 0, 1}))},
        {"Prewitt H", IPL_BORDER_CONSTANT, fixed(IPL_PREWITT_3x3_H), Correlate(black, k3({1, 1, 1, 0, 0, 0, -1, -1, -1}))},
        {"Sobel V", IPL_BORDER_CONSTANT, fixed(IPL_SOBEL_3x3_V), Correlate(black, k3({-1, 0, 1, -2, 0, 2, -1, 0, 1}))},
        {"Sobel H", IPL_BORDER_CONSTANT, fixed(IPL_SOBEL_3x3_H), Correlate(black, k3({1, 2, 1, 0, 0, 0, -1, -2, -1}))},
        {"Sobel H wrap", IPL_BORDER_WRAP, fixed(IPL_SOBEL_3x3_H), Correlate(tile, k3({1, 2, 1, 0, 0, 0, -1, -2, -1}))},
        {"Laplace 3x3", IPL_BORDER_CONSTANT, fixed(IPL_LAPLACIAN_3x3), Correlate(black, k3({0, -1, 0, -1, 4, -1, 0, -1, 0}))},
        {"Laplace 5x5", IPL_BORDER_CONSTANT, fixed(IPL_LAPLACIAN_5x5), Correlate(black, k5(laplace5))},
        {"Gauss 3x3", IPL_BORDER_CONSTANT, fixed(IPL_GAUSSIAN_3x3), Correlate(black, k3({1, 2, 1, 2, 4, 2, 1, 2, 1}), 1.0 / 16, 0.5)},
        {"Gauss 5x5", IPL_BORDER_CONSTANT, fixed(IPL_GAUSSIAN_5x5), Correlate(black, k5(gauss5), 1.0 / 256, 0.5)},
        {"Gauss 5x5 wrap", IPL_BORDER_WRAP, fixed(IPL_GAUSSIAN_5x5), Correlate(tile, k5(gauss5), 1.0 / 256, 0.5)},
        {"Highpass 3x3", IPL_BORDER_CONSTANT, fixed(IPL_HIPASS_3x3), Correlate(black, k3({-1, -1, -1, -1, 8, -1, -1, -1, -1}))},
        {"Highpass 5x5", IPL_BORDER_CONSTANT, fixed(IPL_HIPASS_5x5), Correlate(black, k5(hipass5))},
        {"Sharpen 3x3", IPL_BORDER_CONSTANT, fixed(IPL_SHARPEN_3x3), Correlate(black, k3({-1, -1, -1, -1, 16, -1, -1, -1, -1}), 1.0 / 8, 0.5)},

        {"3x3 emboss, bias 128, edges repeated", IPL_BORDER_REPLICATE,
         [&](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, emboss, 1, 128); },
         Correlate(edge, k3({-1, -1, -1, 0, 0, 0, 1, 1, 1}), 1, 128)},
        {"3x3 emboss, bias 128, wrapped", IPL_BORDER_WRAP,
         [&](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, emboss, 1, 128); },
         Correlate(tile, k3({-1, -1, -1, 0, 0, 0, 1, 1, 1}), 1, 128)},
        {"3x3 soften, divisor 17", IPL_BORDER_REPLICATE,
         [&](const IplImage* s, IplImage* d) { iplFilter3x3(s, d, soften, 17, 0); },
         Correlate(edge, k3({1, 1, 1, 1, 9, 1, 1, 1, 1}), 1.0 / 17)},

        {"7x7 Gaussian, shift 7, anchor (1,5)", IPL_BORDER_CONSTANT,
         [&](const IplImage* s, IplImage* d) { Convolve7(s, d, kGauss7, 1, 5, 7); },
         Correlate(black, Kernel(7, 7, 1, 5, kGauss7), 1.0 / 128)},
        {"7x7 structure, wrapped", IPL_BORDER_WRAP,
         [&](const IplImage* s, IplImage* d) { Convolve7(s, d, kStructureH, 3, 3, 0); },
         Correlate(tile, Kernel(7, 7, 3, 3, kStructureH))},
        {"7x7 Gaussian, shift 2, anchor (6,0), wrapped", IPL_BORDER_WRAP,
         [&](const IplImage* s, IplImage* d) { Convolve7(s, d, kGauss7, 6, 0, 2); },
         Correlate(tile, Kernel(7, 7, 6, 0, kGauss7), 1.0 / 4)},

        {"median 3x3", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, 1, 1); },
         {"-virtual-pixel", black, "-statistic", "Median", "3x3"}},
        {"median 3x3 wrapped", IPL_BORDER_WRAP, [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 3, 3, 1, 1); },
         {"-virtual-pixel", tile, "-statistic", "Median", "3x3"}},
        {"median 5x3", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 5, 3, 2, 1); },
         {"-virtual-pixel", black, "-statistic", "Median", "5x3"}},
        {"median 7x5 wrapped", IPL_BORDER_WRAP, [](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 7, 5, 3, 2); },
         {"-virtual-pixel", tile, "-statistic", "Median", "7x5"}},
        {"blur 5x3, anchor (1,2)", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplBlur(s, d, 5, 3, 1, 2); },
         Correlate(black, Kernel(5, 3, 1, 2, ones15), 1.0 / 15, 0.5)},
        {"blur 3x3 wrapped", IPL_BORDER_WRAP, [](const IplImage* s, IplImage* d) { iplBlur(s, d, 3, 3, 1, 1); },
         Correlate(tile, k3(Filled(9, 1)), 1.0 / 9, 0.5)},
        {"minimum 5x3, anchor (1,2)", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplMinFilter(s, d, 5, 3, 1, 2); },
         {"-virtual-pixel", black, "-morphology", "Erode", Kernel(5, 3, 1, 2, ones15)}},
        // Dilation reflects its kernel: the origin (3,0) is our anchor (1,2).
        {"maximum 5x3, anchor (1,2), wrapped", IPL_BORDER_WRAP,
         [](const IplImage* s, IplImage* d) { iplMaxFilter(s, d, 5, 3, 1, 2); },
         {"-virtual-pixel", tile, "-morphology", "Dilate", Kernel(5, 3, 3, 0, ones15)}},

        {"erode 1", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplErode(s, d, 1); },
         {"-virtual-pixel", black, "-morphology", "Erode", "Square:1"}},
        {"erode 2 wrapped", IPL_BORDER_WRAP, [](const IplImage* s, IplImage* d) { iplErode(s, d, 2); },
         {"-virtual-pixel", tile, "-morphology", "Erode:2", "Square:1"}},
        {"dilate 2", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplDilate(s, d, 2); },
         {"-virtual-pixel", black, "-morphology", "Dilate:2", "Square:1"}},
        {"open 2", IPL_BORDER_CONSTANT, [](const IplImage* s, IplImage* d) { iplOpen(s, d, 2); },
         {"-virtual-pixel", black, "-morphology", "Erode:2", "Square:1", "-morphology", "Dilate:2", "Square:1"}},
        {"close 1 wrapped", IPL_BORDER_WRAP, [](const IplImage* s, IplImage* d) { iplClose(s, d, 1); },
         {"-virtual-pixel", tile, "-morphology", "Dilate", "Square:1", "-morphology", "Erode", "Square:1"}},
    };
    for (const Case& c : cases) {
        // The border belongs to the source image and stays there, so each case has to set it anew
        // before filtering.
        iplSetBorderMode(src.get(), c.border, IPL_SIDE_ALL, 0);
        // The 77 keeps pixels that a filter fails to write from passing as black.
        IplImagePtr dst = Rgb(src->width, src->height, 77);
        c.ours(src.get(), dst.get());
        EXPECT_EQ(iplGetErrStatus(), IPL_StsOk) << c.name;
        const std::vector<std::uint8_t> want = Magick(c.magick, src->width, src->height);
        // A failed conversion ends the test, while the other checks only record a mismatch and let
        // the remaining filters run.
        ASSERT_FALSE(want.empty()) << c.name << ": convert failed";
        // The comparison is exact, with no tolerance, so a single rounding difference fails the
        // case.
        EXPECT_EQ(Pixels(dst.get()), want) << c.name;
    }
}
