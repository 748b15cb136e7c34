// Progress and Escape, zoom, pan and colour pick, the number conversions,
// the picture view's mapping and drawing, and the random generator.
#include "FormFixture.h"
#include "ImageView.h"
#include "Random31.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace {

void PostKey(QWidget* to, QEvent::Type type)
{
    QCoreApplication::postEvent(to, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
}

} // namespace

TEST_F(FormTest, ProgressWritesPercentAndRestoresTheText)
{
    form->SetPanelText(0, "Drawing ...");
    EXPECT_FALSE(form->Progress(0, 3));
    EXPECT_EQ(form->PanelText(0), "Working ... 0 %    0 sec");
    EXPECT_FALSE(form->Progress(1, 3));
    EXPECT_EQ(form->PanelText(0), "Working ... 33 %    0 sec");
    EXPECT_FALSE(form->Progress(2, 3));
    EXPECT_EQ(form->PanelText(0), "Working ... 66 %    0 sec");
    EXPECT_FALSE(form->Progress(3, 3));
    EXPECT_EQ(form->PanelText(0), "Drawing ..."); // the final percentage never stays
}

TEST_F(FormTest, ProgressTextReachesThePanelWhenEventsAreLetIn)
{
    // The panel can only show a text when events are let in: it gets the
    // figures at the polls, and an operation over before the first poll
    // never touches it (nothing to lay out and paint again afterwards).
    QLabel* panel = form->StatusPanels[0];
    form->SetPanelText(0, "Drawing ...");
    EXPECT_FALSE(form->Progress(0, 4));
    EXPECT_EQ(form->PanelText(0), "Working ... 0 %    0 sec");
    EXPECT_EQ(panel->text(), "Drawing ...");
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // past the poll interval
    EXPECT_FALSE(form->Progress(2, 4));
    EXPECT_EQ(panel->text(), "Working ... 50 %    0 sec");
    EXPECT_FALSE(form->Progress(4, 4));
    EXPECT_EQ(panel->text(), "Drawing ...");

    EXPECT_FALSE(form->Progress(0, 4));
    EXPECT_FALSE(form->Progress(4, 4));
    EXPECT_EQ(panel->text(), "Drawing ...");
    // A text set on purpose while the figures wait is the one shown and kept.
    EXPECT_FALSE(form->Progress(0, 4));
    form->SetPanelText(0, "Reading ...");
    EXPECT_EQ(form->PanelText(0), "Reading ...");
    EXPECT_EQ(panel->text(), "Reading ...");
}

TEST_F(FormTest, EscapeStopsALongLoop)
{
    form->SetPanelText(0, "Noise ...");
    // Events are let in at the next poll after the key, a few rows on; each
    // row here takes a millisecond, so a thousand rows leave ample time.
    int stoppedAt = -1;
    for (int i = 0; i <= 1000; ++i) {
        if (i == 40)
            PostKey(form.get(), QEvent::KeyPress);
        if (form->Progress(i, 1000)) {
            stoppedAt = i;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(stoppedAt, 40);
    EXPECT_LT(stoppedAt, 1000);
    EXPECT_EQ(form->PanelText(0), "Noise ..."); // restored at the moment of stopping

    // The Escape still held does not stop the next operation: its start waits
    // until the key is released.
    QTimer::singleShot(60, [this] { PostKey(form.get(), QEvent::KeyRelease); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(form->Progress(0, 10));
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_FALSE(form->Progress(5, 10));
}

TEST_F(FormTest, ProgressSwallowsClicksWhileItRuns)
{
    // A command must not start inside another: input that arrives during a
    // long operation is dropped, not run.
    int triggered = 0;
    QObject::connect(form->ReverseFB, &QPushButton::clicked, [&] { ++triggered; });
    const QPoint centre = form->ReverseFB->rect().center();
    QCoreApplication::postEvent(form->ReverseFB, new QMouseEvent(QEvent::MouseButtonPress, centre, form->ReverseFB->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(form->ReverseFB, new QMouseEvent(QEvent::MouseButtonRelease, centre, form->ReverseFB->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    EXPECT_FALSE(form->Progress(1, 2));
    EXPECT_EQ(triggered, 0);
}

TEST_F(FormTest, ZoomSteps)
{
    const double outs[] = {50, 25, 12.5, 6.25, 6.25};
    const double views[] = {50, 25, 12, 6, 6};
    for (int i = 0; i < 5; ++i) {
        form->ImgCtrlZoomOutClick();
        EXPECT_EQ(form->ZoomPercent, outs[i]);
        EXPECT_EQ(form->Paint1->Zoom(), views[i]);
    }
    const double ins[] = {12.5, 25, 50, 100, 200, 400, 800, 1600, 1600};
    for (double z : ins) {
        form->ImgCtrlZoomInClick();
        EXPECT_EQ(form->ZoomPercent, z);
    }
    form->Paint1->SetViewXY(100, 100);
    form->ImgCtrlResetClick();
    EXPECT_EQ(form->ZoomPercent, 100);
    EXPECT_EQ(form->Paint1->Zoom(), 100);
    EXPECT_EQ(form->Paint1->ViewX(), 0);

    form->ImgCtrlRePanClick();
    EXPECT_TRUE(form->Paint1->Centered());
    EXPECT_TRUE(form->CenterItem->isChecked());
    form->ImgCtrlRePanClick();
    EXPECT_FALSE(form->Paint1->Centered());

    // Without a picture the view commands do nothing.
    form->ReleaseDocument();
    form->ImgCtrlZoomInClick();
    EXPECT_EQ(form->ZoomPercent, 100);
}

TEST_F(FormTest, CtrlClickPicksFromThePictureAndCtrlDragPans)
{
    form->NewImage = {600, 600, 0};
    ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
    // One pixel coloured: view (10, 20) is memory row MaxY - 20.
    uint8_t* p = form->DisplayBits + size_t(form->MaxY - 20) * form->RowStride24 + 10 * 3;
    p[0] = 0x30; // blue
    p[1] = 0x20;
    p[2] = 0x10; // red
    form->ImgCtrlZoomInClick(); // 200 %
    const int X = form->Paint1->XBmp2Scr(10);
    const int Y = form->Paint1->YBmp2Scr(20);
    // The overlay would change a screen read; the pick must not see it.
    form->Paint1->SetRubberBand({TImageView::RubberKind::Rectangle, {QPoint(0, 0), QPoint(30, 30)}, 3});

    form->Paint1MouseDown(Qt::LeftButton, Qt::ControlModifier, X, Y);
    EXPECT_EQ(form->DragMode, 20);
    form->Paint1MouseUp(Qt::LeftButton, Qt::ControlModifier, X, Y);
    EXPECT_EQ(form->DragMode, 0);
    EXPECT_EQ(form->ForeColor.Color, 0x302010u);
    EXPECT_EQ(form->ForeColor.Bgr[0], 0x30);
    EXPECT_EQ(form->ForeColor.Bgr[2], 0x10);

    form->Paint1MouseDown(Qt::RightButton, Qt::ControlModifier, X, Y);
    form->Paint1MouseUp(Qt::RightButton, Qt::ControlModifier, X, Y);
    EXPECT_EQ(form->BackColor.Color, 0x302010u);

    // A drag one pixel away pans instead of picking.
    TEaselwinForm::SetColour(form->ForeColor, 0xFFFFFF);
    form->Paint1->SetViewXY(200, 200);
    const int vx = form->Paint1->ViewX();
    form->Paint1MouseDown(Qt::LeftButton, Qt::ControlModifier, X, Y);
    form->Paint1MouseMove(Qt::ControlModifier, X + 4, Y);
    EXPECT_EQ(form->Paint1->ViewX(), vx - 4); // two picture pixels at 200 %
    form->Paint1MouseUp(Qt::LeftButton, Qt::ControlModifier, X + 4, Y);
    EXPECT_EQ(form->ForeColor.Color, 0xFFFFFFu);
    EXPECT_EQ(form->DragMode, 0);
}

TEST_F(FormTest, PickColourReadsAnImage)
{
    dib::Dib image;
    ASSERT_TRUE(image.Create(400, 400, 24));
    uint8_t* p = image.Pixel24(5, 6);
    p[0] = 1;
    p[1] = 2;
    p[2] = 3;
    form->PaintColor.Bgr[3] = 0xAB;
    form->PaintColor.Factor = 0.5f;
    form->PickColour(image, 5, 6);
    EXPECT_EQ(form->PaintColor.Bgr, (std::array<uint8_t, 4>{1, 2, 3, 0xAB}));
    EXPECT_EQ(form->PaintColor.Color, 0x010203u);
    EXPECT_EQ(form->PaintColor.Factor, 1.0f);

    form->PaintColor.Factor = 0.25f;
    form->PickColour(image, -1, 6);
    form->PickColour(image, 5, 400);
    EXPECT_EQ(form->PaintColor.Color, 0x010203u);
    EXPECT_EQ(form->PaintColor.Factor, 1.0f);
}

TEST(NumberConversions, FallBackToTheDefault)
{
    struct IntCase {
        const char* text;
        int expected;
    };
    const IntCase ints[] = {{"12", 12}, {" -7 ", -7}, {"+3", 3}, {"$1F", 31}, {"0x10", 16},
                            {"", 99},   {"1.5", 99}, {"12a", 99}, {"99999999999", 99}, {"abc", 99}};
    for (const IntCase& c : ints)
        EXPECT_EQ(TEaselwinForm::StrToIntDef(c.text, 99), c.expected) << c.text;

    struct FloatCase {
        const char* text;
        double expected;
    };
    const FloatCase floats[] = {{"1.5", 1.5}, {"-0.25", -0.25}, {"3", 3}, {"1e2", 100},
                                {"", -1},     {"1,5", -1},      {"x", -1}, {"inf", -1}, {"nan", -1}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(TEaselwinForm::StrToFloatDef(c.text, -1), c.expected) << c.text;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        view.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(view.viewport()->size(), QSize(300, 200));
        dib::Dib picture;
        ASSERT_TRUE(picture.Create(100, 80, 24));
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                uint8_t* p = picture.ViewRow(y) + x * 3;
                p[0] = uint8_t(x); // blue follows x
                p[1] = uint8_t(y); // green follows the view row
                p[2] = 200;
            }
        view.Assign(std::move(picture));
    }
    TImageView view;
};

TEST_F(ViewTest, ScreenToPictureAtSeveralZooms)
{
    struct Case {
        double zoom;
        int viewX, viewY;
        int X, Y;  // a screen point
        int x, y;  // the picture point under it
    };
    const Case cases[] = {
        {100, 0, 0, 0, 0, 0, 0},       {100, 0, 0, 99, 79, 99, 79},  {100, 0, 0, 150, 100, 150, 100},
        {200, 0, 0, 1, 1, 0, 0},       {200, 0, 0, 2, 3, 1, 1},      {400, 40, 80, 1, 1, 10, 20},
        {400, 100, 120, 3, 3, 25, 30}, {50, 0, 0, 49, 39, 98, 78},   {25, 0, 0, 3, 3, 12, 12},
        {1600, 1000, 0, 15, 15, 63, 0}, {12, 0, 0, 11, 5, 91, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << "% " << c.X << "," << c.Y);
        view.SetZoom(c.zoom);
        view.SetViewXY(c.viewX, c.viewY);
        ASSERT_EQ(view.ViewX(), c.viewX);
        ASSERT_EQ(view.ViewY(), c.viewY);
        EXPECT_EQ(view.XScr2Bmp(c.X), c.x);
        EXPECT_EQ(view.YScr2Bmp(c.Y), c.y);
        if (c.zoom < 100)
            continue; // a screen pixel then covers parts of several picture pixels
        // Back again: the picture point's corner lies at or before the screen point.
        EXPECT_LE(view.XBmp2Scr(c.x), c.X);
        EXPECT_GT(view.XBmp2Scr(c.x + 1), c.X);
        EXPECT_LE(view.YBmp2Scr(c.y), c.Y);
        EXPECT_GT(view.YBmp2Scr(c.y + 1), c.Y);
    }
    // Left of and above the picture maps outside it, not onto its edge.
    view.SetZoom(100);
    view.SetCentered(true);
    EXPECT_EQ(view.XScr2Bmp(100), 0); // (300 - 100) / 2
    EXPECT_EQ(view.XScr2Bmp(99), -1);
    EXPECT_EQ(view.YScr2Bmp(60), 0);  // (200 - 80) / 2
    EXPECT_EQ(view.YScr2Bmp(59), -1);
}

TEST_F(ViewTest, OriginStaysInsideThePicture)
{
    view.SetZoom(100);
    view.SetViewXY(50, 50); // the picture fits: nothing to scroll
    EXPECT_EQ(view.ViewX(), 0);
    EXPECT_EQ(view.ViewY(), 0);
    view.SetZoom(400); // 400 x 320 on 300 x 200
    view.SetViewXY(1000, -5);
    EXPECT_EQ(view.ViewX(), 100);
    EXPECT_EQ(view.ViewY(), 0);
}

TEST_F(ViewTest, DrawsTheBottomUpMemoryUpright)
{
    const auto at = [this](int X, int Y) {
        view.Update();
        return view.viewport()->grab().toImage().pixelColor(X, Y);
    };
    view.SetZoom(100);
    QColor c = at(3, 0); // view row 0 is the last memory row
    EXPECT_EQ(c.blue(), 3);
    EXPECT_EQ(c.green(), 0);
    c = at(7, 79);
    EXPECT_EQ(c.blue(), 7);
    EXPECT_EQ(c.green(), 79);
    view.SetZoom(400);
    view.SetViewXY(40, 80);
    c = at(1, 1); // picture (10, 20)
    EXPECT_EQ(c.blue(), 10);
    EXPECT_EQ(c.green(), 20);
    // Beyond the picture: the background.
    view.SetZoom(100);
    view.SetBackground(QColor(1, 2, 250));
    c = at(250, 150);
    EXPECT_EQ(c, QColor(1, 2, 250));
}

TEST_F(ViewTest, ShowsEachPicturePixelWhereAClickPicksIt)
{
    // Every screen pixel against the picture pixel under it, worked out here
    // from the zoom and the origin: in steps of whole screen pixels when
    // zoomed in, every fourth or second picture pixel when zoomed out.
    struct Case {
        int zoom;
        int viewX, viewY;
        bool centred;
    };
    const Case cases[] = {
        {100, 0, 0, false}, {100, 0, 0, true}, {25, 0, 0, false}, {25, 0, 0, true}, {50, 0, 0, true},
        {200, 37, 21, false}, {400, 101, 123, false}, {1600, 1000, 700, false},
    };
    const QColor background(1, 2, 250);
    view.SetBackground(background);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << "% at " << c.viewX << "," << c.viewY << (c.centred ? " centred" : ""));
        view.SetCentered(c.centred);
        view.SetZoom(c.zoom);
        view.SetViewXY(c.viewX, c.viewY);
        view.Update();
        const QImage shot = view.viewport()->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(300, 200));
        const int extentW = 100 * c.zoom / 100, extentH = 80 * c.zoom / 100;
        const int offX = c.centred && extentW < 300 ? (300 - extentW) / 2 : 0;
        const int offY = c.centred && extentH < 200 ? (200 - extentH) / 2 : 0;
        int wrong = 0;
        for (int Y = 0; Y < 200; ++Y)
            for (int X = 0; X < 300; ++X) {
                const int sx = X - offX + view.ViewX(), sy = Y - offY + view.ViewY();
                QColor want = background;
                if (sx >= 0 && sy >= 0 && sx < extentW && sy < extentH)
                    want = QColor(200, sy * 100 / c.zoom, sx * 100 / c.zoom);
                if (shot.pixelColor(X, Y) != want && ++wrong == 1)
                    ADD_FAILURE() << "screen " << X << "," << Y << " shows " << shot.pixelColor(X, Y).name().toStdString()
                                  << ", the picture there is " << want.name().toStdString();
            }
        EXPECT_EQ(wrong, 0);
        // Into a plain 32-bit image, cut to a region whose corner lands at
        // `at`, as into the window's backing store: the picture is written
        // there directly, and nothing outside the region is touched.
        QImage direct(340, 230, QImage::Format_RGB32);
        direct.fill(Qt::black);
        const QPoint at(17, 9);
        const QRegion part = QRegion(20, 10, 200, 150) - QRegion(60, 40, 30, 30);
        view.viewport()->render(&direct, at, part);
        for (int Y = 0; Y < direct.height(); ++Y)
            for (int X = 0; X < direct.width(); ++X) {
                const QPoint there = QPoint(X, Y) - at + part.boundingRect().topLeft();
                const QColor want = part.contains(there) ? shot.pixelColor(there) : QColor(Qt::black);
                if (direct.pixelColor(X, Y) != want && ++wrong == 1)
                    ADD_FAILURE() << "image " << X << "," << Y << " holds " << direct.pixelColor(X, Y).name().toStdString()
                                  << ", not " << want.name().toStdString();
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ViewTest, RubberBandIsDrawnOverThePictureOnly)
{
    view.SetZoom(100);
    view.SetRubberBand({TImageView::RubberKind::Line, {QPoint(0, 10), QPoint(90, 10)}, 1});
    view.Update();
    QImage shot = view.viewport()->grab().toImage();
    // Inverted: blue 50 becomes 205 on the line, and the memory is untouched.
    EXPECT_EQ(shot.pixelColor(50, 10).blue(), 255 - 50);
    EXPECT_EQ(view.Bitmap().ViewRow(10)[50 * 3], 50);
    view.ClearRubberBand();
    view.Update();
    shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 10).blue(), 50);
}

TEST_F(FormTest, StartUpSeedsTheOneGenerator)
{
    // Every random term of the editor draws from the generator start-up seeds.
    EXPECT_EQ(form->Random.state, &RuntimeRandom());
    RuntimeRandom().Seed(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(form->Random.Next());
    RuntimeRandom().Seed(1234);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(form->Random.Next(), first[i]);

    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_LT(form->Random.Next(), 0x80000000u);
        seen.insert(form->Random.Mod(7));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(form->Random.Mod(0), 0);
}
