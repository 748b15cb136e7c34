/*
 * Creates uniquely named temporary files and looks for the live-output device by reading the name
 * files under a folder. Both functions report failure through their return value and share no
 * state.
 */
#include "ShellFiles.h"

#include "TempFiles.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace flickwell {

bool UniqueTempFile(const std::string& folder, const std::string& base, const std::string& extension,
                    std::string& outPath)
{
    outPath.clear();
    std::string basePath = folder;
    if (!basePath.empty() && basePath.back() != '/')
        basePath += '/';
    basePath += base;
    // Room for up to 16 hexadecimal digits and the extension.
    if (basePath.size() + 16 + extension.size() >= PATH_MAX)
        return false;
    // The tick count is only a starting guess. Uniqueness comes from CreateNewFile reporting a
    // name already in use, after which the next number is tried.
    uint64_t n = shell::TickCount();
    // Bounded: a folder filled with our names on purpose must not hang a take.
    for (int attempt = 0; attempt < 100000; ++attempt, ++n) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(n));
        const std::string path = basePath + hex + extension;
        switch (shell::CreateNewFile(path)) {
        case shell::CreateResult::Created:
            outPath = path;
            return true;
        case shell::CreateResult::Exists:
            continue;
        case shell::CreateResult::Failed:
            return false;
        }
    }
    return false;
}

bool LiveOutputDeviceInstalled(const std::string& classFolder)
{
    // With the error-code overloads, a missing or unreadable folder ends the loop and gives false
    // instead of throwing.
    std::error_code ec;
    std::filesystem::directory_iterator it(classFolder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path() / "name");
        std::string name;
        if (!std::getline(in, name))
            continue;
        // The unsigned char parameter matters: passing a negative char to tolower is undefined for
        // bytes above 127.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name.find("vidlore") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace flickwell
