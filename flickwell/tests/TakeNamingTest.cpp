#include "TakeNaming.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        std::string t = (fs::temp_directory_path() / "flicknameXXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void Touch(const std::string& name) const { std::ofstream(path / name) << "x"; }
};

std::string Name(const fs::path& p)
{
    return p.filename().string();
}

} // namespace

TEST(TakeNaming, NumberedNamesFollowTheHighestAndNeverOverwrite)
{
    Folder f;
    ASSERT_FALSE(f.path.empty());
    NumberedNameMemory m;
    EXPECT_EQ(Name(NumberedName(f.path, "Capture-", "*.avi", m)), "Capture-001.avi");
    // Nothing was written under that name: the folder decides again.
    EXPECT_EQ(Name(NumberedName(f.path, "Capture-", ".avi", m)), "Capture-001.avi");

    f.Touch("Capture-007.avi");
    f.Touch("Capture-003.avi");
    f.Touch("Other-050.avi");
    auto p = NumberedName(f.path, "Capture-", ".avi", m);
    EXPECT_EQ(Name(p), "Capture-008.avi");
    f.Touch(Name(p));

    // The last name given still exists: the next number follows it even when
    // earlier files go.
    fs::remove(f.path / "Capture-007.avi");
    fs::remove(f.path / "Capture-003.avi");
    p = NumberedName(f.path, "Capture-", ".avi", m);
    EXPECT_EQ(Name(p), "Capture-009.avi");

    // After 999 it starts again at 1, but skips names that are taken.
    Folder g;
    NumberedNameMemory m2;
    g.Touch("Capture-999.avi");
    g.Touch("Capture-001.avi");
    g.Touch("Capture-002.avi");
    EXPECT_EQ(Name(NumberedName(g.path, "Capture-", ".avi", m2)), "Capture-003.avi");
}

TEST(TakeNaming, FixedNameAddsTheExtensionOnce)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Demo.AVI", "Demo.AVI"}, {"Demo", "Demo.avi"}, {"a.avi", "a.avi"}, {"avi", "avi.avi"}};
    for (const auto& c : cases)
        EXPECT_EQ(Name(FixedName("/tmp", c.in)), c.out) << c.in;
}
