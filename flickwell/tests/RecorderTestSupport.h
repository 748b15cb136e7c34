// Helpers shared by the recorder's tests: a scratch folder, waiting for the
// end of a take, and running a command for its output.
#pragma once

#include "Recorder.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>

namespace flicktest {

// A fresh folder under the system's temporary folder, removed with its contents.
struct Scratch {
    std::filesystem::path dir;
    explicit Scratch(const std::string& prefix = "flickwell-test")
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// The finish report of a take, as the capture thread hands it over.
struct FinishWait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int reason = -1;
    std::string errors;
    flickwell::CRecorder::FinishHandler Handler()
    {
        return [this](int r, const std::string& e) {
            std::lock_guard l(m);
            done = true, reason = r, errors = e;
            cv.notify_all();
        };
    }
    bool Wait(int seconds)
    {
        std::unique_lock l(m);
        return cv.wait_for(l, std::chrono::seconds(seconds), [this] { return done; });
    }
};

// The standard output of a shell command.
inline std::string RunCommand(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace flicktest
