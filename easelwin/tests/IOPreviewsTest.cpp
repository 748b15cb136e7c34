// The format-parameter dialog: edits reach Params only through OK, the
// preview follows the edited parameters, and DoPreviews' guards.
#include "IOPreviews1.h"
#include "Iecoders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

// A picture with detail, so that JPEG quality shows in the file size.
dib::Dib Detailed(int w, int h)
{
    dib::Dib d;
    EXPECT_TRUE(d.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.ViewRow(y) + size_t(x) * 3;
            p[0] = uint8_t(x * 5 + y * 3);
            p[1] = uint8_t((x * y) ^ (x + 17 * y));
            // Squares of 4 x 4 pixels alternate between 230 and 20: x = 4, y = 0 gives 1 + 0, odd,
            // so 230; x = 4, y = 4 gives 2, even, so 20. The hard edges cost JPEG many bytes at
            // high quality.
            p[2] = uint8_t(((x / 4 + y / 4) & 1) ? 230 : 20);
        }
    return d;
}

TEST(IOPreviews, OkWritesEditedFieldsBackCancelKeepsParams)
{
    IEInstallCoders();
    TIOParamsVals params;
    params.FileType = ioJPEG;
    params.JPEG_Quality = 50;
    params.PNG_Compression = 5;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    {
        TIOPrevForm form(params, Detailed(32, 24), false);
        ASSERT_TRUE(form.SetPreviewParams(PreviewPage(ppJPEG) | PreviewPage(ppPNG)));
        EXPECT_EQ(form.CurrentFormat(), ioJPEG);
        EXPECT_EQ(form.Pages->count(), 2);
        form.JpegQuality->setValue(90);
        form.JpegProgressive->setChecked(true);
        // No modal loop runs here; reject() and accept() are called directly on a form that was
        // never shown. The checks come after the scope closes, so they also cover the form's
        // destruction.
        form.reject();
    }
    EXPECT_EQ(params.JPEG_Quality, 50);
    EXPECT_FALSE(params.JPEG_Progressive);
    {
        TIOPrevForm form(params, Detailed(32, 24), false);
        ASSERT_TRUE(form.SetPreviewParams(PreviewPage(ppJPEG) | PreviewPage(ppPNG)));
        form.JpegQuality->setValue(90);
        form.JpegProgressive->setChecked(true);
        form.JpegDCTMethod->setCurrentIndex(ioJPEG_FLOAT);
        // Leaving the JPEG page before OK shows that edits on a page no longer on show are still
        // written back.
        ASSERT_TRUE(form.SelectFormat(ioPNG));
        form.PngCompression->setValue(9);
        form.PngFilter->setCurrentIndex(ioPNG_FILTER_PAETH);
        // Looked up by the item's data, so the test does not depend on the order of the depths in
        // the list.
        form.PngBits->setCurrentIndex(form.PngBits->findData(8));
        form.accept();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(params.JPEG_Quality, 90);
    EXPECT_TRUE(params.JPEG_Progressive);
    EXPECT_EQ(params.JPEG_DCTMethod, ioJPEG_FLOAT);
    EXPECT_EQ(params.PNG_Compression, 9);
    EXPECT_EQ(params.PNG_Filter, ioPNG_FILTER_PAETH);
    // The depth comes from the page on show.
    EXPECT_EQ(params.BitsPerSample, 8);
    // Only this value can show the depth change: BitsPerSample was 8 from the start, while
    // SamplesPerPixel drops from 3 to 1 for the 8-bit PNG choice.
    EXPECT_EQ(params.SamplesPerPixel, 1);
    // PNG was the page on show at OK, yet the file type stays as the caller set it.
    EXPECT_EQ(params.FileType, ioJPEG);
}

TEST(IOPreviews, PageSets)
{
    TIOParamsVals params;
    params.FileType = ioTGA;
    struct Case { TPreviewParamsSet pages; int count; int first; };
    // The page of FileType opens first if it is in the set, as TGA does among all seven. The last
    // set has no TGA page, so the form falls back to GIF.
    const Case cases[] = {
        {PreviewPage(ppALL), 7, ioTGA},
        {PreviewPage(ppAUTO), 1, ioTGA},
        {PreviewPage(ppGIF) | PreviewPage(ppBMP), 2, ioGIF},
    };
    for (const Case& c : cases) {
        TIOPrevForm form(params, Detailed(8, 8), true);
        ASSERT_TRUE(form.SetPreviewParams(c.pages));
        EXPECT_EQ(form.Pages->count(), c.count);
        EXPECT_EQ(form.CurrentFormat(), c.first);
    }
    params.FileType = ioWMF; // no page of its own
    TIOPrevForm form(params, Detailed(8, 8), true);
    EXPECT_FALSE(form.SetPreviewParams(PreviewPage(ppAUTO)));
}

TEST(IOPreviews, PreviewFollowsJpegQualityAndEveryFormatRoundTrips)
{
    IEInstallCoders();
    TIOParamsVals params;
    params.FileType = ioJPEG;
    TIOPrevForm form(params, Detailed(64, 48), false);
    ASSERT_TRUE(form.SetPreviewParams(PreviewPage(ppALL)));
    // The size is read straight after setValue, with no event loop in between, so the preview must
    // be encoded within the change itself.
    form.JpegQuality->setValue(10);
    const int64_t low = form.PreviewBytes();
    form.JpegQuality->setValue(95);
    const int64_t high = form.PreviewBytes();
    EXPECT_GT(low, 0);
    EXPECT_GT(high, low + 200);
    EXPECT_EQ(form.PreviewBitmap().Width(), 64);

    // A locked preview waits for an explicit refresh.
    form.LockPreview->setChecked(true);
    form.JpegQuality->setValue(10);
    EXPECT_EQ(form.PreviewBytes(), high);
    form.RefreshPreview();
    // Exact equality holds because the same picture and quality encode to the same number of
    // bytes.
    EXPECT_EQ(form.PreviewBytes(), low);

    // The preview is still locked, so each format needs its own refresh; otherwise the checks
    // would read the result of an earlier one. JPEG, the seventh page, was covered above.
    for (int format : {ioTIFF, ioGIF, ioBMP, ioPCX, ioPNG, ioTGA}) {
        ASSERT_TRUE(form.SelectFormat(format));
        form.RefreshPreview();
        EXPECT_GT(form.PreviewBytes(), 0) << format;
        EXPECT_EQ(form.PreviewBitmap().Width(), 64) << format;
        EXPECT_EQ(form.PreviewBitmap().Height(), 48) << format;
    }
}

TEST(IOPreviews, DoPreviews)
{
    IEInstallCoders();
    InstallPreviewForm();
    TImageIO io;
    EXPECT_FALSE(io.DoPreviews(PreviewPage(ppALL))); // nothing attached

    dib::Dib picture;
    ASSERT_TRUE(picture.Create(16, 16, 8));
    // Every index maps to the same colour, so the pixel values do not matter here.
    picture.Palette().assign(256, dib::RGBQuad{10, 20, 30, 0});
    io.SetAttachedBitmap(&picture);
    io.Params.FileType = ioJPEG;
    io.Params.JPEG_Quality = 40;
    int updates = 0;
    io.OnBitmapModified = [&updates] { ++updates; };

    int fired = 0;
    io.OnIOPreview = [&fired](TImageIO&, TIEPreviewForm& form) {
        ++fired;
        auto* dialog = dynamic_cast<TIOPrevForm*>(&form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        dialog->JpegQuality->setValue(77);
        // The zero timer fires only once the dialog's modal loop runs. Calling accept() here
        // directly would come before exec(), which would then show the dialog and wait for an
        // answer.
        QTimer::singleShot(0, dialog, &TIOPrevForm::accept);
    };
    EXPECT_TRUE(io.DoPreviews(PreviewPage(ppAUTO)));
    EXPECT_EQ(io.Params.JPEG_Quality, 77);
    EXPECT_EQ(picture.Bits(), 24); // made 24-bit for the dialog
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(updates, 1);

    io.OnIOPreview = [](TImageIO&, TIEPreviewForm& form) {
        auto* dialog = dynamic_cast<TIOPrevForm*>(&form);
        dialog->JpegQuality->setValue(5);
        QTimer::singleShot(0, dialog, &TIOPrevForm::reject);
    };
    EXPECT_FALSE(io.DoPreviews(PreviewPage(ppAUTO)));
    // 77 is the value kept by the earlier OK; the 5 set in this hook is dropped with the cancel.
    EXPECT_EQ(io.Params.JPEG_Quality, 77);
    // The modified event comes after a cancel too, and although the picture was already 24-bit
    // this time.
    EXPECT_EQ(updates, 2);

    // The bitmap is still attached, so this refusal comes from the missing factory alone.
    gIEPreviewFormFactory = nullptr;
    EXPECT_FALSE(io.DoPreviews(PreviewPage(ppALL)));
    // The factory is a global, so it is put back for whatever runs later in the same process.
    InstallPreviewForm();
}

} // namespace
