// The watermark: a picture file stamped into every frame of a take, laid
// over the frame (leaving out one transparent colour if asked) or under it
// (embossed first if asked), scaled against the frame and placed in a 3 × 3
// grid moved inward by offsets in percent of the frame.
//
// Threads: a renderer belongs to the thread that made it.
#pragma once

#include "Dib.h"
#include "FrameView.h"
#include "RecorderSettings.h"

#include <memory>
#include <string>

namespace flickwell {

class CWatermark {
public:
    explicit CWatermark(CWatermarkSpec spec) : spec_(std::move(spec)) {}
    virtual ~CWatermark() = default;

    // Reads the picture file; false when it cannot be read.
    bool LoadFile();
    // Places the picture for frames of width × height and prepares its
    // pixels (scaled, and for an underlay embossed); false when there is no
    // picture to draw. LoadImage reads the file first.
    bool Fit(int width, int height);
    bool LoadImage(int width, int height) { return LoadFile() && Fit(width, height); }
    // Stamps one frame in place, fitting the picture first when the frame's
    // size changed.
    void Apply(const dib::FrameView& frame);

    // The placement rectangle for a frame of W × H (counted from its top-left
    // corner; right and bottom exclusive) with a picture of the size read.
    void Place(int frameWidth, int frameHeight);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    void SetPictureSize(int width, int height) { pictureWidth_ = width, pictureHeight_ = height; }
    const dib::Dib& Prepared() const { return prepared_; }

    // The text a take ends with when the file cannot be read.
    static std::string OpenFailure(const std::string& path);

protected:
    virtual void Draw(const dib::FrameView& frame) = 0;
    // Underlays emboss the scaled picture.
    virtual void Finish(dib::Dib&) {}

    const CWatermarkSpec spec_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    dib::Dib source_, prepared_;
    int fittedWidth_ = 0, fittedHeight_ = 0;
};

class CWatermarkOverlay final : public CWatermark {
public:
    using CWatermark::CWatermark;

protected:
    void Draw(const dib::FrameView& frame) override;
};

class CWatermarkUnderlay final : public CWatermark {
public:
    using CWatermark::CWatermark;

protected:
    void Draw(const dib::FrameView& frame) override;
    void Finish(dib::Dib& picture) override;
};

// The watermark renderer the settings ask for: overlay or underlay.
std::unique_ptr<CWatermark> MakeWatermark(const CWatermarkSpec& spec);

} // namespace flickwell
