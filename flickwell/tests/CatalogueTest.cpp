// Annotation library files: the exact bytes of a new library, appending and
// rewriting saves, round trips of items with pictures and blocks, the
// whole-item stream, the read-only attribute, and a table of damaged files
// that are each refused with a message while the open library stays as it
// was.
#include "Catalogue.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace controls;

namespace {

// A file that cannot be opened yields an empty vector, not an error, so a missing file shows up as
// size 0 in the caller's check. Binary mode keeps line-end bytes untouched, which the exact
// offsets below depend on.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so a library opened right
// afterwards sees the full contents.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads a little-endian value without a bounds check: `at + 4` must not exceed the size, which is
// why the tests assert the size first. Widening each byte before its shift keeps a top byte of
// 0x80 or more out of the sign bit of an int.
uint32_t At32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The reverse of At32: 74 becomes the bytes 74, 0, 0, 0. It overwrites in place and does not grow
// the vector, so the four bytes must already exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The conversion is checked with EXPECT because ASSERT returns without a value and so cannot be
// used in a function that returns a pointer.
std::unique_ptr<CDib> Picture(int w, int h, int bits, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    auto dib = std::make_unique<CDib>();
    EXPECT_TRUE(dib->FromBitmap(image, bits));
    return dib;
}

// Builds an item with two data blocks in a fixed order: a named one with id unset here, then one
// with id 1 and an empty name. The damage table counts on both the number and the order when it
// works out offsets into the data part. The shape text contains the item's name, so a mix-up
// between items shows in the bytes.
std::unique_ptr<CCatalogueOb> Item(const std::string& name, bool pictures)
{
    auto item = std::make_unique<CCatalogueOb>();
    item->SetName(name);
    const std::string shape = "shape bytes of " + name;
    item->SetData("Vidlore Format", shape.data(), uint32_t(shape.size()));
    const uint8_t text[] = {'h', 'i', 0};
    item->AddClipboardData(1, "", text, 3);
    if (pictures)
        item->SetPictures(Picture(32, 32, 24, 0xff3366), Picture(32, 32, 1, 0xffffff));
    return item;
}

// A failed ASSERT here leaves only this helper, not the calling test. The block counts must match
// before the loop, since it indexes both lists by the length of the first.
void ExpectSameItem(const CCatalogueOb& a, const CCatalogueOb& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    ASSERT_EQ(a.Blocks().size(), b.Blocks().size());
    for (size_t i = 0; i < a.Blocks().size(); ++i) {
        EXPECT_EQ(a.Blocks()[i].id, b.Blocks()[i].id);
        EXPECT_EQ(a.Blocks()[i].name, b.Blocks()[i].name);
        EXPECT_EQ(a.Blocks()[i].bytes, b.Blocks()[i].bytes);
    }
    // Both getters share one signature, so one loop body covers the colour picture and the mask.
    // Either both items have the picture or neither does; the raw blocks are compared only when it
    // exists.
    for (auto pick : {&CCatalogueOb::GetColour, &CCatalogueOb::GetMask}) {
        const CDib* pa = (a.*pick)();
        const CDib* pb = (b.*pick)();
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa) {
            EXPECT_EQ(std::vector<uint8_t>(pa->GetBlock(), pa->GetBlock() + pa->GetDataSize()),
                      std::vector<uint8_t>(pb->GetBlock(), pb->GetBlock() + pb->GetDataSize()));
        }
    }
}

// GoogleTest builds a new fixture for each test, so each gets its own empty folder, deleted with
// its contents when the fixture goes.
class CatalogueFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

// The 82 bytes are a 12-byte header, the property record's parts from 12 to 57, its 16-byte record
// header at 58 and an 8-byte directory at 74. Changing the layout of one piece shifts the offsets
// checked after it.
TEST_F(CatalogueFile, NewLibraryHasItsExactBytesAndAnAppendingSaveAddsOnlyADirectory)
{
    CCatalogue lib;
    EXPECT_EQ(lib.GetName(), "New Library");
    lib.SetPath(Path("empty.vlro"));
    ASSERT_EQ(lib.Save(5), 0);
    std::vector<uint8_t> b = FileBytes(lib.GetPath());
    ASSERT_EQ(b.size(), 82u);
    const std::vector<uint8_t> head = {'I', 'N', 'K', 'P', 0, 0, 0, 2, 74, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 12), head);
    EXPECT_EQ(b[12], 0);                               // name: empty string
    // The mask with 0xFFFF keeps only bytes 13 and 14, the empty colour slot; the upper half of
    // the value already belongs to the mask slot.
    EXPECT_EQ(At32(b, 13) & 0xFFFF, 0u);               // colour slot, then mask slot at 15
    EXPECT_EQ(b[15] | b[16], 0);
    EXPECT_EQ(b[17] | b[18] << 8, 1);                  // one format id ...
    EXPECT_EQ(At32(b, 19), 0u);                        // ... of 0
    EXPECT_EQ(b[23] | b[24] << 8, 1);                  // one name of 25 characters
    EXPECT_EQ(b[25], 25);
    EXPECT_EQ(std::string(b.begin() + 26, b.begin() + 51), "Catalogue Property Object");
    EXPECT_EQ(b[51] | b[52] << 8, 1);                  // one size of 1
    EXPECT_EQ(At32(b, 53), 1u);
    EXPECT_EQ(b[57], 0);
    // The record header is four offsets: name at 12, colour at 13, mask at 15 and data at 17. The
    // directory then holds a count of 1 and the offset 58 of this header.
    EXPECT_EQ(At32(b, 58), 12u);
    EXPECT_EQ(At32(b, 62), 13u);
    EXPECT_EQ(At32(b, 66), 15u);
    EXPECT_EQ(At32(b, 70), 17u);
    EXPECT_EQ(At32(b, 74), 1u);
    EXPECT_EQ(At32(b, 78), 58u);

    ASSERT_EQ(lib.Save(5), 0);
    b = FileBytes(lib.GetPath());
    ASSERT_EQ(b.size(), 90u);
    // With nothing changed, the second save reuses the record at 58 and adds a count and one
    // offset, 8 bytes. The header now points at 82, the old end of the file, and the first
    // directory stays behind as dead bytes.
    EXPECT_EQ(At32(b, 8), 82u);
    EXPECT_EQ(At32(b, 82), 1u);
    EXPECT_EQ(At32(b, 86), 58u);
}

TEST_F(CatalogueFile, ItemsRoundTripAndARenameAppendsOnlyItsName)
{
    CCatalogue lib;
    lib.InsertItem(0, Item("Arrow", true));
    lib.InsertItem(1, Item("Note", false));
    lib.InsertItem(2, Item(std::string(300, 'x'), true)); // a name with the longer length form
    const uint8_t icon[] = {7, 7};
    // The property record carries data blocks as items do, so it goes through the same comparison
    // after reading.
    lib.GetProperty().SetData("Library Icon", icon, 2);
    lib.SetPath(Path("Shapes.Set.vlro"));
    ASSERT_EQ(lib.Save(5), 0);

    CCatalogue back;
    ASSERT_EQ(back.OpenObjectFile(lib.GetPath()), 0) << back.LastError();
    // The name comes from the file name less its last extension only: "Shapes.Set.vlro" gives
    // "Shapes.Set".
    EXPECT_EQ(back.GetName(), "Shapes.Set");
    EXPECT_FALSE(back.IsReadOnly());
    ASSERT_EQ(back.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameItem(*lib.GetItem(i), *back.GetItem(i));
    ExpectSameItem(lib.GetProperty(), back.GetProperty());
    EXPECT_EQ(back.GetItem(1)->GetColour(), nullptr);

    // A renamed item writes its name, one record header and a directory.
    const size_t before = FileBytes(lib.GetPath()).size();
    back.GetItem(1)->SetName("Sticky");
    ASSERT_EQ(back.Save(5), 0);
    // 7 bytes of name (a length byte and six letters), 16 of record header, and 20 of directory: a
    // count plus four offsets, for three items and the property record. The unchanged pictures and
    // blocks are still referenced where they lie.
    EXPECT_EQ(FileBytes(lib.GetPath()).size(), before + (1 + 6) + 16 + 4 * 5);
    // Moving costs only a new directory.
    back.MoveItem(0, 2);
    // The destination comes first: item 2 goes to the front. The order exists only in the
    // directory, so 20 bytes are enough to record it.
    ASSERT_EQ(back.Save(5), 0);
    EXPECT_EQ(FileBytes(lib.GetPath()).size(), before + 7 + 16 + 20 + 20);

    // Reading afresh shows that the newest directory decides names and order, although the earlier
    // records and directories are still in the file.
    CCatalogue again;
    ASSERT_EQ(again.OpenObjectFile(lib.GetPath()), 0) << again.LastError();
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetItem(0)->GetName(), std::string(300, 'x'));
    EXPECT_EQ(again.GetItem(1)->GetName(), "Arrow");
    EXPECT_EQ(again.GetItem(2)->GetName(), "Sticky");
    ExpectSameItem(*lib.GetItem(0), *again.GetItem(1));
}

// The argument 5 is how many saves may append before one rewrites the file. The first save creates
// it, the next five append, and the sixth drops the dead bytes and sets the counter back to 0.
TEST_F(CatalogueFile, TheSaveAfterFiveAppendsRewritesAndShrinksTheFile)
{
    CCatalogue lib;
    lib.InsertItem(0, Item("A", true));
    lib.SetPath(Path("grow.vlro"));
    ASSERT_EQ(lib.Save(5), 0);
    const size_t scratch = FileBytes(lib.GetPath()).size();
    for (int i = 1; i <= 5; ++i) {
        lib.GetItem(0)->SetName("A" + std::to_string(i));
        ASSERT_EQ(lib.Save(5), 0);
        EXPECT_GT(FileBytes(lib.GetPath()).size(), scratch) << "save " << i << " appends";
    }
    lib.GetItem(0)->SetName("A6");
    ASSERT_EQ(lib.Save(5), 0);
    // "A6" is one letter longer than "A", so a full rewrite is exactly one byte larger than the
    // first save.
    EXPECT_EQ(FileBytes(lib.GetPath()).size(), scratch + 1);
    EXPECT_EQ(lib.GetSaveCounter(), 0);
    // No temporary file is left beside the library.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
        ++files;
    EXPECT_EQ(files, 1);

    // A file that no longer begins with the magic is rewritten.
    WriteFile(lib.GetPath(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    // The counter is 0 here, so the count alone would allow an append. Appending after the junk
    // would leave a file that cannot be opened again, which the read below would catch.
    lib.GetItem(0)->SetName("A7");
    ASSERT_EQ(lib.Save(5), 0);
    CCatalogue back;
    ASSERT_EQ(back.OpenObjectFile(lib.GetPath()), 0) << back.LastError();
    EXPECT_EQ(back.GetItem(0)->GetName(), "A7");
}

TEST_F(CatalogueFile, PropertyRecordIsFoundWhereverTheDirectoryListsIt)
{
    CCatalogue lib;
    lib.InsertItem(0, Item("one", false));
    lib.InsertItem(1, Item("two", false));
    std::vector<uint8_t> b = lib.WriteBytes();
    const uint32_t dir = At32(b, 8);
    ASSERT_EQ(At32(b, dir), 3u);
    // Property record first: the directory's last entry moved to the front.
    std::vector<uint8_t> first = b;
    // The values are taken from the untouched `b`, so no entry is overwritten before it is read.
    // The order one, two, property becomes property, one, two.
    Put32(first, dir + 4, At32(b, dir + 12));
    Put32(first, dir + 8, At32(b, dir + 4));
    Put32(first, dir + 12, At32(b, dir + 8));
    CCatalogue a;
    ASSERT_TRUE(a.ReadBytes(first.data(), first.size())) << a.LastError();
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetItem(0)->GetName(), "one");
    EXPECT_TRUE(a.GetProperty().IsCatalogueProperty());

    // No property record: every record is an item, the old property stays.
    std::vector<uint8_t> none = b;
    // Lowering the count from 3 to 2 hides the last entry, the property record, while its bytes
    // stay in place.
    Put32(none, dir, 2);
    CCatalogue c;
    const uint8_t mark = 9;
    c.GetProperty().SetData("Mine", &mark, 1);
    ASSERT_TRUE(c.ReadBytes(none.data(), none.size())) << c.LastError();
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_GE(c.GetProperty().FindData("Mine"), 0);
}

TEST(CatalogueStream, WholeItemStreamNumbersItsClassesAndRoundTrips)
{
    const auto both = Item("both", true);
    const std::vector<uint8_t> s = both->ToStream();
    // A new class is introduced by 0xFFFF, a two-byte schema of 0, a two-byte name length of 12
    // and the name itself, 18 bytes in total.
    const std::vector<uint8_t> intro = {0xFF, 0xFF, 0, 0, 12, 0, 'C', 'C', 'a', 't', 'a', 'l',
                                        'o', 'g', 'u', 'e', 'O', 'b'};
    ASSERT_GT(s.size(), intro.size());
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 18), intro);
    const std::string text(s.begin(), s.end());
    // The explicit length 10 is needed because the pattern contains zero bytes; without it the
    // string would end at the first one.
    const size_t dib = text.find(std::string("\xFF\xFF\0\0\x04\0CDib", 10));
    ASSERT_NE(dib, std::string::npos);
    EXPECT_EQ(text.find(std::string("\xFF\xFF\0\0\x04\0CDib", 10), dib + 1), std::string::npos);
    // The mask follows the colour picture: 10 bytes of class introduction, 6 bytes ahead of the
    // block, then the block itself.
    const size_t mask = dib + 10 + 6 + both->GetColour()->GetDataSize();
    // A class already introduced is referred to by its number with the top bit set. The item's
    // class is 1, the item 2 and CDib 3, so the tag is 0x8003, stored low byte first.
    EXPECT_EQ(s[mask], 0x03);
    EXPECT_EQ(s[mask + 1], 0x80);
    std::string error;
    auto back = CCatalogueOb::FromStream(s.data(), s.size(), error);
    ASSERT_TRUE(back) << error;
    ExpectSameItem(*both, *back);

    // Only a mask: the colour slot is empty and the mask carries the class.
    auto maskOnly = Item("mask", false);
    maskOnly->SetPictures(nullptr, Picture(8, 8, 1, 0));
    const std::vector<uint8_t> m = maskOnly->ToStream();
    const std::string mt(m.begin(), m.end());
    EXPECT_NE(mt.find(std::string("\0\0\xFF\xFF\0\0\x04\0CDib", 12)), std::string::npos);
    back = CCatalogueOb::FromStream(m.data(), m.size(), error);
    ASSERT_TRUE(back) << error;
    ExpectSameItem(*maskOnly, *back);

    // Anything but an item of schema 0 is refused, and so is a cut stream.
    std::vector<uint8_t> other = s;
    // Byte 6 is the first letter of the class name, after the tag, the schema and the length.
    other[6] = 'X';
    EXPECT_FALSE(CCatalogueOb::FromStream(other.data(), other.size(), error));
    // 17 bytes stop one short of the complete class introduction, and the last case loses just the
    // final byte of the stream.
    for (size_t cut : {size_t(0), size_t(17), size_t(30), s.size() - 1})
        EXPECT_FALSE(CCatalogueOb::FromStream(s.data(), cut, error)) << cut;
}

TEST_F(CatalogueFile, DamagedFilesAreRefusedAndTheOpenLibraryStays)
{
    CCatalogue good;
    good.InsertItem(0, Item("pic", true));
    const std::vector<uint8_t> base = good.WriteBytes();
    const uint32_t dir = At32(base, 8);
    // The first directory entry is the item's record; its four offsets lead to the parts that the
    // cases below damage.
    const uint32_t record = At32(base, dir + 4);
    const uint32_t namePart = At32(base, record);
    const uint32_t colourPart = At32(base, record + 4);
    const uint32_t dataPart = At32(base, record + 12);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    // Each case breaks one thing in an otherwise valid file. A count of 0x40000000 times four
    // bytes wraps to 0 in 32 bits, so a size check by plain multiplication would let it through.
    // In a picture part, byte 2 starts the schema, 6 the class name, 12 the record length and 16
    // the block. In the data part, two ids of four bytes follow the two-byte count, so the count
    // of names is at 2 + 8.
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }, "bad format"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "bad format"},
        {"wrong version", [](auto& b) { b[7] = 3; }, "bad format"},
        {"header cut short", [](auto& b) { b.resize(10); }, "damaged"},
        {"directory past the end", [&](auto& b) { Put32(b, 8, uint32_t(b.size())); }, "damaged"},
        {"directory inside the header", [](auto& b) { Put32(b, 8, 4); }, "damaged"},
        {"huge directory count", [&](auto& b) { Put32(b, dir, 0x40000000); }, "damaged"},
        {"record past the end", [&](auto& b) { Put32(b, dir + 4, uint32_t(b.size()) - 8); }, "damaged"},
        {"part past the end", [&](auto& b) { Put32(b, record, 0xFFFFFFF0u); }, "damaged"},
        {"part at offset 0", [&](auto& b) { Put32(b, record + 8, 0); }, "damaged"},
        {"name longer than the file", [&](auto& b) { b[namePart] = 0xFF; b[namePart + 1] = 0xFF; b[namePart + 2] = 0xFF; }, "damaged"},
        {"wide-character name", [&](auto& b) { b[namePart] = 0xFF; b[namePart + 1] = 0xFE; b[namePart + 2] = 0xFF; }, "damaged"},
        {"picture of another class", [&](auto& b) { b[colourPart + 6] = 'X'; }, "damaged"},
        {"picture of another schema", [&](auto& b) { b[colourPart + 2] = 1; }, "damaged"},
        {"picture referring to no class", [&](auto& b) { b[colourPart] = 0x01; b[colourPart + 1] = 0x80; }, "damaged"},
        {"picture record longer than the file", [&](auto& b) { Put32(b, colourPart + 12, 0x7FFFFFFF); }, "damaged"},
        {"picture with a broken header", [&](auto& b) { Put32(b, colourPart + 16 + 14, 7); }, "damaged"},
        {"block count past the end", [&](auto& b) { b[dataPart] = 0xFF; b[dataPart + 1] = 0xFF; Put32(b, dataPart + 2, 0x10000000); }, "damaged"},
        {"lists that disagree", [&](auto& b) { b[dataPart + 2 + 8] = 3; }, "damaged"},
        {"block size past the end", [&](auto& b) {
             const std::string t(b.begin(), b.end());
             // After the name: the second, empty name and the count of sizes.
             const size_t sizes = t.find("Vidlore Format") + 14 + 1 + 2;
             // The first size belongs to the named block, because Item adds that one first.
             Put32(b, sizes, 0x7FFFFFF0);
         }, "damaged"},
        {"records sharing one part over and over", [&](auto& b) {
             // A directory of many records that all point at the same header.
             std::vector<uint8_t> d(4 + 4 * 64);
             Put32(d, 0, 64);
             for (int i = 0; i < 64; ++i)
                 Put32(d, 4 + 4 * size_t(i), record);
             // The size is still the old one here, so the header points to where the new directory
             // is about to be put. Appending keeps the existing offsets valid, and every entry is
             // in range; only the repeated use of the same parts can get this file refused.
             Put32(b, 8, uint32_t(b.size()));
             b.insert(b.end(), d.begin(), d.end());
         }, "share their parts"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        std::vector<uint8_t> bytes = base;
        c.damage(bytes);
        const std::string path = Path("damaged.vlro");
        WriteFile(path, bytes);
        CCatalogue lib;
        // The library is filled before the failing open, so a reader that cleared or half replaced
        // it would be caught by the checks on count, item and name.
        lib.InsertItem(0, Item("kept", false));
        lib.SetName("Mine");
        EXPECT_EQ(lib.OpenObjectFile(path), -1) << c.name;
        EXPECT_NE(lib.LastError().find(c.message), std::string::npos) << c.name << ": " << lib.LastError();
        ASSERT_EQ(lib.GetCount(), 1) << c.name;
        EXPECT_EQ(lib.GetItem(0)->GetName(), "kept") << c.name;
        EXPECT_EQ(lib.GetName(), "Mine") << c.name;
    }
    CCatalogue lib;
    EXPECT_EQ(lib.OpenObjectFile(Path("missing.vlro")), -1);
    EXPECT_FALSE(lib.LastError().empty());
}

TEST_F(CatalogueFile, ReadOnlyFilesOpenButAreNotWritten)
{
    CCatalogue lib;
    lib.InsertItem(0, Item("ro", false));
    lib.SetPath(Path("ro.vlro"));
    ASSERT_EQ(lib.Save(0), 0);
    ASSERT_EQ(lib.SetReadOnly(), 0);
    EXPECT_TRUE(lib.IsReadOnly());
    EXPECT_TRUE(CCatalogue::FileIsReadOnly(lib.GetPath()));
    const std::vector<uint8_t> before = FileBytes(lib.GetPath());

    // A second library object learns of the attribute from the file itself, since SetReadOnly was
    // called on another one.
    CCatalogue opened;
    ASSERT_EQ(opened.OpenObjectFile(lib.GetPath()), 0) << opened.LastError();
    EXPECT_TRUE(opened.IsReadOnly());
    opened.GetItem(0)->SetName("changed");
    EXPECT_EQ(opened.Save(5), -1);
    // Both limits are tried because 5 would allow an append and 0 would not; neither may touch the
    // file.
    EXPECT_EQ(opened.Save(0), -1);
    EXPECT_NE(opened.LastError().find("read-only"), std::string::npos);
    EXPECT_EQ(FileBytes(lib.GetPath()), before);

    ASSERT_EQ(opened.ClearReadOnly(), 0);
    EXPECT_FALSE(opened.IsReadOnly());
    // The refused saves did not lock the library: once the attribute is cleared, the same object
    // can be saved.
    EXPECT_EQ(opened.Save(5), 0);

    CCatalogue nowhere;
    nowhere.SetPath(Path("no/such/folder/x.vlro"));
    EXPECT_EQ(nowhere.Save(5), -1);
    // Without a path there is nowhere to write, and the save reports failure.
    CCatalogue unsaved;
    EXPECT_EQ(unsaved.Save(5), -1);
}

TEST(Catalogue, MovesInsertsDeletesAndTheBackupCopy)
{
    CCatalogue lib;
    for (const char* n : {"a", "b", "c", "d"})
        lib.InsertItem(lib.GetCount(), Item(n, false));
    const auto names = [&] {
        std::string s;
        for (int i = 0; i < lib.GetCount(); ++i)
            s += lib.GetItem(i)->GetName();
        return s;
    };
    // The first argument is an insertion point counted before the item is taken out, the second
    // the item to move. MoveItem(4, 0) therefore puts item 0 at the end of four, and MoveItem(2,
    // 0) puts it between the old items 1 and 2, giving "bacd".
    lib.MoveItem(0, 3);
    EXPECT_EQ(names(), "dabc");
    lib.MoveItem(4, 0);
    EXPECT_EQ(names(), "abcd");
    lib.MoveItem(2, 0);
    EXPECT_EQ(names(), "bacd");
    lib.DeleteItem(1);
    EXPECT_EQ(names(), "bcd");

    // Called for its side effects: it records where each item's record lies and marks the items as
    // written.
    lib.WriteBytes();
    lib.SetName("Orig");
    CCatalogue copy(lib);
    EXPECT_EQ(copy.GetName(), "Orig");
    EXPECT_EQ(copy.GetRecordOffset(0), lib.GetRecordOffset(0));
    EXPECT_NE(copy.GetRecordOffset(0), 0u);
    // The copy keeps the record offsets, yet its items count as unwritten, while those of the
    // original stay as they were.
    EXPECT_TRUE(copy.GetItem(0)->NeedsWrite());
    EXPECT_FALSE(lib.GetItem(0)->NeedsWrite());

    // Block bookkeeping: names compare by case, a short buffer learns the size.
    CCatalogueOb item;
    item.SetData("Fmt", "abc", 3);
    EXPECT_EQ(item.FindData("fmt"), -1);
    char buf[2];
    uint32_t size = sizeof buf;
    // The size goes in as the buffer's capacity, 2, and comes back as the 3 bytes needed, so a
    // caller can retry with a large enough buffer.
    EXPECT_EQ(item.GetData("Fmt", buf, size), -1);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(item.RemoveData("none"), -1);
    EXPECT_EQ(item.RemoveData("Fmt"), 0);

    lib.Reset();
    EXPECT_EQ(lib.GetCount(), 0);
    EXPECT_EQ(lib.GetName(), "New Library");
}
