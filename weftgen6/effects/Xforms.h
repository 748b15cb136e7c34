// The effects of this build: one line per built effect, its unit's header,
// which specialises XformUnit for its number (see XformUnit.h). Adding an
// effect is: its unit (record, check, random choice and generator in
// Name.h and Name.cpp; its settings dialog in NameDlg.h and NameDlg.cpp,
// which specialises XformDialog), its line here, and its dialog's include
// line in XformDlgTable.cpp. No other file changes.
//
// Only the units that reach every effect include this (the table of effects
// and the specification's construction); a unit that needs one effect
// includes that effect's header, so a new effect recompiles only those.
#pragma once

#include "XformUnit.h"

#include "Banya.h"
#include "BlueChina.h"
#include "Bubble.h"
#include "Clouds.h"
#include "ColorTV.h"
#include "Dice.h"
#include "CrossStitch.h"
#include "Dalmation.h"
#include "CrazyPaving.h"
#include "Cubist.h"
#include "Drubwick.h"
#include "Embroidery.h"
#include "Ethnic.h"
#include "Explode.h"
#include "FallenLeaves.h"
#include "FallenLetters.h"
#include "Fendlaw.h"
#include "Flowers.h"
#include "Futurist.h"
#include "Haaisi.h"
#include "ImageChaos.h"
#include "Indigo.h"
#include "Ivy.h"
#include "LiquidEnergy.h"
#include "MadPainter.h"
#include "Mist.h"
#include "Mosaic.h"
#include "Net.h"
#include "NumberPuzzle.h"
#include "OldFilm.h"
#include "OpArt.h"
#include "Pearls.h"
#include "PeelingPlaster.h"
#include "PopArt.h"
#include "Phases.h"
#include "PrimitiveArt.h"
#include "Quivenne.h"
#include "ReliefMap.h"
#include "SpiderWeb.h"
#include "StarDust.h"
#include "Swarms.h"
#include "TeknoFrag.h"
#include "TextEffect.h"
#include "VessalineGostrel.h"
#include "Vorticist.h"
#include "WarpPrint.h"
#include "WebFade.h"
#include "Welkrin.h"
#include "Wood.h"
#include "Zemvo.h"

// The record effect N keeps in a specification: its unit's record when it is
// built, else the pending record.
template <int N>
struct XformStored {
    using Type = PendingParams<N>;
    static constexpr bool kBuilt = false;
};
template <int N>
    requires XformUnitSeen<N>
struct XformStored<N> {
    using Type = XformRecord<N>;
    static constexpr bool kBuilt = true;
};
template <int N>
using XformStoredRecord = typename XformStored<N>::Type;
