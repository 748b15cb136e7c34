/*
 * Lists, reads, checks and writes the files of the user filter folder, each a fixed-size
 * description followed by a fixed number of words. The kind table gives extension and word count,
 * from which file sizes, messages and list slots follow. Reload fills the lists, and the index
 * that Read and both Load calls take is a position in them. Reading passes through ReadPrefix and
 * ParseUserFilter before any output of the caller is touched. Save encodes the data, puts the file
 * in place by a rename and calls Reload, so an index found earlier may then mean another entry.
 */
#include "Userfilters.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The order must match IndexOf, which picks both the row here and the slot in lists_.
constexpr std::array<UserFilterKindInfo, 3> kKinds = {{
    {UserFilterKind::Filter3, ".F33", 60, "3x3 filter"},
    {UserFilterKind::Convolve7, ".F77", 60, "7x7 convolution"},
    {UserFilterKind::Lut, ".LUT", 256, "look-up table"},
}};

// The enum values 33, 77 and 44 are no array positions, hence this mapping. Whatever is neither of
// the first two kinds lands on 2, so a new kind needs a change here, in kKinds and in the size of
// lists_.
std::size_t IndexOf(UserFilterKind kind)
{
    return kind == UserFilterKind::Filter3 ? 0 : kind == UserFilterKind::Convolve7 ? 1 : 2;
}

// The files carry no signature, so this exact size and the extension are all that tells one kind
// from another.
std::size_t FileSize(const UserFilterKindInfo& k) { return kUserFilterDescriptionBytes + 4 * k.words; }

// --- Windows-1252 text ------------------------------------------------------

// Code points of the bytes 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromByte(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b); }

// The inverse of FromByte.
uint8_t ToByte(char32_t c)
{
    // Code points 0x80 to 0x9F do not pass straight through, since those bytes mean other
    // characters here. The few that stand in kHigh at their own place, such as 0x81 at index 1,
    // are found by the search and still round-trip.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return uint8_t(c);
    // For example 0x2122 stands at index 25 and becomes byte 0x99.
    const auto* at = std::find(kHigh.begin(), kHigh.end(), c);
    return at == kHigh.end() ? uint8_t('?') : uint8_t(0x80 + (at - kHigh.begin()));
}

// Three bytes are enough because the largest code point FromByte gives is 0x2122; anything above
// 0xFFFF would need a fourth. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; a malformed sequence gives '?' for
// its first byte.
char32_t NextUtf8(std::string_view s, std::size_t& i)
{
    const auto b = uint8_t(s[i++]);
    if (b < 0x80)
        return b;
    // The number of continuation bytes the lead byte announces; -1 marks a byte 0x80 to 0xBF,
    // which cannot start a character.
    const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    // This length check lets the loop below index s without one of its own.
    if (more < 0 || i + std::size_t(more) > s.size())
        return U'?';
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three more bytes.
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        const auto n = uint8_t(s[i + std::size_t(k)]);
        if ((n & 0xC0) != 0x80)
            return U'?';
        c = (c << 6) | (n & 0x3F);
    }
    // Moved only after the whole sequence proved good, so after a bad one decoding resumes at the
    // byte behind the lead.
    i += std::size_t(more);
    return c;
}

// Serves both the 30-byte prefix Reload reads and the whole file in ParseUserFilter. Padding
// spaces stay in the text.
std::string DecodeDescription(std::span<const uint8_t> bytes)
{
    std::string text;
    // The minimum matters for a file shorter than the description, as first() must not ask for
    // more than the span holds.
    for (uint8_t b : bytes.first(std::min(bytes.size(), kUserFilterDescriptionBytes))) {
        if (b == 0)
            break;
        AppendUtf8(text, FromByte(b));
    }
    return text;
}

// --- Files --------------------------------------------------------------------

class Fd {
public:
    // Takes ownership of the descriptor; a negative one from a failed call is allowed and is not
    // closed.
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Gives up ownership, so that Save can close the file itself and see whether that failed.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string Reason(int err) { return std::generic_category().message(err); }

// Up to `limit` bytes of a regular file and its size; false with the
// reason otherwise.
bool ReadPrefix(const fs::path& path, std::size_t limit, std::vector<uint8_t>& bytes, std::string& reason,
                std::size_t* fileSize = nullptr)
{
    // Non-blocking, so that a pipe put in place of a file cannot stall the editor.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    // The open descriptor is examined, not the path, so the file checked is the very file read.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        reason = Reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "it is not a file";
        return false;
    }
    if (fileSize)
        *fileSize = std::size_t(st.st_size);
    bytes.resize(limit);
    std::size_t got = 0;
    // A read may deliver less than asked, so it is repeated until the limit or the end of the
    // file.
    while (got < limit) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = Reason(errno);
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    // A file shorter than the limit is no error here; the callers judge the length.
    bytes.resize(got);
    return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure too, or the loop might never end.
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Only ASCII letters change, so the bytes of UTF-8 characters compare exactly, whatever the
// locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A strict order for std::sort: "a.F33" comes before "B.F33", which a plain comparison would turn
// round.
bool LessNoCase(const std::string& a, const std::string& b)
{
    const auto cmp = [](char x, char y) { return Lower(x) < Lower(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp))
        return false;
    return a < b; // names differing only in case keep one order
}

// Expects a size that differs from the right one. 200 bytes for a 3x3 filter give "it is too short
// for a 3x3 filter (200 bytes instead of 270)".
std::string SizeError(const UserFilterKindInfo& info, std::size_t size)
{
    const std::size_t want = FileSize(info);
    return "it is too " + std::string(size < want ? "short" : "long") + " for a " + std::string(info.what) + " (" +
           std::to_string(size) + " bytes instead of " + std::to_string(want) + ")";
}

// The result points into the caller's text. The cast to uint8_t keeps UTF-8 bytes from 0x80 up
// from counting as negative, and so as blanks, where char is signed.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && uint8_t(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && uint8_t(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

UserFilterOutcome Fail(std::string message) { return UserFilterOutcome{false, std::move(message)}; }

std::string Quoted(std::string_view s)
{
    std::string q(1, '"');
    q.append(s).push_back('"');
    return q;
}

} // namespace

const UserFilterKindInfo& InfoOf(UserFilterKind kind) { return kKinds[IndexOf(kind)]; }

std::vector<uint8_t> EncodeUserFilter(std::string_view description, std::span<const int32_t> words)
{
    std::vector<uint8_t> bytes;
    // The limit counts bytes written, not bytes read, so an accented letter of two UTF-8 bytes
    // uses one of the 30 places and is never cut in half.
    for (std::size_t i = 0; i < description.size() && bytes.size() < kUserFilterDescriptionBytes;)
        bytes.push_back(ToByte(NextUtf8(description, i)));
    bytes.resize(kUserFilterDescriptionBytes, uint8_t(' '));
    for (int32_t w : words) {
        // Shifting the unsigned value gives the same little-endian bytes on any machine; -2 is
        // stored as FE FF FF FF.
        const auto u = uint32_t(w);
        bytes.insert(bytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    return bytes;
}

std::optional<UserFilterData> ParseUserFilter(UserFilterKind kind, std::span<const uint8_t> bytes, std::string& error)
{
    const UserFilterKindInfo& info = InfoOf(kind);
    const std::size_t size = FileSize(info);
    // With the size proved exact, the pointer arithmetic below stays inside the bytes.
    if (bytes.size() != size) {
        error = SizeError(info, bytes.size());
        return std::nullopt;
    }
    UserFilterData data;
    data.description = DecodeDescription(bytes);
    data.words.resize(info.words);
    for (std::size_t i = 0; i < info.words; ++i) {
        const uint8_t* p = bytes.data() + kUserFilterDescriptionBytes + 4 * i;
        data.words[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    // Only the words the loading page uses are checked.
    const auto& w = data.words;
    if (kind == UserFilterKind::Filter3 && (w[filterword::Rule] < 1 || w[filterword::Rule] > 5)) {
        error = "its rule is " + std::to_string(w[filterword::Rule]) + ", not 1 to 5";
        return std::nullopt;
    }
    if (kind == UserFilterKind::Convolve7) {
        const int32_t x = w[filterword::CentreX], y = w[filterword::CentreY];
        if (x < 0 || x > 6 || y < 0 || y > 6) {
            error = "its kernel centre " + std::to_string(x) + ", " + std::to_string(y) + " lies outside 0 to 6";
            return std::nullopt;
        }
    }
    if (kind == UserFilterKind::Lut) {
        // The first bad entry is the one named in the message, counted from 0.
        const auto bad = std::find_if(w.begin(), w.end(), [](int32_t v) { return v < 0 || v > 255; });
        if (bad != w.end()) {
            error = "entry " + std::to_string(bad - w.begin()) + " of its table is " + std::to_string(*bad) +
                    ", not 0 to 255";
            return std::nullopt;
        }
    }
    return data;
}

UserFilterOutcome UserFilterStore::Reload()
{
    // Cleared before anything can fail, so no failure leaves entries of an earlier folder behind.
    for (auto& list : lists_)
        list.clear();
    std::error_code ec;
    const fs::path folder(folder_);
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status))
        return Fail("The user filter folder " + Quoted(folder_) + " does not exist.");
    if (!fs::is_directory(status))
        return Fail(Quoted(folder_) + " is not a folder, so it cannot hold user filters.");
    fs::directory_iterator it(folder, ec);
    std::vector<std::string> names;
    // increment(ec) reports an error through ec, where ++ would throw; an error ends the loop and
    // is turned into a message below.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A separate error code, so that one entry whose type cannot be found is skipped without
        // ending the whole listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.push_back(it->path().filename().string());
    }
    if (ec)
        return Fail("The user filter folder " + Quoted(folder_) + " cannot be read: " + ec.message() + ".");
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const std::string& name : names) {
        for (const UserFilterKindInfo& k : kKinds) {
            // A file called just ".F33" is passed over, so Names never yields an empty name.
            if (name.size() <= k.extension.size() ||
                !SameNoCase(std::string_view(name).substr(name.size() - k.extension.size()), k.extension))
                continue;
            // Only the description is read here. A file of the wrong size is therefore still
            // listed and is refused when it is loaded.
            std::vector<uint8_t> head;
            std::string reason;
            const bool read = ReadPrefix(folder / name, kUserFilterDescriptionBytes, head, reason);
            lists_[IndexOf(k.kind)].push_back({name, read ? DecodeDescription(head) : "?"});
        }
    }
    return {};
}

const std::vector<UserFilterEntry>& UserFilterStore::List(UserFilterKind kind) const { return lists_[IndexOf(kind)]; }

std::vector<std::string> UserFilterStore::Names(UserFilterKind kind) const
{
    // The extension is cut by length, as the file may spell it ".f33". The order of List is kept,
    // which makes a position from Find valid for Load.
    std::vector<std::string> names;
    for (const UserFilterEntry& e : List(kind))
        names.push_back(e.fileName.substr(0, e.fileName.size() - InfoOf(kind).extension.size()));
    return names;
}

int UserFilterStore::Find(UserFilterKind kind, std::string_view name) const
{
    const std::vector<std::string> names = Names(kind);
    const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return SameNoCase(n, name); });
    return at == names.end() ? -1 : int(at - names.begin());
}

UserFilterOutcome UserFilterStore::Read(UserFilterKind kind, int index, UserFilterData& data) const
{
    const std::vector<UserFilterEntry>& list = List(kind);
    if (index < 0 || std::size_t(index) >= list.size())
        return Fail("No user " + std::string(InfoOf(kind).what) + " is chosen.");
    const std::string& name = list[std::size_t(index)].fileName;
    std::vector<uint8_t> bytes;
    std::string reason;
    std::size_t size = 0;
    // One byte more than a file may hold tells a long file from a right one
    // even while it grows.
    const std::size_t want = FileSize(InfoOf(kind));
    if (!ReadPrefix(fs::path(folder_) / name, want + 1, bytes, reason, &size))
        return Fail("The file " + Quoted(name) + " cannot be read: " + reason + ".");
    // ReadPrefix stops at want + 1 bytes, so for a long file the message takes the real size from
    // the file system. Short files fall through to ParseUserFilter, where the byte count is the
    // true one.
    if (size != want && bytes.size() == want + 1)
        return Fail("The file " + Quoted(name) + " cannot be used: " + SizeError(InfoOf(kind), size) + ".");
    std::optional<UserFilterData> parsed = ParseUserFilter(kind, bytes, reason);
    if (!parsed)
        return Fail("The file " + Quoted(name) + " cannot be used: " + reason + ".");
    // Assigned only once everything has passed.
    data = std::move(*parsed);
    return {};
}

UserFilterOutcome UserFilterStore::Load(UserFilterKind kind, int index, FilterBlock& block, std::string* description) const
{
    // A table has 256 words and would run past the end of the 60-word filter block.
    if (kind == UserFilterKind::Lut)
        return Fail("A look-up table is no filter.");
    UserFilterData data;
    UserFilterOutcome outcome = Read(kind, index, data);
    if (!outcome)
        return outcome;
    // ParseUserFilter has fixed the number of words for the kind, so the copy needs no count of
    // its own.
    std::copy(data.words.begin(), data.words.end(), block.begin());
    if (description)
        *description = data.description;
    return outcome;
}

UserFilterOutcome UserFilterStore::Load(int index, LutTable& lut, std::string* description) const
{
    UserFilterData data;
    UserFilterOutcome outcome = Read(UserFilterKind::Lut, index, data);
    if (!outcome)
        return outcome;
    std::copy(data.words.begin(), data.words.end(), lut.begin());
    if (description)
        *description = data.description;
    return outcome;
}

UserFilterOutcome UserFilterStore::Save(UserFilterKind kind, std::string_view name, std::string_view description,
                                        std::span<const int32_t> words)
{
    const UserFilterKindInfo& info = InfoOf(kind);
    name = Trimmed(name);
    if (name.empty())
        return Fail("Please enter a name for the file.");
    // The cast keeps UTF-8 bytes, negative where char is signed, from being taken for control
    // characters.
    const bool unusable = std::any_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || uint8_t(c) < ' ' || c == '\x7F';
    });
    if (unusable)
        return Fail(Quoted(name) + " cannot be a file name: it may not hold a slash, a backslash or a control character.");
    if (name.size() + info.extension.size() > 255)
        return Fail(Quoted(name) + " is too long for a file name.");
    if (words.size() != info.words)
        return Fail("The " + std::string(info.what) + " has the wrong size to be saved.");

    const fs::path folder(folder_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Fail("The user filter folder " + Quoted(folder_) + " cannot be made: " + ec.message() + ".");

    // Replace a file of the same name in any case rather than add a second.
    std::string fileName = std::string(name) + std::string(info.extension);
    // The spelling on disk wins: saving "soft" where "Soft.f33" exists writes to "Soft.f33".
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (SameNoCase(it->path().filename().string(), fileName))
            fileName = it->path().filename().string();
    const fs::path target = folder / fileName;

    // A new file put in place whole, so no old bytes outlive a shorter one
    // and a failed write leaves the old file as it was.
    std::string temp = (folder / ("." + fileName + ".XXXXXX")).string();
    // mkstemp replaces the X's in temp with the name it chose. The file lies in the same folder so
    // that the rename stays within one file system, and its ending matches no kind, so Reload
    // never lists it.
    Fd fd(::mkstemp(temp.data()));
    int err = fd.get() < 0 ? (errno ? errno : EIO) : 0;
    const bool made = err == 0;
    if (made) {
        const std::vector<uint8_t> bytes = EncodeUserFilter(description, words);
        // Cleared so that a failure that sets no errno, such as a write of 0 bytes, is reported as
        // EIO and not as some older error.
        errno = 0;
        // mkstemp makes a file only its owner can read, hence the fchmod. The data is synced
        // before the rename, so the final name does not come to stand for contents still
        // unwritten.
        if (!WriteAll(fd.get(), bytes) || ::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0)
            err = errno ? errno : EIO;
        else if (::close(fd.release()) != 0)
            err = errno ? errno : EIO;
        else if (::rename(temp.c_str(), target.c_str()) != 0)
            err = errno;
    }
    if (err) {
        // Without a temporary file there is nothing to remove.
        if (made)
            ::unlink(temp.c_str());
        return Fail("The file " + Quoted(target.string()) + " could not be saved: " + Reason(err) + ".");
    }
    Reload();
    return {};
}
