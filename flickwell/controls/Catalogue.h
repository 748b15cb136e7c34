// CCatalogue: an annotation library, a named and ordered list of items kept
// in one ".vlro" (objects) or ".vlrl" (layouts) file. A save normally
// appends only the parts that changed and a new directory; every so many
// saves, or when the file is not a library any more, it is rewritten whole
// into a temporary file that then replaces it. Reading checks every count,
// offset and length against the file's size and refuses a damaged file
// with a message. Window thread only.
#pragma once

#include "CatalogueOb.h"

#include <memory>
#include <string>
#include <vector>

namespace controls {

class CCatalogue {
public:
    static constexpr const char* kClassName = "CCatalogue";
    static constexpr const char* kNewName = "New Library";
    static constexpr uint32_t kVersion = 0x02000000;
    // Larger files are refused rather than read into memory.
    static constexpr uint64_t kMaxFileSize = uint64_t(1) << 30;

    CCatalogue();
    virtual ~CCatalogue();
    // The deep copy the library bar keeps as its backup: the items' part
    // offsets are not copied, the record offsets are, the counter is not.
    CCatalogue(const CCatalogue& other);
    CCatalogue& operator=(const CCatalogue& other);

    // ---- Items.
    int GetCount() const { return int(items_.size()); }
    CCatalogueOb* GetItem(int index) const;
    void InsertItem(int index, std::unique_ptr<CCatalogueOb> item);
    // Puts item `from` before the item that was at `to`.
    void MoveItem(int to, int from);
    void DeleteItem(int index);
    void FreeAll();
    void Reset();
    CCatalogueOb& GetProperty() { return *property_; }
    const CCatalogueOb& GetProperty() const { return *property_; }
    uint32_t GetRecordOffset(int index) const;
    uint32_t GetPropertyRecordOffset() const { return propertyOffset_; }

    // ---- Name, file and state.
    const std::string& GetPath() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    bool IsReadOnly() const { return readOnly_; }
    bool IsLocked() const { return locked_; }
    void SetLocked(bool locked) { locked_ = locked; }
    int GetSaveCounter() const { return saveCounter_; }

    // ---- File (0 success, −1 failure; LastError says why).
    // Appends while the counter of appending saves stays within `limit`,
    // otherwise rewrites the whole file.
    int Save(int limit);
    int OpenObjectFile(const std::string& path);
    int OpenLayoutFile(const std::string& path) { return OpenObjectFile(path); }
    int SetReadOnly();
    int ClearReadOnly();
    const std::string& LastError() const { return error_; }

    // The items of a library file's bytes; false (with LastError) for a
    // damaged file, leaving the library as it was.
    bool ReadBytes(const uint8_t* data, size_t size);
    // The whole file as a full rewrite would write it.
    std::vector<uint8_t> WriteBytes();

    // The library's name from its file's path: no folder, nothing from the
    // last dot on.
    static std::string NameFromPath(const std::string& path);
    // Whether the file at `path` carries the read-only attribute (no
    // owner's write permission).
    static bool FileIsReadOnly(const std::string& path);

private:
    struct Entry {
        std::unique_ptr<CCatalogueOb> item;
        uint32_t record = 0;
    };

    bool Fail(const std::string& message);
    // Appends the records that need writing and the directory to `out`, as
    // if `out` began at file offset `base`; the new offsets are returned in
    // the order items then property, to be kept once the bytes are safe.
    void AppendRecords(std::vector<uint8_t>& out, uint64_t base, std::vector<uint32_t>& records,
                       std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>>& parts) const;
    void Commit(const std::vector<uint32_t>& records,
                const std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>>& parts);
    int AppendSave(int fd, uint64_t fileSize);
    int RewriteSave();
    bool PartsInside(uint64_t fileSize) const;

    std::vector<Entry> items_;
    std::string path_;
    std::string name_ = kNewName;
    bool readOnly_ = false;
    bool locked_ = false;
    int saveCounter_ = 0;
    std::unique_ptr<CCatalogueOb> property_;
    uint32_t propertyOffset_ = 0;
    std::string error_;
};

} // namespace controls
