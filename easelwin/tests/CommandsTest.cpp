// The command dispatcher, the File commands with their confirmations, the
// clipboard, the mask commands, the page change and the page lists.
#include "ChannelForm1.h"
#include "DialogTable.h"
#include "RestrictForm1.h"
#include "ShadowForm1.h"
#include "ZoomForm1.h"
#include "CommandsFixture.h"

#include "ABrushForm1.h"
#include "BrushForm1.h"
#include "ContureForm1.h"
#include "NoiseKernel1.h"
#include "About.h"
#include "BackForm1.h"
#include "GeneralParams1.h"
#include "GradientForm1.h"
#include "GrayScaleForm1.h"
#include "Tutorial.h"

#include <QClipboard>
#include <QFontDialog>
#include <QPushButton>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <iterator>

namespace {

// Menu actions carry their command number in a dynamic "Tag" property, and these tests reach
// commands by that number as well as by object name.
class CommandsDispatchTest : public CommandsTest {
protected:
    QAction* ItemByTag(int tag) const
    {
        // findChildren searches the whole menu tree, so items inside submenus are found too. An
        // action without the property reads as tag 0, and unnamed actions are passed over. The
        // first match wins, and null means that no item has the tag.
        for (QAction* a : form->menuBar()->findChildren<QAction*>())
            if (a->property("Tag").toInt() == tag && !a->objectName().isEmpty())
                return a;
        return nullptr;
    }
};

// All cases run in list order on one form, so state carries from row to row: tag 1 leaves a
// picture 30 wide, tag 12 puts an image on the clipboard that tag 13 then empties. Moving or
// dropping a row can change what a later one finds.
TEST_F(CommandsDispatchTest, EveryTagReachesItsCommand)
{
    NewPicture(16, 12);
    // Tag, what answering the command's dialog does, and what must hold afterwards.
    struct Case {
        int tag;
        // Runs before the trigger, because a command with a modal dialog does not return until the
        // dialog is closed; the answer has to be queued by then. Either function may be null and
        // is then skipped.
        std::function<void()> before;
        std::function<void()> check;
    };
    // The cases hold this by reference, so it has to outlive the loop. The rows that use it set it
    // back to {} first, so that a caption from an earlier box cannot satisfy a later check.
    BoxSeen seen;
    QString clipboardCheck;
    const std::vector<Case> cases = {
        {1, [&] { AnswerNextDialog<TNewImage>([](TNewImage* d) { d->EdWidth->setValue(30); d->ButOK->click(); }); },
         [&] { EXPECT_EQ(form->ImageWidth, 30); }},
        {2, [&] { AnswerFileDialog(QString()); }, [&] { EXPECT_EQ(form->FileName, "temp_picture.bmp"); }},
        {3, [&] { AnswerFileDialog(QString()); }, [&] { EXPECT_EQ(form->FileName, "temp_picture.bmp"); }},
        {4, [&] { AnswerFileDialog(QString()); }, [&] { EXPECT_EQ(form->FileName, "temp_picture.bmp"); }},
        {5, [&] { seen = {}; AnswerNextBox(seen, false); }, [&] { EXPECT_EQ(seen.caption, "Revert..."); }},
        {6, nullptr, nullptr},
        {7, [&] { AnswerNextDialog<TGeneralParams>([](TGeneralParams* d) { d->reject(); }); }, nullptr},
        {11, [&] { form->PushUndo(); Paint(3); },
         [&] { EXPECT_EQ(WorkPixels(), std::vector<uint8_t>(WorkPixels().size(), 255)); }},
        {12, nullptr, [&] { EXPECT_EQ(QGuiApplication::clipboard()->image().width(), form->ImageWidth); }},
        {13, nullptr, [&] { EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()); }},
        {14, [&] { Paint(5); }, [&] { EXPECT_EQ(WorkPixels(), std::vector<uint8_t>(WorkPixels().size(), 0)); }},
        {18, nullptr, [&] { EXPECT_EQ(form->LevelBits[0], 255); }},
        {19, nullptr, nullptr},
        {21, [&] { AnswerNextDialog<TBrushForm>([](TBrushForm* d) { d->reject(); }); }, nullptr},
        {22, [&] { AnswerNextDialog<TRestrictForm>([](TRestrictForm* d) { d->reject(); }); }, nullptr},
        {23, [&] { AnswerNextDialog<TChannelForm>([](TChannelForm* d) { d->reject(); }); }, nullptr},
        {24, [&] { AnswerNextDialog<TContureForm>([](TContureForm* d) { d->reject(); }); },
         [&] { EXPECT_EQ(form->PanelText(3), "Contour: OFF"); }},
        {25, [&] { AnswerNextDialog<TABrushForm>([](TABrushForm* d) { d->ABOK->click(); }); }, nullptr},
        {26, [&] { AnswerNextDialog<TShadowForm>([](TShadowForm* d) { d->reject(); }); }, nullptr},
        {27, [&] { AnswerNextDialog<QFontDialog>([](QFontDialog* d) { d->reject(); }); }, nullptr},
        {28, [&] { seen = {}; AnswerNextBox(seen, false); }, [&] { EXPECT_EQ(seen.caption, "Reset all..."); }},
        {29, [&] { AnswerNextDialog<TBackForm>([](TBackForm* d) { d->reject(); }); }, nullptr},
        {31, nullptr, nullptr},
        {32, nullptr, [&] { EXPECT_TRUE(form->RulerBoxH->isVisibleTo(form.get())); }},
        {33, nullptr, [&] { EXPECT_TRUE(form->RulerBoxV->isVisibleTo(form.get())); }},
        {34, nullptr, [&] { EXPECT_FALSE(form->PanelTool->isVisibleTo(form.get())); }},
        {38, [&] { AnswerNextDialog<TZoomForm>([](TZoomForm* d) { d->ZoomRes->click(); }); },
         [&] { EXPECT_EQ(form->ZoomPercent, 100.0); }},
        {41, [&] { AnswerNextDialog<TAboutBox>([](TAboutBox* d) { d->reject(); }); }, nullptr},
        {42, [&] { AnswerNextDialog<TTutorialBox>([](TTutorialBox* d) { d->reject(); }); }, nullptr},
        {101, nullptr, nullptr},
        {102, [&] { AnswerNextDialog<TGrayScaleForm>([](TGrayScaleForm* d) { d->Gray_NOK->click(); }); }, nullptr},
        {201, [&] { AnswerNextDialog<TGradientForm>([](TGradientForm* d) { d->reject(); }); }, nullptr},
        {310, nullptr, [&] {
             // indexOf gives the position in the central widget's layout, or -1 for a widget that
             // is not in it; 1 means the tool panel is the second item.
             auto* row = form->centralWidget()->layout();
             EXPECT_EQ(row->indexOf(form->PanelTool), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QAction* item = ItemByTag(c.tag);
        ASSERT_NE(item, nullptr) << "no menu item with tag " << c.tag;
        if (c.before)
            c.before();
        item->trigger();
        if (c.check)
            c.check();
        // A dialog still open here would remain the active modal widget and get in the way of the
        // next case's answer, so the loop stops at once.
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(CommandsDispatchTest, ToolBarButtonsShareTheMenuTags)
{
    const std::pair<const char*, int> buttons[] = {{"createnew", 1}, {"open", 2},    {"save", 3},     {"saveas", 4},
                                                   {"revert", 5},    {"printer", 6}, {"undo", 11},    {"brushes", 21},
                                                   {"restrict", 22}, {"channels", 23}, {"conture", 24}, {"adraw", 25},
                                                   {"shadow", 26},   {"fonts", 27},  {"panic", 28},   {"tiles", 29},
                                                   {"fzoom", 38}};
    // A button and a menu item are tied together by the number alone, so each tag is checked on
    // the button and then looked up in the menu.
    for (const auto& [name, tag] : buttons) {
        auto* b = form->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->property("Tag").toInt(), tag) << name;
        ASSERT_NE(ItemByTag(tag), nullptr) << tag;
    }
    // The undo button undoes, like the menu item.
    Paint(1);
    const auto before = WorkPixels();
    // The snapshot has to be taken before the second Paint. Going from seed 1 to seed 2 moves each
    // byte by 31, so the picture matches `before` again only if the click really undoes.
    form->PushUndo();
    Paint(2);
    form->findChild<QToolButton*>("undo")->click();
    EXPECT_EQ(WorkPixels(), before);
}

TEST_F(CommandsDispatchTest, DialogCommandsShowTheTablesOwnDialogs)
{
    // Each dialog of the table is made once, handed out by type, and shown
    // by its command (with the command's key).
    const struct {
        int tag;
        Qt::Key key;
        QDialog* dialog;
    } rows[] = {{21, Qt::Key_F2, form->Dialog<TBrushForm>()},
                {22, Qt::Key_F3, form->Dialog<TRestrictForm>()},
                {23, Qt::Key_F4, form->Dialog<TChannelForm>()},
                {24, Qt::Key_F5, form->Dialog<TContureForm>()},
                {25, Qt::Key_F6, form->Dialog<TABrushForm>()},
                {26, Qt::Key_F7, form->Dialog<TShadowForm>()},
                {38, Qt::Key_F12, form->Dialog<TZoomForm>()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        ASSERT_NE(row.dialog, nullptr);
        QAction* item = ItemByTag(row.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->shortcut(), QKeySequence(row.key));
        QDialog* shown = nullptr;
        // The timer fires inside the dialog's own event loop, while trigger() is still waiting,
        // which is why a local can be captured by reference. If no dialog is up at that moment,
        // `shown` stays null and the comparison below fails.
        QTimer::singleShot(0, row.dialog, [&shown] {
            shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (shown)
                shown->reject();
        });
        item->trigger();
        // Compares pointers, not types: a second dialog of the same class, made by the command
        // itself, would fail here.
        EXPECT_EQ(shown, row.dialog);
        EXPECT_FALSE(row.dialog->isVisible());
    }
    // And the noise kernel's, which the Noise page's "Kernel" shows.
    EXPECT_EQ(form->Dialogs.size(), DialogTable().size());
    EXPECT_NE(form->Dialog<TNoiseKernel>(), nullptr);
}

TEST_F(CommandsDispatchTest, PictureCommandsDoNothingWithoutAPicture)
{
    form->ReleaseDocument();
    ASSERT_FALSE(form->HasDocument());
    // No answer is queued for any of these tags, so a command that opened a dialog and waited for
    // it would not return from trigger().
    for (int tag : {3, 4, 5, 11, 12, 14, 18, 19, 101, 102}) {
        SCOPED_TRACE(tag);
        ItemByTag(tag)->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(CommandsTest, NewMakesThePictureOfTheChosenSizeAndBackground)
{
    form->ForeColor.Color = 0x0000FF; // red
    form->SetColour(form->ForeColor, 0x0000FF);
    // The last argument is the row in the dialog's background list; row 2 takes the foreground
    // colour, which is why the new picture is expected to be red.
    NewPicture(3, 2, 2);
    EXPECT_EQ(form->ImageWidth, 3);
    EXPECT_EQ(form->ImageHeight, 2);
    EXPECT_EQ(form->FileName, "temp_picture.bmp");
    EXPECT_EQ(form->windowTitle(), "Quillomat_24  - temp_picture.bmp");
    EXPECT_EQ(form->PanelText(2), "3 * 2");
    // Colour values keep red in the low byte (0x0000FF), while picture rows store blue, green,
    // red. Red therefore shows up as 0 in p[0] and 255 in p[2].
    const uint8_t* p = form->WorkBitmap->Row(0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);

    // Cancel keeps the picture and the name.
    AnswerNextDialog<TNewImage>([](TNewImage* d) { d->EdWidth->setValue(99); d->ButCancel->click(); });
    Item("NewItem")->trigger();
    EXPECT_EQ(form->ImageWidth, 3);
}

TEST_F(CommandsTest, SaveAsThenReopenGivesTheSamePixelsAndRevertAsksFirst)
{
    QTemporaryDir dir;
    // PNG keeps pixels exactly, which the byte-for-byte comparisons after Revert and Open depend
    // on; a lossy format would fail them.
    const QString path = dir.filePath("picture.png");
    NewPicture(9, 7);
    Paint(4);
    form->CommitImage();
    const auto painted = WorkPixels();
    AnswerFileDialog(path);
    Item("SavAsItem")->trigger();
    EXPECT_EQ(form->FileName, path);
    EXPECT_EQ(form->windowTitle(), "Quillomat_24  - " + path);
    ASSERT_TRUE(QFileInfo::exists(path));

    // Seed 8 gives bytes 124 above those of seed 4 (4 * 31, modulo 256), so every byte differs
    // from the saved file and a Revert cannot pass unnoticed.
    Paint(8);
    form->CommitImage();
    BoxSeen seen;
    AnswerNextBox(seen, false);
    Item("RevertItem")->trigger();
    EXPECT_EQ(seen.caption, "Revert...");
    EXPECT_EQ(seen.text, "Press OK to lose all changes since your last save!");
    EXPECT_NE(WorkPixels(), painted) << "Cancel keeps the changes";
    AnswerNextBox(seen, true);
    Item("RevertItem")->trigger();
    EXPECT_EQ(WorkPixels(), painted);

    AnswerFileDialog(path);
    Item("OpenItem")->trigger();
    EXPECT_EQ(WorkPixels(), painted);
    EXPECT_EQ(form->PanelText(2), "9 * 7");
}

TEST_F(CommandsTest, SaveAsksForConfirmationAndWritesTheCurrentFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.png");
    NewPicture(5, 5);
    // The picture needs a real file name first: after New, Save asks for a name instead of showing
    // the confirmation box tested here.
    AnswerFileDialog(path);
    Item("SavAsItem")->trigger();
    const auto firstSize = QFileInfo(path).size();
    ASSERT_GT(firstSize, 0);
    Paint(11);
    form->CommitImage();

    BoxSeen seen;
    AnswerNextBox(seen, false);
    Item("SaveItem")->trigger();
    EXPECT_EQ(seen.caption, "Save...");
    EXPECT_EQ(seen.text, "Press OK to save all changes !");
    EXPECT_EQ(QFileInfo(path).size(), firstSize) << "Cancel writes nothing";
    AnswerNextBox(seen, true);
    Item("SaveItem")->trigger();
    // Reads the file straight from disk, not through the form. Seed 11 makes the first pixel blue
    // 85, green 92, red 99 (11 * 31 = 341, less 256, then 7 more for each byte).
    QImage back(path);
    EXPECT_EQ(back.pixel(0, 0), ToImage(*form->WorkBitmap).pixel(0, 0));
}

TEST_F(CommandsTest, SaveAfterNewAsksForANameInsteadOfWritingTempPicture)
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // The new picture's name has no folder, so a stray write would land in the current directory.
    // Moving that into the temporary folder lets the check below see it. The setting belongs to
    // the whole process, so it is put back at the end, before `dir` is deleted.
    QDir::setCurrent(dir.path());
    NewPicture(5, 5);
    bool asked = false;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* d) { asked = true; d->reject(); });
    Item("SaveItem")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("temp_picture.bmp")));
    QDir::setCurrent(cwd);
}

TEST_F(CommandsTest, SaveWithNothingLoadedSaysSo)
{
    form->PictureLoaded = false;
    BoxSeen seen;
    AnswerNextBox(seen, true);
    // Called directly and not through the menu, since the menu's Save shows no box at all once the
    // document is released.
    form->SaveClick(false);
    EXPECT_EQ(seen.caption, "Error...");
    EXPECT_EQ(seen.text, "Nothing loaded, nothing to save. Press any button. ");
}

TEST_F(CommandsTest, FailedOpenKeepsTheOldNameAndPicture)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("broken.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    NewPicture(6, 6);
    BoxSeen seen;
    // Both answers are queued before the one trigger. The file dialog's answer looks for its own
    // dialog type every 5 ms for about two seconds, and the message box that follows the failed
    // read has its own.
    AnswerFileDialog(bad);
    AnswerNextBox(seen, true);
    Item("OpenItem")->trigger();
    EXPECT_EQ(form->FileName, "temp_picture.bmp");
    EXPECT_EQ(form->ImageWidth, 6);
}

TEST_F(CommandsTest, ClipboardCopyRoundTripsThePicture)
{
    NewPicture(13, 9);
    Paint(6);
    form->CommitImage();
    Item("CClipItem")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    // The size must hold before the rows are compared, because the loop reads 9 rows of 13 * 3 =
    // 39 bytes from both pictures. Only pixel bytes are compared, so padding at a row's end does
    // not matter.
    ASSERT_EQ(copied.size(), QSize(13, 9));
    dib::Dib back;
    ASSERT_TRUE(FillDib(copied, back));
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(std::memcmp(back.Row(y), form->WorkBitmap->Row(y), 13 * 3), 0) << "row " << y;
    Item("EClipItem")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(CommandsTest, ClearImageFillsWithTheBackgroundAndCanBeUndone)
{
    NewPicture(8, 8);
    Paint(2);
    const auto painted = WorkPixels();
    form->SetColour(form->BackColor, 0x00FF00);
    // The mask has one byte per pixel, so 8 bytes cover the first row of this picture. The
    // non-zero value shows that clearing the image also sets the mask to 0.
    std::memset(form->LevelBits, 77, 8);
    Item("ClearItem")->trigger();
    // The work copy and the display are each checked in one byte: green is 255 in the first, blue
    // is 0 in the second.
    EXPECT_EQ(form->WorkBitmap->Row(3)[1], 255);
    EXPECT_EQ(form->DisplayBitmap->Row(3)[0], 0);
    EXPECT_EQ(form->LevelBits[0], 0);
    EXPECT_EQ(form->PanelText(3), "Contour: OFF");
    Item("UndoItem")->trigger();
    EXPECT_EQ(WorkPixels(), painted);
}

TEST_F(CommandsTest, InvertMaskTwiceRestoresItExactly)
{
    NewPicture(10, 4);
    for (int i = 0; i < 10; ++i)
        form->LevelBits[i] = uint8_t(i * 25);
    // Inverting gives 255 - v, so 50 becomes 205, and a second pass gives 255 - 205 = 50 again.
    // The largest value set above is 9 * 25 = 225, so nothing wraps in a byte.
    Item("InvertMask")->trigger();
    EXPECT_EQ(form->LevelBits[2], 255 - 50);
    Item("InvertMask")->trigger();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(form->LevelBits[i], i * 25);
}

TEST_F(CommandsTest, AutoMaskAppliesThePageWhereThePictureIsBrightAndKeepsTheMask)
{
    NewPicture(8, 4);
    // Left half black, right half white.
    for (int y = 0; y < form->ImageHeight; ++y)
        for (int x = 0; x < form->ImageWidth; ++x)
            std::memset(form->WorkBitmap->Row(y) + x * 3, x < 4 ? 0 : 255, 3);
    // The loop wrote to the work copy only; this brings the display into line with it, as Paint
    // does at its end.
    form->RestoreImage();
    form->SetColour(form->ForeColor, 0x0000FF); // red
    // Stands for a mask the user has drawn. The command works with a mask made from the picture,
    // and these bytes must still be 9 afterwards.
    std::memset(form->LevelBits, 9, 4);
    const auto before = WorkPixels();

    QString shownCaption;
    AnswerNextDialog<TGrayScaleForm>([](TGrayScaleForm* d) { d->Gray_NOK->click(); });
    Item("MaskFromImage")->trigger();
    EXPECT_EQ(WorkPixels(), before) << "Cancel changes nothing";

    AnswerNextDialog<TGrayScaleForm>([&](TGrayScaleForm* d) {
        shownCaption = d->windowTitle();
        d->TrackGray->setValue(33);
        d->Gray_OK->click();
    });
    Item("MaskFromImage")->trigger();
    EXPECT_EQ(shownCaption, "Auto mask image");
    // The dialog is a shared one that another command also shows, so the caption set for this use
    // has to be gone once it closes.
    EXPECT_NE(form->Dialog<TGrayScaleForm>()->windowTitle(), "Auto mask image");
    const uint8_t* dark = form->WorkBitmap->Row(1) + 3 * 1;
    const uint8_t* bright = form->WorkBitmap->Row(1) + 3 * 6;
    EXPECT_EQ(dark[0] + dark[1] + dark[2], 0) << "black gives a mask of 0";
    // The mask for white may fall a little short of 255 and let some white through, hence a range
    // for red and blue instead of exactly 255 and 0.
    EXPECT_GE(bright[2], 250);
    EXPECT_LT(bright[0], 16) << "white gives a nearly full mask: painted red";
    EXPECT_EQ(DisplayPixels(), WorkPixels());
    EXPECT_EQ(form->LevelBits[0], 9) << "the user's mask is kept";
    Item("UndoItem")->trigger();
    EXPECT_EQ(WorkPixels(), before);
}

TEST_F(CommandsTest, PageChangeSetsKindStatusAndPopupMenu)
{
    struct Page {
        int index;
        int kind;
        const char* status;
        QMenu* menu;
    };
    // Row order matters. The Warp page (index 4) sets no menu of its own, so it is expected to
    // show PMenu11 only because the Retouch page comes just before it. Neighbouring rows also name
    // different pages, as choosing the page already shown sends no change signal.
    const std::vector<Page> pages = {
        {1, 0, "Adjust RGB colors ...", form->PMenu12},   {7, 7, "Retouch tools ...", form->PMenu11},
        {4, 3, "Image warping ...", form->PMenu11},       {13, 26, "Ornaments ...", form->PMenu14},
        {11, 24, "Histogram & stretching...", form->PMenu12}, {12, 25, "Noise ...", form->PMenu12},
        {0, 8, "Drawing ...", form->PMenu12},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.index);
        form->NoteTool->setCurrentIndex(p.index);
        EXPECT_EQ(form->ActionKind, p.kind);
        EXPECT_EQ(form->PanelText(0), p.status);
        EXPECT_EQ(form->Paint1->PopupMenu, p.menu) << "the Warp page keeps the previous menu";
    }
    EXPECT_EQ(form->PanelText(5), "Shape: Free Hand");
}

TEST_F(CommandsTest, CtrlPageHighlightsTheMaskAndLeavingItRemovesIt)
{
    NewPicture(6, 3);
    Paint(1);
    const auto picture = DisplayPixels();
    for (int i = 0; i < 6; ++i)
        form->LevelBits[i] = 0xF0;
    form->NoteTool->setCurrentIndex(3);
    EXPECT_EQ(form->ActionKind, 2);
    // Byte 4 is the green of the second pixel. Seed 1 makes it 4 * 7 + 31 = 59 (0x3B), and the
    // mask's 0xF0 flips the upper four bits, giving 0xCB, or 203.
    EXPECT_EQ(form->DisplayBitmap->Row(0)[4], uint8_t(picture[4] ^ 0xF0));
    // `picture` was read from the display, but it can be compared with the work copy because Paint
    // leaves both the same.
    EXPECT_EQ(WorkPixels(), picture) << "the work copy is untouched";
    form->NoteTool->setCurrentIndex(5);
    EXPECT_EQ(DisplayPixels(), picture);
}

TEST_F(CommandsTest, ShapeKindFollowsTheCheckedShapeAndTheColourMix)
{
    // Each row holds the action's name, then the shape number without and with the colour mix.
    // Filled ellipse, rectangle and circle have a separate number for the mix (4 becomes 13); the
    // line and the hand disc keep theirs.
    const std::tuple<const char*, int, int> shapes[] = {
        {"P12EllipF", 4, 13}, {"P12RectF", 3, 12}, {"P12CircleF", 9, 14}, {"P12Line", 1, 1}, {"P12HandDisc", 22, 22}};
    for (const auto& [name, plain, mixed] : shapes) {
        SCOPED_TRACE(name);
        QAction* a = form->PMenu12->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(form->ShapeKind(false), plain);
        EXPECT_EQ(form->ShapeKind(true), mixed);
        EXPECT_EQ(form->PanelText(5), "Shape: " + a->text());
    }
}

TEST_F(CommandsTest, ListClicksKeepTheChoiceInTheTagAndTurnTheirBooks)
{
    // The lists belong to their pages; they are found by name.
    auto list = [this](const char* name) { return form->NoteTool->findChild<QListWidget*>(name); };
    auto book = [this](const char* name) { return form->NoteTool->findChild<QStackedWidget*>(name); };
    auto button = [this](const char* name) { return form->NoteTool->findChild<QPushButton*>(name); };
    // The tag mirrors the current row, and a fresh form already has them in step: row 6, SPREAD,
    // before any click.
    EXPECT_EQ(list("Rtch_LB1")->property("Tag").toInt(), 6);
    EXPECT_EQ(list("Rtch_LB1")->currentItem()->text(), "SPREAD");

    list("Noise_LB1")->setCurrentRow(3);
    EXPECT_EQ(list("Noise_LB1")->property("Tag").toInt(), 3);
    EXPECT_EQ(book("NoiseBook")->currentIndex(), 1);
    list("Noise_LB1")->setCurrentRow(2);
    EXPECT_EQ(book("NoiseBook")->currentIndex(), 0);

    // Two neighbouring rows share a page, and the last row goes back to page 0, so the book is
    // seen to stay, to turn forward and to return.
    const std::pair<int, int> orna[] = {{8, 1}, {9, 1}, {10, 2}, {11, 2}, {3, 0}};
    for (const auto& [row, page] : orna) {
        list("Orna_LB1")->setCurrentRow(row);
        EXPECT_EQ(book("OrnaBook")->currentIndex(), page) << row;
    }

    // RGB comes last so that its captions have to be put back after the other modes have replaced
    // them. The check joins the three button texts in order: "HSV" stands for H, S and V.
    const std::pair<int, const char*> adjust[] = {{2, "MiMeMa"}, {3, "HSV"}, {4, "LMH"}, {1, "RGB"}};
    for (const auto& [row, captions] : adjust) {
        list("Adjust_LB1")->setCurrentRow(row);
        EXPECT_EQ(button("Adjust_btn1")->text() + button("Adjust_btn2")->text() + button("Adjust_btn3")->text(),
                  QString(captions));
    }

    list("Twist_LB1")->clearSelection();
    // Rows run from 0 to count - 1, so the count itself cannot be mistaken for a choice.
    EXPECT_EQ(list("Twist_LB1")->property("Tag").toInt(), list("Twist_LB1")->count()) << "no choice: the item count";
}

TEST_F(CommandsTest, ResetAllSettingsRestoresTheBrushDefaultsOnOk)
{
    // The default is read from the fresh form and not written as a number, so the test still holds
    // if the default changes. The added 17 makes a kept value and a restored one differ.
    const int32_t size = form->Brush.PenSize;
    form->Brush.PenSize = size + 17;
    BoxSeen seen;
    AnswerNextBox(seen, false);
    Item("PanicItem")->trigger();
    EXPECT_EQ(form->Brush.PenSize, size + 17);
    AnswerNextBox(seen, true);
    Item("PanicItem")->trigger();
    EXPECT_EQ(seen.text, "Press OK to set all parameters to default!");
    EXPECT_EQ(form->Brush.PenSize, size);
}

} // namespace
