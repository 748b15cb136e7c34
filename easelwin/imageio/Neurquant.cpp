/*
 * Chooses a palette for a 24-bit picture and then maps colours to its entries. Up to 256 colours
 * go to the median-cut quantizer, more to a network trained here. For the network, CreateNeural
 * lets Learn pull the neurons towards sampled pixels, scales them to bytes, copies them to the
 * palette and has BuildIndex sort them by green. Search relies on that order, so it can run only
 * after all these steps, which share one TNeuralState.
 */
#include "Neurquant.h"

#include "Ieutils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

namespace imageio {

// Kohonen network of NeuQuant: neurons of blue, green, red (scaled by 16
// while learning) and their original index.
struct TNeuralState {
    int netsize = 0;
    int maxnetpos = 0;
    int initrad = 0;
    // Neighbourhood radius with six fractional bits: 512 colours give 4096, which is 64 neurons.
    int initradius = 0;
    int alphadec = 30;
    const dib::Dib* bitmap = nullptr;
    int64_t lengthcount = 0;
    int samplefac = 1;
    std::vector<std::array<int, 4>> network;
    // For each green value, the position in the sorted network where Search begins.
    std::array<int, 256> netindex{};
    std::vector<int> bias, freq, radpower;
};

namespace {

constexpr int kInitAlpha = 1024;
constexpr int kRadiusDec = 30;

// Weights fall off with the square of the distance k. With rad 32 and alpha 1024, k = 0 gives
// 262144, a full move in AlterNeighbours, and k = 16 gives 196608, three quarters of one. A rad of
// 0 skips the loop and so the division.
void ComputeRadPower(TNeuralState& st, int rad, int alpha)
{
    for (int k = 0; k < rad; ++k)
        st.radpower[size_t(k)] = alpha * (((rad * rad - k * k) * 256) / (rad * rad));
}

// Returns the neuron nearest after its bias is counted, not the plainly nearest one, which is
// charged for winning. A win takes 65536 from the bias, which the shift by 12 turns into 16 units
// of extra distance, one byte step of colour, so that rarely chosen neurons get their turn.
int Contest(TNeuralState& st, int b, int g, int r)
{
    int bestd = INT_MAX, bestbiasd = INT_MAX, bestpos = 0, bestbiaspos = 0;
    for (int i = 0; i < st.netsize; ++i) {
        const auto& n = st.network[size_t(i)];
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        const int biasdist = dist - (st.bias[size_t(i)] >> 12);
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        const int betafreq = st.freq[size_t(i)] >> 10;
        st.freq[size_t(i)] -= betafreq;
        st.bias[size_t(i)] += betafreq << 10;
    }
    st.freq[size_t(bestpos)] += 64;
    st.bias[size_t(bestpos)] -= 65536;
    return bestbiaspos;
}

// At the starting alpha of 1024 the neuron lands exactly on the colour; later it goes only part of
// the way.
void AlterSingle(TNeuralState& st, int alpha, int i, int b, int g, int r)
{
    auto& n = st.network[size_t(i)];
    n[0] -= (n[0] - b) * alpha / kInitAlpha;
    n[1] -= (n[1] - g) * alpha / kInitAlpha;
    n[2] -= (n[2] - r) * alpha / kInitAlpha;
}

void AlterNeighbours(TNeuralState& st, int rad, int i, int b, int g, int r)
{
    // Both bounds are exclusive, so m stays below rad and within the weights computed. Neuron i
    // itself is left out, as AlterSingle has already moved it.
    const int lo = std::max(i - rad, -1), hi = std::min(i + rad, st.netsize);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const int a = st.radpower[size_t(m++)];
        auto move = [&](std::array<int, 4>& n) {
            n[0] -= int((int64_t(n[0]) - b) * a / 262144);
            n[1] -= int((int64_t(n[1]) - g) * a / 262144);
            n[2] -= int((int64_t(n[2]) - r) * a / 262144);
        };
        if (j < hi)
            move(st.network[size_t(j++)]);
        if (k > lo)
            move(st.network[size_t(k--)]);
    }
}

void Learn(TNeuralState& st)
{
    const dib::Dib& bmp = *st.bitmap;
    const int64_t pixels = int64_t(bmp.Width()) * bmp.Height();
    st.alphadec = 30 + (st.samplefac - 1) / 3;
    const int64_t samplepixels = pixels / st.samplefac;
    // Small pictures would otherwise never shrink alpha and radius.
    const int64_t delta = std::max<int64_t>(1, samplepixels / 100);
    int alpha = kInitAlpha;
    int radius = st.initradius;
    int rad = radius >> 6;
    if (rad <= 1)
        rad = 0;
    ComputeRadPower(st, rad, alpha);
    int64_t step;
    // A prime step that does not divide the pixel count visits every pixel before repeating one,
    // and scatters the samples over the picture.
    if (st.lengthcount % 499 != 0)
        step = 499;
    else if (st.lengthcount % 491 != 0)
        step = 491;
    else if (st.lengthcount % 487 != 0)
        step = 487;
    else
        step = 503;
    int64_t pos = 0;
    for (int64_t i = 0; i < samplepixels; ++i) {
        const int row = int(pos / bmp.Width()), col = int(pos % bmp.Width());
        const uint8_t* p = bmp.Row(row) + size_t(col) * 3;
        const int b = p[0] << 4, g = p[1] << 4, r = p[2] << 4;
        const int j = Contest(st, b, g, r);
        AlterSingle(st, alpha, j, b, g, r);
        if (rad)
            AlterNeighbours(st, rad, j, b, g, r);
        pos = (pos + step) % pixels;
        // Alpha and radius shrink about a hundred times in all: 5000 samples give a delta of 50.
        if ((i + 1) % delta == 0) {
            alpha -= alpha / st.alphadec;
            radius -= radius / kRadiusDec;
            rad = radius >> 6;
            if (rad <= 1)
                rad = 0;
            ComputeRadPower(st, rad, alpha);
        }
    }
}

// Selection sort by green that fills netindex on the way; greens must already be 0 to 255. A green
// that occurs points to the middle of its group, a missing one to the next higher. Sorted greens
// 10, 10, 10, 10, 14 give netindex[10] = 2 and 4 for 11 to 13.
void BuildIndex(TNeuralState& st)
{
    int previouscol = 0, startpos = 0;
    for (int i = 0; i < st.netsize; ++i) {
        int smallpos = i;
        int smallval = st.network[size_t(i)][1];
        for (int j = i + 1; j < st.netsize; ++j)
            if (st.network[size_t(j)][1] < smallval) {
                smallpos = j;
                smallval = st.network[size_t(j)][1];
            }
        if (smallpos != i)
            std::swap(st.network[size_t(i)], st.network[size_t(smallpos)]);
        if (smallval != previouscol) {
            st.netindex[size_t(previouscol)] = (startpos + i) >> 1;
            for (int j = previouscol + 1; j < smallval; ++j)
                st.netindex[size_t(j)] = i;
            previouscol = smallval;
            startpos = i;
        }
    }
    st.netindex[size_t(previouscol)] = (startpos + st.maxnetpos) >> 1;
    for (int j = previouscol + 1; j < 256; ++j)
        st.netindex[size_t(j)] = st.maxnetpos;
}

int Search(const TNeuralState& st, int b, int g, int r)
{
    // The largest possible distance is 765, so the first neuron looked at is always accepted.
    int bestd = 1000, best = -1;
    int i = st.netindex[size_t(g)], j = i - 1;
    auto consider = [&](const std::array<int, 4>& p, int greenDist) {
        // Above the network's highest green the start is the last neuron, whose difference is
        // negative.
        int dist = std::abs(greenDist) + std::abs(p[0] - b);
        if (dist < bestd) {
            dist += std::abs(p[2] - r);
            if (dist < bestd) {
                bestd = dist;
                // Sorting moved the neurons, so the palette index comes from the stored number,
                // not the position.
                best = p[3];
            }
        }
    };
    while (i < st.netsize || j >= 0) {
        if (i < st.netsize) {
            const auto& p = st.network[size_t(i)];
            const int dist = p[1] - g;
            // Greens only get farther in this direction, so once green alone reaches the best
            // distance, this side is finished.
            if (dist >= bestd) {
                i = st.netsize;
            } else {
                ++i;
                consider(p, dist);
            }
        }
        if (j >= 0) {
            const auto& p = st.network[size_t(j)];
            const int dist = g - p[1];
            if (dist >= bestd) {
                j = -1;
            } else {
                --j;
                consider(p, dist);
            }
        }
    }
    return best;
}

// One pixel in this many is sampled. With quality -1, 150000 pixels give 15; otherwise quality 100
// gives 1, 50 gives 15 and 0 gives 30.
int SampleFactor(int64_t pixels, int quality)
{
    if (quality == -1) {
        if (pixels < 2000)
            return 1;
        return std::clamp(IERound(double(pixels - 2000) * 13 / 148000 + 2), 1, 30);
    }
    return std::clamp(int((100 - quality) / 100.0 * 29) + 1, 1, 30);
}

std::unique_ptr<TNeuralState> CreateNeural(const dib::Dib& bitmap, TRGB* palette, int n, int quality)
{
    auto st = std::make_unique<TNeuralState>();
    st->netsize = n;
    st->maxnetpos = n - 1;
    st->initrad = n / 8;
    st->initradius = (n / 8) * 64;
    st->bitmap = &bitmap;
    const int64_t pixels = int64_t(bitmap.Width()) * bitmap.Height();
    st->lengthcount = pixels * 3;
    st->samplefac = SampleFactor(pixels, quality);
    st->network.resize(size_t(n));
    st->bias.assign(size_t(n), 0);
    st->freq.assign(size_t(n), 65536 / n);
    st->radpower.assign(size_t(std::max(1, n / 8)), 0);
    for (int i = 0; i < n; ++i) {
        // The neurons start as an even grey ramp in the scaled range: with 512 of them, neuron 1
        // is 8.
        const int v = int(int64_t(i) * 4096 / n);
        st->network[size_t(i)] = {v, v, v, 0};
    }
    if (pixels > 0)
        Learn(*st);
    for (int i = 0; i < n; ++i) {
        auto& p = st->network[size_t(i)];
        for (int k = 0; k < 3; ++k)
            p[size_t(k)] = std::clamp(p[size_t(k)] / 16, 0, 255);
        // Must be set before BuildIndex reorders the neurons, as it ties each to its palette
        // entry.
        p[3] = i;
        palette[i] = TRGB{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    }
    BuildIndex(*st);
    return st;
}

} // namespace

TIEQuantizer::TIEQuantizer(const dib::Dib& bitmap, TRGB* palette, int highestIndex, int colors, int quality,
                           int method)
    : method_(method)
{
    // Refused input leaves both quantizers empty and made_ at 0; GetRGBIndex then answers 0.
    if (bitmap.Bits() != 24 || bitmap.Empty() || colors < 1)
        return;
    if (colors <= 256) {
        median_ = CreateMedianCutQuantizer(bitmap, palette, highestIndex, colors, &made_);
    } else {
        neural_ = CreateNeural(bitmap, palette, colors, quality);
        made_ = colors;
    }
}

// Defined here because deleting the network state needs its complete type, which the header only
// declares.
TIEQuantizer::~TIEQuantizer() = default;

int TIEQuantizer::GetRGBIndex(TRGB color) const
{
    if (median_)
        return MedianCutFindIndex(*median_, color);
    if (neural_)
        return Search(*neural_, color.b, color.g, color.r);
    return 0;
}

} // namespace imageio
