// The settings dialogs of the effects, by effect number: the window half of
// the table of effects (XformTable.h). An effect's dialog header
// specialises XformDialog for its number, naming the dialog class and its
// copy of the record, and joins the build by one include line in
// XformDlgTable.cpp:
//
//   template <>
//   struct XformDialog<4> {
//       using Dlg = CColorTVDlg;
//       static constexpr auto kRecord = &CColorTVDlg::m_ColorTV;
//   };
//
// OpenChooseParams runs the dialog of the specification's current effect.
#pragma once

class CFilSpec;
class QWidget;

// The current effect's settings dialog on `spec`'s record: on OK the record
// comes back and true; Cancel changes nothing. Effects without a dialog
// answer with a message and false.
bool OpenChooseParams(CFilSpec& spec, QWidget* parent = nullptr);

template <int N>
struct XformDialog {
};

// Runs effect `effect`'s settings dialog on `spec`'s record; nullptr when
// the effect has no dialog in this build.
using XformDialogRunner = bool (*)(CFilSpec& spec, QWidget* parent);
XformDialogRunner GetXformDialog(int effect);
