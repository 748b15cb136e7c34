// Helpers of the Weftgen6 tests: a notifier that records boxes instead of
// showing them, and a private temporary folder.
#pragma once

#include "Utils.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

struct RecordedBoxes {
    std::mutex lock;
    std::vector<BoxRequest> boxes; // guarded by lock
    int answer = IDOK;
    Notifier previous;

    RecordedBoxes()
    {
        previous = SetNotifier([this](const BoxRequest& r) {
            std::lock_guard g(lock);
            boxes.push_back(r);
            return answer;
        });
    }
    ~RecordedBoxes() { SetNotifier(previous); }
    std::vector<std::string> Texts()
    {
        std::lock_guard g(lock);
        std::vector<std::string> t;
        for (const auto& b : boxes)
            t.push_back(b.text);
        return t;
    }
};

struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("w6test-" + std::to_string(getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// The whole of a file, empty when there is none.
inline std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// While one lives, no file of this process grows beyond `bytes`: writes
// fail as they do on a full disk.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    bool set = false;

    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{bytes, saved.rlim_max};
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};
