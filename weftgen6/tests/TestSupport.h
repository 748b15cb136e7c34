// Helpers of the Weftgen6 tests: a notifier that records boxes instead of
// showing them, and a private temporary folder.
#pragma once

#include "Utils.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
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
