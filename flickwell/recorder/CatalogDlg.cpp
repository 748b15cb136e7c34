/*
 * Hosts the library bar in a window of its own and carries the list of open libraries between the
 * settings record and the bar. LoadLibraries opens the layout library before the object libraries,
 * and StoreLibraries relies on that order when it saves library 0 as the layouts and the others as
 * the recent list. Closing the window merely emits a signal and leaves the hiding to the receiver.
 */
#include "CatalogDlg.h"

#include "Art.h"
#include "MyCatWnd.h"
#include "RecorderSettings.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QCloseEvent>
#include <QFileInfo>

#include <algorithm>
#include <cctype>

namespace flickwell {

namespace {

bool IsInit(const std::string& entry)
{
    // The cast to unsigned char matters: tolower is undefined for negative char values, which
    // bytes outside ASCII can be.
    std::string lower = entry;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "init";
}

} // namespace

CCatalogDlg::CCatalogDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setWindowTitle("Inkpane");
    setModal(false);
    setWindowIcon(RecorderIcon(false));
    manager_ = new CVlrCatManager(this);
    manager_->setObjectName("Catalog");
    manager_->setGeometry(rect());
    created_ = manager_->Create() && manager_->View();
    manager_->show();
    // Last, because resizeEvent uses manager_.
    resize(170, 286);
}

CCatalogDlg::~CCatalogDlg() = default;

void CCatalogDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    manager_->setGeometry(rect());
}

void CCatalogDlg::closeEvent(QCloseEvent* event)
{
    // The window stays open, and the queued signal arrives after this event has been dealt with.
    event->ignore();
    QMetaObject::invokeMethod(this, [this] { emit Closed(); }, Qt::QueuedConnection);
}

void CCatalogDlg::LoadLibraries(const std::string& folder, const CRecorderSettings& settings, bool quiet)
{
    if (folder.empty())
        return;
    CVlrCatManager& bar = *manager_;
    std::vector<std::string> refused;
    // A library that exists but cannot be read is named to the user; a
    // missing one is simply left out.
    const auto open = [&](const std::string& path) {
        if (bar.OpenObjectLibrary(&path))
            return true;
        if (QFileInfo::exists(QString::fromStdString(path)))
            refused.push_back(path);
        return false;
    };
    const std::string layouts =
        settings.LayoutCatalogueLoc.empty() ? folder + kLayoutFile : settings.LayoutCatalogueLoc;
    // The replacement goes into folder even when the settings named a layout library elsewhere.
    if (!open(layouts))
        bar.CreateLayoutLibrary(folder + kLayoutFile);
    const std::vector<std::string>& mru = settings.CatalogueFilesMru.Entries();
    // "init" as the first entry, in any case, stands for the default libraries.
    if (!mru.empty() && IsInit(mru.front())) {
        open(folder + kShapesFile);
        open(folder + kExamplesFile);
    } else {
        for (const std::string& path : mru)
            open(path);
    }
    // Fewer than 2 means no object library joined the layouts, as with an empty list.
    if (bar.GetCount() < 2)
        bar.CreateObjectLibrary(folder + kShapesFile);
    if (!refused.empty() && !quiet) {
        std::string text = "These libraries could not be opened and were left out:";
        for (const std::string& path : refused)
            text += "\n" + path;
        if (tell)
            tell(text);
        else
            ui::ShowMessage(this, ProductInfo().recorderName, QString::fromStdString(text), QMessageBox::Warning);
    }
}

void CCatalogDlg::StoreLibraries(CRecorderSettings& settings) const
{
    const CVlrCatManager& bar = *manager_;
    CMruList list;
    // Library 1 first: added last.
    const int last = std::min(bar.GetCount() - 1, 10);
    for (int n = last; n >= 1; --n)
        list.Add(bar.GetLibraryPath(n));
    settings.CatalogueFilesMru.CopyFrom(list);
    if (bar.GetCount() >= 1)
        settings.LayoutCatalogueLoc = bar.GetLibraryPath(0);
}

} // namespace flickwell
