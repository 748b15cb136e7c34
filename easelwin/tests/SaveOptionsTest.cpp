// What a file said about itself when it was opened (a grey JPEG's colour
// space, a PNG's interlace) stays with that file: later saves use the
// person's format options, and so do the settings written at close.
#include "FormFixture.h"

#include "Ieutils.h"

#include <QFile>
#include <cstring>

namespace {

using namespace imageio;

// A small picture in colour: red on the left half, blue on the right.
dib::Dib RedAndBlue()
{
    dib::Dib d;
    d.Create(16, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = d.Row(y) + x * 3;
            p[0] = x < 8 ? 0 : 255;
            p[2] = x < 8 ? 255 : 0;
            p[1] = 0;
        }
    return d;
}

// Writes `picture` with our own coder and parameters changed by `options`.
void Write(const QString& name, dib::Dib picture, void (*options)(TIOParamsVals&))
{
    TImageIO io;
    options(io.Params);
    io.SetAttachedBitmap(&picture);
    io.SaveToFile(QFile::encodeName(name).toStdString());
    ASSERT_FALSE(io.Aborting) << io.LastError;
}

TEST_F(FormTest, FormatsReadFromAnOpenedFileDoNotBecomeTheNextSavesOptions)
{
    QTemporaryDir dir;
    struct Case {
        const char* opened;
        void (*openedOptions)(TIOParamsVals&);
        const char* saved;
        // The saved file, read back, still has what the person chose.
        void (*check)(const TIOParamsVals& read, const dib::Dib& picture);
    };
    const Case cases[] = {
        {"grey.jpg", [](TIOParamsVals& p) { p.JPEG_ColorSpace = ioJPEG_GRAYLEV; }, "colour.jpg",
         [](const TIOParamsVals& read, const dib::Dib& picture) {
             EXPECT_NE(read.JPEG_ColorSpace, ioJPEG_GRAYLEV);
             const uint8_t* red = picture.Row(4) + 2 * 3;
             EXPECT_GT(int(red[2]), int(red[1]) + 100) << "red stays red";
         }},
        {"interlaced.png", [](TIOParamsVals& p) { p.PNG_Interlaced = true; }, "plain.png",
         [](const TIOParamsVals& read, const dib::Dib&) { EXPECT_FALSE(read.PNG_Interlaced); }},
        {"bilevel.bmp",
         [](TIOParamsVals& p) {
             p.BitsPerSample = 1;
             p.SamplesPerPixel = 1;
         },
         "colour.bmp",
         [](const TIOParamsVals& read, const dib::Dib& picture) {
             EXPECT_EQ(read.BitsPerSample * read.SamplesPerPixel, 24);
             EXPECT_EQ(picture.Row(4)[12 * 3], 255) << "blue stays blue";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        const QString opened = dir.filePath(c.opened), saved = dir.filePath(c.saved);
        Write(opened, RedAndBlue(), c.openedOptions);
        ASSERT_TRUE(form->OpenNamedFile(opened));
        // A colour picture to save.
        const dib::Dib colour = RedAndBlue();
        for (int y = 0; y < 8; ++y)
            std::memcpy(form->WorkBitmap->Row(y), colour.Row(y), 16 * 3);
        form->RestoreImage();
        ASSERT_TRUE(form->SaveImageFile(saved, true));

        TImageIO back;
        dib::Dib read;
        back.SetAttachedBitmap(&read);
        back.LoadFromFile(QFile::encodeName(saved).toStdString());
        ASSERT_FALSE(back.Aborting) << back.LastError;
        dib::Dib full;
        ASSERT_TRUE(read.Bits() == 24 || IECopyTo24(read, full));
        c.check(back.Params, read.Bits() == 24 ? read : full);
    }

    // The settings keep the person's choice, not the last file's.
    form->close();
    QFile ini(config.path() + "/Software/Quillomat_24.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("JPEG_ColorSpace=1"));
    EXPECT_TRUE(text.contains("PNG_Interlaced=0"));
}

} // namespace
