// The picture of the mouse cursor the user sees, which a screen copy does
// not contain, and drawing it into a captured frame.
#pragma once

#include "Dib.h"
#include "FrameView.h"
#include "XConnection.h"

#include <optional>
#include <string>

namespace screen {

struct CursorImage {
    dib::Dib picture;       // 32-bit, blue-green-red-alpha, alpha premultiplied
    int hotX = 0, hotY = 0; // hot spot inside the picture
    int x = 0, y = 0;       // pointer position in root pixels
    unsigned long serial = 0; // changes whenever the cursor picture changes
    std::string name;       // the cursor's theme name when it has one ("fleur", ...)
};

// The current cursor through XFixes; none without the extension or when the
// server does not answer.
std::optional<CursorImage> GetCursorImage(const Connection& c);

// Blends the cursor into a 24- or 32-bit frame with its hot spot at (x, y),
// counted from the frame's top-left; parts outside the frame are cut off.
void DrawCursor(const dib::FrameView& frame, const CursorImage& cursor, int x, int y);
void DrawCursor(dib::Dib& frame, const CursorImage& cursor, int x, int y);

} // namespace screen
