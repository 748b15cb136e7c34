// The recorder's pictures: window and tray icons, the logo and the tool-bar
// images, drawn here so that they look the same on every machine.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace flickwell {

// The recorder icon; `active` is the one shown while recording.
QIcon RecorderIcon(bool active);
// The logo the idle status area shows, on a transparent ground (the area is black).
QPixmap RecorderLogo(int width, int height);
// The image of a tool-bar command; a null icon for ids without one.
QIcon CommandIcon(int id);

} // namespace flickwell
