// The table of the fifty effects (and the null effect 50), the one place
// the program reaches them through: per number the name the Choose Effect
// list shows, the settings dialog's title and template, what the random
// choice takes, the record inside the specification, and the check, random
// choice and generator of the effect's unit. The effect's settings dialog
// is the window library's (XformDlgTable.cpp), keyed by the same number.
//
// Adding an effect changes no row here: its unit specialises XformUnit
// (XformUnit.h) and joins the build by one line in Xforms.h, which only the
// table and the specification's construction include; its dialog by one
// line in XformDlgTable.cpp. Until then the row keeps the pending
// record and the specification refuses to check, choose or draw it.
#pragma once

#include "XformUnit.h"

#include <cstdint>

class CFilSpec;

enum class AutoArg { None, Size, Selection, SelectionAndSize, Picture, NoRandomChoice };

struct XformInfo {
    const char* name;        // as the Choose Effect list shows it
    const char* dialogTitle; // of the effect's settings dialog
    int templateId;
    AutoArg autoArg;
};

// What setting a record member by name came to.
enum class FieldResult { Set, UnknownName, BadValue };

struct XformRow {
    XformInfo info;
    bool built;
    int32_t* (*wizardFlag)(CFilSpec&); // null for a record without one
    // Null while the effect is not built.
    bool (*check)(CFilSpec&, SIZE originalSize);
    void (*choose)(CFilSpec&, XformChoice&);
    bool (*apply)(CFilSpec&);
    // The members its unit lets the renderer set by name (XformField); null
    // for an effect that names none. fieldName gives null past the last.
    FieldResult (*setField)(CFilSpec&, const char* name, const char* value);
    const char* (*fieldName)(int index);
};

// Entries 0 to 49; other numbers have none.
const XformRow* GetXformRow(int effect);
const XformInfo* GetXformInfo(int effect);
// The display name, "Null" for 50, "?" for any number outside 0 to 50.
const char* GetXformName(int effect);
// Whether the effect's generator, check, random choice and dialog exist.
bool XformAvailable(int effect);
// `effect` when it is built, else the first effect that is.
int BuiltXformOr(int effect);
