// One image idea drawn without a window, by the program's own engine: the
// record a new idea of an effect would choose from a seed, drawn and mixed
// at an image quality as the worker does. The command-line renderer and the
// tests use it. One thread at a time.
#pragma once

#include "Dadc.h"
#include "FilSpec.h"

#include <iosfwd>
#include <string>
#include <vector>

// The effect named by its table number or (case ignored) its name; -1 when
// neither names one.
int FindXform(const std::string& numberOrName);

// `spec` becomes a new idea of `effect` on `original`: the check, the seed
// and the random choice of a new idea, the choice drawn from `seed`. False,
// with the reason in `error`, when the effect is not built or cannot draw
// this picture.
bool ChooseIdea(CFilSpec& spec, int effect, int seed, const CDADC& original, std::string& error);

// Draws `spec` over `original` at anti-alias level `quality` (1, 2 or 4) and
// mixes it into `result` (made the original's size). False, with the reason
// in `error`, when nothing was drawn.
bool DrawIdea(CFilSpec& spec, CDADC& original, int quality, CDADC& result, std::string& error);

// The whole command: PICTURE EFFECT SEED QUALITY OUT.bmp. Messages go to
// `err`; returns the exit code (0 drawn, 1 not drawn, 2 bad arguments).
int RunRender(const std::vector<std::string>& args, std::ostream& err);
