/*
 * Moves, resizes, turns, pastes and clears a piece of the picture, changes the picture as a whole,
 * and lays a drop shadow under a stroke. Lift or PasteStart puts the piece and its alpha in
 * FloatImage and FloatMaskImage; Drag restores the old spot from WorkImage and draws the piece on
 * DisplayImage; Drop finishes the drawing, stores the new selection and commits. Operations that
 * change the picture draw on DisplayImage and then call CommitImage. Regions hang on the shared
 * images as raw pointers, so they must be detached before they are freed. Memory rows run against
 * the mouse's y.
 */
#include "Imagemover.h"

#include "Dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

IplImagePtr NewRgb(int w, int h)
{
    IplImagePtr im = TPictureDocument::CreateRgbHeader(w, h);
    if (im)
        iplAllocateImage(im.get(), 0, 0);
    return im;
}

IplImagePtr NewGray(int w, int h, int fill = 0)
{
    IplImagePtr im = TPictureDocument::CreateGrayHeader(w, h);
    if (im)
        iplAllocateImage(im.get(), fill != 0, fill);
    return im;
}

// A header over a 24-bit bitmap's own pixels.
IplImagePtr Over(dib::Dib& d)
{
    // The header borrows the bitmap's pixels, so the bitmap has to outlive it and must not be
    // created anew while the header is in use.
    IplImagePtr im = TPictureDocument::CreateRgbHeader(d.Width(), d.Height());
    if (im)
        im->imageData = im->imageDataOrigin = d.Bits8();
    return im;
}

// The cast is needed because an image header holds a writable pointer. Callers use the result only
// as a source to clone or resize, so the const bitmap is not written to.
IplImagePtr Over(const dib::Dib& d)
{
    return Over(const_cast<dib::Dib&>(d));
}

void FillBgr(IplImage* im, const uint8_t bgr[3])
{
    for (int y = 0; y < im->height; ++y) {
        // Rows are reached through widthStep, since the padding at the end of a row can make it
        // longer than three bytes per pixel.
        uint8_t* p = im->imageData + size_t(y) * size_t(im->widthStep);
        for (int x = 0; x < im->width; ++x, p += 3)
            std::memcpy(p, bgr, 3);
    }
}

// Every byte of the image's region.
template <class Op>
void ForRegion(IplImage* im, Op op)
{
    // The region is cut to the image first, so one that hangs over an edge touches only pixels
    // that exist, and one wholly outside runs no loop. The op gets a reference and can change the
    // byte in place.
    int x0 = 0, y0 = 0, x1 = im->width, y1 = im->height;
    if (im->roi) {
        x0 = std::max(0, im->roi->xOffset);
        y0 = std::max(0, im->roi->yOffset);
        x1 = std::min(x1, im->roi->xOffset + im->roi->width);
        y1 = std::min(y1, im->roi->yOffset + im->roi->height);
    }
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = im->imageData + size_t(y) * size_t(im->widthStep) + size_t(x0) * size_t(im->nChannels);
        for (int i = 0; i < (x1 - x0) * im->nChannels; ++i)
            op(p[i]);
    }
}

} // namespace

// ---------------------------------------------------------------- drop shadow

void CompositeShadow(TPictureDocument& doc, const ShadowSettings& s, IplImage* picture)
{
    // Draws the shadow in three steps: save the picture under the changed area in B, composite the
    // shadow colour at the shifted place through M, then put B back through L so that the stroke
    // lies above its shadow. The area is taken from the document's Changed range, whose To ends
    // are exclusive.
    if (s.ShadowType == 0 || !doc.HasDocument() || !picture)
        return;
    int c0 = doc.ChangedColFrom, c1 = doc.ChangedColTo, r0 = doc.ChangedRowFrom, r1 = doc.ChangedRowTo;
    // A blur spreads alpha beyond the stroke, so the area grows by the kernel size on every side;
    // otherwise the soft edge would be cut off at the stroke's own box.
    if (s.ShadowBlur) {
        const int k = s.ShadowKernel;
        c0 = std::max(0, c0 - k);
        r0 = std::max(0, r0 - k);
        c1 = std::min(doc.ImageWidth, c1 + k);
        r1 = std::min(doc.ImageHeight, r1 + k);
    }
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, doc.ImageWidth);
    r1 = std::min(r1, doc.ImageHeight);
    const int w = c1 - c0, h = r1 - r0;
    if (w <= 0 || h <= 0)
        return;
    IplROI* const savedPicture = picture->roi;
    IplROI* const savedLevel = doc.LevelImage->roi;

    IplImagePtr A = NewRgb(w, h);
    FillBgr(A.get(), s.ShadowBgr);
    // A shadow shifted past the left or lower-row edge loses its first columns or rows. With c0 3
    // and ShadowDX -10, col is -7, so skipX becomes 7 and drawing starts at column 0. ShadowDY is
    // subtracted because rows run against y.
    int col = c0 + s.ShadowDX, row = r0 - s.ShadowDY;
    const int skipX = col < 0 ? -col : 0, skipY = row < 0 ? -row : 0;
    col = std::max(col, 0);
    row = std::max(row, 0);

    // The stroke's alpha: as painted (L) and as the shadow's (M).
    IplROIPtr area = iplCreateROI(0, c0, r0, w, h);
    doc.LevelImage->roi = area.get();
    IplImagePtr L = NewGray(w, h);
    iplCopy(doc.LevelImage.get(), L.get());
    // The region goes back at once, since L now holds its own copy of the alpha and later steps
    // use coordinates that start at 0.
    doc.LevelImage->roi = savedLevel;
    IplImagePtr M = iplCloneImage(L.get());
    // The percentage becomes a factor out of 255: a capacity of 50 gives int(127.5), that is 127,
    // or about half of the stroke's alpha.
    iplMultiplySScale(M.get(), M.get(), int(s.ShadowCapacity * 255 * 0.01));
    if (s.ShadowBlur) {
        const int k = s.ShadowKernel;
        // The anchor (k - 1) / 2 centres the kernel on its pixel; for k 5 that is 2. Another
        // anchor would push the shadow sideways.
        iplBlur(M.get(), M.get(), k, k, (k - 1) / 2, (k - 1) / 2);
    }
    IplImagePtr B = NewRgb(w, h);
    picture->roi = area.get();
    // This copy must be made before the shadow is composited, or the shadow would be in B and come
    // back on top of the stroke.
    iplCopy(picture, B.get());

    // What falls past any edge of the picture is not drawn.
    const int sw = std::min(w - skipX, doc.ImageWidth - col), sh = std::min(h - skipY, doc.ImageHeight - row);
    if (sw > 0 && sh > 0) {
        IplROIPtr shifted = iplCreateROI(0, col, row, sw, sh);
        IplROIPtr skipped = iplCreateROI(0, skipX, skipY, sw, sh);
        picture->roi = shifted.get();
        A->roi = M->roi = skipped.get();
        iplAlphaComposite(A.get(), picture, picture, IPL_COMPOSITE_PLUS, M.get());
        // The region called skipped dies at the end of this block, so A and M must let go of it
        // here.
        A->roi = M->roi = nullptr;
    }

    picture->roi = area.get();
    iplAlphaComposite(B.get(), picture, picture, s.ShadowType == 1 ? IPL_COMPOSITE_PLUS : IPL_COMPOSITE_OVER, L.get());
    // The caller's region is put back because area is freed on return, and the picture would be
    // left pointing at it.
    picture->roi = savedPicture;
}

// ---------------------------------------------------------------- the selection

void TImageMover::SetSelectionEmpty()
{
    // The From ends take the largest values and the To ends the smallest, so widening the range by
    // minimum and maximum with a first area gives exactly that area.
    D.ChangedRowFrom = D.ImageHeight;
    D.ChangedColFrom = D.ImageWidth;
    D.ChangedRowTo = 0;
    D.ChangedColTo = 0;
}

// The corners may come in any order. With a height of 100, y from 10 to 30 gives rows 70 to 90,
// which is 20 rows. Clamping allows the full width and height because the To ends are exclusive.
void TImageMover::SelectionFromMarquee(int x1, int y1, int x2, int y2)
{
    D.ChangedColFrom = std::clamp(std::min(x1, x2), 0, D.ImageWidth);
    D.ChangedColTo = std::clamp(std::max(x1, x2), 0, D.ImageWidth);
    // Rows as columns: from the first corner up to, not including, the
    // second, so the selection is exactly the rectangle drawn.
    D.ChangedRowFrom = std::clamp(D.ImageHeight - std::max(y1, y2), 0, D.ImageHeight);
    D.ChangedRowTo = std::clamp(D.ImageHeight - std::min(y1, y2), 0, D.ImageHeight);
}

// Each image gets a region of its own, although all three start equal, so that the display's
// region can follow the piece while the others stay. The images hold plain pointers; DetachRegions
// has to clear them before these objects go.
void TImageMover::AttachRegions(int x, int y, int w, int h)
{
    DisplayRoi = iplCreateROI(0, x, y, w, h);
    WorkRoi = iplCreateROI(0, x, y, w, h);
    MaskRoi = iplCreateROI(0, x, y, w, h);
    D.DisplayImage->roi = DisplayRoi.get();
    D.WorkImage->roi = WorkRoi.get();
    D.LevelImage->roi = MaskRoi.get();
}

// Clears the pointers in the images first and frees the regions afterwards; the other order would
// leave images pointing at freed regions. Each image is tested because this also runs when nothing
// is lifted. Without this call, later operations would work on the old rectangle only.
void TImageMover::DetachRegions()
{
    if (D.DisplayImage)
        D.DisplayImage->roi = nullptr;
    if (D.WorkImage)
        D.WorkImage->roi = nullptr;
    if (D.LevelImage)
        D.LevelImage->roi = nullptr;
    if (FloatImage)
        FloatImage->roi = nullptr;
    if (FloatMaskImage)
        FloatMaskImage->roi = nullptr;
    DisplayRoi.reset();
    WorkRoi.reset();
    MaskRoi.reset();
    FloatRoi.reset();
}

void TImageMover::Reset()
{
    DetachRegions();
    FloatImage.reset();
    FloatMaskImage.reset();
    D.DragMode = 0;
}

// Takes the selected piece out as a floating copy and records the frame that Drag and Drop measure
// from. The Changed range stays as the starting place during the whole drag, so each Drag works
// from the anchor and not from the step before.
bool TImageMover::Lift(int x, int y)
{
    if (!D.HasDocument() || SelectionEmpty())
        return false;
    const int oldRow = D.ChangedRowFrom, oldCol = D.ChangedColFrom;
    DetachRegions();
    D.RestoreImage();
    PushUndo();
    MoverAnchorX = x;
    MoverAnchorY = y;
    const int w = D.ChangedColTo - D.ChangedColFrom, h = D.ChangedRowTo - D.ChangedRowFrom;
    MoverWidth = MoverCurWidth = w;
    MoverHeight = MoverCurHeight = h;
    MoverX = D.ChangedColFrom;
    MoverY = D.ChangedRowFrom;
    MoverCentreX = double(0.5f * float(w) + float(D.ChangedColFrom));
    MoverCentreY = double(0.5f * float(h) + float(D.ChangedRowFrom));
    D.DragMode = 24;
    if (MoverTool == Rotate && MoverLastTool != Rotate) {
        // On a first turn the frame becomes a square around half the diagonal plus a tenth, so the
        // corners stay inside at any angle. A piece of 30 x 40 has half diagonal 25 and r 27.5;
        // around centre 100 that is 72 to 127, a frame of 55. The low sides stop at 0.
        double r = 0.5 * std::sqrt(double(w) * w + double(h) * h);
        r += 0.1 * r;
        MoverRadiusX = MoverRadiusY = r;
        D.ChangedColFrom = std::max(0, int(MoverCentreX - r));
        D.ChangedRowFrom = std::max(0, int(MoverCentreY - r));
        D.ChangedColTo = int(MoverCentreX + r);
        D.ChangedRowTo = int(MoverCentreY + r);
        MoverWidth = D.ChangedColTo - D.ChangedColFrom;
        MoverHeight = D.ChangedRowTo - D.ChangedRowFrom;
    } else if (MoverTool == Rotate) {
        // A second turn: the frame left by the first is the frame again.
        MoverRadiusX = 0.5 * MoverWidth;
        MoverRadiusY = 0.5 * MoverHeight;
    }
    FloatImage = NewRgb(MoverWidth, MoverHeight);
    FloatMaskImage = NewGray(MoverWidth, MoverHeight);
    AttachRegions(D.ChangedColFrom, D.ChangedRowFrom, MoverWidth, MoverHeight);
    iplCopy(D.WorkImage.get(), FloatImage.get());
    iplCopy(D.LevelImage.get(), FloatMaskImage.get());
    if (MarqueeFlag) {
        // A marquee has no painted alpha, so its own rectangle is made fully opaque inside the
        // frame. The offset turns picture coordinates into frame coordinates: old column 85 in a
        // frame that starts at 72 lies at 13. Outside a turn the two rectangles coincide.
        IplROIPtr own = iplCreateROI(0, oldCol - D.ChangedColFrom, oldRow - D.ChangedRowFrom, MoverCurWidth, MoverCurHeight);
        FloatMaskImage->roi = own.get();
        iplSet(FloatMaskImage.get(), 255);
        FloatMaskImage->roi = nullptr;
    }
    const int T = D.Channels.Transparency;
    if (T > 0)
        ForRegion(FloatMaskImage.get(), [T](uint8_t& v) {
            if (v != 0)
                v = uint8_t(int((100 - T) * v * 0.01));
        });
    FloatRoi = iplCreateROI(0, 0, 0, MoverWidth, MoverHeight);
    FloatImage->roi = FloatMaskImage->roi = FloatRoi.get();
    // The region is taken off for a moment so that the whole level map is cleared, not just the
    // frame. From here the selection's alpha exists only in FloatMaskImage, until Drop writes it
    // back.
    D.LevelImage->roi = nullptr;
    iplSet(D.LevelImage.get(), 0);
    D.LevelImage->roi = MaskRoi.get();
    MoverLastTool = MoverTool;
    Refresh();
    return true;
}

// Places the clipboard's picture or the buffer's piece centred on the given point, ready to be
// dragged. The source is checked before regions, undo or mover state are touched, so a refusal
// changes nothing.
bool TImageMover::PasteStart(int x, int y, bool bct, const dib::Dib* clipboard)
{
    if (!D.HasDocument())
        return false;
    int w = 0, h = 0;
    if (UseClipboard) {
        if (!clipboard || clipboard->Bits() != 24 || clipboard->Width() < 1 || clipboard->Height() < 1)
            return false;
        w = clipboard->Width();
        h = clipboard->Height();
    } else {
        if (!ClipImage)
            return false;
        w = ClipImage->width;
        h = ClipImage->height;
    }
    DetachRegions();
    D.RestoreImage();
    PushUndo();
    MoverAnchorX = x;
    MoverAnchorY = y;
    D.ChangedColFrom = int(x - 0.5 * w);
    // The mouse's y becomes a row before the piece is centred on it.
    D.ChangedRowFrom = int((D.MaxY - y) - 0.5 * h);
    D.ChangedColTo = D.ChangedColFrom + w;
    D.ChangedRowTo = D.ChangedRowFrom + h;
    MoverWidth = MoverCurWidth = w;
    MoverHeight = MoverCurHeight = h;
    int sx = 0, sy = 0;
    // What hangs over the low edges is skipped in the piece: width 100 centred at x 30 starts at
    // -20, so sx is 20 and the picture column is 0. FloatRoi later starts at sx and sy, which
    // keeps the visible part where it belongs.
    if (D.ChangedColFrom < 0) {
        sx = -D.ChangedColFrom;
        D.ChangedColFrom = 0;
    }
    if (D.ChangedRowFrom < 0) {
        sy = -D.ChangedRowFrom;
        D.ChangedRowFrom = 0;
    }
    MoverX = D.ChangedColFrom;
    MoverY = D.ChangedRowFrom;
    MoverCentreX = double(0.5f * float(w) + float(D.ChangedColFrom));
    MoverCentreY = double(0.5f * float(h) + float(D.ChangedRowFrom));
    D.DragMode = 24;
    MoverLastTool = 0;
    const int opacity = Opacity();
    AttachRegions(D.ChangedColFrom, D.ChangedRowFrom, w, h);
    if (UseClipboard) {
        // The clone gives the piece its own pixels, so it no longer depends on the clipboard
        // bitmap. A clipboard picture brings no mask, so one opacity covers all of it.
        FloatImage = iplCloneImage(Over(*clipboard).get());
        FloatMaskImage = NewGray(w, h, opacity);
    } else {
        // The buffer is cloned because the opacity and ApplyBct below change the mask; the stored
        // one stays as it was for the next paste.
        FloatImage = iplCloneImage(ClipImage.get());
        FloatMaskImage = iplCloneImage(ClipMaskImage.get());
        iplMultiplySScale(FloatMaskImage.get(), FloatMaskImage.get(), opacity);
    }
    if (bct)
        ApplyBct(FloatImage.get(), FloatMaskImage.get());
    FloatRoi = iplCreateROI(0, sx, sy, w, h);
    FloatImage->roi = FloatMaskImage->roi = FloatRoi.get();
    Refresh();
    return true;
}

// Makes pixels near the background colour transparent, with a soft ramp, in the mask alone. The
// distance is the largest difference over the three channels. With a tolerance of 9, t is 10:
// distance 0 gives alpha 0, 5 gives 127 and 10 gives 255 when the transparency is 0. Pixels
// farther away keep the mask they had.
void TImageMover::ApplyBct(IplImage* picture, IplImage* mask) const
{
    // The added 1 keeps the division below defined when the tolerance is 0.
    const int t = BcTolerance + 1, T = D.Channels.Transparency;
    const uint8_t* back = D.BackColor.Bgr.data();
    for (int row = 0; row < picture->height; ++row) {
        const uint8_t* p = picture->imageData + size_t(row) * size_t(picture->widthStep);
        uint8_t* m = mask->imageData + size_t(row) * size_t(mask->widthStep);
        for (int col = 0; col < picture->width; ++col, p += 3) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(p[c]) - int(back[c])));
            if (d <= t) {
                const float f = float(d) / float(t) * 255.0f;
                m[col] = uint8_t(int((100 - T) * f * 0.01));
            }
        }
    }
}

// Puts the committed picture back over the last preview. It leaves both regions on that rectangle,
// so callers must pass the old position before they compute a new one, and then move DisplayRoi if
// the piece is drawn elsewhere.
void TImageMover::ErasePreview(int x, int y, int w, int h)
{
    iplSetROI(WorkRoi.get(), 0, x, y, w, h);
    iplSetROI(DisplayRoi.get(), 0, x, y, w, h);
    iplCopy(D.WorkImage.get(), D.DisplayImage.get());
}

double TImageMover::AngleTo(int x, int y) const
{
    // The centre is kept in memory rows, so y is turned into a row before the angle is measured.
    return PainterState::LineGeometry(int(MoverCentreX), int(MoverCentreY), x, D.MaxY - y).Angle;
}

// Shows the piece at its new place, size or angle. Each call starts again from FloatImage and
// FloatMaskImage, so repeated previews do not add up their sampling losses. A marquee drag has no
// piece to show and returns.
void TImageMover::Drag(int x, int y)
{
    if (!Lifted() || MoverTool == Marquee || !FloatImage)
        return;
    const int dx = x - MoverAnchorX, dy = y - MoverAnchorY;
    if (MoverTool == Resize) {
        ErasePreview(MoverX, MoverY, MoverCurWidth, MoverCurHeight);
        // The piece grows on both sides of its centre: with dx 5, a width of 40 starting at 100
        // becomes 50 starting at 95. Sizes that reach zero or less become 2, so the resize still
        // has something to fill.
        MoverX = std::max(0, D.ChangedColFrom - dx);
        MoverY = std::max(0, D.ChangedRowFrom - dy);
        MoverCurWidth = 2 * dx + MoverWidth;
        MoverCurHeight = 2 * dy + MoverHeight;
        if (MoverCurWidth <= 0)
            MoverCurWidth = 2;
        if (MoverCurHeight <= 0)
            MoverCurHeight = 2;
        // A drag far outward would make a piece the picture could never hold.
        MoverCurWidth = std::min(MoverCurWidth, 2 * D.ImageWidth + MoverWidth);
        MoverCurHeight = std::min(MoverCurHeight, 2 * D.ImageHeight + MoverHeight);
        iplSetROI(DisplayRoi.get(), 0, MoverX, MoverY, MoverCurWidth, MoverCurHeight);
        IplImagePtr rgb = NewRgb(MoverCurWidth, MoverCurHeight), gray = NewGray(MoverCurWidth, MoverCurHeight);
        iplResize(FloatMaskImage.get(), gray.get(), MoverCurWidth, MoverWidth, MoverCurHeight, MoverHeight, IPL_INTER_NN);
        iplResize(FloatImage.get(), rgb.get(), MoverCurWidth, MoverWidth, MoverCurHeight, MoverHeight, IPL_INTER_NN);
        iplAlphaComposite(rgb.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType, gray.get());
    } else if (MoverTool == Rotate) {
        // A turn stays within its frame, so the whole frame is restored, and both regions are then
        // already where the result is drawn.
        ErasePreview(D.ChangedColFrom, D.ChangedRowFrom, MoverWidth, MoverHeight);
        MoverAngle = AngleTo(x, y);
        double xs = 0, ys = 0;
        // Finds the shift that keeps the frame's middle in place; without it the piece would turn
        // about its corner at (0, 0).
        iplGetRotateShift(MoverRadiusX, MoverRadiusY, MoverAngle, &xs, &ys);
        IplImagePtr rgb = NewRgb(MoverWidth, MoverHeight), gray = NewGray(MoverWidth, MoverHeight);
        iplRotate(FloatMaskImage.get(), gray.get(), MoverAngle, xs, ys, IPL_INTER_NN);
        iplRotate(FloatImage.get(), rgb.get(), MoverAngle, xs, ys, IPL_INTER_NN);
        iplAlphaComposite(rgb.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType, gray.get());
    } else {
        ErasePreview(MoverX, MoverY, MoverWidth, MoverHeight);
        // The row moves against dy because rows run against the mouse's y. A start below zero
        // moves into the piece instead: a column of -15 gives sx 15 and MoverX 0, so the hidden
        // part slides out of view without shifting the rest.
        MoverX = D.ChangedColFrom + dx;
        MoverY = D.ChangedRowFrom - dy;
        int sx = 0, sy = 0;
        if (MoverX < 0) {
            sx = -MoverX;
            MoverX = 0;
        }
        if (MoverY < 0) {
            sy = -MoverY;
            MoverY = 0;
        }
        iplSetROI(FloatRoi.get(), 0, sx, sy, MoverWidth, MoverHeight);
        iplSetROI(DisplayRoi.get(), 0, MoverX, MoverY, MoverWidth, MoverHeight);
        iplAlphaComposite(FloatImage.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType,
                          FloatMaskImage.get());
    }
    Refresh();
}

// Marks the selection by inverting colours: level 255 inverts a pixel fully, 0 leaves it alone,
// and a second call with the same map undoes the first. It works on the raw bits and so ignores
// regions; the rectangle is clipped to the picture.
void TImageMover::XorLevelIntoDisplay(int colFrom, int rowFrom, int colTo, int rowTo)
{
    for (int row = std::max(rowFrom, 0); row < std::min(rowTo, D.ImageHeight); ++row) {
        uint8_t* d = D.DisplayBits + size_t(row) * size_t(D.RowStride24);
        const uint8_t* l = D.LevelBits + size_t(row) * size_t(D.RowStride8);
        for (int x = std::max(colFrom, 0); x < std::min(colTo, D.ImageWidth); ++x) {
            d[3 * x] ^= l[x];
            d[3 * x + 1] ^= l[x];
            d[3 * x + 2] ^= l[x];
        }
    }
}

void TImageMover::Drop(int x, int y)
{
    D.DragMode = 0;
    if (!Lifted() || !FloatImage)
        return;
    // Resize and rotate are drawn again from the untouched piece, with cubic sampling in place of
    // the preview's nearest neighbour. A move has no branch here, since the last Drag already left
    // it on the display at full quality.
    if (MoverTool == Resize) {
        ErasePreview(MoverX, MoverY, MoverCurWidth, MoverCurHeight);
        iplSetROI(DisplayRoi.get(), 0, MoverX, MoverY, MoverCurWidth, MoverCurHeight);
        IplImagePtr rgb = NewRgb(MoverCurWidth, MoverCurHeight), gray = NewGray(MoverCurWidth, MoverCurHeight);
        iplResize(FloatMaskImage.get(), gray.get(), MoverCurWidth, MoverWidth, MoverCurHeight, MoverHeight, IPL_INTER_CUBIC);
        iplResize(FloatImage.get(), rgb.get(), MoverCurWidth, MoverWidth, MoverCurHeight, MoverHeight, IPL_INTER_CUBIC);
        iplAlphaComposite(rgb.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType, gray.get());
        // The resampled mask replaces the old one because it is copied into the level map below,
        // where it has to match the piece as drawn.
        FloatMaskImage = std::move(gray);
    } else if (MoverTool == Rotate) {
        ErasePreview(D.ChangedColFrom, D.ChangedRowFrom, MoverWidth, MoverHeight);
        MoverAngle = AngleTo(x, y);
        double xs = 0, ys = 0;
        iplGetRotateShift(MoverRadiusX, MoverRadiusY, MoverAngle, &xs, &ys);
        IplImagePtr rgb = NewRgb(MoverWidth, MoverHeight), gray = NewGray(MoverWidth, MoverHeight);
        const int how = IPL_INTER_CUBIC | IPL_SMOOTH_EDGE;
        iplRotate(FloatMaskImage.get(), gray.get(), MoverAngle, xs, ys, how);
        iplRotate(FloatImage.get(), rgb.get(), MoverAngle, xs, ys, how);
        iplAlphaComposite(rgb.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType, gray.get());
        FloatMaskImage = std::move(gray);
    }
    // The new selection: the mask where the piece lies.
    D.LevelImage->roi = DisplayRoi.get();
    iplCopy(FloatMaskImage.get(), D.LevelImage.get());
    D.LevelImage->roi = nullptr;
    D.ChangedColFrom = std::clamp(DisplayRoi->xOffset, 0, D.ImageWidth);
    D.ChangedRowFrom = std::clamp(DisplayRoi->yOffset, 0, D.ImageHeight);
    D.ChangedColTo = std::clamp(DisplayRoi->xOffset + DisplayRoi->width, 0, D.ImageWidth);
    D.ChangedRowTo = std::clamp(DisplayRoi->yOffset + DisplayRoi->height, 0, D.ImageHeight);
    D.DisplayImage->roi = nullptr;
    D.WorkImage->roi = nullptr;
    // The shadow hook runs after the range and the level map are set, as CompositeShadow reads
    // both, and before the commit, so that the shadow becomes part of the picture.
    if (OnCompositeShadow)
        OnCompositeShadow(D.DisplayImage.get());
    D.CommitImage();
    // The new selection shows inverted on the screen only; a paste shows none.
    if (MoverTool != Paste && MoverTool != PasteBctTool)
        XorLevelIntoDisplay(D.ChangedColFrom, D.ChangedRowFrom, D.ChangedColTo, D.ChangedRowTo);
    Reset();
    Refresh();
}

// ---------------------------------------------------------------- the Ctrl page: the selection

void TImageMover::FillDisplayWithBack()
{
    // Gives the later composite something to show wherever the alpha is low.
    D.DisplayBitmap->Fill(D.BackColor.Bgr[0], D.BackColor.Bgr[1], D.BackColor.Bgr[2]);
}

namespace {

// The level map XOR 255 inside a rectangle (clipped to the picture).
void InvertLevel(TPictureDocument& d, int colFrom, int rowFrom, int colTo, int rowTo)
{
    for (int row = std::max(rowFrom, 0); row < std::min(rowTo, d.ImageHeight); ++row) {
        uint8_t* l = d.LevelBits + size_t(row) * size_t(d.RowStride8);
        for (int x = std::max(colFrom, 0); x < std::min(colTo, d.ImageWidth); ++x)
            l[x] ^= 255;
    }
}

} // namespace

// Keeps the selection and fills everything around it with the background colour: the picture is
// composited over a plain background through the level map, so 255 keeps a pixel and 0 gives it
// up. A marquee's rectangle is first inverted into the map, because the map does not hold it.
void TImageMover::ClearOut()
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    if (MarqueeFlag)
        InvertLevel(D, D.ChangedColFrom, D.ChangedRowFrom, D.ChangedColTo, D.ChangedRowTo);
    if (!SelectionEmpty()) {
        PushUndo();
        FillDisplayWithBack();
        iplAlphaComposite(D.WorkImage.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType,
                          D.LevelImage.get());
        D.CommitImage();
        // Shown after the commit, so the inverted colours are on the display only.
        if (!MarqueeFlag)
            XorLevelIntoDisplay(0, 0, D.ImageWidth, D.ImageHeight);
    }
    Refresh();
}

// Fills the selection with the background colour and keeps the rest, the reverse of ClearOut. With
// cut set, the piece goes to the internal buffer first, unless UseClipboard is on; in that case no
// copy is made here.
void TImageMover::Clear(bool cut)
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    if (MarqueeFlag)
        InvertLevel(D, D.ChangedColFrom, D.ChangedRowFrom, D.ChangedColTo, D.ChangedRowTo);
    if (SelectionEmpty())
        return;
    // The marquee's rectangle was inverted above for the clear; a copy
    // takes it as it is.
    if (cut && !UseClipboard) {
        if (MarqueeFlag)
            InvertLevel(D, D.ChangedColFrom, D.ChangedRowFrom, D.ChangedColTo, D.ChangedRowTo);
        CopyToBuffer();
        if (MarqueeFlag)
            InvertLevel(D, D.ChangedColFrom, D.ChangedRowFrom, D.ChangedColTo, D.ChangedRowTo);
    }
    PushUndo();
    FillDisplayWithBack();
    // The whole map is inverted so that the composite keeps what was not selected: 255 becomes 0
    // and shows the background, while a soft 64 becomes 191 and keeps about three quarters of the
    // picture.
    InvertLevel(D, 0, 0, D.ImageWidth, D.ImageHeight);
    iplAlphaComposite(D.WorkImage.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType,
                      D.LevelImage.get());
    D.CommitImage();
    Refresh();
}

// Builds a plain 24-bit picture of the selection, with soft parts already blended into the
// background colour. It uses the regions of the shared images and leaves them null rather than as
// found, so it should not run while a piece is attached.
bool TImageMover::SelectionOverBack(dib::Dib& out) const
{
    const int w = D.ChangedColTo - D.ChangedColFrom, h = D.ChangedRowTo - D.ChangedRowFrom;
    if (w <= 0 || h <= 0 || !out.Create(w, h, 24))
        return false;
    out.Fill(D.BackColor.Bgr[0], D.BackColor.Bgr[1], D.BackColor.Bgr[2]);
    // The header is made after Create, since it points at the pixels Create provides.
    IplImagePtr dst = Over(out);
    IplROIPtr rect = iplCreateROI(0, D.ChangedColFrom, D.ChangedRowFrom, w, h);
    D.WorkImage->roi = rect.get();
    D.LevelImage->roi = rect.get();
    if (MarqueeFlag) {
        iplCopy(D.WorkImage.get(), dst.get());
    } else {
        // The alpha is read where the picture is read: a copy of the mask's rectangle.
        IplImagePtr alpha = NewGray(w, h);
        iplCopy(D.LevelImage.get(), alpha.get());
        IplImagePtr piece = NewRgb(w, h);
        iplCopy(D.WorkImage.get(), piece.get());
        iplAlphaComposite(piece.get(), dst.get(), dst.get(), IPL_COMPOSITE_OVER, alpha.get());
    }
    D.WorkImage->roi = nullptr;
    D.LevelImage->roi = nullptr;
    return true;
}

bool TImageMover::SelectionPicture(dib::Dib& out) const
{
    if (!D.HasDocument() || SelectionEmpty())
        return false;
    return SelectionOverBack(out);
}

// Stores the piece and its alpha apart, without blending in the background, so that a later paste
// can lay it over another picture. A marquee's mask stays at 255 throughout. An earlier buffer is
// replaced.
bool TImageMover::CopyToBuffer()
{
    if (!D.HasDocument() || SelectionEmpty())
        return false;
    const int w = D.ChangedColTo - D.ChangedColFrom, h = D.ChangedRowTo - D.ChangedRowFrom;
    IplROIPtr rect = iplCreateROI(0, D.ChangedColFrom, D.ChangedRowFrom, w, h);
    ClipImage = NewRgb(w, h);
    ClipMaskImage = NewGray(w, h, 255);
    D.WorkImage->roi = rect.get();
    D.LevelImage->roi = rect.get();
    iplCopy(D.WorkImage.get(), ClipImage.get());
    if (!MarqueeFlag)
        iplCopy(D.LevelImage.get(), ClipMaskImage.get());
    D.WorkImage->roi = nullptr;
    D.LevelImage->roi = nullptr;
    return true;
}

// Makes the selection the whole picture. The piece is finished before OnResizeDocument is called,
// because the old picture and its range can no longer be counted on afterwards.
bool TImageMover::Crop()
{
    if (!D.HasDocument() || SelectionEmpty())
        return false;
    DetachRegions();
    dib::Dib piece;
    if (!SelectionOverBack(piece))
        return false;
    PushUndo();
    if (!OnResizeDocument || !OnResizeDocument(piece.Width(), piece.Height()))
        return false;
    IplImagePtr src = Over(piece);
    iplCopy(src.get(), D.DisplayImage.get());
    D.CommitImage();
    MarqueeFlag = false;
    Refresh();
    return true;
}

// Stretches the source over the selection's rectangle and commits at once, with no drag. Only the
// rectangle counts: the alpha comes from the source, the opacity and ApplyBct, not from the level
// map.
bool TImageMover::PasteInto(bool bct, const dib::Dib* clipboard)
{
    if (!D.HasDocument() || SelectionEmpty())
        return false;
    const int w = D.ChangedColTo - D.ChangedColFrom, h = D.ChangedRowTo - D.ChangedRowFrom;
    int sw = 0, sh = 0;
    if (UseClipboard) {
        if (!clipboard || clipboard->Bits() != 24 || clipboard->Width() < 1 || clipboard->Height() < 1)
            return false;
        sw = clipboard->Width();
        sh = clipboard->Height();
    } else {
        if (!ClipImage)
            return false;
        sw = ClipImage->width;
        sh = ClipImage->height;
    }
    DetachRegions();
    D.RestoreImage();
    PushUndo();
    MoverCurWidth = w;
    MoverCurHeight = h;
    FloatImage = NewRgb(w, h);
    FloatMaskImage = NewGray(w, h);
    AttachRegions(D.ChangedColFrom, D.ChangedRowFrom, w, h);
    // Supersampling is for shrinking, so it is used only if both sides get smaller: 200 x 100 into
    // 50 x 60 takes it, while 50 x 150 grows in height and takes cubic.
    const int how = w < sw && h < sh ? IPL_INTER_SUPER : IPL_INTER_CUBIC;
    const int opacity = Opacity();
    if (UseClipboard) {
        iplSet(FloatMaskImage.get(), opacity);
        iplResize(Over(*clipboard).get(), FloatImage.get(), w, sw, h, sh, how);
    } else {
        iplResize(ClipImage.get(), FloatImage.get(), w, sw, h, sh, how);
        iplResize(ClipMaskImage.get(), FloatMaskImage.get(), w, sw, h, sh, how);
        iplMultiplySScale(FloatMaskImage.get(), FloatMaskImage.get(), opacity);
    }
    if (bct)
        ApplyBct(FloatImage.get(), FloatMaskImage.get());
    iplAlphaComposite(FloatImage.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType,
                      FloatMaskImage.get());
    // The regions come off before the commit, which would otherwise meet images limited to the
    // selection.
    DetachRegions();
    D.CommitImage();
    FloatImage.reset();
    FloatMaskImage.reset();
    Refresh();
    return true;
}

// Makes a new picture the size of the buffer's piece. It also works without an open document; then
// there is nothing to put on the undo stack.
bool TImageMover::PasteNewFromBuffer()
{
    if (!ClipImage || !OnResizeDocument)
        return false;
    // The picture it replaces stays one undo step away.
    if (D.HasDocument())
        PushUndo();
    if (!OnResizeDocument(ClipImage->width, ClipImage->height))
        return false;
    FillDisplayWithBack();
    iplAlphaComposite(ClipImage.get(), D.DisplayImage.get(), D.DisplayImage.get(), CompositeType, ClipMaskImage.get());
    D.CommitImage();
    Refresh();
    return true;
}

// ---------------------------------------------------------------- the Ctrl page: the whole picture

void TImageMover::Mirror()
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    PushUndo();
    // The last argument picks the axis: 1 swaps left and right, and 0, as in Flip, swaps top and
    // bottom. Source and target are separate images, so no pixel is overwritten before it is read.
    iplMirror(D.WorkImage.get(), D.DisplayImage.get(), 1);
    D.CommitImage();
    Refresh();
}

void TImageMover::Flip()
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    MarqueeFlag = false;
    D.RestoreImage();
    PushUndo();
    iplMirror(D.WorkImage.get(), D.DisplayImage.get(), 0);
    D.CommitImage();
    Refresh();
}

void TImageMover::Negative()
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    MarqueeFlag = false;
    D.RestoreImage();
    PushUndo();
    // XOR with 255 is the same as 255 minus the value, so 200 becomes 55, and doing it twice gives
    // the picture back.
    iplXorS(D.DisplayImage.get(), D.DisplayImage.get(), 255);
    Refresh();
    D.CommitImage();
}

void TImageMover::Grayscale(double weight)
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    PushUndo();
    // The weight is stored as a fraction of 2 to the 31st. The factor just under 1 lets a weight
    // of 1.0 fit, as 2147483645; a larger weight would not fit in an int. All rows are equal, so
    // each channel becomes the weighted sum: with a third, 30, 60 and 90 give about 60.
    const int a = int(weight * 2147483648.0 * 0.999999999);
    const int m[16] = {a, a, a, 0, a, a, a, 0, a, a, a, 0, 0, 0, 0, 0};
    IplColorTwistPtr twist = iplCreateColorTwist(m, 31);
    iplApplyColorTwist(D.DisplayImage.get(), D.DisplayImage.get(), twist.get(), 0);
    iplDeleteColorTwist(twist);
    D.CommitImage();
    Refresh();
}

// An empty string means the size is accepted. The arguments are long long so that 70000 x 70000
// does not overflow before it is compared, and the sides are tested first because two negative
// ones would give a positive product. The words 8192 x 8192 are fixed text, so they must change
// together with kMaxResultPixels.
std::string TImageMover::SizeRefusal(long long width, long long height)
{
    if (width >= 1 && height >= 1 && width * height <= kMaxResultPixels)
        return {};
    return "The new picture would be " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; a picture may have at most " + std::to_string(kMaxResultPixels / (1024 * 1024)) +
           " million pixels (8192 x 8192). The picture is left as it is.";
}

namespace {

const char kNoMemory[] = "There is not enough memory for a picture of that size. The picture is left as it is.";

} // namespace

// Returns false with an empty error text only when there is no document and the caller passed an
// empty one; the other refusals fill it in.
bool TImageMover::ResizePicture(int width, int height, int interpolation, std::string& error)
{
    if (!D.HasDocument())
        return false;
    error = SizeRefusal(width, height);
    if (!error.empty())
        return false;
    DetachRegions();
    // Everything that can fail happens before the picture is touched.
    dib::Dib result;
    if (!result.Create(width, height, 24)) {
        error = kNoMemory;
        return false;
    }
    IplImagePtr tmp = Over(result);
    // The resize reads WorkImage while it still has the old size; the result waits in its own
    // bitmap until the document has been given the new one.
    iplResize(D.WorkImage.get(), tmp.get(), width, D.ImageWidth, height, D.ImageHeight, interpolation);
    PushUndo();
    if (!OnResizeDocument || !OnResizeDocument(width, height)) {
        error = kNoMemory;
        return false;
    }
    iplCopy(tmp.get(), D.DisplayImage.get());
    D.CommitImage();
    Refresh();
    return true;
}

bool TImageMover::Tile(int nx, int ny, std::string& error)
{
    // One by one would change nothing, so it is turned down without a message, as are counts below
    // 1.
    if (!D.HasDocument() || (nx == 1 && ny == 1) || nx < 1 || ny < 1)
        return false;
    const int W = D.ImageWidth, H = D.ImageHeight;
    error = SizeRefusal(static_cast<long long>(W) * nx, static_cast<long long>(H) * ny);
    if (!error.empty())
        return false;
    DetachRegions();
    // The tiles are read from this copy after OnResizeDocument has changed the document, so it has
    // to be taken first.
    dib::Dib copy = *D.WorkBitmap;
    PushUndo();
    if (!OnResizeDocument || !OnResizeDocument(W * nx, H * ny)) {
        error = kNoMemory;
        return false;
    }
    FillDisplayWithBack();
    // The index j counts from the top while rows count from the bottom: with H 100 and two tiles,
    // j 0 lands at row 100 and j 1 at row 0.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            dib::Blit(*D.DisplayBitmap, i * W, D.ImageHeight - (j + 1) * H, copy, 0, 0, W, H);
    D.CommitImage();
    Refresh();
    return true;
}

bool TImageMover::EnlargeCanvas(int width, int height, int offsetX, int offsetY, std::string& error)
{
    if (!D.HasDocument())
        return false;
    error = SizeRefusal(width, height);
    if (!error.empty())
        return false;
    DetachRegions();
    dib::Dib copy = *D.WorkBitmap;
    const int W = D.ImageWidth, H = D.ImageHeight;
    PushUndo();
    if (!OnResizeDocument || !OnResizeDocument(width, height)) {
        error = kNoMemory;
        return false;
    }
    FillDisplayWithBack();
    // (offsetX, offsetY) is the old picture's top-left corner on the canvas.
    dib::Blit(*D.DisplayBitmap, offsetX, height - offsetY - H, copy, 0, 0, W, H);
    D.CommitImage();
    Refresh();
    return true;
}

bool TImageMover::CutMargins(int left, int right, int top, int bottom, std::string& error)
{
    if (!D.HasDocument())
        return false;
    const int W = D.ImageWidth, H = D.ImageHeight;
    const int w = W - (left + right), h = H - (top + bottom);
    // Margins that meet or cross are refused before anything changes: a width of 100 with 60 and
    // 40 cut off leaves 0.
    if (w < 1 || h < 1) {
        error = "The margins leave no picture. The picture is left as it is.";
        return false;
    }
    DetachRegions();
    dib::Dib copy = *D.WorkBitmap;
    PushUndo();
    if (!OnResizeDocument || !OnResizeDocument(w, h)) {
        error = kNoMemory;
        return false;
    }
    // The source row is the bottom margin, since row 0 is the lowest. With margins of zero or more
    // the block fills the new picture, so no background is laid first.
    dib::Blit(*D.DisplayBitmap, 0, 0, copy, left, bottom, w, h);
    D.CommitImage();
    Refresh();
    return true;
}

// Turns the picture inside its present size; corners that leave it are lost, and uncovered places
// show the background laid down before the turn. The centre is used as given, in memory rows.
void TImageMover::RotatePicture(double angle, int xCentre, int yCentre, int interpolation)
{
    if (!D.HasDocument())
        return;
    DetachRegions();
    PushUndo();
    // Nearest neighbour is 0 and goes through unchanged; the other modes get edge smoothing. The
    // flag is added, so the caller must not have set it already.
    if (interpolation > 0)
        interpolation += IPL_SMOOTH_EDGE;
    FillDisplayWithBack();
    double xs = 0, ys = 0;
    // The shift and the turn must get the same negated angle, or the picture would not turn about
    // the chosen centre.
    iplGetRotateShift(xCentre, yCentre, -angle, &xs, &ys);
    iplRotate(D.WorkImage.get(), D.DisplayImage.get(), -angle, xs, ys, interpolation);
    D.CommitImage();
    Refresh();
}
