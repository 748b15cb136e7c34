// The effects of this build: one line per built effect, its unit's header,
// which specialises XformUnit for its number (see XformUnit.h). Adding an
// effect: its unit (record, check, random choice and generator in
// Name.h/Name.cpp, its settings dialog in NameDlg.h/NameDlg.cpp), its line
// here, and its dialog's line in XformDlgTable.cpp.
#pragma once

#include "XformUnit.h"

#include "ColorTV.h"
#include "Mosaic.h"
