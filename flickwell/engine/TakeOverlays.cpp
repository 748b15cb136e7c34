// The take's overlay list and its chain. A new overlay is its unit plus one
// row here, at its place in the drawing order.

#include "TakeOverlay.h"

#include "CursorOverlay.h"

namespace flickwell {

const std::vector<OverlayPrepare>& TakeOverlayList()
{
    static const std::vector<OverlayPrepare> list = {
        PrepareCursorOverlay,
    };
    return list;
}

bool COverlayChain::Build(const RecorderSetup& setup, std::string& error)
{
    return Build(setup, TakeOverlayList(), error);
}

bool COverlayChain::Build(const RecorderSetup& setup, const std::vector<OverlayPrepare>& rows, std::string& error)
{
    // Emptied first, so building again replaces the former chain rather than adding to it.
    overlays_.clear();
    for (const OverlayPrepare prepare : rows) {
        std::string why;
        auto overlay = prepare(setup, why);
        // The error text decides, not the pointer: a null overlay without text was merely switched
        // off and is skipped below, while a text drops the overlays already prepared, so no
        // partial chain is left to draw.
        if (!why.empty()) {
            overlays_.clear();
            error = std::move(why);
            return false;
        }
        if (overlay)
            overlays_.push_back(std::move(overlay));
    }
    return true;
}

unsigned COverlayChain::Needs(ITakeOverlay::Layer layer) const
{
    // The bits of the layer's overlays are joined, so two that both ask for the cursor give
    // kNeedCursor once.
    unsigned needs = 0;
    for (const auto& o : overlays_)
        if (o->Where() == layer)
            needs |= o->Needs();
    return needs;
}

bool COverlayChain::Empty(ITakeOverlay::Layer layer) const
{
    for (const auto& o : overlays_)
        if (o->Where() == layer)
            return false;
    return true;
}

void COverlayChain::Draw(ITakeOverlay::Layer layer, const dib::FrameView& frame, const OverlayFrame& f) const
{
    for (const auto& o : overlays_)
        if (o->Where() == layer)
            o->Draw(frame, f);
}

} // namespace flickwell
