// The process-wide table of picture formats: names and extensions of the
// built-in formats and the readers, writers and content tests of added ones.
#include "Imageio.h"

#include <algorithm>
#include <cctype>

namespace imageio {

namespace {

// Cuts to 80 bytes; IEFileFormatAdd applies it to both texts of an added format.
std::string Cut80(std::string text)
{
    if (text.size() > 80)
        text.resize(80);
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Extensions are separated by semicolons and carry no dot. The first one is what GetFileTypeStr
// shows.
std::vector<std::unique_ptr<TIEFileFormatInfo>> MakeBuiltinTable()
{
    static const struct {
        int type;
        const char* name;
        const char* exts;
    } builtin[] = {
        {1, "TIFF Bitmap", "TIF;TIFF"},
        {2, "CompuServe Bitmap", "GIF"},
        {3, "JPEG Bitmap", "JPG;JPEG;JPE"},
        {4, "PaintBrush", "PCX"},
        {5, "Windows Bitmap", "BMP;DIB;RLE"},
        {6, "Windows Icon", "ICO"},
        {7, "Windows Cursor", "CUR"},
        {8, "Portable Network Graphics", "PNG"},
        {9, "Windows Metafile", "WMF"},
        {10, "Enhanced Windows Metafile", "EMF"},
        {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX"},
    };
    std::vector<std::unique_ptr<TIEFileFormatInfo>> table;
    for (const auto& b : builtin) {
        auto info = std::make_unique<TIEFileFormatInfo>();
        info->FileType = b.type;
        info->Name = b.name;
        info->Extensions = b.exts;
        table.push_back(std::move(info));
    }
    return table;
}

// The table is built on the first call, so it is ready even for code that runs before main. Its
// entries are held by pointer, so an entry keeps its address when the vector grows.
std::vector<std::unique_ptr<TIEFileFormatInfo>>& Table()
{
    static std::vector<std::unique_ptr<TIEFileFormatInfo>> table = MakeBuiltinTable();
    return table;
}

} // namespace

const std::vector<std::unique_ptr<TIEFileFormatInfo>>& iegFileFormats()
{
    return Table();
}

// The first entry with the type wins. The pointer belongs to the table and is valid until that
// entry is removed.
PIEFileFormatInfo IEFileFormatGetInfo(int fileType)
{
    for (const auto& info : Table())
        if (info->FileType == fileType)
            return info.get();
    return nullptr;
}

// Cuts one piece off the front in each round. For type 3 and index 1, "JPG" is cut from
// "JPG;JPEG;JPE" and the next round returns "JPEG"; index 3 runs out of pieces and gives an empty
// string.
std::string IEFileFormatGetExt(int fileType, int index)
{
    const PIEFileFormatInfo info = IEFileFormatGetInfo(fileType);
    if (!info || index < 0)
        return {};
    std::string rest = info->Extensions;
    for (int i = 0;; ++i) {
        const size_t semi = rest.find(';');
        // Without a semicolon, semi is npos and substr takes all that is left, which is the last
        // piece.
        const std::string piece = rest.substr(0, semi);
        if (i == index)
            return piece;
        if (semi == std::string::npos)
            return {};
        rest = rest.substr(semi + 1);
    }
}

// Counts up to the first empty answer, so an unknown type has 0 extensions.
int IEFileFormatGetExtCount(int fileType)
{
    int n = 0;
    while (!IEFileFormatGetExt(fileType, n).empty())
        ++n;
    return n;
}

// Ignores case but compares the whole text, so ".jpg" does not match the built-in "JPG". Entries
// are tried in table order, the built-in ones before added ones.
PIEFileFormatInfo IEFileFormatGetInfo2(const std::string& ext)
{
    const std::string wanted = Lower(ext);
    for (const auto& info : Table()) {
        const int count = IEFileFormatGetExtCount(info->FileType);
        for (int i = 0; i < count; ++i)
            if (Lower(IEFileFormatGetExt(info->FileType, i)) == wanted)
                return info.get();
    }
    return nullptr;
}

// The table keeps its own shortened copy. The type is not checked for duplicates: lookup by type
// goes on finding the earlier entry until that one is removed.
void IEFileFormatAdd(const TIEFileFormatInfo& info)
{
    auto copy = std::make_unique<TIEFileFormatInfo>(info);
    copy->Name = Cut80(copy->Name);
    copy->Extensions = Cut80(copy->Extensions);
    Table().push_back(std::move(copy));
}

// Removes only the first entry of the type and destroys it, so pointers to it from
// IEFileFormatGetInfo end here. An unknown type changes nothing.
void IEFileFormatRemove(int fileType)
{
    auto& table = Table();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [fileType](const auto& info) { return info->FileType == fileType; });
    if (it != table.end())
        table.erase(it);
}

} // namespace imageio
