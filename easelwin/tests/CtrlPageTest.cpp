// The Ctrl page through the main form: the marquee and a dragged copy with
// the mouse, clipboard copy and "Paste new", the whole-picture buttons with
// their dialogs (scripted), the size caps, and undo after each.
#include "CanvasMouse.h"
#include "CtrlPage.h"
#include "EnlargeForm1.h"
#include "FormFixture.h"
#include "ResizeForm1.h"
#include "RotateForm1.h"
#include "TileForm1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Runs `answer` on the dialog once it is shown modally.
template <class D>
void Answer(D* dialog, std::function<void(D&)> answer, int triesLeft = 200)
{
    // The check runs on a timer because the dialog blocks its opener; the timer fires inside the
    // dialog's own event loop. So Answer has to be called before the button that opens the dialog.
    // While the dialog isn't up it looks again every 5 ms, 201 times at most, or for about one
    // second, and then gives up.
    QTimer::singleShot(5, [dialog, answer, triesLeft] {
        if (QApplication::activeModalWidget() != dialog) {
            if (triesLeft > 0)
                Answer(dialog, answer, triesLeft - 1);
            return;
        }
        answer(*dialog);
    });
}

class CtrlPageTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        dib::Dib picture;
        ASSERT_TRUE(picture.Create(40, 30, 24));
        // Each pixel tells where it came from: blue is 5 * x and green 7 * y. The largest values,
        // 5 * 39 = 195 and 7 * 29 = 203, fit in a byte, so no column or row repeats.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                uint8_t* p = picture.ViewRow(y) + size_t(x) * 3;
                p[0] = uint8_t(5 * x), p[1] = uint8_t(7 * y), p[2] = 100;
            }
        ASSERT_TRUE(form->OpenDecodedPicture(std::move(picture)));
        form->NoteTool->setCurrentIndex(3);
        ASSERT_EQ(form->ActionKind, 2);
        page = dynamic_cast<TCtrlPage*>(form->PageOfKind(2));
        ASSERT_NE(page, nullptr);
    }
    void Tool(int tag) { page->ToolButtons[size_t(tag - 1)]->click(); }
    void Press(const char* name) { Control<QPushButton>(name)->click(); }
    const uint8_t* Kept(int x, int y) const { return form->WorkBitmap->ViewRow(y) + size_t(x) * 3; }
    // x and y are the pixel's place in the picture made by SetUp, not the place p points to now.
    bool Was(const uint8_t* p, int x, int y) const { return p[0] == 5 * x && p[1] == 7 * y && p[2] == 100; }

    TCtrlPage* page = nullptr;
};

TEST_F(CtrlPageTest, MarqueeThenCloneDragCopiesThePieceAndUndoTakesItBack)
{
    const std::vector<uint8_t> before = Work();
    Tool(2);
    CanvasMouse{*form}.Drag({{4, 4}, {8, 6}, {10, 9}});
    EXPECT_EQ(form->Paint1->property("Tag").toInt(), 1);
    EXPECT_EQ(form->Paint1->CurrentRubberBand().kind, TImageView::RubberKind::Rectangle);
    // The end of the selection is exclusive: from (4, 4) to (10, 9) it covers 10 - 4 = 6 columns
    // and 9 - 4 = 5 rows.
    EXPECT_EQ(form->ChangedColTo - form->ChangedColFrom, 6);
    EXPECT_EQ(form->ChangedRowTo - form->ChangedRowFrom, 5);
    Tool(3);
    CanvasMouse{*form}.Drag({{5, 5}, {15, 10}, {25, 15}});
    EXPECT_TRUE(Was(Kept(24, 14), 4, 4)); // the piece's corner, 20 right and 10 down
    EXPECT_TRUE(Was(Kept(4, 4), 4, 4));   // the original stays
    EXPECT_NE(Work(), before);
    form->Undo();
    EXPECT_EQ(Work(), before);
}

TEST_F(CtrlPageTest, CopyToTheClipboardAndPasteAsANewPicture)
{
    Tool(2);
    CanvasMouse{*form}.Drag({{10, 5}, {22, 13}});
    Press("Mov_btn10"); // Copy
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(12, 8));
    // qRgb takes red first, while the picture's bytes start with blue, hence the 100 in front.
    EXPECT_EQ(copied.pixel(0, 0), qRgb(100, 7 * 5, 5 * 10));
    BoxSeen seen;
    AnswerNextBox(seen, true);
    Press("Mov_btn14"); // Paste new
    EXPECT_EQ(seen.caption, "Paste as new image...");
    EXPECT_EQ(form->ImageWidth, 12);
    EXPECT_EQ(form->ImageHeight, 8);
    EXPECT_TRUE(Was(Kept(0, 0), 10, 5));
    EXPECT_EQ(form->FileName, "temp_picture.bmp");
    form->Undo(); // the picture it replaced comes back
    EXPECT_EQ(form->ImageWidth, 40);
    EXPECT_TRUE(Was(Kept(39, 29), 39, 29));

    // A picture from elsewhere pastes where the person clicks.
    QImage other(4, 2, QImage::Format_RGB32);
    other.fill(qRgb(1, 2, 3));
    QGuiApplication::clipboard()->setImage(other);
    Tool(6);
    CanvasMouse{*form}.Drag({{6, 4}, {6, 4}});
    const uint8_t* p = Kept(6, 4);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[2], 1);
}

TEST_F(CtrlPageTest, MarkerCopyPutsTheMarkedPixelsOverTheBackgroundColour)
{
    TEaselwinForm::SetColour(form->BackColor, 0x00FF00); // green
    // A marked selection: two pixels fully, one half, inside a 3 x 1 rectangle.
    Tool(1);
    std::fill(form->LevelBits, form->LevelBits + form->RowStride8 * size_t(form->ImageHeight), uint8_t(0));
    // LevelBits counts rows from the bottom, so MaxY - 5 is row 5 as seen from the top, which
    // gives the green 7 * 5 = 35 expected below.
    const int row = form->MaxY - 5;
    form->LevelBits[size_t(row) * size_t(form->RowStride8) + 10] = 255;
    form->LevelBits[size_t(row) * size_t(form->RowStride8) + 11] = 128;
    form->LevelBits[size_t(row) * size_t(form->RowStride8) + 12] = 255;
    form->ChangedColFrom = 10, form->ChangedColTo = 13, form->ChangedRowFrom = row, form->ChangedRowTo = row + 1;
    Press("Mov_btn10");
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(3, 1));
    EXPECT_EQ(copied.pixel(0, 0), qRgb(100, 35, 50));
    EXPECT_EQ(copied.pixel(2, 0), qRgb(100, 35, 60));
    const QRgb half = copied.pixel(1, 0); // between the picture and green
    // Level 128 of 255 mixes the two about evenly: green (35 + 255) / 2 = 145, red (100 + 0) / 2 =
    // 50. The tolerance allows for 128 being slightly over half.
    EXPECT_NEAR(qGreen(half), (35 + 255) / 2, 2);
    EXPECT_NEAR(qRed(half), 50, 1);
}

TEST_F(CtrlPageTest, PasteNewWithoutAPictureMakesOneOfTheClipboardsSize)
{
    QImage other(7, 5, QImage::Format_RGB32);
    other.fill(qRgb(9, 8, 7));
    QGuiApplication::clipboard()->setImage(other);
    form->ReleaseDocument();
    // These values differ from the clipboard's 7 x 5, so a paste that left its own size in
    // NewImage would be noticed.
    form->NewImage = {123, 45, 1};
    BoxSeen seen;
    AnswerNextBox(seen, true);
    Press("Mov_btn14");
    ASSERT_TRUE(form->HasDocument());
    EXPECT_EQ(form->ImageWidth, 7);
    EXPECT_EQ(form->ImageHeight, 5);
    EXPECT_EQ(form->FileName, "temp_picture.bmp");
    EXPECT_EQ(form->PanelText(2), "7 * 5");
    EXPECT_EQ(form->NewImage.Width, 123); // the new-picture dialog's own values stay
    EXPECT_EQ(form->NewImage.BackgroundIndex, 1);
    EXPECT_EQ(Kept(6, 4)[0], 7);
}

TEST_F(CtrlPageTest, CropCutsTheSelectionOutAndIsOneUndoStep)
{
    Tool(2);
    CanvasMouse{*form}.Drag({{3, 2}, {13, 12}});
    Press("Mov_btn11");
    EXPECT_EQ(form->ImageWidth, 10);
    EXPECT_EQ(form->ImageHeight, 10);
    EXPECT_TRUE(Was(Kept(0, 0), 3, 2));
    EXPECT_EQ(form->Paint1->property("Tag").toInt(), 0);
    form->Undo();
    EXPECT_EQ(form->ImageWidth, 40);
    EXPECT_TRUE(Was(Kept(39, 29), 39, 29));
}

TEST_F(CtrlPageTest, ResizeDialogScalesThePictureAndRefusesPastTheCap)
{
    auto* dialog = form->Dialog<TResizeForm>();
    ASSERT_NE(dialog, nullptr);
    Answer<TResizeForm>(dialog, [](TResizeForm& d) {
        EXPECT_EQ(d.EdXord->value(), 40);
        d.TrackZoom->setValue(150); // 60 x 45, the ratio kept
        EXPECT_EQ(d.EdYord->value(), 45);
        d.Mult2->click();
        EXPECT_EQ(d.TrackZoom->value(), 300);
        // Half of 15 is 7, below the slider's lowest value, so it stops at 10.
        d.TrackZoom->setValue(15);
        d.Div2->click();
        EXPECT_EQ(d.TrackZoom->value(), 10);
        d.TrackZoom->setValue(200);
        d.InterSuper->setChecked(true); // growing: nearest neighbour instead
        d.OKbtn->click();
    });
    Press("Mov_btn18");
    EXPECT_TRUE(dialog->InterNN->isChecked());
    EXPECT_EQ(form->ImageWidth, 80);
    EXPECT_EQ(form->ImageHeight, 60);
    // Nearest neighbour at double size takes pixel 9 from 9 / 2 = 4 and leaves the colours
    // unmixed, so Was can still be used.
    EXPECT_TRUE(Was(Kept(9, 9), 4, 4));
    EXPECT_EQ(form->Paint1->Zoom(), 100);

    const std::vector<uint8_t> before = Work();
    Answer<TResizeForm>(dialog, [](TResizeForm& d) {
        // With the ratio kept, setting one side would change the other. 20000 x 20000 is 400
        // million pixels, over the cap of 64 million.
        d.Ratio->setChecked(false);
        d.EdXord->setValue(20000);
        d.EdYord->setValue(20000);
        d.OKbtn->click();
    });
    BoxSeen seen;
    AnswerNextBox(seen, true, 400);
    Press("Mov_btn18");
    EXPECT_EQ(seen.shown, 1);
    EXPECT_TRUE(seen.text.contains("at most 64 million pixels")) << seen.text.toStdString();
    EXPECT_EQ(Work(), before);
    // One Undo reaches the original size, so the refused resize stored no step.
    form->Undo(); // the one step of the first resize
    EXPECT_EQ(form->ImageWidth, 40);
}

TEST_F(CtrlPageTest, CanvasTileAndRotationDialogs)
{
    auto* canvas = form->Dialog<TEnlargeForm>();
    Answer<TEnlargeForm>(canvas, [](TEnlargeForm& d) {
        EXPECT_EQ(d.EdXord->minimum(), 40);
        d.Ratio->setChecked(false);
        d.EdXord->setValue(61);
        d.EnlargeBtn->click();
    });
    Press("Mov_btn20");
    // The 21 new columns are split in whole numbers: 21 / 2 = 10 on the left and 11 on the right.
    // The height is unchanged, so its offset is 0.
    EXPECT_EQ(canvas->OffsetX, 10);
    EXPECT_EQ(canvas->OffsetY, 0);
    EXPECT_EQ(form->ImageWidth, 61);
    EXPECT_TRUE(Was(Kept(10, 0), 0, 0));

    Answer<TEnlargeForm>(canvas, [](TEnlargeForm& d) {
        d.MarginBox->setChecked(true);
        d.EdTop->setValue(7);
        EXPECT_EQ(d.EdLeft->value(), 7);
        EXPECT_EQ(d.EdBottom->value(), 7);
        d.MarginBox->setChecked(false);
        // The link between the margins must be off before they are set apart. Cutting 10 on the
        // left and 1 on the right leaves 61 - 11 = 50 columns and puts the old corner back at (0,
        // 0).
        d.EdLeft->setValue(10);
        d.EdRight->setValue(1);
        d.EdTop->setValue(0);
        d.EdBottom->setValue(0);
        d.MarginBtn->click();
    });
    Press("Mov_btn20");
    EXPECT_EQ(form->ImageWidth, 50);
    EXPECT_TRUE(Was(Kept(0, 0), 0, 0));

    auto* tile = form->Dialog<TTileForm>();
    Answer<TTileForm>(tile, [](TTileForm& d) {
        // setValue signals only a change, so the slider first goes to 20 to make sure the step to
        // 10 is one. The slider stands one above the box: 10 shows as 9, and 500 in the box puts
        // the slider at 501.
        d.TrackWidth->setValue(20);
        d.TrackWidth->setValue(10);
        EXPECT_EQ(d.EditWidth->value(), 9);
        d.EditWidth->setValue(500);
        EXPECT_EQ(d.TrackWidth->value(), 501);
        d.EditWidth->setValue(2);
        d.EditHeight->setValue(1);
        d.OKbtn->click();
    });
    Press("Mov_btn23");
    EXPECT_EQ(form->ImageWidth, 100);
    EXPECT_EQ(form->ImageHeight, 30);

    auto* rotate = form->Dialog<TRotateForm>();
    Answer<TRotateForm>(rotate, [](TRotateForm& d) {
        // The centre starts at (100 - 1) / 2 = 49 and (30 - 1) / 2 = 14, in whole numbers, with
        // the last row, 29, as the upper limit.
        EXPECT_EQ(d.EdXcent->value(), 49);
        EXPECT_EQ(d.EdYcent->value(), 14);
        EXPECT_EQ(d.EdYcent->maximum(), 29);
        d.EdAngle->setValue(180);
        d.OKbtn->click();
    });
    Press("Mov_btn19");
    EXPECT_TRUE(rotate->OkPressed);
    EXPECT_EQ(form->ImageWidth, 100);
    // Growing, trimming, tiling and rotating each stored one step, so four undos lead back to the
    // 40-column picture.
    for (int i = 0; i < 4; ++i)
        form->Undo();
    EXPECT_EQ(form->ImageWidth, 40);
    EXPECT_TRUE(Was(Kept(5, 5), 5, 5));
}

TEST_F(CtrlPageTest, TileRefusesPastTheCapAndLeavesThePicture)
{
    auto* tile = form->Dialog<TTileForm>();
    Answer<TTileForm>(tile, [](TTileForm& d) {
        // 500 x 500 copies of a 40 x 30 picture would be 20000 x 15000, or 300 million pixels.
        d.EditWidth->setValue(500);
        d.EditHeight->setValue(500);
        d.OKbtn->click();
    });
    BoxSeen seen;
    AnswerNextBox(seen, true, 400);
    const std::vector<uint8_t> before = Work();
    Press("Mov_btn23");
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(Work(), before);
    EXPECT_EQ(form->ImageWidth, 40);
}

} // namespace
