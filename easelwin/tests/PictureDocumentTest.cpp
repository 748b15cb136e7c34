// The picture document: buffer sizes, headers and contexts over the same
// memory, rebuild, resize, commit/restore and release.
#include "PictureDocument.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// EXPECT is used here because gtest's ASSERT macros need a function returning void.
dib::Dib Picture24(int w, int h)
{
    dib::Dib d;
    EXPECT_TRUE(d.Create(w, h, 24));
    return d;
}

// Every view row gets its own colour, so a flipped row shows at once.
void PaintRows(dib::Dib& d)
{
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            // At x = 1, y = 2 the bytes are 15, 5 and 3. The first byte depends on the row alone,
            // which is what gives a flip away.
            uint8_t* p = d.ViewRow(y) + size_t(x) * 3;
            p[0] = uint8_t(y * 7 + 1);
            p[1] = uint8_t(x * 3 + 2);
            p[2] = uint8_t(x + y);
        }
}

bool SameBytes(const dib::Dib& a, const dib::Dib& b)
{
    // The sizes are compared first, so memcmp cannot run past the shorter buffer. Width and height
    // are not compared as such.
    return a.ByteSize() == b.ByteSize() && std::memcmp(a.Bits8(), b.Bits8(), a.ByteSize()) == 0;
}

} // namespace

TEST(PictureDocument, RowLayoutForAwkwardWidths)
{
    struct Case {
        int width;
        int pad24, stride24, pad8, stride8;
    };
    // Rows are padded to a multiple of four bytes. Width 5 needs 15 bytes at 24 bits, so 1 is
    // added to make 16; at 8 bits it needs 5, so 3 are added to make 8. Width 4 is the case with
    // no padding in either.
    const Case cases[] = {
        {1, 1, 4, 3, 4},
        {2, 2, 8, 2, 4},
        {3, 3, 12, 1, 4},
        {4, 0, 12, 0, 4},
        {5, 1, 16, 3, 8},
        {7, 3, 24, 1, 8},
    };
    for (const Case& c : cases) {
        // The width is added to any failure message from this pass of the loop.
        SCOPED_TRACE(c.width);
        dib::Dib display = Picture24(c.width, 3);
        TPictureDocument doc;
        // An ASSERT, because the checks below follow pointers that only a laid document has.
        ASSERT_TRUE(doc.LayDocument(display));
        EXPECT_EQ(doc.RowPad24, c.pad24);
        EXPECT_EQ(doc.RowStride24, c.stride24);
        EXPECT_EQ(doc.RowPad8, c.pad8);
        EXPECT_EQ(doc.RowStride8, c.stride8);
        EXPECT_EQ(doc.MaxX, c.width - 1);
        EXPECT_EQ(doc.MaxY, 2);
        // Every view of a buffer agrees with its stored rows.
        EXPECT_EQ(size_t(doc.RowStride24), display.Stride());
        EXPECT_EQ(size_t(doc.RowStride8), doc.LevelBitmap->Stride());
        EXPECT_EQ(doc.DisplayImage->widthStep, doc.RowStride24);
        EXPECT_EQ(doc.MaskImage->widthStep, doc.RowStride8);
        EXPECT_EQ(doc.WorkDC->bytesPerLine(), doc.RowStride24);
        EXPECT_EQ(doc.LevelDC->bytesPerLine(), doc.RowStride8);
    }
}

TEST(PictureDocument, HeadersAndContextsLieOverTheBuffers)
{
    dib::Dib display = Picture24(5, 4);
    PaintRows(display);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));

    EXPECT_EQ(doc.DisplayBitmap, &display);
    EXPECT_EQ(doc.DisplayBits, display.Bits8());
    EXPECT_EQ(doc.DisplayImage->imageData, doc.DisplayBits);
    EXPECT_EQ(doc.WorkImage->imageData, doc.WorkBits);
    EXPECT_EQ(doc.LevelImage->imageData, doc.LevelBits);
    EXPECT_EQ(doc.MaskImage->imageData, doc.MaskBits);
    EXPECT_EQ(doc.DisplayImage->imageDataOrigin, doc.DisplayBits);
    // The header borrows the picture's memory: it points at the bits and holds no pixels of its
    // own.
    EXPECT_TRUE(doc.DisplayImage->ownData.empty());
    EXPECT_EQ(doc.DisplayDC->surface(), doc.DisplayBits);
    EXPECT_EQ(doc.WorkDC->surface(), doc.WorkBits);
    EXPECT_EQ(doc.LevelDC->surface(), doc.LevelBits);
    EXPECT_EQ(doc.MaskDC->surface(), doc.MaskBits);
    for (IplImage* h : {doc.DisplayImage.get(), doc.WorkImage.get(), doc.LevelImage.get(), doc.MaskImage.get()})
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(h->BorderMode[side], IPL_BORDER_CONSTANT);
            EXPECT_EQ(h->BorderConst[side], 0);
        }
    EXPECT_EQ(doc.LevelBitmap->Palette()[200], (dib::RGBQuad{200, 200, 200, 0}));

    // View row y is memory row MaxY - y, in the header as in the work copy.
    EXPECT_TRUE(SameBytes(*doc.WorkBitmap, display));
    for (int y = 0; y <= doc.MaxY; ++y) {
        uint8_t px[3];
        // The header is read by memory row, so with four rows view row 0 is read at memory row 3.
        // The values expected are those PaintRows wrote for x = 2.
        iplGetPixel(doc.WorkImage.get(), 2, doc.MaxY - y, px);
        EXPECT_EQ(px[0], uint8_t(y * 7 + 1));
        EXPECT_EQ(px[1], uint8_t(2 * 3 + 2));
        EXPECT_EQ(px[2], uint8_t(2 + y));
    }
    // A context draws into the same bytes.
    MGLDC* old = MGL_makeCurrentDC(doc.MaskDC.get());
    MGL_setColorCI(77);
    MGL_pixelCoord(3, 1);
    // The earlier context is made current again, so the library is not left pointing at one that
    // goes away with doc.
    MGL_makeCurrentDC(old);
    // Column 3 of memory row 1 is byte 8 + 3 = 11 with a stride of 8. The context counts rows as
    // they lie in memory, without a flip.
    EXPECT_EQ(doc.MaskBits[1 * doc.RowStride8 + 3], 77);

    // Masks start clear, the changed area empty.
    EXPECT_EQ(doc.LevelBits[0], 0);
    // An empty area is held with its start past its end: the start is the full height or width,
    // here 4 and 5, and the end is 0.
    EXPECT_EQ(doc.ChangedRowFrom, 4);
    EXPECT_EQ(doc.ChangedRowTo, 0);
    EXPECT_EQ(doc.ChangedColFrom, 5);
    EXPECT_EQ(doc.ChangedColTo, 0);
}

TEST(PictureDocument, LargePicture)
{
    dib::Dib display = Picture24(4001, 3001);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));
    // 4001 pixels take 12003 bytes, padded to 12004; in the 8-bit pictures 4001 is padded to 4004.
    EXPECT_EQ(doc.RowStride24, 12004);
    EXPECT_EQ(doc.RowStride8, 4004);
    // This is the last colour byte of the last memory row, just before the single padding byte.
    // Finding it in the work copy shows that the commit reaches the very end of a big picture.
    doc.DisplayBits[size_t(doc.MaxY) * doc.RowStride24 + size_t(doc.MaxX) * 3 + 2] = 9;
    doc.CommitImage();
    EXPECT_EQ(doc.WorkBits[size_t(doc.MaxY) * doc.RowStride24 + size_t(doc.MaxX) * 3 + 2], 9);
}

TEST(PictureDocument, RefusesAnythingButTwentyFourBits)
{
    dib::Dib display = Picture24(6, 6);
    PaintRows(display);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));
    uint8_t* bits = doc.DisplayBits;

    // 32 bits is refused as well, although such a picture also holds colour.
    for (int bits8 : {1, 8, 32}) {
        dib::Dib other;
        ASSERT_TRUE(other.Create(3, 3, bits8));
        EXPECT_FALSE(doc.LayDocument(other));
    }
    // Create was not called on this one, so it has no pixels at all.
    dib::Dib empty;
    EXPECT_FALSE(doc.LayDocument(empty));
    // The open document is untouched.
    EXPECT_EQ(doc.DisplayBitmap, &display);
    EXPECT_EQ(doc.DisplayBits, bits);
    EXPECT_EQ(doc.ImageWidth, 6);
    EXPECT_EQ(doc.DisplayImage->imageData, bits);
}

TEST(PictureDocument, RebuildReplacesEverythingAndForgetsTheContour)
{
    dib::Dib first = Picture24(8, 8);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(first));
    // A contour, its flags, a text bitmap and a changed row are set by hand, so that the rebuild
    // has something to clear or to keep.
    doc.ContourImage = TPictureDocument::CreateGrayHeader(8, 8);
    iplAllocateImage(doc.ContourImage.get(), 1, 255);
    doc.ContourOn = doc.ContourReady = doc.ContourHit = true;
    doc.ContourThreshold = 3;
    doc.CreateTextBitmap(10, 2);
    doc.ChangedRowFrom = 1;

    // The new picture is narrower but taller, so a width or height left over from the first would
    // show.
    dib::Dib second = Picture24(3, 9);
    PaintRows(second);
    ASSERT_TRUE(doc.LayDocument(second));
    EXPECT_EQ(doc.ImageWidth, 3);
    EXPECT_EQ(doc.ImageHeight, 9);
    EXPECT_EQ(doc.DisplayBits, second.Bits8());
    EXPECT_EQ(doc.DisplayImage->width, 3);
    EXPECT_EQ(doc.DisplayImage->imageData, second.Bits8());
    EXPECT_EQ(doc.LevelImage->height, 9);
    EXPECT_EQ(doc.MaskDC->width(), 3);
    EXPECT_TRUE(SameBytes(*doc.WorkBitmap, second));
    EXPECT_EQ(doc.ContourImage, nullptr);
    EXPECT_FALSE(doc.ContourOn || doc.ContourReady || doc.ContourHit);
    // The threshold goes back to 255 from the 3 set above.
    EXPECT_EQ(doc.ContourThreshold, 255);
    // The start row is the new height, 9, which is the empty state for the new size and not for
    // the old one.
    EXPECT_EQ(doc.ChangedRowFrom, 9);
    // The text tool's bitmap outlives a rebuild.
    ASSERT_NE(doc.TextDib, nullptr);
    EXPECT_EQ(doc.TextDibSpec.Width, 10);
}

TEST(PictureDocument, ResizeBlanksBuffersAndResetsContourFlags)
{
    dib::Dib display = Picture24(10, 10);
    PaintRows(display);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));
    // Both masks are filled with non-zero bytes first, so the zeros found later can only come from
    // the resize.
    std::memset(doc.MaskBits, 200, doc.MaskBitmap->ByteSize());
    std::memset(doc.LevelBits, 100, doc.LevelBitmap->ByteSize());
    doc.ContourImage = TPictureDocument::CreateGrayHeader(10, 10);
    iplAllocateImage(doc.ContourImage.get(), 1, 255);
    doc.ContourOn = doc.ContourReady = true;
    // The changed area now spans all ten rows and must be emptied again.
    doc.ChangedRowFrom = 0;
    doc.ChangedRowTo = 10;

    ASSERT_TRUE(doc.ResizeBuffers(display, 7, 5));
    EXPECT_EQ(doc.DisplayBitmap, &display); // the same object, new memory
    EXPECT_EQ(display.Width(), 7);
    EXPECT_EQ(doc.ImageWidth, 7);
    EXPECT_EQ(doc.MaxY, 4);
    // 7 pixels take 21 bytes, padded by 3 to 24. A mask row of 7 is padded to 8.
    EXPECT_EQ(doc.RowPad24, 3);
    EXPECT_EQ(doc.RowStride8, 8);
    EXPECT_EQ(doc.DisplayImage->imageData, display.Bits8());
    EXPECT_EQ(doc.LevelImage->width, 7);
    EXPECT_EQ(doc.WorkDC->surface(), doc.WorkBits);
    // One size serves both masks, as they have the same width, height and depth. ASSERT ends the
    // test at the first wrong byte instead of reporting each one.
    for (size_t i = 0; i < doc.MaskBitmap->ByteSize(); ++i) {
        ASSERT_EQ(doc.MaskBits[i], 0);
        ASSERT_EQ(doc.LevelBits[i], 0);
    }
    EXPECT_TRUE(SameBytes(*doc.WorkBitmap, display));
    EXPECT_EQ(doc.ContourImage, nullptr);
    EXPECT_FALSE(doc.ContourOn);
    EXPECT_FALSE(doc.ContourReady);
    EXPECT_GT(doc.ChangedRowFrom, doc.ChangedRowTo);
    EXPECT_GT(doc.ChangedColFrom, doc.ChangedColTo);

    EXPECT_FALSE(doc.ResizeBuffers(display, 0, 5));
    EXPECT_EQ(doc.ImageWidth, 7); // an impossible size changes nothing
}

TEST(PictureDocument, CommitAndRestore)
{
    dib::Dib display = Picture24(6, 4);
    PaintRows(display);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));
    // The check below needs this copy to have pixels of its own; if it shared memory with display,
    // the two would agree whatever restore did.
    dib::Dib original = display;

    // An uncommitted change is dropped by restore.
    display.ViewRow(1)[3] = 250;
    // The edit was written straight into the display's bytes, behind the document's back. Restore
    // copies the work picture over it, so 250 gives way to the painted 8.
    doc.RestoreImage();
    EXPECT_TRUE(SameBytes(display, original));

    // A committed change survives a later restore.
    display.ViewRow(2)[0] = 99;
    doc.CommitImage();
    // 99 is in the work copy by now and 1 is not, so restore must bring back 99.
    display.ViewRow(2)[0] = 1;
    doc.RestoreImage();
    EXPECT_EQ(display.ViewRow(2)[0], 99);
    EXPECT_TRUE(SameBytes(display, *doc.WorkBitmap));
}

TEST(PictureDocument, ReleaseLeavesNothingBehind)
{
    dib::Dib display = Picture24(12, 3);
    TPictureDocument doc;
    ASSERT_TRUE(doc.LayDocument(display));
    // The contour and text bitmaps are added because laying a document does not make them, yet
    // release must drop them too.
    doc.ContourImage = TPictureDocument::CreateGrayHeader(12, 3);
    iplAllocateImage(doc.ContourImage.get(), 0, 0);
    doc.CreateTextBitmap(4, 4);
    doc.ReleaseDocument();
    EXPECT_FALSE(doc.HasDocument());
    EXPECT_EQ(doc.WorkDib, nullptr);
    EXPECT_EQ(doc.TextDib, nullptr);
    EXPECT_EQ(doc.DisplayImage, nullptr);
    EXPECT_EQ(doc.MaskImage, nullptr);
    EXPECT_EQ(doc.LevelDC, nullptr);
    EXPECT_EQ(doc.ContourImage, nullptr);
    EXPECT_EQ(doc.WorkBitmap, nullptr);
    // Commands on no document do nothing.
    doc.CommitImage();
    doc.RestoreImage();
    // The view's picture is not the document's to free.
    EXPECT_EQ(display.Width(), 12);
    // And a new document can be laid afterwards.
    EXPECT_TRUE(doc.LayDocument(display));
}

TEST(PictureDocument, RowPaddingAndDescription)
{
    TDibSpec spec;
    spec.BitCount = 24;
    spec.Width = 5;
    // Only the depth and width are set, which is enough to work out the padding: 15 bytes need 1
    // more, and 5 bytes need 3.
    EXPECT_EQ(TPictureDocument::DibRowPadding(spec), 1);
    spec.BitCount = 8;
    EXPECT_EQ(TPictureDocument::DibRowPadding(spec), 3);
    dib::Dib d = Picture24(2, 2);
    // The same spec is reused, so the depth of 8 left from above must be overwritten with 24.
    TPictureDocument::GetDibInfo(&d, spec);
    EXPECT_EQ(spec.BitCount, 24u);
    EXPECT_EQ(spec.Is24, 1u);
    EXPECT_EQ(spec.Bits, d.Bits8());
    EXPECT_EQ(spec.Bits2, d.Bits8());
    auto f = TPictureDocument::CreateFloatHeader(4, 3, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->depth, IPL_DEPTH_32F);
    // A header is made without pixels; its data pointer stays null until an image is allocated for
    // it.
    EXPECT_EQ(f->imageData, nullptr);
}
