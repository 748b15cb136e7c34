// The take's overlay chain: which overlays a take's settings prepare, in what
// order and on which layer they draw, what they ask the frame path to read;
// and the cursor, the chain's first overlay.
#include "CursorImage.h"
#include "CursorOverlay.h"
#include "TakeOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flickwell;
using Layer = ITakeOverlay::Layer;

namespace {

std::vector<std::string> gDrawn; // what the test overlays drew, in order

class CNamedOverlay final : public ITakeOverlay {
public:
    CNamedOverlay(std::string name, Layer layer, unsigned needs) : name_(std::move(name)), layer_(layer), needs_(needs)
    {
    }
    Layer Where() const override { return layer_; }
    unsigned Needs() const override { return needs_; }
    void Draw(const dib::FrameView&, const OverlayFrame& f) override { gDrawn.push_back(name_ + "@" + std::to_string(f.index)); }

private:
    std::string name_;
    Layer layer_;
    unsigned needs_;
};

// Rows as the overlay list has them: each decides from the settings.
std::unique_ptr<ITakeOverlay> TextRow(const RecorderSetup& s, std::string&)
{
    return s.quickCapture ? std::make_unique<CNamedOverlay>("text", Layer::Movie, kNeedKeys) : nullptr;
}
std::unique_ptr<ITakeOverlay> PointerRow(const RecorderSetup&, std::string&)
{
    return std::make_unique<CNamedOverlay>("pointer", Layer::Grabbed, kNeedCursor | kNeedButtons);
}
std::unique_ptr<ITakeOverlay> MarkRow(const RecorderSetup&, std::string&)
{
    return std::make_unique<CNamedOverlay>("mark", Layer::Movie, 0);
}
std::unique_ptr<ITakeOverlay> MissingPictureRow(const RecorderSetup& s, std::string& error)
{
    if (s.timeLapse)
        error = "Could not open the watermark file.";
    return nullptr;
}

} // namespace

TEST(TakeOverlays, TheSettingsChooseTheOverlaysAndEachLayerDrawsInListOrder)
{
    const std::vector<OverlayPrepare> rows = {PointerRow, TextRow, MissingPictureRow, MarkRow};
    RecorderSetup setup;
    setup.quickCapture = true;
    COverlayChain chain;
    std::string error;
    ASSERT_TRUE(chain.Build(setup, rows, error)) << error;
    EXPECT_EQ(chain.Size(), 3u);
    EXPECT_EQ(chain.Needs(Layer::Grabbed), unsigned(kNeedCursor | kNeedButtons));
    EXPECT_EQ(chain.Needs(Layer::Movie), unsigned(kNeedKeys));

    dib::Dib frame;
    frame.Create(4, 4, 24);
    OverlayFrame f;
    f.index = 7;
    gDrawn.clear();
    chain.Draw(Layer::Grabbed, dib::ViewOf(frame), f);
    chain.Draw(Layer::Movie, dib::ViewOf(frame), f);
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"pointer@7", "text@7", "mark@7"}));

    // Settings that leave an overlay out: it is not in the chain at all.
    setup.quickCapture = false;
    ASSERT_TRUE(chain.Build(setup, rows, error));
    EXPECT_EQ(chain.Size(), 2u);
    EXPECT_EQ(chain.Needs(Layer::Movie), 0u);
    EXPECT_FALSE(chain.Empty(Layer::Movie));

    // One that cannot be prepared ends the building with its text and
    // leaves nothing half-built.
    setup.timeLapse = true;
    EXPECT_FALSE(chain.Build(setup, rows, error));
    EXPECT_EQ(error, "Could not open the watermark file.");
    EXPECT_EQ(chain.Size(), 0u);
    EXPECT_TRUE(chain.Empty(Layer::Grabbed));
}

TEST(TakeOverlays, TheTakesListStartsWithTheCursorWhenItIsCaptured)
{
    ASSERT_FALSE(TakeOverlayList().empty());
    EXPECT_EQ(TakeOverlayList().front(), &PrepareCursorOverlay);
    RecorderSetup setup;
    COverlayChain chain;
    std::string error;
    setup.drawCursor = false;
    ASSERT_TRUE(chain.Build(setup, error));
    EXPECT_EQ(chain.Size(), 0u);
    setup.drawCursor = true;
    ASSERT_TRUE(chain.Build(setup, error));
    EXPECT_EQ(chain.Size(), 1u);
    EXPECT_EQ(chain.Needs(Layer::Grabbed), unsigned(kNeedCursor));
}

// The cursor's hot spot lands on the pointer's place inside the grabbed area,
// and it zooms with the picture (it draws before scaling).
TEST(TakeOverlays, TheCursorDrawsWithItsHotSpotOnThePointer)
{
    RecorderSetup setup;
    std::string error;
    auto overlay = PrepareCursorOverlay(setup, error);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->Where(), Layer::Grabbed);

    screen::CursorImage cursor;
    ASSERT_TRUE(cursor.picture.Create(2, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = cursor.picture.ViewRow(y) + x * 4;
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255; // opaque red
        }
    cursor.hotX = 1, cursor.hotY = 1;
    cursor.x = 105, cursor.y = 53; // screen pixels

    for (int bits : {24, 32}) {
        dib::Dib frame;
        ASSERT_TRUE(frame.Create(8, 6, bits));
        OverlayFrame f;
        f.area = RegionRect{100, 50, 8, 6};
        overlay->Draw(dib::ViewOf(frame), f); // no cursor read: nothing drawn
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(frame.ViewRow(y)[x * (bits / 8) + 2], 0) << bits << " bits, no cursor";

        f.cursor = &cursor;
        overlay->Draw(dib::ViewOf(frame), f);
        // The picture covers (4..5, 2..3): its hot spot (1, 1) at (5, 3).
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool covered = x >= 4 && x <= 5 && y >= 2 && y <= 3;
                EXPECT_EQ(frame.ViewRow(y)[x * (bits / 8) + 2], covered ? 255 : 0)
                    << bits << " bits at " << x << "," << y;
            }
    }
}
