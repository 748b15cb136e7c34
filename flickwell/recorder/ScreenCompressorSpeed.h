// How fast the compression of a settings record keeps up on a picture of the
// whole screen as it is now: what the AVI page measures before it keeps a new
// choice. Window thread; takes up to a few seconds.
#pragma once

namespace registry {
class Key;
}

namespace flickwell {

class CRecorderSettings;

// Frames a second, with the screen's size in `width` and `height`; 0 when
// the screen or the compressor cannot be had. `key` holds the compressors'
// kept settings (may be null).
double ScreenCompressorSpeed(const CRecorderSettings& st, const registry::Key* key, int& width, int& height);

} // namespace flickwell
