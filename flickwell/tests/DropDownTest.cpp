// The drop-down popup, combo button and colour picker driven by the keys
// and the mouse as a person would, and what they report to their owner.
#include "ColourPicker.h"
#include "CoolCombo.h"
#include "CoolComboPopup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace controls;

namespace {

// Keeps every notification in order with its code and data. The tests declare it before the
// controls that hold its address, so it is destroyed after them. Its events pile up until cleared,
// and a test that looks for a code again must clear them first or an older one would match.
struct Recorder : CoolComboOwner {
    std::vector<std::pair<int, uint32_t>> events;
    intptr_t answer = 0;
    intptr_t OnCoolComboNotify(const NMCOOLCOMBO& nm) override
    {
        events.emplace_back(nm.code, nm.data);
        // Only the state query gets the prepared answer; every other notification gets 0.
        return nm.code == CCN_QUERYSTATE ? answer : 0;
    }
    bool Saw(int code, uint32_t data) const
    {
        return std::find(events.begin(), events.end(), std::make_pair(code, data)) != events.end();
    }
    bool Saw(int code) const
    {
        return std::any_of(events.begin(), events.end(), [code](const auto& e) { return e.first == code; });
    }
};

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // sendEvent delivers straight to the widget, whatever has the focus, and returns after the
    // handler has run, so results can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void Click(QWidget* w, const QPoint& at)
{
    const QPointF local(at), global(w->mapToGlobal(at));
    // The pointer arrives before it presses, as a real one does. The release names the left button
    // as the cause but lists no button as still held.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

CCoolComboPopup* Open(Recorder& owner, const CCoolComboPopup::Params& extra)
{
    // Not deleted by the tests: a popup deletes itself after closing, through a deferred delete.
    // Until those events are sent the pointer stays usable, even for a popup that has ended.
    auto* popup = new CCoolComboPopup;
    CCoolComboPopup::Params p = extra;
    p.owner = &owner;
    p.at = QPoint(10, 10);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(popup->CreatePopup(p));
    return popup;
}

} // namespace

TEST(DropDownPopup, ArrowKeysFollowTheGridRules)
{
    // Items count from 0, the text line is -2, extras start at 1000 and -1 means nothing is hot.
    // The two middle fields say whether the text line exists and how many extras there are.
    struct Case {
        int from, key;
        bool text;
        int extras;
        int to;
    };
    const int D = Qt::Key_Down, U = Qt::Key_Up, L = Qt::Key_Left, R = Qt::Key_Right;
    // 20 items in 8 columns: rows of 8, 8 and 4.
    const Case cases[] = {
        {19, R, true, 1, 1000}, {19, R, true, 0, -2}, {19, R, false, 0, 16}, {7, R, false, 0, 8},
        {-1, D, true, 1, 0},    {-2, D, true, 1, 0},  {12, D, true, 2, 1000}, {12, D, true, 0, -2},
        {3, D, false, 0, 11},   {1001, D, true, 2, -2}, {1001, D, false, 2, 0}, {1000, D, false, 2, 1001},
        {-2, U, true, 2, 1001}, {-2, U, true, 0, 16}, {1000, U, true, 1, 16}, {1001, U, true, 2, 1000},
        {3, U, true, 0, -2},    {3, U, false, 1, 1000}, {11, U, false, 0, 3}, {8, L, false, 0, 7},
        {0, L, true, 0, -2},    {0, L, false, 0, 19}, {-2, L, true, 1, 1000}, {1000, L, true, 1, 19},
        {1001, R, true, 2, -2}, {1000, R, true, 2, 1001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextHotItem(c.from, c.key, 20, 8, c.text, c.extras), c.to)
            << "from " << c.from << " key " << c.key << " text " << c.text << " extras " << c.extras;
}

TEST(DropDownPopup, KeysChooseAndReportThenTheDroppedPopupCloses)
{
    Recorder owner;
    CCoolComboPopup::Params p;
    p.items = 20;
    p.columns = 8;
    p.text = "Text";
    p.extras = {"One", "Two"};
    p.tearOff = true;
    CCoolComboPopup* popup = Open(owner, p);
    EXPECT_TRUE(owner.Saw(CCN_OPENED));
    // With 8 columns item 16 opens the third row, two cell heights below item 0.
    EXPECT_EQ(popup->ItemRect(16).top(), popup->ItemRect(0).top() + 2 * popup->CellSize().height());
    EXPECT_TRUE(popup->GridRect().contains(popup->ItemRect(19)));
    // 19 is the last item, so 20 has no place and gives an empty rectangle.
    EXPECT_TRUE(popup->ItemRect(20).isEmpty());
    EXPECT_TRUE(popup->TearOffRect().bottom() < popup->TextRect().top());
    EXPECT_TRUE(popup->TextRect().bottom() < popup->GridRect().top());
    EXPECT_TRUE(popup->GridRect().bottom() < popup->ExtrasRect().top());

    Key(popup, Qt::Key_Down);  // item 0
    Key(popup, Qt::Key_Right); // item 1
    EXPECT_TRUE(owner.Saw(CCN_HOVER, 1));
    // A QPointer turns null when its object is deleted, so the deletion can be seen without
    // touching the popup.
    QPointer<CCoolComboPopup> alive(popup);
    Key(popup, Qt::Key_Return);
    EXPECT_TRUE(owner.Saw(CCN_SELECT, 1));
    EXPECT_TRUE(owner.Saw(CCN_CLOSED));
    // No event loop runs here, so the deferred delete has to be sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // Escape cancels; the extra item chosen by the mouse reports its index.
    owner.events.clear();
    popup = Open(owner, p);
    Key(popup, Qt::Key_Escape);
    EXPECT_TRUE(owner.Saw(CCN_CANCEL));
    EXPECT_TRUE(owner.Saw(CCN_CLOSED));
    owner.events.clear();
    popup = Open(owner, p);
    // The owner is told 1, the index among the extras, and not the selection number kSelExtra + 1.
    Click(popup, popup->ItemRect(kSelExtra + 1).center());
    EXPECT_TRUE(owner.Saw(CCN_SELECTEXTRA, 1));
    Click(popup, popup->ItemRect(0).center()); // ended: nothing more
    EXPECT_FALSE(owner.Saw(CCN_SELECT));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DropDownPopup, SelectionIsCheckedAndAFloatingPopupStaysOpen)
{
    Recorder owner;
    struct Case {
        int given;
        bool text;
        int extras;
        int kept;
    };
    // A selection is kept only if its target exists: 1000 needs an extra, -2 needs the text line,
    // and 20 is past the last of 20 items. Otherwise it becomes -1. The value -3 is kept with
    // neither text nor extras.
    for (const Case c : {Case{1000, false, 1, 1000}, Case{1000, false, 0, -1}, Case{-2, false, 0, -1},
                         Case{-2, true, 0, -2}, Case{-3, false, 0, -3}, Case{20, false, 0, -1}, Case{19, false, 0, 19}}) {
        CCoolComboPopup::Params p;
        p.items = 20;
        p.selection = c.given;
        p.text = c.text ? "Text" : "";
        for (int i = 0; i < c.extras; ++i)
            p.extras << "Extra";
        CCoolComboPopup* popup = Open(owner, p);
        EXPECT_EQ(popup->GetCurSel(), c.kept) << c.given;
        popup->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Cleared because closing the popups above was reported too, and the check below expects no
    // CCN_CLOSED.
    owner.events.clear();
    CCoolComboPopup::Params p;
    p.items = 8;
    p.tearOff = true;
    p.title = "Widths";
    CCoolComboPopup* popup = Open(owner, p);
    popup->TearOff();
    EXPECT_TRUE(owner.Saw(CCN_TEAROFF));
    EXPECT_TRUE(popup->IsTornOff());
    EXPECT_EQ(popup->windowTitle(), "Widths");
    // Once torn off, Escape and a choice are still reported, but the window stays until it is
    // closed outright.
    Key(popup, Qt::Key_Escape);
    EXPECT_TRUE(owner.Saw(CCN_CANCEL));
    EXPECT_FALSE(owner.Saw(CCN_CLOSED));
    EXPECT_TRUE(popup->isVisible());
    Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Return);
    EXPECT_TRUE(owner.Saw(CCN_SELECT, 0));
    EXPECT_TRUE(popup->isVisible());
    popup->close();
    EXPECT_TRUE(owner.Saw(CCN_CLOSED));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CoolCombo, FaceClicksStepTheSelectionAndTheArrowToggles)
{
    Recorder owner;
    CCoolCombo combo;
    combo.SetOwner(&owner);
    combo.resize(30, 22);
    combo.show();
    EXPECT_EQ(combo.ArrowRect().width(), 9);

    struct Case {
        int from;
        bool text;
        int to;
    };
    // A click on the face steps to the next item. From 19, the last, it goes to the text line if
    // there is one and otherwise round to 0; from the text line it goes to 0. Values with no next
    // item, -1, -3 and an extra, stay as they are.
    for (const Case c : {Case{19, true, -2}, Case{19, false, 0}, Case{-2, true, 0}, Case{4, false, 5},
                         Case{-1, false, -1}, Case{-3, false, -3}, Case{1000, false, 1000}}) {
        combo.SetText(c.text ? "Text" : "");
        combo.SetCurSel(c.from);
        Click(&combo, combo.FaceRect().center());
        EXPECT_EQ(combo.GetCurSel(), c.to) << c.from;
    }
    // Space leaves an extra selected, just as the click on the face did.
    Key(&combo, Qt::Key_Space);
    EXPECT_EQ(combo.GetCurSel(), 1000);

    // The arrow opens the popup; pressing it again closes it on release.
    owner.events.clear();
    combo.SetCurSel(3);
    const QPoint arrow = combo.ArrowRect().center();
    Click(&combo, arrow);
    ASSERT_NE(combo.Popup(), nullptr);
    EXPECT_TRUE(owner.Saw(CCN_OPENED));
    // The popup opens with the combo's own selection.
    EXPECT_EQ(combo.Popup()->GetCurSel(), 3);
    Click(&combo, arrow);
    // Sent before Popup() is read, so that the closed popup has really been deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(combo.Popup(), nullptr);
    EXPECT_TRUE(owner.Saw(CCN_CLOSED));
    EXPECT_FALSE(combo.IsDropped());

    // By keyboard: F4 drops it down, the keys choose.
    Key(&combo, Qt::Key_F4);
    ASSERT_NE(combo.Popup(), nullptr);
    Key(combo.Popup(), Qt::Key_Right); // from nothing to item 0
    // The keys start from nothing although the selection is 3, so two steps to the right end on
    // item 1 and not on 5.
    Key(combo.Popup(), Qt::Key_Right);
    Key(combo.Popup(), Qt::Key_Return);
    EXPECT_EQ(combo.GetCurSel(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Disabled, it ignores the mouse entirely.
    combo.setEnabled(false);
    Click(&combo, arrow);
    EXPECT_EQ(combo.Popup(), nullptr);

    // The state query enables, disables or makes the value indeterminate.
    owner.answer = 2;
    combo.UpdateState(true);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.GetCurSel(), kSelIndeterminate);
    owner.answer = 0;
    combo.UpdateState(true);
    EXPECT_FALSE(combo.isEnabled());
}

TEST(ColourPicker, ReportsColoursNotIndicesAndShowsTheChosenOnePressed)
{
    Recorder owner;
    CColourPicker picker;
    picker.SetOwner(&owner);
    picker.resize(40, 22);
    picker.show();
    EXPECT_EQ(picker.Colours().size(), 40u);
    // The space at the end is part of the name and is compared with it.
    EXPECT_EQ(picker.Colours()[35].name, "Light green ");

    struct Case {
        COLORREF colour;
        int selection;
    };
    // No colour selects the text line, a colour in the table selects its index, here 16 for red,
    // and a colour missing from the table selects the extra item.
    for (const Case c : {Case{kNoColour, kSelText}, Case{RGB(255, 0, 0), 16}, Case{RGB(1, 2, 3), kSelExtra}}) {
        picker.SetColour(c.colour);
        picker.DropDown();
        ASSERT_NE(picker.ColourPopup(), nullptr);
        EXPECT_EQ(picker.ColourPopup()->GetCurSel(), c.selection) << c.colour;
        picker.CloseUp();
        // Removes the closed popup before the next round opens its own.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    picker.DropDown();
    CColourPickerPopup* popup = picker.ColourPopup();
    ASSERT_NE(popup, nullptr);
    const QPointF at(popup->ItemRect(13).center());
    // A move on its own first, so that the hover report is checked before any click.
    QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    EXPECT_TRUE(owner.Saw(CCN_HOVER, RGB(0, 0, 255)));
    Click(popup, popup->ItemRect(13).center());
    // Item 13 is blue, and the owner receives that colour as the data, not the number 13.
    EXPECT_TRUE(owner.Saw(CCN_SELECT, RGB(0, 0, 255)));
    EXPECT_EQ(picker.GetColour(), RGB(0, 0, 255));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    picker.DropDown();
    // Fetched again, since the earlier popup was deleted after its choice.
    popup = picker.ColourPopup();
    Click(popup, popup->TextRect().center());
    // Choosing the text line is a choice of its own: it has a separate code and sets the picker to
    // kNoColour.
    EXPECT_TRUE(owner.Saw(CCN_SELECTTEXT, kNoColour));
    EXPECT_EQ(picker.GetColour(), kNoColour);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
