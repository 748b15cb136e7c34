/*
 * Keeps the pixel buffers of one open picture: the 24-bit display bitmap, which belongs to the
 * caller, a 24-bit work copy, two 8-bit layers and an optional 8-bit text bitmap. LayDocument
 * takes a picture on, ResizeBuffers changes its size in place and ReleaseDocument lets go of it.
 * CommitImage and RestoreImage copy the pixels between display and work. Raw pointers, specs and
 * strides are cached beside the bitmaps, so they must be refreshed whenever a bitmap is created
 * again, with the views taken down before and laid afterwards.
 */
#include "PictureDocument.h"

#include <cstring>

TPictureDocument::TPictureDocument()
{
    for (int i = 0; i < 256; ++i)
        GrayPalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

TPictureDocument::~TPictureDocument()
{
    ReleaseDocument();
}

// Gives the bytes that fill a row up to a multiple of four. A 24-bit row 5 pixels wide has 15
// bytes and gets 1; at 4 pixels it has 12, where the outer % 4 turns 4 into 0. Depths other than
// 24 count as one byte a pixel.
int TPictureDocument::DibRowPadding(TDibSpec spec)
{
    const int n = spec.BitCount == 24 ? spec.Width * 3 : spec.Width;
    return (4 - n % 4) % 4;
}

// Spec only borrows the pixel memory, so it goes stale when the bitmap is created again or freed.
// A null or empty bitmap gives a zeroed spec.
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

// For a width of 5 this gives MaxX 4, RowPad24 1 and RowStride24 16. An empty display gives sizes
// of 0 and limits of -1.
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

// An inverted range, from the far edge back to 0, stands for no change. It is built from the image
// size, so ReadSizes has to run first.
void TPictureDocument::SetChangedEmpty()
{
    ChangedRowFrom = ImageHeight;
    ChangedRowTo = 0;
    ChangedColFrom = ImageWidth;
    ChangedColTo = 0;
}

void TPictureDocument::TakeDownViews()
{
    Views.Release();
}

// Creates both layers again, reusing the Dib objects if they exist. RowStride8 is taken from
// ImageWidth, so ReadSizes must already have seen the same width. A failure can leave one layer
// renewed and the cached pointers old, which is why ResizeBuffers then releases everything.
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

    // Only the address is kept, so the caller's bitmap must outlive its use here.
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

    Views.Lay(*DisplayBitmap, *WorkBitmap, *LevelBitmap, *MaskBitmap);
    std::memcpy(WorkBits, DisplayBits, DisplayBitmap->ByteSize());
    // Masks come zero-filled from MakeMasks.
    ResetContourState();
    SetChangedEmpty();
    return true;
}

// Accepts only the bitmap already laid. Its old pixels are not scaled or kept: display takes over
// the new buffer at the same address, and work is made equal to it.
bool TPictureDocument::ResizeBuffers(dib::Dib& display, int width, int height)
{
    if (!HasDocument() || &display != DisplayBitmap)
        return false;
    dib::Dib fresh;
    if (!fresh.Create(width, height, 24))
        return false;

    TakeDownViews();
    ContourImage.reset();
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

    Views.Lay(*DisplayBitmap, *WorkBitmap, *LevelBitmap, *MaskBitmap);
    // The contour image is gone, so the flags that point into it go too.
    ResetContourState();
    SetChangedEmpty();
    return true;
}

// Views go before the bitmaps they were laid on. The text bitmap goes as well, which LayDocument
// leaves in place.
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
    DisplayDibSpec = WorkDibSpec = LevelDibSpec = MaskDibSpec = TextDibSpec = TDibSpec{};
    ImageWidth = ImageHeight = 0;
    MaxX = MaxY = -1;
    RowPad24 = RowStride24 = RowPad8 = RowStride8 = 0;
    ResetContourState();
    SetChangedEmpty();
}

void TPictureDocument::CommitImage()
{
    if (!WorkDib || !DisplayDib)
        return;
    std::memcpy(WorkBits, DisplayBits, DisplayBitmap->ByteSize());
}

void TPictureDocument::RestoreImage()
{
    if (!DisplayDib || !WorkDib)
        return;
    std::memcpy(DisplayBits, WorkBits, DisplayBitmap->ByteSize());
}

// The old text bitmap is dropped first, so after a failed Create TextDib is null; that is the sign
// of failure, as nothing is returned.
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

void TPictureDocument::ResetContourState()
{
    ContourOn = false;
    ContourReady = false;
    ContourHit = false;
    ContourThreshold = 255;
    ContourMax = 255;
}
