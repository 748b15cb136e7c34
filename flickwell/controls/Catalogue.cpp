/*
 * Turns a list of items into one binary file and back. The file is a 12-byte header, then parts
 * and the records that point at them, then a directory of record offsets that the header names.
 * Reading checks the whole file into a local list before the library takes it over. Save either
 * calls AppendSave, which adds to the end of the file, or RewriteSave, which builds everything
 * anew through WriteBytes. Both paths use AppendRecords to compute offsets and Commit to store
 * them in the items, where an offset of 0 means not yet written.
 */
#include "Catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace controls {

namespace {

constexpr char kMagic[4] = {'I', 'N', 'K', 'P'};
constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;
// OpenObjectFile puts the path in front of this text, so the message itself names no file.
constexpr const char* kBadFormat = "an unnamed file has a bad format.";

// Assembling byte by byte works at unaligned offsets and on any host byte order: 78 56 34 12 gives
// 0x12345678. Each byte is widened to uint32_t first, because shifting a promoted int left by 24
// could overflow it.
uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 24));
}

std::vector<uint8_t> Header(uint32_t directory)
{
    std::vector<uint8_t> h(kMagic, kMagic + 4);
    Put32(h, CCatalogue::kVersion);
    Put32(h, directory);
    return h;
}

// Reads errno, so it has to run before any further system call that could change it.
std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno) + ".";
}

// A file descriptor closed on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so the destructor no longer closes the descriptor. RewriteSave needs
    // this to check the result of close itself.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Loops because pwrite may store fewer bytes than asked, and retries when a signal interrupts it.
// The explicit offset leaves the descriptor's file position out of play, which matters in Save,
// where reading the magic has already moved it. A size of 0 succeeds at once.
bool WriteAll(int fd, const uint8_t* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

// Reads from the current position. Reaching the end of the file before size bytes have arrived
// counts as failure, so a file that shrinks while being read is not taken as complete.
bool ReadAll(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::unique_ptr<CCatalogueOb> NewProperty()
{
    auto property = std::make_unique<CCatalogueOb>();
    const uint8_t zero = 0;
    property->SetData(CCatalogueOb::kPropertyBlock, &zero, 1);
    return property;
}

} // namespace

// Every constructor creates a property item, so property_ is never null and GetProperty can return
// a reference.
CCatalogue::CCatalogue() : property_(NewProperty()) {}

CCatalogue::~CCatalogue() = default;

CCatalogue::CCatalogue(const CCatalogue& other) : property_(NewProperty())
{
    *this = other;
}

CCatalogue& CCatalogue::operator=(const CCatalogue& other)
{
    if (this == &other)
        return *this;
    // The copies gather in a separate list, so items_ is replaced only once every item has been
    // copied.
    std::vector<Entry> items;
    items.reserve(other.items_.size());
    for (const Entry& e : other.items_)
        items.push_back(Entry{std::make_unique<CCatalogueOb>(*e.item), e.record});
    items_ = std::move(items);
    property_ = std::make_unique<CCatalogueOb>(*other.property_);
    propertyOffset_ = other.propertyOffset_;
    name_ = other.name_;
    path_ = other.path_;
    readOnly_ = other.readOnly_;
    locked_ = other.locked_;
    return *this;
}

CCatalogueOb* CCatalogue::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? items_[size_t(index)].item.get() : nullptr;
}

uint32_t CCatalogue::GetRecordOffset(int index) const
{
    return index >= 0 && index < GetCount() ? items_[size_t(index)].record : 0;
}

// Takes ownership. A null item is ignored and the index is clamped: with 3 items, -5 inserts at
// the front and 99 at the end. The record offset starts at 0, which makes the next save write a
// record for the item.
void CCatalogue::InsertItem(int index, std::unique_ptr<CCatalogueOb> item)
{
    if (!item)
        return;
    index = std::clamp(index, 0, GetCount());
    items_.insert(items_.begin() + index, Entry{std::move(item), 0});
}

// A `to` equal to the count means the end of the list. For A B C D, MoveItem(3, 0) aims before D;
// once A is taken out D stands at 2, so the result is B C A D. Indexes out of range change
// nothing.
void CCatalogue::MoveItem(int to, int from)
{
    const int n = GetCount();
    if (from < 0 || from >= n || to < 0 || to > n || to == from)
        return;
    Entry moving = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    // The slot `to` named counted the moved item when it stood before it.
    if (from < to)
        --to;
    items_.insert(items_.begin() + to, std::move(moving));
}

// Destroys the item, so pointers obtained from GetItem for it must not be used afterwards.
void CCatalogue::DeleteItem(int index)
{
    if (index >= 0 && index < GetCount())
        items_.erase(items_.begin() + index);
}

// The property item is not part of items_ and survives this.
void CCatalogue::FreeAll()
{
    items_.clear();
}

// With the path empty, Save fails until SetPath or a successful open supplies one.
void CCatalogue::Reset()
{
    FreeAll();
    path_.clear();
    name_ = kNewName;
    readOnly_ = false;
    locked_ = false;
}

// Returns false so that a bool method can return the call directly. Methods returning int write
// `Fail(...), -1`, where the comma drops the false and yields -1.
bool CCatalogue::Fail(const std::string& message)
{
    error_ = message;
    return false;
}

// Only the last dot counts: "/a/My.Notes.vlro" gives "My.Notes". A file name that begins with its
// only dot gives an empty name.
std::string CCatalogue::NameFromPath(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// A file that cannot be examined, such as one that does not exist yet, counts as writable. Save
// relies on this to create a new file.
bool CCatalogue::FileIsReadOnly(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// ---- Reading.

bool CCatalogue::ReadBytes(const uint8_t* data, size_t size)
{
    error_.clear();
    const auto damaged = [this](const std::string& why) {
        return Fail("The library file is damaged: " + why + ".");
    };
    if (size < 8 || std::memcmp(data, kMagic, 4) != 0 || ReadLe32(data + 4) != kVersion)
        return Fail(kBadFormat);
    if (size < kHeaderSize)
        return damaged("the header is cut short");
    const uint32_t directory = ReadLe32(data + 8);
    // The sum is made in 64 bits, since an offset near UINT32_MAX would wrap in 32 and pass. This
    // check also keeps the subtraction in the next one from going below zero.
    if (directory < kHeaderSize || uint64_t(directory) + 4 > size)
        return damaged("the directory lies outside the file");
    const uint32_t n = ReadLe32(data + directory);
    // Bounds the count before memory is reserved for it. In a 100-byte file with its directory at
    // 80, 16 bytes follow the count, so 4 records fit and a count of 5 is refused.
    if (uint64_t(n) * 4 > size - directory - 4)
        return damaged("the directory is cut short");

    std::vector<Entry> records;
    records.reserve(n);
    // Parts lie apart in a file that a library wrote, so all that the
    // records take from their parts together never exceeds the file; a
    // file whose records share parts over and over is refused before it
    // can multiply its size in memory.
    uint64_t taken = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t record = ReadLe32(data + directory + 4 + 4 * uint64_t(i));
        if (record < kHeaderSize || uint64_t(record) + kRecordSize > size)
            return damaged("an item's record lies outside the file");
        auto item = std::make_unique<CCatalogueOb>();
        for (int part = 0; part < CCatalogueOb::kPartCount; ++part) {
            const uint32_t offset = ReadLe32(data + record + 4 * part);
            // Refusing offsets inside the header also refuses 0, which in memory stands for a part
            // not yet written.
            if (offset < kHeaderSize || offset >= size)
                return damaged("a part of an item lies outside the file");
            // The archive spans from the part's start to the end of the file, because the record
            // stores no length. Its position after reading tells how many bytes the part took.
            CArchive ar(data + offset, size - offset);
            std::string why;
            if (!item->ReadPart(CCatalogueOb::Part(part), ar, why))
                return damaged(why);
            taken += ar.Position();
            if (taken > size)
                return damaged("its items share their parts more often than a library does");
            item->SetPartOffset(CCatalogueOb::Part(part), offset);
        }
        records.push_back(Entry{std::move(item), record});
    }

    // The property is stored like any other item and is recognised by its content, not its place.
    // The first one found leaves the list; erasing it invalidates the iterator, hence the break.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->item->IsCatalogueProperty()) {
            property_ = std::move(it->item);
            propertyOffset_ = it->record;
            records.erase(it);
            break;
        }
    }
    // Up to here only error_ has been touched before the checks were all passed, so a refused file
    // leaves the items alone.
    items_ = std::move(records);
    return true;
}

int CCatalogue::OpenObjectFile(const std::string& path)
{
    error_.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return Fail(SystemError("Cannot open", path)), -1;
    struct stat st {};
    // Asks about the opened descriptor rather than the path, so the size belongs to the very file
    // that is read below.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fail("Cannot open " + path + ": it is not a file."), -1;
    if (uint64_t(st.st_size) > kMaxFileSize)
        return Fail("Cannot open " + path + ": the file is too large to be a library."), -1;
    std::vector<uint8_t> bytes(size_t(st.st_size));
    if (!ReadAll(fd.get(), bytes.data(), bytes.size()))
        return Fail(SystemError("Cannot read", path)), -1;
    if (!ReadBytes(bytes.data(), bytes.size())) {
        error_ = path + "\n\n" + error_;
        return -1;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // An absolute path keeps naming the same file if the working directory changes later. If it
    // cannot be formed, the path is kept as given.
    path_ = ec ? path : full.lexically_normal().string();
    name_ = NameFromPath(path_);
    readOnly_ = FileIsReadOnly(path_);
    saveCounter_ = 0;
    return 0;
}

// ---- Writing.

void CCatalogue::AppendRecords(std::vector<uint8_t>& out, uint64_t base, std::vector<uint32_t>& records,
                               std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>>& parts) const
{
    records.clear();
    parts.clear();
    // An item with a record and no changes adds no bytes; its old record is simply listed again.
    // Otherwise only parts with offset 0 are written and the others keep their old place, so a new
    // record may point at both old and new parts. At base 12, new parts of 10 and 20 bytes start
    // at 12 and 22.
    const auto append = [&](const CCatalogueOb& item, uint32_t record) {
        std::array<uint32_t, CCatalogueOb::kPartCount> offsets{};
        for (int p = 0; p < CCatalogueOb::kPartCount; ++p)
            offsets[size_t(p)] = item.GetPartOffset(CCatalogueOb::Part(p));
        if (record == 0 || item.NeedsWrite()) {
            for (int p = 0; p < CCatalogueOb::kPartCount; ++p) {
                if (offsets[size_t(p)] != 0)
                    continue;
                // The cast can wrap in an oversized file. Both callers compare the total size with
                // UINT32_MAX and drop these offsets before Commit when it is exceeded.
                offsets[size_t(p)] = uint32_t(base + out.size());
                CArchive ar;
                item.WritePart(CCatalogueOb::Part(p), ar);
                out.insert(out.end(), ar.Buffer().begin(), ar.Buffer().end());
            }
            record = uint32_t(base + out.size());
            for (uint32_t offset : offsets)
                Put32(out, offset);
        }
        records.push_back(record);
        parts.push_back(offsets);
    };
    for (const Entry& e : items_)
        append(*e.item, e.record);
    append(*property_, propertyOffset_);
    // The count includes the property, so it is one more than GetCount().
    Put32(out, uint32_t(records.size()));
    for (uint32_t record : records)
        Put32(out, record);
}

// Matches entries by index, so items_ must not change between AppendRecords and this call. The
// last entry, at items_.size(), belongs to the property.
void CCatalogue::Commit(const std::vector<uint32_t>& records,
                        const std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>>& parts)
{
    const auto keep = [&](CCatalogueOb& item, uint32_t& record, size_t i) {
        record = records[i];
        for (int p = 0; p < CCatalogueOb::kPartCount; ++p)
            item.SetPartOffset(CCatalogueOb::Part(p), parts[i][size_t(p)]);
    };
    for (size_t i = 0; i < items_.size(); ++i)
        keep(*items_[i].item, items_[i].record, i);
    keep(*property_, propertyOffset_, items_.size());
}

// Clears every record offset and marks every item modified, so nothing refers to an earlier file.
// Afterwards the stored offsets describe the returned bytes, whether or not these have reached the
// disk. An empty result means the offsets would not fit in 32 bits.
std::vector<uint8_t> CCatalogue::WriteBytes()
{
    saveCounter_ = 0;
    propertyOffset_ = 0;
    property_->SetModified();
    for (Entry& e : items_) {
        e.record = 0;
        e.item->SetModified();
    }
    // The directory's place is unknown until the body exists, so a header with 0 holds the 12
    // bytes and is overwritten further down.
    std::vector<uint8_t> out = Header(0);
    std::vector<uint32_t> records;
    std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>> parts;
    std::vector<uint8_t> body;
    AppendRecords(body, kHeaderSize, records, parts);
    // The directory is the last 4 × (n + 1) bytes of what was appended.
    const uint64_t directory = kHeaderSize + body.size() - 4 * (records.size() + 1);
    out.insert(out.end(), body.begin(), body.end());
    if (out.size() > UINT32_MAX)
        return {};
    const std::vector<uint8_t> header = Header(uint32_t(directory));
    std::copy(header.begin(), header.end(), out.begin());
    Commit(records, parts);
    return out;
}

// An append leaves old parts where they are, so every offset kept in memory must still lie in the
// file. This fails when the file has become shorter, and Save then rewrites it. An offset of 0
// passes, as that part will be written anyway.
bool CCatalogue::PartsInside(uint64_t fileSize) const
{
    const auto inside = [fileSize](const CCatalogueOb& item, uint32_t record) {
        if (record != 0 && uint64_t(record) + kRecordSize > fileSize)
            return false;
        for (int p = 0; p < CCatalogueOb::kPartCount; ++p)
            if (item.GetPartOffset(CCatalogueOb::Part(p)) >= fileSize)
                return false;
        return true;
    };
    for (const Entry& e : items_)
        if (!inside(*e.item, e.record))
            return false;
    return inside(*property_, propertyOffset_);
}

int CCatalogue::AppendSave(int fd, uint64_t fileSize)
{
    std::vector<uint8_t> tail;
    std::vector<uint32_t> records;
    std::vector<std::array<uint32_t, CCatalogueOb::kPartCount>> parts;
    AppendRecords(tail, fileSize, records, parts);
    if (fileSize + tail.size() > UINT32_MAX)
        return Fail("Cannot save " + path_ + ": the library has grown too large."), -1;
    // The directory is the end of the tail. With a 1000-byte file, 60 appended bytes and 2
    // records, it takes 12 bytes and starts at 1048.
    const uint64_t directory = fileSize + tail.size() - 4 * (records.size() + 1);
    // The old directory stays the one the header names until the new one
    // is on the disk; a failure takes the appended bytes off again.
    const std::vector<uint8_t> header = Header(uint32_t(directory));
    if (!WriteAll(fd, tail.data(), tail.size(), off_t(fileSize)) || ::fsync(fd) != 0 ||
        !WriteAll(fd, header.data(), header.size(), 0) || ::fsync(fd) != 0) {
        Fail(SystemError("Cannot save", path_));
        // The header still names the old directory, which is intact even
        // when the appended bytes cannot be taken off again.
        if (::ftruncate(fd, off_t(fileSize)) != 0)
            error_ += " Unused bytes remain at the end of the file.";
        return -1;
    }
    // Offsets are stored only after both syncs succeed. After a failed append the items still hold
    // their earlier offsets, so the next save works out the changes again.
    Commit(records, parts);
    return 0;
}

int CCatalogue::RewriteSave()
{
    const std::vector<uint8_t> bytes = WriteBytes();
    if (bytes.empty())
        return Fail("Cannot save " + path_ + ": the library has grown too large."), -1;
    // The file is replaced whole only once its new content is on the disk.
    std::string temp = path_ + ".XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return Fail(SystemError("Cannot save", path_)), -1;
    struct stat st {};
    // mkstemp creates a file only its owner can use, so the old file's permissions are carried
    // over. A new file gets the usual ones: with a umask of 022, 0666 becomes 0644. The umask can
    // be read only by setting it, so it is put back at once.
    mode_t mode = 0;
    if (::stat(path_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The steps stop at the first failure. Closing before the rename lets a late write error still
    // prevent the replacement.
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes.data(), bytes.size(), 0) &&
                         ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
    if (!written || ::rename(temp.c_str(), path_.c_str()) != 0) {
        // The message is built before unlink can change errno. WriteBytes has already stored
        // offsets for the new content, so they are cleared below.
        Fail(SystemError("Cannot save", path_));
        ::unlink(temp.c_str());
        // Nothing reached the file: the next save writes everything again.
        saveCounter_ = 0;
        propertyOffset_ = 0;
        property_->SetModified();
        for (Entry& e : items_) {
            e.record = 0;
            e.item->SetModified();
        }
        return -1;
    }
    return 0;
}

int CCatalogue::Save(int limit)
{
    error_.clear();
    if (path_.empty())
        return Fail("The library has no file yet."), -1;
    // Superusers may write anything; the attribute is what says no here.
    if (FileIsReadOnly(path_))
        return Fail("Cannot save " + path_ + ": the file is read-only."), -1;
    Fd fd(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() >= 0) {
        char magic[4] = {};
        struct stat st {};
        const bool isLibrary = ReadAll(fd.get(), reinterpret_cast<uint8_t*>(magic), 4) &&
                               std::memcmp(magic, kMagic, 4) == 0 && ::fstat(fd.get(), &st) == 0;
        // With a limit of 2, the counter reaches 1 and 2 for two appends; the third save makes it
        // 3 and rewrites, which sets it back to 0. A limit of 0 rewrites every time.
        ++saveCounter_;
        if (isLibrary && saveCounter_ <= limit && PartsInside(uint64_t(st.st_size)))
            return AppendSave(fd.get(), uint64_t(st.st_size));
    }
    // Also reached when the file cannot be opened, for instance because it does not exist yet.
    return RewriteSave();
}

// ---- Read-only attribute.

int CCatalogue::SetReadOnly()
{
    if (readOnly_)
        return 0;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return -1;
    // The file may have become read-only since the flag was last set; then the flag just follows
    // it.
    readOnly_ = !(st.st_mode & S_IWUSR);
    if (readOnly_)
        return 0;
    // Takes write permission from owner, group and others, so 0664 becomes 0444. The flag is then
    // read back from the file rather than assumed.
    if (::chmod(path_.c_str(), st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
        return -1;
    readOnly_ = FileIsReadOnly(path_);
    return readOnly_ ? 0 : -1;
}

int CCatalogue::ClearReadOnly()
{
    if (!readOnly_)
        return 0;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return -1;
    if (st.st_mode & S_IWUSR) {
        readOnly_ = false;
        return 0;
    }
    // Gives back the owner's write permission alone: a file that went from 0664 to 0444 comes back
    // as 0644.
    if (::chmod(path_.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return -1;
    readOnly_ = FileIsReadOnly(path_);
    return readOnly_ ? -1 : 0;
}

} // namespace controls
