/*
 * Holds the fixed descriptions of the effects and answers lookups by effect number. The number is
 * simply the row's position, so the two lookups share one bounds check, in GetXformInfo, and
 * GetXformName builds on it. Whether an effect can be used is decided apart from the table, in
 * XformAvailable.
 */
#include "XformTable.h"

namespace {

// Rows carry no number of their own, so inserting, removing or sorting one renumbers those after
// it and breaks the match with the effects' own numbers, such as 45 for Welkrin and 49 for Wood. A
// missing row would still compile and leave a last entry with null texts. The last column must
// agree with what the effect's random choice takes: Wood's changes the selection, Warp Print's
// takes nothing.
const XformInfo kXforms[NUM_XFORMS] = {
    {"Banya", "Banya Settings", 186, AutoArg::Size},
    {"Blue China", "Blue China Settings", 238, AutoArg::None},
    {"Bubble", "Bubble Settings", 172, AutoArg::Selection},
    {"Clouds", "Cloud Formation Settings", 179, AutoArg::Selection},
    {"Color TV", "Color Television", 231, AutoArg::None},
    {"Crazy Paving", "Crazy Paving Settings", 241, AutoArg::None},
    {"Cross Stitch", "Cross Stitch Settings", 252, AutoArg::None},
    {"Cubist", "Cubist Settings", 240, AutoArg::None},
    {"Dalmation Illusion", "Dalmation Illusion Settings", 246, AutoArg::Selection},
    {"Dice", "Dice Settings", 254, AutoArg::None},
    {"Embroidery", "Embroidery settings", 230, AutoArg::Size},
    {"Ethnic", "Ethnic Settings", 250, AutoArg::Selection},
    {"Explode", "Explode Settings", 207, AutoArg::None},
    {"Fallen Leaves", "Fallen Leaves Settings", 222, AutoArg::None},
    {"Fallen Letters", "Fallen Letters Settings", 182, AutoArg::Selection},
    {"Flowers", "Flowers Settings", 208, AutoArg::Selection},
    {"Futurist", "Futurist Settings", 242, AutoArg::None},
    {"Haaisi", "Haaisi Parameters", 203, AutoArg::None},
    {"Image Chaos Order", "Image Chaos Settings", 248, AutoArg::None},
    {"Indigo", "Indigo Settings", 249, AutoArg::Selection},
    {"Ivy", "Ivy Settings", 214, AutoArg::Selection},
    {"Zemvo", "Zemvo Settings", 198, AutoArg::None},
    {"Liquid Energy", "Liquid Energy Settings", 184, AutoArg::Selection},
    {"Mad Painter", "Mad Painter Settings", 178, AutoArg::Picture},
    {"Vessaline Gostrel", "Vessalyne Gostrel Settings", 159, AutoArg::None},
    {"Mist", "Mist Formation Settings", 180, AutoArg::None},
    {"Fendlaw", "Fendlaw settings", 234, AutoArg::Size},
    {"Mosaic", "Mosaic settings", 142, AutoArg::Size},
    {"Net", "Net settings", 192, AutoArg::Size},
    {"Number Puzzle", "Number Puzzle Settings", 245, AutoArg::None},
    {"Old Film", "Old Film Settings", 205, AutoArg::None},
    {"Op Art", "Op Art Settings", 165, AutoArg::Size},
    {"Pearls", "Pearls on Silk", 225, AutoArg::SelectionAndSize},
    {"Peeling Plaster", "Peeling plaster", 232, AutoArg::Selection},
    {"Phases", "Phases settings", 213, AutoArg::Size},
    {"Drubwick", "Hulvane Drubwick settings", 235, AutoArg::Size},
    {"Pop-Art", "Pop Art Settings", 239, AutoArg::Selection},
    {"Primitive Art", "Primitive Art Settings", 219, AutoArg::Selection},
    {"Relief Map", "Aerial View Settings", 176, AutoArg::Selection},
    {"Quivenne (Amsolet)", "Amsolet Quivenne Settings", 255, AutoArg::Selection},
    {"Spider's Web", "Spider's Web Settings", 251, AutoArg::Selection},
    {"StarDust", "Stardust Settings", 153, AutoArg::None},
    {"Swarms", "Swarm Settings", 168, AutoArg::None},
    {"Tekno Frag", "Tekno Cubism Settings", 224, AutoArg::None},
    {"Text", "Text Settings", 221, AutoArg::Size},
    {"Welkrin (Thurlen)", "Thurlen Welkrin Settings", 253, AutoArg::Selection},
    {"Vorticist", "Vorticist Settings", 243, AutoArg::None},
    {"Warp Print", "Warp Print Settings", 247, AutoArg::None},
    {"Web Fade", "WEB Fading Settings", 204, AutoArg::NoRandomChoice},
    {"Wood", "Wood Settings", 175, AutoArg::Selection},
};

} // namespace

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// freed. The null effect, 50, has no row and gives nullptr like any number out of range, so
// callers must test the result.
const XformInfo* GetXformInfo(int effect)
{
    if (effect < 0 || effect >= NUM_XFORMS)
        return nullptr;
    return &kXforms[effect];
}

const char* GetXformName(int effect)
{
    // This has to come before the lookup, which would find no row for 50 and give "?".
    if (effect == NULLFILTER)
        return "Null";
    const XformInfo* info = GetXformInfo(effect);
    // The result is never null, so it can go straight into a message.
    return info ? info->name : "?";
}

// Having a row does not make an effect available: 27 has a name and a dialog title, yet the answer
// here is false. The null effect and numbers out of range give false as well, without a bounds
// check.
bool XformAvailable(int effect)
{
    return effect == 4; // Color TV; the other generators are still to come
}
