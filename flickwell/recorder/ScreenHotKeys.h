// The screen layer's system-wide hot keys, delivered to the main window.
#pragma once

#include "TakeControl.h"

#include <memory>

namespace flickwell {

class CMainFrame;

// Presses reach `frame` on the window thread. Must be destroyed before the
// frame. Null when the screen layer is not built in or the display cannot
// be opened: the recorder then runs without hot keys.
std::unique_ptr<IHotKeys> MakeScreenHotKeys(CMainFrame* frame);

} // namespace flickwell
