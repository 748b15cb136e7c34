// User filter files: the 3x3 filters (".F33"), 7x7 convolutions (".F77")
// and tone curves (".LUT") a person saves under a name and a description in
// the user filter folder, and the lists of them the pages offer.
//
// File layout: 30 bytes of description (Windows-1252 text padded with
// spaces, no terminating zero), then the data block as signed 32-bit
// little-endian words: the 60 words of the filter block for both filter
// kinds (270 bytes in all), the 256 table entries for a curve (1054 bytes).
//
// These files are outside input. A file of another size, or whose words a
// page cannot use, is refused with a message and changes nothing.
#pragma once

#include "Iplfilters.h"
#include "Iplhistogram.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The kinds by the numbers the pages use for them.
enum class UserFilterKind { Filter3 = 33, Convolve7 = 77, Lut = 44 };

inline constexpr std::size_t kUserFilterDescriptionBytes = 30;

struct UserFilterKindInfo {
    UserFilterKind kind;
    std::string_view extension; // as written: ".F33"
    std::size_t words;
    std::string_view what;      // in messages: "3x3 filter"
};
const UserFilterKindInfo& InfoOf(UserFilterKind kind);

// The bytes of a file: the description cut to 30 characters (characters
// Windows-1252 lacks become '?') and padded with spaces, then the words.
std::vector<uint8_t> EncodeUserFilter(std::string_view description, std::span<const int32_t> words);

struct UserFilterData {
    std::string description; // up to the first zero byte, as UTF-8
    std::vector<int32_t> words;
};
// The whole file's bytes; nullopt with the reason in `error` (a sentence
// fragment naming no file) when the size or a word is wrong.
std::optional<UserFilterData> ParseUserFilter(UserFilterKind kind, std::span<const uint8_t> bytes,
                                              std::string& error);

// What a store operation did: ok, or the message to show.
struct UserFilterOutcome {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

struct UserFilterEntry {
    std::string fileName;    // inside the folder, with its extension
    std::string description; // "?" when the file cannot be read
};

// The three lists of one folder. Every call runs on the window thread.
class UserFilterStore {
public:
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& Folder() const { return folder_; }

    // Re-reads the folder: the files whose extension matches a kind without
    // regard to case, sorted by name without regard to case, each with its
    // description. A missing or unreadable folder empties the lists and
    // says so.
    UserFilterOutcome Reload();
    const std::vector<UserFilterEntry>& List(UserFilterKind kind) const;
    // The names already used for a kind, without the extension, for the
    // save dialog.
    std::vector<std::string> Names(UserFilterKind kind) const;
    // The position of a name (without extension) in a list, found without
    // regard to case; -1 when it is not there.
    int Find(UserFilterKind kind, std::string_view name) const;

    // Reads entry `index` of a list into the filter block or the table, and
    // its description. On any failure nothing is changed.
    UserFilterOutcome Load(UserFilterKind kind, int index, FilterBlock& block, std::string* description = nullptr) const;
    UserFilterOutcome Load(int index, LutTable& lut, std::string* description = nullptr) const;

    // Writes one file and re-reads the lists. The name is trimmed of spaces
    // and may not lead out of the folder; an existing file of that name in
    // any case is replaced whole, and the folder is made when it is missing.
    UserFilterOutcome Save(UserFilterKind kind, std::string_view name, std::string_view description,
                           std::span<const int32_t> words);

private:
    UserFilterOutcome Read(UserFilterKind kind, int index, UserFilterData& data) const;

    std::string folder_;
    std::vector<UserFilterEntry> lists_[3];
};
