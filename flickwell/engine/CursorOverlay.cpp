#include "CursorOverlay.h"

#include "CursorImage.h"
#include "HighlightShape.h"
#include "OverlayPaint.h"

namespace flickwell {

int ClickEffectFrames(double rate)
{
    return std::max(1, int(rate) / 3);
}

namespace {

constexpr int kLeftButton = 1, kRightButton = 3;

// A growing figure after a press: `left` frames still to draw.
struct ClickEffect {
    int size = 32, shape = 0;
    uint32_t color = 0;
    int left = 0;
    void Draw(const dib::FrameView& frame, int x, int y)
    {
        const int radius = size / left;
        if (shape == 0)
            paint::DrawRing(frame, x, y, radius, 2, color);
        else if (shape == 1)
            paint::DrawDisc(frame, x, y, radius, color);
        --left;
    }
};

class CCursorOverlay final : public ITakeOverlay {
public:
    explicit CCursorOverlay(const RecorderSetup& s) : setup_(s)
    {
        if (s.highlightCursor)
            PrepareHighlight();
        left_ = ClickEffect{s.leftClickSize, s.leftClickShape, s.leftClickColor, 0};
        right_ = ClickEffect{s.rightClickSize, s.rightClickShape, s.rightClickColor, 0};
        if (s.customCursor) {
            custom_.picture = s.customCursor->picture;
            custom_.hotX = s.customCursor->hotX;
            custom_.hotY = s.customCursor->hotY;
            Premultiply(custom_.picture);
        }
    }

    // The cursor is part of the screen: it zooms with the picture.
    Layer Where() const override { return Layer::Grabbed; }
    unsigned Needs() const override
    {
        return kNeedCursor | (setup_.highlightClicks || setup_.clickAudio ? unsigned(kNeedButtons) : 0u);
    }

    void Draw(const dib::FrameView& frame, const OverlayFrame& f) override
    {
        // Null while the user drags the region's border.
        if (!f.cursor)
            return;
        const int x = f.cursor->x - f.area.left, y = f.cursor->y - f.area.top;
        if (x < 0 || y < 0 || x > f.area.width || y > f.area.height) {
            buttonDown_ = false; // presses outside the area are no clicks of the movie
            return;
        }
        bool leftPressed = false, rightPressed = false;
        if (f.clicks)
            for (const screen::InputEdge& e : *f.clicks) {
                const bool down = e.kind == screen::InputEdge::ButtonDown;
                if (e.detail == kLeftButton)
                    leftPressed |= down;
                else if (e.detail == kRightButton)
                    rightPressed |= down;
                else
                    continue;
                Sound(f, down);
            }
        if (!setup_.drawCursor)
            return;
        if (setup_.highlightCursor) {
            const int s = setup_.highlightSize;
            int top = y - s / 2;
            if (HighlightShapeIsFlat(setup_.highlightShape))
                top += s / 4;
            paint::FillMask(frame, x - s / 2, top, highlight_, setup_.highlightColor, mode_);
        }
        if (setup_.highlightClicks)
            DrawClicks(frame, f, x, y, leftPressed, rightPressed);
        if (!custom_.picture.Empty())
            screen::DrawCursor(frame, custom_, x, y);
        else
            screen::DrawCursor(frame, *f.cursor, x, y);
    }

private:
    void PrepareHighlight()
    {
        const int s = std::clamp(setup_.highlightSize, 1, 1024);
        const int h = HighlightShapeIsFlat(setup_.highlightShape) ? s - 2 * (s / 4) : s;
        highlight_ = paint::MaskOf(HighlightShapePath(setup_.highlightShape, QRectF(0, 0, s, h)), s, h);
        mode_ = setup_.highlightTranslucent == 2   ? paint::MaskMode::And
                : setup_.highlightTranslucent == 1 ? paint::MaskMode::Half
                                                   : paint::MaskMode::Opaque;
    }

    static void Premultiply(dib::Dib& d)
    {
        for (int y = 0; y < d.Height(); ++y) {
            uint8_t* p = d.ViewRow(y);
            for (int x = 0; x < d.Width(); ++x, p += 4)
                for (int k = 0; k < 3; ++k)
                    p[k] = uint8_t((p[k] * p[3] + 127) / 255);
        }
    }

    void Sound(const OverlayFrame& f, bool down)
    {
        if (!setup_.clickAudio || !f.sounds)
            return;
        if (down) {
            f.sounds->ClickDown();
            buttonDown_ = true;
        } else if (buttonDown_) {
            f.sounds->ClickUp();
            buttonDown_ = false;
        }
    }

    // Only one figure runs at a time, the left one first.
    void DrawClicks(const dib::FrameView& frame, const OverlayFrame& f, int x, int y, bool leftPressed,
                    bool rightPressed)
    {
        if (leftPressed)
            left_.left = ClickEffectFrames(f.captureRate);
        if (left_.left > 0) {
            left_.Draw(frame, x, y);
            return;
        }
        if (rightPressed)
            right_.left = ClickEffectFrames(f.captureRate);
        if (right_.left > 0)
            right_.Draw(frame, x, y);
    }

    const RecorderSetup setup_;
    paint::Mask highlight_;
    paint::MaskMode mode_ = paint::MaskMode::And;
    ClickEffect left_, right_;
    screen::CursorImage custom_;
    bool buttonDown_ = false;
};

} // namespace

std::unique_ptr<ITakeOverlay> PrepareCursorOverlay(const RecorderSetup& setup, std::string&)
{
    if (!setup.drawCursor && !setup.clickAudio)
        return nullptr;
    return std::make_unique<CCursorOverlay>(setup);
}

} // namespace flickwell
