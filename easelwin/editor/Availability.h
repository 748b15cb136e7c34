// What the editor shows before it can do it. Each row of the table in
// Availability.cpp is one piece still to be built, with its commands (by
// the Tag that their menu items and tool-bar buttons share) and its controls
// (by object name: a tool page, a popup menu item, a button); the main form
// disables them all and gives each a tooltip saying that it is not available
// yet. The piece that builds one deletes its row, and its controls work from
// then on.
#pragma once

class TEaselwinForm;

inline constexpr const char* kNotAvailableYet = "Not available yet";

// Disables every command and control of the table on `form`.
void DisableUnbuiltControls(TEaselwinForm& form);
// True when the table holds the command Tag `tag`, or the control `name`.
bool IsUnbuiltCommand(int tag);
bool IsUnbuiltControl(const char* name);
