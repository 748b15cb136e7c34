/*
 * Saves small painted pictures into a temporary folder and looks at what is on disk afterwards.
 * The two failing cases first put an older file at the target path and then make the write
 * impossible, which holds a save to all or nothing: it returns false, gives a reason, and leaves
 * the old content as it was. The choice of extension is tested on path strings alone.
 */
#include "PictureSave.h"
#include "TestSupport.h"

#include <QImage>
#include <QImageReader>

namespace {

// Directory iteration has no fixed order, so the names are sorted before they are compared with a
// fixed list.
std::vector<std::string> Files(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<CDADC> Painted(int w, int h)
{
    auto p = std::make_unique<CDADC>(w, h);
    for (size_t i = 0; i < p->ImageBytes(); ++i)
        p->Bits()[i] = uint8_t(i * 13 + i / 7);
    return p;
}

} // namespace

TEST(PictureSave, ExtensionsByFormat)
{
    // A picture extension already typed wins over the chosen format, in either case of letters.
    // Otherwise the format's own is appended: the .2 of v1.2 is no picture extension, and a dot in
    // a folder name does not count.
    const struct {
        const char* typed;
        SaveFormat chosen;
        const char* saved;
    } cases[] = {
        {"/p/mine", SaveFormat::Png, "/p/mine.png"},   {"/p/mine", SaveFormat::Jpeg, "/p/mine.jpg"},
        {"/p/mine.BMP", SaveFormat::Png, "/p/mine.BMP"}, {"/p/mine.jpeg", SaveFormat::Bmp, "/p/mine.jpeg"},
        {"/p/v1.2", SaveFormat::Bmp, "/p/v1.2.bmp"},   {"/p.d/mine", SaveFormat::Png, "/p.d/mine.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithSaveExtension(c.typed, c.chosen), c.saved) << c.typed;
}

TEST(PictureSave, EachFormatIsWrittenWhole)
{
    TempDir dir;
    const auto painted = Painted(24, 16);
    const CDADC& picture = *painted;
    for (const char* name : {"a.bmp", "a.png", "a.jpg", "a.jpeg"}) {
        SCOPED_TRACE(name);
        std::string why;
        ASSERT_TRUE(SavePictureFile(picture, dir / name, why)) << why;
        const QString file = QString::fromStdString(dir / name);
        EXPECT_EQ(QImageReader::imageFormat(file), QByteArray(name[2] == 'b' ? "bmp" : name[2] == 'p' ? "png" : "jpeg"));
        EXPECT_EQ(QImage(file).size(), QSize(24, 16));
    }
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"a.bmp", "a.jpeg", "a.jpg", "a.png"}));
    std::string why;
    EXPECT_FALSE(SavePictureFile(picture, dir / "a.gif", why));
    EXPECT_FALSE(why.empty());
}

TEST(PictureSave, AFullDiskKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir / "kept.bmp";
    std::ofstream(path) << "the old picture";
    std::string why;
    bool written = true;
    {
        // The pixels take 300 * 3 * 200 = 180000 bytes, so a BMP is cut off partway. The block
        // ends this object's life before the folder is checked.
        const FileSizeLimit full(4096);
        ASSERT_TRUE(full.set);
        written = SavePictureFile(*Painted(300, 200), path, why);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(FileContents(path), "the old picture");
    EXPECT_EQ(Files(dir), std::vector<std::string>{"kept.bmp"}); // no half-written file left
}

TEST(PictureSave, AReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    TempDir dir;
    const std::string path = dir / "kept.bmp";
    std::ofstream(path) << "the old picture";
    // Only the folder is locked, not kept.bmp itself, so a save that overwrote the file in place
    // would succeed and fail this test.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string why;
    // An ASSERT here would return on failure and leave the folder without write permission, and
    // then nothing in it could be deleted.
    EXPECT_FALSE(SavePictureFile(*Painted(8, 8), path, why));
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(FileContents(path), "the old picture");
}
