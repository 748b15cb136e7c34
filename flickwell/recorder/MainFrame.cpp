/*
 * Runs the recorder's main window from one command table: the table makes the actions, the actions
 * fill menus, tool bars and the tray menu, and one rule function decides from a snapshot of the
 * state what is enabled and checked. Commands change the settings record or call the take object,
 * then refresh the command states and the title. The take reports back through the On... methods.
 * The settings record is replaced as a whole when an option sheet is accepted, and busy_ keeps hot
 * keys and sheets out while a sheet or a screen selection is open.
 */
#include "MainFrame.h"

#include "AboutDlg.h"
#include "Art.h"
#include "CaptionOptionsDlg.h"
#include "CommandIds.h"
#include "AviProgressDlg.h"
#include "EnterCaptionDlg.h"
#include "HelpWindow.h"
#include "HotkeysDlg.h"
#include "MessageBoxes.h"
#include "OptionSheet.h"
#include "ProductInfo.h"
#include "QuickHelpDlg.h"
#include "Recorder.h"
#include "Registry.h"
#include "ScreenCompressorSpeed.h"
#include "Shell.h"
#include "ShellHelpers.h"
#include "StatusArea.h"
#include "TechSupportDlg.h"
#include "FixedRegionDlg.h"
#include "SelectRegion.h"
#include "SelectWindow.h"
#include "VideoFocusWnd.h"
#include "WaveIn.h"

#include "CatalogDlg.h"
#include "MyCatWnd.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace flickwell {

namespace {

using Ctx = CommandContext;
using Rule = bool (*)(const Ctx&);

// The take states a command may be enabled in.
enum StateMask : unsigned {
    // Each bit is 1 shifted by the state's enum value, the same shift CommandRule applies to the
    // current state. A new take state needs its bit here and in kAnyState, or commands meant for
    // every state are disabled in it.
    kIdle = 1u << int(TakeState::Idle),
    kSelecting = 1u << int(TakeState::Selecting),
    kRecording = 1u << int(TakeState::Recording),
    kPaused = 1u << int(TakeState::Paused),
    kFinishing = 1u << int(TakeState::Finishing),
    // Finishing is left out, so Stop, Delete and the zoom commands are disabled while a take is
    // being completed.
    kTake = kRecording | kPaused,
    kIdleOrPaused = kIdle | kPaused,
    kAnyState = kIdle | kSelecting | kRecording | kPaused | kFinishing,
};

// Check marks are set and cleared one by one. Radio marks are only ever set by
// UpdateCommandStates, and the exclusive action group clears the previous one.
enum class Mark { None, Check, Radio };

// One row of the command table. CommandRule calls `checked` without a null test whenever `mark` is
// not None, so a Check or Radio row must supply it; `enable` may be null.
struct Command {
    int id;
    const char* text;   // menu text; empty for tool-bar-only commands
    // CreateActions splits this at the first newline, so the part before it goes to the status bar
    // and the part after it to the tip.
    const char* prompt; // status-bar prompt "\n" tool tip
    unsigned states;    // StateMask: where it may be enabled
    Rule enable;        // a further condition; null for none
    Mark mark;
    Rule checked;       // for Check and Radio
};

const CRecorderSettings& St(const Ctx& c)
{
    // Dereferences without a test; CommandRule turns away a context with null settings before any
    // rule runs.
    return *c.settings;
}
bool FileOutput(const Ctx& c)
{
    return St(c).Output == 0;
}
template <int N>
bool Input(const Ctx& c)
{
    return St(c).VideoInput == N;
}
template <int N>
bool View(const Ctx& c)
{
    return St(c).UiView == N;
}
template <int Bar>
bool BarShown(const Ctx& c)
{
    return c.barShown[Bar];
}
template <int32_t Bit>
bool Pref(const Ctx& c)
{
    return St(c).Preference(Bit);
}
// The cursor modes: whether the mouse is drawn, then its two highlights.
template <int Mouse, int Cursor, int Clicks>
bool CursorMode(const Ctx& c)
{
    // The fields are compared as zero or non-zero, so a stored 2 counts like 1. With the mouse on,
    // highlight off and clicks on, only CursorMode<1, 0, 1> is true. With the mouse off the
    // highlight fields are ignored, so Hide Cursor stays the single match whatever they hold.
    const CRecorderSettings& st = St(c);
    if (Mouse == 0)
        return st.VideoCaptureMouse == 0;
    return st.VideoCaptureMouse != 0 && (st.HighlightCursor != 0) == (Cursor != 0) &&
           (st.HighlightClicks != 0) == (Clicks != 0);
}
bool AnnotationWindow(const Ctx& c)
{
    return c.annotationWindow;
}
// Checked at exactly the factor of the preset `Id`.
template <int Id>
bool ZoomIs(const Ctx& c);

// Order matters only for CommandIds, but each id should appear once, since FindCommand takes the
// first match and actions_ keeps one action for an id. A new row gets an action by itself, yet
// does nothing until CreateActions connects it. AutoZoom is disabled in just one case: file output
// with time-lapse on and automatic configuration off.
const Command kCommands[] = {
    // Capture
    {ID_RECORD, "&Record", "Record video from the screen\nRecord", kIdleOrPaused, nullptr, Mark::None, nullptr},
    {ID_PAUSE, "&Pause", "Pause screen video capture\nPause", kRecording, nullptr, Mark::None, nullptr},
    {ID_STOP, "&Stop", "Stop screen video capture\nStop", kTake, nullptr, Mark::None, nullptr},
    {ID_DELETE, "&Delete", "Delete current video capture\nDelete", kTake, FileOutput, Mark::None, nullptr},
    {ID_INPUT_SCREEN, "&Screen", "Capture entire desktop\nScreen", kIdle, FileOutput, Mark::Radio, Input<0>},
    {ID_INPUT_WINDOW, "&Window", "Capture a selected window\nWindow", kIdle, FileOutput, Mark::Radio, Input<1>},
    {ID_INPUT_REGION, "&Region", "Capture a selected region\nRegion", kIdle, FileOutput, Mark::Radio, Input<2>},
    {ID_INPUT_FIXED, "&Fixed Region...", "Capture a fixed size region\nFixed Region", kIdle, FileOutput, Mark::Radio,
     Input<3>},
    {ID_OUTPUT_FILE, "&File", "Output capture to a movie file\nFile", kIdle, nullptr, Mark::Radio, FileOutput},
    {ID_OUTPUT_LIVE, "&Live", "Output capture as a live video source\nLive", kIdle, nullptr, Mark::Radio,
     [](const Ctx& c) { return St(c).Output == 1; }},
    {ID_SINGLE_FRAME, "Single &Frame", "Toggle single frame capture mode\nSingle Frame", kAnyState, nullptr,
     Mark::Check, [](const Ctx& c) { return St(c).RecordOneFrame != 0; }},
    {ID_QUICK_CAPTURE, "&Quick Capture", "Increase the effective capture rate\nQuick Capture", kIdle, nullptr,
     Mark::Check, [](const Ctx& c) { return St(c).QuickCapture != 0; }},
    // View
    {ID_VIEW_STANDARD, "&Standard", "Standard large view\nStandard", kAnyState, nullptr, Mark::Radio, View<0>},
    {ID_VIEW_COMPACT, "&Compact", "Compact view\nCompact", kAnyState, nullptr, Mark::Radio, View<1>},
    {ID_VIEW_MINIMAL, "&Minimal", "Minimal view\nMinimal", kAnyState, nullptr, Mark::Radio, View<2>},
    {ID_VIEW_TOGGLE, "", "Toggle view options\nToggle View", kAnyState, nullptr, Mark::None, nullptr},
    {ID_BAR_ANNOTATION, "A&nnotation Toolbar", "Show/hide the Annotation toolbar\nAnnotation Toolbar", kAnyState,
     nullptr, Mark::Check, BarShown<CMainFrame::kAnnotationBar>},
    {ID_BAR_AUDIO, "&Audio Toolbar", "Show/hide the Audio toolbar\nAudio Toolbar", kAnyState, nullptr, Mark::Check,
     BarShown<CMainFrame::kAudioBar>},
    {ID_BAR_CURSOR, "&Cursor Toolbar", "Show/hide the Cursor effects toolbar\nCursor Toolbar", kAnyState, nullptr,
     Mark::Check, BarShown<CMainFrame::kCursorBar>},
    {ID_BAR_ZOOM, "&Zoom && Pan Toolbar", "Show/hide the zoom/pan toolbar\nZoom & Pan Toolbar", kAnyState, nullptr,
     Mark::Check, BarShown<CMainFrame::kZoomBar>},
    {ID_INKPANE, "Ink&pane", "Show/hide the Inkpane annotation tool\nInkpane", kAnyState, AnnotationWindow,
     Mark::Check, Pref<kPrefAnnotationWindow>},
    // Effects
    {ID_ADD_TIMEDATE, "Add &Time/Date", "Add time and date to the movie\nAdd Time/Date", kAnyState, nullptr,
     Mark::Check, Pref<kPrefTimeDate>},
    {ID_ADD_CAPTION, "Add &Caption", "Add a caption to the movie\nAdd Caption", kAnyState, nullptr, Mark::Check,
     Pref<kPrefCaption>},
    {ID_ADD_WATERMARK, "Add &Watermark", "Add a watermark to the movie\nAdd Watermark", kAnyState, nullptr,
     Mark::Check, [](const Ctx& c) { return St(c).Watermark.IncludeWatermark != 0; }},
    {ID_HIGHLIGHT, "&Highlight", "Highlight a desktop object\nHighlight", kAnyState,
     [](const Ctx& c) { return St(c).AutoHighlightObject == 0; }, Mark::Check,
     [](const Ctx& c) { return c.highlightShown; }},
    {ID_AUTOHIGHLIGHT, "&AutoHighlight", "Automatically highlight desktop objects\nAutoHighlight", kAnyState,
     [](const Ctx& c) { return St(c).AutoHighlightObject != 0 || !c.highlightShown; }, Mark::Check,
     [](const Ctx& c) { return St(c).AutoHighlightObject != 0; }},
    {ID_RECORD_AUDIO, "&Record Audio", "Record audio from the microphone\nRecord Audio", kAnyState, FileOutput,
     Mark::Check, [](const Ctx& c) { return St(c).RecordAudio != 0; }},
    {ID_CURSOR_SOUNDS, "&Cursor Sounds", "Add mouse click sound effects\nCursor Sounds", kAnyState, FileOutput,
     Mark::Check, [](const Ctx& c) { return St(c).RecordClickAudio != 0; }},
    {ID_KEY_SOUNDS, "&Keyboard Sounds", "Add keyboard sound effects\nKeyboard Sounds", kAnyState, FileOutput,
     Mark::Check, [](const Ctx& c) { return St(c).RecordKeyAudio != 0; }},
    {ID_HIDE_CURSOR, "&Hide Cursor", "Don't include the mouse in the capture\nHide Cursor", kAnyState, nullptr,
     Mark::Radio, CursorMode<0, 0, 0>},
    {ID_SHOW_CURSOR, "&Show Cursor", "Include the mouse in the capture\nShow Cursor", kAnyState, nullptr, Mark::Radio,
     CursorMode<1, 0, 0>},
    {ID_HIGHLIGHT_CLICKS, "Highlight &Clicks", "Highlight mouse clicks in the capture\nHighlight Clicks", kAnyState,
     nullptr, Mark::Radio, CursorMode<1, 0, 1>},
    {ID_HIGHLIGHT_CURSOR, "Highlight C&ursor", "Highlight the mouse in the capture\nHighlight Cursor", kAnyState,
     nullptr, Mark::Radio, CursorMode<1, 1, 0>},
    {ID_HIGHLIGHT_BOTH, "Highlight Cu&rsor && Clicks",
     "Highlight the mouse & clicks in the capture\nHighlight Cursor && Clicks", kAnyState, nullptr, Mark::Radio,
     CursorMode<1, 1, 1>},
    {ID_AUTOPAN, "Auto&Pan", "Automatically pan capture area\nAutoPan", kAnyState, nullptr, Mark::Check,
     [](const Ctx& c) { return St(c).AutoPan != 0; }},
    {ID_AUTOZOOM, "Auto&Zoom", "Apply zoom transition effect\nAutoZoom", kAnyState,
     [](const Ctx& c) { return St(c).Output == 1 || !(St(c).AviTimeLapse && !St(c).AviAutoConfig); }, Mark::Check,
     [](const Ctx& c) { return St(c).AutoZoom != 0; }},
    {ID_ZOOM_OUT, "Zoom &Out", "Zoom out capture area\nZoom Out", kTake, nullptr, Mark::None, nullptr},
    {ID_ZOOM_IN, "Zoom &In", "Zoom in capture area\nZoom In", kTake, nullptr, Mark::None, nullptr},
    {ID_ZOOM_50, "50%", "Zoom capture area to 50% of movie size\n50%", kTake, nullptr, Mark::Check, ZoomIs<ID_ZOOM_50>},
    {ID_ZOOM_75, "75%", "Zoom capture area to 75% of movie size\n75%", kTake, nullptr, Mark::Check, ZoomIs<ID_ZOOM_75>},
    {ID_ZOOM_100, "100%", "Zoom capture area to 100% of movie size\n100%", kTake, nullptr, Mark::Check, ZoomIs<ID_ZOOM_100>},
    {ID_ZOOM_125, "125%", "Zoom capture area to 125% of movie size\n125%", kTake, nullptr, Mark::Check, ZoomIs<ID_ZOOM_125>},
    {ID_ZOOM_150, "150%", "Zoom capture area to 150% of movie size\n150%", kTake, nullptr, Mark::Check, ZoomIs<ID_ZOOM_150>},
    {ID_ZOOM_TO, "", "Zoom capture area to preset\nZoom To", kTake, nullptr, Mark::None, nullptr},
    {ID_ZOOM_FULL, "&Full Screen", "Zoom capture area to full screen size\nFull Screen", kTake, nullptr, Mark::None,
     nullptr},
    {ID_ZOOM_WINDOW, "&Window", "Zoom to selected window\nWindow", kTake, nullptr, Mark::None, nullptr},
    {ID_ZOOM_REGION, "&Region", "Zoom to selected region\nRegion", kTake, nullptr, Mark::None, nullptr},
    {ID_ZOOM_UNDO, "Zoom &Undo", "Undo last zoom effect\nZoom Undo", kTake, nullptr, Mark::None, nullptr},
    {ID_EFFECTS_SETTINGS, "&Settings...", "View or change effects settings\nEffects", kIdleOrPaused, nullptr,
     Mark::None, nullptr},
    // Options: the page commands open their sheet in every state.
    {ID_PREFERENCES, "&Preferences...", "View or change program settings\nPreferences", kIdleOrPaused, nullptr,
     Mark::None, nullptr},
    {ID_PAGE_AVI, "A&VI", "View or change AVI file settings\nAVI", kAnyState, nullptr, Mark::None, nullptr},
    {ID_PAGE_FILE, "&File", "View or change file format/name settings\nFile", kAnyState, nullptr, Mark::None, nullptr},
    {ID_PAGE_HOTKEYS, "&Hotkeys", "View or change hotkey settings\nHotkeys", kAnyState, nullptr, Mark::None, nullptr},
    {ID_PAGE_LIVE, "&Live", "View or change live output settings\nLive", kAnyState, nullptr, Mark::None, nullptr},
    {ID_PAGE_PROGRAM, "&Program", "View or change general program settings\nProgram", kAnyState, nullptr, Mark::None,
     nullptr},
    {ID_PAGE_ANNOTATION, "A&nnotation", "View or change annotation effects settings\nAnnotation", kAnyState, nullptr,
     Mark::None, nullptr},
    {ID_PAGE_AUDIO, "&Audio", "View or change audio effects settings\nAudio", kAnyState, nullptr, Mark::None, nullptr},
    {ID_PAGE_CURSOR, "&Cursor", "View or change cursor effects settings\nCursor", kAnyState, nullptr, Mark::None,
     nullptr},
    {ID_PAGE_WATERMARK, "&Watermark", "View or change watermark settings\nWatermark", kAnyState, nullptr, Mark::None,
     nullptr},
    {ID_PAGE_ZOOM, "&Zoom && Pan", "View or change zoom/pan effects settings\nZoom & Pan", kAnyState, nullptr,
     Mark::None, nullptr},
    {ID_EDITOR, "", "Launch Production Tool\nProduction Tool", kAnyState, [](const Ctx& c) { return c.editorPresent; },
     Mark::None, nullptr},
    // Help and tray
    {ID_QUICK_HELP, "&Quick Help...", "Explains how to quickly use the program\nQuick Help", kAnyState, nullptr,
     Mark::None, nullptr},
    {ID_HELP_CONTENTS, "&Contents and Index", "Displays help topics and index\nContents and Index", kAnyState, nullptr,
     Mark::None, nullptr},
    {ID_HELP_USING, "&Using Help", "Displays how to use Windows Help\nUsing Help", kAnyState, nullptr, Mark::None,
     nullptr},
    {ID_SUPPORT, "&Support...", "Displays technical support information\nSupport", kAnyState, nullptr, Mark::None,
     nullptr},
    {ID_WEB_LINK, "", "Go to website for info and updates\nHelp on the Web", kAnyState, nullptr, Mark::None, nullptr},
    {ID_APP_ABOUT, "", "Display program info, version and copyright\nAbout", kAnyState, nullptr, Mark::None, nullptr},
    {ID_APP_EXIT, "&Exit", "Quit the application; prompts to save documents\nExit", kAnyState,
     [](const Ctx& c) { return !c.dialogOpen; }, Mark::None, nullptr},
};

// The zoom presets and their factors (capture size over movie size); Zoom To
// is the tool bar's 100 %. A preset is checked only at exactly its factor.
struct ZoomPreset {
    // A command id paired with the factor OnZoomCommand passes to the take.
    int id;
    float factor;
};
// A factor is 100 divided by the percentage: 50 % gives 2.0, 125 % gives 0.8, and 75 % and 150 %
// are cut to 1.3333 and 0.6666. The cut values still compare equal, because OnZoomCommand stores
// the very constant from this table in zoomFactor_.
constexpr ZoomPreset kZoomPresets[] = {{ID_ZOOM_50, 2.0f},  {ID_ZOOM_75, 1.3333f},  {ID_ZOOM_100, 1.0f},
                                       {ID_ZOOM_125, 0.8f}, {ID_ZOOM_150, 0.6666f}, {ID_ZOOM_TO, 1.0f}};

template <int Id>
bool ZoomIs(const Ctx& c)
{
    // Exact float comparison is intended: a step of 0.1 from 1.0 gives 1.1, and then none of the
    // presets is checked.
    for (const ZoomPreset& p : kZoomPresets)
        if (p.id == Id)
            return c.zoomFactor == p.factor;
    return false;
}

const Command* FindCommand(int id)
{
    // The iterator of a plain array is a pointer, so it can be returned as it is; an unknown id
    // gives null.
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : it;
}

// Tool-bar buttons per bar; 0 is a separator.
const std::vector<int> kBarButtons[CMainFrame::kBarCount] = {
    {ID_RECORD, ID_PAUSE, ID_STOP, ID_DELETE, 0, ID_VIEW_TOGGLE, ID_PREFERENCES, ID_EDITOR, ID_INKPANE, ID_HELP_CONTENTS},
    {ID_HIDE_CURSOR, ID_SHOW_CURSOR, ID_HIGHLIGHT_CLICKS, ID_HIGHLIGHT_CURSOR, ID_HIGHLIGHT_BOTH},
    {ID_RECORD_AUDIO, ID_CURSOR_SOUNDS, ID_KEY_SOUNDS},
    {ID_AUTOPAN, ID_AUTOZOOM, 0, ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_TO, ID_ZOOM_UNDO},
    {ID_ADD_TIMEDATE, ID_ADD_CAPTION, ID_ADD_WATERMARK, 0, ID_AUTOHIGHLIGHT, ID_HIGHLIGHT},
};

// Preference bit of each bar, indexed by the same bar number as kBarButtons and kBarNames, so the
// three tables must change together. The main bar has 0 because it cannot be switched off and has
// nothing to store.
const int32_t kBarBits[CMainFrame::kBarCount] = {0, kPrefCursorBar, kPrefAudioBar, kPrefZoomBar, kPrefAnnotationBar};
const char* const kBarNames[CMainFrame::kBarCount] = {"Main", "Cursor", "Audio", "Zoom & Pan", "Annotation"};
// The order the effect bars sit in below the main bar.
const CMainFrame::Bar kEffectBarOrder[] = {CMainFrame::kAnnotationBar, CMainFrame::kAudioBar, CMainFrame::kCursorBar,
                                           CMainFrame::kZoomBar};


bool RecorderExists(TakeState s)
{
    // Finishing counts here although Stop is no longer possible then: the frame must not close
    // until the take has reported its end.
    return s == TakeState::Recording || s == TakeState::Paused || s == TakeState::Finishing;
}

DesktopRect VirtualDesktop()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a 640 by 480 desktop at the origin stands in, so callers need no test for
    // an empty rectangle.
    if (!screen)
        return {0, 0, 640, 480};
    const QRect r = screen->virtualGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

QString WindowsText(QString text)
{
    // Message texts are written with carriage returns, which are reduced to plain newlines for
    // display. The text is taken by value because replace changes it in place.
    return text.replace("\r\n", "\n");
}

} // namespace

CommandState CommandRule(int id, const CommandContext& ctx)
{
    // An unknown id or missing settings gives the default state. Otherwise the take state is
    // tested first and the extra condition only if that passes: Delete during a recording passes
    // the state test, but FileOutput then disables it when Output is 1. The check mark is worked
    // out separately, so a disabled command can still show as checked.
    const Command* c = FindCommand(id);
    if (!c || !ctx.settings)
        return {};
    CommandState out;
    out.enabled = (c->states & (1u << int(ctx.state))) != 0 && (!c->enable || c->enable(ctx));
    out.checked = c->mark != Mark::None && c->checked(ctx);
    return out;
}

std::vector<int> CommandIds()
{
    // Gives the ids in table order.
    std::vector<int> ids;
    for (const Command& c : kCommands)
        ids.push_back(c.id);
    return ids;
}

CMainFrame::CMainFrame(std::shared_ptr<registry::Key> key, const std::string& programFolder, bool startedHidden,
                       QWidget* parent)
    : QMainWindow(parent), key_(std::move(key)), settings_(std::make_unique<CRecorderSettings>(programFolder)),
      take_(std::make_unique<CNoTakeControl>()), startedHidden_(startedHidden)
{
    setObjectName("CMainFrame");
    settings_->Load(*key_, VirtualDesktop());
    // Messages go through this function object. A recorder started hidden drops them, since a
    // modal box would hold up a program that nobody is watching.
    say_ = [this](const QString& text) {
        if (!startedHidden_)
            ui::ShowMessage(this, ProductInfo().recorderName, WindowsText(text), QMessageBox::Warning);
    };

    // A small fixed frame: caption, system menu, minimise box only.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // The preference is stored as "not topmost", so a clear bit means the window stays on top.
    if (!settings_->Preference(kPrefNotTopmost))
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowIcon(RecorderIcon(false));
    setWindowTitle(ProductInfo().recorderName);
    title_ = ProductInfo().recorderName;

    // The colour choosers of the option pages offer sixteen shades of green.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor(0, 16 * i, 0));

    statusArea_ = new CStatusArea(this);
    statusArea_->SetView(settings_->UiView);
    setCentralWidget(statusArea_);
    setFocusProxy(statusArea_);
    // StatusAreaHeight includes the extra height the area asks for, so a change there needs the
    // whole frame measured again.
    connect(statusArea_, &CStatusArea::HeightWanted, this, &CMainFrame::Relayout);
    // A widget of the status bar shows whenever no menu prompt does.
    prompt_ = new QLabel(this);
    statusBar()->addWidget(prompt_, 1);

    // Actions come first because the menus are filled with them, and menus come before tool bars
    // because some buttons open the same menus.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    statusBar()->setSizeGripEnabled(false);
    // Must be done before the first layout below, which places only the bars marked here.
    for (Bar b : kEffectBarOrder)
        barShown_[b] = settings_->Preference(kBarBits[b]);

    // A hidden start is not laid out at all. Only the minimal view needs ApplyView, which hides
    // the menu and status bars; for the other views the status area has its view already and
    // measuring is enough.
    if (!startedHidden_) {
        if (settings_->UiView == 2)
            ApplyView();
        else
            Relayout();
    }
    // Needs trayMenu_, which CreateMenus has made.
    CreateTray();

    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, &CMainFrame::OnTimer1);
    timer1_.start();
    // Set up but not started: UpdateTitle starts it for a paused take and stops it on each
    // refresh.
    timer2_.setInterval(300);
    connect(&timer2_, &QTimer::timeout, this, &CMainFrame::OnBlink);

    // Queued, so that the message box opens from the event loop and not inside the constructor.
    if (settings_->customCursorFailed)
        QMetaObject::invokeMethod(
            this, [this] { Say("Unable to initialize custom cursor.\r\nUsing default cursor."); },
            Qt::QueuedConnection);
    UpdateTitle(true);
}

CMainFrame::~CMainFrame()
{
    // Hot keys are given back only where a code is stored, the same test SetHotKeys uses to
    // register them. The hot key object is not owned by the frame and must still be alive here.
    timer1_.stop();
    timer2_.stop();
    if (hotKeys_)
        for (int id = 0; id < 4; ++id)
            if ((*settings_).*kHotKeySettings[id].field)
                hotKeys_->Unregister(id);
}

// ---- creation ----

void CMainFrame::CreateActions()
{
    // The actions are made from the table alone, so menu text, tip, icon and checkability have one
    // source.
    for (const auto& c : kCommands) {
        const QString prompt = QString::fromUtf8(c.prompt);
        // "Pause screen video capture\nPause" gives the status text "Pause screen video capture"
        // and the tip "Pause".
        const QString statusText = prompt.section('\n', 0, 0);
        const QString tip = prompt.section('\n', 1);
        // A row without menu text takes its tip as the name; ExtendMenus later replaces it for
        // three such rows.
        auto* a = new QAction(*c.text ? QString::fromUtf8(c.text) : tip, this);
        a->setStatusTip(statusText);
        // A tip does not treat the ampersand as a mnemonic, so the doubled form of a menu text is
        // reduced to one.
        a->setToolTip(QString(tip).replace("&&", "&"));
        a->setIcon(CommandIcon(c.id));
        a->setIconVisibleInMenu(false);
        a->setCheckable(c.mark != Mark::None);
        actions_[c.id] = a;
    }
    // Each set of choices is one exclusive group: checking one clears the rest.
    for (auto ids : {std::initializer_list<int>{ID_VIEW_STANDARD, ID_VIEW_COMPACT, ID_VIEW_MINIMAL},
                     {ID_INPUT_SCREEN, ID_INPUT_WINDOW, ID_INPUT_REGION, ID_INPUT_FIXED},
                     {ID_OUTPUT_FILE, ID_OUTPUT_LIVE},
                     {ID_HIDE_CURSOR, ID_SHOW_CURSOR, ID_HIGHLIGHT_CLICKS, ID_HIGHLIGHT_CURSOR, ID_HIGHLIGHT_BOTH}}) {
        // An action group is exclusive by default. Its members must be checkable, which the Radio
        // rows have been made above.
        auto* group = new QActionGroup(this);
        for (int id : ids)
            group->addAction(actions_[id]);
    }

    // All commands hang on triggered, which setChecked does not emit. That lets
    // UpdateCommandStates set check marks freely without running the commands.
    connect(actions_[ID_RECORD], &QAction::triggered, this, &CMainFrame::OnRecord);
    connect(actions_[ID_PAUSE], &QAction::triggered, this, &CMainFrame::OnPause);
    connect(actions_[ID_STOP], &QAction::triggered, this, &CMainFrame::OnStop);
    connect(actions_[ID_DELETE], &QAction::triggered, this, &CMainFrame::OnDelete);
    connect(actions_[ID_VIEW_STANDARD], &QAction::triggered, this, [this] { SetView(0); });
    connect(actions_[ID_VIEW_COMPACT], &QAction::triggered, this, [this] { SetView(1); });
    connect(actions_[ID_VIEW_MINIMAL], &QAction::triggered, this, [this] { SetView(2); });
    connect(actions_[ID_VIEW_TOGGLE], &QAction::triggered, this, &CMainFrame::OnToggleView);
    // The wanted state is worked out from barShown_ at the moment of the click and not from the
    // action's own check mark, which Qt has already turned over by then.
    const std::pair<int, Bar> barCommands[] = {
        {ID_BAR_ANNOTATION, kAnnotationBar}, {ID_BAR_AUDIO, kAudioBar}, {ID_BAR_CURSOR, kCursorBar}, {ID_BAR_ZOOM, kZoomBar}};
    for (auto [id, bar] : barCommands)
        connect(actions_[id], &QAction::triggered, this, [this, bar = bar] { ShowToolBar(bar, !barShown_[bar]); });
    connect(actions_[ID_INKPANE], &QAction::triggered, this, &CMainFrame::OnInkpane);
    connect(actions_[ID_HELP_CONTENTS], &QAction::triggered, this, [this] { ShowHelp(this); });
    // With the application context F1 also works from other windows of the program. The action is
    // added to the frame itself so that the shortcut does not hang on the menu bar, which the
    // minimal view hides.
    actions_[ID_HELP_CONTENTS]->setShortcut(QKeySequence(Qt::Key_F1));
    actions_[ID_HELP_CONTENTS]->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actions_[ID_HELP_CONTENTS]);
    connect(actions_[ID_WEB_LINK], &QAction::triggered, this, [this] {
        if (!OpenAddress(ProductInfo().webLinkAddress))
            // The desktop gives no error number to show.
            Say("Unable to launch browser.\r\nNo web browser is set up to open " + ProductInfo().webLinkAddress);
    });
    // Exit takes the same way as the close box, so closeEvent can refuse it while a take exists.
    connect(actions_[ID_APP_EXIT], &QAction::triggered, this, &QWidget::close);
    connect(actions_[ID_INPUT_FIXED], &QAction::triggered, this, &CMainFrame::OnFixedRegion);
    // Going back to file output needs no device check, unlike OnOutputLive.
    connect(actions_[ID_OUTPUT_FILE], &QAction::triggered, this, [this] {
        settings_->Output = 0;
        UpdateCommandStates();
    });
    connect(actions_[ID_OUTPUT_LIVE], &QAction::triggered, this, &CMainFrame::OnOutputLive);
    connect(actions_[ID_HIGHLIGHT], &QAction::triggered, this, &CMainFrame::OnHighlight);
    connect(actions_[ID_AUTOHIGHLIGHT], &QAction::triggered, this, &CMainFrame::OnAutoHighlight);
    connect(actions_[ID_ZOOM_WINDOW], &QAction::triggered, this, [this] { OnZoomSelect(1); });
    connect(actions_[ID_ZOOM_REGION], &QAction::triggered, this, [this] { OnZoomSelect(2); });
    for (int id : {ID_RECORD_AUDIO, ID_CURSOR_SOUNDS, ID_KEY_SOUNDS, ID_AUTOPAN, ID_AUTOZOOM, ID_HIDE_CURSOR,
                   ID_SHOW_CURSOR, ID_HIGHLIGHT_CLICKS, ID_HIGHLIGHT_CURSOR, ID_HIGHLIGHT_BOTH, ID_ADD_TIMEDATE,
                   ID_ADD_CAPTION, ID_ADD_WATERMARK})
        connect(actions_[id], &QAction::triggered, this, [this, id] { OnEffectsSwitch(id); });
    for (int id : {ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_50, ID_ZOOM_75, ID_ZOOM_100, ID_ZOOM_125, ID_ZOOM_150, ID_ZOOM_TO,
                   ID_ZOOM_FULL, ID_ZOOM_UNDO})
        connect(actions_[id], &QAction::triggered, this, [this, id] { OnZoomCommand(id); });
    // Fixed Region is not in this list because it has a dialog, and OnFixedRegion stores input 3
    // only when that is accepted.
    const std::pair<int, int> inputs[] = {{ID_INPUT_SCREEN, 0}, {ID_INPUT_WINDOW, 1}, {ID_INPUT_REGION, 2}};
    for (auto [id, input] : inputs)
        connect(actions_[id], &QAction::triggered, this, [this, input = input] { OnInput(input); });
    connect(actions_[ID_SINGLE_FRAME], &QAction::triggered, this, &CMainFrame::OnSingleFrame);
    connect(actions_[ID_QUICK_CAPTURE], &QAction::triggered, this, &CMainFrame::OnQuickCapture);
    // The option pages: the sheet and the tab each opens.
    struct PageCommand {
        // Ties a command to a sheet and a tab. The tab numbers count the pages in the order
        // COptionSheet adds them, so moving a page there means changing them here.
        int id;
        COptionSheet::Kind sheet;
        int tab;
    };
    // The two general commands open the first tab of their sheet, the same one as the command of
    // that first page.
    const PageCommand pages[] = {
        {ID_EFFECTS_SETTINGS, COptionSheet::kEffectsSettings, 0}, {ID_PAGE_ANNOTATION, COptionSheet::kEffectsSettings, 0},
        {ID_PAGE_AUDIO, COptionSheet::kEffectsSettings, 1},       {ID_PAGE_CURSOR, COptionSheet::kEffectsSettings, 2},
        {ID_PAGE_WATERMARK, COptionSheet::kEffectsSettings, 3},   {ID_PAGE_ZOOM, COptionSheet::kEffectsSettings, 4},
        {ID_PREFERENCES, COptionSheet::kPreferences, 0},          {ID_PAGE_AVI, COptionSheet::kPreferences, 0},
        {ID_PAGE_FILE, COptionSheet::kPreferences, 1},            {ID_PAGE_HOTKEYS, COptionSheet::kPreferences, 2},
        {ID_PAGE_LIVE, COptionSheet::kPreferences, 3},            {ID_PAGE_PROGRAM, COptionSheet::kPreferences, 4},
    };
    for (const PageCommand& pc : pages)
        connect(actions_[pc.id], &QAction::triggered, this, [this, pc] { RunSheet(pc.sheet, pc.tab); });
    // The dialog is built at each click, so it gets the capture key as set at that time.
    connect(actions_[ID_QUICK_HELP], &QAction::triggered, this, [this] {
        CQuickHelpDlg dialog(settings_->CaptureKey, this);
        dialog.exec();
    });
    connect(actions_[ID_HELP_USING], &QAction::triggered, this, [this] { ShowHelp(this, "Using Help"); });
    connect(actions_[ID_SUPPORT], &QAction::triggered, this, &CMainFrame::OnSupport);
    connect(actions_[ID_APP_ABOUT], &QAction::triggered, this, [this] {
        CAboutDlg dialog(this);
        dialog.exec();
    });
    connect(actions_[ID_EDITOR], &QAction::triggered, this, &CMainFrame::OnEditor);
    // Gives the new actions their first enabled and checked states.
    UpdateCommandStates();
}

// Builds a menu owned by the frame from command ids, with 0 for a separator. The lookup uses at,
// so an id without a table row throws here and does not add a null action.
QMenu* CMainFrame::PopupMenu(const QString& title, std::initializer_list<int> ids)
{
    auto* m = new QMenu(title, this);
    for (int id : ids) {
        if (id == 0)
            m->addSeparator();
        else
            m->addAction(actions_.at(id));
    }
    return m;
}

void CMainFrame::CreateMenus()
{
    QMenu* capture = PopupMenu("&Capture", {ID_RECORD, ID_PAUSE, ID_STOP, ID_DELETE, 0, ID_INPUT_SCREEN,
                                            ID_INPUT_WINDOW, ID_INPUT_REGION, ID_INPUT_FIXED, 0, ID_OUTPUT_FILE,
                                            ID_OUTPUT_LIVE, 0, ID_SINGLE_FRAME, ID_QUICK_CAPTURE});
    QMenu* view = PopupMenu("&View", {ID_VIEW_STANDARD, ID_VIEW_COMPACT, ID_VIEW_MINIMAL, 0, ID_BAR_ANNOTATION,
                                      ID_BAR_AUDIO, ID_BAR_CURSOR, ID_BAR_ZOOM, 0, ID_INKPANE});
    // Built by hand because it holds submenus, which PopupMenu does not make.
    QMenu* effects = new QMenu("&Effects", this);
    QMenu* annotation = effects->addMenu("&Annotation");
    // The casts to void give both branches of the conditional the same type; adding an action and
    // adding a separator return different ones.
    for (int id : std::initializer_list<int>{ID_ADD_TIMEDATE, ID_ADD_CAPTION, ID_ADD_WATERMARK, 0, ID_HIGHLIGHT, ID_AUTOHIGHLIGHT})
        id ? (void)annotation->addAction(actions_[id]) : (void)annotation->addSeparator();
    QMenu* audio = effects->addMenu("A&udio");
    for (int id : {ID_RECORD_AUDIO, ID_CURSOR_SOUNDS, ID_KEY_SOUNDS})
        audio->addAction(actions_[id]);
    QMenu* cursor = effects->addMenu("&Cursor");
    for (int id : {ID_HIDE_CURSOR, ID_SHOW_CURSOR, ID_HIGHLIGHT_CLICKS, ID_HIGHLIGHT_CURSOR, ID_HIGHLIGHT_BOTH})
        cursor->addAction(actions_[id]);
    QMenu* zoom = effects->addMenu("&Zoom && Pan");
    for (int id : std::initializer_list<int>{ID_AUTOPAN, ID_AUTOZOOM, 0, ID_ZOOM_OUT, ID_ZOOM_IN, 0, ID_ZOOM_50, ID_ZOOM_75, ID_ZOOM_100,
                   ID_ZOOM_125, ID_ZOOM_150, ID_ZOOM_FULL, 0, ID_ZOOM_WINDOW, ID_ZOOM_REGION, 0, ID_ZOOM_UNDO})
        id ? (void)zoom->addAction(actions_[id]) : (void)zoom->addSeparator();
    effects->addSeparator();
    effects->addAction(actions_[ID_EFFECTS_SETTINGS]);
    QMenu* options = PopupMenu("&Options", {ID_PREFERENCES, 0, ID_PAGE_AVI, ID_PAGE_FILE, ID_PAGE_HOTKEYS,
                                            ID_PAGE_LIVE, ID_PAGE_PROGRAM, 0, ID_PAGE_ANNOTATION, ID_PAGE_AUDIO,
                                            ID_PAGE_CURSOR, ID_PAGE_WATERMARK, ID_PAGE_ZOOM});
    // Ends in a separator because ExtendMenus appends two more entries below it.
    QMenu* help = PopupMenu("&Help", {ID_QUICK_HELP, ID_HELP_CONTENTS, ID_HELP_USING, 0, ID_SUPPORT, 0});
    // The positions are relied on elsewhere: ExtendMenus reaches the Options menu as 3 and the
    // Help menu as 4.
    menus_[0] = capture, menus_[1] = view, menus_[2] = effects, menus_[3] = options, menus_[4] = help;
    for (QMenu* m : menus_) {
        menuBar()->addMenu(m);
        // The one-second timer could leave a menu up to a second out of date, so the states are
        // worked out again as each menu opens.
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }

    // The drop-down menus of the tool bars and the tray menu.
    inputMenu_ = PopupMenu("Input", {ID_INPUT_SCREEN, ID_INPUT_WINDOW, ID_INPUT_REGION, ID_INPUT_FIXED, 0,
                                     ID_OUTPUT_FILE, ID_OUTPUT_LIVE});
    viewMenu_ = PopupMenu("View", {ID_VIEW_STANDARD, ID_VIEW_COMPACT, ID_VIEW_MINIMAL, 0, ID_BAR_ANNOTATION,
                                   ID_BAR_AUDIO, ID_BAR_CURSOR, ID_BAR_ZOOM, 0, ID_INKPANE});
    zoomMenu_ = PopupMenu("Zoom", {ID_ZOOM_50, ID_ZOOM_75, ID_ZOOM_100, ID_ZOOM_125, ID_ZOOM_150, 0, ID_ZOOM_FULL, 0,
                                   ID_ZOOM_WINDOW, ID_ZOOM_REGION});
    optionsMenu_ = PopupMenu("Options", {ID_PAGE_AVI, ID_PAGE_FILE, ID_PAGE_HOTKEYS, ID_PAGE_LIVE, ID_PAGE_PROGRAM, 0,
                                         ID_PAGE_ANNOTATION, ID_PAGE_AUDIO, ID_PAGE_CURSOR, ID_PAGE_WATERMARK,
                                         ID_PAGE_ZOOM});
    // The ending is added by hand below, after the two submenus.
    trayMenu_ = PopupMenu(QString(), {ID_RECORD, ID_PAUSE, ID_STOP, ID_DELETE, 0});
    // The Effects menu is the same object as in the menu bar, so a change to it shows in both
    // places. The Options submenu is the short one without the Preferences entry.
    trayMenu_->addMenu(effects)->setText("&Effects");
    trayMenu_->addMenu(optionsMenu_)->setText("&Options");
    trayMenu_->addSeparator();
    trayMenu_->addAction(actions_[ID_APP_EXIT]);
    for (QMenu* m : {inputMenu_, viewMenu_, zoomMenu_, optionsMenu_, trayMenu_})
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::CreateToolBars()
{
    // Buttons that also carry a menu; CreateMenus must have filled these pointers.
    const std::map<int, QMenu*> dropDowns = {
        {ID_RECORD, inputMenu_}, {ID_VIEW_TOGGLE, viewMenu_}, {ID_PREFERENCES, optionsMenu_}, {ID_ZOOM_TO, zoomMenu_}};
    for (int b = 0; b < kBarCount; ++b) {
        auto* bar = new QToolBar(kBarNames[b], this);
        bar->setObjectName(QString(kBarNames[b]) + " bar");
        // The bars are fixed in place because PackToolBars decides the rows and Relayout sizes the
        // frame to match; a bar moved by hand would upset both.
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        // Hides Qt's own show/hide entry, so that a bar is switched through ShowToolBar, which
        // also keeps barShown_ and the frame size right.
        bar->toggleViewAction()->setVisible(false);
        for (int id : kBarButtons[b]) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            bar->addAction(actions_.at(id));
            if (auto it = dropDowns.find(id); it != dropDowns.end()) {
                // The button exists only once the action has been added to the bar. The cast gives
                // null if the widget is of another kind, and the menu is then left off.
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions_.at(id)));
                if (button) {
                    button->setMenu(it->second);
                    // Click and arrow are separate in this mode: the button runs its command and
                    // the arrow beside it opens the menu.
                    button->setPopupMode(QToolButton::MenuButtonPopup);
                }
            }
        }
        bars_[b] = bar;
    }
    // Keeps the main window from offering its built-in list of tool bars on a right click.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CMainFrame::CreateTray()
{
    // The icon is made even for a hidden start, so code that asks whether it is shown or hides it
    // has an object to work with; it is just not shown.
    tray_ = std::make_unique<shell::TrayIcon>();
    tray_->SetIcon(RecorderIcon(false));
    tray_->SetToolTip(ProductInfo().recorderName);
    tray_->SetMenu(trayMenu_);
    connect(tray_.get(), &shell::TrayIcon::DoubleClicked, this, &CMainFrame::OnTrayDoubleClick);
    if (!startedHidden_)
        tray_->Show();
}

QAction* CMainFrame::Action(int id) const
{
    // Uses find because indexing would insert a null entry for an unknown id; the caller gets null
    // instead.
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// ---- seams ----

void CMainFrame::SetTakeControl(std::unique_ptr<ITakeControl> take)
{
    take_ = take ? std::move(take) : std::make_unique<CNoTakeControl>();
    UpdateTitle(true);
}

void CMainFrame::SetHotKeys(IHotKeys* hotKeys)
{
    // Null only detaches. Otherwise each stored code is registered under its index, which is also
    // the id OnHotKey receives.
    hotKeys_ = hotKeys;
    if (!hotKeys_)
        return;
    for (int id = 0; id < 4; ++id) {
        const int32_t code = (*settings_).*kHotKeySettings[id].field;
        // Code 0 means that no key is assigned.
        if (code == 0)
            continue;
        const auto [mods, vk] = HotKeyCodeToModifiersAndKey(code);
        // A refused key is reported, but its stored code stays, and the loop goes on with the
        // others.
        if (!hotKeys_->Register(id, mods, vk))
            Say(kHotKeySettings[id].failure);
    }
}

// Changes one hot key and returns whether it took effect. It writes to the live settings at once,
// even when called from an option sheet that is editing a copy.
bool CMainFrame::SetHotKey(int32_t code, int id)
{
    if (id < 0 || id > 3 || !IsValidHotKeyCode(code))
        return false;
    int32_t& stored = (*settings_).*kHotKeySettings[id].field;
    // Clearing works without a hot key object too, as there may be nothing registered to release.
    if (code == 0) {
        if (stored && hotKeys_)
            hotKeys_->Unregister(id);
        stored = 0;
        return true;
    }
    if (!hotKeys_)
        return false;
    // The old key is released first because both would be registered under the same id.
    if (stored)
        hotKeys_->Unregister(id);
    const auto [mods, vk] = HotKeyCodeToModifiersAndKey(code);
    if (!hotKeys_->Register(id, mods, vk)) {
        if (stored) { // the old key keeps working
            const auto [oldMods, oldVk] = HotKeyCodeToModifiersAndKey(stored);
            hotKeys_->Register(id, oldMods, oldVk);
        }
        return false;
    }
    // Stored only after the registration succeeded, so the setting and the registered key agree.
    stored = code;
    return true;
}

void CMainFrame::OnHotKey(int id)
{
    // Keys are ignored while a sheet or a selection is open, since a take started or changed then
    // would work against what the user is doing.
    if (busy_ || id < 0 || id >= 4)
        return;
    const TakeState s = take_->State();
    switch (id) {
    case 0:
        // One key serves to record, pause and resume: it pauses a running recording and otherwise
        // goes to OnRecord, which accepts only the idle and paused states.
        s == TakeState::Recording ? OnPause() : OnRecord();
        break;
    case 1:
        if (TakeExists(s))
            OnStop();
        break;
    case 2:
        // Does by hand what the AutoPan command does, but tells the take object in every state,
        // not just during a take.
        settings_->AutoPan = !settings_->AutoPan;
        take_->SettingsChanged();
        UpdateCommandStates();
        break;
    case 3:
        // Switches the tray icon on and off; a recorder started hidden can lose the icon but not
        // gain it.
        if (tray_->IsShown())
            tray_->Hide();
        else if (!startedHidden_)
            tray_->Show();
        break;
    }
}

// ---- commands ----

void CMainFrame::OnRecord()
{
    // Starts a new take or resumes a paused one. The state is read once at the top, so that the
    // steps after Record can still tell a new take from a resumed one.
    const TakeState s = take_->State();
    if (s != TakeState::Idle && s != TakeState::Paused)
        return;
    if (!take_->CanRecord()) {
        statusBar()->showMessage("Screen recording is not available in this version.", 5000);
        return;
    }
    // Asked only for a new take. Cancelling the prompt cancels the take before anything has been
    // hidden or started.
    if (s == TakeState::Idle && settings_->Preference(kPrefCaption) && settings_->CaptionPrompt && !PromptCaption())
        return;
    // A new take on a window or region starts once the user has pointed at it;
    // the take then reads the capture rectangle from the settings.
    if (s == TakeState::Idle && InputNeedsSelection()) {
        // With a selection already open a second Record does nothing. The frame is hidden before
        // the selection opens because that step takes a picture of the screen. If no selection can
        // open, the frame comes back at once; otherwise OnSelectionPicked or OnSelectionCancelled
        // carries on.
        if (!selection_) {
            HideForTake();
            if (!OpenSelection(kSelectInput))
                ShowAfterTake();
        }
        return;
    }
    // A resumed take hides the frame first, so that it is out of the way when frames are captured
    // again.
    if (s == TakeState::Paused)
        HideForTake();
    take_->Record();
    // A new take hides the frame only after it has really started, and not if it waits paused,
    // when the user needs the Record button.
    if (s == TakeState::Idle && take_->State() != TakeState::Idle && !settings_->VideoPauseOnStart)
        HideForTake();
    statusArea_->ShowMeter(settings_->RecordAudio != 0);
    UpdateTitle(true);
}

void CMainFrame::OnPause()
{
    if (take_->State() != TakeState::Recording)
        return;
    // The take is paused before the frame comes back, so the returning window is not recorded.
    take_->Pause();
    ShowAfterTake();
    UpdateTitle(true);
}

void CMainFrame::OnStop()
{
    if (!TakeExists(take_->State()))
        return;
    // Set before Stop so that a remote "stop and close" arriving while the take is completed does
    // not delete a recording the user asked to keep. OnTakeFinished clears it.
    stopRequested_ = true;
    take_->Stop();
    ShowAfterTake();
    UpdateTitle(true);
}

void CMainFrame::OnDelete()
{
    if (!TakeExists(take_->State()))
        return;
    // stopRequested_ is left alone here, as there is no recording to protect.
    take_->Delete();
    ShowAfterTake();
    UpdateTitle(true);
}

// Answers a command sent by another program: 0 when accepted, 1 when the take state does not allow
// it. The state is tested here for the answer and again by the command when it runs, since it may
// change in between.
int32_t CMainFrame::OnRemoteMessage(uint32_t msg)
{
    const TakeState s = take_->State();
    // The answer goes back first; the command and any message follow from the
    // event loop, so that the sender is never kept waiting on a message box.
    auto later = [this](auto fn) { QMetaObject::invokeMethod(this, fn, Qt::QueuedConnection); };
    // Queues the message and supplies the refusal code, so that each case can return in one line.
    auto refuse = [&](const char* text) {
        later([this, text] { Say(text); });
        return 1;
    };
    switch (msg) {
    case MSG_REMOTE_RECORD:
        if (s != TakeState::Idle && s != TakeState::Paused)
            return refuse("Unable to record/resume (Recorder is not idle or paused)");
        later([this] { OnRecord(); });
        return 0;
    case MSG_REMOTE_PAUSE:
        if (s != TakeState::Recording)
            return refuse("Unable to pause (Recorder is not recording)");
        later([this] { OnPause(); });
        return 0;
    case MSG_REMOTE_STOP:
        if (!TakeExists(s))
            return refuse("Unable to stop (Recorder is not recording/paused)");
        later([this] { OnStop(); });
        return 0;
    case MSG_REMOTE_STOP_AND_CLOSE:
        // With no take there is nothing to wait for, so the close is queued directly.
        if (!RecorderExists(s)) {
            later([this] { close(); });
            return 0;
        }
        // The close itself happens in OnTakeFinished. A take still running or paused is deleted,
        // not kept, unless Stop was already requested or it is already finishing; then it is left
        // to complete.
        closePending_ = true;
        if (!stopRequested_ && s != TakeState::Finishing)
            later([this] { OnDelete(); });
        return 0;
    // Unknown messages are ignored and answered like accepted ones.
    default:
        return 0;
    }
}

// Closes now if no take exists, otherwise after the take has ended. Unlike the remote command this
// one stops the take and keeps the recording. During Finishing only the flag is set, because the
// end is already on its way.
void CMainFrame::StopAndClose()
{
    const TakeState s = take_->State();
    if (!RecorderExists(s)) {
        close();
        return;
    }
    closePending_ = true;
    if (TakeExists(s))
        OnStop();
}

void CMainFrame::ActivateFromOutside()
{
    showNormal();
    raise();
    activateWindow();
    // A modal dialog blocks the frame, so it is raised last; otherwise the user would face a
    // window that does not react.
    if (QWidget* popup = QApplication::activeModalWidget(); popup && popup != this) {
        popup->raise();
        popup->activateWindow();
    }
}

void CMainFrame::OnTakeFinished(int reason)
{
    // The next take starts at movie size, so the 100 % preset is the checked one again.
    zoomFactor_ = 1.0f;
    // The take's threads are gone: nothing reads the replaced records now.
    retired_.clear();
    UpdateTitle(true);
    // Carries out the close that StopAndClose or a remote command put off. The take must no longer
    // be in a recording, paused or finishing state by now, or closeEvent refuses.
    if (closePending_)
        close();
    stopRequested_ = false;
    // The live consumer asked for another frame size: the next live take
    // starts at once, on the same area, without asking again.
    if (reason == kTakeLiveFormat && settings_->Output == 1 && !closePending_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call runs later from the event loop, and by then the user may have started a
                // take or gone back to file output.
                if (take_->State() != TakeState::Idle || settings_->Output != 1)
                    return;
                // Goes straight to the take and past OnRecord, which would prompt for the caption
                // and the area again.
                take_->Record();
                UpdateTitle(true);
            },
            Qt::QueuedConnection);
}

void CMainFrame::OnAutoPaused()
{
    // The take has paused by itself, so only the window and the title have to follow.
    ShowAfterTake();
    UpdateTitle(true);
}

void CMainFrame::OnAutoHighlightReport(bool show, QRect rect, quint64 topLevel)
{
    // A report sent before AutoHighlight was switched off comes too late.
    if (!settings_->AutoHighlightObject)
        return;
    // Makes the frame on first use, so a report is handled even if none has been shown before.
    CVideoFocusWnd* frame = HighlightFrame();
    if (!show)
        frame->hide();
    else if (topLevel != frame->winId()) // the cursor rests on the frame itself
        frame->HighlightRect(rect, settings_->HighlightObjectWidth);
    // The Highlight command is checked by whether the frame is visible, which may just have
    // changed.
    UpdateCommandStates();
}

void CMainFrame::OnAnnotationClosed()
{
    // The window is only hidden, not destroyed, so Inkpane can show it again. The cleared
    // preference also keeps it hidden at the next start.
    settings_->SetPreference(kPrefAnnotationWindow, false);
    if (annotation_)
        annotation_->hide();
    UpdateCommandStates();
}

void CMainFrame::SetAnnotationWindow(CCatalogDlg* window)
{
    // Null is allowed and disables the Inkpane command, whose rule asks whether a window is set.
    annotation_ = window;
    if (!window) {
        UpdateCommandStates();
        return;
    }
    CRecorderSettings& st = *settings_;
    connect(window, &CCatalogDlg::Closed, this, &CMainFrame::OnAnnotationClosed);
    if (CMyCatWnd* view = window->View()) {
        view->SetObjectSize(st.DefFloaterWidth, st.DefFloaterHeight);
        // Reads settings_ at each call and does not capture `st`: HandOverSettings replaces the
        // record, and a captured reference would then point to the old one.
        view->onObjectSize = [this](int w, int h) {
            settings_->DefFloaterWidth = w;
            settings_->DefFloaterHeight = h;
        };
    }
    // The stored rectangle, kept where an icon's width and height of it
    // stay on the screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    // A stored width of 50, or a negative one from swapped edges, becomes 120.
    const int w = std::max(st.AnnotationWinRight - st.AnnotationWinLeft, 120);
    const int h = std::max(st.AnnotationWinBottom - st.AnnotationWinTop, 120);
    // On a screen 1024 wide the left edge is at most 992, which leaves 32 pixels in reach. There
    // is no lower limit, so negative places, as on a screen to the left of the main one, are kept.
    const int left = std::min(st.AnnotationWinLeft, screen.width() - 32);
    const int top = std::min(st.AnnotationWinTop, screen.height() - 32);
    window->resize(w, h);
    window->move(left, top);
    // With a hidden start the preference stays set, but the window is not shown.
    if (st.Preference(kPrefAnnotationWindow) && !startedHidden_)
        window->show();
    UpdateCommandStates();
}

void CMainFrame::OnInkpane()
{
    // The command is disabled without a window, but the test also covers a trigger before the
    // states are refreshed.
    if (!annotation_)
        return;
    CRecorderSettings& st = *settings_;
    // The preference and not the visibility is turned over, as the check mark follows the
    // preference too.
    const bool show = !st.Preference(kPrefAnnotationWindow);
    st.SetPreference(kPrefAnnotationWindow, show);
    annotation_->setVisible(show);
    if (show) {
        annotation_->raise();
        annotation_->activateWindow();
    }
    UpdateCommandStates();
}

void CMainFrame::PostLevel(int peak, int fullScale)
{
    // Stores the newest level and queues at most one repaint. If three levels arrive before the
    // event loop runs, one call is queued and it draws the third.
    levelPeak_ = peak;
    levelFull_ = fullScale;
    if (levelQueued_.exchange(true))
        return; // a repaint is already on its way and will read the latest level
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the levels are read. A level stored after the read then finds the
            // flag clear and queues another call; clearing it afterwards could lose that level.
            levelQueued_ = false;
            statusArea_->SetLevel(levelPeak_, levelFull_);
        },
        Qt::QueuedConnection);
}

// Gathers what the command rules look at into one snapshot, so all rules of one update see the
// same state and can be run without a window.
CommandContext CMainFrame::Context() const
{
    CommandContext c;
    c.state = take_->State();
    c.settings = settings_.get();
    c.zoomFactor = zoomFactor_;
    c.highlightShown = highlight_ && highlight_->isVisible();
    for (int b = 0; b < kBarCount; ++b)
        c.barShown[size_t(b)] = barShown_[size_t(b)];
    // Any modal dialog counts, not just those opened by the frame; Exit is disabled meanwhile.
    c.dialogOpen = QApplication::activeModalWidget() != nullptr;
    // Looks at the disk each time, so the Production Tool button follows the program file
    // appearing or going away.
    c.editorPresent = EditorPresent();
    c.annotationWindow = annotation_ != nullptr;
    return c;
}

void CMainFrame::UpdateCommandStates()
{
    // Makes an early call harmless, before CreateActions has filled the map.
    if (actions_.empty())
        return;
    // Taken once for the whole pass, which spares a state query and a file check for each command.
    const CommandContext ctx = Context();
    for (const Command& c : kCommands) {
        QAction* a = actions_[c.id];
        const CommandState st = CommandRule(c.id, ctx);
        a->setEnabled(st.enabled);
        // A choice is set by checking it; its group clears the others.
        if (c.mark == Mark::Check || st.checked)
            a->setChecked(st.checked);
    }
}

// ---- layout and views ----

int CMainFrame::StatusAreaHeight() const
{
    // The compact view leaves one pixel of the area and the minimal view none. Any other value, 0
    // included, gets the full height of 204 plus what the area asks for.
    switch (settings_->UiView) {
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return 204 + statusArea_->ExtraHeight();
    }
}

void CMainFrame::PackToolBars(int width)
{
    // All bars are taken out first, so the order and the row breaks are built afresh. Removing a
    // bar also hides it, which is why each one put back needs show.
    for (QToolBar* bar : bars_)
        removeToolBar(bar);
    addToolBar(Qt::TopToolBarArea, bars_[kMainBar]);
    bars_[kMainBar]->show();
    int row = width; // forces a new row before the first effect bar
    // Fills rows from left to right. With a width of 300 and bars of 120, 150 and 100, the first
    // opens a row, the second fits at 270, and the third would reach 370 and opens the next. A bar
    // wider than the frame gets a row to itself.
    for (Bar b : kEffectBarOrder) {
        if (!barShown_[b])
            continue;
        const int w = bars_[b]->sizeHint().width();
        if (row + w > width) {
            addToolBarBreak(Qt::TopToolBarArea);
            row = 0;
        }
        addToolBar(Qt::TopToolBarArea, bars_[b]);
        bars_[b]->show();
        row += w;
    }
}

void CMainFrame::Relayout()
{
    // A hidden start has no layout to keep, and sizes set on a minimised window would have to be
    // redone.
    if (startedHidden_ || !settings_ || isMinimized())
        return;
    // The width is estimated from the menu titles, so that the menu bar fits on one line, and is
    // then at least 260.
    int width = 20;
    const QFontMetrics fm(menuBar()->font());
    for (QMenu* m : menus_)
        width += fm.horizontalAdvance(QString(m->title()).remove('&')) + 2 * fm.averageCharWidth() + 8;
    width = std::max(width, 260);
    PackToolBars(width);

    // Repeats the row arithmetic of PackToolBars to find the height, with the same start value and
    // the same test. The two loops must stay in step, or the frame is too short or too tall for
    // its bars.
    int row = width, height = bars_[kMainBar]->sizeHint().height();
    for (Bar b : kEffectBarOrder) {
        if (!barShown_[b])
            continue;
        const QSize hint = bars_[b]->sizeHint();
        if (row + hint.width() > width) {
            row = 0;
            height += hint.height();
        }
        row += hint.width();
    }
    // isHidden tells whether the bar was switched off. isVisible would also be false while the
    // frame itself is not shown yet, and the height would come out too small.
    if (!menuBar()->isHidden())
        height += menuBar()->sizeHint().height();
    height += StatusAreaHeight();
    statusArea_->setFixedHeight(StatusAreaHeight());
    if (!statusBar()->isHidden())
        height += statusBar()->sizeHint().height();
    // Fixes both sizes, so each later change of bars, view or menus has to come back here.
    setFixedSize(width, height);
}

void CMainFrame::ShowToolBar(Bar bar, bool show)
{
    // The main bar stays on, and values past the last bar are turned away before they are used as
    // an index.
    if (bar == kMainBar || bar >= kBarCount)
        return;
    // Only the in-memory state changes; closeEvent writes it to the preferences.
    barShown_[bar] = show;
    bars_[bar]->setVisible(show);
    UpdateCommandStates();
    Relayout();
}

void CMainFrame::ApplyView()
{
    const bool minimal = settings_->UiView == 2;
    // The menu and status bars are hidden or shown before Relayout, which counts their heights
    // only if they are not hidden.
    statusArea_->SetView(settings_->UiView);
    statusBar()->setHidden(minimal);
    menuBar()->setHidden(minimal);
    UpdateCommandStates();
    Relayout();
}

void CMainFrame::SetView(int view)
{
    // Changes the setting first, as ApplyView and the View check marks read it from there.
    settings_->UiView = view;
    ApplyView();
}

void CMainFrame::OnToggleView()
{
    // Steps through the views in a circle: 0, 1, 2 and back to 0.
    SetView((settings_->UiView + 1) % 3);
    // The compact view leaves the pointer where it is, and a hidden start has no button on the
    // screen to follow.
    if (settings_->UiView == 1 || startedHidden_)
        return;
    // Keep the pointer on the button so that the user can click on through.
    if (QWidget* button = bars_[kMainBar]->widgetForAction(actions_[ID_VIEW_TOGGLE]))
        QCursor::setPos(button->mapToGlobal(QPoint(button->width() / 3, button->height() / 2)));
}

// ---- title, timers, tray ----

void CMainFrame::UpdateTitle(bool refresh)
{
    // With `refresh`, title, icons, prompt and command states are all derived from the take state;
    // without it only the status area is brought up to date.
    if (refresh) {
        // Stopped first, so blinking ends in every state but Paused. The title set below also
        // restores the text if the last blink had left it empty.
        timer2_.stop();
        title_ = ProductInfo().recorderName;
        bool active = false;
        switch (take_->State()) {
        case TakeState::Selecting:
            title_ += " - Select Input";
            break;
        case TakeState::Paused:
            title_ += " - Paused";
            timer2_.start();
            break;
        case TakeState::Recording:
            title_ += " - Recording";
            active = true;
            break;
        default:
            break;
        }
        const QIcon icon = RecorderIcon(active);
        setWindowIcon(icon);
        // The constructor makes the tray late, and the title may be refreshed without one.
        if (tray_)
            tray_->SetIcon(icon);
        setWindowTitle(title_);
        prompt_->setText(StatusPrompt(settings_->CaptureKey, take_->State() == TakeState::Recording));
        UpdateCommandStates();
    }
    RefreshStatus();
    // Draws at once and does not wait for the event loop.
    statusArea_->repaint();
}

void CMainFrame::RefreshStatus()
{
    TakeStatistics stats;
    // The figures count only if a take exists and it can supply them; otherwise the area is given
    // null and shows no take.
    const bool take = TakeExists(take_->State()) && take_->Statistics(stats);
    statusArea_->SetTake(take ? &stats : nullptr, settings_->ReportDroppedFrames != 0, settings_->RecordOneFrame != 0);
}

void CMainFrame::OnTimer1()
{
    // activeWindow is null while another program is in front, and the last window noted then
    // stays.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this)
        lastForeground_ = active;
    // Picks up changes that nobody announces, such as a dialog opening or the editor program being
    // installed.
    UpdateCommandStates();
    // The figures of a running take move on every second.
    if (TakeExists(take_->State()))
        RefreshStatus();
}

void CMainFrame::OnBlink()
{
    // The shown title itself is the blink state, so no extra flag is needed. Started every 300 ms,
    // it gives a full cycle of 600 ms.
    setWindowTitle(windowTitle().isEmpty() ? title_ : QString());
}

void CMainFrame::OnTrayDoubleClick()
{
    // showNormal also brings back a frame that was hidden when it was minimised; raising and
    // activating put it in front.
    showNormal();
    raise();
    activateWindow();
}

bool CMainFrame::TrayShown() const
{
    // Before CreateTray has run there is no icon, which counts as not shown.
    return tray_ && tray_->IsShown();
}

void CMainFrame::Say(const QString& text)
{
    // An empty function object means silence.
    if (say_)
        say_(text);
}

// ---- screen selection and highlight frame ----

namespace {

// Takes a picture of the given part of the desktop, which the selection windows show in place of
// the live screen. Pending repaints are handled first, but user input is held back so that no
// further command can start in the middle. Without a screen the image is null.
QImage FrozenScreen(const QRect& vs)
{
    // A menu that just closed still shows until our windows repaint under it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0, vs.x(), vs.y(), vs.width(), vs.height()).toImage();
}

} // namespace

bool CMainFrame::InputNeedsSelection() const
{
    // Inputs 1 and 2 are always pointed out by the user. A fixed region needs it only if no start
    // point is set, and input 0 never does.
    const CRecorderSettings& st = *settings_;
    return st.VideoInput == 1 || st.VideoInput == 2 || (st.VideoInput == 3 && st.VideoUseStartPt == 0);
}

// Opens the selection window that suits the purpose and returns at once; the result arrives by
// signal. False means that nothing was opened, and the caller must then undo what it prepared,
// such as a hidden frame or a paused take.
bool CMainFrame::OpenSelection(int purpose)
{
    if (selection_)
        return false;
    selectionPurpose_ = purpose;
    const QRect vs = ScreenVirtualRect();
    // Listed before the selection window is made, so that it cannot turn up among the windows to
    // pick.
    std::vector<PickRecord> windows = ListPickableWindows(vs);
    if (windows.empty())
        return false;
    // For an input the kind is the VideoInput number itself, for a zoom it is the mode given to
    // OnZoomSelect.
    int kind = 0; // 1 window picker, 2 region, 3 fixed picker
    if (purpose == kSelectInput)
        kind = InputNeedsSelection() ? settings_->VideoInput : 0;
    else if (purpose == kSelectZoom)
        kind = zoomSelectMode_;
    else
        kind = 1; // the highlight target is a window

    if (kind == 0)
        return false;
    // Stays set until CloseSelection, so hot keys and option sheets are kept out for the whole
    // selection.
    busy_ = true;
    QImage frozen = FrozenScreen(vs);
    if (kind == 2) {
        selection_ = new CSelectRegion(vs, std::move(frozen));
    } else {
        auto* picker = new CSelectWindow(vs, std::move(frozen), std::move(windows));
        // The fixed picker is the window picker with a given size in place of a window's own.
        if (kind == 3)
            picker->SetFixed(QSize(settings_->VideoRectWidth, settings_->VideoRectHeight));
        selection_ = picker;
    }
    // The window deletes itself when closed, which is why CloseSelection drops the pointer right
    // after.
    selection_->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, because the handler closes and so deletes the sender; its own event handler has to
    // return first.
    connect(selection_, &CSelectionWnd::Picked, this, &CMainFrame::OnSelectionPicked, Qt::QueuedConnection);
    connect(selection_, &CSelectionWnd::Cancelled, this, &CMainFrame::OnSelectionCancelled, Qt::QueuedConnection);
    selection_->show();
    update();
    return true;
}

// Opens a selection for the Fixed Region dialog while that dialog is still running. Picked and
// cancelled end the same way here, since the dialog itself was handed to the selection window.
bool CMainFrame::OpenCoordinateSelection(CFixedRegionDlg* dialog)
{
    if (selection_)
        return false;
    const QRect vs = ScreenVirtualRect();
    busy_ = true;
    selectionPurpose_ = -1;
    selection_ = new CSelectCoordinates(vs, FrozenScreen(vs), dialog);
    selection_->setAttribute(Qt::WA_DeleteOnClose);
    // Undone by the lambda below, whichever way the selection ends.
    dialog->SetSelecting(true);
    // The lambda runs from the event loop, and the dialog, a local of OnFixedRegion, may be gone
    // by then.
    QPointer<CFixedRegionDlg> guard(dialog);
    auto done = [this, guard] {
        if (guard)
            guard->SetSelecting(false);
        CloseSelection();
    };
    connect(selection_, &CSelectionWnd::Picked, this, done, Qt::QueuedConnection);
    connect(selection_, &CSelectionWnd::Cancelled, this, done, Qt::QueuedConnection);
    selection_->show();
    return true;
}

void CMainFrame::CloseSelection()
{
    // Can be called with nothing open; it then just clears busy_. Callers use it before they start
    // anything new, so that the selection window is out of the way.
    if (selection_)
        selection_->close();
    selection_ = nullptr;
    busy_ = false;
}

void CMainFrame::OnSelectionPicked(QRect rect, quint64 window)
{
    const int purpose = selectionPurpose_;
    // Closed first, so that the selection no longer covers the screen when the frame, the zoom or
    // the take starts on it.
    CloseSelection();
    CRecorderSettings& st = *settings_;
    if (purpose == kSelectHighlight) {
        HighlightFrame()->HighlightRect(rect, st.HighlightObjectWidth);
        return;
    }
    if (purpose == kSelectZoom) {
        OnZoomPicked(rect);
        return;
    }
    if (purpose != kSelectInput)
        return;
    // Right and bottom lie one past the area: a rectangle at 100 with width 640 gives 740, whereas
    // QRect's own right would be 739.
    st.captureLeft = rect.left();
    st.captureTop = rect.top();
    st.captureRight = rect.left() + rect.width();
    st.captureBottom = rect.top() + rect.height();
    st.capturedWindow = window;
    // The state is tested again because time has passed while the user was pointing.
    if (take_->State() == TakeState::Idle && take_->CanRecord()) {
        take_->Record();
        statusArea_->ShowMeter(st.RecordAudio != 0);
        // A take that waits paused, or one that did not start, needs the
        // window back.
        if (take_->State() == TakeState::Idle || st.VideoPauseOnStart)
            ShowAfterTake();
        UpdateTitle(true);
    }
}

void CMainFrame::OnSelectionCancelled()
{
    // Each purpose undoes what its start did: a zoom brings back the border and resumes the take,
    // and an input shows the frame that OnRecord hid.
    const int purpose = selectionPurpose_;
    CloseSelection();
    if (purpose == kSelectZoom)
        ResumeAfterZoomSelection();
    if (purpose == kSelectInput)
        ShowAfterTake();
    UpdateTitle(true);
}

void CMainFrame::OnZoomSelect(int mode)
{
    const TakeState s = take_->State();
    // A zoom needs a take to act on, and only one selection can be open at a time.
    if (!TakeExists(s) || selection_)
        return;
    // The take is paused directly and not through OnPause, which would bring the frame back onto
    // the screen. The flag records that this pause was ours, so a take the user had paused stays
    // paused afterwards.
    if (s == TakeState::Recording) {
        take_->Pause();
        pausedForSelection_ = true;
        UpdateTitle(true);
    }
    // Hidden before the screen picture is taken, so that the capture border does not appear in it.
    take_->ShowBorder(false);
    zoomSelectMode_ = mode;
    if (!OpenSelection(kSelectZoom)) {
        ResumeAfterZoomSelection();
        UpdateTitle(true);
    }
}

void CMainFrame::OnZoomPicked(const QRect& rect)
{
    const float factor = take_->ZoomTo(rect);
    // Only a factor above 0 counts as a zoom that was carried out; otherwise the old factor
    // stands.
    if (factor > 0.0f)
        zoomFactor_ = factor;
    ResumeAfterZoomSelection();
    UpdateTitle(true);
}

void CMainFrame::ResumeAfterZoomSelection()
{
    // Shared by all ways out of a zoom selection: picked, cancelled and not opened.
    take_->ShowBorder(true);
    if (pausedForSelection_) {
        // Cleared before the take goes on, so that a later selection does not resume a take by
        // mistake.
        pausedForSelection_ = false;
        take_->Record();
    }
}

CVideoFocusWnd* CMainFrame::HighlightFrame()
{
    // Made on first use and owned by the frame. The manual and the automatic highlight share this
    // one window, which is why their commands exclude each other.
    if (!highlight_)
        highlight_ = new CVideoFocusWnd(settings_->HighlightObjectColor, this);
    return highlight_;
}

void CMainFrame::OnFixedRegion()
{
    CRecorderSettings& st = *settings_;
    // The dialog works on this copy, and the settings change only after OK.
    const FixedRegionRecord record{st.VideoRectX, st.VideoRectY, st.VideoRectWidth, st.VideoRectHeight,
                                   st.VideoUseStartPt != 0};
    CFixedRegionDlg dialog(record, VirtualDesktop(), this);
    // Capturing the dialog by reference is possible because exec runs inside its lifetime.
    connect(&dialog, &CFixedRegionDlg::SelectRequested, this, [this, &dialog] { OpenCoordinateSelection(&dialog); });
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The dialog may end while a coordinate selection is still open; this closes it and clears
    // busy_.
    CloseSelection();
    if (ok) {
        const FixedRegionRecord& r = dialog.Record();
        st.VideoRectX = r.x, st.VideoRectY = r.y, st.VideoRectWidth = r.width, st.VideoRectHeight = r.height;
        st.VideoUseStartPt = r.useStartPoint;
        // Accepting the dialog also makes the fixed region the current input.
        st.VideoInput = 3;
        take_->SettingsChanged();
    }
    // Needed after Cancel too: the click has already moved the radio mark to Fixed Region, and
    // this puts it back to the stored input.
    UpdateCommandStates();
}

void CMainFrame::OnHighlight()
{
    // A second use of the command takes the highlight away; otherwise the user picks the window to
    // frame.
    if (highlight_ && highlight_->isVisible()) {
        highlight_->hide();
        return;
    }
    OpenSelection(kSelectHighlight);
}

void CMainFrame::OnAutoHighlight()
{
    CRecorderSettings& st = *settings_;
    // Switching off also hides the frame, as no further report will be accepted to do it.
    // Switching on only makes the frame; the first report places and shows it.
    st.AutoHighlightObject = !st.AutoHighlightObject;
    if (!st.AutoHighlightObject) {
        if (highlight_)
            highlight_->hide();
    } else {
        HighlightFrame();
    }
    UpdateCommandStates();
}

// ---- placement, menus, closing ----

void CMainFrame::RestorePlacement()
{
    // Only the corner is used, as the size comes from Relayout.
    move(settings_->RecorderWinLeft, settings_->RecorderWinTop);
    showNormal();
}

void CMainFrame::SavePlacement()
{
    // The outer rectangle is stored because move places the outer corner too; the inner one would
    // shift the window by its title bar at each start.
    const QRect r = frameGeometry();
    settings_->RecorderWinLeft = r.left();
    settings_->RecorderWinTop = r.top();
    settings_->RecorderWinRight = r.left() + r.width();
    settings_->RecorderWinBottom = r.top() + r.height();
}

// Adds the entries whose texts come from the product data. It appends to existing menus, so a
// second call would add the separator and the entries again.
void CMainFrame::ExtendMenus()
{
    const CProductInfo& info = ProductInfo();
    QMenu* options = menus_[3];
    options->addSeparator();
    actions_[ID_EDITOR]->setText("&" + info.editorName);
    options->addAction(actions_[ID_EDITOR]);
    QMenu* help = menus_[4];
    actions_[ID_WEB_LINK]->setText("&" + info.webLinkText);
    help->addAction(actions_[ID_WEB_LINK]);
    actions_[ID_APP_ABOUT]->setText("&About " + info.productName + "...");
    help->addAction(actions_[ID_APP_ABOUT]);
}

void CMainFrame::focusInEvent(QFocusEvent* e)
{
    QMainWindow::focusInEvent(e);
    // Key input belongs to the status area, so the focus is passed on to it.
    statusArea_->setFocus();
}

void CMainFrame::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Only the step to minimised is of interest; restoring also arrives here as a state change.
    if (e->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Without a tray icon a hidden window could not be found again.
    if (!TrayShown())
        return;
    // Queued, so that the window finishes its state change before it is hidden and before a
    // message box opens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hide();
            // The window is hidden either way; the preference only suppresses the tip.
            if (settings_->Preference(kPrefTrayTipShown))
                return;
            QMessageBox tip(QMessageBox::Information, "Tip",
                            "You have just minimized this application to a system tray icon on the desktop's "
                            "panel.\n\nDouble click the tray icon to restore the application.  Right click the "
                            "tray icon to access the application menu items.",
                            QMessageBox::Close);
            tip.setCheckBox(new QCheckBox("&Don't show me this message again", &tip));
            tip.exec();
            // Recorded only if the box was ticked, so the tip otherwise returns at the next
            // minimising.
            if (tip.checkBox()->isChecked())
                settings_->SetPreference(kPrefTrayTipShown, true);
        },
        Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // A take in any stage, Finishing included, blocks the close. The event is refused and nothing
    // has been saved or hidden at this point.
    if (RecorderExists(take_->State())) {
        Say("Please stop video capture before exiting");
        if (!startedHidden_) {
            showNormal();
            activateWindow();
        }
        e->ignore();
        return;
    }
    tray_->Hide();
    // A hidden start has no place worth keeping and must not overwrite the stored one.
    if (!startedHidden_)
        SavePlacement();
    // The bar states have lived in barShown_ until now; they have to be in the settings before
    // these are saved.
    for (Bar b : kEffectBarOrder)
        settings_->SetPreference(kBarBits[b], barShown_[b]);
    if (annotation_) {
        annotation_->StoreLibraries(*settings_);
        // The place with its frame, as move() puts it back; the size
        // without, as resize() takes it.
        const QPoint at = annotation_->frameGeometry().topLeft();
        const QSize size = annotation_->size();
        settings_->AnnotationWinLeft = at.x();
        settings_->AnnotationWinTop = at.y();
        // Right and bottom are the corner plus the size, so that right minus left gives the same
        // width back in SetAnnotationWindow.
        settings_->AnnotationWinRight = at.x() + size.width();
        settings_->AnnotationWinBottom = at.y() + size.height();
    }
    // The settings are first written into the key, then the key is saved; the other way round
    // would store the old values.
    settings_->Save(*key_);
    key_->Save();
    timer1_.stop();
    timer2_.stop();
    e->accept();
    // Sent last, when everything is saved and the timers are stopped.
    emit Closed();
}

// ---- take: caption prompt, hiding during a take, settings hand-over, live output ----

bool CMainFrame::PromptCaption()
{
    CRecorderSettings& st = *settings_;
    CEnterCaptionDlg dialog(st.CaptionMru.Entries(), st.Caption.String, this);
    // The options button opens a second dialog over the prompt. What is accepted there goes
    // straight into the settings and stays, even if the prompt itself is then cancelled.
    connect(dialog.OptionsButton(), &QPushButton::clicked, &dialog, [this, &dialog] {
        CCaptionOptionsDlg options(settings_->Caption, &dialog);
        if (options.exec() == QDialog::Accepted) {
            // The caption's text is kept across the replacement, because the options dialog is
            // used here for the look alone and its record would bring its own text.
            const std::string text = settings_->Caption.String;
            settings_->Caption = options.Spec();
            settings_->Caption.String = text;
        }
    });
    // False makes OnRecord give up the take.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyEnteredCaption(st, dialog.Caption());
    return true;
}

void CMainFrame::HideForTake()
{
    // Hiding is optional, and ShowAfterTake tests the same setting so that it leaves a frame that
    // was not hidden alone.
    if (settings_->VideoMinimize)
        hide();
}

void CMainFrame::ShowAfterTake()
{
    if (!settings_->VideoMinimize || startedHidden_)
        return;
    showNormal();
    raise();
    activateWindow();
}

// Replaces the whole settings record and saves it. References to the old record must not be used
// after this call.
void CMainFrame::HandOverSettings(std::unique_ptr<CRecorderSettings> edited)
{
    if (!edited)
        return;
    const TakeState s = take_->State();
    // The old record is kept alive through the switch, since the take may read it until
    // ApplySettings has given it the new one.
    std::unique_ptr<CRecorderSettings> old = std::move(settings_);
    settings_ = std::move(edited);
    take_->ApplySettings(*settings_);
    // With a take under way its threads may still be reading the old record, so it is parked until
    // OnTakeFinished. When idle or selecting it is freed at the end of this method.
    if (s != TakeState::Idle && s != TakeState::Selecting)
        retired_.push_back(std::move(old));
    settings_->Save(*key_);
    key_->Save();
    UpdateCommandStates();
    // The title line shows the capture key, which may have been changed.
    UpdateTitle(true);
}

bool CMainFrame::ShowTip(const QString& text)
{
    // True means that the tip need not be shown again, and callers then store that in a
    // preference. A sink, if set, answers in place of the dialog.
    if (tipSink_)
        return tipSink_(text);
    CTipDlg tip(text, this);
    return tip.exec() == QDialog::Accepted;
}

void CMainFrame::OnOutputLive()
{
    CRecorderSettings& st = *settings_;
    // Without the device Output keeps its value, and the refresh moves the radio mark back from
    // the clicked entry.
    if (!LiveOutputDeviceInstalled()) {
        Say("The 'Vidlore Video Capture Device' must be installed to use Live Output.\r\nPlease install the "
            "'Vidlore Video Capture Device' using your product setup program.");
        UpdateCommandStates();
        return;
    }
    // Switched before the tip is shown, so the choice holds whatever the user answers.
    st.Output = 1;
    UpdateCommandStates();
    if (!st.Preference(kPrefLiveTipShown) &&
        ShowTip(QString("The Live Output option allows %1 to appear as a standard video capture device for use as a "
                        "video source by applications like streaming media encoders, video conferencing and web-cam "
                        "applications.\n\nThe same VCR-style record/pause/resume/stop controls are used during a "
                        "live output session as when recording to a movie file.  All of the video effects (cursor "
                        "highlights, pan, zoom, and all annotation effects) can be applied during live output.")
                    .arg(ProductInfo().recorderName)))
        st.SetPreference(kPrefLiveTipShown, true);
}

// ---- Capture menu, option sheets and the Help menu ----

void CMainFrame::OnInput(int input)
{
    // Handles inputs 0 to 2; pointing at a window or region is left until the take starts.
    settings_->VideoInput = input;
    take_->SettingsChanged(); // the next take's grabber, for the new area
    UpdateCommandStates();
}

void CMainFrame::OnSingleFrame()
{
    CRecorderSettings& st = *settings_;
    st.RecordOneFrame = !st.RecordOneFrame;
    // The tip belongs to switching on, so it is not shown when the mode is turned off.
    if (st.RecordOneFrame && !st.Preference(kPrefSingleFrameTipShown) &&
        ShowTip("Single Frame capture mode lets you to capture one frame at a time.  Use the record button like a "
                "camera shutter button to capture frame by frame.\n\nSingle Frame capture can be used to create a "
                "\"slide show\" style movie. This option works well with the Time-lapse capture mode available in "
                "the Options>Preferences>AVI dialog. For example, by setting the Time-lapse playback frame rate to 1 "
                "frame per 10 seconds, you can use Single Frame capture to add slides, each of which is displayed "
                "for 10 seconds."))
        st.SetPreference(kPrefSingleFrameTipShown, true);
    // A take under way is told at once; an idle one has nothing to change.
    if (TakeExists(take_->State()))
        take_->SettingsChanged();
    UpdateCommandStates();
    // The status area shows the figures differently in this mode, so it is given the new value
    // now.
    RefreshStatus();
}

void CMainFrame::OnQuickCapture()
{
    CRecorderSettings& st = *settings_;
    // The command is enabled only when idle, so no running take has to be told.
    st.QuickCapture = !st.QuickCapture;
    if (st.QuickCapture && !st.Preference(kPrefQuickCaptureTipShown) &&
        ShowTip("Quick Capture mode captures the screen as efficiently as possible.  Enable this option to obtain a "
                "higher capture frame rate for smoother higher quality recordings.  Alternatively, at a given "
                "capture frame rate, enable Quick Capture mode to use less system resources.\n\nWARNING: Quick "
                "Capture mode may not always record screen changes that occur without user interaction (e.g. web "
                "page animations)."))
        st.SetPreference(kPrefQuickCaptureTipShown, true);
    UpdateCommandStates();
}

QString CMainFrame::EditorPath() const
{
    // The two parts are joined without a separator, so the program folder must end in one.
    return QString::fromStdString(settings_->ProgramFolder()) + ProductInfo().editorExecutable;
}

bool CMainFrame::EditorPresent() const
{
    // A folder or a file that cannot be run under this name does not count, and the button is
    // disabled.
    const QFileInfo editor(EditorPath());
    return editor.isFile() && editor.isExecutable();
}

void CMainFrame::OnEditor()
{
    // A fixed program beside ours, started directly: nothing typed in reaches
    // a command line.
    if (!QProcess::startDetached(EditorPath(), {}))
        Say(QString("Unable to launch %1\r\n%2").arg(ProductInfo().editorName, EditorPath()));
}

void CMainFrame::OnSupport()
{
    // The dialog is given the registry key and not the settings, so changes made since the last
    // save are written there first.
    settings_->Save(*key_);
    key_->Save();
    CTechSupportDlg dialog(*key_, this);
    dialog.exec();
}

// Bundles what the option pages may ask of the frame, so that they need not know it. The functions
// capture the frame and serve for the one run of a modal sheet.
OptionHost CMainFrame::SheetHost()
{
    OptionHost host;
    host.setHotKey = [this](int32_t code, int id) { return SetHotKey(code, id); };
    host.refreshTitle = [this] { UpdateTitle(true); };
    host.tip = [this](const QString& text) { return ShowTip(text); };
    // Shows a colour and width on trial. It changes only a highlight frame that already exists and
    // does not make one.
    host.highlightFrame = [this](int32_t color, int32_t width) {
        if (!highlight_)
            return;
        highlight_->SetColour(color);
        highlight_->Redraw(width);
    };
    host.key = key_.get();
    // A replacement probe is used if one was set; otherwise the speed is measured for the settings
    // the page passes in.
    host.compressorSpeed = speedProbe_ ? speedProbe_ : [this](const CRecorderSettings& st, int& width, int& height) {
        return ScreenCompressorSpeed(st, key_.get(), width, height);
    };
    return host;
}

void CMainFrame::RunSheet(int kind, int tab)
{
    // Refuses a second sheet and a sheet during a selection; two copies of the settings would
    // otherwise overwrite each other.
    if (busy_)
        return;
    busy_ = true;
    // The sheet edits a copy, so Cancel has nothing to undo.
    auto copy = std::make_unique<CRecorderSettings>(*settings_);
    COptionSheet sheet(COptionSheet::Kind(kind), *copy, SheetHost(), this);
    sheet.SetCurrentPage(tab);
    // Apply hands over a further copy, because the sheet goes on editing its own. What was applied
    // stays, even if the sheet is then cancelled.
    sheet.SetApplyHandler([this, kind](const CRecorderSettings& edited) {
        AcceptSheet(kind, std::make_unique<CRecorderSettings>(edited));
    });
    // Here the copy itself is passed on. The sheet still refers to it, and it lives on as the
    // current settings until the sheet is gone.
    if (sheet.exec() == QDialog::Accepted)
        AcceptSheet(kind, std::move(copy));
    busy_ = false;
    UpdateCommandStates();
}

void CMainFrame::AcceptSheet(int kind, std::unique_ptr<CRecorderSettings> edited)
{
    // Both values are read before the hand-over, which moves `edited` away and replaces the
    // current record.
    const bool wasTop = !settings_->Preference(kPrefNotTopmost);
    const bool nowTop = !edited->Preference(kPrefNotTopmost);
    HandOverSettings(std::move(edited));
    if (kind == COptionSheet::kPreferences && wasTop != nowTop) {
        // Changing a window flag hides the window, so it is shown again, but only if it was
        // visible before.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, nowTop);
        if (shown)
            show();
    }
    Relayout();
}

// ---- Effects menu ----

void CMainFrame::OnEffectsSwitch(int id)
{
    CRecorderSettings& st = *settings_;
    // Read before any switch, and used to decide whether there is a take to tell.
    const bool take = TakeExists(take_->State());
    // Turns a sound setting over and returns whether the change stands. Going from 0 to 1 without
    // an input device puts the field back to 0, explains why and returns false, so the take is not
    // told. Switching off needs no device and succeeds.
    auto soundSwitch = [&](int32_t& field) {
        field = !field;
        if (field && !AudioInputAvailable()) {
            field = 0;
            Say("There is no audio input device on this system.\r\nYou need a sound card with a microphone input.");
            return false;
        }
        return true;
    };
    switch (id) {
    case ID_RECORD_AUDIO:
        if (soundSwitch(st.RecordAudio) && take) {
            // The take is told in both directions here, as recording has to stop as well as start.
            take_->SetAudio(st.RecordAudio != 0);
            statusArea_->ShowMeter(st.RecordAudio != 0);
        }
        break;
    case ID_CURSOR_SOUNDS:
        // Sounds are loaded only when switched on; switching off needs no data.
        if (soundSwitch(st.RecordClickAudio) && take && st.RecordClickAudio)
            take_->ReloadClickSounds();
        break;
    case ID_KEY_SOUNDS:
        if (soundSwitch(st.RecordKeyAudio) && take && st.RecordKeyAudio)
            take_->ReloadKeySound();
        break;
    case ID_AUTOPAN:
        st.AutoPan = !st.AutoPan;
        break;
    case ID_AUTOZOOM:
        st.AutoZoom = !st.AutoZoom;
        break;
    case ID_ADD_TIMEDATE:
        st.SetPreference(kPrefTimeDate, !st.Preference(kPrefTimeDate));
        break;
    case ID_ADD_CAPTION:
        st.SetPreference(kPrefCaption, !st.Preference(kPrefCaption));
        break;
    case ID_ADD_WATERMARK:
        st.Watermark.IncludeWatermark = !st.Watermark.IncludeWatermark;
        break;
    default: {
        // The cursor modes: whether the mouse is captured, then its highlights.
        struct CursorMode {
            // The wanted value of the three settings for each command.
            int id, mouse, cursor, clicks;
        };
        // The same combinations as the CursorMode rules in the command table, so that the mode set
        // here is the one shown as checked.
        static constexpr CursorMode kCursorModes[] = {{ID_HIDE_CURSOR, 0, 0, 0},
                                                      {ID_SHOW_CURSOR, 1, 0, 0},
                                                      {ID_HIGHLIGHT_CLICKS, 1, 0, 1},
                                                      {ID_HIGHLIGHT_CURSOR, 1, 1, 0},
                                                      {ID_HIGHLIGHT_BOTH, 1, 1, 1}};
        const auto mode = std::find_if(std::begin(kCursorModes), std::end(kCursorModes),
                                       [id](const CursorMode& m) { return m.id == id; });
        // An id that belongs to no switch changes nothing and leaves before the take is told.
        if (mode == std::end(kCursorModes))
            return;
        st.VideoCaptureMouse = mode->mouse, st.HighlightCursor = mode->cursor, st.HighlightClicks = mode->clicks;
        break;
    }
    }
    // A running take reads the switched fields from now on.
    if (take)
        take_->SettingsChanged();
    UpdateCommandStates();
}

void CMainFrame::OnZoomCommand(int id)
{
    if (!TakeExists(take_->State()))
        return;
    // The factor is capture size over movie size, so a larger one shows more of the screen:
    // zooming out from 1.0 gives 1.1, zooming in gives 0.9.
    float wanted = zoomFactor_;
    switch (id) {
    case ID_ZOOM_OUT:
        wanted = zoomFactor_ + 0.1f;
        break;
    case ID_ZOOM_IN:
        wanted = zoomFactor_ - 0.1f;
        break;
    case ID_ZOOM_FULL: {
        const DesktopRect d = VirtualDesktop();
        // The take works out the factor for a rectangle, so this case takes the returned value and
        // leaves early, past the common path below.
        const float factor = take_->ZoomTo(QRect(d.x, d.y, d.width, d.height));
        if (factor > 0.0f)
            zoomFactor_ = factor;
        UpdateCommandStates();
        return;
    }
    case ID_ZOOM_UNDO: {
        // The factor to go back to is known to the take; a result of 0 or less leaves the current
        // one unchanged.
        const float factor = take_->ZoomUndo();
        if (factor > 0.0f)
            zoomFactor_ = factor;
        UpdateCommandStates();
        return;
    }
    default: {
        // Handles the presets and Zoom To; an id not in the list is ignored.
        const auto preset = std::find_if(std::begin(kZoomPresets), std::end(kZoomPresets),
                                         [id](const ZoomPreset& p) { return p.id == id; });
        if (preset == std::end(kZoomPresets))
            return;
        wanted = preset->factor;
        break;
    }
    }
    // Steps that reach 0 or below are dropped before the take is asked. On success the wanted
    // value is stored and not the returned one, so that 75 % leaves exactly 1.3333 for ZoomIs to
    // compare.
    if (wanted > 0.0f && take_->SetZoom(wanted) > 0.0f)
        zoomFactor_ = wanted;
    UpdateCommandStates();
}

} // namespace flickwell
