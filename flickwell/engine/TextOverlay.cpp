/*
 * Stamps a caption or the frame's local time onto the movie-sized frame. The Prepare functions
 * return an overlay only when the settings call for one, and it works from its own copy of its
 * settings group. Draw picks the text and calls Render only when the text or frame size has
 * changed; Render leaves a box and a premultiplied image, which Draw then lays into each frame.
 */
#include "TextOverlay.h"

#include "OverlayPaint.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace flickwell {

namespace {

enum { kPosCentreX = 16, kPosRightX = 32, kPosCentreY = 256, kPosBottomY = 512, kWordWrap = 4096 };
enum { kStyleDropShadow = 5, kStyleOutlinedShadow = 7 };
constexpr int kShadowOffset = 2;

// The lowest byte is red and the third is blue, so 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorOf(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
}

// The group's font. Windows' bitmap "System" face is drawn with the
// project's sans-serif font; height 0 is the stock fixed-pitch font.
QFont FontOf(const CTextOverlaySpec& s)
{
    QFont font;
    if (s.FontHeight == 0) {
        font = QFont("DejaVu Sans Mono");
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(13);
        return font;
    }
    const std::string face = s.FontFace();
    font = QFont(face.empty() || face == "System" ? QString("DejaVu Sans") : QString::fromStdString(face));
    // A negative height is the font's own pixel size, taken without its sign; the upper limit also
    // keeps h * h below within int.
    const int h = std::clamp(s.FontHeight < 0 ? -s.FontHeight : s.FontHeight, 1, 1000);
    font.setPixelSize(h);
    if (s.FontHeight > 0) {
        // A positive height is the character cell (ascent plus descent).
        const int cell = QFontMetrics(font).height();
        // Scales the size so that the cell comes out near h: for h = 20 and a measured cell of 24,
        // 400 / 24 gives 16 pixels.
        if (cell > 0)
            font.setPixelSize(std::max(1, h * h / cell));
    }
    font.setWeight(QFont::Weight(s.FontWeight == 0 ? 400 : std::clamp(int(s.FontWeight), 100, 900)));
    font.setItalic(s.FontItalic != 0);
    font.setUnderline(s.FontUnderline != 0);
    return font;
}

// Placement values other than the centre and far-edge ones mean left or top.
int AlignOf(const CTextOverlaySpec& s)
{
    const int h = s.PosX == kPosCentreX ? Qt::AlignHCenter : s.PosX == kPosRightX ? Qt::AlignRight : Qt::AlignLeft;
    const int v = s.PosY == kPosCentreY ? Qt::AlignVCenter : s.PosY == kPosBottomY ? Qt::AlignBottom : Qt::AlignTop;
    return h | v;
}

class CTextOverlay final : public ITakeOverlay {
public:
    enum class Kind { Caption, TimeDate };
    CTextOverlay(Kind kind, const RecorderSetup& setup)
        : kind_(kind), spec_(kind == Kind::Caption ? setup.caption : setup.timeDate),
          autoTimeDate_(setup.autoTimeDate), duration_(setup.timeDateDuration)
    {
    }

    Layer Where() const override { return Layer::Movie; }

    void Draw(const dib::FrameView& frame, const OverlayFrame& f) override
    {
        // Fonts come from the application's font database.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        std::string text;
        if (kind_ == Kind::Caption) {
            text = spec_.String;
        } else {
            // Whole seconds are compared, so with a duration of 5 the stamp is still drawn at 5999
            // ms and gone from 6000 ms on.
            if (autoTimeDate_ && f.movieMs / 1000 > duration_)
                return;
            const std::time_t t = std::chrono::system_clock::to_time_t(f.wallTime);
            std::tm local{};
            localtime_r(&t, &local);
            text = TimeDateText(local);
        }
        if (text.empty())
            return;
        if (text != text_ || frame.width != width_ || frame.height != height_)
            Render(text, frame.width, frame.height);
        // The box is filled in every frame, even when the layout left no image, and before the
        // text so that it lies beneath.
        if (spec_.Transparent == 0)
            paint::FillRect(frame, box_.left, box_.top, box_.right, box_.bottom, uint32_t(spec_.BackgroundColor));
        if (!image_.isNull())
            paint::BlendPremultiplied(frame, at_.x(), at_.y(), image_.constBits(), image_.width(), image_.height(),
                                      image_.bytesPerLine());
    }

private:
    // The text is laid out once per text and frame size; only its pixels
    // are laid into each frame.
    void Render(const std::string& text, int width, int height)
    {
        // The key is stored before the early returns, so a text that yields no image is not laid
        // out again for each frame.
        text_ = text;
        width_ = width;
        height_ = height;
        image_ = QImage();
        const QFont font = FontOf(spec_);
        const QFontMetrics fm(font);
        const QString s = QString::fromStdString(text);
        QRect area(0, 0, width, height);
        int flags = 0;
        if (spec_.Transparent) {
            flags = AlignOf(spec_) | (spec_.WordWrap ? Qt::TextWordWrap : 0);
            box_ = TextBox{};
        } else {
            flags = Qt::AlignCenter;
            // The placement has gone into the box itself, so the text is just centred in it. The
            // length counts UTF-16 units, not the bytes of the UTF-8 text.
            box_ = OpaqueTextBox(spec_, int(s.size()), fm.averageCharWidth(), fm.height(), width, height);
            area = QRect(box_.left, box_.top, box_.right - box_.left, box_.bottom - box_.top);
        }
        if (area.isEmpty())
            return;
        // Shadow and outline reach 2 and 1 pixels past the text, so its bounds grow by 3 on each
        // side; the cut to the area keeps the image inside the box or frame.
        const int pad = kShadowOffset + 1;
        const QRect bounds = fm.boundingRect(area, flags, s).adjusted(-pad, -pad, pad, pad).intersected(area);
        if (bounds.isEmpty())
            return;
        QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setFont(font);
            const QRect r = area.translated(-bounds.topLeft());
            auto draw = [&](int dx, int dy, uint32_t color) {
                p.setPen(ColorOf(color));
                p.drawText(r.translated(dx, dy), flags, s);
            };
            if (spec_.Style == kStyleDropShadow || spec_.Style == kStyleOutlinedShadow)
                draw(kShadowOffset, kShadowOffset, uint32_t(spec_.ShadowColor));
            // Eight copies, one pixel away in each direction, make the outline; it goes over the
            // shadow and under the text, which is drawn last.
            if (spec_.Style == kStyleOutlinedShadow)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy)
                            draw(dx, dy, uint32_t(spec_.OutlineColor));
            draw(0, 0, uint32_t(spec_.TextColor));
        }
        image_ = image;
        at_ = bounds.topLeft();
    }

    const Kind kind_;
    const CTextOverlaySpec spec_;
    const bool autoTimeDate_;
    const int duration_;
    std::string text_;
    int width_ = 0, height_ = 0;
    TextBox box_;
    QImage image_; // the text's pixels, premultiplied
    QPoint at_;
};

} // namespace

TextBox OpaqueTextBox(const CTextOverlaySpec& spec, int characters, int charWidth, int charHeight, int frameWidth,
                      int frameHeight)
{
    const int w = std::min((characters + 2) * charWidth, frameWidth);
    // A frame no higher than one character gets a box of height 0, for which Render makes no
    // image. Otherwise 10 characters of 8 by 16 in a 640 by 480 frame give w = 96 and h = 24, so a
    // box centred both ways starts at 272, 228.
    const int h = frameHeight <= charHeight ? 0 : std::min(charHeight + charHeight / 2, frameHeight);
    TextBox b;
    b.left = spec.PosX == kPosCentreX ? (frameWidth - w) / 2 : spec.PosX == kPosRightX ? frameWidth - w : 0;
    b.top = spec.PosY == kPosCentreY ? (frameHeight - h) / 2 : spec.PosY == kPosBottomY ? frameHeight - h : 0;
    b.right = b.left + w;
    b.bottom = b.top + h;
    return b;
}

std::string TimeDateText(const std::tm& local)
{
    char buffer[128];
    // strftime returns 0 when the text does not fit, which gives an empty string that Draw skips.
    const size_t n = std::strftime(buffer, sizeof buffer, "%X%p %d-%b-%Y ", &local);
    return std::string(buffer, n);
}

std::unique_ptr<ITakeOverlay> PrepareCaptionOverlay(const RecorderSetup& setup, std::string&)
{
    if (!setup.showCaption || setup.caption.String.empty())
        return nullptr;
    return std::make_unique<CTextOverlay>(CTextOverlay::Kind::Caption, setup);
}

std::unique_ptr<ITakeOverlay> PrepareTimeDateOverlay(const RecorderSetup& setup, std::string&)
{
    if (!setup.showTimeDate)
        return nullptr;
    return std::make_unique<CTextOverlay>(CTextOverlay::Kind::TimeDate, setup);
}

} // namespace flickwell
