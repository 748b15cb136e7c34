// Ideas drawn again from their records give the same picture: by the
// engine, by a document after its cache file is gone, and by the
// command-line renderer. One table of (effect, seed, quality) that every
// new effect joins.
#include "AppSupport.h"
#include "MainFrame.h"
#include "Mosaic.h"
#include "MutagView.h"
#include "Paint24.h"
#include "PicCache.h"
#include "RenderIdea.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

// One row of the table: rows are brace-initialised by position, so the order of the fields
// matters. Quality is 1, 2 or 4; the renderer refuses other values.
struct IdeaCase {
    int effect;
    int seed;
    int quality;
};

// Each effect adds a few rows: seeds whose records differ, every quality.
const IdeaCase kIdeas[] = {
    {4, 7, 1},      {4, 7, 4},                                                         // Color TV
    {27, 1, 1},     {27, 2, 2},  {27, 3, 4}, {27, 11, 1}, {27, 12, 2}, {27, 40, 4}, // Mosaic
    {0, 1, 1},      {0, 2, 2},   {0, 3, 4},                                          // Banya
    {3, 4, 1},      {3, 5, 2},   {3, 6, 4},                                          // Clouds
    {11, 7, 1},     {11, 8, 2},  {11, 9, 4},                                         // Ethnic
    {17, 10, 1},    {17, 11, 2}, {17, 12, 4},                                        // Haaisi
    {22, 13, 1},    {22, 14, 2}, {22, 15, 4},                                        // Liquid Energy
    {24, 16, 1},    {24, 17, 2}, {24, 18, 4},                                        // Vessaline Gostrel
    {25, 19, 1},    {25, 20, 2}, {25, 21, 4},                                        // Mist
    {47, 22, 1},    {47, 23, 2}, {47, 24, 4},                                        // Warp Print
    {48, 25, 1},    {48, 26, 2}, {48, 27, 4},                                        // Web Fade
    {49, 28, 1},    {49, 29, 2}, {49, 30, 4},                                        // Wood
    {2, 1, 1},      {2, 2, 2},   {2, 3, 4},                                         // Bubble
    {12, 1, 1},     {12, 2, 2},  {12, 3, 4},                                        // Explode
    {21, 1, 1},     {21, 2, 2},  {21, 3, 4},                                        // Zemvo
    {23, 1, 1},     {23, 2, 2},  {23, 3, 4},                                        // Mad Painter
    {28, 1, 1},     {28, 2, 2},  {28, 3, 4},                                        // Net
    {30, 1, 1},     {30, 2, 2},  {30, 3, 4},                                        // Old Film
    {35, 1, 1},     {35, 2, 2},  {35, 3, 4},                                        // Drubwick
    {39, 1, 1},     {39, 2, 2},  {39, 3, 4},                                        // Quivenne
    {42, 1, 1},     {42, 2, 2},  {42, 3, 4},                                        // Swarms
    {9, 1, 1}, {9, 2, 2}, {9, 3, 4}, // Dice
    {10, 1, 1}, {10, 2, 2}, {10, 3, 4}, // Embroidery
    {15, 1, 1}, {15, 2, 2}, {15, 3, 4}, // Flowers
    {26, 1, 1}, {26, 2, 2}, {26, 3, 4}, // Fendlaw
    {31, 1, 1}, {31, 2, 2}, {31, 3, 4}, // Op Art
    {40, 1, 1}, {40, 2, 2}, {40, 3, 4}, // Spider's Web
    {41, 1, 1}, {41, 2, 2}, {41, 3, 4}, // StarDust
    {1, 1, 1},      {1, 2, 2},   {1, 3, 4},                                         // Blue China
    {6, 1, 1},      {6, 2, 2},   {6, 3, 4},                                         // Cross Stitch
    {8, 1, 1},      {8, 2, 2},   {8, 3, 4},                                         // Dalmation Illusion
    {18, 1, 1},     {18, 2, 2},  {18, 3, 4},                                        // Image Chaos Order
    {36, 1, 1},     {36, 2, 2},  {36, 3, 4},                                        // Pop-Art
    {5, 1, 1},      {5, 2, 2},   {5, 3, 4},                                         // Crazy Paving
    // Other seeds choose features too small for this picture to hold.
    {7, 4, 1},      {7, 7, 2},   {7, 8, 4},                                         // Cubist
    {16, 2, 1},     {16, 3, 2},  {16, 5, 4},                                        // Futurist
    {34, 1, 1},     {34, 2, 2},  {34, 3, 4},                                        // Phases
    {43, 1, 1},     {43, 2, 2},  {43, 3, 4},                                        // Tekno Frag
    {45, 1, 1},     {45, 2, 2},  {45, 3, 4},                                        // Welkrin
    {46, 1, 1},     {46, 2, 2},  {46, 3, 4},                                        // Vorticist
    {14, 1, 1}, {14, 2, 2}, {14, 3, 4}, // Fallen Letters
    {19, 1, 1}, {19, 2, 2}, {19, 3, 4}, // Indigo
    {29, 1, 1}, {29, 2, 2}, {29, 3, 4}, // Number Puzzle
    {38, 1, 1}, {38, 2, 2}, {38, 3, 4}, // Relief Map
    {44, 1, 1}, {44, 2, 2}, {44, 3, 4}, // Text
    {13, 1, 1}, {13, 2, 2}, {13, 3, 4}, // Fallen Leaves
    {20, 1, 1}, {20, 2, 2}, {20, 3, 4}, {20, 6, 2}, // Ivy
    {32, 1, 1}, {32, 2, 2}, {32, 3, 4}, // Pearls
    {33, 1, 1}, {33, 2, 2}, {33, 3, 4}, // Peeling Plaster
    {37, 1, 1}, {37, 2, 2}, {37, 3, 4}, // Primitive Art
};

using Bytes = std::vector<uint8_t>;

// Copies the whole pixel buffer, so the result stays as it was when the view's picture is later
// drawn over. Tests compare these copies before and after a redraw.
Bytes BytesOf(const CDADC& p)
{
    return Bytes(p.Bits(), p.Bits() + p.ImageBytes());
}

// A small photo-like original: smooth gradients with some texture.
std::unique_ptr<CDADC> TestPicture()
{
    // Red runs from 0 at the left to 255 at x = 95, green likewise down to y = 71. Blue wraps at
    // 256 to give texture: at (10, 3) it is 210 + 9 * 13 = 327, stored as 71. There is no
    // randomness, so separate calls give equal pictures.
    auto p = std::make_unique<CDADC>(96, 72);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            gdi::paint24::Set(p->Dib(), x, y,
                              RGB(x * 255 / 95, y * 255 / 71, (x * y * 7 + (x ^ y) * 13) & 255));
    return p;
}

std::string Describe(const IdeaCase& c)
{
    return "effect " + std::to_string(c.effect) + " seed " + std::to_string(c.seed) + " quality " +
           std::to_string(c.quality);
}

// Runs both engine steps from nothing: the seed chooses a record, then the record is drawn at the
// row's quality. The checks are EXPECT because ASSERT can't be used in a function that returns a
// value; after a failure the bytes of whatever `result` holds are still returned.
Bytes Render(const IdeaCase& c, CDADC& original)
{
    CFilSpec spec;
    CDADC result;
    std::string error;
    EXPECT_TRUE(ChooseIdea(spec, c.effect, c.seed, original, error)) << error;
    EXPECT_TRUE(DrawIdea(spec, original, c.quality, result, error)) << error;
    return BytesOf(result);
}

// Drives the application's idle handler until it reports no more work, pausing a millisecond
// between passes. The limit of 20000 passes, at least 20 seconds of pauses, keeps a stuck worker
// from hanging the test. Running out isn't reported here; the caller's checks on the document have
// to show it.
void WaitForWorker(CZaprinApp& app)
{
    for (int i = 0; i < 20000 && app.OnIdle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Opens `path` as a new document, declining the offer of a first idea.
CMutagFilterDoc* OpenDocument(StartedApp& s, const std::string& path)
{
    if (!s.app.OpenImageAsNewDoc(path))
        return nullptr;
    // A modal dialog runs its own event loop inside processEvents, so nothing after that call
    // would run until the dialog closes. The zero-interval timer also fires in that inner loop and
    // rejects the dialog from there. It is local, so it stops answering dialogs when the function
    // returns.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    timer.start();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return s.app.Documents().back();
}

// The document's next idea is `spec`'s effect and record, kept as they are.
void MakeIdea(CMutagFilterDoc* doc, StartedApp& s, const CFilSpec& spec, int quality)
{
    // Assigning the whole spec would also replace the context that belongs to the document, so
    // that is saved first and put back afterwards.
    CFilSpec& working = doc->WorkingSpec();
    const XformContext context = working.Context();
    working = spec;
    working.Context() = context;
    // Both wizard switches, the general one and the effect's own, are turned off; otherwise the
    // wizard could choose a new record in place of the one given. An effect may have no switch of
    // its own, hence the null check.
    working.m_bWizardChoosesAll = 0;
    if (int32_t* flag = working.WizardFlag(spec.GetType()))
        *flag = 0;
    // The quality has to be set before GenerateNext starts the drawing. The function returns once
    // the worker is finished, so callers can look at the document at once.
    doc->SetAntiAliasLevel(quality);
    doc->GenerateNext(false);
    WaitForWorker(s.app);
}

std::string CacheFile(const CMutagFilterDoc* doc, int index, int level)
{
    // The name depends on the document, the entry's index and the quality, so callers must pass
    // the level the entry was drawn at, or they get the name of a different file.
    std::string name;
    ThePictureCache().MakeCacheFilename(name, doc->GetDocName().c_str(), index, level);
    return name;
}

// A started program and the test picture as a file it opens.
struct IdeaDocuments : ::testing::Test {
    // Members are initialised in the order of declaration, and `path` is built from the started
    // program's folder, so `s` has to stay ahead of it.
    StartedApp s;
    std::unique_ptr<CDADC> original = TestPicture();
    std::string path = s.dir / "photo.bmp";

    // A failed ASSERT here keeps the test body from running, so the tests can rely on a started
    // program and an existing picture file.
    void SetUp() override
    {
        ASSERT_TRUE(s.started);
        ASSERT_TRUE(original->WriteBmpFile(path));
    }
    CMutagFilterDoc* Open() { return OpenDocument(s, path); }
};

} // namespace

TEST(IdeaRedraw, EveryIdeaRedrawsByteIdentically)
{
    // The abort flag is shared by the whole process, so it is cleared in case something before
    // this test left it set.
    AbortFlag() = 0;
    const auto original = TestPicture();
    for (const IdeaCase& c : kIdeas) {
        // The second Render chooses the record again as well as drawing it, so a mismatch may come
        // from either step. The comparison with the original catches an effect that repeats
        // perfectly only because it changes nothing.
        const Bytes first = Render(c, *original);
        EXPECT_EQ(Render(c, *original), first) << Describe(c);
        EXPECT_NE(first, BytesOf(*original)) << Describe(c) << ": nothing drawn";
    }
}

TEST_F(IdeaDocuments, DocumentsRedrawWhatTheEngineDrawsWhenTheCacheIsGone)
{
    for (const IdeaCase& c : kIdeas) {
        // The table has more ideas than the cache has rows; each starts on
        // an empty cache, so that no row outlives the file removed below.
        ThePictureCache().Reset();
        CMutagFilterDoc* doc = Open();
        ASSERT_TRUE(doc);
        CFilSpec chosen;
        std::string error;
        ASSERT_TRUE(ChooseIdea(chosen, c.effect, c.seed, *original, error)) << error;
        MakeIdea(doc, s, chosen, c.quality);
        // Entry 0 is the picture as opened and entry 1 the new idea. A count of 1 would mean that
        // the idea was never kept, and the index used below would not exist.
        ASSERT_EQ(doc->Count(), 2) << Describe(c);
        const Bytes drawn = BytesOf(*doc->View()->Picture());

        // The engine draws the entry's record and seed into the same picture.
        CFilSpec entry = doc->Entry(1);
        CDADC result;
        ASSERT_TRUE(DrawIdea(entry, *original, c.quality, result, error)) << error;
        EXPECT_EQ(BytesOf(result), drawn) << Describe(c);

        // Without its cache file, Back and Forward draw the entry again.
        ASSERT_TRUE(std::filesystem::remove(CacheFile(doc, 1, c.quality))) << Describe(c);
        // Stepping to entry 0 and back makes the document show entry 1 anew. With its file gone
        // the pixels can only come from drawing the record again, which the worker does after
        // OnForward.
        doc->OnBack();
        doc->OnForward();
        WaitForWorker(s.app);
        EXPECT_EQ(doc->CurrentIndex(), 1);
        EXPECT_EQ(BytesOf(*doc->View()->Picture()), drawn) << Describe(c);
    }
    // What closing the documents does: each cache file they wrote, also the
    // ones written again, is there to be removed.
    for (const CMutagFilterDoc* doc : s.app.Documents())
        ThePictureCache().RemoveDocCacheImage(doc->GetDocName());
    // Message boxes shown during the test are collected rather than left waiting for an answer,
    // and each one counts as a failure.
    for (const std::string& t : s.Boxes())
        ADD_FAILURE() << "box: " << t;
}

// Letters and numbered contours come out the same in a document, after its
// cache file is gone, and in another process (the renderer, started afresh).
TEST_F(IdeaDocuments, NumberedContoursAndTextRedrawAlikeEverywhere)
{
    // Each setting is written once as NAME=VALUE and used twice: split into the record for the
    // engine, and passed whole after "--set" to the renderer. Both routes therefore start from the
    // same choices.
    const struct {
        int effect;
        int quality;
        std::vector<std::string> settings;
    } cases[] = {
        {38, 2, {"contours=1", "numbered=1"}},
        {38, 4, {"contours=1", "numbered=1", "earth=0"}},
        {44, 1, {"across=20"}},
        {44, 2, {"from-image=1", "bg-original=1"}},
    };
    const std::string out = s.dir / "idea.bmp";
    for (const auto& c : cases) {
        ThePictureCache().Reset();
        CMutagFilterDoc* doc = Open();
        ASSERT_TRUE(doc);
        // The true asks for the effect's defaults instead of a record chosen by the seed, which is
        // what "--defaults" asks of the renderer. The two must agree or the last comparison has no
        // meaning.
        IdeaRecord record{true, {}};
        QStringList args{"--defaults"};
        for (const std::string& setting : c.settings) {
            // "contours=1" becomes the name "contours" and the value "1". Every entry in the table
            // has its equals sign, so the result of find isn't checked.
            const size_t eq = setting.find('=');
            record.sets.push_back({setting.substr(0, eq), setting.substr(eq + 1)});
            args << "--set" << QString::fromStdString(setting);
        }
        CFilSpec chosen;
        std::string error;
        // Seed 9 is also what the renderer gets on its command line below. Even with a record made
        // from defaults the seed matters, as the drawing itself uses random numbers.
        ASSERT_TRUE(ChooseIdea(chosen, c.effect, 9, *original, error, record)) << error;
        MakeIdea(doc, s, chosen, c.quality);
        ASSERT_EQ(doc->Count(), 2) << c.effect;
        const Bytes drawn = BytesOf(*doc->View()->Picture());
        ASSERT_TRUE(std::filesystem::remove(CacheFile(doc, 1, c.quality)));
        doc->OnBack();
        doc->OnForward();
        WaitForWorker(s.app);
        EXPECT_EQ(BytesOf(*doc->View()->Picture()), drawn) << c.effect;
        // `entry` is a copy taken from the document, so it carries the seed the document drew
        // with. `chosen` was passed to MakeIdea as const and still has its first seed; that is why
        // the two are drawn separately.
        CDADC engine;
        CFilSpec entry = doc->Entry(1);
        ASSERT_TRUE(DrawIdea(entry, *original, c.quality, engine, error)) << error;
        EXPECT_EQ(BytesOf(engine), drawn) << c.effect;

        // The renderer is handed the seed the document's idea started from
        // before it took a seed of its own.
        ASSERT_TRUE(DrawIdea(chosen, *original, c.quality, engine, error)) << error;
        QProcess p;
        // The arguments are the options first, then picture, effect, seed, quality and output
        // file. The output name is the same for each case, so the exit code is checked before the
        // file is read.
        p.start(WEFTGEN6_RENDER_EXE, args << QString::fromStdString(path) << QString::number(c.effect) << "9"
                                          << QString::number(c.quality) << QString::fromStdString(out));
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        CDADC written(96, 72);
        ASSERT_TRUE(written.ReadCacheFile(out));
        EXPECT_EQ(BytesOf(written), BytesOf(engine)) << c.effect;
    }
    for (const CMutagFilterDoc* doc : s.app.Documents())
        ThePictureCache().RemoveDocCacheImage(doc->GetDocName());
    for (const std::string& t : s.Boxes())
        ADD_FAILURE() << "box: " << t;
}

TEST_F(IdeaDocuments, MosaicsOverACircularFloorAtEveryQualityThroughBackAndForward)
{
    CMutagFilterDoc* doc = Open();
    ASSERT_TRUE(doc);
    // `drawn` and `level` are indexed like the document's entries: slot 0 is the opened picture at
    // quality 1, and each idea adds one slot to both.
    std::vector<Bytes> drawn{BytesOf(*doc->View()->Picture())};
    std::vector<int> level{1};
    // Three qualities times three geometries make nine ideas, ten entries with the opened picture.
    // Entries 1 to 3 have quality 1, entries 4 to 6 quality 2 and entries 7 to 9 quality 4.
    for (int quality : {1, 2, 4})
        for (int geometry : {MOSAIC_RECTANGULAR, MOSAIC_CIRCULAR, MOSAIC_RECT_AND_CIRCLE}) {
            CFilSpec spec;
            spec.SetType(27);
            RecordOf<27>(spec).m_eGeom = geometry;
            RecordOf<27>(spec).m_dTileSize = 6;
            RecordOf<27>(spec).m_Background = {RGB(20, 40, 160), RGB(250, 230, 90), BG_CIRCULAR, 0};
            MakeIdea(doc, s, spec, quality);
            drawn.push_back(BytesOf(*doc->View()->Picture()));
            level.push_back(quality);
        }
    ASSERT_EQ(doc->Count(), 10);
    // With every file gone each entry is drawn again, at its own quality,
    // on the way back and again on the way forward.
    auto removeFiles = [&] {
        // Starts at 1 because entry 0 isn't an idea. The result of remove is ignored: the walk
        // back starts from entry 9 without showing it again, so on the second call its file may
        // still be missing.
        for (int i = 1; i < 10; ++i)
            std::filesystem::remove(CacheFile(doc, i, level[size_t(i)]));
    };
    removeFiles();
    for (int i = 8; i >= 0; --i) {
        // The level is a setting of the document, not of the step, so it is changed to that of the
        // target entry before moving there. Going back from entry 4 to entry 3, for instance, it
        // must drop from 2 to 1.
        doc->SetAntiAliasLevel(level[size_t(i)]);
        doc->OnBack();
        WaitForWorker(s.app);
        ASSERT_EQ(doc->CurrentIndex(), i);
        EXPECT_EQ(BytesOf(*doc->View()->Picture()), drawn[size_t(i)]) << "back to " << i;
    }
    // The walk back wrote files for the entries it drew. Without this second removal the walk
    // forward could read those and would not test drawing again.
    removeFiles();
    for (int i = 1; i < 10; ++i) {
        doc->SetAntiAliasLevel(level[size_t(i)]);
        doc->OnForward();
        WaitForWorker(s.app);
        ASSERT_EQ(doc->CurrentIndex(), i);
        EXPECT_EQ(BytesOf(*doc->View()->Picture()), drawn[size_t(i)]) << "forward to " << i;
    }
    EXPECT_TRUE(s.Boxes().empty());
}

TEST_F(IdeaDocuments, StopInTheMiddleOfAMosaicKeepsThePreviousIdea)
{
    CMutagFilterDoc* doc = Open();
    ASSERT_TRUE(doc);
    CFilSpec tv;
    tv.SetType(4);
    MakeIdea(doc, s, tv, 2);
    ASSERT_EQ(doc->Count(), 2);
    const Bytes previous = BytesOf(*doc->View()->Picture());
    // A stopped idea must not count as a use of its effect, so the count for Mosaic is noted
    // before the attempt.
    const int uses = doc->UsageCounts()[27];

    CMainFrame* frame = s.app.MainFrame();
    const auto toFrame = [frame](const std::string& t) { frame->SetStatusText(t); };
    // Stopping on a stage text puts the stop at the same point of the drawing in every run, which
    // a timer could not do. Texts still go on to the frame, so the status line works as usual.
    SetStatusSink([toFrame](const std::string& t) {
        toFrame(t);
        if (t == "Making circular...")
            AbortFlag() = 1; // Stop while the rings are laid
    });
    // SetType alone leaves the mosaic at its defaults, which are circular, so the text waited for
    // does appear. If it never came, the idea would be finished and the count below would be 3.
    CFilSpec mosaic;
    mosaic.SetType(27);
    MakeIdea(doc, s, mosaic, 2);
    // The plain sink is put back at once, so that no later status text can set the flag again.
    SetStatusSink(toFrame);

    EXPECT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->CurrentIndex(), 1);
    // MakeIdea had already put the mosaic into the working spec, so finding effect 4 here shows
    // that the spec was rolled back along with the history.
    EXPECT_EQ(doc->WorkingSpec().GetType(), 4);
    EXPECT_EQ(doc->UsageCounts()[27], uses);
    EXPECT_EQ(BytesOf(*doc->View()->Picture()), previous);
    // Index 2 is the place the stopped idea would have taken, at the quality it was asked for. No
    // partly drawn picture may be left there, or a later idea at that index could be served from
    // it.
    EXPECT_FALSE(FileExists(CacheFile(doc, 2, 2)));
    // The flag has to be cleared after a stop, otherwise the next idea would be stopped as it
    // starts.
    EXPECT_EQ(AbortFlag().load(), 0);
    EXPECT_TRUE(s.Boxes().empty());
}

// A stop in the middle of any of these effects, at one of its stage texts,
// leaves the idea before it shown and no trace of the stopped one.
TEST_F(IdeaDocuments, AStoppedIdeaOfAnyEffectLeavesThePreviousOne)
{
    // The text must equal a whole status message, trailing spaces included, as in "compass ruler
    // ". If an effect's text is changed and not this table, the effect runs to its end and the
    // count check fails. Effects 4 and 27 have no row: 4 is the idea returned to, and 27 is
    // stopped in the test above.
    const struct {
        int effect;
        const char* stopAt;
    } cases[] = {
        {0, "Crayon..."},  {3, "clouds and sky and wind and "}, {11, "the..."},       {17, "Light years from here..."},
        {22, "Energizing..."}, {24, "Splodging..."},            {25, "Condensation..."}, {47, "Warp..."},
        {48, "WEB fading..."}, {49, "Sawing..."},
        {2, "Blowing bubbles..."},  {12, "Stand well back..."}, {21, "Ostrevin..."}, {23, "Drinking ah-ha..."},
        {28, "Knotting..."},        {30, "Developing..."},      {35, "Drinking smoking and dripping..."},
        {39, "Amsolet..."},         {42, "Swarming..."},
        {9, "Tumble..."},           {10, "Needling the cloth..."}, {15, "Growing..."},
        {26, "Reading <De Stijl>..."}, {31, "Optical creation..."}, {40, "Spokes..."}, {41, "Gravitas..."},
        {1, "Delicately drawing...."}, {6, "Cross stitching..."}, {8, "...Woof..."},
        {18, "I feel funny..."},       {36, "...Querbalt..."},
        {5, "Shove 'em into position..."}, {7, "Struvane..."}, {16, "Painting...."}, {34, "Fayzing..."},
        {43, "Deconstructing..."},  {45, "Zen calligraphy..."}, {46, "compass ruler "},
        {14, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, {19, "real vegetable dye..."}, {29, "Scrambled tiles..."},
        {38, "Soil Analysis..."}, {44, "Compositing..."},
        {13, "Falling..."}, {20, "Ivy crawl..."}, {32, "Oysters open..."}, {33, "Crumble..."}, {37, "Baking..."},
    };
    CMutagFilterDoc* doc = Open();
    ASSERT_TRUE(doc);
    CFilSpec tv;
    tv.SetType(4);
    MakeIdea(doc, s, tv, 2);
    ASSERT_EQ(doc->Count(), 2);
    const Bytes previous = BytesOf(*doc->View()->Picture());
    CMainFrame* frame = s.app.MainFrame();
    const auto toFrame = [frame](const std::string& t) { frame->SetStatusText(t); };
    // All the effects share one document, so each round relies on the one before having been
    // undone completely. When one fails, look at the first failure: those after it may only follow
    // from the extra entry it left.
    for (const auto& c : cases) {
        const std::string stopAt = c.stopAt;
        SetStatusSink([toFrame, stopAt](const std::string& t) {
            toFrame(t);
            if (t == stopAt)
                AbortFlag() = 1;
        });
        CFilSpec spec;
        spec.SetType(c.effect);
        MakeIdea(doc, s, spec, 2);
        SetStatusSink(toFrame);
        EXPECT_EQ(doc->Count(), 2) << GetXformName(c.effect);
        EXPECT_EQ(doc->CurrentIndex(), 1) << GetXformName(c.effect);
        EXPECT_EQ(doc->WorkingSpec().GetType(), 4) << GetXformName(c.effect);
        EXPECT_EQ(BytesOf(*doc->View()->Picture()), previous) << GetXformName(c.effect);
        EXPECT_FALSE(FileExists(CacheFile(doc, 2, 2))) << GetXformName(c.effect);
        EXPECT_EQ(AbortFlag().load(), 0) << GetXformName(c.effect);
    }
    EXPECT_TRUE(s.Boxes().empty());
}

// Neighbouring seeds choose independent ideas: the seed is spread before the
// generator is seeded, and a new idea's mix is chosen with its record.
TEST(IdeaRedraw, NeighbouringSeedsGiveDifferentIdeas)
{
    AbortFlag() = 0;
    const auto original = TestPicture();
    std::set<Bytes> pictures;
    // Tile size is a real number, so a hundred seeds are expected to give a hundred values. Two
    // seeds may well reach the same Color TV picture, so there half of them being distinct is
    // enough.
    std::set<double> tiles;
    for (int seed = 0; seed < 100; ++seed) {
        pictures.insert(Render({4, seed, 1}, *original));
        CFilSpec spec;
        std::string error;
        ASSERT_TRUE(ChooseIdea(spec, 27, seed, *original, error)) << error;
        tiles.insert(RecordOf<27>(spec).m_dTileSize);
    }
    EXPECT_GE(pictures.size(), 50u);
    EXPECT_EQ(tiles.size(), 100u);
    // The shift by 22 keeps the top 10 bits, 1024 possible values. A thousand evenly spread
    // numbers would hit about 638 of them, so 600 leaves some room. Unspread seeds below 1000
    // would all give 0, a single value.
    std::set<uint32_t> spread;
    for (uint32_t seed = 0; seed < 1000; ++seed)
        spread.insert(SpreadSeed(seed) >> 22); // the top bits differ too
    EXPECT_GT(spread.size(), 600u);
}

// From the defaults and settings a script names, the renderer reaches what
// the wizard never chooses, such as a rectangular mosaic.
TEST(IdeaRedraw, DefaultsAndSettingsReachEveryVariant)
{
    AbortFlag() = 0;
    const auto original = TestPicture();
    CFilSpec spec;
    std::string error;
    // With defaults asked for and no settings named, seed 3 has no say in the geometry, the tile
    // size or the mix.
    ASSERT_TRUE(ChooseIdea(spec, 27, 3, *original, error, {true, {}})) << error;
    EXPECT_EQ(RecordOf<27>(spec).m_eGeom, MOSAIC_CIRCULAR);
    EXPECT_EQ(RecordOf<27>(spec).m_dTileSize, 4.5);
    EXPECT_EQ(spec.m_Mix.m_iMixType, 0);
    // The settings show the accepted forms: names in either case, colours as #rrggbb and integers
    // in hex. They are applied on fresh defaults, so nothing from the first choice stays in
    // `spec`.
    const IdeaRecord rect{true, {{"geometry", "0"}, {"TILE", "12"}, {"bg-color1", "#102030"}, {"side", "0x3"}}};
    ASSERT_TRUE(ChooseIdea(spec, 27, 3, *original, error, rect)) << error;
    EXPECT_EQ(RecordOf<27>(spec).m_eGeom, MOSAIC_RECTANGULAR);
    EXPECT_EQ(RecordOf<27>(spec).m_dTileSize, 8.0); // clamped by the check, as the dialog's value would be
    EXPECT_EQ(RecordOf<27>(spec).m_Background.m_crColor1, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(RecordOf<27>(spec).m_iHiliteSide, 3);
    CDADC drawn;
    ASSERT_TRUE(DrawIdea(spec, *original, 2, drawn, error)) << error;

    TempDir dir;
    const std::string picture = dir / "photo.bmp", out = dir / "rect.bmp";
    ASSERT_TRUE(original->WriteBmpFile(picture));
    QProcess p;
    // The same settings go through the command line, with the effect given by name. Equal bytes
    // show that the renderer parses and clamps them just as ChooseIdea did.
    p.start(WEFTGEN6_RENDER_EXE, {"--defaults", "--set", "geometry=0", "--set", "TILE=12", "--set", "bg-color1=#102030",
                                  "--set", "side=0x3", QString::fromStdString(picture), "Mosaic", "3", "2",
                                  QString::fromStdString(out)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    CDADC written(96, 72);
    ASSERT_TRUE(written.ReadCacheFile(out));
    EXPECT_EQ(BytesOf(written), BytesOf(drawn));
}

TEST(IdeaRedraw, RendererKeepsAnOlderPictureWhenTheNewOneCannotBeWritten)
{
    TempDir dir;
    const auto original = TestPicture();
    const std::string picture = dir / "photo.bmp";
    ASSERT_TRUE(original->WriteBmpFile(picture));
    const std::string out = dir / "out.bmp";
    // The stream is a temporary, closed at the end of the statement, so the old contents are on
    // disk before the size limit applies.
    std::ofstream(out) << "older";
    std::ostringstream err;
    int code = -1;
    {
        // The pixels alone, 96 * 72 * 3 = 20736 bytes, are far above 4096, so the write has to
        // fail part of the way. The limit holds for this process, which is why RunRender is called
        // directly instead of starting the program. The block ends the limit before the checks.
        const FileSizeLimit full(4096); // as a disk that fills up during the write
        ASSERT_TRUE(full.set);
        code = RunRender({picture, "27", "5", "1", out}, err);
    }
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("could not write " + out), std::string::npos) << err.str();
    EXPECT_EQ(FileContents(out), "older");
    // Exactly the two known files may be left, so a temporary file from the failed write would
    // show up. Directory order is unspecified, hence the sort.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out.bmp", "photo.bmp"}));
}

TEST(IdeaRedraw, RendererCommand)
{
    TempDir dir;
    const auto original = TestPicture();
    const std::string picture = dir / "photo.bmp";
    ASSERT_TRUE(original->WriteBmpFile(picture));
    const std::string out = dir / "out.bmp";
    // One colour draws too.
    const std::string uniform = dir / "uniform.bmp";
    CDADC plain(96, 72);
    plain.Dib().Fill(40, 90, 200);
    ASSERT_TRUE(plain.WriteBmpFile(uniform));
    // `says` is a piece of text to be found anywhere in the error output, so the rest of a message
    // can change freely. Rows that succeed are also held to printing no errors at all.
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says;
    };
    // Exit code 0 means a picture was written, 1 that a well-formed request could not be carried
    // out, and 2 that the command line itself was wrong. Cubist appears with both 0 and 1 because,
    // on a single colour, some seeds find nothing to draw.
    std::vector<Case> cases = {
        {{picture, "27", "5", "2", out}, 0, ""},
        {{picture, "mOsAiC", "5", "2", out}, 0, ""},
        {{uniform, "Swarms", "5", "4", out}, 0, ""},
        {{uniform, "Quivenne (Amsolet)", "1", "1", out}, 0, ""},
        {{uniform, "Blue China", "2", "4", out}, 0, ""},
        {{uniform, "Cross Stitch", "2", "2", out}, 0, ""},
        {{uniform, "Dalmation Illusion", "2", "1", out}, 0, ""},
        {{uniform, "Image Chaos Order", "2", "4", out}, 0, ""},
        {{uniform, "Pop-Art", "2", "2", out}, 0, ""},
        {{uniform, "Crazy Paving", "2", "2", out}, 0, ""},
        {{uniform, "Cubist", "4", "4", out}, 0, ""},
        {{uniform, "Cubist", "3", "1", out}, 1, "could not draw this picture"},
        {{uniform, "Futurist", "5", "1", out}, 0, ""},
        {{uniform, "Phases", "5", "2", out}, 0, ""},
        {{uniform, "Tekno Frag", "6", "4", out}, 0, ""},
        {{uniform, "45", "7", "1", out}, 0, ""},
        {{uniform, "Vorticist", "8", "2", out}, 0, ""},
        {{uniform, "Fallen Letters", "2", "2", out}, 0, ""},
        {{uniform, "Indigo", "2", "4", out}, 0, ""},
        {{uniform, "Number Puzzle", "2", "1", out}, 0, ""},
        {{uniform, "Relief Map", "2", "2", out}, 0, ""},
        {{uniform, "Text", "2", "4", out}, 0, ""},
        {{uniform, "Fallen Leaves", "2", "2", out}, 0, ""},
        {{uniform, "Ivy", "3", "4", out}, 0, ""},
        {{uniform, "Pearls", "4", "1", out}, 0, ""},
        {{uniform, "Peeling Plaster", "5", "2", out}, 0, ""},
        {{uniform, "Primitive Art", "6", "4", out}, 0, ""},
        {{"--defaults", "--set", "wall=1", "--set", "brick-size=5", uniform, "Ivy", "2", "1", out}, 0, ""},
        {{"--set", "shape=1", picture, "Primitive Art", "2", "2", out}, 0, ""},
        {{picture, "50", "5", "1", out}, 1, "Null draws nothing"},
        {{dir / "missing.bmp", "27", "5", "1", out}, 1, "could not read"},
        {{picture, "Nothing", "5", "1", out}, 2, "no effect is called"},
        {{picture, "51", "5", "1", out}, 2, "no effect is called"},
        {{picture, "27", "5", "3", out}, 2, "not 1, 2 or 4"},
        {{picture, "27", "five", "1", out}, 2, "not a 32-bit number"},
        {{picture, "27", "5", "1"}, 2, "usage:"},
        {{picture, "27", "5", "1", dir / "no/such/folder/out.bmp"}, 1, "could not write"},
        {{"--set", "tile", picture, "27", "5", "1", out}, 2, "--set wants NAME=VALUE"},
        {{"--set", "tiles=3", picture, "27", "5", "1", out}, 2, "its settings: tile, spacing"},
        {{"--set", "tile=big", picture, "27", "5", "1", out}, 2, "not a value for the setting tile"},
        {{"--set", "pixel=9", picture, "27", "5", "1", out}, 2, "has no setting"},
        {{"--fast", picture, "27", "5", "1", out}, 2, "no option is called"},
    };
    // Adds a row for the first effect that isn't available in this build. When all are available
    // there is nothing to refuse and no row is added.
    for (int i = 0; i < NUM_XFORMS; ++i)
        if (!XformAvailable(i)) {
            cases.push_back({{picture, GetXformName(i), "5", "1", out}, 1, "not built"});
            break;
        }
    CFilSpec spec;
    // The engine's own Mosaic with seed 5 at quality 2, the picture that the first two rows ask
    // for by number and by name.
    CDADC expected;
    std::string error;
    ASSERT_TRUE(ChooseIdea(spec, 27, 5, *original, error));
    ASSERT_TRUE(DrawIdea(spec, *original, 2, expected, error));
    for (const Case& c : cases) {
        // Every row writes to the same name, so the file is removed first; otherwise a run that
        // wrote nothing could pass with the picture of an earlier row.
        std::filesystem::remove(out);
        QProcess p;
        QStringList args;
        for (const std::string& a : c.args)
            args << QString::fromStdString(a);
        p.start(WEFTGEN6_RENDER_EXE, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exit) << c.args[1] << " " << c.args[2];
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args[1] << " " << c.args[2] << ": " << err;
        if (c.exit == 0) {
            EXPECT_TRUE(err.empty()) << err;
            CDADC written(96, 72);
            ASSERT_TRUE(written.ReadCacheFile(out));
            // Only rows that start with the picture and succeed are Mosaic at seed 5 and quality
            // 2. The Primitive Art row also uses this picture, but it begins with an option, so it
            // isn't compared with the mosaic.
            if (c.args[0] == picture) {
                EXPECT_EQ(BytesOf(written), BytesOf(expected));
            }
        }
    }
    // Other tools read the file as an 8-bit-per-channel picture of the
    // original's size.
    const QString identify = QStandardPaths::findExecutable("identify");
    // Skipping comes after all the other checks, so a machine without the tool still runs those.
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    // The last row of the table fails after its output was removed, so a picture has to be
    // rendered again for the tool to read.
    QProcess again;
    again.start(WEFTGEN6_RENDER_EXE, {QString::fromStdString(picture), "27", "5", "2", QString::fromStdString(out)});
    ASSERT_TRUE(again.waitForFinished(60000));
    QProcess id;
    id.start(identify, {"-format", "%w %h %z", QString::fromStdString(out)});
    ASSERT_TRUE(id.waitForFinished(60000));
    EXPECT_EQ(id.readAllStandardOutput().toStdString(), "96 72 8");
}
