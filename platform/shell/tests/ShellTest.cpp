/*
 * Exercises the shell's file helpers, its address opening and its search for an opener on the real
 * file system. File names carry the process id, so runs side by side do not collide. The opener
 * test puts small scripts in place of the desktop's tools and adds them one at a time, so each
 * step reaches a further branch of HasOpener.
 */
#include "Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Shell, UserTempFolderIsPrivate)
{
    const std::string dir = shell::UserTempFolder();
    ASSERT_FALSE(dir.empty());
    struct stat st {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call must accept the folder that already exists.
    EXPECT_EQ(shell::UserTempFolder(), dir);
}

TEST(Shell, CreateNewFileIsExclusiveAndPrivate)
{
    const fs::path dir = shell::UserTempFolder();
    const fs::path p = dir / ("new-" + std::to_string(getpid()));
    // A leftover from an earlier process with the same id would turn the first result into Exists.
    fs::remove(p);
    EXPECT_EQ(shell::CreateNewFile(p), shell::CreateResult::Created);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(shell::CreateNewFile(p), shell::CreateResult::Exists);

    // A planted link is not followed, even to a missing target.
    const fs::path link = dir / ("link-" + std::to_string(getpid()));
    const fs::path target = dir / ("target-" + std::to_string(getpid()));
    fs::remove(link);
    fs::remove(target);
    fs::create_symlink(target, link);
    // Any refusal will do here; what counts is that the target does not appear.
    EXPECT_NE(shell::CreateNewFile(link), shell::CreateResult::Created);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(shell::CreateNewFile((dir / "missing-folder" / "x").string()), shell::CreateResult::Failed);
    fs::remove(p);
    fs::remove(link);
}

TEST(Shell, OpenAddressRefusesNothingToOpen)
{
    EXPECT_FALSE(shell::OpenAddress(""));
    // Blank text is trimmed to nothing and refused before the desktop is asked.
    EXPECT_FALSE(shell::OpenAddress("   "));
}

// Whether a movie can be played after saving: the desktop's tools are found
// on the search path, and the default program for the file's type decides.
TEST(Shell, HasOpenerAsksTheDesktopForTheFilesDefaultProgram)
{
    const fs::path dir = fs::temp_directory_path() / ("opener-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto tool = [&](const char* name, const std::string& body) {
        const fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
    };
    // Only this folder is searched, so tools installed on the machine have no effect.
    const QStringList paths{QString::fromStdString(dir.string())};
    // Never created: its extension alone gives the type.
    const QString movie = "/tmp/take.avi";
    EXPECT_FALSE(shell::HasOpener(movie, paths)) << "nothing to open files with";
    tool("xdg-open", "exit 0");
    EXPECT_TRUE(shell::HasOpener(movie, paths)) << "no way to ask: the opener is tried";
    // The type asked for is the file's; no program named for it: none.
    tool("xdg-mime", "[ \"$1 $2\" = \"query default\" ] || exit 2");
    // The script accepts the query but prints nothing, which means no default program.
    EXPECT_FALSE(shell::HasOpener(movie, paths));
    // MIME databases differ in their name for AVI, so the script answers to three.
    tool("xdg-mime", "case \"$3\" in video/x-msvideo|video/vnd.avi|video/avi) echo mpv.desktop;; esac");
    EXPECT_TRUE(shell::HasOpener(movie, paths));
    fs::remove_all(dir);
}
