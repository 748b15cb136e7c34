// A device context: the drawing state (pen, brush, font, colours, modes,
// clip, current position) over one picture, and the drawing calls the
// effects make on it. It draws on the program's 24-bit pictures and on
// one-bit masks in place, without copying them. One thread at a time uses a
// context.
//
// The pixel rules are those of raster::, plus: the raster operation (ROP2)
// applies to pen strokes and brush interiors, never to FillSolidRect,
// SetPixel, the blits or text; a closed shape paints its interior with the brush
// and, over it, its outline with the pen, each pixel once. On a one-bit
// picture every colour becomes the nearer of its two palette colours
// (black 0, white 1).
#pragma once

#include "Cover.h"
#include "Dib.h"
#include "GdiObjects.h"
#include "GdiTypes.h"
#include "Raster.h"
#include "Spans.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace gdi {

class DC {
public:
    // Draws on `picture`, which must outlive the context. The picture is
    // read again at every call, so it may be resized meanwhile.
    explicit DC(dib::Dib& picture);
    // A context with a picture of its own, black, for scratch drawings;
    // null when the size is impossible.
    static std::unique_ptr<DC> CreateCompatible(int width, int height);
    // The same with a one-bit picture (a mask), black, palette black and
    // white.
    static std::unique_ptr<DC> CreateMonochrome(int width, int height);

    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    dib::Dib& Picture() { return *picture_; }
    const dib::Dib& Picture() const { return *picture_; }
    int Width() const { return picture_->Width(); }
    int Height() const { return picture_->Height(); }
    // Drawing calls do nothing (and report false) on anything but a
    // non-empty 24-bit or one-bit picture.
    bool CanDraw() const;

    // ---- Objects: each Select returns the object it replaces.
    Pen SelectObject(const Pen& pen);
    Brush SelectObject(const Brush& brush);
    Font SelectObject(const Font& font);
    const Pen& GetCurrentPen() const { return state_.pen; }
    const Brush& GetCurrentBrush() const { return state_.brush; }
    const Font& GetCurrentFont() const { return state_.font; }
    // The clip becomes a copy of the region; null removes the clip. Every
    // drawing call (blits and text included), SetPixel and GetPixel then
    // reach only the clip's pixels. Returns the region's kind (NULLREGION,
    // SIMPLEREGION or COMPLEXREGION); SIMPLEREGION on removal.
    int SelectClipRgn(const Region* region);
    // The rectangle drawing is limited to: the clip's box within the picture.
    RECT GetClipBox() const;

    // ---- Attributes: each setter returns the previous value, or 0 (and
    // changes nothing) for a value it does not know.
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return state_.textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return state_.bkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.bkMode; }
    int SetROP2(int rop2);
    int GetROP2() const { return state_.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return state_.fillMode; }
    int SetArcDirection(int direction);
    int GetArcDirection() const { return state_.arcDirection; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return state_.stretchMode; }

    // Which point of a text TextOut's reference point names: TA_LEFT,
    // TA_CENTER or TA_RIGHT or-ed with TA_TOP, TA_BASELINE or TA_BOTTOM.
    // Returns the previous alignment, or GDI_ERROR (changing nothing) for
    // anything else.
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return state_.textAlign; }

    // ---- Saved states: SaveDC returns the new depth (1, 2, ...). RestoreDC
    // takes a depth, or -1 for the latest, and drops every later state.
    int SaveDC();
    bool RestoreDC(int saved);

    // ---- Pixels and plain fills (no raster operation).
    // Also makes the colour the background colour, as the framework's
    // FillSolidRect does: text and one-bit blits drawn afterwards see it.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FillSolidRect(const RECT& r, COLORREF colour);
    // The colour written, or CLR_INVALID outside the picture or clip.
    COLORREF SetPixel(int x, int y, COLORREF colour);
    bool SetPixelV(int x, int y, COLORREF colour);
    // CLR_INVALID outside the picture or clip.
    COLORREF GetPixel(int x, int y) const;

    // ---- Lines with the pen.
    POINT MoveTo(int x, int y);
    POINT GetCurrentPosition() const { return state_.position; }
    bool LineTo(int x, int y);
    bool Polyline(const POINT* points, int count);
    bool PolyBezier(const POINT* points, int count);
    bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // ---- Closed shapes: brush inside, pen outline. The box runs from left,
    // top to right - 1, bottom - 1; without a pen the filled box loses one
    // more column and row.
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    bool Polygon(const POINT* points, int count);

    // ---- Blits with any raster operation of source and destination alone
    // (SRCCOPY, SRCINVERT, SRCAND, ...; false for one that needs a
    // pattern). Destination pixel i of an extent reads source pixel
    // i × |source extent| / |extent| (nearest neighbour); a negative extent
    // runs left or up from its origin, so extents of different signs mirror.
    // Pixels whose source lies outside the source picture are left as they
    // are. A source on the destination's own picture is read as it was
    // before the blit. Between depths: a one-bit source gives this context's
    // text colour for 0 and background colour for 1; a colour source gives a
    // one-bit destination 1 where it has the source context's background
    // colour and 0 elsewhere.
    bool BitBlt(int x, int y, int width, int height, const DC& source, int xSource, int ySource, uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const DC& source, int xSource, int ySource,
                    int sourceWidth, int sourceHeight, uint32_t rop);

    // ---- Text in the selected font (Text.h: its face, size, escapement),
    // strings in code page 1252. The glyphs are filled with the text colour,
    // over the text's cell in the background colour when the background
    // mode is OPAQUE; the raster operation does not apply. False, drawing
    // nothing, when the font's file cannot be read.
    bool TextOut(int x, int y, std::string_view text);
    // The text's width and the font's cell height; {0, 0} when the font's
    // file cannot be read.
    SIZE GetTextExtent(std::string_view text) const;

    // ---- Back to front: while a cover is set (null ends it), lines and
    // shapes paint only the pixels it has not taken, and it takes them, so
    // opaque shapes drawn in reverse order leave what drawing them in order
    // would. Fills, pixels, blits and text ignore the cover. The cover must
    // outlive its use and span the picture's rows.
    void SetCover(Cover* cover) { cover_ = cover; }
    bool HasCover() const { return cover_ != nullptr; }

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        COLORREF textColour = 0x000000;
        COLORREF bkColour = 0xFFFFFF;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int fillMode = ALTERNATE;
        int arcDirection = AD_COUNTERCLOCKWISE;
        int stretchMode = BLACKONWHITE;
        unsigned textAlign = TA_TOP | TA_LEFT;
        bool clipped = false;
        RECT clip; // the clip's box
        // The clip's pixels when it is more than its box; shared between
        // saved states, never changed.
        std::shared_ptr<const Region> clipRegion;
        POINT position;
    };

    explicit DC(std::unique_ptr<dib::Dib> owned);
    bool InsideClip(int x, int y) const;
    bool OneBit() const { return picture_->Bits() == 1; }
    void PaintSpans(const std::vector<Span>& spans, COLORREF colour, int rop2);
    void PaintRect(const RECT& r, COLORREF colour);
    // Paints the collected stroke (and, when asked, the interior minus it)
    // within the clip.
    void PaintShape(bool withInterior);
    // Paints spans of a line or shape, beneath the cover when there is one.
    void PaintShapeSpans(const SpanSet& spans, COLORREF colour);
    bool DrawBox(int left, int top, int right, int bottom, int ew, int eh);

    std::unique_ptr<dib::Dib> owned_;
    dib::Dib* picture_;
    State state_;
    std::vector<State> saved_;
    // Scratch sets kept between calls so that drawing does not allocate.
    SpanSet interior_, stroke_;
    raster::Contours glyphs_, cell_;
    Cover* cover_ = nullptr;
    std::vector<Span> uncovered_;
};

} // namespace gdi
