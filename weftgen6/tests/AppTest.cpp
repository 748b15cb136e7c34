/*
 * Drives the program from outside and checks what a user would see: documents, window captions,
 * message boxes, menus and saved settings. A test that needs the program builds a StartedApp,
 * whose constructor starts it in a temporary folder and whose destructor ends it, then calls the
 * application, its main frame or a view and reads the result back. Message boxes raised in such a
 * test are recorded, and Boxes() returns their texts. Where a real dialog opens, the call blocks
 * until it closes, so a timer set beforehand looks into the dialog and dismisses it.
 */
#include "BmpDialog.h"
#include "ChFilDlg.h"
#include "FilSpec.h"
#include "MainFrame.h"
#include "MutChildWnd.h"
#include "MutagFilterDoc.h"
#include "MutagView.h"
#include "QtNotifier.h"
#include "SingleInstance.h"
#include "AppSupport.h"
#include "TestSupport.h"
#include "XformDlgTable.h"
#include "ZaprinApp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <map>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

const std::string kData = TEST_DATA_DIR;

QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(10, 120, 200));
    return image;
}

// Needs at least one open window, since front() of an empty list is undefined. The list comes in
// creation order, so this is the oldest window still open.
QMdiSubWindow* child0(CMainFrame* frame)
{
    return frame->MdiArea()->subWindowList().front();
}

} // namespace

TEST(App, StartsInItsFoldersAndSavesAtExit)
{
    auto s = std::make_unique<StartedApp>();
    ASSERT_TRUE(s->started);
    const std::string cache = s->app.GetTempDir();
    EXPECT_EQ(cache, s->dir / "data/Mutag/MutaTemp");
    EXPECT_TRUE(FileExists(cache + "/MutLog.Txt"));
    // Put there by the test, not the program, so that the clean-up at exit has a foreign file it
    // must leave alone.
    std::ofstream(cache + "/x.TMP") << "cached";
    // A second start finds this copy.
    CSingleInstance second(QString::fromStdString(s->app.GetMainDir()), QStringLiteral("Mutagram 7"));
    EXPECT_EQ(second.Acquire(), CSingleInstance::Lock::TakenByAnotherCopy);
    EXPECT_TRUE(second.AskRunningCopy());

    ASSERT_TRUE(s->app.OpenImageAsNewDoc(kData + "/picture.png"));
    const std::string settings = s->settings;
    s->app.ExitInstance();
    // Keeps the destructor of StartedApp from calling ExitInstance a second time.
    s->started = false;
    EXPECT_TRUE(FileExists(cache + "/x.TMP")); // no picture this run wrote
    registry::IniFile ini(settings);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.Read("LASTFILES", "MRO1"), kData + "/picture.png");
    // StartedApp wrote this value before the start; saving must carry it over.
    EXPECT_EQ(ini.Read("TIP", "STARTUP"), "0");
    for (const std::string& t : s->Boxes())
        ADD_FAILURE() << "box: " << t;
}

TEST(App, PastesNameDocumentsAndRefuseNonPictures)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    QApplication::clipboard()->setImage(Picture(30, 20));
    s.app.OnEditPaste();
    s.app.OnEditPaste();
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Image1", "Image2"}));
    EXPECT_EQ(s.app.DocCount(), 2);

    QApplication::clipboard()->setText(QStringLiteral("only text"));
    s.app.OnEditPaste();
    // The refused paste leaves neither a document nor an empty window behind.
    EXPECT_EQ(s.app.DocCount(), 2);
    EXPECT_EQ(s.app.MainFrame()->MdiArea()->subWindowList().size(), 2);
    ASSERT_EQ(s.Boxes().size(), 1u);
    EXPECT_EQ(s.Boxes()[0], "The contents of the clipboard\nare not an image");

    // Internal copy-paste: a new document with the picture, clipboard left empty.
    CMutagView* view = s.app.Documents().front()->View();
    view->OnInternalCopyPaste();
    EXPECT_EQ(s.app.DocCount(), 3);
    // The refused text paste used up no number, so the third picture is Image3.
    EXPECT_EQ(s.Names().back(), "Image3");
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

TEST(App, OpeningFilesAndRecentFiles)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    EXPECT_FALSE(s.app.OpenImageAsNewDoc(kData + "/broken.png"));
    // A failed load must undo itself fully: no document, no window, but a box that tells the user.
    EXPECT_EQ(s.app.DocCount(), 0);
    EXPECT_TRUE(s.app.MainFrame()->MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(s.Boxes().empty());

    const std::string copy = s.dir / "gone.png";
    std::filesystem::copy_file(kData + "/picture.png", copy);
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(copy));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(copy));
    // The second document from the same file gets a suffix to keep names distinct, while the
    // recent list below holds the path once: index 0 answers and index 1 is already past its end.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"gone", "gone-1"}));
    std::string recent;
    ASSERT_TRUE(s.app.GetRecentFile(0, recent));
    EXPECT_EQ(recent, copy);
    EXPECT_FALSE(s.app.GetRecentFile(1, recent));
    EXPECT_FALSE(s.app.GetRecentFile(7, recent));

    std::filesystem::remove(copy);
    // The broken picture has already left boxes, so the check counts from here.
    const size_t before = s.Boxes().size();
    s.app.OpenMROFile(0);
    ASSERT_EQ(s.Boxes().size(), before + 1);
    EXPECT_EQ(s.Boxes().back(), "This file has been deleted or moved");
    // Both documents stay open although their file is gone.
    EXPECT_EQ(s.app.DocCount(), 2);
}

// The program's boxes show file and document names as they are: a document
// named "p" or "<b>x</b>" is not read as markup.
TEST(App, BoxesShowNamesAsTheyAre)
{
    // The real Qt boxes are under test here, so the notifier in use is set aside and put back at
    // the end for the tests that follow.
    const Notifier previous = SetNotifier(nullptr);
    InstallQtNotifier();
    for (const char* name : {"p", "<b>x</b>.jpg"}) {
        QString shown;
        bool plain = false;
        QTimer timer;
        timer.setInterval(2);
        // AlertBox does not return until its box closes, so this timer fires inside the box's own
        // event loop, every 2 ms, until it finds the box, copies its text and accepts it.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The name Qt itself gives the text label of a QMessageBox. If it is not found,
                // both checks below fail.
                const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                shown = label ? label->text() : QString();
                plain = label && label->textFormat() == Qt::PlainText;
                box->accept();
            }
        });
        timer.start();
        AlertBox("Cache image for doc <%s> does not exist:\n<%s>\n", name, "p_1-1-0-0-0-0.TMP");
        EXPECT_EQ(shown.toStdString(),
                  FormatText("Cache image for doc <%s> does not exist:\n<p_1-1-0-0-0-0.TMP>\n", name));
        EXPECT_TRUE(plain) << name;
    }
    SetNotifier(previous);
}

TEST(App, ViewZoomsWithinItsSteps)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    CMainFrame* frame = s.app.MainFrame();
    CMutagView* view = s.app.Documents().front()->View();
    s.app.MainFrame()->MdiArea()->setActiveSubWindow(s.app.MainFrame()->MdiArea()->subWindowList().front());
    for (int i = 0; i < 8; ++i)
        view->OnZoomOut();
    // 25 is the lowest step: zooming out is disabled there, while zooming in leads to 35.
    EXPECT_EQ(view->Zoom(), 25);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(32807)->isEnabled()); // zoom out
    EXPECT_TRUE(frame->Action(32806)->isEnabled());  // zoom in
    view->OnZoomIn();
    EXPECT_EQ(view->Zoom(), 35);
    // The caption carries the zoom only when it differs from 100%; a picture at normal size shows
    // "picture, (Original)".
    EXPECT_EQ(child0(frame)->windowTitle(), QStringLiteral("picture, (Original)[35%]"));
    view->OnViewSizeNormal();
    EXPECT_EQ(view->Zoom(), 100);

    // A minimised frame does not zoom.
    auto* child = qobject_cast<CMutChildWnd*>(frame->MdiArea()->subWindowList().front());
    ASSERT_TRUE(child);
    child->showMinimized();
    EXPECT_FALSE(view->CanZoom());
    // Called directly, past the menu, so the handler itself must refuse.
    view->OnZoomIn();
    EXPECT_EQ(view->Zoom(), 100);
}

TEST(App, ProgressBarAndRunningStatusText)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    CMainFrame* frame = s.app.MainFrame();
    EXPECT_EQ(frame->StatusPaneText(), QStringLiteral("Welcome..."));
    frame->SetStatusText("abcdef");
    // The first progress value creates the bar and shows the text as set. The next one moves the
    // text on by one character, "abcdef" to "bcdefa", and 101 removes the bar and restores the
    // text.
    frame->SetProgress(10);
    EXPECT_TRUE(frame->HasProgressBar());
    EXPECT_EQ(frame->StatusPaneText(), QStringLiteral("abcdef"));
    frame->SetProgress(20);
    EXPECT_EQ(frame->StatusPaneText(), QStringLiteral("bcdefa"));
    frame->SetProgress(101);
    EXPECT_FALSE(frame->HasProgressBar());
    EXPECT_EQ(frame->StatusPaneText(), QStringLiteral("abcdef"));
}

TEST(App, OpenDialogPreviewTexts)
{
    EXPECT_EQ(CBmpDialog().windowTitle(), QStringLiteral("Select image to open"));
    // The argument is bits per pixel: 1 bit gives 2 colours. 32 has no text.
    EXPECT_EQ(CBmpDialog::ColoursText(1), QStringLiteral("Colors: 2 (monocromatic)"));
    EXPECT_EQ(CBmpDialog::ColoursText(24), QStringLiteral("Colors: 16 millions"));
    EXPECT_EQ(CBmpDialog::ColoursText(32), QString());
    // A square picture fills the area's height; a wide one its width, centred down.
    EXPECT_EQ(CBmpDialog::PreviewRect(QSize(160, 120), 50, 50), QRect(20, 0, 120, 120));
    // The scale is the smaller of the two ratios: 160/200 = 0.8 gives 160 x 80, and half of the 80
    // spare rows go above, so y = 40. The square case above scales by 120/50 = 2.4 to 120 x 120,
    // with x = (160 - 120) / 2 = 20.
    EXPECT_EQ(CBmpDialog::PreviewRect(QSize(160, 160), 200, 100), QRect(0, 40, 160, 80));
}

TEST(App, NewWindowsFitTheirPictureWithinTheFrame)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    CMainFrame* frame = s.app.MainFrame();
    // Measured rather than fixed, so the large picture below exceeds the area whatever size the
    // main frame has.
    const QSize room = frame->MdiArea()->viewport()->size();
    // A small picture shows whole, without scroll bars.
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    CMutagView* small = s.app.Documents().back()->View();
    EXPECT_GE(small->viewport()->width(), 24);
    EXPECT_GE(small->viewport()->height(), 16);
    // A scroll bar whose maximum is 0 has nowhere to scroll, so the picture fits.
    EXPECT_EQ(small->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(small->verticalScrollBar()->maximum(), 0);
    // A large one gets a frame within the main frame, and scrolls.
    const std::string large = s.dir / "large.png";
    ASSERT_TRUE(Picture(room.width() * 3, room.height() * 3).save(QString::fromStdString(large)));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(large));
    QMdiSubWindow* child = frame->MdiArea()->subWindowList().back();
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(child->geometry())) << child->geometry().x() << ","
                                                                        << child->geometry().y() << " "
                                                                        << child->width() << "x" << child->height();
    EXPECT_GT(s.app.Documents().back()->View()->horizontalScrollBar()->maximum(), 0);
}

TEST(App, TheCaptionNamesTheDocumentInFront)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    CMainFrame* frame = s.app.MainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mutagram 7"));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mutagram 7 - picture, (Original)"));
    s.app.Documents().back()->View()->OnZoomOut();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mutagram 7 - picture, (Original)[90%]"));
    // A question raised while the window closes is answered No, so the closing goes on without
    // saving.
    s.boxes.answer = IDNO;
    child0(frame)->close();
    // No event loop runs here, so objects queued for deletion are deleted by hand before the
    // caption is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mutagram 7"));
}

TEST(App, EffectDialogsShowTheProgramIcon)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    CFilSpec spec;
    spec.SetType(9);
    bool icon = false, shown = false;
    // Queued before the dialog opens and run by its event loop. A label with a pixmap counts as
    // the icon; reject() then lets OpenChooseParams return. Keeping shown apart from icon tells a
    // missing dialog from a missing picture.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                shown = true;
                for (const QLabel* l : d->findChildren<QLabel*>())
                    icon = icon || !l->pixmap().isNull();
                d->reject();
            }
    });
    OpenChooseParams(spec);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(icon);
}

TEST(App, F1InADialogShowsTheHelp)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    CAntiAliasDlg quality(s.app.MainFrame());
    bool help = false;
    // Two timers, because two dialogs block in turn. The outer one runs inside quality.exec() and
    // queues the inner one before it sends F1. The help then blocks in sendEvent, where the inner
    // timer finds it as the active modal widget, looks for its text browser and rejects it. Only
    // then does sendEvent return and quality get closed.
    QTimer::singleShot(0, &quality, [&] {
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != &quality) {
                help = d->findChild<QTextBrowser*>() != nullptr;
                d->reject();
            }
        });
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&quality, &f1);
        quality.reject();
    });
    quality.exec();
    EXPECT_TRUE(help);
}

TEST(App, EveryShortcutHasOneCommand)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    CMainFrame* frame = s.app.MainFrame();
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    // Ctrl+W (View Size Normal) and every other key reach one action only,
    // the child frames' own menus included.
    std::map<QString, QStringList> owners;
    // Qt treats a key shared by two enabled actions as ambiguous and triggers neither, so a
    // duplicate would make the shortcut dead. The search is recursive and so reaches the actions
    // of the open child window too.
    for (QAction* a : frame->findChildren<QAction*>())
        for (const QKeySequence& key : a->shortcuts())
            owners[key.toString()] << a->text();
    for (const auto& [key, actions] : owners)
        EXPECT_EQ(actions.size(), 1) << key.toStdString() << ": " << actions.join(QStringLiteral(", ")).toStdString();
    // Without this check the loop above would also pass if no shortcut were set.
    EXPECT_EQ(owners.count(QStringLiteral("Ctrl+W")), 1u);
}
