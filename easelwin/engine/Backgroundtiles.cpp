/*
 * Finds the pictures in a folder that can be background tiles and turns a chosen one into grey
 * bytes. ListTiles gathers and sorts the names first, then decodes each through the caller's
 * reader and files it as a tile or a note. GreyTile repeats the width test, so it can be called
 * with a picture from elsewhere.
 */
#include "Backgroundtiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool IsJpgName(const std::string& name)
{
    // A bare ".jpg" has no name before the extension and does not count.
    if (name.size() <= 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".jpg";
}

} // namespace

bool TileWidthFits(int width)
{
    return width > 0 && width % 4 == 0;
}

TileListing ListTiles(const std::string& folder, const TileReader& read)
{
    TileListing out;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return out;
    std::vector<std::string> names;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (IsJpgName(name) && it->is_regular_file(typeError))
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        TileCandidate c;
        c.fileName = name;
        std::string error;
        bool ok = false;
        try {
            // An empty reader counts as a failed read, and an exception becomes a note, so one bad
            // picture does not end the listing.
            ok = read && read((fs::path(folder) / name).string(), c.picture, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!ok || c.picture.Empty() || c.picture.Bits() != 24) {
            out.notes.push_back(name + ": " + (error.empty() ? std::string("not a picture that can be read") : error));
            continue;
        }
        // A readable picture of the wrong width, such as 66, is dropped without a note.
        if (!TileWidthFits(c.picture.Width()))
            continue;
        out.tiles.push_back(std::move(c));
    }
    return out;
}

std::vector<uint8_t> GreyTile(const dib::Dib& picture)
{
    if (picture.Empty() || picture.Bits() != 24 || !TileWidthFits(picture.Width()))
        return {};
    const int w = picture.Width(), h = picture.Height();
    std::vector<uint8_t> grey(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.Row(y);
        // Adding 1 before dividing by 3 rounds to nearest: a sum of 31 gives 10, a sum of 32 gives
        // 11.
        uint8_t* dst = grey.data() + size_t(y) * size_t(w);
        // The nearest grey (v, v, v) to (b, g, r) is the one at their mean.
        for (int x = 0; x < w; ++x, src += 3)
            dst[x] = uint8_t((int(src[0]) + int(src[1]) + int(src[2]) + 1) / 3);
    }
    return grey;
}
