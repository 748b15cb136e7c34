// Opening a mapping that another process made: by its name only, whole,
// shared both ways; bad names and missing mappings are refused.
#include "SharedMapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// What the consumer does: creates a named mapping of `size` bytes.
struct Created {
    std::string name;
    int fd = -1;
    Created(std::string n, size_t size) : name(std::move(n))
    {
        fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 && ::ftruncate(fd, off_t(size)) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Created()
    {
        if (fd >= 0) {
            ::close(fd);
            ::shm_unlink(("/" + name).c_str());
        }
    }
};

std::string UniqueName(const char* what)
{
    return std::string("fw-shm-test-") + what + "-" + std::to_string(::getpid());
}

} // namespace

TEST(SharedMapping, OpensTheWholeMappingSharedWithItsCreator)
{
    Created made(UniqueName("whole"), 4096 + 17);
    ASSERT_GE(made.fd, 0);
    std::string error;
    auto m = sharedmem::Mapping::Open(made.name, error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->Size(), 4096u + 17u);
    EXPECT_TRUE(m->StillWhole());
    std::memcpy(m->Data() + 4096, "frame", 5);

    char seen[5] = {};
    ASSERT_EQ(::pread(made.fd, seen, 5, 4096), 5);
    EXPECT_EQ(std::string(seen, 5), "frame");

    // The creator shrinks it: the mapping is no longer safe to write.
    ASSERT_EQ(::ftruncate(made.fd, 100), 0);
    EXPECT_FALSE(m->StillWhole());
}

TEST(SharedMapping, RefusesBadNamesMissingAndEmptyMappings)
{
    for (const std::string& bad : {std::string(), std::string("a/b"), std::string("../etc"), std::string(300, 'x'),
                                   std::string("tab\tname")}) {
        EXPECT_FALSE(sharedmem::ValidName(bad)) << bad;
        std::string error;
        EXPECT_FALSE(sharedmem::Mapping::Open(bad, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(sharedmem::ValidName("VidloreLiveMMF"));

    std::string error;
    EXPECT_FALSE(sharedmem::Mapping::Open(UniqueName("missing"), error));
    EXPECT_NE(error.find("Unable to open"), std::string::npos) << error;

    Created empty(UniqueName("empty"), 0);
    ASSERT_GE(empty.fd, 0);
    EXPECT_FALSE(sharedmem::Mapping::Open(empty.name, error));
    EXPECT_NE(error.find("impossible size"), std::string::npos) << error;
}
