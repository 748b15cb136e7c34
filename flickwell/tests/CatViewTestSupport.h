// A library bar and item view for tests: dialogs answer Cancel, messages
// are kept, the clipboard and the drag loop are the test's own, and the
// bar shows a library file of numbered items with icons.
#pragma once

#include "CatManager.h"
#include "CatWnd.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace catviewtest {

using namespace controls;

class QuietCatalogue : public CCatalogue {
public:
    std::string answer;
    std::vector<std::string> messages;

protected:
    std::string AskOpenPath(bool) override { return answer; }
    std::string AskSavePath(bool) override { return answer; }
    std::string AskIconPath() override { return answer; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

class QuietBar : public CCatManager {
public:
    std::string answer;
    bool canEditIcon = false;
    int editedIcons = 0;
    bool CanEditIcon() const override { return canEditIcon; }
    bool EditItemIcon(CCatalogue* library, int index, int size) override
    {
        CCatalogueOb* item = library->GetItem(index);
        if (!item)
            return false;
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        item->SetIcon(icon);
        ++editedIcons;
        return true;
    }

protected:
    std::unique_ptr<CCatalogue> MakeLibrary() override
    {
        auto library = std::make_unique<QuietCatalogue>();
        library->answer = answer;
        return library;
    }
};

class TestView : public CCatWnd {
public:
    std::unique_ptr<QMimeData> clipboard;
    std::vector<std::string> errors;
    // Answers the drag loop; none drops nothing.
    std::function<Qt::DropAction(const QMimeData&)> onDrag;
    // The texts and states of the last menu shown.
    std::vector<std::string> menuTexts;
    std::vector<bool> menuEnabled;
    std::vector<bool> menuChecked;

protected:
    const QMimeData* ClipboardData() const override { return clipboard.get(); }
    void SetClipboardData(std::unique_ptr<QMimeData> data) override { clipboard = std::move(data); }
    void ShowTransferError(const std::string& message) override { errors.push_back(message); }
    Qt::DropAction RunDragLoop(std::unique_ptr<QMimeData> data) override
    {
        return onDrag ? onDrag(*data) : Qt::IgnoreAction;
    }
    void RunMenu(QMenu& menu, const QPoint&) override
    {
        menuTexts.clear();
        menuEnabled.clear();
        menuChecked.clear();
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            menuTexts.push_back(action->text().toStdString());
            menuEnabled.push_back(action->isEnabled());
            menuChecked.push_back(action->isChecked());
        }
    }
};

// An icon of one colour with a see-through corner.
inline QImage TestIcon(QColor colour, int size = 32)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(colour);
    QPainter p(&icon);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, size / 4, size / 4, Qt::transparent);
    return icon;
}

class CatViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.CreateView<TestView>();
        bar.resize(200, 420);
        bar.show();
        view = static_cast<TestView*>(bar.GetView());
        ASSERT_NE(view, nullptr);
    }

    // A saved library of `n` items "Item 0", "Item 1", … with icons and a
    // data block each, opened in the bar (it becomes the active library).
    void OpenLibrary(int n, const std::string& file = "lib.vlro")
    {
        CCatalogue library;
        for (int i = 0; i < n; ++i) {
            auto ob = std::make_unique<CCatalogueOb>();
            ob->SetName("Item " + std::to_string(i));
            ob->SetIcon(TestIcon(QColor::fromHsv(i * 40 % 360, 200, 220)));
            const std::string data = "shape " + std::to_string(i);
            ob->SetData("Vidlore Format", data.data(), uint32_t(data.size()));
            library.InsertItem(i, std::move(ob));
        }
        path = dir.filePath(QString::fromStdString(file)).toStdString();
        library.SetPath(path);
        ASSERT_EQ(library.Save(0), 0);
        ASSERT_TRUE(bar.OpenObjectLibrary(&path));
        ASSERT_EQ(view->GetLibrary(), bar.GetLibrary(bar.GetActive()));
    }
    CCatalogue& Library() { return *view->GetLibrary(); }
    std::string Names()
    {
        std::string s;
        for (int i = 0; i < Library().GetCount(); ++i)
            s += (i ? "," : "") + Library().GetItem(i)->GetName();
        return s;
    }
    // The names in the library's file, read afresh.
    std::string NamesOnDisk()
    {
        CCatalogue again;
        if (again.OpenObjectFile(path) != 0)
            return "unreadable: " + again.LastError();
        std::string s;
        for (int i = 0; i < again.GetCount(); ++i)
            s += (i ? "," : "") + again.GetItem(i)->GetName();
        return s;
    }
    // The centre of item i's part.
    QPoint At(int i, int part) { return view->GetItemRect(i, part).center(); }

    QTemporaryDir dir;
    std::string path;
    QuietBar bar;
    TestView* view = nullptr;
};

} // namespace catviewtest
