/*
 * Feeds synthetic input to the X server through XTest and checks what the screen library's key
 * mapping, state poller, hot keys, cursor picture and raw event reader make of it. Tests that
 * inject input take an InputLock first, since pointer and keyboard are shared by the whole
 * display. Results that arrive later are polled for with a limit instead of being expected at
 * once. The key mapping and cursor drawing tests need no display and work on plain values.
 */
#include "XTestSupport.h"
#include "CursorImage.h"
#include "HotKeys.h"
#include "InputState.h"
#include "RawInput.h"
#include "VirtualKeys.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// XTest works with keycodes, so the symbol is first mapped through the server's keyboard layout.
// The sync makes sure the server has handled the event before the next step looks at its effect.
void Key(const screen::Connection& c, KeySym sym, bool down)
{
    XTestFakeKeyEvent(c.Display(), XKeysymToKeycode(c.Display(), sym), down, CurrentTime);
    c.Sync();
}

void Tap(const screen::Connection& c, KeySym sym)
{
    Key(c, sym, true);
    Key(c, sym, false);
}

// Collects hot key ids in the order they fire. The mutex lets callbacks arrive on another thread
// while the test polls Count.
struct Recorder {
    std::mutex mutex;
    std::vector<int> ids;
    void Add(int id)
    {
        std::lock_guard lock(mutex);
        ids.push_back(id);
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return ids.size();
    }
};

} // namespace

TEST(VirtualKeysTest, MapsBothWays)
{
    struct Case { int vk; KeySym sym; };
    const Case cases[] = {{'A', XK_a}, {'Z', XK_z}, {'0', XK_0}, {'9', XK_9}, {0x70, XK_F1}, {0x7B, XK_F12},
                          {0x2C, XK_Print}, {0xA0, XK_Shift_L}, {0x1B, XK_Escape}, {0x60, XK_KP_0}};
    for (const Case& c : cases) {
        EXPECT_EQ(screen::KeysymForVirtualKey(c.vk), c.sym) << c.vk;
        EXPECT_EQ(screen::VirtualKeyForKeysym(c.sym), c.vk) << c.vk;
    }
    // Letters map back from either case: XK_Q gives the same code as XK_q, while the other
    // direction yields the lower-case symbol. Codes without a symbol give 0.
    EXPECT_EQ(screen::VirtualKeyForKeysym(XK_Q), 'Q');
    EXPECT_EQ(screen::KeysymForVirtualKey(0), 0u);
    EXPECT_EQ(screen::KeysymForVirtualKey(0xFF), 0u);
}

TEST(InputPollerTest, PointerAndKeysFollowSyntheticInput)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock;
    ::Display* d = conn->Display();
    screen::InputPoller poller(*conn);
    XTestFakeMotionEvent(d, conn->ScreenNumber(), 210, 310, CurrentTime);
    conn->Sync();
    auto p = poller.Pointer();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, 210);
    EXPECT_EQ(p->y, 310);

    screen::KeyboardState keys{};
    Key(*conn, XK_Shift_L, true);
    Key(*conn, XK_g, true);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    conn->Sync();
    ASSERT_TRUE(poller.Keyboard(keys));
    // A held left Shift must show both under its own code and under the side-neutral one.
    // Comparing with exactly 0x80 also requires the other bits to be clear.
    EXPECT_EQ(keys[0xA0], 0x80);
    EXPECT_EQ(keys[screen::kVkShift], 0x80);
    EXPECT_EQ(keys['G'], 0x80);
    EXPECT_EQ(keys[screen::kVkLButton], 0x80);
    EXPECT_EQ(keys[screen::kVkControl], 0);
    // Everything pressed is let go again, which checks the way back to 0 and leaves no key or
    // button held on the shared display.
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    Key(*conn, XK_g, false);
    Key(*conn, XK_Shift_L, false);
    ASSERT_TRUE(poller.Keyboard(keys));
    EXPECT_EQ(keys['G'], 0);
    EXPECT_EQ(keys[screen::kVkShift], 0);
    EXPECT_EQ(keys[screen::kVkLButton], 0);
}

TEST(HotKeysTest, SyntheticKeyFiresWithLocksAndModifiers)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock;
    // Declared before `keys`, so it is destroyed after it and the callback's reference stays valid
    // for as long as the hot keys exist.
    Recorder fired;
    auto keys = screen::HotKeys::Start([&](int id) { fired.Add(id); });
    ASSERT_TRUE(keys);
    ASSERT_TRUE(keys->Register(0, 0, 0x78));                        // F9
    ASSERT_TRUE(keys->Register(1, screen::kModControl | screen::kModShift, 'K'));

    Tap(*conn, XK_F9);
    ASSERT_TRUE(screentest::WaitUntil([&] { return fired.Count() == 1; }));

    // A wrong firing here would put an extra 1 into the list of ids compared at the end.
    Tap(*conn, XK_k); // without the modifiers: not ours
    Key(*conn, XK_Control_L, true);
    Key(*conn, XK_Shift_L, true);
    Tap(*conn, XK_k);
    Key(*conn, XK_Shift_L, false);
    Key(*conn, XK_Control_L, false);
    ASSERT_TRUE(screentest::WaitUntil([&] { return fired.Count() == 2; }));

    // X key grabs match the modifier state exactly, and Caps Lock is part of that state, so F9
    // with the lock on is a different combination to the server. The second tap turns the lock off
    // again.
    Tap(*conn, XK_Caps_Lock); // lock on: the grab still holds
    Tap(*conn, XK_F9);
    Tap(*conn, XK_Caps_Lock);
    ASSERT_TRUE(screentest::WaitUntil([&] { return fired.Count() == 3; }));
    // The list is read under the lock, which is released before `keys` is destroyed because it was
    // declared later.
    std::lock_guard lock(fired.mutex);
    EXPECT_EQ(fired.ids, (std::vector<int>{0, 1, 0}));
}

TEST(HotKeysTest, TakenCombinationFailsAndKeepsTheOldOne)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock;
    Recorder first, second;
    auto a = screen::HotKeys::Start([&](int id) { first.Add(id); });
    auto b = screen::HotKeys::Start([&](int id) { second.Add(id); });
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->Register(0, screen::kModAlt, 'J'));
    ASSERT_TRUE(b->Register(5, 0, 0x7A)); // F11
    // Both refusals must leave the earlier registrations alone. Id 5 still stands for F11
    // afterwards, as the tap below shows.
    EXPECT_FALSE(b->Register(5, screen::kModAlt, 'J')) << "another client holds Alt+J";
    EXPECT_FALSE(b->Register(6, 0, 0xE8)) << "no key symbol for this virtual key";

    Tap(*conn, XK_F11); // b's old combination still works
    ASSERT_TRUE(screentest::WaitUntil([&] { return second.Count() == 1; }));

    EXPECT_TRUE(a->Unregister(0));
    EXPECT_FALSE(a->Unregister(0));
    // Registering an id again replaces its combination. Of the two taps that follow, only Alt+J
    // may fire, taking the count from 1 to 2; an F11 still grabbed would take it to 3.
    EXPECT_TRUE(b->Register(5, screen::kModAlt, 'J')); // free now; F11 is released
    Tap(*conn, XK_F11);
    Key(*conn, XK_Alt_L, true);
    Tap(*conn, XK_j);
    Key(*conn, XK_Alt_L, false);
    ASSERT_TRUE(screentest::WaitUntil([&] { return second.Count() == 2; }));
    // The wait above ends as soon as the count is 2, so a surplus firing could still be on its
    // way. The pause gives it time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(second.Count(), 2u);
    EXPECT_EQ(first.Count(), 0u);
}

TEST(CursorTest, PictureOfTheCurrentCursor)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock;
    XTestFakeMotionEvent(conn->Display(), conn->ScreenNumber(), 17, 23, CurrentTime);
    conn->Sync();
    const auto cursor = screen::GetCursorImage(*conn);
    ASSERT_TRUE(cursor.has_value()) << "XFixes missing";
    EXPECT_EQ(cursor->x, 17);
    EXPECT_EQ(cursor->y, 23);
    ASSERT_FALSE(cursor->picture.Empty());
    EXPECT_EQ(cursor->picture.Bits(), 32);
    // The hot spot has to lie inside the picture, so its largest valid position is one less than
    // the width or height.
    EXPECT_GE(cursor->hotX, 0);
    EXPECT_LT(cursor->hotX, cursor->picture.Width());
    EXPECT_LT(cursor->hotY, cursor->picture.Height());
    // Byte 3 of each pixel is its alpha. A picture with zero alpha throughout would pass the size
    // checks but draw nothing.
    bool anyOpaque = false;
    for (int y = 0; y < cursor->picture.Height(); ++y)
        for (int x = 0; x < cursor->picture.Width(); ++x)
            anyOpaque |= cursor->picture.ViewRow(y)[x * 4 + 3] != 0;
    EXPECT_TRUE(anyOpaque);
}

TEST(CursorTest, DrawBlendsAtTheHotSpotAndClips)
{
    screen::CursorImage cursor;
    ASSERT_TRUE(cursor.picture.Create(2, 2, 32));
    // Pixels are blue, green, red, alpha, with the colour already multiplied by alpha. White at
    // alpha 128 is therefore stored as 128 in each channel, and blending adds it without scaling
    // it again.
    const uint8_t opaqueRed[4] = {0, 0, 255, 255}, halfWhite[4] = {128, 128, 128, 128}, clear[4] = {0, 0, 0, 0};
    std::copy_n(opaqueRed, 4, cursor.picture.ViewRow(0));
    std::copy_n(halfWhite, 4, cursor.picture.ViewRow(0) + 4);
    std::copy_n(clear, 4, cursor.picture.ViewRow(1));
    std::copy_n(clear, 4, cursor.picture.ViewRow(1) + 4);
    cursor.hotX = 1;
    cursor.hotY = 1;

    dib::Dib frame;
    ASSERT_TRUE(frame.Create(3, 3, 24));
    frame.Fill(0, 100, 200);
    screen::DrawCursor(frame, cursor, 1, 1); // picture's top-left lands on (0, 0)
    const uint8_t* top = frame.ViewRow(0);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[3], 128);                  // 128 + 0 * 127/255
    EXPECT_EQ(top[4], 128 + (100 * 127 + 127) / 255);
    EXPECT_EQ(top[5], 128 + (200 * 127 + 127) / 255);
    EXPECT_EQ(frame.ViewRow(1)[0], 0);       // transparent pixels leave the frame
    EXPECT_EQ(frame.ViewRow(1)[2], 200);

    // With the hot spot at (1, 1), the picture starts at (-1, -1), so only its clear bottom-right
    // pixel falls on the frame. The red at (0, 0) therefore survives both this call and the next,
    // which lies wholly outside.
    screen::DrawCursor(frame, cursor, 0, 0); // half outside: no crash, top-left blended
    screen::DrawCursor(frame, cursor, 50, -50);
    EXPECT_EQ(frame.ViewRow(0)[2], 255);
}

// Raw events keep every press however short, and each new press of a key
// that was let go counts again; a held key's repeats do not.
TEST(RawInputTest, ShortClicksAndRepeatedKeyPressesAreAllSeen)
{
    REQUIRE_DISPLAY(conn);
    screentest::InputLock inputLock;
    auto raw = screen::RawInput::Open();
    if (!raw)
        GTEST_SKIP() << "the display has no XInput 2";
    ::Display* d = conn->Display();
    std::vector<screen::InputEdge> edges;
    // Emptied first, so that the exact comparison at the end sees only the input made below.
    raw->Read(edges); // whatever came before
    edges.clear();

    // A click shorter than any poll, twice the same key, a wheel step.
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    Tap(*conn, XK_a);
    Tap(*conn, XK_a);
    XTestFakeButtonEvent(d, 4, True, CurrentTime);
    XTestFakeButtonEvent(d, 4, False, CurrentTime);
    conn->Sync();
    // Raw key edges carry the keycode, not the symbol, so the expected list is built from the same
    // mapping that Key uses.
    const int a = XKeysymToKeycode(d, XK_a);
    std::vector<std::pair<int, int>> got;
    // Events may come in over several reads. The loop stops at six edges or after 100 rounds,
    // about two seconds of sleeping, and a shortfall then shows in the comparison.
    for (int i = 0; i < 100 && got.size() < 6; ++i) {
        ASSERT_TRUE(raw->Read(edges));
        for (const auto& e : edges)
            got.emplace_back(int(e.kind), e.detail);
        edges.clear();
        if (got.size() < 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    using E = screen::InputEdge;
    // Two edges for the click and two for each tap of the key make six. The wheel step, sent as
    // button 4, is not expected among them.
    const std::vector<std::pair<int, int>> want = {{E::ButtonDown, 1}, {E::ButtonUp, 1}, {E::KeyDown, a},
                                                   {E::KeyUp, a},      {E::KeyDown, a},   {E::KeyUp, a}};
    EXPECT_EQ(got, want);
}
