#include "ShellHelpers.h"

#include "Shell.h"

#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <climits>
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

bool OpenAddress(const QString& address)
{
    return shell::OpenAddress(address);
}

bool LiveOutputDeviceInstalled(const std::string& classFolder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(classFolder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path() / "name");
        std::string name;
        if (!std::getline(in, name))
            continue;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name.find("vidlore") != std::string::npos)
            return true;
    }
    return false;
}

CFolderBrowser::CFolderBrowser(QWidget* parentDialog, QLineEdit* edit, QString title)
    : parent_(parentDialog), edit_(edit), title_(std::move(title)), path_(edit ? edit->text() : QString())
{
}

int CFolderBrowser::Browse()
{
    QString start = path_.trimmed();
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    const auto chosen = shell::BrowseForFolder(parent_, title_, start);
    if (!chosen)
        return 2;
    path_ = *chosen;
    if (edit_)
        edit_->setText(path_);
    return 1;
}

} // namespace flickwell
