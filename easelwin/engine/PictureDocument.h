// The one open picture of the editor: the display picture, its work copy, the
// stroke mask and the applied-level map, all of one size, with the
// image-processing headers and drawing contexts laid over their memory.
// Plain C++: the main form derives from it and adds the view around it. The
// buffer fields the painters read (DisplayBits, RowStride24, ...) live in
// PainterState, which the document fills.
#pragma once

#include "Dib.h"
#include "Ipl.h"
#include "Mgl.h"
#include "Pixelpainter.h"

#include <cstdint>
#include <memory>

// Description of one bitmap, as read back from its pixel memory.
struct TDibSpec {
    uint32_t BitCount = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t* Bits = nullptr;
    uint8_t* Bits2 = nullptr; // the headers take their data pointer from this copy
    uint32_t Is24 = 0;
};

// Background choices of the new-picture dialog.
enum class NewBackground { White = 0, Black = 1, Foreground = 2, Background = 3 };

class TPictureDocument : public PainterState {
public:
    TPictureDocument();
    virtual ~TPictureDocument();
    TPictureDocument(const TPictureDocument&) = delete;
    TPictureDocument& operator=(const TPictureDocument&) = delete;

    // Image-processing headers without pixels of their own.
    static IplImagePtr CreateRgbHeader(int width, int height);
    static IplImagePtr CreateGrayHeader(int width, int height);
    static IplImagePtr CreateFloatHeader(int width, int height, int channels);
    // Lay the drawing contexts and the headers over the current buffers.
    void CreateMglContexts();
    void CreateIplHeaders();

    // Padding bytes of one stored row of the described bitmap.
    static int DibRowPadding(TDibSpec spec);
    static TDibSpec& GetDibInfo(const dib::Dib* bitmap, TDibSpec& spec);

    // Lays a document over `display`, which the caller has already filled with
    // a 24-bit picture and keeps alive (it is the view's own bitmap). Any
    // previous document is taken down first. False, with nothing changed, when
    // `display` is not a 24-bit picture.
    bool LayDocument(dib::Dib& display);
    // Rebuilds every buffer at a new size with blank content; `display` is the
    // view's bitmap, resized here. False, with nothing changed, for an
    // impossible size.
    bool ResizeBuffers(dib::Dib& display, int width, int height);
    // Takes the document down (buffers, headers, contexts, contour).
    void ReleaseDocument();

    // Display to work copy: makes the finished operation permanent.
    void CommitImage();
    // Work copy to display: drops what was painted but not committed.
    void RestoreImage();
    // Display to work copy as CommitImage, with `before` (laid out as the
    // work copy) the picture the change is measured against: for a work
    // copy whose block went to the undo ring.
    void CommitImageOver(const uint8_t* before);
    // CommitImageOver for the rows rowFrom..rowTo (end exclusive) alone.
    void CommitRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo);
    // The Modified part of CommitRows alone, for rows a pass already wrote
    // into the work copy as well as the display.
    void NoteChangedRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo);
    // The work copy's pixels when it has the display's size and layout (a
    // pass may then write both at once), else null.
    uint8_t* WorkLikeDisplay();
    // The other way, for a pass that wrote the work copy: its rows
    // rowFrom..rowTo (end exclusive) to the display, the change measured
    // against `before` as in CommitRows.
    void ShowRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo);
    // Lays the work copy's header, context and pointers over WorkBitmap's
    // current block, after the block was exchanged.
    void RelayWorkCopy();

    // (Re)makes the text tool's 8-bit bitmap.
    void CreateTextBitmap(int width, int height);

    // Forgets the contour: the image and every flag that depends on it.
    void ResetContourState();

    bool HasDocument() const { return DisplayDib != nullptr; }

    // The picture differs from the one opened, made or last saved: set by
    // every commit that changes a pixel and by whoever writes the work copy
    // directly; cleared by a new document and by the form after a save.
    bool Modified = false;

    // --- shared state of the document ---
    dib::Dib* DisplayBitmap = nullptr; // owned by the view
    std::unique_ptr<dib::Dib> WorkBitmap, LevelBitmap, MaskBitmap, TextBitmap;

    // The "handles": non-null while the buffer exists. DisplayDib non-null
    // means a picture is open.
    dib::Dib* DisplayDib = nullptr;
    dib::Dib* WorkDib = nullptr;
    dib::Dib* TextDib = nullptr;
    dib::Dib* LevelDib = nullptr;
    dib::Dib* MaskDib = nullptr;

    TDibSpec DisplayDibSpec, WorkDibSpec, TextDibSpec, LevelDibSpec, MaskDibSpec;

    dib::RGBQuad GrayPalette[256];

    // Headers over the four buffers' memory (they own no pixels).
    IplImagePtr DisplayImage, WorkImage, LevelImage, MaskImage;
    // Drawing contexts over the same memory.
    MGLDCPtr DisplayDC, WorkDC, LevelDC, MaskDC;

    // Contour (image with its own pixels, and the flags that go with it).
    IplImagePtr ContourImage;
    bool ContourOn = false;
    bool ContourReady = false;
    bool ContourHit = false;
    uint8_t ContourThreshold = 255;
    uint8_t ContourMax = 255;

private:
    // Rows of the display into the work copy or back, the change measured
    // against `before`.
    void CopyRows(bool toWork, const uint8_t* before, int32_t rowFrom, int32_t rowTo);
    void TakeDownViews();
    bool MakeMasks(int width, int height);
    void ReadSizes();
    void SetChangedEmpty();
};
