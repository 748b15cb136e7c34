/*
 * Turns a requested face name, weight and slant into a font file on disk. FamilyNamed maps the
 * name to a row of kFamilies, going through kStandIns first, and Locate looks for that row's file
 * in the system font folders. FileFor combines the two and falls back to the first row. Nothing is
 * cached, so the disk is asked again at each lookup.
 */
#include "Fonts.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <strings.h>

namespace gdi {

namespace {

struct Family {
    const char* name;
    const char* folder;              // under <data dir>/fonts/truetype
    // FileFor indexes this by position, so the order matters; nullptr marks a style the family
    // lacks, which Locate reports as empty.
    const char* files[4];            // regular, bold, italic, bold italic
};

// The first row is the fallback of both FontFaceFor and FileFor, so it must stay first.
constexpr Family kFamilies[] = {
    {"Liberation Sans", "liberation2",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Serif", "liberation2",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono", "liberation2",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"}},
    // fonts-dejavu-core has no italic files: their slant is sheared.
    {"DejaVu Sans", "dejavu", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", nullptr, nullptr}},
    {"DejaVu Serif", "dejavu", {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", nullptr, nullptr}},
    {"DejaVu Sans Mono", "dejavu", {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", nullptr, nullptr}},
};

// Faces the programs name, and the installed face each is drawn with.
constexpr std::pair<const char*, const char*> kStandIns[] = {
    {"Arial", "Liberation Sans"},          {"MS Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},    {"System", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans"},             {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The installed file `name` of a family's folder, or empty.
std::string Locate(const char* folder, const char* name)
{
    if (!name)
        return {};
    // The system's folders only: a user's own copy of a font file could be
    // another version, drawing other pixels.
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    roots.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // With no system folder left in the list, the two usual Unix ones are searched instead.
    if (roots.isEmpty())
        roots = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The first root that holds the file wins, in the order Qt lists them.
    for (const QString& root : roots) {
        const QString path = root + QStringLiteral("/fonts/truetype/") + QLatin1String(folder) + u'/' + QLatin1String(name);
        if (QFileInfo(path).isFile())
            return path.toStdString();
    }
    return {};
}

const Family* FamilyNamed(const std::string& face)
{
    for (const auto& [standIn, installed] : kStandIns)
        if (SameName(face, standIn))
            return FamilyNamed(installed);
    for (const Family& f : kFamilies)
        if (SameName(face, f.name))
            return &f;
    return nullptr;
}

} // namespace

std::vector<std::string> InstalledFontFaces()
{
    std::vector<std::string> faces;
    // The regular file alone decides whether a family counts as installed.
    for (const Family& f : kFamilies)
        if (!Locate(f.folder, f.files[0]).empty())
            faces.emplace_back(f.name);
    std::sort(faces.begin(), faces.end());
    return faces;
}

// Answers from the tables without looking at the disk, so the family named may have no files
// there.
std::string FontFaceFor(const std::string& faceName)
{
    const Family* f = FamilyNamed(faceName);
    return f ? f->name : kFamilies[0].name;
}

namespace fonts {

FontFile FileFor(const LogFont& font)
{
    const bool bold = font.weight >= 600;
    const Family* wanted = FamilyNamed(font.faceName);
    // A null `wanted` (unknown face) is skipped, leaving the fallback row.
    for (const Family* f : {wanted, &kFamilies[0]}) {
        if (!f)
            continue;
        // Italic bold Tahoma has nullptr at index 3, so the code below takes DejaVuSans-Bold.ttf
        // with oblique true. A missing bold file is not replaced by the regular one; the next
        // family is tried.
        if (font.italic) {
            std::string path = Locate(f->folder, f->files[bold ? 3 : 2]);
            if (!path.empty())
                return {path, false};
        }
        std::string path = Locate(f->folder, f->files[bold ? 1 : 0]);
        if (!path.empty())
            return {path, font.italic};
    }
    return {};
}

} // namespace fonts

} // namespace gdi
