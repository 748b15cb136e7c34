// The main window: start-up, status panels, opening and saving through the
// picture file layer, closing.
#include "FormFixture.h"
#include "ImageView.h"
#include "Ruler.h"

#include <QColorDialog>
#include <QFile>
#include <QMenuBar>
#include <QKeyEvent>
#include <QStatusBar>
#include <QThread>
#include <QWindow>
#include <QTabWidget>

// Drives the main window by calling its methods directly and checks the fields, panels and pixel
// buffers they leave behind. Most cases use the fixture's form, which already holds a blank 400 by
// 400 picture. Lambdas put into ImageReader and ImageWriter stand in for the disk, and BoxSeen or
// ScriptedBox answers the message box. An answer has to be arranged before the call that opens the
// box, because that call returns only once the box is closed. The last case builds its own forms,
// since StartFile and the reader must be set before activation.
TEST_F(FormTest, StartsWithABlankPictureAndItsTexts)
{
    EXPECT_TRUE(form->Activated);
    EXPECT_EQ(form->TitleBase, "Quillomat_24 ");
    EXPECT_EQ(form->windowTitle(), "Quillomat_24  - temp_picture.bmp");
    ASSERT_TRUE(form->HasDocument());
    EXPECT_TRUE(form->PictureLoaded);
    EXPECT_EQ(form->ImageWidth, 400);
    EXPECT_EQ(form->ImageHeight, 400);
    EXPECT_EQ(form->DisplayBits[0], 0xFF); // white
    // The display bitmap is the view's own bitmap and not a copy, so a write through DisplayBits
    // changes the view's picture directly.
    EXPECT_EQ(form->DisplayBitmap, &form->Paint1->Bitmap());
    EXPECT_EQ(form->ActionKind, 8);
    EXPECT_EQ(form->CompositeType, 5);
    EXPECT_EQ(form->ZoomPercent, 100.0);
    EXPECT_EQ(form->ForeColor.Color, 0xFFFFFFu);
    EXPECT_EQ(form->BackColor.Color, 0u);
    EXPECT_EQ(form->Paint1->PopupMenu, form->PMenu12);

    // The status panels, their widths and texts.
    const int widths[6] = {150, 100, 80, 100, 65, 50};
    const QString texts[6] = {"Quillomat_24 running....", "X =  Y =", "400 * 400", "Contour: OFF", "Restrict: 0", ""};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form->PanelText(i), texts[i]);
        // The widths are lower bounds, as the layout may stretch a panel.
        EXPECT_GE(form->StatusPanels[i]->width(), widths[i]);
    }

    // Menus and pages as laid out.
    QStringList menus;
    for (QAction* a : form->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Settings", "&View", "&Help"}));
    ASSERT_EQ(form->NoteTool->count(), 14);
    EXPECT_EQ(form->NoteTool->widget(0)->objectName(), "PageDraw");
    EXPECT_EQ(form->NoteTool->widget(11)->objectName(), "PageHisto");
    EXPECT_EQ(form->NoteTool->widget(13)->objectName(), "PageOrnament");
}

TEST_F(FormTest, SecondActivationChangesNothing)
{
    // Both values differ from what start-up sets (100 and temp_picture.bmp), so a repeated
    // initialisation would show. The saved pointer also catches a picture that was silently
    // rebuilt.
    form->ZoomPercent = 400;
    form->FileName = "kept.bmp";
    uint8_t* bits = form->DisplayBits;
    form->FormActivate();
    EXPECT_EQ(form->ZoomPercent, 400);
    EXPECT_EQ(form->FileName, "kept.bmp");
    EXPECT_EQ(form->DisplayBits, bits);
}

TEST_F(FormTest, NewPictureUsesTheChosenBackground)
{
    TEaselwinForm::SetColour(form->ForeColor, 0x112233); // TColor: red 0x33, blue 0x11
    TEaselwinForm::SetColour(form->BackColor, 0x445566);
    struct Case {
        int index;
        uint8_t b, g, r;
    };
    // Index 0 is white, 1 black, 2 the foreground and 3 the background. Pixels are stored blue
    // first while the colour value has red in its lowest byte, so 0x112233 becomes the bytes 0x11,
    // 0x22, 0x33.
    const Case cases[] = {{0, 255, 255, 255}, {1, 0, 0, 0}, {2, 0x11, 0x22, 0x33}, {3, 0x44, 0x55, 0x66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        form->NewImage = {3, 2, c.index};
        ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
        EXPECT_EQ(form->ImageWidth, 3);
        // One stride plus two pixels of 3 bytes is the last pixel of the second stored row. Three
        // pixels take 9 bytes but bitmap rows are padded, so the stride must be used to find the
        // row.
        const uint8_t* p = form->DisplayBits + form->RowStride24 + 6;
        EXPECT_EQ(p[0], c.b);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[2], c.r);
        // The work copy needs the same fill; otherwise the next restore would bring back other
        // pixels.
        EXPECT_EQ(form->WorkBits[6], c.b);
    }
}

TEST_F(FormTest, WrongFormatIsRefusedWithTheMessageAndKeepsThePicture)
{
    // A marked and committed pixel tells the kept picture from a new blank one, whose first byte
    // would be 255.
    form->DisplayBits[0] = 17;
    form->CommitImage();
    uint8_t* bits = form->DisplayBits;
    for (int depth : {1, 8}) {
        SCOPED_TRACE(depth);
        dib::Dib grey;
        ASSERT_TRUE(grey.Create(20, 20, depth));
        BoxSeen seen;
        AnswerNextBox(seen, true);
        // The bitmap is moved into the call, so each depth builds a new one.
        EXPECT_FALSE(form->OpenDecodedPicture(std::move(grey)));
        EXPECT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.caption, "Error...");
        EXPECT_EQ(seen.text, "Wrong image format, press any button to continue !");
        // The view still shows the open picture, whose memory is still valid.
        EXPECT_EQ(form->DisplayBits, bits);
        EXPECT_EQ(form->Paint1->Bitmap().Bits8(), bits);
        EXPECT_EQ(form->DisplayBits[0], 17);
        EXPECT_EQ(form->ImageWidth, 400);
    }
}

TEST_F(FormTest, OpeningReadsThroughTheFileLayer)
{
    form->ImageReader = [](const QString& name, dib::Dib& picture, QString&) {
        EXPECT_EQ(name, "in.bmp");
        picture.Create(7, 3, 24);
        picture.Fill(1, 2, 3);
        return true;
    };
    // A zoom other than 100 makes the reset on opening visible.
    form->ZoomPercent = 400;
    ASSERT_TRUE(form->OpenImageFile("in.bmp"));
    EXPECT_EQ(form->ImageWidth, 7);
    EXPECT_EQ(form->ZoomPercent, 100.0);
    // Fill's third value lands in byte 2 of a pixel, so a 3 here shows that the decoded pixels
    // reached the work copy.
    EXPECT_EQ(form->WorkBits[2], 3);
    EXPECT_EQ(form->Paint1->Background(), form->palette().color(QPalette::Button));
}

TEST_F(FormTest, AFailedReadIsShownNotSwallowed)
{
    // A reader fails by returning false with its reason in error, and the form must show that text
    // unchanged.
    form->ImageReader = [](const QString&, dib::Dib&, QString& error) {
        error = "in.bmp: the file ends inside its header.";
        return false;
    };
    BoxSeen seen;
    AnswerNextBox(seen, true);
    EXPECT_FALSE(form->OpenImageFile("in.bmp"));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.caption, "Error...");
    EXPECT_EQ(seen.text, "in.bmp: the file ends inside its header.");
    EXPECT_EQ(form->ImageWidth, 400);

    // Without a file layer at all the user still hears of it.
    form->ImageReader = nullptr;
    BoxSeen again;
    AnswerNextBox(again, true);
    EXPECT_FALSE(form->OpenImageFile("in.bmp"));
    EXPECT_EQ(again.shown, 1);
    EXPECT_EQ(again.text, "Wrong image format, press any button to continue !");
}

TEST_F(FormTest, APictureReadOnlyInPartOpensOnlyWhenThePersonSaysSo)
{
    ScriptedBox scripted(form.get());
    scripted.button = "WngOK";
    WngForm = &scripted;
    // The file layer keeps a reader's warning in the I/O object's LastWarning;
    // the last case reads a whole picture after a warned one.
    for (const std::string warning : {"", "in.jpg: the file ends early; the rest of the picture is blank.", ""}) {
        form->ImageReader = [this, warning](const QString&, dib::Dib& picture, QString&) {
            picture.Create(9, 4, 24);
            picture.Fill(5, 6, 7);
            // The third pass leaves LastWarning alone. Its expected count of no boxes therefore
            // holds only if the form itself drops the warning of the second pass.
            if (!warning.empty())
                form->ImageIO.LastWarning = warning;
            return true;
        };
        scripted.shown = 0;
        // Emptied on each pass, so that a pass without a box cannot find the previous message
        // here.
        scripted.Wngmsg->clear();
        ASSERT_TRUE(form->OpenImageFile("in.jpg"));
        EXPECT_EQ(form->ImageWidth, 9) << "what was read is opened";
        EXPECT_EQ(scripted.shown, warning.empty() ? 0 : 1);
        const QString shown = scripted.Wngmsg->text();
        // Only the start is compared, which leaves room for the box to add its question after the
        // warning.
        EXPECT_TRUE(warning.empty() ? shown.isEmpty() : shown.startsWith(QString::fromStdString(warning)));
    }
    // Cancel keeps the open picture: the cut file does not open.
    form->ImageReader = [this](const QString&, dib::Dib& picture, QString&) {
        // The size differs from the open picture's 9 columns, so the width checked below tells
        // which of the two is open.
        picture.Create(3, 3, 24);
        form->ImageIO.LastWarning = "in.jpg: the file ends early.";
        return true;
    };
    scripted.button = "WngNOK";
    scripted.shown = 0;
    EXPECT_FALSE(form->OpenImageFile("in.jpg"));
    EXPECT_EQ(scripted.shown, 1) << "no second box after Cancel";
    EXPECT_EQ(form->ImageWidth, 9);
    // isVisibleTo asks whether the button would show if its box were open; plain isVisible is
    // false whenever the box is off the screen.
    EXPECT_TRUE(scripted.WngNOK->isVisibleTo(&scripted));
    // The global pointer returns to the fixture's box before the local one is destroyed; otherwise
    // it would be left dangling.
    WngForm = box.get();
}

TEST_F(FormTest, BoxesThatOnlyInformOfferOnlyOk)
{
    form->ImageReader = [](const QString&, dib::Dib&, QString& error) {
        error = "in.png: no such file.";
        return false;
    };
    // The box may come after the reader's progress has been shown a while.
    BoxSeen seen;
    AnswerNextBox(seen, true);
    EXPECT_FALSE(form->OpenImageFile("in.png"));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_FALSE(seen.cancelShown);
    // Cancel is hidden for a single message only. If it stayed hidden, a later question could not
    // be declined with the button.
    EXPECT_TRUE(box->WngNOK->isVisibleTo(box.get())) << "the next question offers Cancel again";
}

TEST_F(FormTest, SavingWritesTheCommittedPictureAndReportsFailure)
{
    // The values keep the outcomes apart: written stays 0 if the writer never runs, becomes 1 for
    // the committed pixel and 2 if the preview leaks into the file.
    form->DisplayBits[0] = 1;
    form->CommitImage();
    form->DisplayBits[0] = 2; // a preview not committed
    uint8_t written = 0;
    form->ImageWriter = [&](const QString&, const dib::Dib& picture, QString&) {
        written = picture.Bits8()[0];
        return true;
    };
    EXPECT_TRUE(form->SaveImageFile("out.bmp", false));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(form->DisplayBits[0], 1); // the preview is gone from the screen too

    form->ImageWriter = [](const QString&, const dib::Dib&, QString& error) {
        error = "out.bmp: no space left on the device.";
        return false;
    };
    BoxSeen seen;
    AnswerNextBox(seen, true);
    EXPECT_FALSE(form->SaveImageFile("out.bmp", false));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.text, "out.bmp: no space left on the device.");
}

TEST_F(FormTest, ResizeRebuildsAndShowsTheSize)
{
    // The contour flags and panel text are set by hand, so the resize has to clear the state and
    // its display together.
    form->ContourOn = true;
    form->ContourReady = true;
    form->SetPanelText(3, "Contour: CLIP");
    ASSERT_TRUE(form->ResizeDocument(33, 21));
    EXPECT_EQ(form->PanelText(2), "33 * 21");
    EXPECT_EQ(form->PanelText(3), "Contour: OFF");
    EXPECT_FALSE(form->ContourOn);
    EXPECT_EQ(form->Paint1->Bitmap().Width(), 33);
    // A resize may move the pixels to new memory, so the cached pointer must be taken again from
    // the new bitmap.
    EXPECT_EQ(form->DisplayBits, form->Paint1->Bitmap().Bits8());
    EXPECT_EQ(form->RulerBoxH->Max, 33);
    EXPECT_EQ(form->RulerBoxV->Max, 21);
}

TEST_F(FormTest, ClosingSavesSettingsAndFreesTheDocument)
{
    form->Settings.WriteInteger("View", "Probe", 5);
    form->close();
    EXPECT_FALSE(form->HasDocument());
    // The test still owns the form after close, so its fields can be read. The pointers must be
    // null, not left pointing at freed pictures.
    EXPECT_EQ(form->WorkBitmap, nullptr);
    EXPECT_EQ(form->DisplayImage, nullptr);
    const QString file = config.path() + "/Software/Quillomat_24.ini";
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST(WngForm, EachShowingStartsUnanswered)
{
    TWngForm box;
    BoxSeen seen;
    AnswerNextBox(seen, true);
    EXPECT_TRUE(box.Ask("Save...", "Press OK to save all changes !"));
    EXPECT_EQ(box.windowTitle(), "Save...");
    EXPECT_EQ(box.Wngmsg->text(), "Press OK to save all changes !");

    // Closed by its title bar right after an OK: that is Cancel.
    QTimer::singleShot(20, [&box] { box.close(); });
    EXPECT_FALSE(box.Ask("Revert...", "Press OK to lose all changes since your last save!"));

    AnswerNextBox(seen, false);
    EXPECT_FALSE(box.Ask("Reset all...", "Press OK to set all parameters to default!"));
    EXPECT_EQ(box.WngSign->text(), "!");
    EXPECT_EQ(box.WngOK->text(), "OK");
    EXPECT_EQ(box.WngNOK->text(), "Cancel");
}

TEST_F(FormTest, ColourChoosersAndSwap)
{
    // The call below blocks in a dialog it creates itself, so the queued lambda finds that dialog
    // as the active modal widget.
    QTimer::singleShot(20, [] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
            dialog->accept();
        }
    });
    form->ColorForgMouseDown();
    // Red 0x12 goes into the lowest byte and blue 0x56 into the third, giving 0x563412. Bgr holds
    // the same colour in pixel order, blue first.
    EXPECT_EQ(form->ForeColor.Color, 0x563412u); // 0x00BBGGRR
    EXPECT_EQ(form->ForeColor.Bgr[0], 0x56);
    EXPECT_EQ(form->ForeColor.Bgr[2], 0x12);

    QTimer::singleShot(20, [] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    form->ColorBackMouseDown();
    EXPECT_EQ(form->BackColor.Color, 0u); // cancelled: unchanged

    // The two colours differ at this point, so a swap that copied only one way would fail one of
    // the checks.
    form->ReverseFBClick();
    EXPECT_EQ(form->ForeColor.Color, 0u);
    EXPECT_EQ(form->BackColor.Color, 0x563412u);
}

// The file named at start opens once the window is on the screen, with
// the progress of a long read and Escape to stop it.
TEST(StartFile, TheFileNamedAtStartOpensInsteadOfABlankPicture)
{
    QTemporaryDir config;
    // Set before any form is built, so that all of them use the temporary configuration directory.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    KeyState keys;
    // The 23 columns tell this picture from the blank one of 400, and its blue value 30 is the
    // first byte of a stored pixel.
    QImage image(23, 11, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const QString file = config.filePath("start.png");
    ASSERT_TRUE(image.save(file));
    struct Case {
        QString start;
        bool escape;  // Escape is pressed while the file is read
        int width;    // of the picture open afterwards
        int messages; // boxes shown
    };
    for (const Case& c : {Case{file, false, 23, 0}, Case{config.filePath("missing.png"), false, 400, 1},
                          Case{file, true, 400, 0}}) {
        SCOPED_TRACE(c.start.toStdString() + (c.escape ? " stopped" : ""));
        TEaselwinForm form;
        ScriptedBox box(&form);
        WngForm = &box;
        form.StartFile = c.start;
        bool shownFirst = false, read = false;
        // The form's own reader is copied before being replaced, so the wrapper can still decode
        // the real file. Calling form.ImageReader from inside the wrapper would call the wrapper
        // again without end.
        const auto reader = form.ImageReader;
        form.ImageReader = [&](const QString& name, dib::Dib& picture, QString& error) {
            // isVisible is already true right after show, so isExposed is asked as well: it
            // reports that the window system really has the window on the screen. The handle is
            // checked first because it is null until a native window exists.
            shownFirst = form.isVisible() && form.windowHandle() && form.windowHandle()->isExposed();
            read = true;
            if (c.escape) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&form, &press);
            }
            return reader(name, picture, error);
        };
        form.show();
        form.FormActivate();
        // The file is opened from the event loop, so events are pumped until a document exists.
        // The limit of 500 rounds with 10 ms sleeps ends the wait after about five seconds if none
        // appears.
        for (int i = 0; i < 500 && !form.HasDocument(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        if (c.escape) {
            // The release is sent only after the wait, so Escape counts as held for the whole
            // read.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &release);
        }
        // This holds for the missing file too: the reader is called with its name and is the one
        // that reports the failure.
        EXPECT_TRUE(read);
        EXPECT_TRUE(shownFirst) << "the window shows before the file is read";
        EXPECT_EQ(form.ImageWidth, c.width);
        EXPECT_EQ(box.shown, c.messages) << "a file that cannot be read says so; a stopped one does not";
        // A failed or stopped read must still leave a usable document, the blank picture under its
        // default name.
        EXPECT_EQ(form.FileName, c.width == 400 ? QString("temp_picture.bmp") : file);
        EXPECT_EQ(form.WorkBits[0], c.width == 400 ? 0xFF : 30);
        WngForm = nullptr;
    }
}
