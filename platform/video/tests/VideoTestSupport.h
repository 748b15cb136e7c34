// Helpers of the video tests: scratch files, running the FFmpeg tools that
// cross-check our files, and pictures with something to see in them.
#pragma once

#include "Dib.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

namespace videotest {

// A file name in a folder of its own, removed with the object.
class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("videotest-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
};

inline bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a command, or none when it failed to run or failed.
inline std::optional<std::string> Run(const std::string& command)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// The value of "key=value" in ffprobe's flat output, "" when missing.
inline std::string Field(const std::string& text, const std::string& key)
{
    size_t at = 0;
    while ((at = text.find(key + "=", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const size_t start = at + key.size() + 1;
            return text.substr(start, text.find('\n', start) - start);
        }
        at += key.size();
    }
    return {};
}

// Frame `i` of a test movie: a dark blue field with a bright block that
// moves, so every frame differs and orientation errors show.
inline dib::Dib TestFrame(int w, int h, int bits, int i)
{
    dib::Dib d;
    d.Create(w, h, bits);
    d.Fill(96, 32, 16);
    const int bpp = bits / 8;
    const int bx = (i * 6) % (w - 12), by = 2 + (i * 3) % (h / 3);
    for (int y = by; y < by + 10 && y < h; ++y)
        for (int x = bx; x < bx + 12; ++x) {
            uint8_t* p = d.ViewRow(y) + size_t(x) * bpp;
            p[0] = 40;
            p[1] = 220;
            p[2] = 240;
        }
    return d;
}

// Mean absolute difference over the colour bytes of two pictures of the
// same size (any of 24/32 bits).
inline double MeanError(const dib::Dib& a, const dib::Dib& b)
{
    double sum = 0;
    const int ba = a.Bits() / 8, bb = b.Bits() / 8;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(a.ViewRow(y)[x * ba + k]) - int(b.ViewRow(y)[x * bb + k]));
    return sum / (double(a.Width()) * a.Height() * 3);
}

} // namespace videotest
