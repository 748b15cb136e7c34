// The input as a file, for the fuzz targets of readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

// The input written to a file of this process, removed at the end.
class TempFile {
public:
    TempFile(const uint8_t* data, size_t size, const std::string& extension = ".bin")
        : path_(std::filesystem::temp_directory_path() /
                ("fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + extension))
    {
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    ~TempFile()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string Name() const { return path_.string(); }

private:
    static inline unsigned counter_ = 0;
    std::filesystem::path path_;
};

} // namespace fuzzsupport
