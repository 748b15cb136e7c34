// One image idea drawn without a window, by the program's own engine: the
// record a new idea of an effect would choose from a seed, drawn and mixed
// at an image quality as the worker does. The command-line renderer and the
// tests use it. One thread at a time.
#pragma once

#include "Dadc.h"
#include "FilSpec.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

// The effect named by its table number or (case ignored) its name; -1 when
// neither names one.
int FindXform(const std::string& numberOrName);

// The seed a script gives, spread by a fixed mix of its 32 bits: the
// generator's first draws of neighbouring seeds lie close together, so
// seeds 1, 2, 3 would otherwise choose nearly the same idea.
uint32_t SpreadSeed(uint32_t seed);

// How the record of an idea is made: the wizard's random choice of the
// record, the mix and the selection (as a new idea with "Wizard chooses"),
// or the effect's defaults with no mix (as its dialog first shows them);
// then the named members are set, as the dialog would set them.
struct IdeaRecord {
    bool defaults = false;
    std::vector<std::pair<std::string, std::string>> sets; // member name, value
};

// `spec` becomes a new idea of `effect` on `original`: the check, the seed
// and the record of a new idea, the choice and the drawing seeded from
// SpreadSeed(seed). False, with the reason in `error`, when the effect is
// not built, cannot draw this picture, or has no such member or value.
bool ChooseIdea(CFilSpec& spec, int effect, int seed, const CDADC& original, std::string& error,
                const IdeaRecord& record = {});

// Draws `spec` over `original` at anti-alias level `quality` (1, 2 or 4) and
// mixes it into `result` (made the original's size). False, with the reason
// in `error`, when nothing was drawn.
bool DrawIdea(CFilSpec& spec, CDADC& original, int quality, CDADC& result, std::string& error);

// The whole command: [--defaults] [--set NAME=VALUE]... PICTURE EFFECT SEED
// QUALITY OUT.bmp. Messages go to `err`; returns the exit code (0 drawn, 1
// not drawn, 2 bad arguments).
int RunRender(const std::vector<std::string>& args, std::ostream& err);
