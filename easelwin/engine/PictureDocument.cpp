/*
 * Keeps the buffers of one open picture in step: the caller's 24-bit display bitmap, an owned work
 * copy of the same layout, and 8-bit level and mask bitmaps. LayDocument and ResizeBuffers make
 * the pixel buffers first, then lay drawing contexts and library headers over the same memory, so
 * the views have to be taken down before a buffer is replaced. Operations write to one of the two
 * colour buffers, and the commit and show methods copy it to the other, setting Modified when
 * pixels differ from the earlier picture.
 */
#include "PictureDocument.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Entry i is the grey of level i; the level, mask and text bitmaps each get a copy, so that their
// bytes display as brightness.
TPictureDocument::TPictureDocument()
{
    for (int i = 0; i < 256; ++i)
        GrayPalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

TPictureDocument::~TPictureDocument()
{
    ReleaseDocument();
}

// Bytes that fill a row up to a multiple of four, counting one byte per pixel for every depth but
// 24. Width 5 takes 15 bytes and 1 of padding at 24 bits, 5 and 3 at 8 bits. The outer remainder
// turns a padding of 4 into 0 for rows that already fit.
int TPictureDocument::DibRowPadding(TDibSpec spec)
{
    const int n = spec.BitCount == 24 ? spec.Width * 3 : spec.Width;
    return (4 - n % 4) % 4;
}

// A null or empty bitmap gives an all-zero spec. The pixel pointers are borrowed from the bitmap,
// so the spec has to be read again whenever the bitmap gets a new block.
TDibSpec& TPictureDocument::GetDibInfo(const dib::Dib* bitmap, TDibSpec& spec)
{
    spec = TDibSpec{};
    if (!bitmap || bitmap->Empty())
        return spec;
    spec.BitCount = uint32_t(bitmap->Bits());
    spec.Width = bitmap->Width();
    spec.Height = bitmap->Height();
    spec.Bits = const_cast<uint8_t*>(bitmap->Bits8());
    spec.Bits2 = spec.Bits;
    spec.Is24 = spec.BitCount == 24 ? 1 : 0;
    return spec;
}

// Takes all sizes from DisplayBitmap, which has to be set beforehand. The masks, contexts and
// headers are built from these values, so this runs before any of them.
void TPictureDocument::ReadSizes()
{
    GetDibInfo(DisplayBitmap, DisplayDibSpec);
    ImageWidth = DisplayDibSpec.Width;
    ImageHeight = DisplayDibSpec.Height;
    MaxX = ImageWidth - 1;
    MaxY = ImageHeight - 1;
    RowPad24 = DibRowPadding(DisplayDibSpec);
    RowStride24 = 3 * ImageWidth + RowPad24;
}

// An empty range has its start at the far edge and its end at 0, so widening it with minimum and
// maximum needs no special first case. It depends on the current sizes and therefore follows
// ReadSizes.
void TPictureDocument::SetChangedEmpty()
{
    ChangedRowFrom = ImageHeight;
    ChangedRowTo = 0;
    ChangedColFrom = ImageWidth;
    ChangedColTo = 0;
}

// Makes a header without pixel memory; the caller attaches or allocates it. Bottom-left origin,
// BGR order and 4-byte rows match the layout of the 24-bit bitmaps.
IplImagePtr TPictureDocument::CreateRgbHeader(int width, int height)
{
    return iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                IPL_ALIGN_4BYTES, width, height);
}

IplImagePtr TPictureDocument::CreateGrayHeader(int width, int height)
{
    return iplCreateImageHeader(1, 0, IPL_DEPTH_8U, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                IPL_ALIGN_4BYTES, width, height);
}

IplImagePtr TPictureDocument::CreateFloatHeader(int width, int height, int channels)
{
    return iplCreateImageHeader(channels, 0, IPL_DEPTH_32F, "GRAY", "GRAY", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                IPL_ALIGN_4BYTES, width, height);
}

// The contexts keep the raw pixel pointers and strides passed here, so the Bits and RowStride
// fields of all four buffers must be current.
void TPictureDocument::CreateMglContexts()
{
    WorkDC = MGL_createCustomDC(ImageWidth, ImageHeight, 24, &MGL_PF_BGR24, RowStride24, WorkBits);
    DisplayDC = MGL_createCustomDC(ImageWidth, ImageHeight, 24, &MGL_PF_BGR24, RowStride24, DisplayBits);
    LevelDC = MGL_createCustomDC(ImageWidth, ImageHeight, 8, nullptr, RowStride8, LevelBits);
    MaskDC = MGL_createCustomDC(ImageWidth, ImageHeight, 8, nullptr, RowStride8, MaskBits);
}

void TPictureDocument::CreateIplHeaders()
{
    DisplayImage = CreateRgbHeader(ImageWidth, ImageHeight);
    WorkImage = CreateRgbHeader(ImageWidth, ImageHeight);
    LevelImage = CreateGrayHeader(ImageWidth, ImageHeight);
    MaskImage = CreateGrayHeader(ImageWidth, ImageHeight);
    const std::pair<IplImage*, uint8_t*> lay[] = {{DisplayImage.get(), DisplayDibSpec.Bits2},
                                                  {WorkImage.get(), WorkDibSpec.Bits2},
                                                  {LevelImage.get(), LevelDibSpec.Bits2},
                                                  {MaskImage.get(), MaskDibSpec.Bits2}};
    for (auto [image, bits] : lay) {
        if (!image)
            continue;
        // The header borrows the bitmap's block, so library calls and drawing contexts work on the
        // same pixels without copying.
        image->imageData = bits;
        image->imageDataOrigin = bits;
        // Neighbourhood operations see black beyond the picture.
        iplSetBorderMode(image, IPL_BORDER_CONSTANT, IPL_SIDE_ALL, 0);
    }
}

// Runs before the bitmaps are freed or recreated, because the contexts and headers point into
// their pixels.
void TPictureDocument::TakeDownViews()
{
    // Contexts first (display, work, mask, level), then the headers, which
    // lie over the buffers' memory and release no pixels.
    MGL_destroyDC(DisplayDC);
    MGL_destroyDC(WorkDC);
    MGL_destroyDC(MaskDC);
    MGL_destroyDC(LevelDC);
    for (IplImagePtr* h : {&DisplayImage, &WorkImage, &LevelImage, &MaskImage})
        if (*h)
            iplDeallocate(*h, IPL_IMAGE_HEADER);
}

// Reuses existing bitmap objects and stops at the first that cannot be created. The stride comes
// from ImageWidth, so ReadSizes must already have seen the same width: 5 pixels give 3 bytes of
// padding and a stride of 8.
bool TPictureDocument::MakeMasks(int width, int height)
{
    for (auto* m : {&LevelBitmap, &MaskBitmap}) {
        if (!*m)
            *m = std::make_unique<dib::Dib>();
        if (!(*m)->Create(width, height, 8))
            return false;
        auto& pal = (*m)->Palette();
        pal.assign(GrayPalette, GrayPalette + 256);
    }
    LevelDib = LevelBitmap.get();
    MaskDib = MaskBitmap.get();
    GetDibInfo(LevelBitmap.get(), LevelDibSpec);
    GetDibInfo(MaskBitmap.get(), MaskDibSpec);
    LevelBits = LevelDibSpec.Bits;
    MaskBits = MaskDibSpec.Bits;
    RowPad8 = DibRowPadding(LevelDibSpec);
    RowStride8 = ImageWidth + RowPad8;
    return true;
}

// Opens a picture over the caller's bitmap, which is neither copied nor owned and must outlive its
// use here. Anything but a non-empty 24-bit bitmap is refused.
bool TPictureDocument::LayDocument(dib::Dib& display)
{
    if (display.Empty() || display.Bits() != 24)
        return false;
    // The new buffers are made before the old document is touched, so that a
    // picture too large to hold leaves the previous one intact.
    auto work = std::make_unique<dib::Dib>();
    auto level = std::make_unique<dib::Dib>();
    auto mask = std::make_unique<dib::Dib>();
    if (!work->Create(display.Width(), display.Height(), 24) || !level->Create(display.Width(), display.Height(), 8)
        || !mask->Create(display.Width(), display.Height(), 8))
        return false;

    if (HasDocument()) {
        TakeDownViews();
        WorkBitmap.reset();
        LevelBitmap.reset();
        MaskBitmap.reset();
        DisplayDib = WorkDib = LevelDib = MaskDib = nullptr;
        ContourImage.reset();
    }

    DisplayBitmap = &display;
    ReadSizes();
    WorkBitmap = std::move(work);
    LevelBitmap = std::move(level);
    MaskBitmap = std::move(mask);
    DisplayDib = DisplayBitmap;
    WorkDib = WorkBitmap.get();
    GetDibInfo(WorkBitmap.get(), WorkDibSpec);
    DisplayBits = DisplayDibSpec.Bits;
    WorkBits = WorkDibSpec.Bits;
    MakeMasks(ImageWidth, ImageHeight); // sizes already proven above

    CreateMglContexts();
    CreateIplHeaders();
    // The work copy starts equal to the display; CommitImage later finds changes by comparing the
    // two.
    iplCopy(DisplayImage.get(), WorkImage.get());
    iplSet(LevelImage.get(), 0);
    iplSet(MaskImage.get(), 0);
    ResetContourState();
    SetChangedEmpty();
    Modified = false;
    return true;
}

// Gives the open picture new dimensions; the old pixels are not carried over. False before the
// swap leaves the old document in place, but false after it means the document was released while
// the caller's bitmap already has the new size.
bool TPictureDocument::ResizeBuffers(dib::Dib& display, int width, int height)
{
    if (!HasDocument() || &display != DisplayBitmap)
        return false;
    dib::Dib fresh;
    if (!fresh.Create(width, height, 24))
        return false;

    TakeDownViews();
    ContourImage.reset();
    // Moving into the caller's object keeps its address, so DisplayBitmap remains valid while its
    // pixels and sizes change.
    display = std::move(fresh);
    ReadSizes();
    if (!WorkBitmap->Create(width, height, 24) || !MakeMasks(width, height)) {
        // Memory ran out between the probe and now: leave no half document.
        ReleaseDocument();
        return false;
    }
    std::memcpy(WorkBitmap->Bits8(), display.Bits8(), display.ByteSize());
    DisplayDib = DisplayBitmap;
    WorkDib = WorkBitmap.get();
    GetDibInfo(WorkBitmap.get(), WorkDibSpec);
    DisplayBits = DisplayDibSpec.Bits;
    WorkBits = WorkDibSpec.Bits;

    CreateMglContexts();
    CreateIplHeaders();
    iplSet(LevelImage.get(), 0);
    iplSet(MaskImage.get(), 0);
    // The contour image is gone, so the flags that point into it go too.
    ResetContourState();
    SetChangedEmpty();
    Modified = true;
    return true;
}

// Drops the pointer to the display bitmap without freeing it, since the caller owns it; the work,
// level, mask, text and contour buffers are freed. The views go first because they point into
// those buffers.
void TPictureDocument::ReleaseDocument()
{
    TakeDownViews();
    ContourImage.reset();
    WorkBitmap.reset();
    LevelBitmap.reset();
    MaskBitmap.reset();
    TextBitmap.reset();
    DisplayDib = WorkDib = LevelDib = MaskDib = TextDib = nullptr;
    DisplayBits = WorkBits = LevelBits = MaskBits = nullptr;
    DisplayBitmap = nullptr;
    DetachPicture();
    DisplayDibSpec = WorkDibSpec = LevelDibSpec = MaskDibSpec = TextDibSpec = TDibSpec{};
    ResetContourState();
    SetChangedEmpty();
}

// Accepts the display as the current picture by copying it over the work copy. The comparison must
// come before the copy, which makes both equal, and is skipped once Modified is set.
void TPictureDocument::CommitImage()
{
    if (!WorkDib || !DisplayImage || !WorkImage)
        return;
    // Display and work copy share one layout; an operation that changed no
    // pixel leaves the picture unchanged.
    if (!Modified && std::memcmp(DisplayBitmap->Bits8(), WorkBitmap->Bits8(), WorkBitmap->ByteSize()) != 0)
        Modified = true;
    iplCopy(DisplayImage.get(), WorkImage.get());
}

void TPictureDocument::CommitImageOver(const uint8_t* before)
{
    CommitRows(before, 0, ImageHeight);
}

// Copies display rows to the work copy. The pointer is to the first row of the whole earlier
// picture, not to rowFrom, and must have the same stride; the end row is exclusive.
void TPictureDocument::CommitRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo)
{
    CopyRows(true, before, rowFrom, rowTo);
}

// The opposite direction, work copy to display. The earlier picture may be the display's own
// pixels, as they are compared before being overwritten.
void TPictureDocument::ShowRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo)
{
    CopyRows(false, before, rowFrom, rowTo);
}

// Only updates Modified, comparing display rows with the earlier picture and copying nothing.
void TPictureDocument::NoteChangedRows(const uint8_t* before, int32_t rowFrom, int32_t rowTo)
{
    if (Modified || !WorkLikeDisplay() || !before)
        return;
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, ImageHeight);
    if (rowFrom >= rowTo)
        return;
    const size_t offset = DisplayBitmap->Stride() * size_t(rowFrom);
    const size_t bytes = DisplayBitmap->Stride() * size_t(rowTo - rowFrom);
    if (std::memcmp(DisplayBitmap->Bits8() + offset, before + offset, bytes) != 0)
        Modified = true;
}

// Returns the work pixels only when size and stride equal the display's, so that one byte offset
// addresses the same row in both; otherwise null, on which the row methods do nothing.
uint8_t* TPictureDocument::WorkLikeDisplay()
{
    if (!WorkDib || !DisplayBitmap || !WorkBitmap->SameSize(*DisplayBitmap) ||
        WorkBitmap->Stride() != DisplayBitmap->Stride())
        return nullptr;
    return WorkBitmap->Bits8();
}

void TPictureDocument::CopyRows(bool toWork, const uint8_t* before, int32_t rowFrom, int32_t rowTo)
{
    if (!WorkLikeDisplay() || !before)
        return;
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, ImageHeight);
    if (rowFrom >= rowTo)
        return;
    // With a stride of 16, rows 2 to 5 start at byte 32 and cover 48 bytes, padding included.
    const size_t offset = WorkBitmap->Stride() * size_t(rowFrom);
    const size_t bytes = WorkBitmap->Stride() * size_t(rowTo - rowFrom);
    uint8_t* const shown = DisplayBitmap->Bits8() + offset;
    uint8_t* const work = WorkBitmap->Bits8() + offset;
    const uint8_t* from = toWork ? shown : work;
    // This has to precede the copy: when the earlier picture is the destination itself, copying
    // first would hide every change.
    if (!Modified && std::memcmp(from, before + offset, bytes) != 0)
        Modified = true;
    std::memcpy(toWork ? work : shown, from, bytes);
}

// Brings the views back in line after WorkBitmap has received another block of the same size. The
// header only needs new pointers and keeps its other settings, while the context is destroyed and
// created again over the new pixels.
void TPictureDocument::RelayWorkCopy()
{
    WorkDib = WorkBitmap.get();
    GetDibInfo(WorkBitmap.get(), WorkDibSpec);
    WorkBits = WorkDibSpec.Bits;
    if (WorkImage) {
        WorkImage->imageData = WorkDibSpec.Bits2;
        WorkImage->imageDataOrigin = WorkDibSpec.Bits2;
    }
    MGL_destroyDC(WorkDC);
    WorkDC = MGL_createCustomDC(ImageWidth, ImageHeight, 24, &MGL_PF_BGR24, RowStride24, WorkBits);
}

// Copies the work copy back over the display, undoing display changes that were not committed;
// Modified stays as it is.
void TPictureDocument::RestoreImage()
{
    if (DisplayDib && DisplayImage && WorkImage)
        iplCopy(WorkImage.get(), DisplayImage.get());
}

// The previous text bitmap goes first, so a failed creation leaves TextDib null rather than
// pointing to old text. Its size is independent of the picture's.
void TPictureDocument::CreateTextBitmap(int width, int height)
{
    if (TextDib) {
        TextBitmap.reset();
        TextDib = nullptr;
        TextDibSpec = TDibSpec{};
    }
    auto text = std::make_unique<dib::Dib>();
    if (!text->Create(width, height, 8))
        return;
    text->Palette().assign(GrayPalette, GrayPalette + 256);
    TextBitmap = std::move(text);
    TextDib = TextBitmap.get();
    GetDibInfo(TextBitmap.get(), TextDibSpec);
}

// Clears only the flags and limits; callers that drop a document free ContourImage themselves.
void TPictureDocument::ResetContourState()
{
    ContourOn = false;
    ContourReady = false;
    ContourHit = false;
    ContourThreshold = 255;
    ContourMax = 255;
}
