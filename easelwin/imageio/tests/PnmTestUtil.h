// Netpbm pictures for the tests that hand pictures to outside tools and read
// their answers back, and a PSNR measure for lossy comparisons.
#pragma once

#include "ImageioTestUtil.h"

#include <cmath>
#include <optional>
#include <sstream>

namespace iotest {

// Runs a shell command whose standard output the command itself redirects.
inline int Shell(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str());
}

inline void WritePPM(const std::filesystem::path& p, const dib::Dib& d)
{
    std::string text = "P6\n" + std::to_string(d.Width()) + " " + std::to_string(d.Height()) + "\n255\n";
    std::vector<uint8_t> data(text.begin(), text.end());
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            const TRGB c = GetPixel(d, x, y);
            data.insert(data.end(), {c.r, c.g, c.b});
        }
    WriteFile(p, data);
}

// P5 or P6 with maxval 255 into a 24-bit picture; nothing for other files.
inline std::optional<dib::Dib> ReadPNM(const std::filesystem::path& p)
{
    const std::vector<uint8_t> data = ReadFile(p);
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < data.size()) {
            const char c = char(data[pos]);
            if (c == '#') {
                while (pos < data.size() && data[pos] != '\n')
                    ++pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                if (!t.empty())
                    break;
                ++pos;
            } else {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return std::nullopt;
    const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), maxval = std::atoi(token().c_str());
    ++pos;
    const size_t channels = magic == "P6" ? 3 : 1;
    if (w <= 0 || h <= 0 || maxval != 255 || data.size() < pos + size_t(w) * size_t(h) * channels)
        return std::nullopt;
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = data.data() + pos + (size_t(y) * size_t(w) + size_t(x)) * channels;
            SetPixel(d, x, y, channels == 3 ? TRGB{s[2], s[1], s[0]} : TRGB{s[0], s[0], s[0]});
        }
    return d;
}

// Decodes `file` with ImageMagick into a 24-bit picture.
inline std::optional<dib::Dib> MagickDecode(const std::filesystem::path& file)
{
    const std::string convert = FindTool("convert");
    if (convert.empty())
        return std::nullopt;
    const std::filesystem::path out = file.string() + ".magick.ppm";
    if (Run(convert + " '" + file.string() + "[0]' -type TrueColor -depth 8 'ppm:" + out.string() + "'") != 0)
        return std::nullopt;
    return ReadPNM(out);
}

inline double PSNR(const dib::Dib& a, const dib::Dib& b)
{
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = GetPixel(a, x, y), q = GetPixel(b, x, y);
            sum += std::pow(p.r - q.r, 2) + std::pow(p.g - q.g, 2) + std::pow(p.b - q.b, 2);
        }
    const double mse = sum / (3.0 * a.Width() * a.Height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Runs `command`; false with the reason in `why` when the tool is missing.
inline bool HaveTools(std::initializer_list<const char*> tools, std::string& why)
{
    for (const char* t : tools)
        if (FindTool(t).empty()) {
            why = std::string(t) + " is not installed (scripts/setup-deps installs it)";
            return false;
        }
    return true;
}

} // namespace iotest
