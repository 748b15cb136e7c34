/*
 * Adapts a CWatermark renderer to the take's overlay interface: preparation reads the picture
 * file, and each Draw passes the frame on to Apply.
 */
#include "WatermarkOverlay.h"

#include "Watermark.h"

namespace flickwell {

namespace {

class CWatermarkTakeOverlay final : public ITakeOverlay {
public:
    explicit CWatermarkTakeOverlay(std::unique_ptr<CWatermark> w) : watermark_(std::move(w)) {}
    Layer Where() const override { return Layer::Movie; }
    // The picture is read once; it is scaled again only when the movie's size changes.
    void Draw(const dib::FrameView& frame, const OverlayFrame&) override { watermark_->Apply(frame); }

private:
    std::unique_ptr<CWatermark> watermark_;
};

} // namespace

std::unique_ptr<ITakeOverlay> PrepareWatermarkOverlay(const RecorderSetup& setup, std::string& error)
{
    // Null with `error` untouched means no watermark was asked for; null with `error` set means
    // the file could not be read, so a caller has to look at both.
    if (!setup.watermark.IncludeWatermark)
        return nullptr;
    auto watermark = MakeWatermark(setup.watermark);
    if (!watermark->LoadFile()) {
        error = CWatermark::OpenFailure(setup.watermark.WatermarkPath);
        return nullptr;
    }
    return std::make_unique<CWatermarkTakeOverlay>(std::move(watermark));
}

} // namespace flickwell
