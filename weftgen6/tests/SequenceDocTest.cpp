#include "AppSupport.h"
#include "PeakAllocation.h"
#include "FilterThread.h"
#include "MainFrame.h"
#include "MutagView.h"
#include "OvDlg.h"
#include "PicCache.h"
#include "ImageLoad.h"
#include "SequenceDoc.h"
#include "Strings.h"
#include "ChFilDlg.h"
#include "ColorTV.h"
#include "HsvSelDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QImageReader>
#include <QKeyEvent>
#include <fstream>
#include <chrono>
#include <functional>
#include <cstring>
#include <set>
#include <thread>

namespace {

const std::string kData = TEST_DATA_DIR;

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const CDADC& p)
{
    return Bytes(p.Bits(), p.Bits() + p.ImageBytes());
}

// Lets the queued offer of a first idea run, answering its Choose Effect
// dialog with "None".
// Processes the pending events while `answer` closes every modal dialog
// that comes up.
void AnswerDialogs(const std::function<void(QDialog*)>& answer)
{
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            answer(d);
    });
    timer.start();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void DeclineFirstIdea()
{
    AnswerDialogs([](QDialog* d) { d->reject(); });
}

// Hands every ended drawing back, as the idle timer does.
void WaitForWorker(CZaprinApp& app)
{
    for (int i = 0; i < 20000 && app.OnIdle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct Document : ::testing::Test {
    StartedApp s;
    CMutagFilterDoc* doc = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(s.started);
        ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
        DeclineFirstIdea();
        doc = s.app.Documents().front();
    }
    // A Color TV idea with the given pixel size, drawn to the end.
    void ColorTvIdea(int pixelSize)
    {
        CFilSpec& spec = doc->WorkingSpec();
        spec.SetType(4);
        spec.m_bWizardChoosesAll = 0;
        RecordOf<4>(spec).m_iWizardChooses = 0;
        RecordOf<4>(spec).m_iPixelSize = pixelSize;
        doc->GenerateNext(false);
        WaitForWorker(s.app);
    }
    const CDADC& Shown() const { return *doc->View()->Picture(); }
    std::string CacheFile(int index, int level = 1) const
    {
        std::string name;
        ThePictureCache().MakeCacheFilename(name, doc->GetDocName().c_str(), index, level);
        return name;
    }
};

// A sequence of n entries whose shows are only counted.
struct CountingDoc : CSequenceDoc {
    int shows = 0;
    bool busy = false;
    void UpdateTitle(int) override {}
    std::string GetXformName() const override { return "x"; }
    void SetParamsForUI() override {}
    void ShowCurrent() override { ++shows; }
    void DoGenerationEndedAction(GenOutcome) override {}
    bool WorkerBusy() const override { return busy; }
    void Set(int current) { m_iCurrent = current; }
};

} // namespace

TEST(SequenceDoc, NamesAndExtensions)
{
    EXPECT_EQ(DocBaseName("/pics/my.picture.jpg"), "my");
    EXPECT_EQ(DocBaseName("/pics/cat.JPG"), "cat");
    EXPECT_EQ(DocBaseName("/pics/.hidden.jpg"), "hidden"); // a hidden picture is a picture
    EXPECT_EQ(DocBaseName("/pics/..x.y.png"), "x");
    EXPECT_EQ(DocBaseName("/pics/..."), "");
    for (const char* good : {"a.bmp", "/x/y.TGA", "z.Jpg", "q.pcx", "w.PNG", "a.jpeg"})
        EXPECT_TRUE(IsImageExtension(good)) << good;
    for (const char* bad : {".png", "a.gif", ".jpeg", "apng", "a.*", ""})
        EXPECT_FALSE(IsImageExtension(bad)) << bad;
    // Names already taken are skipped, so two open documents never share one.
    const std::set<std::string> open = {"cat", "cat-1"};
    auto taken = [&](const std::string& n) { return open.count(n) > 0; };
    EXPECT_EQ(UniqueDocName("dog", 0, taken), "dog");
    EXPECT_EQ(UniqueDocName("cat", 1, taken), "cat-2");
}

TEST(SequenceDoc, NavigationTable)
{
    RecordedBoxes boxes;
    enum Op { First, Back, Forward, Last };
    const struct {
        Op op;
        int n, current;
        bool can;
        int after;
        const char* message;
    } cases[] = {
        {First, 3, 2, true, 0, nullptr},    {First, 3, 0, false, 0, "OnToFirst, but nothing in buffer!"},
        {Back, 3, 2, true, 1, nullptr},     {Back, 1, 0, false, 0, nullptr},
        {Back, 3, 0, false, 0, nullptr},    {Forward, 3, 0, true, 1, nullptr},
        {Forward, 3, 2, false, 2, "OGF (3)\nI just can't go on..."},
        {Forward, 1, 0, false, 0, "OGF (1)\nI just can't go on..."},
        {Last, 3, 0, true, 2, nullptr},     {Last, 3, 2, false, 2, "OnToLast failed"},
    };
    for (const auto& c : cases) {
        CountingDoc d;
        d.Set(c.current);
        const bool can = c.op == First ? d.CanGoFirst(c.n) : c.op == Back ? d.CanGoBack(c.n)
                       : c.op == Forward ? d.CanGoForward(c.n) : d.CanGoLast(c.n);
        EXPECT_EQ(can, c.can) << c.op << " n " << c.n << " at " << c.current;
        const size_t before = boxes.Texts().size();
        switch (c.op) {
        case First: d.OnToFirst(c.n); break;
        case Back: d.OnGoBack(c.n); break;
        case Forward: d.OnGoForward(c.n); break;
        case Last: d.OnToLast(c.n); break;
        }
        EXPECT_EQ(d.CurrentIndex(), c.after) << c.op;
        EXPECT_EQ(d.shows, c.can ? 1 : 0) << c.op;
        if (c.can) {
            EXPECT_EQ(d.PreviousIndex(), c.current);
            EXPECT_EQ(d.GenMode(), GEN_SHOW);
        }
        const auto texts = boxes.Texts();
        if (c.message) {
            ASSERT_EQ(texts.size(), before + 1) << c.op;
            EXPECT_EQ(texts.back(), c.message);
        } else {
            EXPECT_EQ(texts.size(), before) << c.op;
        }
    }
    // Every test is false while a worker runs; GoToIndex moves without one.
    CountingDoc busy;
    busy.Set(1);
    busy.busy = true;
    EXPECT_FALSE(busy.CanGoFirst(3) || busy.CanGoBack(3) || busy.CanGoForward(3) || busy.CanGoLast(3));
    busy.GoToIndex(2);
    EXPECT_EQ(busy.CurrentIndex(), 2);
    EXPECT_EQ(busy.PreviousIndex(), 1);

    CSavedImage saved;
    std::string name;
    EXPECT_EQ(saved.GetSavedName(name), 0);
    saved.SetData(std::string(56, 'a'), 1);
    saved.SetData("cat.png", 3);
    EXPECT_EQ(saved.GetSavedName(name), 0);
    saved.SetData("cat.png", 4);
    EXPECT_EQ(saved.GetSavedName(name), 4);
    EXPECT_EQ(name, "cat.png");
    const auto texts = boxes.Texts();
    EXPECT_EQ(texts[texts.size() - 2], "SetData: Bad csName");
    EXPECT_EQ(texts.back(), "SetData: Bad iAALevel : 3");
}

TEST(SequenceDoc, OpenedAndPastedDocumentsNeverShareAName)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    const std::string cat = s.dir / "cat.png", my = s.dir / "my.picture.png", hidden = s.dir / ".hidden.png";
    for (const std::string& copy : {cat, my, hidden})
        std::filesystem::copy_file(kData + "/picture.png", copy);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.app.OpenImageAsNewDoc(cat));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(my));
    DeclineFirstIdea();
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"cat", "cat-1", "cat-2", "my"}));

    // A hidden picture is a picture; its name is what follows the dot.
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(hidden));
    DeclineFirstIdea();
    EXPECT_EQ(s.Names().back(), "hidden");
    EXPECT_TRUE(s.Boxes().empty());
    EXPECT_EQ(s.app.DocCount(), 5);

    // Closing the second frame frees its name; the next opening takes it.
    s.boxes.answer = IDNO;
    QMdiArea* area = s.app.MainFrame()->MdiArea();
    area->subWindowList()[1]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.app.DocCount(), 4);
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(cat));
    DeclineFirstIdea();
    EXPECT_EQ(s.Names().back(), "cat-1");

    // A picture pasted after a file named like the first pasted one.
    const std::string image1 = s.dir / "Image1.png";
    std::filesystem::copy_file(kData + "/picture.png", image1);
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(image1));
    QApplication::clipboard()->setImage(QImage(8, 8, QImage::Format_RGB888));
    s.app.OnEditPaste();
    DeclineFirstIdea();
    EXPECT_EQ(s.Names().back(), "Image2");
}

TEST_F(Document, FirstIdeaIsOfferedWithThePreferredEffect)
{
    // The preferred effect is preselected with the wizard ticked; Choose
    // Effect at the original of an empty sequence shows it again.
    s.app.SetPreferredEffect(4);
    int preselected = -1, wizard = -1;
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    AnswerDialogs([&](QDialog* dlg) {
        if (auto* d = qobject_cast<CChFilDlg*>(dlg)) {
            preselected = d->List()->currentIndex();
            wizard = d->WizardBox()->isChecked();
        }
        dlg->reject();
    });
    EXPECT_EQ(preselected, 4);
    EXPECT_EQ(wizard, 1);
    EXPECT_EQ(s.app.Documents().back()->Count(), 1);
}

TEST_F(Document, IdeaIsDrawnCachedAndRedrawnByteIdentically)
{
    const Bytes original = BytesOf(Shown());
    ColorTvIdea(9);
    ASSERT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->CurrentIndex(), 1);
    EXPECT_EQ(doc->GenMode(), NOGEN);
    EXPECT_EQ(doc->Overview().Count(), 2);
    EXPECT_EQ(doc->UsageCounts()[4], 1);
    EXPECT_EQ(s.app.GetPreferredEffect(), 4);
    const Bytes drawn = BytesOf(Shown());
    EXPECT_NE(drawn, original);
    ASSERT_TRUE(FileExists(CacheFile(1)));
    EXPECT_EQ(s.app.MainFrame()->MdiArea()->subWindowList().front()->windowTitle().toStdString(),
              "picture, (Color TV), #1 of 1");

    // Back shows the original at once; with the file gone, Forward draws again.
    std::filesystem::remove(CacheFile(1));
    doc->OnBack();
    EXPECT_FALSE(s.app.WorkerRunning());
    EXPECT_EQ(BytesOf(Shown()), original);
    EXPECT_EQ(doc->CurrentIndex(), 0);
    doc->OnForward();
    EXPECT_TRUE(s.app.WorkerRunning());
    WaitForWorker(s.app);
    EXPECT_EQ(BytesOf(Shown()), drawn);
    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->Overview().Count(), 2); // a shown entry adds no thumbnail
    EXPECT_EQ(doc->UsageCounts()[4], 1);
    ASSERT_TRUE(FileExists(CacheFile(1)));

    // With the file there, moving back to the idea reads it without a worker.
    doc->OnRevert();
    doc->OnLast();
    EXPECT_FALSE(s.app.WorkerRunning());
    EXPECT_EQ(BytesOf(Shown()), drawn);

    // Image Quality with Apply Now draws the same entry at the new level
    // and caches it under that level; later drawings keep the level.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CAntiAliasDlg*>(QApplication::activeModalWidget())) {
            d->Radio(4)->setChecked(true);
            d->OnApplyNow();
        }
    });
    doc->OnImageQuality();
    EXPECT_EQ(doc->GetAntiAliasLevel(), 4);
    EXPECT_EQ(doc->GenMode(), GEN_QUALITY);
    WaitForWorker(s.app);
    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->CurrentIndex(), 1);
    EXPECT_EQ(doc->Overview().Count(), 2);
    EXPECT_TRUE(FileExists(CacheFile(1, 4)));
    for (const std::string& t : s.Boxes())
        ADD_FAILURE() << "box: " << t;
}

TEST_F(Document, StopFailureAndLateStopHandOvers)
{
    const Bytes original = BytesOf(Shown());
    // A stop before the generator's first row: the new idea is removed.
    AbortFlag() = 1;
    ColorTvIdea(9);
    EXPECT_EQ(AbortFlag().load(), 0);
    EXPECT_EQ(doc->Count(), 1);
    EXPECT_EQ(doc->CurrentIndex(), 0);
    EXPECT_EQ(doc->GenMode(), NOGEN);
    EXPECT_EQ(doc->UsageCounts()[4], 0);
    EXPECT_EQ(doc->Overview().Count(), 1);
    EXPECT_EQ(BytesOf(Shown()), original);
    EXPECT_TRUE(s.Boxes().empty());

    // A generator that fails without a stop (here: a drawing three times the
    // original, which no effect takes) keeps nothing and says so.
    doc->SetAntiAliasLevel(3);
    ColorTvIdea(9);
    EXPECT_EQ(doc->Count(), 1);
    EXPECT_EQ(doc->CurrentIndex(), 0);
    EXPECT_EQ(doc->UsageCounts()[4], 0);
    EXPECT_EQ(doc->Overview().Count(), 1);
    EXPECT_FALSE(FileExists(CacheFile(1, 1)));
    EXPECT_EQ(BytesOf(Shown()), original);
    ASSERT_EQ(s.Boxes().size(), 1u);
    EXPECT_EQ(s.Boxes()[0], "The effect Color TV could not draw this image.");

    // A stop that arrives after the mix does not discard the finished idea.
    doc->SetAntiAliasLevel(1);
    CFilSpec& spec = doc->WorkingSpec();
    spec.SetType(4);
    spec.m_bWizardChoosesAll = 0;
    RecordOf<4>(spec).m_iWizardChooses = 0;
    doc->GenerateNext(false);
    while (!s.app.WorkerEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.app.OnStop();
    EXPECT_EQ(AbortFlag().load(), 1);
    WaitForWorker(s.app);
    EXPECT_EQ(AbortFlag().load(), 0);
    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->CurrentIndex(), 1);
    EXPECT_EQ(doc->UsageCounts()[4], 1);
    EXPECT_TRUE(FileExists(CacheFile(1, 1)));
    EXPECT_NE(BytesOf(Shown()), original);
}

TEST_F(Document, StopDuringTheColourMixAddsNoIdea)
{
    const Bytes original = BytesOf(Shown());
    CMainFrame* frame = s.app.MainFrame();
    const auto toFrame = [frame](const std::string& t) { frame->SetStatusText(t); };
    SetStatusSink([toFrame](const std::string& t) {
        toFrame(t);
        if (t == "Hsv mix analysis...")
            AbortFlag() = 1; // Stop while the colour mix is worked out
    });
    doc->WorkingSpec().m_Mix.m_iMixType = 12;
    ColorTvIdea(9);
    SetStatusSink(toFrame);
    // The stopped idea is gone: no entry, thumbnail, count or cache file.
    EXPECT_EQ(doc->Count(), 1);
    EXPECT_EQ(doc->CurrentIndex(), 0);
    EXPECT_EQ(doc->Overview().Count(), 1);
    EXPECT_EQ(doc->UsageCounts()[4], 0);
    EXPECT_FALSE(FileExists(CacheFile(1)));
    EXPECT_EQ(BytesOf(Shown()), original);
    EXPECT_EQ(AbortFlag().load(), 0);
    EXPECT_EQ(frame->StatusPaneText(), "");
    EXPECT_TRUE(s.Boxes().empty());
}

TEST(LargePicture, AnOpenedPictureIsHeldTwiceAndTheScreenShowsOnlyItsVisiblePart)
{
    // The document keeps the original and the view a copy to draw ideas
    // over: nothing more, however large the picture (a packed copy, a second
    // decoding or a whole screen image would make three or four). A 1-bit
    // BMP keeps the file small against the 24-bit picture it becomes.
    StartedApp s;
    ASSERT_TRUE(s.started);
    const int w = 2048, h = 1536;
    QImage bits(w, h, QImage::Format_Mono);
    bits.setColor(0, qRgb(0, 0, 255));
    bits.setColor(1, qRgb(255, 255, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits.setPixel(x, y, ((x / 3) ^ (y / 5)) & 1);
    const std::string path = s.dir / "large.bmp";
    ASSERT_TRUE(bits.save(QString::fromStdString(path)));
    const size_t picture = size_t(w) * 3 * size_t(h);
    if (testsupport::PeakAllocation::Available()) {
        const size_t peak = testsupport::PeakAllocation::During([&] {
            ASSERT_TRUE(s.app.OpenImageAsNewDoc(path));
            DeclineFirstIdea();
        });
        EXPECT_LT(peak, 2 * picture + picture / 2);
    } else {
        ASSERT_TRUE(s.app.OpenImageAsNewDoc(path));
        DeclineFirstIdea();
    }
    CMutagFilterDoc* doc = s.app.Documents().back();
    CMutagView* view = doc->View();
    ASSERT_TRUE(view && view->Picture());
    EXPECT_NE(view->Picture(), doc->Original());

    // What the screen shows is the picture at the zoom, from its top left.
    for (int zoom : {100, 50, 200}) {
        view->SetZoom(zoom);
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        const QImage screen = view->viewport()->grab().toImage();
        ASSERT_FALSE(screen.isNull());
        for (const QPoint at : {QPoint(0, 0), QPoint(7, 3), QPoint(40, 31), QPoint(99, 64)}) {
            if (!screen.rect().contains(at))
                continue;
            const int x = at.x() * 100 / zoom, y = at.y() * 100 / zoom;
            const uint8_t* p = view->Picture()->Dib().ViewRow(y) + 3 * x;
            EXPECT_EQ(screen.pixel(at) & 0xFFFFFF, qRgb(p[2], p[1], p[0]) & 0xFFFFFFu)
                << "zoom " << zoom << " at " << at.x() << "," << at.y();
        }
    }
}

TEST(LargePicture, DrawsAtTheHighestQualityThatFitsAndPreviewsTheSelection)
{
    StartedApp s;
    ASSERT_TRUE(s.started);
    // As wide as no drawing at High quality (four times the width) may be.
    QImage wide(16400, 2, QImage::Format_RGB888);
    for (int x = 0; x < wide.width(); ++x)
        for (int y = 0; y < 2; ++y)
            wide.setPixelColor(x, y, QColor(x % 256, (x / 256) % 256, 90 * y));
    const std::string path = s.dir / "wide.png";
    ASSERT_TRUE(wide.save(QString::fromStdString(path)));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(path));
    DeclineFirstIdea();
    CMutagFilterDoc* doc = s.app.Documents().back();
    doc->SetAntiAliasLevel(4);
    CFilSpec& spec = doc->WorkingSpec();
    spec.SetType(4);
    spec.m_bWizardChoosesAll = 0;
    RecordOf<4>(spec).m_iWizardChooses = 0;
    doc->GenerateNext(false);
    WaitForWorker(s.app);
    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->GetAntiAliasLevel(), 2);
    ASSERT_EQ(s.Boxes().size(), 1u);
    EXPECT_EQ(s.Boxes()[0], "This picture (16400 by 2 pixels) is too large to draw at High quality:\n"
                            "the drawing would be 65600 by 8 pixels, wider than the 65535 pixels a picture may be.\n"
                            "It is drawn at Medium quality instead; Image Quality (Q) sets the quality of later ideas.");
    std::string cached;
    ThePictureCache().MakeCacheFilename(cached, doc->GetDocName().c_str(), 1, 2);
    EXPECT_TRUE(FileExists(cached));

    // The selection's preview is a small copy of any width.
    QImage photo(6000, 400, QImage::Format_RGB888);
    photo.fill(QColor(200, 30, 30));
    const std::string photoPath = s.dir / "photo.png";
    ASSERT_TRUE(photo.save(QString::fromStdString(photoPath)));
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(photoPath));
    DeclineFirstIdea();
    doc = s.app.Documents().back();
    int previewWidth = -1;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<CHsvSelDlg*>(QApplication::activeModalWidget())) {
            previewWidth = d->SmallOriginal() ? d->SmallOriginal()->Width() : 0;
            d->reject();
        }
    });
    doc->OnAdvancedSelection();
    EXPECT_GT(previewWidth, 0);
    EXPECT_LE(previewWidth, 64);
    EXPECT_EQ(s.Boxes().size(), 1u);
}

TEST_F(Document, SavesKeepTheOldFileAndAddTheChosenExtension)
{
    ColorTvIdea(9);
    // Saves through the dialog: the name typed and the format chosen.
    // Saves through the dialog, the name typed and the format chosen; the
    // dialog's own question about replacing a file is answered Yes.
    const auto save = [this](const std::string& typed, int format) {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [typed, format] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                box->button(QMessageBox::Yes)->click();
            } else if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                d->selectNameFilter(d->nameFilters()[format]);
                d->selectFile(QString::fromStdString(typed));
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            }
        });
        answer.start(10);
        return doc->OnFileSave();
    };
    ASSERT_TRUE(save(s.dir / "mine", 1));
    EXPECT_EQ(QImageReader::imageFormat(QString::fromStdString(s.dir / "mine.png")), "png");
    EXPECT_FALSE(FileExists(s.dir / "mine"));
    EXPECT_EQ(s.app.MainFrame()->MdiArea()->subWindowList().front()->windowTitle().toStdString(),
              "picture, (Color TV), saved as:\"mine.png\"");

    // A disk that fills up while the picture is written keeps the old file.
    const std::string kept = s.dir / "kept.bmp";
    std::ofstream(kept) << "the old picture";
    bool saved = true;
    {
        const FileSizeLimit full(64);
        ASSERT_TRUE(full.set);
        saved = save(kept, 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileContents(kept), "the old picture");
    ASSERT_FALSE(s.Boxes().empty());
    EXPECT_EQ(s.Boxes().back().rfind("Could not save the image to\n<" + kept + ">:\n", 0), 0u) << s.Boxes().back();

    // A camera's ".jpeg" opens.
    const std::string jpeg = s.dir / "camera.jpeg";
    std::filesystem::copy_file(kData + "/picture.jpg", jpeg);
    EXPECT_TRUE(s.app.OpenImageAsNewDoc(jpeg));
    DeclineFirstIdea();
}

TEST_F(Document, ARefusedOrCancelledChoiceChangesNothing)
{
    ColorTvIdea(9);
    QMdiSubWindow* frame = s.app.MainFrame()->MdiArea()->subWindowList().front();
    const QString title = frame->windowTitle();
    const int seed = doc->WorkingSpec().m_iSeed;
    // Effects that are not built are greyed in the list, and the program
    // never prefers one of them.
    EXPECT_TRUE(XformAvailable(s.app.GetPreferredEffect()));
    int pending = -1;
    for (int i = NUM_XFORMS - 1; i >= 0; --i)
        if (!XformAvailable(i))
            pending = i;
    // Choose Effect: OK on an effect not built yet, whose settings cannot
    // open (refused).
    if (pending >= 0) {
        bool greyed = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<CChFilDlg*>(QApplication::activeModalWidget())) {
                auto* model = qobject_cast<QStandardItemModel*>(d->List()->model());
                greyed = !model->item(pending)->isEnabled() && model->item(4)->isEnabled();
                d->List()->setCurrentIndex(pending);
                d->accept();
            }
        });
        answer.start(0);
        doc->OnChooseEffect();
        EXPECT_TRUE(greyed);
        ASSERT_FALSE(s.Boxes().empty());
        EXPECT_EQ(s.Boxes().back(), FormatText("CFilSpec::OCP, Xforms %d not\n(yet) supported", pending));
        EXPECT_EQ(doc->GetXformName(), "Color TV");
        EXPECT_EQ(frame->windowTitle(), title);
    }
    // Choose Effect: OK on Color TV, then Cancel in its settings.
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<CChFilDlg*>(w)) {
                d->List()->setCurrentIndex(4);
                d->accept();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
        });
        answer.start(0);
        doc->OnChooseEffect();
    }
    EXPECT_EQ(doc->GetXformName(), "Color TV");
    EXPECT_EQ(doc->WorkingSpec().m_iSeed, seed);
    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(frame->windowTitle(), title);
    // F8 goes on from the shown idea.
    doc->OnVariations();
    WaitForWorker(s.app);
    EXPECT_EQ(doc->Count(), 3);
    EXPECT_EQ(doc->GetXformName(), "Color TV");
}

TEST_F(Document, CommandsWaitForTheWorkerAndClosingAsks)
{
    ColorTvIdea(6);
    ColorTvIdea(12);
    ASSERT_EQ(doc->Count(), 3);
    CMainFrame* frame = s.app.MainFrame();
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    frame->UpdateCommandUI();
    // Choose, wizard, vignette, variations, settings, quality, overview, back, revert on; forward, last off.
    for (int id : {32788, 32769, 32843, 32780, 32781, 32786, 32771, 32773, 32803, 32804})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    for (int id : {32774, 32801})
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;

    RecordOf<4>(doc->WorkingSpec()).m_iPixelSize = 30;
    doc->GenerateNext(true);
    ASSERT_TRUE(s.app.WorkerRunning());
    frame->UpdateCommandUI();
    for (int id : {32788, 32769, 32843, 32780, 32781, 32786, 32771, 32773, 32803, 1019, 32768})
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
    EXPECT_TRUE(frame->Action(32804)->isEnabled());
    // Closing while the idea is drawn is refused with the waiting text.
    EXPECT_FALSE(doc->CanCloseFrame());
    ASSERT_FALSE(s.Boxes().empty());
    EXPECT_EQ(s.Boxes().back(), LoadProgramString(IDS_STILL_CREATING));
    WaitForWorker(s.app);
    EXPECT_EQ(doc->Count(), 4);

    // The title at the second idea of three at 50 %.
    doc->OnBack();
    doc->View()->SetZoom(50);
    EXPECT_EQ(doc->Title(50), "picture, (Color TV), #2 of 3[50%]");

    // The close question: Cancel keeps the document, No closes it.
    s.boxes.answer = IDCANCEL;
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(s.Boxes().back(), "Save this image:\npicture, (Color TV), #2 of 3?");
    s.boxes.answer = IDNO;
    EXPECT_TRUE(doc->SaveModified());
    // Closing the program: one Cancel keeps it running, No lets it end.
    s.boxes.answer = IDCANCEL;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(s.app.DocCount(), 1);
    s.boxes.answer = IDNO;
    const std::string cache = CacheFile(1);
    ASSERT_TRUE(FileExists(cache));
    EXPECT_TRUE(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.app.DocCount(), 0);
    EXPECT_FALSE(FileExists(cache)); // the document's cache files go with it
}

TEST_F(Document, CancelOnOneCloseQuestionStopsTheWholeExit)
{
    ASSERT_TRUE(s.app.OpenImageAsNewDoc(kData + "/picture.png"));
    DeclineFirstIdea();
    ASSERT_EQ(s.app.DocCount(), 2);
    const size_t asked = s.Boxes().size();
    s.boxes.answer = IDCANCEL;
    EXPECT_FALSE(s.app.MainFrame()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first document's question is the only one: no later answer can
    // close a document once the exit is cancelled.
    EXPECT_EQ(s.Boxes().size(), asked + 1);
    EXPECT_EQ(s.app.DocCount(), 2);
}

TEST_F(Document, ImagePropertiesAndOverviewPick)
{
    ColorTvIdea(9);
    ColorTvIdea(15);
    QString fields[4];
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<CImagePropsDlg*>(QApplication::activeModalWidget())) {
            int i = 0;
            for (int id : {1106, 1108, 1110, 1112})
                fields[i++] = d->FieldText(id);
            d->accept();
        }
    });
    doc->OnImageProperties();
    const int w = Shown().Width(), h = Shown().Height();
    EXPECT_EQ(fields[0], "Color TV");
    EXPECT_EQ(fields[1].toStdString(), std::to_string(w * h * 3 / 1024) + "Kbytes");
    EXPECT_EQ(fields[2], "(unsaved)");
    EXPECT_EQ(fields[3], "Image #2 in the sequence");

    // The overview opens at the current entry; First and OK go to the original.
    int shownAt = -1;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<COvDlg*>(QApplication::activeModalWidget())) {
            shownAt = d->GetCurrent();
            d->OnFirst();
            d->accept();
        }
    });
    doc->OnSequenceOverview();
    EXPECT_EQ(shownAt, 2);
    EXPECT_EQ(doc->CurrentIndex(), 0);
    EXPECT_EQ(doc->PreviousIndex(), 2);
}

TEST(Overview, ThumbnailsCellsAndPicking)
{
    RecordedBoxes boxes;
    COvDlg dlg;
    CDADC wide(512, 256);
    std::memset(wide.Bits(), 0xFF, wide.ImageBytes());
    EXPECT_EQ(dlg.AddToThumbnails(wide, "original-name"), 0);
    ASSERT_EQ(dlg.Count(), 1);
    EXPECT_EQ(dlg.Thumbnail(0)->Width(), 256);
    EXPECT_EQ(dlg.Thumbnail(0)->Height(), 128);
    EXPECT_EQ(dlg.NameLabel(2), "original");
    EXPECT_EQ(dlg.NumberLabel(2), "0");
    EXPECT_EQ(dlg.NumberLabel(1), "");

    // One thumbnail: the middle cell shows it on light green, the others are black.
    const QSize size(520, 120);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        dlg.PaintCells(p, QRect(QPoint(0, 0), size));
    }
    const int cw = (size.width() - 4) / 5;
    EXPECT_EQ(image.pixelColor(2 + cw / 2, 4), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(2 + 2 * cw + 3, 4), QColor(200, 240, 200));
    EXPECT_EQ(image.pixelColor(2 + 2 * cw + cw / 2, size.height() / 2), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(2 + 4 * cw + cw / 2, 60), QColor(0, 0, 0));

    CDADC bad;
    EXPECT_EQ(dlg.AddToThumbnails(bad, "x"), 0);
    CDADC idea(40, 30);
    for (int i = 1; i < MAX_SEQUENCE; ++i)
        EXPECT_EQ(dlg.AddToThumbnails(idea, "Color TV"), i);
    EXPECT_EQ(dlg.AddToThumbnails(idea, "Color TV"), 0); // the 22nd
    EXPECT_EQ(dlg.Count(), MAX_SEQUENCE);

    // At the last entry Next does nothing and the right cells are empty.
    dlg.OnNext();
    EXPECT_EQ(dlg.GetCurrent(), 20);
    EXPECT_EQ(dlg.NumberLabel(3), "");
    dlg.OnPrevious();
    dlg.OnPrevious();
    EXPECT_EQ(dlg.GetCurrent(), 18);
    dlg.SetCurrent(25);
    EXPECT_EQ(dlg.GetCurrent(), 18);
    dlg.OnFirst();
    EXPECT_EQ(dlg.GetCurrent(), 0);
    dlg.OnLast();

    // A double click on the black cell right of the last entry changes
    // nothing; one on the cell left of the middle picks that entry.
    dlg.resize(700, 300);
    dlg.show();
    // The arrow keys move through the sequence also while a button has the
    // focus, as one always has in the dialog.
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &left);
    }
    EXPECT_EQ(dlg.GetCurrent(), 14);
    for (int i = 0; i < 6; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.findChild<QPushButton*>(QStringLiteral("1")), &right);
    }
    EXPECT_EQ(dlg.GetCurrent(), 20);
    QWidget* area = dlg.Area();
    const int w = area->width();
    dlg.OnAreaDoubleClick(QPoint(w * 9 / 10, area->height() / 2));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.GetCurrent(), 20);
    dlg.OnAreaDoubleClick(QPoint(w * 3 / 10, area->height() / 2));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetCurrent(), 19);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"COvDlg::AddToThumbnails,\nBad size parameters (0 0)",
                                                        "COvDlg::AddToThumbnails,\nImage overflow "}));
}
