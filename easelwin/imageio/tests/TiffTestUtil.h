// Pictures and parameter records the TIFF and GIF tests share.
#pragma once

#include "Giffilter.h"
#include "Giflzw.h"
#include "Imageio.h"
#include "Tiffilt.h"
#include "Tiflzw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace codectest {

using namespace imageio;

// A 24-bit picture with smooth areas, edges and some noise.
inline dib::Dib Picture24(int w, int h, uint32_t seed = 1)
{
    // Each colour channel covers one kind of content. Blue is a ramp that wraps at 256, green
    // flips between 200 and 30 in cells of 9 by 7 pixels, and red is a pattern with random noise
    // in its two lowest bits. The same seed gives the same picture, because rng is drawn once per
    // pixel in row order.
    dib::Dib d;
    d.Create(w, h, 24);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.ViewRow(y) + x * 3;
            p[0] = uint8_t(x * 5 + y);
            p[1] = uint8_t((x / 9 + y / 7) % 2 ? 200 : 30);
            p[2] = uint8_t((x * y) % 251 ^ (rng() % 4));
        }
    return d;
}

// A 1-bit picture (palette black, white) with runs of many lengths.
inline dib::Dib Picture1(int w, int h, uint32_t seed = 2)
{
    dib::Dib d;
    d.Create(w, h, 1);
    d.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = d.ViewRow(y);
        // Each row starts with a random colour, so black and white first runs both occur.
        int x = 0, colour = int(rng() & 1);
        while (x < w) {
            // Every fifth row, starting with row 0, gets runs of 1 to 300 pixels; the others get 1
            // to 20. A run may pass the right edge, and the inner loop cuts it at w.
            const int run = 1 + int(rng() % (y % 5 == 0 ? 300 : 20));
            for (int i = x; i < std::min(w, x + run); ++i)
                if (colour)
                    row[i >> 3] |= uint8_t(0x80 >> (i & 7));
            x += run;
            colour ^= 1;
        }
    }
    return d;
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
inline bool Bit(const dib::Dib& d, int x, int y) { return (d.ViewRow(y)[x >> 3] >> (7 - (x & 7))) & 1; }

// Colour of a pixel of a 1- or 24-bit picture as r, g, b.
inline TRGB PixelRGB(const dib::Dib& d, int x, int y)
{
    if (d.Bits() == 1) {
        const auto& q = d.Palette()[Bit(d, x, y) ? 1 : 0];
        // TRGB is filled blue first, the same order as the bytes of a 24-bit row below.
        return TRGB{q.blue, q.green, q.red};
    }
    const uint8_t* p = d.ViewRow(y) + x * 3;
    return TRGB{p[0], p[1], p[2]};
}

// Compares colours rather than stored bytes, so a 1-bit picture equals its 24-bit copy, and two
// palettes in opposite order can still match.
inline bool SamePixels(const dib::Dib& a, const dib::Dib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(PixelRGB(a, x, y) == PixelRGB(b, x, y)))
                return false;
    return true;
}

// Parameters with this program's coders in the hooks.
inline TIOParamsVals CodecParams()
{
    TIOParamsVals p;
    p.TIFF_LZWDecompFunc = TIFFLZWDecompress;
    p.TIFF_LZWCompFunc = TIFFLZWCompress;
    p.GIF_LZWDecompFunc = GIFLZWDecompress;
    p.GIF_LZWCompFunc = GIFLZWCompress;
    return p;
}

struct Progress {
    bool abort = false;
    std::string error;
    TProgressRec rec;
    Progress()
    {
        // The record points into this object, so a copy of Progress would still report to the
        // original's flag and text.
        rec.AbortFlag = &abort;
        rec.ErrorText = &error;
    }
};

inline bool HaveTool(const char* tool)
{
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test programs running side by side off each other's files. An empty
    // TMPDIR counts as unset.
    return std::string(dir && *dir ? dir : "/tmp") + "/codecs_test_" + std::to_string(::getpid()) + "_" + name;
}

// The TIFF and GIF codecs and the LZW coders installed as start-up installs
// them, put back as they were afterwards.
class InstalledCodecs : public testing::Test {
protected:
    void SetUp() override
    {
        // The old codecs and hooks must be read before the installs below replace them.
        saved_ = {IEGetBuiltinCodec(ioTIFF), IEGetBuiltinCodec(ioGIF)};
        hooks_ = {DefGIF_LZWDECOMPFUNC, DefGIF_LZWCOMPFUNC, DefTIFF_LZWDECOMPFUNC, DefTIFF_LZWCOMPFUNC};
        InstallTIFFCodec();
        InstallGIFCodec();
        DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
        DefGIF_LZWCOMPFUNC = GIFLZWCompress;
        DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
        DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    }
    void TearDown() override
    {
        IESetBuiltinCodec(ioTIFF, saved_[0]);
        IESetBuiltinCodec(ioGIF, saved_[1]);
        // The order here must match the one hooks_ was filled in by SetUp.
        std::tie(DefGIF_LZWDECOMPFUNC, DefGIF_LZWCOMPFUNC, DefTIFF_LZWDECOMPFUNC, DefTIFF_LZWCOMPFUNC) = hooks_;
        for (const auto& f : files_)
            std::remove(f.c_str());
    }
    std::string Temp(const std::string& name)
    {
        // Noting the name lets TearDown delete the file; a name that was never written does no
        // harm there.
        files_.push_back(TempPath(name));
        return files_.back();
    }
    std::array<TIEBuiltinCodec, 2> saved_;
    std::tuple<TGIFLZWDecompFunc, TGIFLZWCompFunc, TTIFFLZWDecompFunc, TTIFFLZWCompFunc> hooks_;
    std::vector<std::string> files_;
};

} // namespace codectest
