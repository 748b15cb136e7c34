// The selection and what is done with it: the floating piece lifted from the
// picture and dragged, resized or turned with the mouse, pastes from the
// clipboard or the copy buffer, and the Ctrl page's operations on the
// selection and on the whole picture. Plain C++ over the picture document;
// the window reads the clipboard and its dialogs and hands plain values in.
#pragma once

#include "Ipl.h"
#include "Strokeengine.h"

#include <cstdint>
#include <functional>
#include <string>

// Largest picture the geometry operations make (resize, tile, canvas): four
// buffers of this size, plus the undo snapshot, still fit a desktop's memory.
inline constexpr long long kMaxResultPixels = 64LL * 1024 * 1024;

// Drop-shadow settings (the shadow dialog writes them).
struct ShadowSettings {
    int32_t ShadowType = 0; // 0 none, 1 drop shadow, 2 drop shadow with dark border on shape
    int32_t ShadowDX = 4, ShadowDY = 4;
    bool ShadowBlur = false;
    int32_t ShadowKernel = 3;
    uint32_t ShadowColor = 0; // 0x00BBGGRR
    uint8_t ShadowBgr[3] = {0, 0, 0};
    int32_t ShadowCapacity = 100;
};

// The shadow of what the last operation painted (the changed area and the
// applied-level map) composited into `picture` behind it.
void CompositeShadow(TPictureDocument& doc, const ShadowSettings& shadow, IplImage* picture);

class TImageMover {
public:
    explicit TImageMover(TStrokeEngine& doc) : D(doc) {}
    TImageMover(const TImageMover&) = delete;
    TImageMover& operator=(const TImageMover&) = delete;

    // The window's services: rebuild the document at a new size (false when
    // it could not), the shadow at a drop.
    std::function<bool(int, int)> OnResizeDocument;
    std::function<void(IplImage*)> OnCompositeShadow;

    enum Tool { Marker = 1, Marquee = 2, Clone = 3, Resize = 4, Rotate = 5, Paste = 6, PasteBctTool = 7 };

    // --- settings the window copies in before each operation ---
    int32_t MoverTool = Marker;
    bool MarqueeFlag = false;   // the selection is the marquee rectangle (mask unused)
    bool UseClipboard = true;   // "Copy to clipboard"
    int32_t BcTolerance = 0;    // "BC Tolerance"
    int32_t CompositeType = 5;

    // --- drag state ---
    int32_t MoverLastTool = 0;
    int32_t MoverAnchorX = 0, MoverAnchorY = 0, MoverWidth = 0, MoverHeight = 0;
    int32_t MoverX = 0, MoverY = 0, MoverCurWidth = 0, MoverCurHeight = 0;
    double MoverAngle = 0, MoverCentreX = 0, MoverCentreY = 0, MoverRadiusX = 0, MoverRadiusY = 0;

    IplImagePtr FloatImage, FloatMaskImage, ClipImage, ClipMaskImage;
    IplROIPtr FloatRoi, DisplayRoi, WorkRoi, MaskRoi;

    // --- the selection ---
    bool SelectionEmpty() const { return D.ChangedRowFrom >= D.ChangedRowTo || D.ChangedColFrom >= D.ChangedColTo; }
    void SetSelectionEmpty();
    // The marquee's corners (picture points, top row 0) as the selection.
    void SelectionFromMarquee(int x1, int y1, int x2, int y2);
    // Opacity of pieces and pastes from the channel settings' transparency.
    int Opacity() const { return int((100 - D.Channels.Transparency) * 255 * 0.01); }
    bool Lifted() const { return D.LevelImage && D.LevelImage->roi != nullptr; }

    // --- drags (picture points, top row 0) ---
    // Clone, Resize, Rotate: lifts the selection; false when it is empty.
    bool Lift(int x, int y);
    // Paste and Paste BCT: the piece centred on the click; false (and no
    // undo step) without anything to paste. `clipboard` is the clipboard's
    // picture when pastes come from there.
    bool PasteStart(int x, int y, bool bct, const dib::Dib* clipboard);
    void Drag(int x, int y);
    void Drop(int x, int y);

    // --- the Ctrl page's operations on the selection ---
    void ClearOut();
    void Clear(bool cut);
    // Copy into the copy buffer (with "Copy to clipboard" off).
    bool CopyToBuffer();
    // The selection over the background colour, for the clipboard.
    bool SelectionPicture(dib::Dib& out) const;
    bool Crop();
    bool PasteInto(bool bct, const dib::Dib* clipboard);
    // The picture as a new document of the copy buffer's size.
    bool PasteNewFromBuffer();

    // --- on the whole picture ---
    void Mirror();
    void Flip();
    void Negative();
    void Grayscale(double weight);
    // The refusals say why, in the text the window shows.
    bool ResizePicture(int width, int height, int interpolation, std::string& error);
    bool Tile(int nx, int ny, std::string& error);
    bool EnlargeCanvas(int width, int height, int offsetX, int offsetY, std::string& error);
    bool CutMargins(int left, int right, int top, int bottom, std::string& error);
    void RotatePicture(double angle, int xCentre, int yCentre, int interpolation);

    // The text that refuses a result of width x height; empty when it is allowed.
    static std::string SizeRefusal(long long width, long long height);

    // Frees the floating images and regions (the document is going).
    void Reset();

private:
    void PushUndo()
    {
        if (D.OnPushUndo)
            D.OnPushUndo();
    }
    void Refresh()
    {
        if (D.OnRefreshView)
            D.OnRefreshView();
    }
    void AttachRegions(int x, int y, int w, int h);
    void DetachRegions();
    void FillDisplayWithBack();
    // The selection rectangle of `from` copied (marquee) or composited by the
    // mask (marker) over the background colour into a new w x h picture.
    bool SelectionOverBack(dib::Dib& out) const;
    // The piece at its last drawn place replaced by the work copy.
    void ErasePreview(int x, int y, int w, int h);
    double AngleTo(int x, int y) const;
    void XorLevelIntoDisplay(int colFrom, int rowFrom, int colTo, int rowTo);
    void ApplyBct(IplImage* picture, IplImage* mask) const;

    TStrokeEngine& D;
};
