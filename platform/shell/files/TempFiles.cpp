/*
 * Provides a private per-user temporary folder, exclusive file creation and a millisecond clock.
 */
#include "TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace shell {

namespace {

// $TMPDIR, else /tmp, without trailing slashes.
std::string SystemTempPath()
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    // "/tmp//" becomes "/tmp", while a lone "/" is kept.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string UserTempFolder()
{
    const std::string dir = SystemTempPath() + "/flickwell-" + std::to_string(getuid());
    // The result is ignored because the folder may already exist; the check below decides. lstat
    // sees a link as a link, and 077 rejects any access for group or others.
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return {};
    return dir;
}

CreateResult CreateNewFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    close(fd);
    return CreateResult::Created;
}

uint64_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 345678901 ns give 2345.
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

} // namespace shell
