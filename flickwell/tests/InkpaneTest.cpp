// The recorder's library window without a screen: the first start's
// libraries, shapes imported and read back under their item's name, the
// paste test that takes only shapes, a layout saved from the open floating
// windows and placed again, the commands' enabling, new and edited shapes
// through their dialogs, and the icon editor's answer.
#include "CatalogDlg.h"
#include "MyCatWnd.h"
#include "NewObjectDlg.h"
#include "RecorderSettings.h"

#include "Catalogue.h"
#include "CatalogueOb.h"
#include "PntBitmapEditDlg.h"
#include "PntIconEditDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Runs five short passes, so that work one handler queues can still be served in a later pass. It
// does not wait for anything: a timer that is not yet due stays pending, and a test that depends
// on one needs WaitFor instead.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until `done`, for at most ten seconds.
bool WaitFor(const std::function<bool()>& done)
{
    // The clock is monotonic, so a change of the system time can neither shorten nor stretch the
    // limit. Each pass waits for events for at most about 50 ms before the condition is looked at
    // again.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asking once more lets a condition that came true in the last pass count even when the time
    // is up. The callback therefore runs repeatedly and must have no side effects.
    return done();
}

// One test's libraries, settings and dialog, all kept in a temporary folder. The member order
// matters: the folder path and the settings are built from dir, which must come first; being
// first, it is also destroyed last, after the dialog.
struct Inkpane {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/libraries/";
    CRecorderSettings settings{dir.path().toStdString() + "/"};
    CCatalogDlg dlg;
    std::vector<std::string> said;

    Inkpane()
    {
        // The temporary directory starts out empty, and a test may write a library file here
        // before the dialog has loaded anything.
        fs::create_directories(folder);
        // Messages are collected instead of shown, so a test can count and compare them. The
        // callback keeps a pointer to this object, which must stay where it is while the view can
        // still report.
        dlg.View()->showMessage = [this](const std::string& t) { said.push_back(t); };
    }
    CMyCatWnd& View() { return *dlg.View(); }
    // Writes a 20 by 10 picture of one colour and returns its full path. The suffix of the name
    // picks the file format, and an import uses the file name, such as "red.bmp", as the item's
    // name.
    std::string Picture(const char* name, QColor colour)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        QImage image(20, 10, QImage::Format_RGB888);
        image.fill(colour);
        image.save(QString::fromStdString(path));
        return path;
    }
};

} // namespace

TEST(Inkpane, FirstStartMakesTheLayoutLibraryAndMyShapesAndLeavesExamplesOut)
{
    Inkpane ink;
    // A fresh registry's list: the first-run mark.
    ink.settings.CatalogueFilesMru.FromText("INIT*");
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    CVlrCatManager& bar = ink.dlg.Manager();
    ASSERT_EQ(bar.GetCount(), 2);
    EXPECT_EQ(bar.GetLibraryName(0), "Layouts");
    EXPECT_TRUE(fs::exists(ink.folder + "Layouts.vlrl"));
    EXPECT_EQ(bar.GetLibraryName(1), "My shapes");
    EXPECT_EQ(bar.GetLibraryPath(1), ink.folder + "My shapes.vlro");
    EXPECT_FALSE(fs::exists(ink.folder + "My shapes.vlro")) << "no file before the first save";
    EXPECT_EQ(bar.GetActive(), 1);

    // The first import saves it; the paths go back into the settings and
    // the next start opens them.
    ASSERT_TRUE(ink.View().ImportImage(ink.Picture("red.bmp", Qt::red)));
    EXPECT_TRUE(fs::exists(ink.folder + "My shapes.vlro"));
    // The layout library goes into a setting of its own, so the list of object libraries holds one
    // entry although the bar shows two.
    ink.dlg.StoreLibraries(ink.settings);
    EXPECT_EQ(ink.settings.LayoutCatalogueLoc, ink.folder + "Layouts.vlrl");
    ASSERT_EQ(ink.settings.CatalogueFilesMru.Entries().size(), 1u);

    // A second dialog fed with the same settings stands for the next start; it can know the shape
    // only from the saved file.
    CCatalogDlg next;
    next.LoadLibraries(ink.folder, ink.settings);
    ASSERT_EQ(next.Manager().GetCount(), 2);
    EXPECT_EQ(next.Manager().GetLibrary(1)->GetCount(), 1);
    EXPECT_EQ(next.Manager().GetLibrary(1)->GetItem(0)->GetName(), "red.bmp");
}

TEST(Inkpane, ALibraryThatCannotBeReadAtStartIsNamedAndLeftAsItIs)
{
    Inkpane ink;
    const std::string damaged = ink.folder + "Examples.vlro";
    {
        // The inner block closes the stream, so all 13 bytes are on disk before the libraries are
        // loaded.
        std::ofstream out(damaged, std::ios::binary);
        out << "not a library";
    }
    ink.settings.CatalogueFilesMru.FromText("INIT*");
    std::string told;
    // Load errors arrive through the dialog's own callback, not the view's showMessage, so it has
    // to be set before LoadLibraries runs.
    ink.dlg.tell = [&](const std::string& t) { told = t; };
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    EXPECT_NE(told.find(damaged), std::string::npos) << told;
    EXPECT_EQ(ink.dlg.Manager().GetCount(), 2) << "the layout library and a new My shapes";
    EXPECT_EQ(fs::file_size(damaged), 13u) << "the damaged file is not touched";

    // A missing library is simply left out.
    told.clear();
    ink.settings.CatalogueFilesMru.FromText(ink.folder + "gone.vlro*");
    CCatalogDlg next;
    next.tell = [&](const std::string& t) { told = t; };
    next.LoadLibraries(ink.folder, ink.settings);
    EXPECT_TRUE(told.empty());
}

TEST(Inkpane, ImportedShapesReadBackUnderTheirItemsNameAndOnlyShapesMayBePasted)
{
    Inkpane ink;
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    CMyCatWnd& view = ink.View();
    ASSERT_TRUE(view.ImportImage(ink.Picture("blue.bmp", Qt::blue)));
    EXPECT_FALSE(view.ImportImage(ink.dir.path().toStdString() + "/none.bmp"));
    // One message for two imports: the successful one stays silent and the missing file reports
    // once.
    ASSERT_EQ(ink.said.size(), 1u);
    EXPECT_EQ(ink.said[0], "Unable to open the image file");

    controls::CCatalogue& library = *view.GetLibrary();
    ASSERT_EQ(library.GetCount(), 1);
    auto shape = view.ReadShape(0);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->name, "blue.bmp");
    EXPECT_EQ(shape->picture.GetWidth(), 20);
    // All ones lies outside the 24-bit colours, so an import without a see-through colour cannot
    // be confused with white, 0x00FFFFFF.
    EXPECT_EQ(shape->transparent, 0xFFFFFFFFu);
    EXPECT_FALSE(library.GetItem(0)->CreateIcon().isNull());
    // Only the item is renamed, yet the shape read back is called "Arrow": the name is taken from
    // the item at each read.
    library.GetItem(0)->SetName("Arrow");
    EXPECT_EQ(view.ReadShape(0)->name, "Arrow");
    EXPECT_FALSE(view.ReadLayout(0));

    // A damaged block is refused with a message and places nothing.
    const uint8_t junk[] = {1, 2, 3};
    library.GetItem(0)->SetData(CShapeObject::kFormat, junk, sizeof junk);
    ink.said.clear();
    EXPECT_FALSE(view.ReadShape(0));
    EXPECT_EQ(ink.said.size(), 1u);

    QMimeData text, shapeData;
    text.setText("hello");
    // A single "x" is no valid shape, but the paste test looks at the format offered and not at
    // the content.
    shapeData.setData(CShapeObject::kFormat, QByteArray("x"));
    EXPECT_FALSE(ink.dlg.Manager().CanPaste(text));
    EXPECT_TRUE(ink.dlg.Manager().CanPaste(shapeData));
    EXPECT_TRUE(ink.dlg.Manager().CanEditIcon());
}

TEST(Inkpane, ALayoutSavedFromTheFloatingWindowsPlacesThemAgain)
{
    Inkpane ink;
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    CMyCatWnd& view = ink.View();
    ASSERT_TRUE(view.ImportImage(ink.Picture("a.bmp", Qt::red)));
    ASSERT_TRUE(view.ImportImage(ink.Picture("b.bmp", Qt::green)));

    controls::CatCmdUI ui;
    ui.id = CMyCatWnd::ID_SAVE_LAYOUT;
    view.OnUpdateCommand(ui);
    EXPECT_FALSE(ui.enabled) << "no floating window is open";
    ui.id = CMyCatWnd::ID_IMPORT_IMAGE;
    view.OnUpdateCommand(ui);
    EXPECT_TRUE(ui.enabled);

    view.SelectItem(0);
    view.PlaceSelected(QPoint(300, 200));
    view.SelectItem(1);
    // Without a point the view picks the position itself.
    view.PlaceSelected(std::nullopt);
    ASSERT_EQ(view.Floats().Count(), 2);
    EXPECT_EQ(view.Floats().List()[0]->Shape().centreX, 300);

    // Save Layout from a window while an object library is shown: the
    // layout library comes up and the layout is saved half a second later.
    emit view.Floats().List()[0]->Request(CFloatWnd::kSaveLayout, view.Floats().List()[0], false);
    // Long enough for the switch to the layout library, which is checked before the delayed save
    // is waited for.
    Settle();
    EXPECT_EQ(ink.dlg.Manager().GetActive(), 0);
    ASSERT_TRUE(WaitFor([&] { return ink.dlg.Manager().GetLibrary(0)->GetCount() == 1; }));
    controls::CCatalogue& layouts = *ink.dlg.Manager().GetLibrary(0);
    EXPECT_EQ(layouts.GetItem(0)->GetName(), "Layout-1");

    view.OnCommand(CMyCatWnd::ID_CLOSE_ALL_OBJECTS);
    EXPECT_EQ(view.Floats().Count(), 0);
    EXPECT_EQ(view.Floats().cascadeX, 0);
    // The layout library is still the active one, so item 0 is now "Layout-1" and no longer
    // "a.bmp".
    view.SelectItem(0);
    view.OnCommand(CMyCatWnd::ID_OPEN_LAYOUT);
    ASSERT_EQ(view.Floats().Count(), 2);
    EXPECT_EQ(view.Floats().List()[0]->Shape().centreX, 300);
    EXPECT_EQ(view.Floats().List()[0]->Shape().name, "a.bmp");
}

TEST(Inkpane, NewAndEditedShapesGoThroughTheirDialogs)
{
    Inkpane ink;
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    CMyCatWnd& view = ink.View();
    std::pair<int, int> remembered;
    view.onObjectSize = [&](int w, int h) { remembered = {w, h}; };
    // Fills in the dialog and accepts it without running it modally. Returning result() rather
    // than true means that sizes the dialog refuses would count as a cancel.
    view.runNewObject = [](CNewObjectDlg& dlg) {
        dlg.WidthBox()->setText("30");
        dlg.HeightBox()->setText("20");
        dlg.accept();
        return dlg.result() == QDialog::Accepted;
    };
    // The callback below captures this by reference, so changing it later switches the answer
    // without installing a new callback.
    bool cancel = true;
    view.runEditImage = [&](controls::CPntBitmapEditDlg&) { return !cancel; };
    view.OnCommand(CMyCatWnd::ID_NEW_OBJECT);
    EXPECT_EQ(view.GetLibrary()->GetCount(), 0) << "cancelled in Edit Image: nothing made";
    // The size is remembered as soon as the first dialog is accepted, even though the second was
    // cancelled.
    EXPECT_EQ(remembered, std::make_pair(30, 20));
    cancel = false;
    view.OnCommand(CMyCatWnd::ID_NEW_OBJECT);
    ASSERT_EQ(view.GetLibrary()->GetCount(), 1);
    auto made = view.ReadShape(0);
    ASSERT_TRUE(made);
    // The cancelled attempt used up no number.
    EXPECT_EQ(made->name, "Shape-1");
    EXPECT_EQ(made->picture.GetWidth(), 30);
    EXPECT_EQ(made->picture.GetHeight(), 20);

    // Editing: a new see-through colour replaces the item in its place.
    ASSERT_TRUE(view.ImportImage(ink.Picture("c.bmp", Qt::red)));
    // With a second item behind it, an edit that appended its result instead of replacing item 0
    // would show up in the order.
    view.SelectItem(0);
    view.runEditImage = [](controls::CPntBitmapEditDlg& dlg) {
        dlg.GetPaintCtrl()->SetTransparentColour(0x00FFFFFF);
        dlg.GetPaintCtrl()->EnableTransparency(true);
        return true;
    };
    view.OnCommand(CMyCatWnd::ID_EDIT_IMAGE);
    ASSERT_EQ(view.GetLibrary()->GetCount(), 2);
    auto edited = view.ReadShape(0);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, "Shape-1");
    EXPECT_EQ(edited->transparent, 0x00FFFFFFu);
    EXPECT_EQ(view.GetSelection(), 0);
    EXPECT_EQ(view.ReadShape(1)->name, "c.bmp");
}

TEST(Inkpane, EditIconConfirmedUnchangedMakesTheIconOpaqueAndCancelKeepsIt)
{
    Inkpane ink;
    ink.dlg.LoadLibraries(ink.folder, ink.settings);
    ASSERT_TRUE(ink.View().ImportImage(ink.Picture("d.bmp", Qt::blue)));
    controls::CCatalogue* library = ink.View().GetLibrary();
    controls::CCatalogueOb* item = library->GetItem(0);
    // An icon with a see-through border.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // An opaque blue square covers 8 to 23 in both directions, so pixel (0, 0) lies in the
    // see-through border and (16, 16) inside the square.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            icon.setPixel(x, y, qRgb(0, 0, 255));
    item->SetIcon(icon);
    const QImage before = item->CreateIcon();
    // Without a see-through corner to begin with, the opaque corner checked at the end would prove
    // nothing.
    ASSERT_EQ(qAlpha(before.pixel(0, 0)), 0);

    CVlrCatManager& bar = ink.dlg.Manager();
    bar.runIconEditor = [](controls::CPntIconEditDlg&) { return false; };
    EXPECT_FALSE(bar.EditItemIcon(library, 0, 32));
    EXPECT_EQ(item->CreateIcon(), before);
    bar.runIconEditor = [](controls::CPntIconEditDlg&) { return true; };
    EXPECT_TRUE(bar.EditItemIcon(library, 0, 32));
    const QImage after = item->CreateIcon();
    EXPECT_EQ(qAlpha(after.pixel(0, 0)), 255) << "the see-through border now shows its substitute colour";
    // The mask drops the alpha byte, leaving just the colour: the square must still be pure blue.
    EXPECT_EQ(after.pixel(16, 16) & 0xFFFFFF, 0x0000FFu);
}
