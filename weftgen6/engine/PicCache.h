// The program-wide cache of finished idea pictures: one 24-bit BMP file per
// document entry and anti-alias level in the cache folder, so that walking
// back and forth through a sequence reads a file instead of drawing again.
// At most `size` files are kept; the least recently used one goes first.
//
// Threads: window thread only; no lock. The worker never reaches the cache:
// its pictures are written and read on the window thread before a drawing
// starts and after its outcome has been handed back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class CDADC;

constexpr int MAX_CACHE_ROWS = 100;

struct ImageCacheEntry {
    int64_t lastUse = 0; // whole seconds; 0 marks a free row
    std::string fileName;
    std::string docName;
};

class CPictureCache {
public:
    CPictureCache();

    bool SaveCachedImage(const CDADC& picture, const char* docName, int index, int level,
                         int a = 0, int b = 0, int c = 0, int d = 0);
    bool ReadCachedImage(CDADC* picture, const char* docName, int index, int level,
                         int a = 0, int b = 0, int c = 0, int d = 0);
    bool MakeCacheFilename(std::string& out, const char* docName, int index, int level,
                           int a = 0, int b = 0, int c = 0, int d = 0) const;
    void RegisterCacheFile(const std::string& fileName, const std::string& docName);
    void TouchCacheFile(const std::string& fileName);
    void RemoveLRU();
    void RemoveDocCacheImage(const std::string& docName);
    void SetCacheSize(int n);
    // Removes every file this run wrote that is still there, and no other:
    // the program's exit, which leaves the files of another copy alone.
    void RemoveFilesOfThisRun();

    int CacheSize() const { return m_size; }
    bool Enabled() const { return m_enabled; }
    const ImageCacheEntry& Row(int i) const { return m_rows[size_t(i)]; }

    // The application hands in its cache folder; tests replace the clock
    // too (the program keeps the wall clock).
    void SetClock(std::function<int64_t()> clock);
    void SetFolder(std::function<std::string()> folder);
    // Forgets every row and switches the cache back on (files stay).
    void Reset();

private:
    int64_t Now() const;

    std::array<ImageCacheEntry, MAX_CACHE_ROWS> m_rows;
    std::set<std::string> m_written; // every file this run wrote and has not removed
    int m_size = 32;
    bool m_enabled = true;
    std::function<int64_t()> m_clock;
    std::function<std::string()> m_folder;
};

CPictureCache& ThePictureCache();
