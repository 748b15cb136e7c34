/*
 * Searches the take folder for temporary movies whose take is gone, and hands a chosen one to the
 * AVI repair. The search filters entries by name, ownership and extension, asks TakeFileInUse
 * about the lock a live take holds, and deletes orphaned reserves and empty movies on the way.
 * What remains is listed by time of last writing; nothing is repaired until RecoverTake is called.
 */
#include "TakeRecovery.h"

#include "TakeFile.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace flickwell {

namespace {

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Ours and a plain file: another user's files, links and the like are
// never touched.
bool OwnPlainFile(const std::filesystem::path& p, struct stat& st)
{
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

std::filesystem::path TakeFolder(const std::string& videoTempDir)
{
    if (!videoTempDir.empty())
        return videoTempDir;
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec);
}

std::vector<LeftoverTake> FindLeftoverTakes(const std::filesystem::path& folder)
{
    std::vector<LeftoverTake> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string name = p.filename().string();
        if (!StartsWith(name, kTakeFilePrefix))
            continue;
        struct stat st {};
        if (!OwnPlainFile(p, st))
            continue;
        const std::string ext = p.extension().string();
        if (ext == ".reserve") {
            // The room a gone take kept for its index.
            std::filesystem::path movie = p;
            // CTakeFile appends ".reserve" to the whole movie name, so dropping the last extension
            // gives the movie back: "x.avi.reserve" becomes "x.avi". A movie that no longer exists
            // counts as not in use, so its reserve goes too.
            movie.replace_extension();
            if (!TakeFileInUse(movie))
                std::filesystem::remove(p, ec);
            ec.clear();
            continue;
        }
        if (ext != ".avi" || TakeFileInUse(p))
            continue;
        if (st.st_size == 0) {
            // A take that ended before its movie began holds nothing.
            std::filesystem::remove(p, ec);
            // A file that could not be removed does not end the search.
            ec.clear();
            continue;
        }
        found.push_back(LeftoverTake{p, int64_t(st.st_size), int64_t(st.st_mtime)});
    }
    std::sort(found.begin(), found.end(),
              [](const LeftoverTake& a, const LeftoverTake& b) { return a.writtenSecs < b.writtenSecs; });
    return found;
}

video::AviRepairResult RecoverTake(const std::filesystem::path& path)
{
    return video::RepairAviFile(path);
}

} // namespace flickwell
