/*
 * Builds the main window around an area of document windows and turns menu, tool bar and key
 * commands into calls on the application, the active view or its document. The menus file their
 * actions in m_actions by command number; the tool bar, the context menu and the keypad handling
 * look them up there, so handlers and enabled states are shared. UpdateCommandUI recomputes those
 * states after commands and on a timer. Status texts may arrive from any thread and are only
 * stored under a lock; SetProgress later shows them on the window thread.
 */
#include "MainFrame.h"
#include "MutagFilterDoc.h"

#include "MutChildWnd.h"
#include "MutagView.h"
#include "SplashWnd.h"
#include "Strings.h"
#include "TipDlg.h"
#include "Utils.h"
#include "ZaprinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include <functional>

namespace {

// The numbers are the keys of m_actions. ID_MRU_FIRST stands for four consecutive numbers, 32839
// to 32842, and ID_VIGNETTE follows at 32843, so a fifth recent file would collide with it. No
// command may be 0, which marks a separator in the tool bar table and "no key" in eventFilter.
enum CommandId {
    ID_OPEN = 32782, ID_SAVE = 57603, ID_SAVE_AS = 57604, ID_CLOSE = 57602, ID_PRINT_SETUP = 57606,
    ID_PRINT = 57607, ID_EXIT = 57665, ID_MRU_FIRST = 32839, ID_COPY = 57634, ID_PASTE = 57637,
    ID_INTERNAL = 32770, ID_BACK = 32773, ID_LAST = 32801, ID_FORWARD = 32774, ID_REVERT = 32803,
    ID_CHOOSE = 32788, ID_WIZARD = 32769, ID_VARIATIONS = 32780, ID_VIGNETTE = 32843, ID_OVERVIEW = 32771,
    ID_SETTINGS = 32781, ID_QUALITY = 32786, ID_MIX = 32768, ID_PROPERTIES = 32804, ID_SELECTION = 1019,
    ID_SIZE25 = 32808, ID_SIZE50 = 32809, ID_SIZE75 = 32810, ID_SIZE_NORMAL = 32811, ID_ZOOM_IN = 32806,
    ID_ZOOM_OUT = 32807, ID_TOOLBAR = 59392, ID_CASCADE = 57650, ID_TILE = 57651, ID_STOP = 32792,
    ID_WHAT_IS = 32838, ID_WHATS_NEW = 32846, ID_TUTORIAL = 32836, ID_ABOUT = 57664, ID_CREDITS = 32831,
    ID_HELP_TOPICS = 57667, ID_TIP = 105, ID_REVERT_CONTEXT = 32789, ID_LEFT = 32828, ID_RIGHT = 32829,
};

// Status-bar prompts; the text after "\n" is the tool tip.
const struct {
    int id;
    const char* text;
} kPrompts[] = {
    {ID_OPEN, "Open an image file\nOpen"},
    {ID_SAVE, "Save the image shown\nSave"},
    {ID_PRINT, "Print the image shown\nPrint"},
    {ID_COPY, "Copy the image shown to the clipboard\nCopy"},
    {ID_PASTE, "Open the clipboard's image as a new sequence\nPaste"},
    {ID_CHOOSE, "Choose an effect\nChoose effect(F6)"},
    {ID_WIZARD, "Let the wizard choose effect, mix and settings\nWizard(F7)"},
    {ID_VARIATIONS, "Generate a new image using current settings (F8)\nExperiment!(F8)"},
    {ID_SETTINGS, "Change the settings of the effect\nEffect settings(F9)"},
    {ID_VIGNETTE, "Make a vignette\nVignette(F11)"},
    {ID_INTERNAL, "Copy and paste within Mutagram window\nInternal copy-paste(F10)"},
    {ID_STOP, "Stop filtering the image\nSTOP!"},
    {ID_REVERT, "Show the original image again\nRevert to original"},
    {ID_BACK, "Show the previous image of the sequence\nBack"},
    {ID_OVERVIEW, "Show all images of the sequence\nSequence overview"},
    {ID_FORWARD, "Show the next image of the sequence\nForward"},
    {ID_LAST, "Show the last image of the sequence\nLast"},
    {ID_SELECTION, "Choose the colour that steers the effects\nAdvanced selection"},
    {ID_QUALITY, "Set the image quality\nImage quality(Q)"},
    {ID_MIX, "Choose how the effect is mixed with the original\nMix(M)"},
    {ID_EXIT, "Quit Mutagram\nEnd"},
};

// Null for a command without a prompt, which callers must test before building a string from it.
const char* Prompt(int id)
{
    for (const auto& p : kPrompts)
        if (p.id == id)
            return p.text;
    return nullptr;
}

// The buttons from left to right. An id of 0 is a separator; otherwise icon is the middle part of
// the picture's name, so "open" becomes tb_open.png.
const struct {
    int id;
    const char* icon;
} kToolBar[] = {
    {ID_OPEN, "open"}, {ID_SAVE, "save"}, {ID_PRINT, "print"}, {0, nullptr}, {ID_COPY, "copy"},
    {ID_PASTE, "paste"}, {0, nullptr}, {ID_CHOOSE, "choose"}, {ID_WIZARD, "wizard"},
    {ID_VARIATIONS, "variations"}, {ID_SETTINGS, "settings"}, {ID_VIGNETTE, "vignette"},
    {ID_INTERNAL, "internal"}, {ID_STOP, "stop"}, {0, nullptr}, {ID_REVERT, "revert"}, {ID_BACK, "back"},
    {ID_OVERVIEW, "overview"}, {ID_FORWARD, "forward"}, {ID_LAST, "last"}, {0, nullptr},
    {ID_SELECTION, "selection"}, {ID_QUALITY, "quality"}, {ID_MIX, "mix"},
};

} // namespace

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("Mutagram 7"));
    setWindowTitle(QString::fromLatin1(kProgramCaption));
    // The program's icon: every window and dialog shows it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/tb_wizard.png")));
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Menus come first: the tool bar creates no actions of its own and skips any number it cannot
    // find in m_actions.
    CreateMenus();
    CreateToolBar();

    m_pane1 = new QLabel(this);
    // This string serves only as a measure: its width in the pane's font becomes the pane's
    // minimum width. A length other than 40 is reported, and a missing string counts as length 0.
    const char* chars = LoadProgramString(IDS_STATUS_CHARS);
    const size_t length = chars ? std::strlen(chars) : 0;
    if (length != 40)
        AlertBox("Need to correct STATUS_CHARS\nfrom %d to %d", 40, int(length));
    m_pane1->setMinimumWidth(m_pane1->fontMetrics().horizontalAdvance(QString::fromLatin1(chars ? chars : "")));
    statusBar()->addPermanentWidget(m_pane1);
    m_pane1->setText(QStringLiteral("Welcome..."));

    // The worker thread may call this sink, so it leads to a method that stores the text and
    // touches no widget.
    SetStatusSink([this](const std::string& text) { SetStatusText(text); });
    m_idle = new QTimer(this);
    // Four ticks a second drive OnIdleTick.
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::OnIdleTick);
    m_idle->start();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        UpdateCommandUI();
        UpdateFrameTitle();
    });
    // Installed on the application, the filter sees the events of every widget of the window
    // thread, dialogs included, which the F1 handling needs.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    // The children go while this frame is still whole: the area's signals
    // would otherwise reach a half-destroyed frame.
    qApp->removeEventFilter(this);
    // This waits for a status call in progress; afterwards no thread can enter this frame through
    // the sink.
    SetStatusSink(nullptr);
    m_idle->stop();
    disconnect(m_mdi, nullptr, this, nullptr);
    qDeleteAll(m_mdi->subWindowList());
}

// Null for a number that no menu has registered. For a command found in two menus one of its
// actions is returned, which will do because UpdateCommandUI treats them alike.
QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::CreateMenus()
{
    CZaprinApp* app = TheApp();
    // Turns a document method into a handler. The active view is looked up when the command runs,
    // not when the menu is built, so one handler serves whichever document is in front and does
    // nothing when there is none.
    auto docCall = [this](void (CMutagFilterDoc::*slot)()) {
        return [this, slot] {
            if (CMutagView* v = ActiveView(); v && v->Document()) {
                (v->Document()->*slot)();
                // Refreshed at once, since the command may have changed the sequence and the next
                // tick can be 250 ms away.
                UpdateCommandUI();
            }
        };
    };
    auto saveCall = [this] {
        if (CMutagView* v = ActiveView(); v && v->Document())
            v->Document()->OnFileSave();
    };
    // The same for methods of the view, which needs no document.
    auto viewCall = [this](void (CMutagView::*slot)()) {
        return [this, slot] {
            if (CMutagView* v = ActiveView())
                (v->*slot)();
        };
    };
    // Creates one menu entry and files it under id. A command that appears in two menus gets a
    // given key in only one of the calls, because Qt treats a shortcut held by two actions as
    // ambiguous and triggers neither. The part of text after the tab is display only.
    auto add = [this](QMenu* menu, int id, const QString& text, std::function<void()> handler,
                      QList<QKeySequence> keys = {}) {
        QAction* a = menu->addAction(text);
        a->setData(id);
        if (!keys.isEmpty()) {
            // The keys live on a hidden action of the frame, so that the menu
            // shows its own shortcut text ("Num+", "Alt-F4").
            auto* keyAction = new QAction(this);
            keyAction->setShortcuts(keys);
            addAction(keyAction);
            connect(keyAction, &QAction::triggered, a, &QAction::trigger);
        }
        // Only the part before the line break goes to the status bar; CreateToolBar uses the part
        // after it.
        if (const char* prompt = Prompt(id))
            a->setStatusTip(QString::fromLatin1(prompt).section(QLatin1Char('\n'), 0, 0));
        // An entry without a handler is marked instead, and UpdateCommandUI then starts from
        // disabled for it.
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        else
            a->setProperty("noHandler", true);
        m_actions.emplace(id, a);
        return a;
    };
    using K = QKeySequence;

    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, ID_OPEN, tr("&Open image file...\tCtrl-O"), [app] { app->OnFileOpen(); }, {K(tr("Ctrl+O"))});
    add(file, ID_SAVE, tr("&Save image file...\tCtrl-S"), saveCall, {K(tr("Ctrl+S"))});
    add(file, ID_SAVE_AS, tr("Save image &As..."), saveCall);
    add(file, ID_CLOSE, tr("Close image file"), [this] { m_mdi->closeActiveSubWindow(); });
    file->addSeparator();
    add(file, ID_PRINT, tr("&Print...\tCtrl-P"), viewCall(&CMutagView::OnFilePrint), {K(tr("Ctrl+P"))});
    add(file, ID_PRINT_SETUP, tr("Printer Setup..."), [app] { app->OnFilePrintSetup(); });
    file->addSeparator();
    // Placeholders: the real names are filled in by UpdateRecentFiles whenever the File menu is
    // about to open. Each handler keeps its own copy of i.
    for (int i = 0; i < 4; ++i)
        add(file, ID_MRU_FIRST + i, tr("(no file)"), [app, i] { app->OpenMROFile(i); });
    file->addSeparator();
    add(file, ID_EXIT, tr("E&xit\tAlt-F4"), [this] { close(); });
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFiles);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add(edit, ID_COPY, tr("&Copy to clipboard\tCtrl+C"), [this] {
        if (CMutagView* v = ActiveView())
            v->OnEditCopy();
    }, {K(tr("Ctrl+C")), K(tr("Ctrl+Insert"))});
    add(edit, ID_PASTE, tr("&Paste from clipboard\tCtrl+V"), [app] { app->OnEditPaste(); },
        {K(tr("Ctrl+V")), K(tr("Shift+Insert"))});
    add(edit, ID_INTERNAL, tr("Copy-Paste &Internal\tF10"), viewCall(&CMutagView::OnInternalCopyPaste),
        {K(Qt::Key_F10), K(tr("Ctrl+I"))});
    edit->addSeparator();
    add(edit, ID_BACK, tr("&Back\tLeft Arrow"), docCall(&CMutagFilterDoc::OnBack), {K(tr("Ctrl+Z"))});
    add(edit, ID_LAST, tr("&Forward\tRight Arrow"), docCall(&CMutagFilterDoc::OnLast));

    QMenu* seq = menuBar()->addMenu(tr("&Sequence"));
    // Kept in a variable because two menus offer this command.
    const auto chooseEffect = docCall(&CMutagFilterDoc::OnChooseEffect);
    add(seq, ID_CHOOSE, tr("Choose Effect\tF6"), chooseEffect, {K(Qt::Key_F6)});
    add(seq, ID_WIZARD, tr("&Wizard chooses all\tF7"), docCall(&CMutagFilterDoc::OnWizardChooses),
        {K(Qt::Key_F7), K(Qt::Key_G)});
    add(seq, ID_VARIATIONS, tr("&Variations on theme\tF8"), docCall(&CMutagFilterDoc::OnVariations),
        {K(Qt::Key_F8)});
    add(seq, ID_VIGNETTE, tr("Make a Vignette\tF11"), docCall(&CMutagFilterDoc::OnVignette), {K(Qt::Key_F11)});
    add(seq, ID_OVERVIEW, tr("Sequence &Overview"), docCall(&CMutagFilterDoc::OnSequenceOverview));
    seq->addSeparator();
    add(seq, ID_BACK, tr("&Back\tLeft Arrow"), docCall(&CMutagFilterDoc::OnBack));
    add(seq, ID_FORWARD, tr("&Forward\tRight Arrow"), docCall(&CMutagFilterDoc::OnForward), {K(tr("Ctrl+Y"))});
    add(seq, ID_LAST, tr("&Last"), docCall(&CMutagFilterDoc::OnLast));
    add(seq, ID_REVERT, tr("&Revert to Original"), docCall(&CMutagFilterDoc::OnRevert));

    QMenu* props = menuBar()->addMenu(tr("&Properties"));
    add(props, ID_CHOOSE, tr("Choose &Effect\tF6"), chooseEffect);
    add(props, ID_SETTINGS, tr("Effect &Settings\tF9"), docCall(&CMutagFilterDoc::OnEffectSettings),
        {K(Qt::Key_F9)});
    add(props, ID_QUALITY, tr("Image &Quality\tQ"), docCall(&CMutagFilterDoc::OnImageQuality), {K(Qt::Key_Q)});
    add(props, ID_MIX, tr("&Mix\tM"), docCall(&CMutagFilterDoc::OnMix), {K(Qt::Key_M)});
    add(props, ID_PROPERTIES, tr("Image &Properties"), docCall(&CMutagFilterDoc::OnImageProperties));
    add(props, ID_SELECTION, tr("&Advanced Selection"), docCall(&CMutagFilterDoc::OnAdvancedSelection));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    add(view, ID_SIZE25, tr("View Size &25%"), viewCall(&CMutagView::OnViewSize25));
    add(view, ID_SIZE50, tr("View Size &50%"), viewCall(&CMutagView::OnViewSize50));
    add(view, ID_SIZE75, tr("View Size &75%"), viewCall(&CMutagView::OnViewSize75));
    add(view, ID_SIZE_NORMAL, tr("View Size &Normal\tCtrl-W"), viewCall(&CMutagView::OnViewSizeNormal),
        {K(tr("Ctrl+W")), K(tr("Ctrl+Alt+N"))});
    add(view, ID_ZOOM_IN, tr("Zoom &In\tNum+"), viewCall(&CMutagView::OnZoomIn),
        {K(Qt::KeypadModifier | Qt::Key_Plus), K(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)});
    add(view, ID_ZOOM_OUT, tr("Zoom &Out\tNum -"), viewCall(&CMutagView::OnZoomOut),
        {K(Qt::KeypadModifier | Qt::Key_Minus), K(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)});
    view->addSeparator();
    add(view, ID_OVERVIEW, tr("&Sequence Overview"), docCall(&CMutagFilterDoc::OnSequenceOverview));
    // The handler is empty but present, so the entry is not marked as having none. The work is
    // done through the toggled signal, which CreateToolBar connects; the check mark starts set
    // because the bar starts visible.
    QAction* toolbar = add(view, ID_TOOLBAR, tr("&Toolbar"), [] {});
    toolbar->setCheckable(true);
    toolbar->setChecked(true);

    QMenu* window = menuBar()->addMenu(tr("&Window"));
    add(window, ID_CASCADE, tr("&Cascade"), [this] { m_mdi->cascadeSubWindows(); });
    add(window, ID_TILE, tr("&Tile"), [this] { m_mdi->tileSubWindows(); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    add(help, ID_WHAT_IS, tr("&What is Mutagram?"), [app] { app->ShowHelpTopic(98374); });
    add(help, ID_WHATS_NEW, tr("What is &New in V7"), [app] { app->ShowHelpTopic(98382); });
    add(help, ID_TUTORIAL, tr("&Tutorial"), [app] { app->ShowHelpTopic(98372); });
    help->addSeparator();
    add(help, ID_ABOUT, tr("&About Mutagram..."), [app] { app->OnAbout(); });
    add(help, ID_CREDITS, tr("Credits..."), [app] { app->ShowHelpTopic(98367); });
    add(help, ID_HELP_TOPICS, tr("&Help Topics\tF1"), [app] { app->ShowHelpTopic(0); }, {K(Qt::Key_F1)});
    add(help, ID_TIP, tr("Helpful T&ip..."), [app] { app->OnTipOfTheDay(); });

    // This menu is never attached to the menu bar. It gives Escape and the arrow keys actions
    // under their own numbers, so UpdateCommandUI can enable them like the visible entries.
    QMenu* hidden = new QMenu(this);
    add(hidden, ID_STOP, tr("Stop"), [app] { if (app) app->OnStop(); }, {K(Qt::Key_Escape)});
    add(hidden, ID_LEFT, tr("Back"), docCall(&CMutagFilterDoc::OnBack), {K(Qt::Key_Left)});
    add(hidden, ID_RIGHT, tr("Forward"), docCall(&CMutagFilterDoc::OnForward), {K(Qt::Key_Right)});
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar129"));
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setMovable(false);
    // Read once while the bar is built, so a later change of the setting does not reach these
    // buttons from here.
    const bool tips = TheApp() && TheApp()->GetToolTips();
    for (const auto& b : kToolBar) {
        if (!b.id) {
            m_toolBar->addSeparator();
            continue;
        }
        // The button is the menu's own action and therefore follows its enabled state and handler
        // without further wiring.
        QAction* a = Action(b.id);
        if (!a)
            continue;
        a->setIcon(QIcon(QStringLiteral(":/pictures/tb_%1.png").arg(QLatin1String(b.icon))));
        m_toolBar->addAction(a);
        if (QWidget* w = m_toolBar->widgetForAction(a)) {
            const char* prompt = Prompt(b.id);
            w->setToolTip(tips && prompt ? QString::fromLatin1(prompt).section(QLatin1Char('\n'), 1) : QString());
        }
    }
    // Connected here because the tool bar does not exist yet when the menu entry is made.
    if (QAction* toggle = Action(ID_TOOLBAR))
        connect(toggle, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
}

// Null when no document window is active or the active one is of another class; callers must test
// for it.
CMutagView* CMainFrame::ActiveView() const
{
    if (auto* child = qobject_cast<CMutChildWnd*>(m_mdi->activeSubWindow()))
        return child->View();
    return nullptr;
}

void CMainFrame::AddChild(CMutChildWnd* child)
{
    // Adding is skipped for a window that the area already holds, but the connections below are
    // made on every call, so each child should pass through here once.
    if (!m_mdi->subWindowList().contains(child))
        m_mdi->addSubWindow(child);
    connect(child->View(), &CMutagView::contextMenuWanted, this, &CMainFrame::PopupViewMenu);
    connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    child->show();
    UpdateCommandUI();
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    // The program's caption followed by the title of the document in front.
    QString title = QString::fromLatin1(kProgramCaption);
    // currentSubWindow still names the front document while another application is active, when
    // activeSubWindow would give null and the title would lose the name.
    if (const QMdiSubWindow* child = m_mdi->currentSubWindow(); child && !child->windowTitle().isEmpty())
        title += QStringLiteral(" - ") + child->windowTitle();
    setWindowTitle(title);
}

// The entries have their own wording but pass the choice on to the action registered under the
// same number, so the menu bar's handler does the work.
void CMainFrame::PopupViewMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    const struct {
        int id;
        const char* text;
    } items[] = {
        {ID_CHOOSE, "Choose X&form...\tF6"}, {ID_WIZARD, "&Wizard Creates\tF7"}, {ID_VARIATIONS, "&Create\tF8"},
        {ID_SETTINGS, "Effect &Settings...\tF9"}, {ID_INTERNAL, "Internal Copy/Paste\tF10"},
        {ID_COPY, "Copy to clipboard"}, {ID_QUALITY, "Image &Quality..."}, {ID_MIX, "&Mix..."},
        {ID_SELECTION, "S&election..."}, {ID_REVERT_CONTEXT, "&Revert to Original"}, {ID_ZOOM_IN, "Zoom in\t+"},
        {ID_ZOOM_OUT, "Zoom out\t-"}, {ID_PROPERTIES, "&Image Properties..."},
    };
    // Brought up to date first, because the entries copy the enabled state once and do not follow
    // it while the menu is open.
    UpdateCommandUI();
    for (const auto& item : items) {
        QAction* entry = menu.addAction(QString::fromLatin1(item.text));
        QAction* command = Action(item.id);
        entry->setEnabled(command && command->isEnabled());
        if (command)
            connect(entry, &QAction::triggered, command, &QAction::trigger);
    }
    menu.exec(globalPos);
}

void CMainFrame::UpdateRecentFiles()
{
    CZaprinApp* app = TheApp();
    for (int i = 0; i < 4; ++i) {
        std::string path;
        const bool set = app && app->GetRecentFile(i, path);
        // Every action filed under the number gets the text. For i = 0 it starts with "&1: ",
        // which makes the digit the entry's access key.
        for (auto [it, end] = m_actions.equal_range(ID_MRU_FIRST + i); it != end; ++it) {
            it->second->setText(set ? QStringLiteral("&%1: %2").arg(i + 1).arg(QString::fromStdString(path))
                                    : tr("(no file)"));
        }
    }
    UpdateCommandUI();
}

// Gathers the state of application, view and document once, then decides for each action. Numbers
// not named in the switch, such as those for the window and help menus, keep the starting value:
// enabled if they have a handler. A new command that depends on a picture, a document or the
// worker therefore needs its own case.
void CMainFrame::UpdateCommandUI()
{
    CZaprinApp* app = TheApp();
    const bool worker = app && app->WorkerRunning();
    CMutagView* view = ActiveView();
    const bool picture = view && view->HasPicture();
    // Implies that a view exists, so the zoom cases below can use view without another test.
    const bool zoom = picture && view->CanZoom();
    const int docs = app ? app->DocCount() : 0;
    CMutagFilterDoc* doc = view ? view->Document() : nullptr;
    // Without a document this is 0 and stays unused, since the cases that pass n test doc first.
    const int n = doc ? doc->Count() : 0;
    for (auto& [id, a] : m_actions) {
        bool on = !a->property("noHandler").toBool();
        switch (id) {
        case ID_OPEN:
        case ID_PASTE:
        case ID_EXIT: on = !worker; break;
        case ID_CLOSE:
        case ID_PRINT_SETUP: on = !worker && docs > 0; break;
        case ID_COPY:
        case ID_INTERNAL:
        case ID_SAVE:
        case ID_SAVE_AS:
        case ID_PRINT: on = picture && !worker; break;
        case ID_ZOOM_IN: on = zoom && view->Zoom() < kMaxZoom; break;
        case ID_ZOOM_OUT: on = zoom && view->Zoom() > kMinZoom; break;
        case ID_SIZE25:
        case ID_SIZE50:
        case ID_SIZE75:
        case ID_SIZE_NORMAL: on = zoom; break;
        // Stop is the reverse of the file commands: it is available only while the worker runs.
        case ID_STOP: on = worker && on; break;
        case ID_CHOOSE:
        case ID_WIZARD:
        case ID_VIGNETTE:
        case ID_MIX:
        case ID_SELECTION: on = doc && doc->CanAddIdea(); break;
        case ID_VARIATIONS: on = doc && doc->CanVary(); break;
        case ID_SETTINGS: on = doc && doc->CanEditSettings(); break;
        case ID_QUALITY:
        case ID_OVERVIEW: on = doc && !worker; break;
        case ID_PROPERTIES: on = doc != nullptr; break;
        case ID_BACK:
        case ID_LEFT: on = doc && doc->CanGoBack(n); break;
        case ID_FORWARD:
        case ID_RIGHT: on = doc && doc->CanGoForward(n); break;
        case ID_LAST: on = doc && doc->CanGoLast(n); break;
        case ID_REVERT: on = doc && doc->CanGoFirst(n); break;
        default:
            // Covers the four recent-file numbers: 32841 is index 2. An entry is enabled when the
            // application has a path for that index and no worker is running.
            if (id >= ID_MRU_FIRST && id < ID_MRU_FIRST + 4) {
                std::string path;
                on = !worker && app && app->GetRecentFile(id - ID_MRU_FIRST, path);
            }
            break;
        }
        a->setEnabled(on);
    }
}

// Called through the status sink from any thread. It must not touch the label, because widgets
// belong to the window thread; SetProgress copies the text there.
void CMainFrame::SetStatusText(const std::string& text)
{
    std::lock_guard guard(m_statusLock);
    m_status.Set(text);
}

QString CMainFrame::StatusPaneText() const
{
    return m_pane1->text();
}

// Values from 0 to 99 show the bar, creating it on first use; any other value, such as 100 or a
// negative one, removes it. Each call also renews the command states and the status pane, so texts
// left by SetStatusText become visible here.
void CMainFrame::SetProgress(int percent)
{
    if (percent >= 0 && percent <= 99) {
        if (!m_pProgress) {
            m_pProgress = new QProgressBar(statusBar());
            m_pProgress->setRange(0, 100);
            statusBar()->addWidget(m_pProgress, 1);
            m_pProgress->show();
            // A new bar starts the text from its beginning. This lock ends with the block, before
            // the same mutex is taken again below.
            std::lock_guard guard(m_statusLock);
            m_status.ResetScroll();
        }
        m_pProgress->setValue(percent);
    } else if (m_pProgress) {
        // Qt only hides a widget removed from the status bar, so it is deleted as well. The null
        // pointer afterwards records that no bar is shown.
        statusBar()->removeWidget(m_pProgress);
        delete m_pProgress;
        m_pProgress = nullptr;
    }
    UpdateCommandUI();
    std::lock_guard guard(m_statusLock);
    // While the bar is there the pane shows the text in scrolled form, otherwise as it was set.
    m_pane1->setText(QString::fromStdString(m_pProgress ? m_status.NextScrolled() : m_status.Text()));
}

// The application's OnIdle goes first; when it answers false, or there is no application, the
// command states are renewed here.
void CMainFrame::OnIdleTick()
{
    CZaprinApp* app = TheApp();
    if (!app || !app->OnIdle())
        UpdateCommandUI();
}

void CMainFrame::ShowTipAtStartup()
{
    if (TheApp() && TheApp()->GetShowTips()) {
        CTipDlg tip(this);
        tip.exec();
    }
}

// Sees each key press before its widget does. Returning true swallows the key; everything not
// handled here goes on to the base class.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Shortcuts that carry the keypad flag are not matched by Qt's shortcut
    // map on X11, so keypad plus and minus are caught here.
    if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The plus and minus of the main keyboard lack this flag and pass through to the focused
        // widget.
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        const int id = key->key() == Qt::Key_Plus ? ID_ZOOM_IN : key->key() == Qt::Key_Minus ? ID_ZOOM_OUT : 0;
        if (keypad && id) {
            if (QAction* a = Action(id)) {
                // The zoom limits are checked again first, as the last tick may be 250 ms old.
                UpdateCommandUI();
                a->trigger();
            }
            return true;
        }
    }
    // Every dialog promises help on F1: the help pages open over it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        // The cast is allowed because isWidgetType was tested above. window() climbs from the
        // focused control to the dialog that holds it.
        auto* dialog = qobject_cast<QDialog*>(static_cast<QWidget*>(watched)->window());
        // The help dialog is left out so that F1 inside it does not open another one. Outside
        // modal dialogs the key goes on to the Help Topics shortcut.
        if (dialog && dialog->isModal() && dialog->objectName() != QLatin1String(kHelpDialogName)) {
            if (CZaprinApp* app = TheApp())
                app->ShowHelpTopic(0, dialog);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Checks in order: a running worker refuses the close outright, then the window's place is
// recorded, and last the documents are closed. The place is thus stored even if a document then
// refuses.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    CZaprinApp* app = TheApp();
    if (app && app->WorkerRunning()) {
        StringTableBox(IDS_STILL_CREATING);
        event->ignore();
        return;
    }
    if (app && !isMinimized()) {
        // For a maximised window this is the size it returns to, so the restored size is kept
        // along with the maximised state. A minimised window is not recorded at all.
        const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
        // QRect's right and bottom are the last pixels inside, so 1 is added to get outer edges:
        // left 10 and width 800 give right() = 809 and a stored 810. The last value is 3 for
        // maximised and 1 otherwise.
        app->SetWindowPlacementInfo(r.left(), r.top(), r.right() + 1, r.bottom() + 1, isMaximized() ? 3 : 1);
    }
    // The documents are asked one after another; Cancel on any keeps it and
    // every one not yet asked, and the program running.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (!w->close()) {
            event->ignore();
            return;
        }
    event->accept();
}
