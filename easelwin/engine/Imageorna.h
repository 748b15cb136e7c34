// Ornaments: every free-hand segment also drawn mirrored or rotated about a
// centre, or the stroke recorded as a path and redrawn at the release as a
// tree, a bush, a closed rosette or a fan of rotated copies. A variant of
// the free-hand stroke (same masks, painter and dabs) with its own press,
// move and release. Plain C++ over the stroke engine.
#pragma once

#include "Strokeengine.h"

#include <array>
#include <cstdint>
#include <functional>

inline constexpr const char* kOrnamentModeNames[12] = {"Mirror X",  "Mirror Y",  "Mirror XY", "Polar 180",
                                                       "Polar 120", "Polar 90",  "Polar 72",  "Polar 60",
                                                       "Tree",      "Bush",      "Closer",    "Repeater"};
enum OrnamentMode : int32_t { OrnaMirrorX, OrnaMirrorY, OrnaMirrorXY, OrnaPolar180, OrnaPolar120, OrnaPolar90,
                              OrnaPolar72, OrnaPolar60, OrnaTree, OrnaBush, OrnaCloser, OrnaRepeater };

// The Ornament page's controls.
struct OrnamentSettings {
    int32_t Mode = OrnaMirrorX;
    int32_t ColorSource = 0;
    bool ImageCentre = true;  // "image center", else "starting point"
    int32_t DecrPercent = 0;  // 0..90
    int32_t Angle = 45;       // 5..90, the tree's branch angle
    int32_t Depth = 2;        // 1..10
    bool LengthDecr = true, SizeDecr = true, CapDecr = true;
    int32_t CopyAngle = 45;   // 5..90, "Closer" and "Repeater"
    bool JitteredHand = false;
};

class TOrnamentEngine {
public:
    static constexpr int kPathMax = 1000;

    explicit TOrnamentEngine(TStrokeEngine& engine);

    // Reads the settings and installs the painter; true when shapes would
    // be drawn in two colours.
    bool ReadOrnamentSettings(const OrnamentSettings& settings);
    void OrnamentBegin(int x, int y);
    void OrnamentMove(int x, int y);
    // False when the redrawing of the path was stopped (what was drawn stays).
    bool OrnamentEnd(int x, int y);
    // Grows a tree of `level` levels from (x, y); false when stopped.
    bool OrnamentBranch(int x, int y, double direction, double branchAngle, int level);
    // Redraws the recorded path rotated by `angle` from (x, y), which become
    // its end point.
    void OrnamentRedrawPath(int& x, int& y, double angle);
    bool CountPathPoint();

    // Asked between two redrawn paths of a tree, rosette or fan with
    // (copies drawn, copies in all); true stops the drawing.
    std::function<bool(int, int)> Stop;

    // Unit state.
    OrnamentSettings S;
    int32_t OrnaMode = 0;
    int32_t OrnaCentreX = 0, OrnaCentreY = 0;
    int32_t OrnaCopies = 0;
    double OrnaStepAngle = 0;
    std::array<double, 5> OrnaPrevX{}, OrnaPrevY{};
    std::array<int32_t, kPathMax + 1> PathX{}, PathY{};
    int32_t PathCount = 0;
    int32_t PathPointsCounted = 0, PathMax = kPathMax;
    bool PathFull = false;
    double OrnaScale = 1.0, DecrFactor = 1.0;
    int32_t OrnaDepth = 2;
    bool LengthDecr = true, SizeDecr = true, CapDecr = true;
    double BaseSize = 0, BaseCapacity = 0;
    LineRecord OrnaLine;
    // Paths redrawn since the release, and how many the figure has.
    int32_t PathsDrawn = 0, PathsTotal = 0;

private:
    void Stamp();
    void MirrorX() { e_.StrokeX = 2 * OrnaCentreX - e_.StrokeX, e_.StrokeLastX = 2 * OrnaCentreX - e_.StrokeLastX; }
    void MirrorY() { e_.StrokeY = 2 * OrnaCentreY - e_.StrokeY, e_.StrokeLastY = 2 * OrnaCentreY - e_.StrokeLastY; }
    bool PathDrawnStops();

    TStrokeEngine& e_;
    bool stopped_ = false;
};
