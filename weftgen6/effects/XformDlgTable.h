// The settings dialogs of the effects, by effect number: the window half of
// the table of effects (XformTable.h). An effect's dialog joins by one line
// in XformDlgTable.cpp; CFilSpec::OpenChooseParams runs it.
#pragma once

class CFilSpec;
class QWidget;

// Runs effect `effect`'s settings dialog on `spec`'s record; nullptr when
// the effect has no dialog in this build.
using XformDialogRunner = bool (*)(CFilSpec& spec, QWidget* parent);
XformDialogRunner GetXformDialog(int effect);
