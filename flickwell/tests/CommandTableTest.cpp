/*
 * Checks which commands are enabled and which are checked, first in the rule alone and then in a
 * real main window. The first two tests fill a CommandContext, pass it to CommandRule and compare
 * the answer with a table; each check builds its own Situation, so no setting carries over to the
 * next. The last test triggers the window's actions and reads the settings back. Its steps build
 * on each other, since one window serves the whole run.
 */
#include "CommandIds.h"
#include "MainFrame.h"
#include "Registry.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

using namespace flickwell;

namespace {

// The order must match the letters in StateRow::states, because one index reads both: in "I--P-"
// index 3 is 'P', so the command is expected to work in kStates[3], Paused.
constexpr TakeState kStates[] = {TakeState::Idle, TakeState::Selecting, TakeState::Recording, TakeState::Paused,
                                 TakeState::Finishing};

// Where each command may be used: one letter per take state, in the order
// idle, selecting, recording, paused, finishing ("-" disabled).
struct StateRow {
    int id;
    // The test compares only with '-'; the letters are there for the reader. The string needs five
    // characters, one for each entry of kStates.
    const char* states;
};
constexpr const char* kAlways = "ISRPF";
constexpr const char* kNever = "-----";
constexpr const char* kTake = "--RP-";
// The rows hold for the default Situation. Delete is enabled because the output is a file, Inkpane
// because the annotation window exists, and the editor is disabled because none is reported
// present; the second test reverses each of these. A new command needs a row here, or the
// completeness check fails.
const StateRow kStateRows[] = {
    {ID_RECORD, "I--P-"}, {ID_PAUSE, "--R--"}, {ID_STOP, kTake}, {ID_DELETE, kTake},
    {ID_INPUT_SCREEN, "I----"}, {ID_INPUT_WINDOW, "I----"}, {ID_INPUT_REGION, "I----"}, {ID_INPUT_FIXED, "I----"},
    {ID_OUTPUT_FILE, "I----"}, {ID_OUTPUT_LIVE, "I----"}, {ID_SINGLE_FRAME, kAlways}, {ID_QUICK_CAPTURE, "I----"},
    {ID_VIEW_STANDARD, kAlways}, {ID_VIEW_COMPACT, kAlways}, {ID_VIEW_MINIMAL, kAlways}, {ID_VIEW_TOGGLE, kAlways},
    {ID_BAR_ANNOTATION, kAlways}, {ID_BAR_AUDIO, kAlways}, {ID_BAR_CURSOR, kAlways}, {ID_BAR_ZOOM, kAlways},
    {ID_INKPANE, kAlways}, {ID_ADD_TIMEDATE, kAlways}, {ID_ADD_CAPTION, kAlways}, {ID_ADD_WATERMARK, kAlways},
    {ID_HIGHLIGHT, kAlways}, {ID_AUTOHIGHLIGHT, kAlways}, {ID_RECORD_AUDIO, kAlways}, {ID_CURSOR_SOUNDS, kAlways},
    {ID_KEY_SOUNDS, kAlways}, {ID_HIDE_CURSOR, kAlways}, {ID_SHOW_CURSOR, kAlways}, {ID_HIGHLIGHT_CLICKS, kAlways},
    {ID_HIGHLIGHT_CURSOR, kAlways}, {ID_HIGHLIGHT_BOTH, kAlways}, {ID_AUTOPAN, kAlways}, {ID_AUTOZOOM, kAlways},
    {ID_ZOOM_OUT, kTake}, {ID_ZOOM_IN, kTake}, {ID_ZOOM_50, kTake}, {ID_ZOOM_75, kTake}, {ID_ZOOM_100, kTake},
    {ID_ZOOM_125, kTake}, {ID_ZOOM_150, kTake}, {ID_ZOOM_TO, kTake}, {ID_ZOOM_FULL, kTake}, {ID_ZOOM_WINDOW, kTake},
    {ID_ZOOM_REGION, kTake}, {ID_ZOOM_UNDO, kTake}, {ID_EFFECTS_SETTINGS, "I--P-"}, {ID_PREFERENCES, "I--P-"},
    {ID_PAGE_AVI, kAlways}, {ID_PAGE_FILE, kAlways}, {ID_PAGE_HOTKEYS, kAlways}, {ID_PAGE_LIVE, kAlways},
    {ID_PAGE_PROGRAM, kAlways}, {ID_PAGE_ANNOTATION, kAlways}, {ID_PAGE_AUDIO, kAlways}, {ID_PAGE_CURSOR, kAlways},
    {ID_PAGE_WATERMARK, kAlways}, {ID_PAGE_ZOOM, kAlways}, {ID_EDITOR, kNever}, {ID_QUICK_HELP, kAlways},
    {ID_HELP_CONTENTS, kAlways}, {ID_HELP_USING, kAlways}, {ID_SUPPORT, kAlways}, {ID_WEB_LINK, kAlways},
    {ID_APP_ABOUT, kAlways}, {ID_APP_EXIT, kAlways},
};

// A file-output recorder with default settings, nothing else going on.
struct Situation {
    CRecorderSettings st;
    // Its settings pointer leads to st beside it, so a copied Situation would still read the
    // settings of the one it was copied from.
    CommandContext ctx;
    Situation()
    {
        ctx.settings = &st;
        ctx.annotationWindow = true;
        // Fixes the input to the screen, value 0, so that the expected checks do not depend on the
        // default in the settings.
        st.VideoInput = 0;
    }
};

} // namespace

TEST(CommandTable, EveryCommandIsEnabledOnlyInItsTakeStates)
{
    std::set<int> covered;
    for (const StateRow& row : kStateRows) {
        covered.insert(row.id);
        for (size_t i = 0; i < std::size(kStates); ++i) {
            Situation s;
            s.ctx.state = kStates[i];
            // Any character but '-' expects true: for ID_PAUSE with "--R--" that is only i = 2,
            // Recording.
            EXPECT_EQ(CommandRule(row.id, s.ctx).enabled, row.states[i] != '-')
                << "command " << row.id << " in state " << i;
        }
    }
    for (int id : CommandIds())
        EXPECT_TRUE(covered.count(id)) << "command " << id << " has no row here";
}

TEST(CommandTable, SettingsDecideTheFurtherRulesAndTheChecks)
{
    struct Case {
        const char* what;
        int id;
        TakeState state;
        std::function<void(Situation&)> set;
        bool enabled, checked;
    };
    auto idle = TakeState::Idle, recording = TakeState::Recording;
    // A zoom preset's factor is the inverse of its percentage: 100 / 75 = 1.3333, so ID_ZOOM_75 is
    // checked at 1.3333 and not at 1.2333, though it stays enabled. Time-lapse with AviAutoConfig
    // off disables autozoom for file output, while the same settings with Output = 1 leave it
    // enabled. The two highlight commands exclude each other, but a frame shown while
    // AutoHighlightObject is set does not disable the automatic one.
    const Case cases[] = {
        {"file output deletes", ID_DELETE, recording, [](Situation&) {}, true, false},
        {"live output cannot delete", ID_DELETE, recording, [](Situation& s) { s.st.Output = 1; }, false, false},
        {"the input chosen is selected", ID_INPUT_WINDOW, idle, [](Situation& s) { s.st.VideoInput = 1; }, true, true},
        {"back from the fixed region", ID_INPUT_SCREEN, idle, [](Situation& s) { s.st.VideoInput = 3; }, true, false},
        {"live output has no inputs", ID_INPUT_REGION, idle, [](Situation& s) { s.st.Output = 1; }, false, false},
        {"live output kept from an earlier choice", ID_OUTPUT_LIVE, idle, [](Situation& s) { s.st.Output = 1; },
         true, true},
        {"sound needs file output", ID_RECORD_AUDIO, idle, [](Situation& s) { s.st.Output = 1; }, false, false},
        {"sound switch checked", ID_RECORD_AUDIO, recording, [](Situation& s) { s.st.RecordAudio = 1; }, true, true},
        {"highlight frame shown", ID_HIGHLIGHT, idle, [](Situation& s) { s.ctx.highlightShown = true; }, true, true},
        {"no highlight by hand while automatic", ID_HIGHLIGHT, idle,
         [](Situation& s) { s.st.AutoHighlightObject = 1; }, false, false},
        {"automatic highlight checked", ID_AUTOHIGHLIGHT, recording,
         [](Situation& s) { s.st.AutoHighlightObject = 1, s.ctx.highlightShown = true; }, true, true},
        {"no automatic highlight over a frame placed by hand", ID_AUTOHIGHLIGHT, idle,
         [](Situation& s) { s.ctx.highlightShown = true; }, false, false},
        {"autozoom off in time-lapse", ID_AUTOZOOM, idle,
         [](Situation& s) { s.st.AviTimeLapse = 1, s.st.AviAutoConfig = 0; }, false, false},
        {"autozoom in time-lapse of live output", ID_AUTOZOOM, idle,
         [](Situation& s) { s.st.AviTimeLapse = 1, s.st.AviAutoConfig = 0, s.st.Output = 1, s.st.AutoZoom = 1; },
         true, true},
        {"preset at its exact factor", ID_ZOOM_75, recording, [](Situation& s) { s.ctx.zoomFactor = 1.3333f; }, true,
         true},
        {"preset off after a step", ID_ZOOM_75, recording, [](Situation& s) { s.ctx.zoomFactor = 1.2333f; }, true,
         false},
        {"hidden cursor", ID_HIDE_CURSOR, idle, [](Situation& s) { s.st.VideoCaptureMouse = 0; }, true, true},
        {"shown cursor with a highlight", ID_SHOW_CURSOR, idle, [](Situation& s) { s.st.HighlightCursor = 1; }, true,
         false},
        {"cursor highlight selected", ID_HIGHLIGHT_CURSOR, idle, [](Situation& s) { s.st.HighlightCursor = 1; },
         true, true},
        {"tool bar shown", ID_BAR_AUDIO, idle, [](Situation& s) { s.ctx.barShown[CMainFrame::kAudioBar] = true; },
         true, true},
        {"view chosen", ID_VIEW_MINIMAL, idle, [](Situation& s) { s.st.UiView = 2; }, true, true},
        {"caption switch shows its bit", ID_ADD_CAPTION, idle, [](Situation& s) { s.st.SetPreference(kPrefCaption, true); },
         true, true},
        {"single frame checked", ID_SINGLE_FRAME, recording, [](Situation& s) { s.st.RecordOneFrame = 1; }, true, true},
        {"quick capture checked", ID_QUICK_CAPTURE, idle, [](Situation& s) { s.st.QuickCapture = 1; }, true, true},
        {"no exit under a dialog", ID_APP_EXIT, idle, [](Situation& s) { s.ctx.dialogOpen = true; }, false, false},
        {"editor beside the program", ID_EDITOR, idle, [](Situation& s) { s.ctx.editorPresent = true; }, true, false},
        {"Inkpane shown", ID_INKPANE, recording, [](Situation& s) { s.st.SetPreference(kPrefAnnotationWindow, true); },
         true, true},
        {"no Inkpane window to show", ID_INKPANE, idle, [](Situation& s) { s.ctx.annotationWindow = false; }, false,
         false},
    };
    for (const Case& c : cases) {
        Situation s;
        s.ctx.state = c.state;
        c.set(s);
        const CommandState got = CommandRule(c.id, s.ctx);
        EXPECT_EQ(got.enabled, c.enabled) << c.what;
        EXPECT_EQ(got.checked, c.checked) << c.what;
    }
}

TEST(CommandTable, TheInputModesAreReachableFromTheMenuAndTheRecordDropDown)
{
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/fw-commands-XXXXXX";
    const std::filesystem::path dir = mkdtemp(t);
    {
        // The inner block ends the window and the key before the directory under them is deleted.
        auto key = std::make_shared<registry::Key>(kProfileKey, dir);
        CMainFrame frame(key, "/opt/flickwell/", false);
        frame.Settings().VideoInput = 3; // a new install starts on the fixed region
        frame.UpdateCommandStates();

        auto* record = qobject_cast<QToolButton*>(frame.ToolBar(CMainFrame::kMainBar)->widgetForAction(frame.Action(ID_RECORD)));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->menu(), nullptr);
        // The list holds pointers, so contains() below proves that the drop-down shares the
        // frame's own actions and does not show copies with a state of their own.
        const QList<QAction*> dropDown = record->menu()->actions();
        // Each command comes with the VideoInput it must store. The screen appears twice: first to
        // leave the fixed region, value 3, and at the end to return from value 2.
        const std::pair<int, int> inputs[] = {
            {ID_INPUT_SCREEN, 0}, {ID_INPUT_WINDOW, 1}, {ID_INPUT_REGION, 2}, {ID_INPUT_SCREEN, 0}};
        for (auto [id, input] : inputs) {
            QAction* a = frame.Action(id);
            EXPECT_TRUE(dropDown.contains(a)) << id;
            // trigger() does nothing on a disabled action, so a disabled one is reported here
            // instead of as a wrong VideoInput below.
            ASSERT_TRUE(a->isEnabled()) << id;
            a->trigger();
            EXPECT_EQ(frame.Settings().VideoInput, input);
            EXPECT_TRUE(a->isChecked());
            EXPECT_FALSE(frame.Action(ID_INPUT_FIXED)->isChecked());
        }
    }
    std::filesystem::remove_all(dir);
}
