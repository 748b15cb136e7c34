// A stroke engine over its own small pictures, with a seeded random source.
#pragma once

#include "Dib.h"
#include "Strokeengine.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct StrokeRig {
    dib::Dib display;
    TStrokeEngine engine;
    dib::Dib& work;
    dib::Dib& level;
    dib::Dib& mask;
    Random31 seeded{99};

    static TStrokeEngine& Lay(TStrokeEngine& e, dib::Dib& display, int width, int height,
                              std::array<uint8_t, 3> ground)
    {
        display.Create(width, height, 24);
        display.Fill(ground[0], ground[1], ground[2]);
        e.LayDocument(display);
        return e;
    }

    StrokeRig(int width, int height, std::array<uint8_t, 3> ground = {40, 80, 120})
        : work(*Lay(engine, display, width, height, ground).WorkBitmap), level(*engine.LevelBitmap),
          mask(*engine.MaskBitmap)
    {
        engine.Random = seeded.Ref();
        MGL_makeCurrentDC(engine.MaskDC.get());
        MGL_setColorCI(255);
    }
    ~StrokeRig() { MGL_makeCurrentDC(nullptr); }
    // Mask level at a view point (y from the top).
    int MaskAt(int x, int y) const { return mask.ViewRow(y)[x]; }
    int MaskRow(int row, int x) const { return mask.Row(row)[x]; }
    void ClearMask() { mask.FillIndex(0); level.FillIndex(0); }
    int CountMask(int atLeast = 1) const
    {
        int n = 0;
        for (int r = 0; r < mask.Height(); ++r)
            for (int x = 0; x < mask.Width(); ++x)
                n += mask.Row(r)[x] >= atLeast;
        return n;
    }
};

// Records what the engine's dab operation sees at every call.
struct DabLog {
    struct Dab {
        int centreX, centreY, shapeSize, capacity;
    };
    std::vector<Dab> dabs;
    TStrokeEngine* engine = nullptr;

    PixelPainter Painter()
    {
        return PixelPainter{[](void* self) {
                                auto* log = static_cast<DabLog*>(self);
                                TStrokeEngine& e = *log->engine;
                                log->dabs.push_back({e.StrokeX + e.ShapeSize + 2, e.StrokeY + e.ShapeSize + 2,
                                                     e.ShapeSize, e.Brush.BrushCapacity});
                            },
                            this};
    }
};
