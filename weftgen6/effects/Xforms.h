// The effects of this build: one line per built effect, its unit's header,
// which specialises XformUnit for its number (see XformUnit.h). Adding an
// effect is: its unit (record, check, random choice and generator in
// Name.h and Name.cpp; its settings dialog in NameDlg.h and NameDlg.cpp,
// which specialises XformDialog), its line here, and its dialog's include
// line in XformDlgTable.cpp. No other file changes.
#pragma once

#include "XformUnit.h"

#include "Bubble.h"
#include "ColorTV.h"
#include "Drubwick.h"
#include "Explode.h"
#include "MadPainter.h"
#include "Mosaic.h"
#include "Net.h"
#include "OldFilm.h"
#include "Quivenne.h"
#include "Swarms.h"
#include "Zemvo.h"
