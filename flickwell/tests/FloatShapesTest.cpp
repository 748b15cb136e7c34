// Floating shape windows and the shape dialogs: where a shape lands (its own
// centre, a drop point, the cascade, pulled back inside the screen), its
// picture at its scale and the outline its see-through colour cuts, the
// window's requests, the New Object and Resize annotation checks, the import
// of a GIF's see-through colour, and the picture-open preview.
#include "FloatWnd.h"
#include "GifTransparency.h"
#include "LayoutObject.h"
#include "NewObjectDlg.h"
#include "PictureOpenDlg.h"
#include "ResizeAnnotationDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <fstream>

using namespace flickwell;

namespace {

// Fills a w × h picture with one colour and stores it at 24 bits. Without a fourth argument the
// shape has no see-through colour. The centre is left alone, so a test that needs a place sets
// centreX and centreY itself.
std::unique_ptr<CShapeObject> Shape(int w, int h, QColor colour, uint32_t transparent = CShapeObject::kNoColour)
{
    auto s = std::make_unique<CShapeObject>();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    s->picture.FromBitmap(image, 24);
    s->transparent = transparent;
    return s;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters because the GIF's pixel data holds 0x0A, which a text stream may rewrite
    // on some platforms. The stream closes on return, so the bytes are on file before the caller
    // reads them.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 2 × 1 GIF: a red and a green pixel, green named see-through.
std::vector<uint8_t> TwoPixelGif()
{
    // The pixel data starts with code size 2, which makes 4 the clear code and 5 the end code.
    // Three bits at a time from the low end, 0x44 0x0A reads as 4, 0, 1, 5: clear, red, green,
    // end. The table, the see-through index and these codes depend on each other, so change them
    // together.
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,   // screen, 2-entry global table
            0xFF, 0, 0, 0, 0xFF, 0,                                   // red, green
            0x21, 0xF9, 4, 1, 0, 0, 1, 0,                             // see-through index 1
            0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                          // the picture
            2, 2, 0x44, 0x0A, 0,                                      // clear, 0, 1, end
            0x3B};
}

} // namespace

TEST(FloatPlacement, CascadeStepsAHundredPixelsAndRestartsAtTheEdges)
{
    FloatWindows floats;
    const QRect screen(0, 0, 400, 300);
    const QSize size(60, 40);
    // A centre of (0, 0) counts as no place at all and brings in the cascade. The cascade's
    // position lives in the FloatWindows object, so the calls must share one object and their
    // order decides the results.
    const QRect a = floats.ShowPosition(QPoint(0, 0), size, screen);
    const QRect b = floats.ShowPosition(QPoint(0, 0), size, screen);
    const QRect c = floats.ShowPosition(QPoint(0, 0), size, screen);
    EXPECT_EQ(a.topLeft(), QPoint(0, 0));
    EXPECT_EQ(b.topLeft(), QPoint(100, 100));
    EXPECT_EQ(c.topLeft(), QPoint(200, 200));
    // The fourth would leave the bottom: that direction starts again.
    const QRect d = floats.ShowPosition(QPoint(0, 0), size, screen);
    // Each direction is judged alone: 300 + 60 = 360 still fits the width of 400, while 300 + 40 =
    // 340 passes the height of 300, so only the top goes back to 0.
    EXPECT_EQ(d.left(), 300);
    EXPECT_EQ(d.top(), 0);
    for (const QRect& r : {a, b, c, d})
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y();
}

TEST(FloatPlacement, AShapeDroppedHalfOffTheScreenIsPulledBackInside)
{
    FloatWindows floats;
    // The screen starts at x = -100, as a monitor left of the main one does, so its right edge is
    // at 400 and pulling back to 0 instead of the screen's own left would fail.
    const QRect screen(-100, 0, 500, 300);
    struct Case {
        QPoint centre;
        QPoint topLeft;
    };
    // Half the size is taken off the centre, then the result is pulled inside. For the first case
    // 395 - 30 = 365 would end at 425, so left becomes 400 - 60 = 340, and top is 150 - 20 = 130.
    const Case cases[] = {
        {{395, 150}, {340, 130}},  // past the right edge
        {{-95, 5}, {-100, 0}},     // past the left and top edges
        {{200, 299}, {170, 260}},  // past the bottom
        {{200, 150}, {170, 130}},  // inside: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(floats.ShowPosition(c.centre, QSize(60, 40), screen).topLeft(), c.topLeft)
            << c.centre.x() << "," << c.centre.y();
    // Windows with a place of their own use up no cascade step.
    EXPECT_EQ(floats.cascadeX, 0);
}

TEST(FloatPicture, ScaleSizesThePictureAndTheSeeThroughColourCutsTheOutline)
{
    QImage picture, mask;
    std::string error;
    auto shape = Shape(30, 20, Qt::white, 0x00FFFFFF);
    QImage body(30, 20, QImage::Format_RGB32);
    body.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the square is finished before
    // FromBitmap reads the image.
    QPainter(&body).fillRect(QRect(10, 5, 10, 10), Qt::red);
    shape->picture.FromBitmap(body, 24);
    ASSERT_TRUE(FloatWindows::MakePicture(*shape, picture, mask, error));
    EXPECT_EQ(picture.size(), QSize(30, 20));
    ASSERT_FALSE(mask.isNull());
    // Set bits are the opaque part: exactly the red square.
    EXPECT_EQ(mask.pixelIndex(0, 0), 0);
    EXPECT_EQ(mask.pixelIndex(12, 7), 1);

    shape->SetScale(true, 200, 200);
    ASSERT_TRUE(FloatWindows::MakePicture(*shape, picture, mask, error));
    EXPECT_EQ(picture.size(), QSize(60, 40));
    // The two scales apply separately once they are not kept together: 10 % of 30 and 15 % of 20
    // both give 3.
    shape->SetScale(false, 10, 15);
    ASSERT_TRUE(FloatWindows::MakePicture(*shape, picture, mask, error));
    EXPECT_EQ(picture.size(), QSize(3, 3));

    auto opaque = Shape(8, 8, Qt::blue);
    ASSERT_TRUE(FloatWindows::MakePicture(*opaque, picture, mask, error));
    // A null mask means an uncut rectangle. The same variable held the white shape's mask before,
    // so MakePicture must clear it and not merely leave it alone.
    EXPECT_TRUE(mask.isNull());

    // A block may hold any picture the limit allows; one that would be too
    // large a window at its scale is refused with a reason.
    auto wide = Shape(8000, 2, Qt::blue);
    // 8000 pixels at 400 % would make a window 32000 wide.
    wide->SetScale(false, 400, 100);
    EXPECT_FALSE(FloatWindows::MakePicture(*wide, picture, mask, error));
    EXPECT_FALSE(error.empty());
}

TEST(FloatWindow, PlacedWindowsFollowTheirShapesAndAskTheirOwner)
{
    FloatWindows floats;
    std::vector<std::pair<int, CFloatWnd*>> asked;
    // Set before the first PlaceShape, since the callback is what connects each new window's
    // requests to the list.
    floats.onCreated = [&](CFloatWnd* w) {
        QObject::connect(w, &CFloatWnd::Request,
                         [&](int message, CFloatWnd* from, bool) { asked.emplace_back(message, from); });
    };
    std::string error;
    auto placed = Shape(40, 20, Qt::red);
    placed->centreX = 300;
    placed->centreY = 200;
    CFloatWnd* w = floats.PlaceShape(std::move(placed), false, std::nullopt, false, error);
    ASSERT_TRUE(w);
    // The centre (300, 200) less half of 40 × 20 gives the corner (280, 190). A shape shown at its
    // own stored centre counts as unchanged, while the drop below writes a new centre and so marks
    // a change.
    EXPECT_EQ(w->geometry(), QRect(280, 190, 40, 20));
    EXPECT_FALSE(w->Changed());
    CFloatWnd* dropped = floats.PlaceShape(Shape(40, 20, Qt::red), false, QPoint(500, 400), false, error);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->Shape().centreX, 500);
    EXPECT_TRUE(dropped->Changed());
    // A picture whose size cannot be read gets a 120 × 160 window.
    CFloatWnd* blank = floats.PlaceShape(std::make_unique<CShapeObject>(), false, QPoint(400, 400), false, error);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->size(), QSize(120, 160));

    w->move(100, 100);
    // The command only sends a request. The handler here records it and closes nothing, so the
    // window stays usable for the commands that follow.
    w->OnCommand(CFloatWnd::ID_FLOAT_CLOSE);
    // The moved window's centre is stored back in its shape: 100 + 40 / 2 = 120.
    EXPECT_EQ(w->Shape().centreX, 120);
    EXPECT_TRUE(w->Changed());
    // Stands in for the resize dialog. Returning true reports an accepted change, which the window
    // passes on as kRescaled.
    w->runResize = [](CFloatWnd& f) {
        f.Shape().SetScale(true, 200, 200);
        return true;
    };
    w->OnCommand(CFloatWnd::ID_FLOAT_RESIZE);
    w->OnCommand(CFloatWnd::ID_FLOAT_SAVE_LAYOUT);
    w->OnCommand(CFloatWnd::ID_FLOAT_CLOSE_ALL);
    w->OnCommand(CFloatWnd::ID_FLOAT_REFRESH);
    const std::vector<std::pair<int, CFloatWnd*>> expected = {{CFloatWnd::kClose, w}, {CFloatWnd::kRescaled, w},
                                                               {CFloatWnd::kSaveLayout, w}, {CFloatWnd::kCloseAll, w},
                                                               {CFloatWnd::kRefresh, w}};
    EXPECT_EQ(asked, expected);

    // The layout borrows the windows' shapes in list order; a window moved
    // to the end (a click on it) comes last.
    floats.MoveToEnd(w);
    const std::vector<CShapeObject*> shapes = floats.Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    // The same address, not an equal copy: the shape still belongs to its window.
    EXPECT_EQ(shapes.back(), &w->Shape());
    floats.Close(dropped);
    EXPECT_EQ(floats.Count(), 2);
    floats.CloseAll();
    EXPECT_EQ(floats.Count(), 0);
}

TEST(FloatWindow, ALayoutPlacesEveryShapeItHolds)
{
    CShapeObject a = *Shape(10, 10, Qt::red), b = *Shape(10, 10, Qt::green);
    a.centreX = 50, a.centreY = 60;
    b.centreX = 200, b.centreY = 90;
    CLayoutObject saved(1, {&a, &b});
    // The layout goes through its stored form and back, so the positions checked below come from
    // the block and not from a and b.
    const std::vector<uint8_t> block = saved.ToBlock();
    std::string why;
    auto layout = CLayoutObject::FromBlock(block.data(), block.size(), why);
    ASSERT_TRUE(layout);
    FloatWindows floats;
    EXPECT_EQ(floats.PlaceLayout(*layout, why), 2);
    ASSERT_EQ(floats.Count(), 2);
    // The second window belongs to b: 200 - 5 and 90 - 5 give its corner, and being at its saved
    // centre it is unchanged.
    EXPECT_EQ(floats.List()[1]->geometry(), QRect(195, 85, 10, 10));
    EXPECT_FALSE(floats.List()[1]->Changed());
}

TEST(NewObjectDialog, RefusesEachBadFieldInOrder)
{
    struct Case {
        const char *name, *width, *height, *message;
    };
    // The row with both a bad name and the width "x" expects the name's message, which fixes that
    // check as the earlier one.
    const Case cases[] = {
        {"", "10", "10", "Please enter a name"},
        {"a?b", "10", "10", "Invalid characters in name"},
        {"a\"b", "10", "10", "Invalid characters in name"},
        {"a|b", "x", "10", "Invalid characters in name"},
        {"arrow", "0", "10", "Invalid width entered"},
        {"arrow", "-5", "10", "Invalid width entered"},
        {"arrow", "12a", "10", "Invalid width entered"},
        {"arrow", "10", "", "Invalid height entered"},
    };
    for (const Case& c : cases) {
        CNewObjectDlg dlg(120, 160, 3, nullptr);
        QString said;
        // Catches the message as text, so the test can compare it.
        dlg.SetMessageSink([&](const QString& t) { said = t; });
        dlg.NameBox()->setText(c.name);
        dlg.WidthBox()->setText(c.width);
        dlg.HeightBox()->setText(c.height);
        dlg.accept();
        EXPECT_EQ(said, c.message) << c.name << " " << c.width << " " << c.height;
        // Rejected is also a dialog's result before it is closed, so this shows that accept()
        // turned the input down.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    CNewObjectDlg dlg(120, 160, 3, nullptr);
    EXPECT_EQ(dlg.NameBox()->text(), "Shape-3");
    dlg.WidthBox()->setText("64");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.width, 64);
    // The height box was not touched, so the default given to the constructor comes through.
    EXPECT_EQ(dlg.height, 160);
    EXPECT_EQ(dlg.name, "Shape-3");
}

TEST(ResizeAnnotationDialog, KeepEchoesStepsStayInRangeAndOkStoresTheScales)
{
    CShapeObject shape;
    CResizeAnnotationDlg dlg(shape, QRect(100, 100, 50, 50), QRect(0, 0, 1920, 1080));
    // Keep is on for a fresh shape, so typing in one box fills the other.
    dlg.HorizontalBox()->setText("150");
    EXPECT_EQ(dlg.VerticalBox()->text(), "150");
    dlg.accept();
    bool keep = false;
    uint32_t h = 0, v = 0;
    shape.GetScale(keep, h, v);
    EXPECT_TRUE(keep);
    EXPECT_EQ(h, 150u);
    EXPECT_TRUE(dlg.Changed());

    CResizeAnnotationDlg second(shape, QRect(100, 100, 50, 50), QRect(0, 0, 1920, 1080));
    // Keep goes off before the typing, so 200 stays in its own box. The 150 beside it was stored
    // in the shape by the first dialog.
    second.KeepBox()->setChecked(false);
    second.VerticalBox()->setText("200");
    EXPECT_EQ(second.HorizontalBox()->text(), "150");
    second.accept();
    shape.GetScale(keep, h, v);
    EXPECT_FALSE(keep);
    EXPECT_EQ(v, 200u);

    struct Step {
        const char* text;
        int direction, result;
    };
    // A step moves by 10 and stops at the limits: 395 + 10 is held at 400, and 15 - 10 at 10. Text
    // that is no number or lies out of range, such as "9", gives 100 instead of a step.
    const Step steps[] = {{"395", 1, 400}, {"400", 1, 400}, {"15", -1, 10}, {"20", -1, 10},
                          {"abc", 1, 100}, {"9", -1, 100},  {"150", 0, 150}};
    for (const Step& s : steps)
        EXPECT_EQ(CResizeAnnotationDlg::SteppedValue(s.text, s.direction), s.result) << s.text;

    CResizeAnnotationDlg bad(shape, QRect(), QRect(0, 0, 1920, 1080));
    QString said;
    bad.SetMessageSink([&](const QString& t) { said = t; });
    bad.HorizontalBox()->setText("401");
    bad.accept();
    EXPECT_EQ(said, "You entered an invalid Horizonal Scale.  It must be a whole integer between 10 and 400.");
    // The second dialog left the shape with keep off and 200 vertically, so the 100 and the ticked
    // box come from this call.
    bad.OnDefault();
    EXPECT_EQ(bad.VerticalBox()->text(), "100");
    EXPECT_TRUE(bad.KeepBox()->isChecked());
}

TEST(PictureImport, AGifsSeeThroughIndexBecomesTheShapesTransparentColour)
{
    QTemporaryDir dir;
    const std::string gif = (dir.path() + "/two.gif").toStdString();
    WriteBytes(gif, TwoPixelGif());
    controls::CDib picture;
    uint32_t transparent = 0;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(gif, picture, transparent, error)) << error;
    EXPECT_EQ(transparent, 0x0000FF00u);
    const QImage image = picture.CreateBitmap();
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);

    const std::string bmp = (dir.path() + "/plain.bmp").toStdString();
    QImage plain(3, 3, QImage::Format_RGB888);
    plain.fill(Qt::blue);
    ASSERT_TRUE(plain.save(QString::fromStdString(bmp)));
    ASSERT_TRUE(ReadPictureFile(bmp, picture, transparent, error));
    // All bits set means no see-through colour. The variable still held the GIF's green, so the
    // reader has to reset it for each file.
    EXPECT_EQ(transparent, 0xFFFFFFFFu);
    EXPECT_FALSE(ReadPictureFile(dir.path().toStdString() + "/missing.gif", picture, transparent, error));
    EXPECT_EQ(error, "Unable to open the image file");

    // The scan refuses what it cannot trust.
    std::vector<uint8_t> bytes = TwoPixelGif();
    bytes[26] = 7; // an index beyond the two-entry table
    EXPECT_FALSE(GifTransparentColour(bytes.data(), bytes.size()));
    // The first 20 bytes end on 0x21, which opens the extension, so the data stops before any
    // see-through index.
    EXPECT_FALSE(GifTransparentColour(bytes.data(), 20));
}

TEST(PictureOpenPreview, LoadsFilesShowsNothingForFoldersAndSkipsOnePixelPictures)
{
    QTemporaryDir dir;
    CKitPreview preview;
    EXPECT_FALSE(preview.OnNewFileSelect(""));
    EXPECT_FALSE(preview.OnNewFileSelect(dir.path().toStdString()));
    EXPECT_FALSE(preview.OnNewFileSelect(dir.path().toStdString() + "/gone.bmp"));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    const std::string one = (dir.path() + "/one.bmp").toStdString();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(QString::fromStdString(one)));
    EXPECT_TRUE(preview.OnNewFileSelect(one));
    EXPECT_TRUE(preview.IsValid());
    // Loading and drawing are judged apart: the 1 × 1 picture loads and is valid, yet nothing is
    // painted for it.
    EXPECT_FALSE(preview.OnPaintPreview(p, canvas.rect()));
    const std::string wide = (dir.path() + "/wide.bmp").toStdString();
    QImage w(200, 50, QImage::Format_RGB32);
    w.fill(Qt::red);
    ASSERT_TRUE(w.save(QString::fromStdString(wide)));
    EXPECT_TRUE(preview.OnNewFileSelect(wide));
    EXPECT_TRUE(preview.OnPaintPreview(p, canvas.rect()));
    p.end();
    // Halving 200 × 50 fits the width and gives 100 × 25. The 75 rows left over are split with
    // whole-number division, so the picture starts at row 37.
    EXPECT_EQ(FitPreview(QSize(200, 50), QRect(0, 0, 100, 100)), QRect(0, 37, 100, 25));
    EXPECT_EQ(canvas.pixel(50, 50) & 0xFFFFFF, 0xFF0000u);
    // Row 10 lies above the fitted picture, which covers rows 37 to 61, so the canvas keeps its
    // white there.
    EXPECT_EQ(canvas.pixel(50, 10) & 0xFFFFFF, 0xFFFFFFu);
}
