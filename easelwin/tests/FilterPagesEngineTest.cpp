// The filter pages' parts without a window: user filter files and their
// lists, the presets of the 3x3, 7x7, fixed filter, colour twist and
// histogram pages, and the steps those pages run on a picture.
#include "Colortwister.h"
#include "Iplfilters.h"
#include "Iplhistogram.h"
#include "Userfilters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened comes back as an empty vector, with no error. The size assertions
// that follow a call are what turn a missing file into a failed test.
std::vector<uint8_t> Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes around the store, so the store learns of the file only at the next Reload. The stream
// does not create folders and reports nothing when it cannot open the path, so callers make the
// folder first.
void Spit(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A block with a different value in nearly every word, so a word stored at the wrong place shows
// up: word i holds i - 20, from -20 in word 0 to 39 in word 59. The three words set afterwards lie
// in the ranges that loading demands, rule 1 to 5 and centre 0 to 6, because the counted-up values
// there need not.
FilterBlock SomeBlock()
{
    FilterBlock b{};
    std::iota(b.begin(), b.end(), -20);
    b[filterword::Rule] = 3;
    b[filterword::CentreX] = 2;
    b[filterword::CentreY] = 6;
    return b;
}

// The four bytes of a word as the files hold them, lowest byte first. Going through uint32_t keeps
// the shifts well defined for negative values: -20 becomes EC FF FF FF.
std::vector<uint8_t> Le(int32_t v)
{
    const auto u = uint32_t(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// Gives each test its own store over a fresh temporary directory, which QTemporaryDir deletes
// together with its files when the fixture is destroyed.
class UserFilters : public ::testing::Test {
protected:
    // Only names the folder and does not create it. FoldersAndNamesThatCannotServe relies on it
    // being absent, and tests that place files by hand must call create_directories first.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = fs::path(dir.path().toStdString()) / "userdef";
        store.SetFolder(folder.string() + "/");
    }
    QTemporaryDir dir;
    fs::path folder;
    UserFilterStore store;
};

// A picture of 8-bit pixels in blue, green, red order with the bottom row first. Rows are padded
// to four bytes, so a picture one pixel wide takes 4 bytes a row, not 3. The 1 passed to
// iplAllocateImage asks for the fill.
IplImagePtr Rgb(int w, int h, int fill = 0)
{
    IplImagePtr im = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_BL,
                                          IPL_ALIGN_4BYTES, w, h);
    iplAllocateImage(im.get(), 1, fill);
    return im;
}

// Copies the whole pixel block including any row padding, so comparing two results also compares
// the padding bytes.
std::vector<uint8_t> Bytes(const IplImage* im) { return {im->imageData, im->imageData + im->imageSize}; }

// Fills the block with values that vary along and across the rows, so a filter has something to
// change. The sum wraps at 256: byte 7 gets 7 * 37 + 1 = 260, stored as 4.
void Pattern(IplImage* im)
{
    for (std::size_t i = 0; i < im->imageSize; ++i)
        im->imageData[i] = uint8_t(i * 37 + i / 7);
}

} // namespace

TEST_F(UserFilters, SaveWritesTheLayoutAndListsIt)
{
    const FilterBlock block = SomeBlock();
    // The blanks around the name are dropped, which is why the file looked for next is blur.F33.
    // The description has more than thirty characters, so that the cut can be seen.
    ASSERT_TRUE(store.Save(UserFilterKind::Filter3, "  blur ", "A description longer than thirty chars", block));
    const std::vector<uint8_t> f33 = Slurp(folder / "blur.F33");
    // 30 bytes of description followed by 60 words of 4 bytes: 30 + 240 = 270.
    ASSERT_EQ(f33.size(), 270u);
    EXPECT_EQ(std::string(f33.begin(), f33.begin() + 30), "A description longer than thir");
    EXPECT_EQ(std::vector<uint8_t>(f33.begin() + 30, f33.begin() + 34), Le(-20));
    // The last word is number 59, which SomeBlock filled with 59 - 20 = 39.
    EXPECT_EQ(std::vector<uint8_t>(f33.end() - 4, f33.end()), Le(39));

    LutTable lut = IdentityLut();
    ASSERT_TRUE(store.Save(UserFilterKind::Lut, "Curve", "abc", lut));
    const std::vector<uint8_t> l = Slurp(folder / "Curve.LUT");
    // The same 30 bytes of description, then 256 table entries of 4 bytes: 30 + 1024 = 1054.
    ASSERT_EQ(l.size(), 1054u);
    EXPECT_EQ(std::string(l.begin(), l.begin() + 30), "abc" + std::string(27, ' '));
    EXPECT_EQ(std::vector<uint8_t>(l.end() - 4, l.end()), Le(255));

    // Windows-1252 text, and a character it lacks.
    ASSERT_TRUE(store.Save(UserFilterKind::Convolve7, "Zeta", "Café €5 ✓", block));
    // Byte 3 is the accented letter as one Windows-1252 byte. In UTF-8 it would be the pair C3 A9,
    // and the field would hold fewer characters.
    EXPECT_EQ(Slurp(folder / "Zeta.F77")[3], 0xE9);

    // Builds the lists again from the files on disk, so the checks below test what was written and
    // not what Save kept in memory.
    ASSERT_TRUE(store.Reload());
    ASSERT_EQ(store.List(UserFilterKind::Lut).size(), 1u);
    EXPECT_EQ(store.List(UserFilterKind::Lut)[0].description, "abc" + std::string(27, ' '));
    // The text comes back as UTF-8, with a question mark for the character the code page lacks.
    // Those nine characters and 21 blanks fill the field of thirty; the padding is not trimmed on
    // reading.
    EXPECT_EQ(store.List(UserFilterKind::Convolve7)[0].description, "Café €5 ?" + std::string(21, ' '));
    EXPECT_EQ(store.Names(UserFilterKind::Filter3), std::vector<std::string>{"blur"});

    FilterBlock back{};
    std::string description;
    ASSERT_TRUE(store.Load(UserFilterKind::Filter3, 0, back, &description));
    EXPECT_EQ(back, block);
    LutTable lutBack{};
    ASSERT_TRUE(store.Load(0, lutBack));
    EXPECT_EQ(lutBack, lut);
}

TEST_F(UserFilters, NamesAreFoundWithoutRegardToCase)
{
    fs::create_directories(folder);
    const FilterBlock block = SomeBlock();
    // The first argument of EncodeUserFilter is the description, so here each file merely
    // describes itself by its own name. One extension is in lower case and must still count;
    // notes.txt holds a valid filter but must be passed over for its extension.
    for (const char* name : {"beta.f33", "Alpha.F33", "gamma.F33", "notes.txt"})
        Spit(folder / name, EncodeUserFilter(name, block));
    fs::create_directories(folder / "dir.F33"); // a folder is no filter
    ASSERT_TRUE(store.Reload());
    EXPECT_EQ(store.Names(UserFilterKind::Filter3), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // The result is an index into the sorted list, the same index that Load takes. Each kind has a
    // list of its own, so the same name looked up among the 7x7 filters gives -1.
    EXPECT_EQ(store.Find(UserFilterKind::Filter3, "BETA"), 1);
    EXPECT_EQ(store.Find(UserFilterKind::Filter3, "delta"), -1);
    EXPECT_EQ(store.Find(UserFilterKind::Convolve7, "beta"), -1);

    // Saving under another case replaces the file of that name.
    FilterBlock other = block;
    // Word 0 was -20 in the first block, so reading 77 back proves that the second save reached
    // the file.
    other[0] = 77;
    ASSERT_TRUE(store.Save(UserFilterKind::Filter3, "GAMMA", "new", other));
    // The old spelling gamma.F33 is kept on disk. This check needs a file system that tells upper
    // from lower case; one that does not would find the file under either spelling.
    EXPECT_FALSE(fs::exists(folder / "GAMMA.F33"));
    EXPECT_EQ(store.Names(UserFilterKind::Filter3).size(), 3u);
    FilterBlock back{};
    ASSERT_TRUE(store.Load(UserFilterKind::Filter3, store.Find(UserFilterKind::Filter3, "gamma"), back));
    EXPECT_EQ(back[0], 77);

    // Saving over a longer file leaves nothing of it behind.
    Spit(folder / "long.F33", std::vector<uint8_t>(1054, 'x'));
    // The file on disk is 1054 bytes, the new content 270. Without truncation the old tail would
    // remain and the file would later be refused as too long.
    ASSERT_TRUE(store.Save(UserFilterKind::Filter3, "long", "short now", block));
    EXPECT_EQ(fs::file_size(folder / "long.F33"), 270u);
}

// Every file a page may be handed is outside input: whatever is wrong with
// it, loading says what and changes neither the block, the table nor the
// lists.
TEST_F(UserFilters, DamagedFilesAreRefusedAndChangeNothing)
{
    fs::create_directories(folder);
    // Spoils exactly one word of an otherwise valid block, so a refusal can only come from that
    // word. The encoder does no checking of its own here; it writes the bad value as given.
    auto withWord = [](std::size_t word, int32_t value) {
        FilterBlock b = SomeBlock();
        b[word] = value;
        return EncodeUserFilter("damaged", b);
    };
    auto lutWith = [](std::size_t entry, int32_t value) {
        LutTable t = IdentityLut();
        t[entry] = value;
        return EncodeUserFilter("damaged", t);
    };
    std::vector<uint8_t> good = EncodeUserFilter("good", SomeBlock());
    // One damaged file: the kind under which it is listed, its raw content, and a piece of the
    // message that loading must give.
    struct Case {
        const char* file;
        UserFilterKind kind;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // The sizes sit right at the limits: 29 bytes end inside the description, 269 and 271 miss a
    // filter's 270 by one, and 1053 misses a table's 1054 by one. The file lutsize.F33 has the
    // length of a table under a filter's extension. The words are tried just outside their ranges,
    // such as rule 0 and 6 for 1 to 5.
    const Case cases[] = {
        {"empty.F33", UserFilterKind::Filter3, {}, "too short for a 3x3 filter (0 bytes instead of 270)"},
        {"head.F33", UserFilterKind::Filter3, std::vector<uint8_t>(good.begin(), good.begin() + 29), "too short"},
        {"cut.F77", UserFilterKind::Convolve7, std::vector<uint8_t>(good.begin(), good.end() - 1), "269 bytes"},
        {"tail.F33", UserFilterKind::Filter3, [&] { auto b = good; b.push_back(0); return b; }(), "too long"},
        {"lutsize.F33", UserFilterKind::Filter3, std::vector<uint8_t>(1054, 1), "1054 bytes instead of 270"},
        {"rule0.F33", UserFilterKind::Filter3, withWord(filterword::Rule, 0), "its rule is 0, not 1 to 5"},
        {"rule6.F33", UserFilterKind::Filter3, withWord(filterword::Rule, 6), "its rule is 6"},
        {"centre7.F77", UserFilterKind::Convolve7, withWord(filterword::CentreX, 7), "centre 7, 6 lies outside 0 to 6"},
        {"centreneg.F77", UserFilterKind::Convolve7, withWord(filterword::CentreY, -1), "lies outside 0 to 6"},
        {"short.LUT", UserFilterKind::Lut, std::vector<uint8_t>(1053, 0), "too short for a look-up table"},
        {"big.LUT", UserFilterKind::Lut, lutWith(9, 256), "entry 9 of its table is 256, not 0 to 255"},
        {"neg.LUT", UserFilterKind::Lut, lutWith(255, -1), "entry 255 of its table is -1"},
    };
    for (const Case& c : cases)
        Spit(folder / c.file, c.bytes);
    Spit(folder / "vanishing.F33", good);
    // Reload lists the damaged files too; their content is judged only by Load. The Find calls
    // below depend on that.
    ASSERT_TRUE(store.Reload());
    // Copies the three lists, so that the state taken before the loads can be held against the
    // state after them.
    const auto lists = [&] {
        return std::vector{store.List(UserFilterKind::Filter3), store.List(UserFilterKind::Convolve7),
                           store.List(UserFilterKind::Lut)};
    };
    // Compares entries by file name and description, in order. Both arguments come from lists()
    // and so have the same number of kinds, which the outer loop takes for granted.
    auto same = [](const std::vector<std::vector<UserFilterEntry>>& a, const std::vector<std::vector<UserFilterEntry>>& b) {
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k].size() != b[k].size())
                return false;
            for (std::size_t i = 0; i < a[k].size(); ++i)
                if (a[k][i].fileName != b[k][i].fileName || a[k][i].description != b[k][i].description)
                    return false;
        }
        return true;
    };
    const auto before = lists();
    // Removed after Reload, so the entry is still listed while its file is gone; Load then has to
    // cope with a file it cannot open.
    fs::remove(folder / "vanishing.F33");

    const FilterBlock block = SomeBlock();
    const LutTable lut = IdentityLut();
    // Hands Load fresh copies with known content and checks that a refusal left them as they were.
    // The kind picks the overload: a table for Lut, a block for the others. It must be used only
    // for loads expected to fail, since a successful one would change the copies.
    auto attempt = [&](UserFilterKind kind, int index) {
        FilterBlock b = block;
        LutTable t = lut;
        std::string description = "unchanged";
        const UserFilterOutcome outcome = kind == UserFilterKind::Lut ? store.Load(index, t, &description)
                                                                      : store.Load(kind, index, b, &description);
        EXPECT_EQ(b, block);
        EXPECT_EQ(t, lut);
        EXPECT_EQ(description, "unchanged");
        return outcome;
    };
    for (const Case& c : cases) {
        // Find wants the name without its extension, so centre7.F77 is looked up as centre7.
        const int index = store.Find(c.kind, fs::path(c.file).stem().string());
        ASSERT_GE(index, 0) << c.file;
        const UserFilterOutcome outcome = attempt(c.kind, index);
        EXPECT_FALSE(outcome.ok) << c.file;
        EXPECT_NE(outcome.message.find(c.file), std::string::npos) << outcome.message;
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << c.file << ": " << outcome.message;
    }
    const UserFilterOutcome gone = attempt(UserFilterKind::Filter3, store.Find(UserFilterKind::Filter3, "vanishing"));
    EXPECT_NE(gone.message.find("\"vanishing.F33\" cannot be read"), std::string::npos) << gone.message;
    // Indexes beyond either end of a list must be refused in the same way as a bad file.
    EXPECT_FALSE(attempt(UserFilterKind::Convolve7, 99).ok);
    EXPECT_FALSE(attempt(UserFilterKind::Lut, -1).ok);
    EXPECT_TRUE(same(lists(), before));
}

TEST_F(UserFilters, FoldersAndNamesThatCannotServe)
{
    // A missing folder: a message and empty lists; the first save makes it.
    EXPECT_NE(store.Reload().message.find("does not exist"), std::string::npos);
    EXPECT_TRUE(store.List(UserFilterKind::Filter3).empty());
    const FilterBlock block = SomeBlock();
    // An empty description is accepted, unlike an empty name. Save creates the folder and also
    // brings the list up to date, as the next check shows without a Reload.
    ASSERT_TRUE(store.Save(UserFilterKind::Filter3, "first", "", block));
    EXPECT_EQ(store.List(UserFilterKind::Filter3).size(), 1u);

    struct Case { std::string name; const char* says; };
    // Names with a path separator of either style would lead out of the folder or into a
    // subfolder. The last one has 252 letters, which with the four characters of .F33 makes 256,
    // one more than common file systems allow for a file name.
    const Case cases[] = {
        {"", "Please enter a name"},        {"   ", "Please enter a name"},
        {"../escape", "cannot be a file name"}, {"sub/name", "cannot be a file name"},
        {"..\\up", "cannot be a file name"},    {"new\nline", "cannot be a file name"},
        {std::string(252, 'n'), "too long"},
    };
    for (const Case& c : cases) {
        const UserFilterOutcome outcome = store.Save(UserFilterKind::Filter3, c.name, "x", block);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    }
    // The one entry is first.F33, so none of the refused names left a file behind, in the folder
    // or, as checked next, beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.F33"));

    // A folder that cannot be made: the save says so.
    Spit(fs::path(dir.path().toStdString()) / "plain", {1});
    // The path runs through an ordinary file, so no folder can be created there, whatever rights
    // the user has.
    store.SetFolder(dir.path().toStdString() + "/plain/userdef/");
    const UserFilterOutcome failed = store.Save(UserFilterKind::Lut, "curve", "x", IdentityLut());
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find("cannot be made"), std::string::npos) << failed.message;
    EXPECT_NE(store.Reload().message.find("does not exist"), std::string::npos);
}

TEST(FilterPresets, LoadIntoTheBlock)
{
    // Starts from a filled block so that the words a preset must leave alone hold known values.
    FilterBlock block = SomeBlock();
    ASSERT_TRUE(LoadFilter3Preset(block, 4)); // "Emboss horizontal"
    EXPECT_EQ(kFilter3Presets[4].name, "Emboss horizontal");
    EXPECT_EQ((std::vector<int32_t>(block.begin(), block.begin() + 9)), (std::vector<int32_t>{-1, -1, -1, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(block[filterword::Divisor], 1);
    EXPECT_EQ(block[filterword::Bias], 128);
    EXPECT_EQ(block[filterword::Rule], 1);
    EXPECT_EQ(block[9], SomeBlock()[9]); // the 7x7 words stay
    EXPECT_EQ(block[filterword::CentreX], 2);

    // Both kinds of preset share one block. This one overwrites the nine 3x3 coefficients as well
    // as the divisor and bias, while the rule is left from the preset before.
    ASSERT_TRUE(LoadConvolvePreset(block, 6)); // "Gaussian 7x7"
    // Word 24 is row 3, column 3 of the 7x7 kernel (3 * 7 + 3), its middle.
    EXPECT_EQ(block[24], 16);
    EXPECT_EQ(block[filterword::Divisor], 140);
    EXPECT_EQ(block[filterword::Bias], 0);
    EXPECT_EQ(block[filterword::CentreX], 3);
    EXPECT_EQ(block[filterword::CentreY], 3);
    EXPECT_EQ(block[filterword::Rule], 1); // the 3x3 words stay

    // Taken after two successful loads, so an index outside the lists must leave a real preset
    // untouched.
    const FilterBlock before = block;
    EXPECT_FALSE(LoadFilter3Preset(block, -1));
    EXPECT_FALSE(LoadFilter3Preset(block, 25));
    EXPECT_FALSE(LoadConvolvePreset(block, 11));
    EXPECT_EQ(block, before);
}

TEST(FilterPresets, SevenBySevenConvolution)
{
    struct Shift { int32_t divisor; int shift; };
    // The divisor is applied as a right shift by the exponent of the largest power of two not
    // above it. So 7 acts as 4 (shift 2) and 147 as 128 (shift 7). Anything below 1 gives shift 0.
    for (const Shift s : {Shift{1, 0}, Shift{2, 1}, Shift{3, 1}, Shift{7, 2}, Shift{8, 3}, Shift{147, 7},
                          Shift{0, 0}, Shift{-9, 0}, Shift{INT_MAX, 30}})
        EXPECT_EQ(ConvolveShift(s.divisor), s.shift) << s.divisor;

    struct Case { const char* name; int preset; int32_t divisor, bias, cx, cy; int fill; int want; };
    // With the first preset the whole kernel sums to 147. On a picture of 100s that makes 14700 >>
    // 7 = 114, and a bias of 200 or -200 then runs into 255 or 0. With the centre in a corner, 25
    // of the 49 weights fall inside the 9x9 picture, and at 3 each they give 75.
    const Case cases[] = {
        {"Blur 7x7 divides by 128", 0, 147, 0, 3, 3, 100, 114},
        {"a divisor below 1 counts as 1", 0, -4, 0, 3, 3, 1, 147},
        {"bias added with saturation", 0, 147, 200, 3, 3, 100, 255},
        {"negative bias darkens to 0", 0, 147, -200, 3, 3, 100, 0},
        // Only the 5x5 of the window inside the picture counts.
        {"centre (0, 6) is a kernel corner", 0, 1, 0, 0, 6, 1, 75},
        {"centre 7 is refused: nothing written", 0, 1, 0, 7, 3, 1, 9},
    };
    for (const Case& c : cases) {
        FilterBlock block{};
        // The preset comes first because it sets divisor, bias and centre itself and would
        // overwrite the values of the case.
        LoadConvolvePreset(block, c.preset);
        block[filterword::Divisor] = c.divisor;
        block[filterword::Bias] = c.bias;
        block[filterword::CentreX] = c.cx;
        block[filterword::CentreY] = c.cy;
        // The target starts at 9, a value none of the computed results has, so a refused call can
        // be told from one that wrote something.
        IplImagePtr src = Rgb(9, 9, c.fill), dst = Rgb(9, 9, 9);
        Convolve7(block, src.get(), dst.get());
        uint8_t px[3];
        iplGetPixel(dst.get(), 4, 4, px);
        EXPECT_EQ(px[1], c.want) << c.name;
        // Convolve7 takes the block by reference and writes a divisor below 1 back as 1, so the
        // caller's block changes too.
        EXPECT_GE(block[filterword::Divisor], 1) << c.name;
        // The library keeps its error status between calls; clearing it stops a refused case from
        // affecting the next one.
        iplSetErrStatus(IPL_StsOk);
    }
}

TEST(FilterPresets, FixedFilterPageRunsItsOperation)
{
    using Op = std::function<void(const IplImage*, IplImage*)>;
    // Five columns, three rows, anchor column 4 and row 0, two iterations. Width and height, and
    // likewise the two anchor values, differ so that an exchange of them would change the result.
    const FixedFilterParams p{5, 3, 4, 0, 2};
    const std::pair<int, Op> cases[] = {
        {0, [](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, IPL_PREWITT_3x3_V); }},
        {10, [](const IplImage* s, IplImage* d) { iplFixedFilter(s, d, IPL_SHARPEN_3x3); }},
        {11, [&](const IplImage* s, IplImage* d) { iplBlur(s, d, 5, 3, 4, 0); }},
        {12, [&](const IplImage* s, IplImage* d) { iplMedianFilter(s, d, 5, 3, 4, 0); }},
        {13, [&](const IplImage* s, IplImage* d) { iplMaxFilter(s, d, 5, 3, 4, 0); }},
        {14, [&](const IplImage* s, IplImage* d) { iplMinFilter(s, d, 5, 3, 4, 0); }},
        {15, [](const IplImage* s, IplImage* d) { iplErode(s, d, 2); }},
        {16, [](const IplImage* s, IplImage* d) { iplDilate(s, d, 2); }},
        {17, [](const IplImage* s, IplImage* d) { iplOpen(s, d, 2); }},
        {18, [](const IplImage* s, IplImage* d) { iplClose(s, d, 2); }},
        {19, [](const IplImage*, IplImage*) {}},
        {-1, [](const IplImage*, IplImage*) {}},
    };
    IplImagePtr src = Rgb(8, 6);
    Pattern(src.get());
    for (const auto& [kind, op] : cases) {
        // Both targets start with the same fill, so bytes an operation leaves alone compare equal,
        // and for the kinds that do nothing the fill must survive.
        IplImagePtr ours = Rgb(8, 6, 1), want = Rgb(8, 6, 1);
        RunIplFilter(kind, p, src.get(), ours.get());
        op(src.get(), want.get());
        EXPECT_EQ(Bytes(ours.get()), Bytes(want.get())) << kind;
    }
    EXPECT_EQ(kFixedFilterItems[12].name, "Median");

    struct Anchor { int size, maximum, value; };
    // The largest anchor is size - 1 and the proposed one half of that, rounded towards zero: size
    // 4 gives 3 and 1, and size 0 gives -1 and 0.
    for (const Anchor a : {Anchor{3, 2, 1}, Anchor{4, 3, 1}, Anchor{7, 6, 3}, Anchor{0, -1, 0}, Anchor{15, 14, 7}}) {
        EXPECT_EQ(AnchorFor(a.size).maximum, a.maximum) << a.size;
        EXPECT_EQ(AnchorFor(a.size).value, a.value) << a.size;
    }
}

TEST(TwistPresets, TextsAndScaling)
{
    // The sixteen texts are the 4x4 matrix row by row, so index 5 is row 1, column 1, and index 15
    // the lower right corner.
    const auto blue = TwistPresetTexts(0);
    EXPECT_EQ(blue[0], "0.3333333");
    EXPECT_EQ(blue[5], "1");
    EXPECT_EQ(blue[15], "1");
    EXPECT_EQ(TwistPresetTexts(6)[1], "-0.05");
    EXPECT_EQ(TwistPresetTexts(16)[12], "1"); // black & white sets row 3 too
    EXPECT_EQ(TwistPresetTexts(16)[3], "-255");
    const auto identity = TwistPresetTexts(-1);
    const auto none = TwistPresetTexts(17);
    // Index -1 gives the identity matrix, whose diagonal is 0, 5, 10 and 15. An index past the
    // presets gives zeros with only the corner set.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(identity[std::size_t(i)], i % 5 == 0 ? "1" : "0") << i;
        EXPECT_EQ(none[std::size_t(i)], i == 15 ? "1" : "0") << i;
    }
    EXPECT_EQ(kTwistPresets[9].name, "Lighten");
    EXPECT_EQ(kTwistPresets[9].scaling, 1);

    TwistMatrix m{};
    m[0] = 1.1;
    m[1] = -1.1;
    m[2] = 0.5;
    EXPECT_EQ(TwistIntegers(m, 2)[0], 1);
    EXPECT_EQ(TwistIntegers(m, 2)[2], 0);
    // Scaling 1 multiplies by 2 to the 23rd and cuts off the fraction: 1.1 * 8388608 = 9227468.8
    // becomes 9227468. Scaling 2 takes the values as they are, so 1.1 becomes 1 and 0.5 becomes 0.
    EXPECT_EQ(TwistIntegers(m, 1)[0], 9227468);
    EXPECT_EQ(TwistIntegers(m, 0)[0], INT_MAX); // beyond the range: held at its end
    EXPECT_EQ(TwistIntegers(m, 0)[1], INT_MIN);
    // Converting NaN to an integer is undefined in C++, so it needs a case of its own, and that
    // gives 0.
    m[3] = std::nan("");
    EXPECT_EQ(TwistIntegers(m, 1)[3], 0);
}

TEST(TwistPresets, PresetsOnAPixel)
{
    // A mode of -1 means the scaling that belongs to the preset; any other value replaces it.
    struct Case { const char* name; int preset; int mode; std::array<uint8_t, 3> in, out; };
    // Lighten multiplies by 1.1 and holds 275 at 255; with scaling 2 the 1.1 is cut to 1 and the
    // pixel stays. Black and white adds the three channels and subtracts 255, so a sum of 300
    // leaves 45 in each.
    const Case cases[] = {
        {"average blue", 0, -1, {30, 60, 90}, {60, 60, 90}},
        {"lighten", 9, -1, {100, 200, 250}, {110, 220, 255}},
        {"lighten unscaled stays", 9, 2, {100, 200, 250}, {100, 200, 250}},
        {"black and white, sum 255", 16, -1, {55, 100, 100}, {0, 0, 0}},
        {"black and white, sum 300", 16, -1, {100, 100, 100}, {45, 45, 45}},
        {"rotate colours", 15, -1, {10, 20, 60}, {60, 30, 0}},
    };
    for (const Case& c : cases) {
        const TwistPreset& p = kTwistPresets[std::size_t(c.preset)];
        IplImagePtr im = Rgb(1, 1);
        iplPutPixel(im.get(), 0, 0, c.in.data());
        // Source and target are the same image, so this also covers working in place.
        ApplyColorTwist(p.matrix, c.mode < 0 ? p.scaling : c.mode, im.get(), im.get());
        std::array<uint8_t, 3> out{};
        iplGetPixel(im.get(), 0, 0, out.data());
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(HistoPresets, Curves)
{
    struct Case { int mode, interval; std::vector<std::pair<int, int>> points; };
    // Each pair is an input and its expected output. Mode 3 is k * k / 255 without the fraction:
    // 191 gives 143. Mode 5 is logarithmic: 1 gives 255 / 8 = 31. Mode 10 rounds down to a
    // multiple of the interval, so 5 with interval 2 gives 4. Interval 0 and an unknown mode leave
    // the values as they are.
    const Case cases[] = {
        {3, 0, {{1, 0}, {64, 16}, {127, 63}, {128, 64}, {191, 143}, {255, 255}}},
        {4, 0, {{0, 0}, {1, 1}, {128, 191}, {254, 254}, {255, 254}}},
        {5, 0, {{0, 0}, {1, 31}, {2, 50}, {3, 63}, {255, 255}}},
        {6, 0, {{0, 0}, {64, 96}, {127, 128}, {128, 128}, {200, 168}, {255, 255}}},
        {7, 0, {{0, 0}, {64, 32}, {126, 125}, {127, 126}, {128, 128}, {200, 231}, {254, 254}, {255, 254}}},
        {8, 0, {{1, 3}, {64, 192}, {126, 254}, {127, 254}, {128, 254}, {191, 192}, {254, 3}, {255, 0}}},
        {9, 0, {{0, 255}, {1, 251}, {127, 0}, {128, 0}, {254, 251}, {255, 255}}},
        {10, 2, {{5, 4}, {4, 4}, {255, 254}}},
        {10, 128, {{200, 128}, {127, 0}}},
        {10, 1, {{200, 200}}},
        {10, 0, {{7, 7}}},
        {42, 0, {{7, 7}}},
    };
    for (const Case& c : cases) {
        const auto curve = HistoCurve(c.mode, c.interval);
        for (auto [k, v] : c.points)
            EXPECT_EQ(curve[std::size_t(k)], v) << "mode " << c.mode << " at " << k;
    }
    EXPECT_EQ(kHistoOperations[8], "Stretch middle");

    LutTable lut{};
    ApplyLutButton(lut, 0); // Default
    ApplyLutButton(lut, 4); // Invert
    EXPECT_EQ(lut[0], 255);
    EXPECT_EQ(lut[255], 0);
    ApplyLutButton(lut, 0);
    // The buttons work on the table as it stands, so their order matters: the cleared left half
    // turns to 255 when inverted, while entry 128 on the right becomes 255 - 128 = 127.
    ApplyLutButton(lut, 2); // Clear left
    ApplyLutButton(lut, 4);
    EXPECT_EQ(lut[127], 255);
    EXPECT_EQ(lut[128], 127);
    ApplyLutButton(lut, 3); // Clear right
    EXPECT_EQ(lut[200], 0);
    ApplyLutButton(lut, 1); // Clear all
    EXPECT_EQ(lut, LutTable{});
}

// Lines dragged in the LUT editor's chart, on a plot where a screen pixel
// is one value: x is the input, 255 - y the output.
TEST(HistoPresets, DrawnCurveLines)
{
    const LutChartScale scale{0, 0, 256, 256};
    LutSeries identity{};
    std::iota(identity.begin(), identity.end(), 0.0);

    LutSeries rising = identity;
    // From output 20 at input 10 to output 40 at input 20, which is two steps up per input. Both
    // end points are set and their neighbours 9 and 21 are not.
    DrawLutLine(rising, scale, 10, 255 - 20, 20, 255 - 40);
    for (int x = 10; x <= 20; ++x)
        EXPECT_EQ(rising[std::size_t(x)], 20 + 2 * (x - 10)) << x;
    EXPECT_EQ(rising[9], 9);
    EXPECT_EQ(rising[21], 21);

    LutSeries mirrored = identity;
    DrawLutLine(mirrored, scale, 20, 255 - 40, 10, 255 - 20);
    EXPECT_EQ(mirrored, rising) << "right to left sets what left to right does";

    LutSeries vertical = identity;
    DrawLutLine(vertical, scale, 30, 0, 30, 200);
    EXPECT_EQ(vertical, identity) << "a vertical drag draws nothing";

    LutSeries edges = identity;
    // The part left of the plot has no input to set and is dropped; inputs 1 to 5 take the top
    // value 255.
    DrawLutLine(edges, scale, -5, 0, 5, 0);            // along the top, from left of the plot
    // The line ends at 255 - 400 = -145, which is held at 0.
    DrawLutLine(edges, scale, 100, 250, 110, 400);     // down past the bottom
    EXPECT_EQ(edges[0], 0) << "input 0 never changes";
    EXPECT_EQ(edges[5], 255);
    EXPECT_EQ(edges[110], 0) << "outputs below the plot are held at 0";
}

TEST(HistoPresets, EqualiseAndStretchAPicture)
{
    // Blue holds 10 and 20, green 100 and 200, red only 50.
    IplImagePtr im = Rgb(2, 1);
    const uint8_t a[3] = {10, 100, 50}, b[3] = {20, 200, 50};
    iplPutPixel(im.get(), 0, 0, a);
    iplPutPixel(im.get(), 1, 0, b);
    // The counts are taken once from the untouched picture and shared by the calls of apply below,
    // each of which writes to a new image.
    const Histograms h = ComputeHistograms(im.get());
    EXPECT_EQ(h.blue[10], 1);
    EXPECT_EQ(h.red[50], 2);
    EXPECT_EQ(h.luminance[50], 1); // (2 + 0) / 2
    EXPECT_EQ(h.luminance[10], 0);

    // Runs one mode with interval 2 and returns both pixels in a row, blue, green, red each. The
    // user's table matters only to kHistoUserMode, so the other calls pass an empty one.
    auto apply = [&](int mode, const LutTable& user) {
        IplImagePtr out = Rgb(2, 1);
        EqualizeStretch(PrepareHisto(mode, 2, h, user), im.get(), out.get());
        std::array<uint8_t, 6> px{};
        iplGetPixel(out.get(), 0, 0, px.data());
        iplGetPixel(out.get(), 1, 0, px.data() + 3);
        return px;
    };
    // Each channel by its own histogram: both blue values spread to the ends.
    EXPECT_EQ(apply(1, {}), (std::array<uint8_t, 6>{0, 0, 50, 255, 255, 50}));
    // One mapping for all: the luminance counts know only the red 50.
    EXPECT_EQ(apply(0, {}), (std::array<uint8_t, 6>{10, 100, 50, 20, 200, 50}));
    EXPECT_EQ(apply(kHistoUserMode, IdentityLut()), (std::array<uint8_t, 6>{10, 100, 50, 20, 200, 50}));
    EXPECT_EQ(apply(kHistoUserMode, LutTable{}), (std::array<uint8_t, 6>{}));
    // All six values are even, so rounding down to a multiple of 2 changes nothing.
    EXPECT_EQ(apply(10, {}), (std::array<uint8_t, 6>{10, 100, 50, 20, 200, 50}));
    // The curve k * k / 255 with the fraction cut off: 100 gives 39, 200 gives 156, 50 gives 9,
    // and 10 falls to 0.
    EXPECT_EQ(apply(3, {}), (std::array<uint8_t, 6>{0, 39, 9, 1, 156, 9}));
}
