// The pictures of one effect drawing: an original of w × h, a drawing a
// times as large, the view picture, and the run context over them.
#pragma once

#include "Dadc.h"
#include "XformContext.h"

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
