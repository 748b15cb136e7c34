/*
 * Keeps settings in memory as ordered sections of name=value pairs and moves them to and from an
 * INI file as a whole. Load clears the store and hands the file's text to Parse, which fills it
 * through FindOrAdd and Put; Save writes what Text returns. Key wraps one such store, derives its
 * path from the program key and converts integers, flags and bytes to strings and back. Writes
 * change memory alone until Save is called, and Load drops unsaved changes. Sections and values
 * are found through indexes of positions, which must be rebuilt whenever an element is removed.
 */
#include "Registry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace registry {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With neither one usable, the system's
// temporary folder is the fallback.
fs::path ConfigHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config";
    return fs::temp_directory_path();
}

// The profile functions compare names without regard to ASCII case.
static std::string Folded(const std::string& name)
{
    // Bytes other than A to Z, UTF-8 sequences included, stay as they are, so the result does not
    // depend on the locale. It serves as the index key, while the spelling first given is kept for
    // output.
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Values are kept on one line: backslash, newline and carriage return are escaped.
static std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Reverses Escape. A backslash before a character other than n or r yields that character, which
// turns a doubled backslash into one and also drops the backslash that Text puts before a leading
// ';', '#' or '['. A lone backslash at the end is kept.
static std::string Unescape(std::string_view s)
{
    if (s.find('\\') == std::string_view::npos)
        return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

IniFile::Section* IniFile::Find(const std::string& section)
{
    const auto it = sectionIndex_.find(Folded(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::Find(const std::string& section) const
{
    return const_cast<IniFile*>(this)->Find(section);
}

// The reference points into sections_, so a later call that adds a section can leave it dangling.
IniFile::Section& IniFile::FindOrAdd(const std::string& section)
{
    // size() is read before the push, so it is the place the new section will take.
    const auto [it, added] = sectionIndex_.try_emplace(Folded(section), sections_.size());
    if (added)
        sections_.push_back({section, {}, {}});
    return sections_[it->second];
}

// A repeated name keeps its first spelling and position and takes the new value: with "Size=1"
// stored, putting "SIZE" with 2 leaves one pair, "Size=2".
void IniFile::Put(Section& s, std::string name, std::string value)
{
    const auto [it, added] = s.index.try_emplace(Folded(name), s.values.size());
    if (added)
        s.values.emplace_back(std::move(name), std::move(value));
    else
        s.values[it->second].second = std::move(value);
}

// Needed after an erase, since the values behind the removed one move down a place.
void IniFile::Reindex(Section& s)
{
    s.index.clear();
    for (size_t i = 0; i < s.values.size(); ++i)
        s.index.emplace(Folded(s.values[i].first), i);
}

bool IniFile::Load()
{
    sections_.clear();
    sectionIndex_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        // The open can also fail for a file that exists, such as one without read permission. That
        // gives false, as does an error in the check itself, and the store stays empty in each
        // case.
        std::error_code ec;
        return !fs::exists(path_, ec) && !ec;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
    return true;
}

void IniFile::Parse(const std::string& text)
{
    sections_.clear();
    sectionIndex_.clear();
    // An index, not a pointer: adding a section moves the others.
    std::optional<size_t> current;
    for (size_t pos = 0; pos < text.size();) {
        // The last line may lack a newline: find then gives npos, min cuts it to the text's size,
        // and pos ends up past the end, which stops the loop.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // Accepts CRLF line ends. A carriage return that belongs to a value was written escaped,
        // so it is not lost here.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const size_t close = line.rfind(']');
            // For "[ab]" close is 3, so two characters are taken from position 1. Without a ']'
            // the rest of the line is the name.
            const std::string name(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            current = size_t(&FindOrAdd(name) - sections_.data());
            continue;
        }
        // The first '=' splits the line, so later ones belong to the value. Pairs before the first
        // section line have no section to go to and are skipped.
        const size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        Put(sections_[*current], Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
    }
}

std::string IniFile::Text() const
{
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const auto& [n, v] : s.values) {
            std::string en = Escape(n);
            // '=' cannot appear in a name; replace it so the file reads back.
            std::replace(en.begin(), en.end(), '=', '_');
            // Nor may a name begin a comment or a section line.
            if (!en.empty() && (en[0] == ';' || en[0] == '#' || en[0] == '['))
                en.insert(en.begin(), '\\');
            out += en + "=" + Escape(v) + "\n";
        }
        out += "\n";
    }
    return out;
}

bool IniFile::Save() const
{
    std::error_code ec;
    if (path_.has_parent_path())
        fs::create_directories(path_.parent_path(), ec);
    // The temporary file sits in the target's folder, so the rename stays within one file system.
    // The process id keeps two processes from writing to the same temporary file.
    const fs::path tmp = path_.string() + ".tmp" + std::to_string(getpid());
    {
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f)
            return false;
        const std::string text = Text();
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file. A failed write, flush, sync or close removes the temporary file and
        // leaves the old one as it was.
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                        fsync(fileno(f)) == 0;
        if (std::fclose(f) != 0 || !ok) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path_, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& name) const
{
    if (const Section* s = Find(section))
        if (const auto it = s->index.find(Folded(name)); it != s->index.end())
            return s->values[it->second].second;
    return std::nullopt;
}

void IniFile::Write(const std::string& section, const std::string& name, const std::string& value)
{
    Put(FindOrAdd(section), name, value);
}

bool IniFile::DeleteValue(const std::string& section, const std::string& name)
{
    Section* s = Find(section);
    if (!s)
        return false;
    const auto it = s->index.find(Folded(name));
    if (it == s->index.end())
        return false;
    s->values.erase(s->values.begin() + std::ptrdiff_t(it->second));
    Reindex(*s);
    return true;
}

bool IniFile::EraseSection(const std::string& section)
{
    const auto it = sectionIndex_.find(Folded(section));
    if (it == sectionIndex_.end())
        return false;
    sections_.erase(sections_.begin() + std::ptrdiff_t(it->second));
    // Sections behind the erased one have moved down, so their stored positions are out of date.
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.emplace(Folded(sections_[i].name), i);
    return true;
}

bool IniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

std::vector<std::string> IniFile::Sections() const
{
    std::vector<std::string> out;
    for (const auto& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::ValueNames(const std::string& section) const
{
    std::vector<std::string> out;
    if (const Section* s = Find(section))
        for (const auto& p : s->values)
            out.push_back(p.first);
    return out;
}

std::optional<int64_t> ParseDecimal(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (*b == '+')
        ++b;
    int64_t v = 0;
    auto [p, err] = std::from_chars(b, e, v);
    // Parsing "12a" succeeds but stops at the 'a', which the check on p catches. A number too
    // large for 64 bits sets err.
    if (err != std::errc() || p != e)
        return std::nullopt;
    return v;
}

// Empty, "." and ".." parts are dropped: "..\..\evil" gives "evil" and "Software\Test" gives
// "Software/Test". A key with no part left gives "settings".
static std::string KeyFile(const std::string& programKey)
{
    std::string rel = programKey;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // Keep the path inside the configuration folder.
    std::string clean;
    std::istringstream parts(rel);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..")
            continue;
        clean += (clean.empty() ? "" : "/") + part;
    }
    return clean.empty() ? "settings" : clean;
}

Key::Key(const std::string& programKey, const fs::path& dir) : ini_(dir / (KeyFile(programKey) + ".ini")) {}

std::string Key::ReadString(const std::string& section, const std::string& name, const std::string& def) const
{
    return ini_.Read(section, name).value_or(def);
}

int64_t Key::ReadInteger(const std::string& section, const std::string& name, int64_t def) const
{
    const auto s = ini_.Read(section, name);
    if (!s)
        return def;
    return ParseDecimal(*s).value_or(def);
}

bool Key::ReadBool(const std::string& section, const std::string& name, bool def) const
{
    const auto s = ini_.Read(section, name);
    // A missing value compares unequal to both strings and so falls through to the default.
    if (s == "1") return true;
    if (s == "0") return false;
    return def;
}

std::optional<std::vector<uint8_t>> Key::ReadBinary(const std::string& section, const std::string& name) const
{
    const auto s = ini_.Read(section, name);
    // Two digits make a byte, so an odd length is malformed. An empty string passes and gives an
    // empty vector, unlike a missing value.
    if (!s || s->size() % 2)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(s->size() / 2);
    for (size_t i = 0; i < s->size(); i += 2) {
        unsigned v = 0;
        auto [p, err] = std::from_chars(s->data() + i, s->data() + i + 2, v, 16);
        // Both characters must be hex digits: "1g" parses without error but stops after the '1'.
        if (err != std::errc() || p != s->data() + i + 2)
            return std::nullopt;
        out.push_back(uint8_t(v));
    }
    return out;
}

void Key::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    ini_.Write(section, name, value);
}

void Key::WriteInteger(const std::string& section, const std::string& name, int64_t value)
{
    ini_.Write(section, name, std::to_string(value));
}

void Key::WriteBool(const std::string& section, const std::string& name, bool value)
{
    ini_.Write(section, name, value ? "1" : "0");
}

void Key::WriteBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    // The high half goes first, as ReadBinary expects: 0xAB becomes "ab".
    for (uint8_t b : bytes) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    ini_.Write(section, name, s);
}

bool Key::ValueExists(const std::string& section, const std::string& name) const
{
    return ini_.Read(section, name).has_value();
}

} // namespace registry
