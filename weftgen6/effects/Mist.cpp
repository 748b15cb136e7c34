#include "Mist.h"

#include "Blocks.h"
#include "DrawHelpers.h"
#include "ForceField.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int kOctaves = 5;
constexpr double kHalfPi = 3.14159265359 / 2;

// Everything of a row's mist that does not depend on the column: for every
// force-field level the phases p1 of the across waves and the sum of the
// down waves. MistValue gives exactly these numbers, term by term.
struct MistRow {
    double a[kOctaves];
    double g[kOctaves];
    double p1[256][kOctaves];
    double downSum[256];
};

void MakeRow(MistRow& row, double v, double s, const MistParams& p)
{
    for (int F = 0; F < 256; ++F) {
        const double phi = F * p.m_dFieldDistortion;
        double a = p.m_dHorizontalFrequency, sk = s, g = 1.0, sum = 0;
        for (int k = 0; k < kOctaves; ++k) {
            row.p1[F][k] = std::sin(v * sk / 2 + phi) * kHalfPi;
            const double p2 = std::sin(v * a / 2 + phi) * kHalfPi;
            sum = sum + g * std::sin(sk * v + p2);
            row.a[k] = a;
            row.g[k] = g;
            a *= 2;
            sk *= 2;
            g *= 0.7071;
        }
        row.downSum[F] = sum;
    }
}

double RowValue(const MistRow& row, double u, int F)
{
    double across = 0;
    for (int k = 0; k < kOctaves; ++k)
        across = across + row.g[k] * std::sin(row.a[k] * u + row.p1[F][k]);
    return across * row.downSum[F];
}

// The down waves run from half the vertical frequency at the top to all of
// it at the bottom.
double RowFrequency(const MistParams& p, int y, int h)
{
    return (p.m_dVerticalFrequency + (double(y) / h) * p.m_dVerticalFrequency) / 2;
}

bool Finite(double v)
{
    return std::isfinite(v);
}

} // namespace

bool MistParams::GoodParams()
{
    // Only values the sine waves can take: the dialog sets none of these,
    // but a frequency without a value would leave every pixel undefined.
    if (!Finite(m_dHorizontalFrequency))
        m_dHorizontalFrequency = 1.0;
    if (!Finite(m_dVerticalFrequency))
        m_dVerticalFrequency = 1.0;
    if (!Finite(m_dFieldDistortion))
        m_dFieldDistortion = 0.055;
    return true;
}

void MistParams::AutoChoose()
{
    if (RandomInt(0, 100) <= 30) {
        m_crA = 0xFFFFFF;
        m_crB = 0x000000;
    } else {
        RandomColorAndComplement(m_crA, m_crB);
    }
    m_dHorizontalFrequency = RandomReal(0.1, 1.1);
    m_dVerticalFrequency = RandomReal(m_dHorizontalFrequency / 2, m_dHorizontalFrequency * 20);
    m_dFieldDistortion = RandomReal(0.01, 0.1);
}

double MistValue(int x, int y, double s, SIZE size, int F, const MistParams& p)
{
    const double u = double(x) / size.cx, v = double(y) / size.cx;
    const double phi = F * p.m_dFieldDistortion;
    double a = p.m_dHorizontalFrequency, S1 = 0, S2 = 0, g = 1.0;
    for (int k = 0; k < kOctaves; ++k) {
        const double p1 = std::sin(v * s / 2 + phi) * kHalfPi;
        const double p2 = std::sin(v * a / 2 + phi) * kHalfPi;
        S1 = S1 + g * std::sin(a * u + p1);
        S2 = S2 + g * std::sin(s * v + p2);
        a *= 2;
        s *= 2;
        g *= 0.7071;
    }
    return S1 * S2;
}

bool ApplyMistFilter(const MistParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const int W = context.pdcIn->Width(), H = context.pdcIn->Height();
    const int A = context.GetAntiAliasLevel();
    const SIZE size{W, H};
    CHsv selection = context.selection;
    context.Progress(0, 5, 100, "Mystification...");
    const ForceField field = CreateForceField(context.pdcIn, &selection);
    if (!field)
        return false;
    context.Progress(0, 10, 100, "Evaporation...");

    // The values of the first pass serve the second as they are.
    std::unique_ptr<double[]> values(new (std::nothrow) double[size_t(W) * size_t(H)]);
    std::unique_ptr<MistRow> row(new (std::nothrow) MistRow);
    if (!values || !row)
        return false;
    double smallest = 20000000.0, largest = -20000000.0;
    int rows = 0;
    for (int y = 0; y < H; ++y) {
        MakeRow(*row, double(y) / W, RowFrequency(params, y, H), params);
        double* out = &values[size_t(y) * size_t(W)];
        for (int x = 0; x < W; ++x) {
            const double v = RowValue(*row, double(x) / W, int(GetForceFieldValue(field.get(), x, y, size)));
            out[x] = v;
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        rows = y + 1;
        context.Progress(10, 55, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }

    const double range = largest - smallest;
    SetStatusText("Condensation...");
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < rows; ++y) {
        const double* in = &values[size_t(y) * size_t(W)];
        COLORREF* colours = blocks.Colours();
        for (int x = 0; x < W; ++x) {
            // Mist without contrast (range 0) is all colour B.
            const double t = range > 0 ? (in[x] - smallest) / range : 0.0;
            colours[x] = BlendColors(std::isfinite(t) ? t : 0.0, params.m_crA, params.m_crB);
        }
        blocks.Put(y);
        context.Progress(55, 90, int(int64_t(y) * 100 / H));
        if (context.Stopped())
            break;
    }
    context.Progress(0, 100, 101, "");
    return !context.Stopped();
}
