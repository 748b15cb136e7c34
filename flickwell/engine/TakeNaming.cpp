/*
 * Chooses the path a finished movie will get, without creating the file. The numbered form keeps a
 * memory between calls: while the last path given still exists it counts on from there, otherwise
 * it scans the folder for the highest number in use. Both ways end in the same check against
 * existing files, and the result goes back into the memory for the next call. The fixed form only
 * joins folder and name.
 */
#include "TakeNaming.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace flickwell {

namespace fs = std::filesystem;

namespace {

std::string ThreeDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

} // namespace

fs::path NumberedName(const fs::path& folder, const std::string& prefix, std::string extension,
                      NumberedNameMemory& memory)
{
    if (!extension.empty() && extension.front() == '*')
        extension.erase(0, 1);
    const std::string pattern = (folder / (prefix + "*" + extension)).string();
    if (pattern != memory.lastPattern) {
        memory.lastPattern = pattern;
        memory.lastPath.clear();
        memory.lastNumber = 0;
    }
    int n = 1;
    bool found = false;
    if (!memory.lastPath.empty() && Exists(memory.lastPath)) {
        n = memory.lastNumber + 1;
        found = true;
    } else {
        int highest = 0;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The length test comes first so that the subtraction below cannot wrap and prefix and
            // extension cannot share characters.
            if (name.size() < prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
                name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
                continue;
            found = true;
            int value = 0;
            for (size_t i = prefix.size(); i < name.size() && i < prefix.size() + 3 && name[i] != '.'; ++i) {
                if (!std::isdigit(static_cast<unsigned char>(name[i])))
                    break;
                value = value * 10 + (name[i] - '0');
            }
            highest = std::max(highest, value);
        }
        // Matching files without a readable number count as 1, so a lone "Capture-abc.avi" leads
        // to 2; a folder with no match, or one that cannot be read, keeps 1.
        if (found)
            n = std::max(highest, 1) + 1;
    }
    if (found && n > 999)
        n = 1;
    // Starting again at 1 (or following a stale memory) must not replace a
    // movie the user already has.
    auto nameOf = [&](int k) { return folder / (prefix + ThreeDigits(k) + extension); };
    if (Exists(nameOf(n))) {
        // Walks 1 to 999 as a ring, 999 being followed by 1, and is back at n after 999 steps;
        // only then are numbers from 1000 tried.
        int k = n;
        for (int i = 0; i < 999 && Exists(nameOf(k)); ++i)
            k = k % 999 + 1;
        if (Exists(nameOf(k)))
            for (k = 1000; Exists(nameOf(k));)
                ++k;
        n = k;
    }
    const fs::path path = nameOf(n);
    memory.lastNumber = n;
    memory.lastPath = path;
    return path;
}

fs::path FixedName(const fs::path& folder, const std::string& name)
{
    std::string file = name;
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    if (file.size() < 4 || lower(file.substr(file.size() - 4)) != ".avi")
        file += ".avi";
    return folder / file;
}

} // namespace flickwell
