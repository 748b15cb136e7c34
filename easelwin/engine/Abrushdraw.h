// Automatic brushing: one retouch stroke repeated over the whole picture on
// a regular grid, each time in the colour picked from the work picture at
// the grid point, as directed strokes, strokes that follow the picture's
// edges, circles ("pointilize") or rectangles ("mosaik"). Plain C++ over the
// stroke engine and the Retouch page's engine.
#pragma once

#include "Retouchpainter.h"
#include "Strokeengine.h"

#include <cstdint>

inline constexpr const char* kAutoStrokeStyleNames[3] = {"Line strokes", "Filled circles (pointilize)",
                                                         "Filled rectangles (mosaik)"};
inline constexpr const char* kAutoLineStyleNames[3] = {"Start and end coordinates", "Start coordinates",
                                                       "End coordinates"};
inline constexpr const char* kJitterRuleNames[3] = {"Directed strokes", "Contour tracking free",
                                                    "Contour tracking with forced direction"};

// The dialog's controls as a run reads them.
struct AutoBrushSettings {
    int32_t StrokeStyle = 0;  // AutoStrokeStyle
    int32_t LineStyle = 0;    // AutoLineStyle
    int32_t JitterRule = 0;
    double Curvature = 1.0;   // 0.01..1
    bool PickJittered = true;
    bool DrawOverPrevious = false;
    bool ClearImage = false;
    int32_t Jitter = 0;       // AutoJitter
    int32_t JitterRepeat = 0; // 0..20
    bool Watch = false;       // the Retouch page's "Abrush watch"
    bool UpdateOnDemand = false;
};

class TAutoBrushEngine {
public:
    // An offset is J - (r mod 2J): twice the amount must stay far inside an
    // int, and no picture is wider than this.
    static constexpr int32_t kMaxJitter = 10000;
    static constexpr int32_t kMinGrid = 2, kMaxGrid = 100;

    TAutoBrushEngine(TStrokeEngine& engine, TRetouchEngine& retouch);

    // --- the grid, XOR-ed over the display picture (drawing it twice removes it)
    int32_t GridCell = 10;
    bool GridShown = false;
    void DrawGrid(int32_t g);
    void ShowGrid(int32_t g);
    void HideGrid();
    void ResizeGrid(int32_t g);

    // --- the run: after the drag (StrokeX..StrokeLastY, ShapeSize) with the
    // retouch kind already prepared. False when stopped by Escape (what was
    // drawn stays, uncommitted) or when the drag did not move.
    bool RunAutoBrush(const AutoBrushSettings& settings, bool directRequested);
    // The drag's ShapeSize for a stroke style: circles the larger of |dx|
    // and |dy|, rectangles half the smaller, at least 1.
    static int32_t DragShapeSize(int32_t style, int32_t dx, int32_t dy);

    // Generators (the grid point in StrokeX, StrokeY).
    void AutoDirectedStrokes();
    void AutoCircles();
    void AutoRectangles();
    void AutoContourTracking();
    void AutoBrushDab();
    void AutoBrushPattern(const ColorSpec& colour);
    void AutoPushDab();
    void AutoSmudgeDab();

    // Run state.
    double DragDX = 0, DragDY = 0;
    int32_t AutoStrokeStyle = 0, AutoLineStyle = 0, AutoJitter = 0, AutoJitterRepeat = 0, JitterRule = 0;
    bool DirectDraw = false, PickJittered = false, DrawOverPrevious = false;
    int32_t PickX = 0, PickY = 0;
    double Curvature = 1.0, HalfPen = 0, StepCount = 0, ForcedDirX = 0, ForcedDirY = 0;
    void (TAutoBrushEngine::*AutoGenerator)() = nullptr;
    // Dabs laid in the last run.
    int64_t DabsLaid = 0;

private:
    void VarySize(int32_t& size);
    int32_t JitterOffset();
    void PickWork(int32_t x, int32_t y);
    void PickLeftEnd();
    void ApplyJitter(int32_t fx, int32_t fy);
    void TrackFrom(double& px, double& py);
    void ShapeDabs();

    TStrokeEngine& e_;
    TRetouchEngine& retouch_;
    int32_t retouchKind_ = RetouchSpread;
};
