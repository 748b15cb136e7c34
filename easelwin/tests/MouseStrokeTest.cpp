// Painting with the mouse through the main form: synthetic mouse events on
// the canvas run the whole road of a stroke, shapes preview over the view
// only, Shift keeps the masks, Ctrl pans instead of painting.
#include "CanvasMouse.h"
#include "FormFixture.h"
#include "ImageView.h"

#include <QAction>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QTabWidget>
#include <cstring>
#include <vector>

namespace {

// Sends mouse events to the canvas and compares the displayed pixels, the committed work copy and
// the mask bitmaps afterwards. SetUp gives each test a red six-pixel brush and the free-hand tool,
// and Check switches to another tool through the popup menu. Drag runs a whole path, while Send
// gives single events for tests that look at the state between press and release. Painting changes
// the display in place, so tests that compare with the earlier picture copy it with Display first.
// The release is what commits a stroke or shape.
class MouseStrokeTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(form->HasDocument());
        form->ForeColor = MakeColourRecord(0x0000FF); // red
        BrushSpec& b = form->Brush;
        b.BrushType = 2;
        b.PenSize = 6;
        b.Step = 1;
        b.BrushCapacity = PainterState::Capacity;
        form->ActionKind = 8;
        Check("P12Hand");
    }
    // Checks the action by object name without triggering it: setChecked emits toggled but not
    // triggered. An unknown name leaves the previous tool selected without any error.
    void Check(const char* item)
    {
        for (QAction* a : form->PMenu12->actions())
            if (a->objectName() == item)
                a->setChecked(true);
    }
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        CanvasMouse{*form}.Send(type, x, y, button, mods);
    }
    void Drag(const std::vector<QPoint>& path, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        CanvasMouse{*form}.Drag(path, mods);
    }
};

TEST_F(MouseStrokeTest, FreeHandStrokeChangesExactlyThePixelsUnderItsDabsAndCommits)
{
    const std::vector<uint8_t> before = Display();
    Drag({{50, 60}, {80, 60}, {120, 90}, {160, 90}});
    EXPECT_EQ(form->DragMode, 0);
    const dib::Dib& d = *form->DisplayBitmap;
    const dib::Dib& mask = *form->MaskBitmap;
    int changed = 0;
    // Rows are taken in storage order for both bitmaps, so they match without turning either over.
    // The mask has one byte per pixel and the picture three.
    for (int row = 0; row < d.Height(); ++row)
        for (int x = 0; x < d.Width(); ++x) {
            const size_t o = size_t(row) * d.Stride() + size_t(x) * 3;
            const bool differs = std::memcmp(&before[o], d.Bits8() + o, 3) != 0;
            const bool underDab = mask.Row(row)[x] != 0;
            // Tested both ways: no change outside the mask and no masked pixel left unpainted.
            // This needs a paint colour that differs from the ground, as red does from white.
            ASSERT_EQ(differs, underDab) << x << "," << row;
            changed += differs;
            if (differs) {
                const uint8_t* p = d.Bits8() + o;
                ASSERT_EQ(p[2], 255);
                ASSERT_EQ(p[0], 0);
            }
        }
    // The path runs from x 50 to 160, so 110 columns at pen size 6 give a floor of 660 pixels.
    EXPECT_GT(changed, 110 * 6);
    EXPECT_EQ(0, std::memcmp(d.Bits8(), form->WorkBitmap->Bits8(), d.ByteSize()));
}

TEST_F(MouseStrokeTest, AClickWithoutMovingLeavesOneDab)
{
    for (const char* item : {"P12Hand", "P12HandDisc"}) {
        SCOPED_TRACE(item);
        Check(item);
        // Jitter could move the dab, and the checks below expect it on the pressed pixel.
        form->Brush.Jitter = 0;
        const std::vector<uint8_t> before = Display();
        Send(QEvent::MouseButtonPress, 60, 70, Qt::LeftButton, Qt::NoModifier);
        Send(QEvent::MouseButtonRelease, 60, 70, Qt::LeftButton, Qt::NoModifier);
        const dib::Dib& d = *form->DisplayBitmap;
        EXPECT_EQ(d.ViewRow(70)[60 * 3 + 2], 255);
        EXPECT_EQ(d.ViewRow(70)[60 * 3 + 0], 0);
        // One dab of the pen's size, nothing beyond it.
        int changed = 0;
        for (size_t i = 0; i < before.size(); ++i)
            changed += before[i] != d.Bits8()[i];
        EXPECT_GT(changed, 0);
        // The count is of bytes: 3 * 8 * 8 is 192, an 8 by 8 square, which allows one pixel around
        // the six-pixel pen.
        EXPECT_LE(changed, 3 * 8 * 8);
        EXPECT_EQ(d.ViewRow(70)[70 * 3], 255);
        EXPECT_EQ(0, std::memcmp(d.Bits8(), form->WorkBitmap->Bits8(), d.ByteSize()));
        // Whitening the work copy and restoring the display from it gives the next tool a clean
        // ground.
        form->WorkBitmap->Fill(255, 255, 255);
        form->RestoreImage();
    }
}

TEST_F(MouseStrokeTest, ShiftWithoutAltKeepsTheMasksAltClearsThem)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        bool kept;
    };
    for (const Case& c : {Case{Qt::ShiftModifier, true}, Case{Qt::ShiftModifier | Qt::AltModifier, false},
                          Case{Qt::NoModifier, false}}) {
        // This plain stroke also clears what the previous case kept, so each case starts with row
        // 40 alone.
        Drag({{40, 40}, {100, 40}});
        ASSERT_EQ(form->LevelBitmap->ViewRow(40)[70], 255);
        Drag({{40, 200}, {100, 200}}, c.mods);
        // The second stroke runs 160 rows away, so row 40 shows only whether the earlier mask
        // survived. Column 70 is the middle of both strokes.
        EXPECT_EQ(form->MaskBitmap->ViewRow(40)[70] != 0, c.kept);
        EXPECT_EQ(form->LevelBitmap->ViewRow(40)[70] != 0, c.kept);
        EXPECT_EQ(form->MaskBitmap->ViewRow(200)[70], 255);
    }
}

TEST_F(MouseStrokeTest, ShapePreviewsStayOverTheViewUntilTheRelease)
{
    Check("P12RectO");
    const std::vector<uint8_t> before = Display();
    Send(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::NoModifier);
    for (int i = 1; i <= 5; ++i)
        Send(QEvent::MouseMove, 100 + 20 * i, 100 + 10 * i, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(form->Paint1->CurrentRubberBand().kind, TImageView::RubberKind::Rectangle);
    EXPECT_EQ(Display(), before); // the preview never enters the pixels
    Send(QEvent::MouseButtonRelease, 200, 150, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(form->Paint1->CurrentRubberBand().kind, TImageView::RubberKind::None);
    const dib::Dib& d = *form->DisplayBitmap;
    // ViewRow counts from the top as the mouse does. The rectangle spans 100,100 to 200,150, so x
    // 150 is halfway along its top edge and row 125 is halfway down.
    EXPECT_EQ(d.ViewRow(100)[150 * 3 + 2], 255); // top edge painted
    EXPECT_EQ(d.ViewRow(100)[150 * 3 + 0], 0);
    EXPECT_EQ(d.ViewRow(125)[150 * 3 + 0], 255); // inside stays white
    EXPECT_EQ(0, std::memcmp(d.Bits8(), form->WorkBitmap->Bits8(), d.ByteSize()));
}

TEST_F(MouseStrokeTest, CtrlDragPansAndPaintsNothingCtrlShiftPaints)
{
    const std::vector<uint8_t> before = Display();
    Drag({{50, 50}, {90, 50}}, Qt::ControlModifier);
    EXPECT_EQ(Display(), before);
    EXPECT_EQ(form->DragMode, 0);
    // The same path with Shift added must paint, which shows that the pan was due to the modifiers
    // and not to the place.
    Drag({{50, 50}, {90, 50}}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(Display(), before);
}

TEST_F(MouseStrokeTest, RightClickPaintsNothing)
{
    const std::vector<uint8_t> before = Display();
    form->Paint1->PopupMenu = nullptr; // no menu to leave open
    Send(QEvent::MouseButtonPress, 50, 50, Qt::RightButton, Qt::NoModifier);
    Send(QEvent::MouseMove, 90, 50, Qt::RightButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, 90, 50, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(Display(), before);
}

TEST_F(MouseStrokeTest, ApplyOnImagePaintsTheWholePicture)
{
    // XOR with red: white becomes cyan.
    form->NoteTool->findChild<QListWidget*>("Draw_LB1")->setCurrentRow(1);
    form->AppImage->click();
    const dib::Dib& d = *form->WorkBitmap;
    // The first, middle and last rows at both outer columns would reveal an application that stops
    // short of the edges.
    for (int row : {0, d.Height() / 2, d.Height() - 1})
        for (int x : {0, d.Width() - 1}) {
            const uint8_t* p = d.Row(row) + x * 3;
            // Blue is 255 XOR 0, so it stays 255; red is 255 XOR 255, which gives 0.
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[2], 0);
        }
}

TEST_F(MouseStrokeTest, ThroughTheMaskRepaintsWhereTheLastStrokesPainted)
{
    Drag({{40, 40}, {100, 40}});
    form->ForeColor = MakeColourRecord(0x00FF00); // green
    int undo = 0;
    // The hook counts undo steps: repainting through the mask must be one step, however many
    // pixels it touches.
    form->OnPushUndo = [&] { ++undo; };
    form->AppMask->click();
    EXPECT_EQ(undo, 1);
    const dib::Dib& d = *form->WorkBitmap;
    // This pixel was red after the stroke, so green 255 with red 0 means it was painted over, not
    // blended.
    const uint8_t* on = d.ViewRow(40) + 70 * 3;
    EXPECT_EQ(on[1], 255);
    EXPECT_EQ(on[2], 0);
    const uint8_t* off = d.ViewRow(100) + 70 * 3;
    EXPECT_EQ(off[0], 255); // still the white ground
    EXPECT_EQ(off[1], 255);
    EXPECT_EQ(off[2], 255);
}

} // namespace
