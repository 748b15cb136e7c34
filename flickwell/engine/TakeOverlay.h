// What a take draws into its frames: the cursor, and the highlights, texts
// and pictures that join it. An overlay is prepared from the take's settings
// and then draws into every frame; the take's overlays form one chain, built
// from the list in TakeOverlays.cpp, which the frame path calls in one stage.
//
// Threads: the chain is built and drawn on the capture thread only; an
// overlay keeps what it prepared for itself and needs no lock.
#pragma once

#include "Dib.h"
#include "FrameView.h"
#include "InputState.h"
#include "Recorder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace screen {
struct CursorImage;
}

namespace flickwell {

// What the frame path reads for an overlay only when one asks for it.
enum OverlayNeed : unsigned {
    kNeedCursor = 1,  // the pointer's position and picture
    kNeedButtons = 2, // the pointer's buttons
    kNeedKeys = 4,    // the keyboard
};

// The frame an overlay draws into.
struct OverlayFrame {
    RegionRect area;       // the screen area grabbed, in screen pixels
    int64_t index = 0;     // the frame's place in the movie
    int64_t movieMs = 0;   // the frame's time in the movie
    std::chrono::system_clock::time_point wallTime; // when it was grabbed
    // With kNeedCursor: the pointer and its picture; null when there is no
    // cursor to draw (none read, or the user drags the region's border).
    const screen::CursorImage* cursor = nullptr;
    // With kNeedButtons and kNeedKeys; null when not read.
    const screen::PointerState* pointer = nullptr;
    const screen::KeyboardState* keys = nullptr;
};

class ITakeOverlay {
public:
    // Where an overlay draws: on the grabbed area before it is scaled to the
    // movie's size (it zooms with the picture; positions are screen pixels
    // less the area's top-left), or on the movie's frame after scaling.
    enum class Layer { Grabbed, Movie };

    virtual ~ITakeOverlay() = default;
    virtual Layer Where() const = 0;
    // OverlayNeed bits.
    virtual unsigned Needs() const { return 0; }
    // Draws into a 24- or 32-bit frame, wherever its rows lie (a DIB, or a
    // grab still in the server's shared memory); never fails (what cannot
    // be drawn is left out).
    virtual void Draw(const dib::FrameView& frame, const OverlayFrame& f) = 0;
};

// One row of the overlay list: prepares the overlay for a take's settings.
// Null when the settings leave it out; null with `error` set when it cannot
// be prepared (the take ends with that text).
using OverlayPrepare = std::unique_ptr<ITakeOverlay> (*)(const RecorderSetup& setup, std::string& error);

// The overlays of one take, in drawing order.
class COverlayChain {
public:
    // Prepares every overlay of `rows` (the list in TakeOverlays.cpp when
    // none is given) that the settings switch on. False with the first
    // error; the chain is then empty.
    bool Build(const RecorderSetup& setup, std::string& error);
    bool Build(const RecorderSetup& setup, const std::vector<OverlayPrepare>& rows, std::string& error);

    // What the overlays of `layer` need read for them (OverlayNeed bits).
    unsigned Needs(ITakeOverlay::Layer layer) const;
    bool Empty(ITakeOverlay::Layer layer) const;
    size_t Size() const { return overlays_.size(); }
    // Draws the overlays of `layer` into `frame`, in list order.
    void Draw(ITakeOverlay::Layer layer, const dib::FrameView& frame, const OverlayFrame& f) const;

private:
    std::vector<std::unique_ptr<ITakeOverlay>> overlays_;
};

// The list every take's chain is built from.
const std::vector<OverlayPrepare>& TakeOverlayList();

} // namespace flickwell
