/*
 * Keeps finished pictures as files on disk, with a table of rows that records when each was last
 * used. Saving builds a name from the document, index, level and four more numbers, writes the
 * file and registers it, which first evicts the oldest row if the table is full. Reading rebuilds
 * the same name and asks the disk, not the table, whether the picture is there, then renews the
 * row's time. A separate set of written names outlives the rows, so the cleanup at exit can find
 * files the table has forgotten.
 */
#include "PicCache.h"

#include "Dadc.h"
#include "Log.h"
#include "Utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

CPictureCache::CPictureCache()
{
    Reset();
}

// The written names, the size, the clock and the folder survive, so RemoveFilesOfThisRun still
// finds files saved before a reset.
void CPictureCache::Reset()
{
    m_rows = {};
    m_enabled = true;
}

void CPictureCache::SetClock(std::function<int64_t()> clock)
{
    m_clock = std::move(clock);
}

void CPictureCache::SetFolder(std::function<std::string()> folder)
{
    m_folder = std::move(folder);
}

int64_t CPictureCache::Now() const
{
    return m_clock ? m_clock() : int64_t(std::time(nullptr));
}

// Document "cat", index 3, level 2 and zeros for the rest give "cat_3-2-0-0-0-0.TMP" in the cache
// folder. Saving and reading must pass the same numbers to meet at the same file.
bool CPictureCache::MakeCacheFilename(std::string& out, const char* docName, int index, int level,
                                      int a, int b, int c, int d) const
{
    // The bounded count stops at 256 characters, so an overlong name is refused without being
    // scanned to its end; 255 still passes.
    if (docName == nullptr || strnlen(docName, 256) > 255) {
        TheLog().Log(0, "***ERROR***:MCF: Bad pszName string\n");
        return false;
    }
    if (*docName == '\0') {
        TheLog().Log(0, "***ERROR***:MCF: Bad pszName\n");
        return false;
    }
    if (index < 0) {
        TheLog().Log(0, "***ERROR***:MCF: Bad iSeqIndex:%d\n", index);
        return false;
    }
    if (level != 1 && level != 2 && level != 4) {
        TheLog().Log(0, "***ERROR***:MCF: Bad iAALevel:%d\n", level);
        return false;
    }
    const std::string folder = m_folder ? m_folder() : std::string();
    if (folder.empty())
        return false; // no cache folder was settled: nothing is cached
    out = FormatText("%s/%s_%d-%d-%d-%d-%d-%d.TMP", folder.c_str(), docName, index, level, a, b, c, d);
    return true;
}

bool CPictureCache::SaveCachedImage(const CDADC& picture, const char* docName, int index, int level,
                                    int a, int b, int c, int d)
{
    std::string name;
    // A file already there is kept and not written again, so false does not by itself mean that
    // saving failed.
    if (!m_enabled || !MakeCacheFilename(name, docName, index, level, a, b, c, d) || FileExists(name))
        return false;
    if (picture.WriteBmpFile(name)) {
        m_written.insert(name);
        RegisterCacheFile(name, docName);
        return true;
    }
    // A half-written file must not serve a later read.
    std::remove(name.c_str());
    AlertBox("Could not save image.\nIf your disk is full please exit,\nfree some disk space, and restart the program.");
    // One failed write stops all further saving until Reset, so the message is not repeated for
    // every picture. Reading does not look at this flag and goes on.
    m_enabled = false;
    return false;
}

bool CPictureCache::ReadCachedImage(CDADC* picture, const char* docName, int index, int level,
                                    int a, int b, int c, int d)
{
    if (docName == nullptr) {
        TheLog().Log(0, "RCI bad name");
        return false;
    }
    if (picture == nullptr || !picture->Ok()) {
        TheLog().Log(0, "RCI of <%s> with bad DADC pointer", docName);
        return false;
    }
    std::string name;
    if (!MakeCacheFilename(name, docName, index, level, a, b, c, d) || !FileExists(name))
        return false;
    if (!picture->ReadCacheFile(name)) {
        AlertBox("ERROR: Could not read cached image <%s>\ninto CDADC\n", name.c_str());
        return false;
    }
    TouchCacheFile(name);
    return true;
}

void CPictureCache::RegisterCacheFile(const std::string& fileName, const std::string& docName)
{
    // A file written again after its copy went missing (an idea redrawn)
    // keeps its one row: a second row would name a file that is already gone
    // once the first is removed.
    for (int i = 0; i < m_size; ++i) {
        ImageCacheEntry& row = m_rows[size_t(i)];
        if (row.lastUse != 0 && row.fileName == fileName) {
            row.lastUse = Now();
            row.docName = docName;
            return;
        }
    }
    // Does nothing while a row is free. If it could free none, the loop below finds no place and
    // the file stays on disk without a row.
    RemoveLRU();
    for (int i = 0; i < m_size; ++i) {
        ImageCacheEntry& row = m_rows[size_t(i)];
        if (row.lastUse == 0) {
            row = {Now(), fileName, docName};
            return;
        }
    }
}

// A file without a row, such as one left by an earlier run, can be read but has no time to renew.
void CPictureCache::TouchCacheFile(const std::string& fileName)
{
    for (int i = 0; i < m_size; ++i) {
        if (m_rows[size_t(i)].fileName == fileName) {
            m_rows[size_t(i)].lastUse = Now();
            return;
        }
    }
}

void CPictureCache::RemoveLRU()
{
    for (int i = 0; i < m_size; ++i)
        if (m_rows[size_t(i)].lastUse == 0)
            return;
    const int64_t now = Now();
    int chosen = -1;
    for (int i = 0; i < m_size; ++i) {
        const int64_t t = m_rows[size_t(i)].lastUse;
        // Rows used within the current second are passed over, and the strict comparison gives
        // ties to the lowest row. At now = 100, times 100, 90, 95, 90 choose row 1.
        if (t < now && (chosen < 0 || t < m_rows[size_t(chosen)].lastUse))
            chosen = i;
    }
    const std::string name = chosen < 0 ? std::string() : m_rows[size_t(chosen)].fileName;
    if (chosen < 0 || !FileExists(name)) {
        AlertBox("RemoveLRU: Cache image does not exist:\n<%s>", name.c_str());
        return;
    }
    if (std::remove(name.c_str()) != 0) {
        AlertBox("Could not remove cache image:\n<%s>", name.c_str());
        return;
    }
    m_written.erase(name);
    m_rows[size_t(chosen)].lastUse = 0;
    // TouchCacheFile compares names without looking at lastUse, so a name left here could bring
    // the freed row back to life.
    m_rows[size_t(chosen)].fileName.clear();
}

// Names are compared without regard to case. A matching row is freed whether or not its file could
// be removed.
void CPictureCache::RemoveDocCacheImage(const std::string& docName)
{
    for (int i = 0; i < m_size; ++i) {
        ImageCacheEntry& row = m_rows[size_t(i)];
        if (row.lastUse == 0 || strcasecmp(row.docName.c_str(), docName.c_str()) != 0)
            continue;
        if (!FileExists(row.fileName))
            AlertBox("Cache image for doc <%s> does not exist:\n<%s>\n", docName.c_str(), row.fileName.c_str());
        else if (std::remove(row.fileName.c_str()) != 0)
            AlertBox("Could not remove cache image:\n<%s>", row.fileName.c_str());
        m_written.erase(row.fileName);
        row = {};
    }
}

void CPictureCache::SetCacheSize(int n)
{
    // Both limits are accepted; a size outside them is logged and the old one stays.
    if (n < 8 || n > MAX_CACHE_ROWS) {
        TheLog().Log(0, "SetCacheSize (%d) out of range", n);
        return;
    }
    m_size = n;
}

void CPictureCache::RemoveFilesOfThisRun()
{
    // Goes by the written names rather than the rows, since a reset empties the rows but leaves
    // the files.
    for (const std::string& name : m_written)
        if (FileExists(name) && std::remove(name.c_str()) != 0)
            TheLog().Log(2, "Could not remove cache image %s\n", name.c_str());
    m_written.clear();
    m_rows = {};
}

CPictureCache& ThePictureCache()
{
    static CPictureCache cache;
    return cache;
}
