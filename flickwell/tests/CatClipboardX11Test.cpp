// The library view's clipboard with other X clients: a copy of this test
// program runs the view on the X display (the tests themselves run
// offscreen) and xclip, a client nobody here wrote, reads what it offers or
// offers what it pastes: the whole item, text and pictures.
#include "CatManager.h"
#include "CatWnd.h"
#include "Catalogue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace controls;

namespace {

// One executable plays both sides of a clipboard exchange. The fixture takes a lock for the
// display, saves a library file in a temporary directory and starts the program again with a role
// in its environment, which turns the otherwise skipped Serve test into the view under test. The
// two processes share that library file and a pair of pipes: words on the child's standard output
// mark its progress, and closing its standard input releases it. For a paste, xclip must own the
// clipboard before the child starts, and the result is read from the file after the child has
// exited.
constexpr const char* kChildRole = "CAT_CLIPBOARD_CHILD";
constexpr const char* kChildDir = "CAT_CLIPBOARD_DIR";
constexpr const char* kChildMode = "CAT_CLIPBOARD_MODE";

// The last row differs from the rest, so a picture that comes back upside down does not compare
// equal. The red, green and blue values of both colours differ too, which shows up swapped
// channels.
QImage TwoColourPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    for (int x = 0; x < w; ++x)
        picture.setPixelColor(x, h - 1, QColor(20, 40, 220));
    return picture;
}

// ---- The child: the view on the X display.

class ChildView : public CCatWnd {
protected:
    // Sends the message to the pipe the parent reads, where the damaged item test looks for the
    // "error: " prefix.
    void ShowTransferError(const std::string& message) override
    {
        std::printf("error: %s\n", message.c_str());
        std::fflush(stdout);
    }
};

// A library to look at: shapes of several colours, short and long names.
void SaveSampleLibrary(const std::string& path)
{
    const char* names[] = {"Arrow", "Speech bubble", "Circle", "Tick", "A name far too long for one line", "Star",
                           "Note\r\nTwo lines", "Box"};
    CCatalogue library;
    for (int i = 0; i < int(std::size(names)); ++i) {
        QImage icon(32, 32, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the background has to be cleared before shapes are
        // painted on it.
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        // Hues are 45 degrees apart: the eight items get 0, 45 and so on up to 315, so no two
        // share a colour.
        p.setBrush(QColor::fromHsv(i * 45 % 360, 200, 230));
        p.setPen(QPen(Qt::black, 1));
        if (i % 3 == 0)
            p.drawEllipse(3, 3, 26, 26);
        else if (i % 3 == 1)
            p.drawRoundedRect(3, 6, 26, 20, 5, 5);
        else
            p.drawPolygon(QPolygon({QPoint(16, 2), QPoint(30, 29), QPoint(2, 29)}));
        // Painting ends here so that SetIcon gets a finished image with no painter still active on
        // it.
        p.end();
        auto item = std::make_unique<CCatalogueOb>();
        item->SetName(names[i]);
        item->SetIcon(icon);
        library.InsertItem(i, std::move(item));
    }
    library.SetPath(path);
    library.Save(0);
}

// Runs the event loop until the parent closes our standard input.
void ServeUntilReleased()
{
    // The parent waits for this word before it asks for the clipboard. The flush matters because
    // standard output is a pipe here and would otherwise hold the line back.
    std::printf("ready\n");
    std::fflush(stdout);
    // A child whose parent never closes the pipe still ends after a minute.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        // An X selection is handed over on request, so its owner has to keep handling events for
        // as long as others may read the clipboard. Each turn gives events and the pipe up to 20
        // ms each.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 20) > 0) {
            char c;
            // A closed pipe also makes poll return, and read then gives 0. A real byte is
            // swallowed and the loop goes on.
            if (::read(0, &c, 1) <= 0)
                return;
        }
    }
}

TEST(CatClipboardChild, Serve)
{
    const QByteArray role = qgetenv(kChildRole);
    // In an ordinary run of the whole test program no role is set and this test steps aside.
    if (role.isEmpty())
        GTEST_SKIP() << "run by the clipboard tests on the X display";
    // Must give the same file name as the fixture's path, since the parent fills this library
    // before a copy and reads it after a paste.
    const std::string path = qgetenv(kChildDir).toStdString() + "/lib.vlro";
    if (role == "show")
        SaveSampleLibrary(path);
    CCatManager bar;
    // The bar is given a ChildView so that transfer errors are printed where the parent can see
    // them.
    bar.CreateView<ChildView>();
    bar.resize(220, 420);
    bar.show();
    ASSERT_TRUE(bar.OpenObjectLibrary(&path));
    CCatWnd& view = *bar.GetView();
    if (role == "copy") {
        // The selection comes first because the copy command takes the selected item, here the
        // only one the parent saved.
        view.SelectItem(0);
        bar.OnCommand(CCatWnd::kCopyItem);
        ServeUntilReleased();
    } else if (role == "paste") {
        // The clipboard's formats come from the owner in a round trip.
        for (int i = 0; i < 100 && !bar.IsCommandEnabled(CCatWnd::kPasteItem); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // The state is reported before the paste, which runs in either case. These lines are not
        // flushed one by one, so they may reach the parent only when the process exits.
        std::printf(bar.IsCommandEnabled(CCatWnd::kPasteItem) ? "enabled\n" : "disabled\n");
        bar.OnCommand(CCatWnd::kPasteItem);
        std::printf("done\n");
    } else if (role == "show") {
        bar.setWindowTitle("Library bar");
        bar.resize(240, 460);
        bar.move(20, 20);
        // An unset or non-numeric mode reads as 0.
        view.SetViewMode(qEnvironmentVariableIntValue(kChildMode));
        view.setFocus();
        view.SelectItem(1);
        ServeUntilReleased();
    }
}

// ---- The parent: offscreen, talking to both over the X display.

class CatClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here still runs TearDown, with lock_ at -1 and no owner started.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xclip").isEmpty())
            GTEST_SKIP() << "needs an X display and xclip";
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("lib.vlro").toStdString();
        // One clipboard per display: tests run side by side take turns.
        const std::string lock = "/tmp/flickwell-clipboard-" + qgetenv("DISPLAY").replace(':', '_').toStdString();
        // Display ":1" gives a lock file ending in "_1". O_CLOEXEC keeps the descriptor out of the
        // child and xclip; a copy inherited by a process that lives on would hold the lock after
        // TearDown closes ours.
        lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock_, 0);
        // Blocks until the test that holds the display's turn closes its descriptor.
        ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
    }
    void TearDown() override
    {
        // xclip has to be gone before the lock is released, or the next test could start while
        // this one's data is still on the clipboard.
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished(10000);
        }
        if (lock_ >= 0)
            ::close(lock_); // releases the turn
    }

    // Takes the items over and appends them in order; an empty vector writes a library without
    // items. A failed assertion leaves only this helper, not the calling test.
    void SaveLibrary(std::vector<std::unique_ptr<CCatalogueOb>> items)
    {
        CCatalogue library;
        for (auto& item : items)
            library.InsertItem(library.GetCount(), std::move(item));
        library.SetPath(path);
        ASSERT_EQ(library.Save(0), 0);
    }
    void StartChild(QProcess& child, const char* role)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Overrides the offscreen platform that the tests themselves run on. The environment must
        // be complete before start, as later changes do not reach a running process.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(kChildRole, role);
        env.insert(kChildDir, dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CatClipboardChild.Serve", "--gtest_brief=1"});
        ASSERT_TRUE(child.waitForStarted(30000));
    }
    // What the child printed until `word` (or its end).
    static QByteArray ReadUntil(QProcess& child, const QByteArray& word)
    {
        QByteArray out;
        // Waits in slices of a second, so a child that ends early is noticed long before the
        // minute is up. The result may run past the word or lack it, which is why callers check
        // its contents.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!out.contains(word) && std::chrono::steady_clock::now() < until) {
            if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
                break;
            out += child.readAllStandardOutput();
        }
        return out;
    }
    // A timeout, a failed start and a target nobody offers all come back as empty bytes, so
    // callers compare against expected contents.
    static QByteArray Xclip(const QStringList& args)
    {
        QProcess p;
        p.start("xclip", QStringList{"-selection", "clipboard"} + args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput();
    }
    // xclip owns the clipboard with `bytes` under `target` until TearDown.
    void Offer(const QString& target, const QByteArray& bytes)
    {
        const QString file = dir.filePath("offer");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out the buffered bytes before xclip opens the file.
        f.close();
        // With -quiet xclip stays in the foreground instead of forking, so owner is the very
        // process that holds the selection and killing it gives the clipboard up.
        owner.start("xclip", {"-quiet", "-selection", "clipboard", "-i", "-t", target, file});
        ASSERT_TRUE(owner.waitForStarted(30000));
        // A started xclip does not own the selection yet. Its target list is polled until the
        // target appears, with 300 pauses of 100 ms at most.
        for (int i = 0; i < 300 && !Xclip({"-o", "-t", "TARGETS"}).contains(target.toUtf8()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(Xclip({"-o", "-t", "TARGETS"}).contains(target.toUtf8()));
    }
    // Pastes in the child; the library as the child saved it.
    std::unique_ptr<CCatalogue> PasteInChild(QByteArray& said)
    {
        QProcess child;
        StartChild(child, "paste");
        said = ReadUntil(child, "done");
        child.closeWriteChannel();
        // The file is opened only after the child has exited, so what is read is what the paste
        // saved, not the child's state in memory.
        EXPECT_TRUE(child.waitForFinished(60000));
        auto library = std::make_unique<CCatalogue>();
        EXPECT_EQ(library->OpenObjectFile(path), 0) << library->LastError();
        return library;
    }

    // Declared before owner and so destroyed after it: the directory outlives the process that
    // reads the offered file.
    QTemporaryDir dir;
    std::string path;
    QProcess owner;
    int lock_ = -1;
};

TEST_F(CatClipboardX11, OtherClientsReadTheItemItsTextAndItsPicture)
{
    auto item = std::make_unique<CCatalogueOb>();
    item->SetName("Shared item");
    const std::string text = "Hello from the library";
    item->AddClipboardData(CCatalogueOb::kTextId, "", text.data(), uint32_t(text.size()));
    const QImage picture = TwoColourPicture(20, 10);
    CDib dib;
    ASSERT_TRUE(dib.FromBitmap(picture, 24));
    const std::vector<uint8_t> packed = dib.ToPackedDIB();
    item->AddClipboardData(CCatalogueOb::kPackedBitmapId, "", packed.data(), uint32_t(packed.size()));
    item->SetIconFromImage(picture, nullptr, 32);
    // Taken now because the item is moved away below. It is the reference for the bytes xclip
    // reads at the end.
    const std::vector<uint8_t> stream = item->ToStream();
    std::vector<std::unique_ptr<CCatalogueOb>> items;
    items.push_back(std::move(item));
    SaveLibrary(std::move(items));

    QProcess child;
    StartChild(child, "copy");
    ASSERT_TRUE(ReadUntil(child, "ready").contains("ready"));
    const QByteArray targets = Xclip({"-o", "-t", "TARGETS"});
    EXPECT_TRUE(targets.contains(CCatalogueOb::kClipboardFormat)) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_EQ(Xclip({"-o", "-t", "UTF8_STRING"}).toStdString(), text);
    const QImage png = QImage::fromData(Xclip({"-o", "-t", "image/png"}), "PNG");
    // The PNG reader picks its own pixel format, so the picture is converted to the original's
    // before the two are compared.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), picture);
    const QByteArray whole = Xclip({"-o", "-t", CCatalogueOb::kClipboardFormat});
    // Byte for byte equality shows that saving, loading and copying the item changed nothing in
    // its stream.
    EXPECT_EQ(std::vector<uint8_t>(whole.begin(), whole.end()), stream);
    // Ends ServeUntilReleased in the child, which would otherwise keep the clipboard until its own
    // time runs out.
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(60000));
}

TEST_F(CatClipboardX11, TextAPictureAndAWholeItemFromAnotherClientBecomeItems)
{
    // Starts empty and is kept through the whole test: each child opens what the one before it
    // saved, so the counts run 1, 2, 3.
    SaveLibrary({});
    QByteArray said;

    Offer("UTF8_STRING", "Pasted from xclip\tdone");
    auto library = PasteInChild(said);
    EXPECT_TRUE(said.contains("enabled")) << said.toStdString();
    ASSERT_EQ(library->GetCount(), 1) << said.toStdString();
    EXPECT_EQ(library->GetItem(0)->GetName(), "Pasted from xclip done");
    // QProcess does not start again while it is running, so the old owner must have ended before
    // the next Offer.
    owner.kill();
    owner.waitForFinished(10000);

    const QImage picture = TwoColourPicture(20, 10);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    Offer("image/png", png);
    library = PasteInChild(said);
    ASSERT_EQ(library->GetCount(), 2) << said.toStdString();
    const CCatalogueOb& bitmap = *library->GetItem(1);
    EXPECT_EQ(bitmap.GetName(), "Bitmap");
    ASSERT_EQ(bitmap.Blocks().size(), 1u);
    CDib back;
    ASSERT_TRUE(back.FromPackedDIB(bitmap.Blocks()[0].bytes.data(), bitmap.Blocks()[0].bytes.size()));
    EXPECT_EQ(back.CreateBitmap().convertToFormat(QImage::Format_RGB32), picture);
    owner.kill();
    owner.waitForFinished(10000);

    CCatalogueOb whole;
    whole.SetName("Whole item");
    whole.SetData("Vidlore Format", "shape", 5);
    const std::vector<uint8_t> stream = whole.ToStream();
    Offer(CCatalogueOb::kClipboardFormat, QByteArray(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size())));
    library = PasteInChild(said);
    ASSERT_EQ(library->GetCount(), 3) << said.toStdString();
    EXPECT_EQ(library->GetItem(2)->GetName(), "Whole item");
    owner.kill();
    owner.waitForFinished(10000);

    // A damaged item from another client is refused with a message.
    std::vector<uint8_t> damaged = stream;
    // Three bytes short, the stream begins just like the good one and lacks only its end.
    damaged.resize(damaged.size() - 3);
    Offer(CCatalogueOb::kClipboardFormat,
          QByteArray(reinterpret_cast<const char*>(damaged.data()), qsizetype(damaged.size())));
    library = PasteInChild(said);
    EXPECT_TRUE(said.contains("error: ")) << said.toStdString();
    EXPECT_EQ(library->GetCount(), 3);
}

} // namespace
