// The table of the fifty effects (and the null effect 50): names, the
// argument each random choice takes, the settings dialog's title and
// template, and whether the effect's generator is part of this build.
// Effects whose generator has not arrived keep a placeholder record with
// only the wizard flag; CFilSpec refuses to check, choose or draw them.
#pragma once

#include "ColorTV.h"

#include <cstdint>

constexpr int NUM_XFORMS = 50;
constexpr int NULLFILTER = 50;

enum class AutoArg { None, Size, Selection, SelectionAndSize, Picture, NoRandomChoice };

struct XformInfo {
    const char* name;        // as the Choose Effect list shows it
    const char* dialogTitle; // of the effect's settings dialog
    int templateId;
    AutoArg autoArg;
};

// Entries 0 to 49; out-of-range numbers get no entry.
const XformInfo* GetXformInfo(int effect);
// The display name, "Null" for 50, "?" for any number outside 0 to 50.
const char* GetXformName(int effect);
// Whether the effect's generator, check, random choice and dialog exist.
bool XformAvailable(int effect);

// The record of an effect whose generator is still to come. Distinct per
// effect so that each real record can replace its alias one by one.
template <int N>
struct PendingParams {
    int32_t m_iWizardChooses = 1;
};

using BanyaParams = PendingParams<0>;
using BlueChinaParams = PendingParams<1>;
using BubbleParams = PendingParams<2>;
using CloudsParams = PendingParams<3>;
using CrazyPavingParams = PendingParams<5>;
using CrossStitchParams = PendingParams<6>;
using CubistParams = PendingParams<7>;
using DalmationParams = PendingParams<8>;
using DiceParams = PendingParams<9>;
using EmbroideryParams = PendingParams<10>;
using EthnicParams = PendingParams<11>;
using ExplodeParams = PendingParams<12>;
using FallenLeavesParams = PendingParams<13>;
using FallenLettersParams = PendingParams<14>;
using FlowersParams = PendingParams<15>;
using FuturistParams = PendingParams<16>;
using HaaisiParams = PendingParams<17>;
using ImageChaosParams = PendingParams<18>;
using IndigoParams = PendingParams<19>;
using IvyParams = PendingParams<20>;
using ZemvoParams = PendingParams<21>;
using LiquidEnergyParams = PendingParams<22>;
using MadPainterParams = PendingParams<23>;
using VessalineGostrelParams = PendingParams<24>;
using MistParams = PendingParams<25>;
using FendlawParams = PendingParams<26>;
using MosaicParams = PendingParams<27>;
using NetParams = PendingParams<28>;
using NumberPuzzleParams = PendingParams<29>;
using OldFilmParams = PendingParams<30>;
using OpArtParams = PendingParams<31>;
using PearlsParams = PendingParams<32>;
using PeelingPlasterParams = PendingParams<33>;
using PhasesParams = PendingParams<34>;
using DrubwickParams = PendingParams<35>;
using PopArtParams = PendingParams<36>;
using PrimitiveArtParams = PendingParams<37>;
using ReliefMapParams = PendingParams<38>;
using QuivenneParams = PendingParams<39>;
using SpiderWebParams = PendingParams<40>;
using StarDustParams = PendingParams<41>;
using SwarmsParams = PendingParams<42>;
using TeknoFragParams = PendingParams<43>;
using CText = PendingParams<44>;
using WelkrinParams = PendingParams<45>;
using VorticistParams = PendingParams<46>;
using WarpPrintParams = PendingParams<47>;
using WebFadeParams = PendingParams<48>;
using WoodParams = PendingParams<49>;

// Web Fade's record is the one without a wizard flag.
template <>
struct PendingParams<48> {
};
