// Background tiles: which files of the folder can be tiles, a damaged file
// left out with a note, the grey tile, and the dialog picking, clearing and
// capping the mask.
#include "BackForm1.h"
#include "Backgroundtiles.h"
#include "CommandsFixture.h"
#include "Fileformats.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// Writes a JPEG tile `width` x `height` whose columns run from black (left)
// to white (right) when `ramp`, else plain grey `level`.
void WriteTile(const QString& path, int width, int height, bool ramp = false, uint8_t level = 128)
{
    // An ASSERT in a void helper returns only from the helper, so a tile that could not be written
    // does not stop the test that asked for it.
    dib::Dib d;
    ASSERT_TRUE(d.Create(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The ramp is one hard step, not a gradient: at width 16, columns 0 to 7 get 0 and
            // columns 8 to 15 get 255.
            const uint8_t v = ramp ? (x < width / 2 ? 0 : 255) : level;
            uint8_t* p = d.Pixel24(x, y);
            p[0] = p[1] = p[2] = v;
        }
    TPictureFiles files;
    std::string error;
    ASSERT_TRUE(files.WritePicture(QFile::encodeName(path).toStdString(), d, error)) << error;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QFile closes in its destructor, so the bytes are on disk when the helper returns. An empty
    // array still leaves a file, of length zero.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TilesTest : public CommandsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next lines already use config and form.
        CommandsTest::SetUp();
        folder = config.path() + "/tiles";
        QDir().mkpath(folder);
        form->Directories.Tiles = folder.toStdString();
    }
    TBackForm& Back() { return *form->Dialog<TBackForm>(); }
    // Found by object name; findChild gives null for an unknown name, so renaming the action means
    // changing this string too.
    QAction* MaskTile() { return form->findChild<QAction*>("MaskTile"); }
    // Opens the dialog from the menu and lets `act` work it.
    void Tiles(const std::function<void(TBackForm*)>& act)
    {
        // Most checks run inside the callback. Without this flag a dialog that never opened would
        // let a test pass with those checks skipped.
        bool seen = false;
        AnswerNextDialog<TBackForm>([&](TBackForm* d) {
            seen = true;
            act(d);
            // The callback may have closed the dialog itself; otherwise OK ends the showing, so a
            // row picked in the callback is taken over.
            if (d->isVisible())
                d->OK_btn->click();
        });
        form->findChild<QAction*>("TileItem")->trigger();
        ASSERT_TRUE(seen);
    }
    QString folder;
};

TEST_F(TilesTest, OnlyReadableJpegsWithUnpaddedRowsAreListedAndDamagedOnesNoted)
{
    // At 3 bytes a pixel, 32 columns make rows of 96 bytes, a multiple of 4 that needs no padding.
    // 30 columns make 90 bytes, padded to 92, so b30.jpg must be left out.
    WriteTile(folder + "/a32.jpg", 32, 16);
    WriteTile(folder + "/b30.jpg", 30, 16);
    WriteTile(folder + "/C64.JPG", 64, 8);
    WriteTile(folder + "/d32.png", 32, 16);
    WriteBytes(folder + "/e-broken.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + " not really a jpeg");
    WriteBytes(folder + "/f-empty.jpg", {});
    // A JPEG cut off in the middle of its data.
    QFile whole(folder + "/a32.jpg");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    WriteBytes(folder + "/g-cut.jpg", whole.read(whole.size() / 3));

    TPictureFiles files;
    // The reader is handed in as a callback, so the listing decodes through whatever the caller
    // supplies; here it is the program's own picture reader.
    const TileListing listing = ListTiles(folder.toStdString(), [&](const std::string& p, dib::Dib& d, std::string& e) {
        return files.ReadPicture(p, d, e);
    });
    std::vector<std::string> names;
    for (const TileCandidate& t : listing.tiles)
        names.push_back(t.fileName);
    // A cut picture may still decode in part; what matters is no crash and
    // every listed tile fit to use.
    for (const TileCandidate& t : listing.tiles)
        EXPECT_TRUE(TileWidthFits(t.picture.Width())) << t.fileName;
    // The order is by character code: "C" comes before "a", so C64.JPG leads. Sorting without
    // regard to case would put a32.jpg first. The upper-case extension must count as JPEG as well.
    EXPECT_EQ(names[0], "C64.JPG");
    EXPECT_EQ(names[1], "a32.jpg");
    EXPECT_EQ(std::count(names.begin(), names.end(), "b30.jpg"), 0);
    // Its width of 32 would fit, so only the file type keeps this one out.
    EXPECT_EQ(std::count(names.begin(), names.end(), "d32.png"), 0);
    std::string notes;
    for (const std::string& n : listing.notes)
        notes += n + "\n";
    // The notes are joined into one string, so the search does not depend on their order or exact
    // wording, only on the file name being in them.
    EXPECT_NE(notes.find("e-broken.jpg"), std::string::npos);
    EXPECT_NE(notes.find("f-empty.jpg"), std::string::npos);

    // No reader is supplied here: a missing folder has to give an empty listing without a picture
    // being read.
    EXPECT_TRUE(ListTiles(folder.toStdString() + "/missing", {}).tiles.empty());
}

TEST(BackgroundTiles, GreyTileTakesTheNearestGreyAndRefusesPaddedRows)
{
    dib::Dib d;
    ASSERT_TRUE(d.Create(4, 2, 24));
    // The mean of 10, 20 and 30 is 20, the grey expected below. Weighting the channels by
    // brightness (about 0.11, 0.59 and 0.30) would give 22, so this pixel tells the two methods
    // apart. For 1, 1, 2 the nearest grey is 1.
    const uint8_t bgr[4][3] = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}, {1, 1, 2}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            std::copy(bgr[x], bgr[x] + 3, d.Pixel24(x, y));
    const std::vector<uint8_t> grey = GreyTile(d);
    // One byte a pixel without row padding: 4 x 2 = 8.
    ASSERT_EQ(grey.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(grey.begin(), grey.begin() + 4), (std::vector<uint8_t>{0, 255, 20, 1}));
    dib::Dib odd;
    // 6 columns make 18 bytes, padded to 20; the refusal shows as an empty vector.
    ASSERT_TRUE(odd.Create(6, 2, 24));
    EXPECT_TRUE(GreyTile(odd).empty());
}

TEST_F(TilesTest, PickingATileTurnsTilesOnAndClearTurnsThemOff)
{
    EXPECT_FALSE(MaskTile()->isEnabled()) << "no tile at start";
    // The two tiles differ in size and grey level, so the checks after closing can tell which one
    // was built.
    WriteTile(folder + "/one.jpg", 32, 16, false, 200);
    WriteTile(folder + "/two.jpg", 16, 8, false, 40);
    WriteBytes(folder + "/zz-broken.jpg", QByteArray("garbage"));
    Tiles([&](TBackForm* d) {
        EXPECT_EQ(d->MView1->count(), 2);
        EXPECT_TRUE(d->Notes_lab->isVisible());
        EXPECT_TRUE(d->Notes_lab->text().contains("zz-broken.jpg"));
        // -1 stands for no row chosen, the state before the first pick.
        EXPECT_EQ(d->Index_lab->text(), "-1");
        // Row 1 is two.jpg, since the list runs in name order. The labels must follow the row at
        // once, before OK.
        d->MView1->setCurrentRow(1);
        EXPECT_EQ(d->Width_lab->text(), "16");
        EXPECT_EQ(d->Height_lab->text(), "8");
        EXPECT_EQ(d->Index_lab->text(), "1");
    });
    ASSERT_NE(form->TileBits, nullptr);
    EXPECT_EQ(form->TileWidth, 16);
    EXPECT_EQ(form->TileHeight, 8);
    // JPEG is lossy, so the grey level may come back a little off 40.
    EXPECT_NEAR(form->TileBits[0], 40, 2);
    EXPECT_TRUE(MaskTile()->isEnabled());
    // The list is empty between showings, so the row found again below has to be remembered
    // outside it.
    EXPECT_EQ(Back().MView1->count(), 0) << "the list is emptied at closing";

    // Opening again shows the tile chosen; OK builds it again.
    Tiles([&](TBackForm* d) { EXPECT_EQ(d->MView1->currentRow(), 1); });
    EXPECT_EQ(form->TileWidth, 16);

    // Clear switches tiles off at once; closing keeps them off.
    Tiles([&](TBackForm* d) {
        d->Clear_btn->click();
        // Checked inside the callback, while the dialog is still open; Tiles then clicks OK, which
        // must not build the tile again.
        EXPECT_EQ(form->TileBits, nullptr);
        EXPECT_EQ(d->Width_lab->text(), "0");
    });
    EXPECT_EQ(form->TileBits, nullptr);
    EXPECT_FALSE(MaskTile()->isEnabled());
}

TEST_F(TilesTest, AnEmptyOrMissingFolderListsNothingAndLeavesTilesOff)
{
    // SetUp has created the first folder, so it exists but is empty; the second does not exist.
    // Neither may raise a note.
    for (const QString& f : {folder, folder + "/missing"}) {
        form->Directories.Tiles = f.toStdString();
        Tiles([&](TBackForm* d) {
            EXPECT_EQ(d->MView1->count(), 0);
            EXPECT_FALSE(d->Notes_lab->isVisible());
        });
        EXPECT_EQ(form->TileBits, nullptr);
        EXPECT_FALSE(MaskTile()->isEnabled());
    }
}

TEST_F(TilesTest, MaskWithTheTileChangesOnlyWhereTheTileLetsItThrough)
{
    // The picture has the size of the tile, so each tile column lies over the picture column of
    // the same number.
    NewPicture(16, 8);
    WriteTile(folder + "/ramp.jpg", 16, 8, true);
    Tiles([&](TBackForm* d) { d->MView1->setCurrentRow(0); });
    ASSERT_TRUE(MaskTile()->isEnabled());
    form->SetColour(form->ForeColor, 0x0000FF);
    form->SetColour(form->PaintColor, 0x0000FF);
    // The bytes are copied before the action runs, so they stay as they were while the work bitmap
    // is painted.
    const std::vector<uint8_t> before = Work();
    MaskTile()->trigger();
    const std::vector<uint8_t> after = Work();
    const dib::Dib& w = *form->WorkBitmap;
    // The left side must hold for each judged pixel, so it starts true and is and-ed; on the right
    // one changed pixel is enough, so it starts false and is or-ed.
    bool leftSame = true, rightChanged = false;
    for (int y = 0; y < w.Height(); ++y)
        for (int x = 0; x < w.Width(); ++x) {
            // Rows are Stride() bytes apart: with 48-byte rows, pixel (10, 1) starts at 48 + 30 =
            // 78.
            const size_t at = size_t(y) * w.Stride() + size_t(x) * 3;
            const bool same = std::equal(before.begin() + long(at), before.begin() + long(at) + 3, after.begin() + long(at));
            // JPEG softens the edge between the halves: judge away from it.
            if (x < 6)
                leftSame = leftSame && same;
            // Together with the test for x < 6 this leaves columns 6 to 9 unjudged.
            if (x >= 10)
                rightChanged = rightChanged || !same;
        }
    EXPECT_TRUE(leftSame) << "black tile columns cap the mask at 0";
    EXPECT_TRUE(rightChanged) << "white tile columns let the page paint";
}

} // namespace
