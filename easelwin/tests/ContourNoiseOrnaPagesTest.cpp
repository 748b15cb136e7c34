// The contour dialog, automatic brushing on the Retouch page, the Noise page
// with its kernel dialog and the Ornament page, used through their controls
// and the mouse as a person painting would.
#include "ABrushForm1.h"
#include "CanvasMouse.h"
#include "CommandsFixture.h"
#include "ContureForm1.h"
#include "DrawPage.h"
#include "NoiseKernel1.h"
#include "NoisePage.h"
#include "OrnamentPage.h"
#include "RetouchPage.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>

namespace {

// Each test starts from a 60 x 40 picture that has already been painted on and from an empty undo
// history, so the steps a test takes back are its own.
class PaintingPagesTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        NewPicture(60, 40);
        Paint(3);
        form->ClearUndo();
    }
    template <class Page>
    Page& Turn(const char* name)
    {
        // The tab is found by object name, so the order of the tabs doesn't matter here. When no
        // name matches, the current tab stays and the cast below decides whether that page is of
        // the wanted type.
        for (int i = 0; i < form->NoteTool->count(); ++i)
            if (form->NoteTool->widget(i)->objectName() == QLatin1String(name))
                form->NoteTool->setCurrentIndex(i);
        // The page is looked up through ActionKind, not through the tab widget, so this also
        // checks that turning the tab switched the kind of action.
        auto* page = dynamic_cast<Page*>(form->PageOfKind(form->ActionKind));
        EXPECT_NE(page, nullptr) << name;
        return *page;
    }
    // A bright square on black: its edges make the contour.
    void Square(bool withSquare = true)
    {
        for (int y = 0; y < form->ImageHeight; ++y) {
            uint8_t* p = form->WorkBitmap->Row(y);
            for (int x = 0; x < form->ImageWidth; ++x) {
                // Columns 30 to 49 and rows 10 to 29 are white. In a picture 40 rows high that
                // range is symmetric, so the square sits at the same place whether rows are
                // counted from the top or the bottom. Without the square the whole picture is
                // black.
                const bool inside = withSquare && x >= 30 && x < 50 && y >= 10 && y < 30;
                p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = inside ? 255 : 0;
            }
        }
        form->RestoreImage();
        // White paint on black: a byte other than 0 outside the square means that paint landed
        // there.
        TEaselwinForm::SetColour(form->ForeColor, 0xFFFFFF);
        form->Brush.PenSize = 3;
        form->Brush.PlainBrush = true;
    }
    QString Panel3() const { return form->PanelText(3); }
};

TEST_F(PaintingPagesTest, TheContourDialogCreatesClipsAndClears)
{
    Square();
    TContureForm* dialog = form->Dialog<TContureForm>();
    ASSERT_NE(dialog, nullptr);
    AnswerNextDialog<TContureForm>([](TContureForm* d) {
        EXPECT_EQ(d->windowTitle(), "Contour Setup ...");
        EXPECT_EQ(d->ContureBox2->title(), "Contour empty");
        d->Styles[6]->setChecked(true); // "Contour 7x7"
        d->Conture_CR->click();
        EXPECT_EQ(d->ContureBox2->title(), "Current contour");
        d->Conture_OK->click();
    });
    Item("ContourItem")->trigger();
    EXPECT_TRUE(form->ContourReady);
    EXPECT_TRUE(form->ContourOn);
    // The threshold is 20 percent of the strongest edge, in whole numbers: a maximum of 199 gives
    // 3980 / 100 = 39. The 20 is also the value the tolerance slider is reset to further down.
    EXPECT_EQ(form->ContourThreshold, uint8_t(form->ContourMax * 20 / 100));
    EXPECT_EQ(Panel3(), "Contour: CLIP");
    EXPECT_EQ(DisplayPixels(), WorkPixels()) << "closing gives the picture back";

    // A Draw stroke from the left stops at the square's left edge.
    Turn<TDrawPage>("PageDraw");
    const auto before = WorkPixels();
    // Row 20 runs through the middle of the square, whose left edge is at x = 30. The stroke aims
    // for x = 55, beyond the right edge, where the picture is black, so a 0 there proves the cut.
    CanvasMouse{*form}.Drag({{5, 20}, {55, 20}});
    const uint8_t* row = form->WorkBitmap->ViewRow(20);
    EXPECT_NE(row[3 * 10], 0);
    EXPECT_EQ(row[3 * 55], 0) << "the stroke went through the contour";
    form->Undo();
    EXPECT_EQ(WorkPixels(), before);

    // Without clipping the contour is only on; Clear forgets it.
    AnswerNextDialog<TContureForm>([](TContureForm* d) {
        EXPECT_EQ(d->ContureBox2->title(), "Current contour");
        d->ContureClip->setChecked(false);
        d->Conture_OK->click();
    });
    Item("ContourItem")->trigger();
    // ContourReady and ContourOn are separate states: ready without on shows as ON in the panel,
    // both together as CLIP, neither as OFF.
    EXPECT_FALSE(form->ContourOn);
    EXPECT_EQ(Panel3(), "Contour: ON");
    AnswerNextDialog<TContureForm>([](TContureForm* d) {
        d->TrackGray->setValue(70);
        d->TrackTol->setValue(90);
        EXPECT_EQ(d->LabGray->text(), "70%");
        d->SpeedButton1->click();
        d->SpeedButton2->click();
        EXPECT_EQ(d->TrackGray->value(), 33);
        EXPECT_EQ(d->TrackTol->value(), 20);
        // Clipping is ticked when the contour is cleared, so the checks after closing show that
        // the tick alone doesn't turn ContourOn on.
        d->ContureClip->setChecked(true);
        d->Conture_CLR->click();
        EXPECT_EQ(d->ContureBox2->title(), "Contour empty");
        d->Conture_OK->click();
    });
    Item("ContourItem")->trigger();
    EXPECT_FALSE(form->ContourReady);
    EXPECT_FALSE(form->ContourOn);
    EXPECT_EQ(Panel3(), "Contour: OFF");
}

TEST_F(PaintingPagesTest, ApplyActionOnContourChangesOnlyTheEdges)
{
    Square();
    const auto before = WorkPixels();
    Turn<TDrawPage>("PageDraw");
    form->AppConture->click(); // no contour yet: nothing
    EXPECT_EQ(WorkPixels(), before);
    AnswerNextDialog<TContureForm>([](TContureForm* d) {
        d->Styles[6]->setChecked(true);
        d->Conture_CR->click();
        d->Conture_OK->click();
    });
    Item("ContourItem")->trigger();
    ASSERT_TRUE(form->ContourReady);
    form->AppConture->click();
    const auto after = WorkPixels();
    EXPECT_NE(after, before);
    // Beside the edge the paint went on; far from any edge the picture is as it was.
    EXPECT_NE(form->WorkBitmap->ViewRow(20)[3 * 28], 0);
    // (5, 5) lies 25 columns from the square's left edge and x = 15 on row 20 lies 15 columns from
    // it, while x = 28 above is only two columns away.
    EXPECT_EQ(form->WorkBitmap->ViewRow(5)[3 * 5], 0);
    EXPECT_EQ(form->WorkBitmap->ViewRow(20)[3 * 15], 0);
}

TEST_F(PaintingPagesTest, AutomaticBrushingRunsOverTheGridAsOneUndoStep)
{
    TRetouchPage& page = Turn<TRetouchPage>("PageRtch");
    TABrushForm* dialog = form->Dialog<TABrushForm>();
    ASSERT_NE(dialog, nullptr);
    dialog->TrackGrid->setValue(8);
    // Selecting an item from code sends no click signal, so the click handler is called directly.
    dialog->ABrush_LB1->item(1)->setSelected(true);
    dialog->ABrush_LB1Click(dialog->ABrush_LB1);
    EXPECT_EQ(dialog->ABrushBook1->currentIndex(), 1);
    EXPECT_EQ(dialog->Settings().StrokeStyle, 1);

    const auto before = WorkPixels();
    form->Brush.PenSize = 3;
    Item("P11Auto")->trigger();
    ASSERT_TRUE(page.Auto.GridShown);
    EXPECT_NE(DisplayPixels(), before) << "the grid is drawn";
    dialog->TrackGrid->setValue(12); // the shown grid follows the slider
    EXPECT_EQ(page.Auto.GridCell, 12);
    // This short mouse gesture sets off the run, after which the grid is gone and the free-hand
    // item is checked again. A single Undo must then take back all the dabs.
    CanvasMouse{*form}.Drag({{10, 10}, {12, 14}});
    EXPECT_FALSE(page.Auto.GridShown);
    EXPECT_TRUE(Item("P11Hand")->isChecked());
    EXPECT_GT(page.Auto.DabsLaid, 0);
    EXPECT_NE(WorkPixels(), before);
    EXPECT_EQ(DisplayPixels(), WorkPixels());
    form->Undo();
    EXPECT_EQ(WorkPixels(), before);

    // Choosing free hand again takes the grid away without a trace.
    Item("P11Auto")->trigger();
    Item("P11Hand")->trigger();
    EXPECT_EQ(DisplayPixels(), before);
}

TEST_F(PaintingPagesTest, EveryNoiseTypeChangesThePictureOnce)
{
    TNoisePage& page = Turn<TNoisePage>("PageNoise");
    page.Noise_ed2->setValue(4);   // range
    page.Noise_ed3->setValue(6);   // iterations
    page.Noise_ed22->setValue(5);  // scale
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        page.Noise_LB1->setCurrentRow(type);
        // Types 0 to 2 share the first settings page and types 3 to 7 the second.
        EXPECT_EQ(page.NoiseBook->currentIndex(), type <= 2 ? 0 : 1);
        const auto before = WorkPixels();
        form->AppImage->click();
        EXPECT_NE(WorkPixels(), before);
        form->Undo();
        EXPECT_EQ(WorkPixels(), before);
        // After one Undo no snapshot may be left, which shows that applying the noise stored
        // exactly one step.
        EXPECT_FALSE(form->HasSnapshots());
    }
    // "Save as mask" leaves the noise in the user's mask.
    page.Noise_LB1->setCurrentRow(5);
    page.Noise_LB2->setCurrentRow(3);
    form->AppImage->click();
    // Counts the pixels that differ from the first one. A mask filled with one value gives 0
    // whatever that value is, so more than 0 means the mask holds a pattern.
    int levels = 0;
    for (int y = 0; y < form->ImageHeight; ++y)
        for (int x = 0; x < form->ImageWidth; ++x)
            levels += form->LevelBitmap->Row(y)[x] != form->LevelBitmap->Row(0)[0];
    EXPECT_GT(levels, 0);
}

TEST_F(PaintingPagesTest, TheKernelDialogKeepsASquareKernelAndRebuildsIt)
{
    TNoisePage& page = Turn<TNoisePage>("PageNoise");
    AnswerNextDialog<TNoiseKernel>([](TNoiseKernel* d) {
        EXPECT_EQ(d->Noise_ed1->value(), 40);
        // While Noise_chk1 is ticked the second size follows the first, so both become 17. Once it
        // is unticked, 9 in the second box leaves the first at 17 and the kernel is 17 x 9.
        d->Noise_ed1->setValue(17);
        EXPECT_EQ(d->Noise_ed2->value(), 17);
        d->Noise_chk1->setChecked(false);
        d->Noise_ed2->setValue(9);
        EXPECT_EQ(d->Noise_ed1->value(), 17);
        d->OK_btn->click();
    });
    page.Noise_btn21->click();
    EXPECT_EQ(page.Engine.NoiseKernelWidth, 17);
    EXPECT_EQ(page.Engine.NoiseKernelHeight, 9);
    EXPECT_EQ(page.Engine.NoiseKernelImage->width, 17);
    AnswerNextDialog<TNoiseKernel>([](TNoiseKernel* d) {
        // Default changes only the boxes in the dialog. Cancel then drops the 40, and the engine
        // keeps the 17 accepted earlier.
        d->Default_btn->click();
        EXPECT_EQ(d->Noise_ed1->value(), 40);
        d->Cancel_btn->click();
    });
    page.Noise_btn21->click();
    EXPECT_EQ(page.Engine.NoiseKernelWidth, 17);
}

TEST_F(PaintingPagesTest, OrnamentStrokesAreMirroredAndTreesGrowAtTheRelease)
{
    Square(false);
    TOrnamentPage& page = Turn<TOrnamentPage>("PageOrnament");
    form->ClearUndo();
    const auto before = WorkPixels();
    page.Orna_LB1->setCurrentRow(OrnaMirrorX);
    // The stroke covers x = 5 to 15, and its mirror 60 - 15 = 45 to 60 - 5 = 55. The middle column
    // 30 lies in neither, so it must stay black.
    CanvasMouse{*form}.Drag({{5, 10}, {15, 10}});
    const uint8_t* row = form->WorkBitmap->ViewRow(10);
    EXPECT_NE(row[3 * 10], 0);
    EXPECT_NE(row[3 * 50], 0); // the mirror of x is 60 - x
    EXPECT_EQ(row[3 * 30], 0);
    form->Undo();
    EXPECT_EQ(WorkPixels(), before);

    page.Orna_LB1->setCurrentRow(OrnaTree);
    EXPECT_EQ(page.OrnaBook->currentIndex(), 1);
    page.Orna_ed3->setValue(3);
    CanvasMouse{*form}.Drag({{30, 35}, {30, 32}, {30, 29}});
    EXPECT_EQ(page.Engine.PathsDrawn, 14);
    EXPECT_NE(WorkPixels(), before);
    page.Orna_LB1->setCurrentRow(OrnaCloser);
    EXPECT_EQ(page.OrnaBook->currentIndex(), 2);
}

} // namespace
