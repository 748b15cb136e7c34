// The library bar: opening, activating and closing libraries, the backup
// that a failed save restores, pending layout libraries, locks, and the
// tabs' hit test and cut names.
#include "CatManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace controls;

namespace {

// Libraries whose dialogs the test answers: Cancel unless told otherwise.
class QuietCatalogue : public CCatalogue {
public:
    std::string answer;

protected:
    std::string AskOpenPath(bool) override { return answer; }
    std::string AskSavePath(bool) override { return answer; }
    std::string AskIconPath() override { return answer; }
    void ShowMessage(const std::string&) override {}
};

class QuietBar : public CCatManager {
public:
    std::string answer;

protected:
    std::unique_ptr<CCatalogue> MakeLibrary() override
    {
        auto library = std::make_unique<QuietCatalogue>();
        library->answer = answer;
        return library;
    }
};

class CatManagerFixture : public ::testing::Test {
protected:
    // A saved library file with one item of that name.
    std::string MakeFile(const std::string& file, const std::string& item)
    {
        CCatalogue library;
        auto ob = std::make_unique<CCatalogueOb>();
        ob->SetName(item);
        library.InsertItem(0, std::move(ob));
        library.SetPath(dir.filePath(QString::fromStdString(file)).toStdString());
        EXPECT_EQ(library.Save(0), 0);
        return library.GetPath();
    }
    std::string Names() const
    {
        std::string s;
        for (int i = 0; i < bar.GetCount(); ++i)
            s += (i ? "," : "") + bar.GetLibraryName(i);
        return s;
    }

    QTemporaryDir dir;
    QuietBar bar;
};

} // namespace

TEST_F(CatManagerFixture, OpeningReplacesUnsavedLibrariesAndReusesOpenFiles)
{
    const std::string layout = MakeFile("layouts.vlrl", "l");
    const std::string a = MakeFile("a.vlro", "x");
    const std::string b = MakeFile("b.vlro", "y");
    ASSERT_EQ(bar.GetCount(), 1);
    // The never-saved library of a new bar gives its place to the first file.
    ASSERT_TRUE(bar.OpenObjectLibrary(&layout));
    EXPECT_EQ(Names(), "layouts");
    ASSERT_TRUE(bar.OpenObjectLibrary(&a));
    ASSERT_TRUE(bar.NewObjectLibrary());
    EXPECT_EQ(Names(), "layouts,a,New Library");
    ASSERT_TRUE(bar.OpenObjectLibrary(&b));
    EXPECT_EQ(Names(), "layouts,a,b");
    EXPECT_EQ(bar.GetActive(), 2);
    // A file already open: that library is activated, nothing added.
    ASSERT_TRUE(bar.OpenObjectLibrary(&a));
    EXPECT_EQ(Names(), "layouts,a,b");
    EXPECT_EQ(bar.GetActive(), 1);
    // A failed open keeps everything and the active library.
    const std::string missing = dir.filePath("none.vlro").toStdString();
    EXPECT_FALSE(bar.OpenObjectLibrary(&missing));
    EXPECT_EQ(Names(), "layouts,a,b");
    EXPECT_EQ(bar.GetActive(), 1);

    // An unsaved new layout library stays at index 0 when a file opens.
    ASSERT_TRUE(bar.NewLayoutLibrary());
    EXPECT_EQ(Names(), "New Layout Library,layouts,a,b");
    EXPECT_TRUE(bar.IsPendingLayout());
    const std::string c = MakeFile("c.vlro", "z");
    ASSERT_TRUE(bar.OpenObjectLibrary(&c));
    EXPECT_EQ(Names(), "New Layout Library,layouts,a,b,c");
    // The first item's save failed: the old layout library comes back.
    bar.RevertPendingLibrary();
    EXPECT_EQ(Names(), "layouts,a,b,c");
    EXPECT_EQ(bar.GetActive(), 0);
}

TEST_F(CatManagerFixture, ClosingActivatesTheNeighbourAndTwoLibrariesStay)
{
    for (const char* f : {"l.vlrl", "a.vlro", "b.vlro", "c.vlro"}) {
        const std::string path = MakeFile(f, "i");
        ASSERT_TRUE(bar.OpenObjectLibrary(&path));
    }
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_TRUE(bar.CloseLibrary(3));
    EXPECT_EQ(bar.GetActive(), 2);
    EXPECT_TRUE(bar.CloseLibrary(1));
    EXPECT_EQ(Names(), "l,b");
    EXPECT_EQ(bar.GetActive(), 1);
    EXPECT_FALSE(bar.CloseLibrary(1));
    EXPECT_FALSE(bar.CloseLibrary(7));
}

TEST_F(CatManagerFixture, AFailedSaveRestoresTheBackupAndLocksRefuseEdits)
{
    const std::string l = MakeFile("l.vlrl", "i");
    const std::string a = MakeFile("a.vlro", "i");
    ASSERT_TRUE(bar.OpenObjectLibrary(&l));
    ASSERT_TRUE(bar.OpenObjectLibrary(&a));
    const uint8_t mark = 5;
    ASSERT_TRUE(bar.AddItemData(1, "Mark", &mark, 1));
    uint8_t back = 0;
    uint32_t size = 1;
    EXPECT_TRUE(bar.GetLibraryData(1, "Mark", &back, size));
    EXPECT_EQ(back, 5);

    // The file turns read-only behind the bar's back; Save As is cancelled.
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    const uint8_t other = 9;
    EXPECT_FALSE(bar.AddItemData(1, "Other", &other, 1));
    EXPECT_TRUE(bar.SaveFailed());
    size = 1;
    EXPECT_FALSE(bar.GetLibraryData(1, "Other", &back, size));
    EXPECT_TRUE(bar.GetLibraryData(1, "Mark", &back, size));
    ASSERT_EQ(::chmod(a.c_str(), 0644), 0);

    // Locks: a locked library refuses edits; all locked refuses New and
    // locks what opens.
    EXPECT_TRUE(bar.LockLibrary(1));
    EXPECT_TRUE(bar.IsReadOnly(1));
    EXPECT_FALSE(bar.AddItemData(1, "Other", &other, 1));
    EXPECT_TRUE(bar.UnlockLibrary(1));
    EXPECT_TRUE(bar.LockAll());
    EXPECT_FALSE(bar.LockAll());
    EXPECT_FALSE(bar.NewObjectLibrary());
    const std::string b = MakeFile("b.vlro", "i");
    ASSERT_TRUE(bar.OpenObjectLibrary(&b));
    EXPECT_TRUE(bar.IsLibraryLocked(2));
    EXPECT_FALSE(bar.UnlockLibrary(2));
    EXPECT_TRUE(bar.UnlockAll());
    EXPECT_FALSE(bar.IsLibraryLocked(2));
}

TEST_F(CatManagerFixture, TabsHitTestAroundTheViewAndCutLongNames)
{
    for (const char* f : {"l.vlrl", "a.vlro", "b.vlro"}) {
        const std::string path = MakeFile(f, "i");
        ASSERT_TRUE(bar.OpenObjectLibrary(&path));
    }
    bar.resize(200, 300);
    ASSERT_TRUE(bar.Activate(1));
    const int h = bar.TabHeight();
    EXPECT_EQ(bar.TabHitTest(QPoint(10, h / 2)), 0);
    EXPECT_EQ(bar.TabHitTest(QPoint(10, h + h / 2)), 1);
    EXPECT_EQ(bar.TabHitTest(QPoint(10, 2 * h + 5)), -1); // the view
    EXPECT_EQ(bar.TabHitTest(QPoint(10, 300 - h / 2)), 2);
    EXPECT_EQ(bar.TabHitTest(QPoint(250, 5)), -1);

    const std::string longName = MakeFile("A library with a very long name indeed.vlro", "i");
    ASSERT_TRUE(bar.OpenObjectLibrary(&longName));
    const QString cut = bar.TabText(3, 120);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    EXPECT_LE(QFontMetrics(bar.font()).horizontalAdvance(cut.chopped(3)), 80);
    EXPECT_EQ(bar.TabText(0, 120), "l");
}

TEST_F(CatManagerFixture, TabMenusOfferWhatCanRunNow)
{
    for (const char* f : {"l.vlrl", "a.vlro"}) {
        const std::string path = MakeFile(f, "i");
        ASSERT_TRUE(bar.OpenObjectLibrary(&path));
    }
    const auto state = [](QMenu& menu) {
        std::string s;
        for (QAction* a : menu.actions())
            s += a->isSeparator() ? std::string("|") : a->text().toStdString() + (a->isEnabled() ? "+" : "-") + " ";
        return s;
    };
    bar.SetHotTab(0);
    EXPECT_EQ(state(*bar.BuildTabMenu(0)), "&Activate+ |&New...- &Open...- ");
    bar.SetHotTab(1);
    // Two libraries: Close is disabled; the active tab cannot be activated.
    EXPECT_EQ(state(*bar.BuildTabMenu(1)), "&Activate- |&New...+ &Open...+ Clo&se- ");
    const std::string b = MakeFile("b.vlro", "i");
    ASSERT_TRUE(bar.OpenObjectLibrary(&b));
    bar.SetHotTab(1);
    std::unique_ptr<QMenu> menu = bar.BuildTabMenu(-1);
    EXPECT_EQ(state(*menu), "&Activate+ |&New...+ &Open...+ Clo&se+ ");
    menu->actions().last()->trigger(); // Close the hot tab
    EXPECT_EQ(Names(), "l,b");
    EXPECT_EQ(bar.HotTab(), -1);
    bar.LockAll();
    EXPECT_FALSE(bar.IsCommandEnabled(CCatManager::kNewLibrary));
}
