// The pictures of one effect drawing: an original of w × h, a drawing a
// times as large, the view picture, and the run context over them.
#pragma once

#include "Dadc.h"
#include "XformContext.h"
#include "Paint24.h"

#include <set>

struct EffectRun {
    CDADC in, out, view;
    XformContext ctx;
    EffectRun(int w, int h, int a) : in(w, h), out(w * a, h * a), view(w, h)
    {
        ctx.pdcIn = &in;
        ctx.pdcFil = &out;
        ctx.pdcDrw = &view;
        ctx.progress = nullptr;
    }
};

// Pixels of a drawing, as the effect tests read and make them.
namespace effecttest {

inline COLORREF At(const CDADC& p, int x, int y)
{
    return gdi::paint24::Get(p.Dib(), x, y);
}

inline void Uniform(CDADC& p, COLORREF c)
{
    p.Dib().Fill(uint8_t(GetBValue(c)), uint8_t(GetGValue(c)), uint8_t(GetRValue(c)));
}

inline void Gradient(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            gdi::paint24::Set(p.Dib(), x, y, RGB(x * 255 / p.Width(), y * 255 / p.Height(), (x * y) & 255));
}

inline std::set<COLORREF> Colours(const CDADC& p)
{
    std::set<COLORREF> s;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            s.insert(At(p, x, y));
    return s;
}

} // namespace effecttest
