// The library's dialogs: choosing a library file to open and saving a
// library under a new name.
#include "Catalogue.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>

#include <algorithm>
#include <cctype>

namespace controls {

namespace {

const char* Filter(bool layout)
{
    return layout ? "Layout Library Files (*.vlrl)" : "Object Library Files (*.vlro)";
}

// Converts byte by byte, so a multi-byte UTF-8 name keeps its length. The lambda takes unsigned
// char because toupper is undefined for negative char values.
std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

} // namespace

std::string CCatalogue::AskOpenPath(bool layout)
{
    // Cancelling yields an empty string, which is how OpenLibraryDlg tells "no choice" from a
    // path.
    return QFileDialog::getOpenFileName(owner_, QString(), QString(), Filter(layout)).toStdString();
}

std::string CCatalogue::AskSavePath(bool layout)
{
    QFileDialog dialog(owner_, "Save Library As", QString(), Filter(layout));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added only to a name typed without one, so "notes" becomes "notes.vlrl" for a
    // layout library.
    dialog.setDefaultSuffix(layout ? "vlrl" : "vlro");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

std::string CCatalogue::AskIconPath()
{
    return QFileDialog::getOpenFileName(owner_, QString(), QString(),
                                        "Icon Files (*.ico, *.exe, *.dll, *.bmp) (*.ico *.exe *.dll *.bmp);;"
                                        "All Files (*.*) (*)")
        .toStdString();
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
    // Comparing in upper case lets "a.vlro" and "A.VLRO" both pass. A path under four characters
    // is taken whole, as substr would throw on a wrapped start position, and it can never match.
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
    // Case is ignored here, so "Lib.vlro" counts as open when "lib.vlro" is. The paths are
    // compared as text only; nothing resolves links or relative forms.
    const std::string wanted = Upper(path);
    for (const std::string& open : openPaths) {
        if (Upper(open) == wanted) {
            ShowMessage("Cannot create library " + path + ".\n\nThe file is already opened in Vidlore Inkpane.");
            return -1;
        }
    }
    const std::string old = path_;
    // Save is given no path, so path_ must name the new file before the call. A failed save puts
    // the old path back, and name_ changes only after success, so the two stay in step.
    path_ = path;
    if (Save(0) != 0) {
        path_ = old;
        ShowMessage(LastError());
        return -1;
    }
    name_ = NameFromPath(path);
    return 0;
}

int CCatalogue::ChangeItemIcon(int index, int size)
{
    // The index is checked before any dialog appears, so a bad one returns -1 without asking the
    // user for a file.
    CCatalogueOb* item = GetItem(index);
    if (!item)
        return -1;
    const std::string path = AskIconPath();
    if (path.empty())
        return -1;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage("Cannot open " + path + ": " + file.errorString().toStdString() + ".");
        return -1;
    }
    // The choice goes by content, not by extension: a bitmap file starts with "BM". A file shorter
    // than two bytes gives a shorter array and falls through to the icon reader.
    const QByteArray magic = file.read(2);
    file.close();
    if (magic == "BM") {
        CDib picture;
        if (!picture.ReadFromFile(path))
            return -1;
        item->SetIconFromImage(picture.CreateBitmap(), nullptr, size);
        return 0;
    }
    // Programs and libraries hold no icons this desktop can take out; an
    // icon file gives its first picture.
    QImageReader reader(QString::fromStdString(path), "ico");
    const QImage icon = reader.read();
    // SetIcon removes both pictures when handed a null image, so this return is what keeps the
    // present icon when the file can't be read as one.
    if (icon.isNull())
        return -1;
    item->SetIcon(icon);
    return 0;
}

} // namespace controls
