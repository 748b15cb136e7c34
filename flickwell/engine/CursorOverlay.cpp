#include "CursorOverlay.h"

#include "CursorImage.h"

namespace flickwell {

namespace {

class CCursorOverlay final : public ITakeOverlay {
public:
    // The cursor is part of the screen: it zooms with the picture.
    Layer Where() const override { return Layer::Grabbed; }
    unsigned Needs() const override { return kNeedCursor; }
    void Draw(const dib::FrameView& frame, const OverlayFrame& f) override
    {
        if (f.cursor)
            screen::DrawCursor(frame, *f.cursor, f.cursor->x - f.area.left, f.cursor->y - f.area.top);
    }
};

} // namespace

std::unique_ptr<ITakeOverlay> PrepareCursorOverlay(const RecorderSetup& setup, std::string&)
{
    if (!setup.drawCursor)
        return nullptr;
    return std::make_unique<CCursorOverlay>();
}

} // namespace flickwell
