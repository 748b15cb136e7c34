// Settings kept between runs: sections of named values under one program key
// (the registry), or a private profile file. Stored as one INI file per key,
// written atomically (temporary file, then rename).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace registry {

// $XDG_CONFIG_HOME, or ~/.config.
std::filesystem::path ConfigHome();

// An INI file: ordered sections of ordered name=value pairs. Names are
// compared without regard to case, as the profile functions did.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Reads the file; a missing file gives an empty store and true.
    bool Load();
    // Writes the whole store through a temporary file and a rename.
    bool Save() const;
    const std::filesystem::path& Path() const { return path_; }

    std::optional<std::string> Read(const std::string& section, const std::string& name) const;
    void Write(const std::string& section, const std::string& name, const std::string& value);
    bool DeleteValue(const std::string& section, const std::string& name);
    bool EraseSection(const std::string& section);
    bool SectionExists(const std::string& section) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> ValueNames(const std::string& section) const;

    // Text form of the store; Parse replaces the store with the text's.
    std::string Text() const;
    void Parse(const std::string& text);

private:
    // Names are looked up through indexes keyed by their folded form, so
    // that reading a file of n values takes time in proportion to n.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
        std::unordered_map<std::string, size_t> index; // folded name -> place in `values`
    };
    Section* Find(const std::string& section);
    const Section* Find(const std::string& section) const;
    Section& FindOrAdd(const std::string& section);
    static void Put(Section& s, std::string name, std::string value);
    static void Reindex(Section& s);

    std::filesystem::path path_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_; // folded name -> place in `sections_`
};

// One program key ("Software\Quillomat_24"), with typed reads that fall back
// to a default when the value is missing or malformed.
class Key {
public:
    // The file is <dir>/<key path with "\" as "/">.ini.
    explicit Key(const std::string& programKey, const std::filesystem::path& dir = ConfigHome());

    bool Load() { return ini_.Load(); }
    bool Save() const { return ini_.Save(); }
    IniFile& Store() { return ini_; }
    const IniFile& Store() const { return ini_; }
    const std::filesystem::path& Path() const { return ini_.Path(); }

    std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
    // Decimal integer; anything else (empty, trailing text, out of range) gives `def`.
    int64_t ReadInteger(const std::string& section, const std::string& name, int64_t def) const;
    // "0" or "1"; anything else gives `def`.
    bool ReadBool(const std::string& section, const std::string& name, bool def) const;
    std::optional<std::vector<uint8_t>> ReadBinary(const std::string& section, const std::string& name) const;

    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, int64_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);
    void WriteBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& bytes);

    bool ValueExists(const std::string& section, const std::string& name) const;

private:
    IniFile ini_;
};

// Strict decimal parse used by the typed reads.
std::optional<int64_t> ParseDecimal(const std::string& text);

} // namespace registry
