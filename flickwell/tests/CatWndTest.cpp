// The library item view: cells in the four view modes, hit tests and the
// insertion point, label lines, selection and scrolling, the in-place
// rename, the item menus, what each mode draws, and the colours that follow
// the system.
#include "CatViewTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <sys/stat.h>

using namespace catviewtest;

namespace {

class CatWndFixture : public CatViewFixture {
protected:
    // The view's client area made `width` pixels wide.
    void SetClientWidth(int width)
    {
        bar.resize(width + 2 * view->frameWidth(), bar.height());
        ASSERT_EQ(view->viewport()->width(), width);
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void Click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, at, button);
        Mouse(QEvent::MouseButtonRelease, at, button);
    }
    void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &e);
    }
    // Renames item i by two clicks on its label, typing `text` and a key.
    CCatEdit* StartRename(int i)
    {
        Click(At(i, CCatWnd::kPartLabel));
        Click(At(i, CCatWnd::kPartLabel));
        return view->IsRenaming() ? view->RenameEdit(view->GetViewMode() != CCatWnd::kModeNamesOnly) : nullptr;
    }
    // The view as it is drawn, with the focus it has.
    QImage Shot() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static bool Holds(const QImage& image, const std::function<bool(QColor)>& match)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (match(image.pixelColor(x, y)))
                    return true;
        return false;
    }
};

TEST_F(CatWndFixture, CellsColumnsMarginsAndScrollRangeFollowTheMode)
{
    OpenLibrary(7);
    struct Case {
        int mode, cellW, cellH, client;
        int columns, margin, rows;
    };
    const int th = view->TextHeight();
    const Case cases[] = {
        {0, 50, 70, 170, 3, 10, 3}, // 170 = 3 × 50 + 20
        {0, 50, 70, 40, 1, 0, 7},   // narrower than a cell: one column, no margin
        {1, 40, 40, 170, 4, 5, 2},
        {2, -1, th + 4, 170, 1, 0, 7},
        {3, -1, 70, 170, 1, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", client " + std::to_string(c.client));
        bar.Settings().cell[c.mode][0] = c.cellW;
        bar.Settings().cell[c.mode][1] = c.cellH;
        bar.resize(bar.width(), 40 + 7 * 70 + 40); // tall enough for no scroll bar
        view->SetViewMode(c.mode);
        SetClientWidth(c.client);
        EXPECT_EQ(view->Columns(), c.columns);
        EXPECT_EQ(view->LeftMargin(), c.margin);
        EXPECT_EQ(view->ScrollMax(), c.rows * c.cellH - 1);
        const int cellWidth = c.cellW < 0 ? c.client : c.cellW;
        EXPECT_EQ(view->GetItemRect(c.columns, CCatWnd::kPartCell), QRect(c.margin, c.cellH, cellWidth, c.cellH));
    }
}

TEST_F(CatWndFixture, IconBoxAndLabelSitInsideTheCellByMode)
{
    OpenLibrary(4);
    bar.Settings().cell[0][0] = 50;
    bar.Settings().cell[0][1] = 70;
    view->SetViewMode(0);
    SetClientWidth(170);
    const int th = view->TextHeight();
    const int label = 2 * th + 4;
    const int offset = std::max((70 - 38 - 2 - label) / 2, 0);
    // Item 1: the cell at x 60; the 38-pixel box centred at (60 + 110) / 2.
    EXPECT_EQ(view->GetItemRect(1, CCatWnd::kPartIcon), QRect(85 - 19, offset, 38, 38));
    EXPECT_EQ(view->GetItemRect(1, CCatWnd::kPartLabel), QRect(60, offset + 38 + 2, 50, label));

    view->SetViewMode(1);
    EXPECT_EQ(view->GetItemRect(0, CCatWnd::kPartIcon).top(), (40 - 38) / 2);

    // Names only: the label is the whole cell; no icon box can be hit.
    view->SetViewMode(2);
    const QRect cell = view->GetItemRect(2, CCatWnd::kPartCell);
    EXPECT_EQ(view->GetItemRect(2, CCatWnd::kPartLabel), QRect(0, cell.top(), 170, th + 4));
    const QPoint farRight(165, cell.center().y());
    EXPECT_EQ(view->HitTest(farRight, CCatWnd::kPartIcon), -1);
    Click(farRight);
    EXPECT_EQ(view->GetSelection(), 2); // the label spans the whole cell
    Click(QPoint(view->GetItemRect(1, CCatWnd::kPartIcon).center().x(), cell.top() - 1));
    EXPECT_EQ(view->GetSelection(), 1);

    // Icons and names: a cell's empty corner hits nothing.
    view->SetViewMode(0);
    Click(view->GetItemRect(0, CCatWnd::kPartCell).topLeft() + QPoint(1, 1));
    EXPECT_EQ(view->GetSelection(), -1);
    EXPECT_EQ(view->GetLastChosen(), 1);
}

TEST_F(CatWndFixture, InsertionPointsFollowTheGridAndStopAtTheEnd)
{
    OpenLibrary(7);
    bar.Settings().cell[0][0] = 50;
    bar.Settings().cell[0][1] = 70;
    view->SetViewMode(0);
    SetClientWidth(170);
    EXPECT_EQ(view->InsertIndexAt(QPoint(12, 5)), 0);        // left half of item 0
    EXPECT_EQ(view->InsertIndexAt(QPoint(40, 5)), 1);        // right half of item 0
    EXPECT_EQ(view->InsertIndexAt(QPoint(40, 75)), 4);       // right half of item 3
    EXPECT_EQ(view->InsertIndexAt(QPoint(100, 150)), 7);     // right of the last item
    EXPECT_EQ(view->InsertIndexAt(QPoint(160, 400)), 7);     // far below: the end
    view->SetViewMode(3);
    EXPECT_EQ(view->InsertIndexAt(QPoint(5, 34)), 0);
    EXPECT_EQ(view->InsertIndexAt(QPoint(5, 36)), 1);
}

TEST_F(CatWndFixture, LabelLinesBreakAtSpacesAndLineBreaksAndEndInDots)
{
    const QFontMetrics fm(view->ViewFont());
    const int width = 46; // a 50-pixel cell's label less 4
    const QString words = "Several words that never fit";
    int next = 0;
    const QString first = CCatWnd::BreakLabelLine(fm, words, 0, width, false, next);
    EXPECT_LE(fm.horizontalAdvance(first), width);
    ASSERT_GT(next, 0);
    EXPECT_EQ(words[next], QChar(' ')) << "the cut falls at a space, which begins the next line";
    EXPECT_TRUE(words.startsWith(first));
    int after = 0;
    const QString second = CCatWnd::BreakLabelLine(fm, words, next, width, true, after);
    EXPECT_TRUE(second.endsWith("...")) << second.toStdString();
    EXPECT_LE(fm.horizontalAdvance(second), width);

    // One long word is cut where the next character would not fit.
    const QString word = "Unbreakablewordwithoutspaces";
    const QString cut = CCatWnd::BreakLabelLine(fm, word, 0, width, false, next);
    EXPECT_LE(fm.horizontalAdvance(cut), width);
    EXPECT_GT(fm.horizontalAdvance(word.left(next + 1)), width);

    // CR LF starts a new line; a lone CR is no text at all.
    const QString twoLines = "Top\r\nBottom";
    EXPECT_EQ(CCatWnd::BreakLabelLine(fm, twoLines, 0, width, false, next), "Top");
    EXPECT_EQ(next, 5);
    EXPECT_EQ(CCatWnd::BreakLabelLine(fm, twoLines, next, width, true, next), "Bottom");
    EXPECT_EQ(CCatWnd::BreakLabelLine(fm, "\r", 0, width, false, next), "");
}

TEST_F(CatWndFixture, SelectingScrollsTheCellIntoViewAndRemembersTheLastChoice)
{
    OpenLibrary(12);
    view->SetViewMode(3);
    bar.resize(bar.width(), 200);
    const int height = view->viewport()->height();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    view->SelectItem(11);
    const QRect last = view->GetItemRect(11, CCatWnd::kPartCell);
    EXPECT_EQ(last.top() + last.height(), height);
    view->SelectItem(0);
    EXPECT_EQ(view->ScrollPos(), 0);
    EXPECT_EQ(view->GetPreviousSelection(), 11);
    view->SelectItem(99);
    EXPECT_EQ(view->GetSelection(), -1);
    EXPECT_EQ(view->GetLastChosen(), 0);
    bar.Activate(bar.GetActive()); // showing a library forgets the choice
    EXPECT_EQ(view->GetLastChosen(), -1);
}

TEST_F(CatWndFixture, RenameInPlaceCommitsOnEnterAndKeepsTheNameOnEscape)
{
    OpenLibrary(3);
    view->SetViewMode(0);
    // The first click selects, the second on the label opens the edit.
    Click(At(1, CCatWnd::kPartLabel));
    EXPECT_FALSE(view->IsRenaming());
    CCatEdit* edit = StartRename(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Id(), CCatWnd::kMultiLineEditId);
    EXPECT_EQ(edit->toPlainText(), "Item 1");
    EXPECT_EQ(edit->textCursor().selectedText(), "Item 1");
    EXPECT_EQ(edit->geometry(), view->GetItemRect(1, CCatWnd::kPartLabel));

    edit->setPlainText("  First line");
    edit->moveCursor(QTextCursor::End);
    Key(edit, Qt::Key_Return, Qt::ShiftModifier); // a line break of the name
    edit->insertPlainText("second  ");
    Key(edit, Qt::Key_Return);
    EXPECT_FALSE(view->IsRenaming());
    EXPECT_EQ(Library().GetItem(1)->GetName(), "First line\r\nsecond");
    EXPECT_EQ(NamesOnDisk(), "Item 0,First line\r\nsecond,Item 2");

    edit = StartRename(0);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText("Never kept");
    Key(edit, Qt::Key_Escape);
    EXPECT_FALSE(view->IsRenaming());
    EXPECT_EQ(Library().GetItem(0)->GetName(), "Item 0");

    // Names only: the single-line edit; an all-blank name becomes empty.
    view->SetViewMode(2);
    edit = StartRename(2);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Id(), CCatWnd::kSingleLineEditId);
    edit->setPlainText("   ");
    Key(edit, Qt::Key_Return, Qt::ShiftModifier); // no line breaks in one line
    EXPECT_TRUE(view->IsRenaming());
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(Library().GetItem(2)->GetName(), "");
    EXPECT_EQ(NamesOnDisk(), "Item 0,First line\r\nsecond,");

    // A click elsewhere ends the rename and keeps the new name.
    edit = StartRename(0);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText("Clicked away");
    Click(At(1, CCatWnd::kPartLabel));
    EXPECT_FALSE(view->IsRenaming());
    EXPECT_EQ(Library().GetItem(0)->GetName(), "Clicked away");
}

TEST_F(CatWndFixture, NoRenameInALockedOrReadOnlyLibraryAndAFailedSaveKeepsTheName)
{
    OpenLibrary(2);
    bar.LockLibrary(bar.GetActive());
    EXPECT_EQ(StartRename(0), nullptr);
    bar.UnlockLibrary(bar.GetActive());

    // The file turns read-only behind the library's back: the save fails,
    // "Save Library As" is cancelled, and the old name comes back.
    CCatEdit* edit = StartRename(0);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    edit->setPlainText("Lost");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(Library().GetItem(0)->GetName(), "Item 0");
    EXPECT_TRUE(bar.SaveFailed());
    EXPECT_EQ(NamesOnDisk(), "Item 0,Item 1");
}

TEST_F(CatWndFixture, ItemMenusOfferWhatCanRunNowAndTheModesShowWhichIsChosen)
{
    OpenLibrary(3);
    Click(At(0, CCatWnd::kPartIcon), Qt::RightButton);
    EXPECT_EQ(view->GetSelection(), 0);
    const auto state = [this](const std::string& text) {
        for (size_t i = 0; i < view->menuTexts.size(); ++i)
            if (view->menuTexts[i] == text)
                return std::string(view->menuEnabled[i] ? "on" : "off") + (view->menuChecked[i] ? "+" : "");
        return std::string("missing");
    };
    // Library 0 is the layout library: its item menu.
    ASSERT_EQ(bar.GetActive(), 0);
    EXPECT_EQ(state("&Open Layout"), "off"); // a derived view's command
    EXPECT_EQ(state("&Copy"), "on");
    EXPECT_EQ(state("&Paste"), "off"); // nothing on the clipboard
    EXPECT_EQ(state("Icons and &Names"), "on+");
    EXPECT_EQ(state("E&dit Icon..."), "off");

    bar.OnCommand(CCatWnd::kIconsOnly);
    EXPECT_EQ(view->GetViewMode(), 1);
    bar.OnCommand(CCatWnd::kCopyItem);
    ASSERT_TRUE(view->clipboard);
    bar.canEditIcon = true;
    OpenLibrary(3, "objects.vlro"); // an object library: the object item menu
    ASSERT_EQ(bar.GetActive(), 1);
    Click(At(1, CCatWnd::kPartIcon), Qt::RightButton);
    EXPECT_EQ(state("Icons &Only"), "on+");
    EXPECT_EQ(state("&Paste"), "on");
    EXPECT_EQ(state("E&dit Icon..."), "on");

    bar.LockLibrary(1);
    Click(At(1, CCatWnd::kPartIcon), Qt::RightButton);
    for (const char* text : {"&Paste", "Change &Icon...", "E&dit Icon..."})
        EXPECT_EQ(state(text), "off") << text;
    EXPECT_EQ(state("&Copy"), "on");
    EXPECT_FALSE(bar.IsCommandEnabled(CCatWnd::kRemoveItem));
    bar.UnlockLibrary(1);

    bar.OnCommand(CCatWnd::kEditIcon);
    EXPECT_EQ(bar.editedIcons, 1);
    CCatalogue again;
    ASSERT_EQ(again.OpenObjectFile(path), 0);
    EXPECT_EQ(again.GetItem(1)->CreateIcon().pixelColor(16, 16), QColor(Qt::red));
}

TEST_F(CatWndFixture, EachModeDrawsWhatItNames)
{
    OpenLibrary(2);
    const QColor icon = TestIcon(QColor::fromHsv(0, 200, 220)).pixelColor(20, 20);
    // Text is black; its smoothed edges are at least dark.
    const auto text = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
    const auto iconColour = [icon](QColor c) { return c == icon; };
    bar.Settings().text = RGB(0, 0, 0);
    bar.Settings().textCustom = 1;
    view->setFocus();
    struct Case {
        int mode;
        bool icon, text;
    };
    for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        view->SetViewMode(c.mode);
        const QImage shot = Shot();
        EXPECT_EQ(Holds(shot, iconColour), c.icon);
        EXPECT_EQ(Holds(shot, text), c.text);
        EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(255, 255, 128));
    }
}

TEST_F(CatWndFixture, SystemColoursReachOnlyTheColoursThatAreNotCustom)
{
    OpenLibrary(1);
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::WindowText, QColor(10, 20, 30));
    changed.setColor(QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    QApplication::processEvents();
    const COLORREF text = bar.Settings().text;
    const COLORREF background = bar.Settings().background;
    QApplication::setPalette(before);
    EXPECT_EQ(text, RGB(10, 20, 30));
    EXPECT_EQ(background, RGB(255, 255, 128));
}

} // namespace
