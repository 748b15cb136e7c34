// The library's dialogs: choosing a library file to open and saving a
// library under a new name.
#include "Catalogue.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>
#include <cctype>

namespace controls {

namespace {

const char* Filter(bool layout)
{
    return layout ? "Layout Library Files (*.vlrl)" : "Object Library Files (*.vlro)";
}

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

} // namespace

std::string CCatalogue::AskOpenPath(bool layout)
{
    return QFileDialog::getOpenFileName(owner_, QString(), QString(), Filter(layout)).toStdString();
}

std::string CCatalogue::AskSavePath(bool layout)
{
    QFileDialog dialog(owner_, "Save Library As", QString(), Filter(layout));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(layout ? "vlrl" : "vlro");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

void CCatalogue::ShowMessage(const std::string& text)
{
    QMessageBox::warning(owner_, QApplication::applicationDisplayName(), QString::fromStdString(text));
}

int CCatalogue::OpenLibraryDlg(bool layout)
{
    const std::string path = AskOpenPath(layout);
    if (path.empty())
        return -1;
    // Only the last four characters are looked at, with or without a dot.
    const std::string tail = Upper(path.size() >= 4 ? path.substr(path.size() - 4) : path);
    if (tail != (layout ? "VLRL" : "VLRO")) {
        ShowMessage(layout ? "Invalid file extension for a Layout Library file"
                           : "Invalid file extension for a Object Library file");
        return -1;
    }
    if (OpenObjectFile(path) != 0) {
        ShowMessage(LastError());
        return -1;
    }
    return 0;
}

int CCatalogue::SaveLibraryAs(bool layout, const std::vector<std::string>& openPaths)
{
    const std::string path = AskSavePath(layout);
    if (path.empty())
        return -1;
    const std::string wanted = Upper(path);
    for (const std::string& open : openPaths) {
        if (Upper(open) == wanted) {
            ShowMessage("Cannot create library " + path + ".\n\nThe file is already opened in Vidlore Inkpane.");
            return -1;
        }
    }
    const std::string old = path_;
    path_ = path;
    if (Save(0) != 0) {
        path_ = old;
        ShowMessage(LastError());
        return -1;
    }
    name_ = NameFromPath(path);
    return 0;
}

} // namespace controls
