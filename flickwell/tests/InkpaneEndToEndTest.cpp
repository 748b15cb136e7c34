// The annotation library as a person uses it, on an X server of the test's
// own: the program starts with its Inkpane window, the person makes a new
// library (naming its file), imports a picture and draws a new shape into
// it, double-clicks the picture to place it on the screen as a floating
// shape, records a take from a second start, and the decoded movie shows the
// shape. After a restart the library is opened again and still holds both.
#include "ProgramTestSupport.h"
#include "RecorderTestSupport.h"

#include "Catalogue.h"
#include "ShapeObject.h"

#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480, kRate = 10;
constexpr int kShapeW = 64, kShapeH = 48;

using flicktest::HaveTool;
using flicktest::RunCommand;

// xdotool and ImageMagick on the test's own display.
class Desk {
public:
    explicit Desk(std::string display) : display_(std::move(display)) {}

    std::string Xdo(const std::string& args) const
    {
        return RunCommand("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null");
    }
    // The first window whose title is exactly `title`, waiting for it.
    std::string WaitWindow(const std::string& title, int ms = 20000) const
    {
        for (int waited = 0; waited < ms; waited += 100) {
            std::istringstream ids(Xdo("search --onlyvisible --name '^" + title + "$'"));
            std::string id;
            if (ids >> id)
                return id;
            QThread::msleep(100);
        }
        return {};
    }
    bool WaitGone(const std::string& title, int ms = 20000) const
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (Xdo("search --onlyvisible --name '^" + title + "$'").empty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    QRect Geometry(const std::string& id) const
    {
        std::map<std::string, int> v;
        std::istringstream in(Xdo("getwindowgeometry --shell " + id));
        for (std::string line; std::getline(in, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
    }
    QImage Screen() const
    {
        const std::string rgb = RunCommand("import -display " + display_ + " -window root -depth 8 rgb:- 2>/dev/null");
        if (rgb.size() != size_t(kWidth) * kHeight * 3)
            return {};
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(image.scanLine(y), rgb.data() + size_t(y) * kWidth * 3, size_t(kWidth) * 3);
        return image;
    }
    // With INKPANE_TEST_SHOTS naming a folder, the screen is kept there at
    // each step, to see where a run went astray.
    void Snap(const std::string& step) const
    {
        if (const char* dir = std::getenv("INKPANE_TEST_SHOTS"))
            RunCommand("import -display " + display_ + " -window root '" + dir + "/" + step + ".png'");
    }
    void Click(QPoint at, int button = 1, int repeat = 1) const
    {
        Xdo("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()));
        QThread::msleep(150);
        Xdo("click --repeat " + std::to_string(repeat) + " --delay 80 " + std::to_string(button));
        QThread::msleep(300);
    }
    void Key(const std::string& keys) const
    {
        Xdo("key --clearmodifiers " + keys);
        QThread::msleep(300);
    }
    // With no window manager on the display, a new dialog gets the
    // keyboard only when it is given it.
    void Focus(const std::string& id) const
    {
        Xdo("windowfocus --sync " + id);
        QThread::msleep(200);
    }
    void Type(const std::string& text) const
    {
        Xdo("type --delay 20 '" + text + "'");
        QThread::msleep(200);
    }
    // Types a path into the file dialog titled `title` and presses Return.
    // The dialog's completer lists a folder's entries as they load, and
    // while its list is up Return only closes the list; on a busy machine
    // the list can come up again after the first Return. So Return is
    // pressed again while the dialog stays.
    bool AnswerFileDialog(const std::string& title, const std::string& path) const
    {
        const std::string id = WaitWindow(title);
        if (id.empty())
            return false;
        Focus(id);
        Type(path);
        for (int tries = 0; tries < 5; ++tries) {
            Key("Return");
            if (WaitGone(title, 6000))
                return true;
            Snap(title + " still up " + std::to_string(tries));
        }
        return false;
    }

private:
    std::string display_;
};

bool Near(QRgb p, int r, int g, int b)
{
    return std::abs(qRed(p) - r) <= 8 && std::abs(qGreen(p) - g) <= 8 && std::abs(qBlue(p) - b) <= 8;
}

// The top row of the library view inside the Inkpane window: the first row,
// down a column near the window's left edge, in the view's background (pale
// yellow for object libraries).
int ViewTop(const QImage& screen, const QRect& window)
{
    const int x = window.left() + window.width() / 2;
    for (int y = window.top(); y < window.bottom(); ++y)
        if (Near(screen.pixel(x, y), 255, 255, 128))
            return y;
    return -1;
}

// The first item's icon box: the first pixel off the background along a row
// a little below the view's top.
QPoint FirstItem(const QImage& screen, const QRect& window, int viewTop)
{
    const int y = viewTop + 20;
    for (int x = window.left() + 4; x < window.right(); ++x)
        if (!Near(screen.pixel(x, y), 255, 255, 128) && Near(screen.pixel(x - 1, y), 255, 255, 128))
            return QPoint(x + 19, y);
    return {};
}

} // namespace

TEST(InkpaneEndToEnd, ANewLibraryWithAPictureAndAShapeThePlacedShapeIsRecordedAndTheLibraryStays)
{
    if (!HaveTool("Xvfb") || !HaveTool("ffmpeg") || !HaveTool("xdotool") || !HaveTool("import"))
        GTEST_SKIP() << "needs Xvfb, ffmpeg, xdotool and ImageMagick's import";

    flicktest::ProgramFolders folders;
    const fs::path root = folders.Root();
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(kWidth, kHeight)) << "the private X server did not come up";
    const Desk desk(display.Name());

    // A picture of one colour no screen here shows.
    const fs::path picture = root / "shape.bmp";
    QImage art(kShapeW, kShapeH, QImage::Format_RGB888);
    art.fill(QColor(255, 0, 255));
    ASSERT_TRUE(art.save(QString::fromStdString(picture.string())));
    const fs::path libraryFile = root / "Mine.vlro";

    ASSERT_TRUE(folders.WriteSettings([](registry::Key& key, const char* s) {
        key.WriteInteger(s, "AviHandler", int64_t('Z' | 'M' << 8 | 'B' << 16 | uint32_t('V') << 24));
        key.WriteInteger(s, "AviFRRate", kRate);
        key.WriteInteger(s, "AviFRScale", 1);
        key.WriteInteger(s, "AviAutoConfig", 0);
        key.WriteInteger(s, "Preferences", 0x2000 | 0x4000); // the Inkpane window shown
        key.WriteInteger(s, "AnnotationWinLeft", 380);
        key.WriteInteger(s, "AnnotationWinTop", 20);
        key.WriteInteger(s, "AnnotationWinRight", 620);
        key.WriteInteger(s, "AnnotationWinBottom", 340);
        key.WriteInteger(s, "RecorderWinLeft", 20);
        key.WriteInteger(s, "RecorderWinTop", 360);
    }));
    QProcessEnvironment env = folders.Environment(display.Name());
    env.insert("QT_QPA_PLATFORM", "xcb");

    const auto start = [&](QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(FLICKWELL_EXE, args);
        return p.waitForStarted(10000);
    };
    const auto second = [&](const QString& sw) {
        QProcess p;
        if (!start(p, {sw}))
            return -100;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -100;
        }
        return p.exitCode();
    };
    QProcess recorder;
    ASSERT_TRUE(start(recorder, {}));
    struct Killer {
        QProcess& p;
        ~Killer()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } killer{recorder};

    const std::string inkpane = desk.WaitWindow("Inkpane");
    ASSERT_FALSE(inkpane.empty()) << "the Inkpane window did not come up";
    QThread::msleep(1000);
    const QRect window = desk.Geometry(inkpane);
    int viewTop = ViewTop(desk.Screen(), window);
    ASSERT_GT(viewTop, window.top()) << "no library view in the Inkpane window";

    // A new library: the object tab's menu ("&New..."), then its file.
    desk.Click(QPoint(window.left() + 30, viewTop - 4), 3);
    desk.Snap("01-tab-menu");
    desk.Key("n");
    ASSERT_FALSE(desk.WaitWindow("Save Library As").empty()) << "the new library asked for no file";
    ASSERT_TRUE(desk.AnswerFileDialog("Save Library As", libraryFile.string()));
    ASSERT_TRUE(flicktest::WaitUntil([&] { return fs::exists(libraryFile); }, 10000)) << [&] {
        // What was written instead, if anything (a path typed wrong lands elsewhere).
        std::string found = "no library file; the folder holds:";
        for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
            found += " " + fs::relative(e.path(), root).string();
        return found;
    }();
    QThread::msleep(500);
    viewTop = ViewTop(desk.Screen(), window);
    ASSERT_GT(viewTop, window.top());
    const QPoint inView(window.left() + window.width() / 2, viewTop + (window.bottom() - viewTop) / 2);

    // A picture: "I&mport Image..." and its file.
    desk.Click(inView, 3);
    desk.Snap("02-item-menu");
    desk.Key("m");
    ASSERT_FALSE(desk.WaitWindow("Import Image").empty()) << "no picture-open dialog";
    ASSERT_TRUE(desk.AnswerFileDialog("Import Image", picture.string()));
    QThread::msleep(500);

    // A shape drawn new: "&New Object...", OK, then OK in Edit Image.
    desk.Click(inView, 3);
    desk.Snap("03-item-menu");
    // "&New Object..." shares its letter with "Icons and &Names": the
    // letter picks it, Return chooses it.
    desk.Key("n");
    desk.Key("Return");
    const std::string newObject = desk.WaitWindow("New Object");
    ASSERT_FALSE(newObject.empty()) << "no New Object dialog";
    desk.Focus(newObject);
    desk.Key("Return");
    const std::string editImage = desk.WaitWindow("Edit Image");
    ASSERT_FALSE(editImage.empty()) << "no Edit Image dialog";
    QThread::msleep(500);
    desk.Focus(editImage);
    desk.Key("Return");
    ASSERT_TRUE(desk.WaitGone("Edit Image"));
    QThread::msleep(500);

    // Double-clicking the picture's item places it; with no place of its
    // own it lands at the screen's top-left corner.
    desk.Snap("04-items");
    const QImage before = desk.Screen();
    const QPoint item = FirstItem(before, window, viewTop);
    ASSERT_FALSE(item.isNull()) << "no item in the view";
    desk.Click(item, 1, 2);
    ASSERT_TRUE(flicktest::WaitUntil([&] { return Near(desk.Screen().pixel(20, 20), 255, 0, 255); }, 10000))
        << "the floating shape is not on the screen";
    const QImage placed = desk.Screen();
    EXPECT_TRUE(Near(placed.pixel(kShapeW - 2, kShapeH - 2), 255, 0, 255));
    EXPECT_FALSE(Near(placed.pixel(kShapeW + 6, kShapeH + 6), 255, 0, 255)) << "the shape is larger than its picture";

    // A take of the whole screen from a second start.
    ASSERT_EQ(second("/R"), 0) << "the running copy refused to record";
    ASSERT_TRUE(flicktest::WaitUntil([&] { return folders.TempMovies().size() == 1; }, 30000)) << "no take started";
    QThread::msleep(2000);
    ASSERT_EQ(second("/S"), 0) << "the running copy refused to stop";
    const fs::path movie = root / "movies" / "Capture-001.avi";
    ASSERT_TRUE(flicktest::WaitUntil([&] { return fs::exists(movie) && folders.TempMovies().empty(); }, 30000))
        << "no numbered movie was left";
    EXPECT_EQ(second("/X"), 0);
    ASSERT_TRUE(recorder.waitForFinished(20000));
    EXPECT_EQ(recorder.exitCode(), 0);

    const std::string pixels = RunCommand("ffmpeg -v error -i '" + movie.string() + "' -f rawvideo -pix_fmt rgb24 -");
    const size_t frameSize = size_t(kWidth) * kHeight * 3;
    ASSERT_GE(pixels.size(), frameSize);
    ASSERT_EQ(pixels.size() % frameSize, 0u);
    for (size_t f = 0; f * frameSize < pixels.size(); ++f) {
        const auto at = [&](int x, int y) {
            const auto* px = reinterpret_cast<const unsigned char*>(pixels.data() + f * frameSize +
                                                                    (size_t(y) * kWidth + x) * 3);
            return qRgb(px[0], px[1], px[2]);
        };
        for (QPoint p : {QPoint(2, 2), QPoint(32, 24), QPoint(kShapeW - 3, kShapeH - 3)})
            EXPECT_TRUE(Near(at(p.x(), p.y()), 255, 0, 255))
                << "frame " << f << " at " << p.x() << "," << p.y() << ": " << std::hex << at(p.x(), p.y());
        EXPECT_FALSE(Near(at(kShapeW + 6, kShapeH + 6), 255, 0, 255)) << "frame " << f;
    }

    // The library file holds the picture and the new shape.
    controls::CCatalogue library;
    ASSERT_EQ(library.OpenObjectFile(libraryFile.string()), 0) << library.LastError();
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetItem(0)->GetName(), "shape.bmp");
    EXPECT_EQ(library.GetItem(1)->GetName(), "Shape-1");
    uint32_t size = 0;
    library.GetItem(0)->GetData(flickwell::CShapeObject::kFormat, nullptr, size);
    std::vector<uint8_t> block(size);
    ASSERT_EQ(library.GetItem(0)->GetData(flickwell::CShapeObject::kFormat, block.data(), size), 0);
    std::string why;
    auto shape = flickwell::CShapeObject::FromBlock(block.data(), block.size(), why);
    ASSERT_TRUE(shape) << why;
    EXPECT_EQ(shape->picture.GetWidth(), kShapeW);

    // After a restart the library is opened again: the program stores it
    // back among the open libraries when it closes.
    QProcess again;
    ASSERT_TRUE(start(again, {}));
    Killer killAgain{again};
    ASSERT_FALSE(desk.WaitWindow("Inkpane").empty());
    QThread::msleep(1000);
    EXPECT_EQ(second("/X"), 0);
    ASSERT_TRUE(again.waitForFinished(20000));
    registry::Key key(flickwell::kProfileKey, root / "config");
    ASSERT_TRUE(key.Load());
    const std::string mru = key.ReadString(flickwell::kSettingsSection, "CatalogueFilesMru", "");
    EXPECT_NE(mru.find(libraryFile.string()), std::string::npos) << mru;
}
