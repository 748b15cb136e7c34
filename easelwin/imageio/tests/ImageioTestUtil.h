// Helpers of the image I/O tests: pictures to write, comparisons, byte
// builders for hand-made files and the external tools.
#pragma once

#include "Dib.h"
#include "Iestream.h"
#include "Ieutils.h"
#include "Imageio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iotest {

using imageio::TRGB;

// The parameters and progress record one codec call works with; a failure
// raises `abort` and leaves its message in `error`, a read of part of a
// picture leaves its message in `warning`.
struct Job {
    imageio::TIOParamsVals params;
    bool abort = false;
    std::string error;
    std::string warning;
    imageio::TProgressRec progress;
    Job()
    {
        progress.AbortFlag = &abort;
        progress.ErrorText = &error;
        progress.WarningText = &warning;
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
};

// Saves the picture attached to `out` as `name` and loads the file into the
// picture attached to `in`; call it under ASSERT_NO_FATAL_FAILURE.
inline void SaveThenLoad(imageio::TImageIO& out, const std::string& name, imageio::TImageIO& in)
{
    out.SaveToFile(name);
    ASSERT_FALSE(out.Aborting) << out.LastError;
    in.LoadFromFile(name);
    ASSERT_FALSE(in.Aborting) << in.LastError;
}

inline void SetPixel(dib::Dib& d, int x, int y, TRGB c)
{
    uint8_t* p = d.ViewRow(y) + size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

inline TRGB GetPixel(const dib::Dib& d, int x, int y)
{
    if (d.Bits() == 1) {
        const bool set = (d.ViewRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
        return set ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    }
    const uint8_t* p = d.ViewRow(y) + size_t(x) * 3;
    return TRGB{p[0], p[1], p[2]};
}

// A 24-bit picture whose colours vary smoothly (many colours).
inline dib::Dib Gradient(int w, int h)
{
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(d, x, y, TRGB{uint8_t(x * 255 / std::max(1, w - 1)), uint8_t(y * 255 / std::max(1, h - 1)),
                                   uint8_t((x * 7 + y * 13) & 0xFF)});
    return d;
}

// A 24-bit picture of the given colours laid in cells.
inline dib::Dib FewColors(int w, int h, const std::vector<TRGB>& colors)
{
    dib::Dib d;
    d.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(d, x, y, colors[size_t((x / 3 + y / 2) % int(colors.size()))]);
    return d;
}

// Same size and colours, each channel within `tolerance`.
inline bool SamePixels(const dib::Dib& a, const dib::Dib& b, int tolerance = 0)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = GetPixel(a, x, y), q = GetPixel(b, x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                return false;
        }
    return true;
}

// Where two pictures first differ, for failure messages.
inline std::string FirstDifference(const dib::Dib& a, const dib::Dib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " and " +
               std::to_string(b.Width()) + "x" + std::to_string(b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TRGB p = GetPixel(a, x, y), q = GetPixel(b, x, y);
            if (!(p == q))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": rgb " + std::to_string(p.r) + " " +
                       std::to_string(p.g) + " " + std::to_string(p.b) + " and " + std::to_string(q.r) + " " +
                       std::to_string(q.g) + " " + std::to_string(q.b);
        }
    return "none";
}

// Little-endian byte builder for hand-made files.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(unsigned x) { v.push_back(uint8_t(x)); return *this; }
    Bytes& u16(unsigned x) { u8(x); return u8(x >> 8); }
    Bytes& u32(uint32_t x) { u16(x); return u16(x >> 16); }
    Bytes& raw(std::initializer_list<uint8_t> b) { v.insert(v.end(), b); return *this; }
    Bytes& text(const char* s) { while (*s) u8(uint8_t(*s++)); return *this; }
    void put32(size_t at, uint32_t x) { for (int k = 0; k < 4; ++k) v[at + size_t(k)] = uint8_t(x >> (8 * k)); }
};

inline std::filesystem::path TempDir()
{
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "imageio-test-XXXXXX").string();
        const char* made = mkdtemp(tmpl.data());
        return std::filesystem::path(made ? made : tmpl);
    }();
    return dir;
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& data)
{
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}

// Path of an external tool, or empty when it is not installed.
inline std::string FindTool(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (std::filesystem::exists(path))
            return path;
    }
    return {};
}

inline int Run(const std::string& command)
{
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str());
}

inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The same bytes, read only through Read(): what a reader takes through its
// own buffer instead of where the stream keeps them.
class ReadOnlyStream : public imageio::TMemoryStream {
public:
    using imageio::TMemoryStream::TMemoryStream;
    const uint8_t* Mapped(int64_t, size_t& count) const override
    {
        count = 0;
        return nullptr;
    }
};

// The file a writer leaves in each kind of memory stream that first holds
// `before`, positioned at its start when `over` is set, else at its end:
// [0] a stream that lends no room, so everything goes through Write;
// [1] a plain memory stream, which lends its own bytes; [2] one that lends
// rooms of exactly the size asked, apart from its bytes, so that a write
// past a room is caught, and adds what is given back as kept.
inline std::array<std::vector<uint8_t>, 3>
FilesInEachStream(const std::vector<uint8_t>& before, bool over,
                  const std::function<void(imageio::TMemoryStream&)>& write)
{
    class WriteOnlyStream : public imageio::TMemoryStream {
    public:
        uint8_t* WriteRoom(size_t) override { return nullptr; }
    };
    class ExactRoomStream : public imageio::TMemoryStream {
    public:
        uint8_t* WriteRoom(size_t count) override
        {
            room_ = std::make_unique<uint8_t[]>(count);
            count_ = count;
            return room_.get();
        }
        void GiveBack(size_t count) override
        {
            Write(room_.get(), count_ - std::min(count, count_));
            room_.reset();
        }

    private:
        std::unique_ptr<uint8_t[]> room_;
        size_t count_ = 0;
    };
    std::array<std::vector<uint8_t>, 3> files;
    for (size_t kind = 0; kind < files.size(); ++kind) {
        std::unique_ptr<imageio::TMemoryStream> s;
        if (kind == 0)
            s = std::make_unique<WriteOnlyStream>();
        else if (kind == 1)
            s = std::make_unique<imageio::TMemoryStream>();
        else
            s = std::make_unique<ExactRoomStream>();
        s->Write(before.data(), before.size());
        s->Seek(over ? 0 : int64_t(before.size()));
        write(*s);
        files[kind] = s->CopyOfData();
    }
    return files;
}

// Every path of the vectorised coders: plain loops, 16-, 32- and 64-byte
// vectors (as far as the processor has them).
inline constexpr imageio::IEVectors kVectorPaths[] = {imageio::IEVectors::None, imageio::IEVectors::Ssse3,
                                                      imageio::IEVectors::Avx2, imageio::IEVectors::Avx512};

// Limits the coders to one path for its lifetime.
struct OnePath {
    explicit OnePath(imageio::IEVectors widest) { imageio::IELimitVectors(widest); }
    ~OnePath() { imageio::IELimitVectors(imageio::IEVectors::Avx512); }
    OnePath(const OnePath&) = delete;
    OnePath& operator=(const OnePath&) = delete;
};

inline const char* PathName(imageio::IEVectors v)
{
    return v == imageio::IEVectors::None    ? "plain loops"
           : v == imageio::IEVectors::Ssse3 ? "16-byte vectors"
           : v == imageio::IEVectors::Avx2  ? "32-byte vectors"
                                            : "64-byte vectors";
}

// A small seeded generator for the coders' random cases.
struct Random {
    uint32_t seed;
    uint32_t Next(uint32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

} // namespace iotest
