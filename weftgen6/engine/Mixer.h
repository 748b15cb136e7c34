// Turns an effect's drawing into the picture the user sees: averages each
// level × level block down to one pixel and blends it with the original by
// the idea's mix (even, by position, by distance, or by closeness to a
// colour).
//
// Threads: AAMixBlit runs on the worker thread. It writes only its target
// (the worker's own result picture, which nobody else sees until the worker
// has ended), reads the drawing and the original, and reports through the
// atomic percent and the status sink; it holds no lock of its own. The
// rest is called on the window thread.
#pragma once

#include "Dadc.h"
#include "Hsv.h"
#include "MixParams.h"

#include <atomic>
#include <string>

constexpr int kMixTypeCount = 13;
std::string GetMixTypeDesc(int type);
int GetMixTypeFromDesc(const std::string& text);

double RectMixWeight(int x, int y, SIZE size);
// The original's and the effect's weights at (x, y); they add up to 1.
void ComputeMixWeights(double& orig, double& effect, const MixParams& mix, int x, int y, SIZE size,
                       double halfDiagonal, const uint8_t* field);

// Writes `target` (the original's size) from `effect` (1, 2 or 4 times as
// large), blended with `original` when one is given. False when the mix
// ended without writing the target.
bool AAMixBlit(CDADC* target, const CDADC* effect, const CDADC* original, const MixParams* mix,
               std::atomic<int>* percent);
