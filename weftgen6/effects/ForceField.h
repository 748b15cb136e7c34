// The one analysis of the original picture that effects and the mixer
// share: one byte per pixel saying how strongly the pixel belongs to the
// selection colour (grey level for the default selection), stretched,
// blurred or turned into an edge map, with its histogram and thresholds.
// Runs on the worker thread (or on the window thread while no worker runs);
// every loop over rows gives up when the abort flag is raised.
#pragma once

#include "Dadc.h"
#include "Hsv.h"
#include "Utils.h"

#include <cstdint>
#include <memory>

// W × H bytes, rows top to bottom; the value of (x, y) at y × W + x.
using ForceField = std::unique_ptr<uint8_t[]>;

ForceField CreateForceField(const CDADC* picture, const CHsv* selection);
ForceField CreateBlankForceField(SIZE size);

inline unsigned GetForceFieldValue(const uint8_t* field, int x, int y, SIZE size)
{
    return field[size_t(y) * size_t(size.cx) + size_t(x)];
}
inline void SetForceFieldValue(uint8_t* field, int x, int y, SIZE size, int value)
{
    field[size_t(y) * size_t(size.cx) + size_t(x)] = uint8_t(value);
}

// Replace the caller's field; false when memory ran out (field unchanged)
// or the user stopped (field emptied).
bool SmoothForceField(ForceField& field, SIZE size, int n);
bool DiffForceField(ForceField& field, SIZE size, bool invert);
void NormaliseForceField(uint8_t* field, SIZE size, int low, int high);

void ForceFieldHistogram(int32_t counts[256], const uint8_t* field, SIZE size);
int ThresholdForPercent(int percent, const int32_t counts[256]);
int GetAutoThresholdLevel(int percent, const uint8_t* field, SIZE size);
// How many values of the field are at least `threshold`.
size_t CountFieldAtLeast(const uint8_t* field, SIZE size, int threshold);
ForceField CreateReducedSizeForceField(const uint8_t* field, SIZE size, SIZE newSize);
// Paints the field of `in` as grey into `out` (the HSV dialog's preview).
bool ApplyHsvXform(CDADC* out, const CDADC* in, const CHsv* selection);
