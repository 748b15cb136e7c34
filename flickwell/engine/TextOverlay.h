// The caption and the time and date stamped on the movie's frames: one text
// placed by its settings group, in a box of its background colour or
// straight on the picture, with its style's shadow and outline.
#pragma once

#include "TakeOverlay.h"

#include <ctime>

namespace flickwell {

// Rows of the overlay list.
std::unique_ptr<ITakeOverlay> PrepareCaptionOverlay(const RecorderSetup& setup, std::string& error);
std::unique_ptr<ITakeOverlay> PrepareTimeDateOverlay(const RecorderSetup& setup, std::string& error);

// The box of an opaque text group: (number of characters + 2) average
// character widths wide and one and a half character heights high, each at
// most the frame's, placed by the group's placement values. Right and
// bottom exclusive.
struct TextBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextBox&) const = default;
};
TextBox OpaqueTextBox(const CTextOverlaySpec& spec, int characters, int charWidth, int charHeight, int frameWidth,
                      int frameHeight);

// The time stamp's text for a local time: "%X%p %d-%b-%Y ".
std::string TimeDateText(const std::tm& local);

} // namespace flickwell
