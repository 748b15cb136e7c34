#include "SDIMain.h"

#include "ChannelForm1.h"
#include "ImageView.h"
#include "KeyState.h"
#include "Random31.h"
#include "RestrictForm1.h"
#include "Ruler.h"
#include "WngForm1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>
#include <thread>

static void InitEditorResources()
{
    Q_INIT_RESOURCE(easelwin);
}

TEaselwinForm* EaselwinForm = nullptr;

namespace {

const char* const kTitle = "Quillomat_24";
const char* const kWrongFormat = "Wrong image format, press any button to continue !";

// Status panels: widths and texts at start.
constexpr int kPanelWidths[6] = {150, 100, 80, 100, 65, 50};
const char* const kPanelTexts[6] = {"Quillomat_24 running....", "X =  Y =", "", "Conture OFF ", "Restrict 0", ""};

struct PageDef {
    const char* name;
    const char* tab;
};
// Notebook pages by index; code refers to pages by these indices.
const PageDef kPages[14] = {
    {"PageDraw", "Draw"},     {"PageAdjust", "Adjust"}, {"PageColors", "Colors"},   {"PageCtrl", "Ctrl"},
    {"PageWarp", "Warp"},     {"PageShift", "Shift"},   {"PageFilterA", "3x3"},     {"PageRtch", "Retouch"},
    {"PageFilterB", "IPL"},   {"PageConvolve", "7x7"},  {"PageTwist", "Twist"},     {"PageHisto", "Histo"},
    {"PageNoise", "Noise"},   {"PageOrnament", "Orna"},
};

QColor FromTColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t ToTColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void PaintShape(QFrame* shape, uint32_t colour)
{
    shape->setStyleSheet(QString("QFrame#%1 { background-color: %2; border: 1px solid #404040; }")
                             .arg(shape->objectName(), FromTColor(colour).name()));
}

} // namespace

TEaselwinForm::TEaselwinForm(QWidget* owner) : QMainWindow(owner), Settings(kSettingsKey)
{
    InitEditorResources();
    setObjectName("EaselwinForm");
    setWindowTitle(kTitle);
    // Tahoma, 11 pixels high; DejaVu Sans stands in for it on every machine.
    QFont tahoma("DejaVu Sans");
    tahoma.setPixelSize(11);
    setFont(tahoma);

    BuildStatusBar();
    BuildToolPanel();
    BuildMenus();

    PanelPaint = new QWidget(this);
    PanelPaint->setObjectName("PanelPaint");
    Paint1 = new TImageView(PanelPaint);
    Paint1->SetBackground(palette().color(QPalette::Window));
    RulerBoxH = new TRuler(Qt::Horizontal, Paint1, PanelPaint);
    RulerBoxH->setObjectName("RulerBoxH");
    RulerBoxV = new TRuler(Qt::Vertical, Paint1, PanelPaint);
    RulerBoxV->setObjectName("RulerBoxV");
    RulerBoxH->hide();
    RulerBoxV->hide();
    auto* grid = new QGridLayout(PanelPaint);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(RulerBoxH, 0, 1);
    grid->addWidget(RulerBoxV, 1, 0);
    grid->addWidget(Paint1, 1, 1);
    Paint1->viewport()->installEventFilter(this);
    connect(Paint1, &TImageView::MouseDown, this, &TEaselwinForm::Paint1MouseDown);
    connect(Paint1, &TImageView::MouseMove, this, &TEaselwinForm::Paint1MouseMove);
    connect(Paint1, &TImageView::MouseUp, this, &TEaselwinForm::Paint1MouseUp);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(PanelTool);
    row->addWidget(PanelPaint, 1);
    setCentralWidget(central);

    // Whole-picture passes of the painters report through the progress routine.
    PainterState::Progress = [this](int done, int total) { return Progress(done, total); };

    RestrictForm = new TRestrictForm(*this, this);
    RestrictForm->ShowStatus = [this](const QString& text) { SetPanelText(4, text); };
    ChannelForm = new TChannelForm(*this, this);

    TitleBase.clear();
    FileName.clear();
    FormCreate();
}

TEaselwinForm::~TEaselwinForm()
{
    if (EaselwinForm == this)
        EaselwinForm = nullptr;
}

// ---------------------------------------------------------------- layout

void TEaselwinForm::BuildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(kPanelTexts[i], StatusBar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Panel 0 carries the progress text, which is wider than its nominal width.
        if (i == 0)
            panel->setMinimumWidth(kPanelWidths[i] + 80);
        else
            panel->setFixedWidth(kPanelWidths[i]);
        StatusBar->addWidget(panel);
        StatusPanels[i] = panel;
    }
    setStatusBar(StatusBar);
}

QToolButton* TEaselwinForm::ToolButton(const char* name, const QString& hint, int tag)
{
    auto* b = new QToolButton(PanelTU);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setIcon(QIcon(QString(":/easelwin/tools/%1.png").arg(name)));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(28, 28);
    b->setProperty("Tag", tag);
    return b;
}

void TEaselwinForm::BuildToolPanel()
{
    PanelTool = new QWidget(this);
    PanelTool->setObjectName("PanelTool");
    PanelTool->setFixedWidth(252);
    auto* column = new QVBoxLayout(PanelTool);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(3);

    PanelTU = new QWidget(PanelTool);
    PanelTU->setObjectName("PanelTU");
    auto* tools = new QGridLayout(PanelTU);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(1);
    struct ButtonDef {
        const char* name;
        const char* hint;
        int tag; // 0: a handler of its own
    };
    const ButtonDef buttons[] = {
        {"open", "Open", 2},           {"createnew", "New", 1},        {"save", "Save", 3},
        {"saveas", "Save As", 4},      {"printer", "Print", 6},        {"fonts", "Current font", 27},
        {"undo", "Undo", 11},          {"revert", "Revert", 5},        {"zoomin", "Zoom In", 0},
        {"zoomout", "Zoom Out", 0},    {"fzoom", "Float zooming", 38}, {"repan", "Center image", 0},
        {"brushes", "Brushes", 21},    {"restrict", "Restrictions", 22}, {"channels", "Transparency & channels", 23},
        {"conture", "Contour", 24},    {"adraw", "Autobrush parameters", 25}, {"shadow", "Shadow settings", 26},
        {"panic", "Reset all settings to default", 28}, {"tiles", "Background Tiles", 29},
    };
    int i = 0;
    for (const ButtonDef& def : buttons) {
        QToolButton* b = ToolButton(def.name, def.hint, def.tag);
        if (def.tag != 0)
            connect(b, &QToolButton::clicked, this, &TEaselwinForm::SettingsClick);
        tools->addWidget(b, i / 8, i % 8);
        ++i;
    }
    connect(PanelTU->findChild<QToolButton*>("zoomin"), &QToolButton::clicked, this, &TEaselwinForm::ImgCtrlZoomInClick);
    connect(PanelTU->findChild<QToolButton*>("zoomout"), &QToolButton::clicked, this, &TEaselwinForm::ImgCtrlZoomOutClick);
    connect(PanelTU->findChild<QToolButton*>("repan"), &QToolButton::clicked, this, &TEaselwinForm::ImgCtrlRePanClick);
    column->addWidget(PanelTU);

    action_btn = new QToolButton(PanelTool);
    action_btn->setObjectName("action_btn");
    action_btn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    action_btn->setCheckable(true);
    action_btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    action_btn->setText("1.   Draw");
    column->addWidget(action_btn);

    NoteTool = new QTabWidget(PanelTool);
    NoteTool->setObjectName("NoteTool");
    NoteTool->setUsesScrollButtons(true);
    NoteTool->setDocumentMode(true);
    for (const PageDef& page : kPages) {
        auto* w = new QWidget(NoteTool);
        w->setObjectName(page.name);
        NoteTool->addTab(w, page.tab);
    }
    column->addWidget(NoteTool, 1);

    PanelTD = new QWidget(PanelTool);
    PanelTD->setObjectName("PanelTD");
    auto* td = new QGridLayout(PanelTD);
    td->setContentsMargins(0, 0, 0, 0);
    td->setSpacing(3);
    auto shape = [this](const char* name, const QString& hint) {
        auto* f = new QFrame(PanelTD);
        f->setObjectName(name);
        f->setFixedSize(40, 26);
        f->setToolTip(hint);
        f->installEventFilter(this);
        return f;
    };
    ColorForg = shape("ColorForg", "Click to choose foreground color");
    ColorBack = shape("ColorBack", "Click to choose background color");
    ColorPass = shape("ColorPass", QString());
    ReverseFB = new QPushButton("R", PanelTD);
    ReverseFB->setObjectName("ReverseFB");
    ReverseFB->setFixedSize(22, 22);
    connect(ReverseFB, &QPushButton::clicked, this, &TEaselwinForm::ReverseFBClick);
    GradientSF = new QPushButton("G", PanelTD);
    GradientSF->setObjectName("GradientSF");
    GradientSF->setFixedSize(22, 22);
    GradientSF->setProperty("Tag", 201);
    connect(GradientSF, &QPushButton::clicked, this, &TEaselwinForm::SettingsClick);
    AppImage = new QPushButton("Image", PanelTD);
    AppImage->setObjectName("AppImage");
    AppConture = new QPushButton("Contour", PanelTD);
    AppConture->setObjectName("AppConture");
    AppConture->setProperty("Tag", 16);
    AppMask = new QPushButton("Mask", PanelTD);
    AppMask->setObjectName("AppMask");
    AppMask->setProperty("Tag", 17);
    td->addWidget(ColorForg, 0, 0);
    td->addWidget(ReverseFB, 0, 1);
    td->addWidget(ColorBack, 0, 2);
    td->addWidget(GradientSF, 0, 3);
    td->addWidget(ColorPass, 0, 4);
    td->addWidget(AppImage, 1, 0, 1, 2);
    td->addWidget(AppConture, 1, 2, 1, 2);
    td->addWidget(AppMask, 1, 4);
    column->addWidget(PanelTD);
}

QAction* TEaselwinForm::MenuItem(QMenu* menu, const char* name, const QString& text, int tag, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setProperty("Tag", tag);
    if (!key.isEmpty())
        a->setShortcut(key);
    if (tag != 0)
        connect(a, &QAction::triggered, this, &TEaselwinForm::SettingsClick);
    return a;
}

void TEaselwinForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");

    QMenu* file = bar->addMenu("&File");
    MenuItem(file, "NewItem", "&New...", 1, QKeySequence("Ctrl+N"));
    MenuItem(file, "OpenItem", "&Open...", 2, QKeySequence("Ctrl+O"));
    MenuItem(file, "SaveItem", "&Save", 3, QKeySequence("Ctrl+S"));
    MenuItem(file, "SavAsItem", "Save &As...", 4, QKeySequence("Ctrl+A"));
    MenuItem(file, "RevertItem", "&Revert", 5, QKeySequence("Ctrl+R"));
    file->addSeparator();
    MenuItem(file, "PrintItem", "Print", 6, QKeySequence("Ctrl+P"));
    MenuItem(file, "PreferencesItem", "Preferences...", 7);
    file->addSeparator();
    QAction* exit = MenuItem(file, "ExitItem", "E&xit", 0);
    connect(exit, &QAction::triggered, this, &TEaselwinForm::ExitItemClick);

    QMenu* edit = bar->addMenu("&Edit");
    MenuItem(edit, "UndoItem", "&Undo", 11, QKeySequence("Ctrl+Z"));
    edit->addSeparator();
    MenuItem(edit, "CClipItem", "Copy image to clipboard", 12, QKeySequence("Ctrl+C"));
    MenuItem(edit, "EClipItem", "Empty clipboard", 13, QKeySequence("Ctrl+E"));
    MenuItem(edit, "ClearItem", "Clear Image", 14, QKeySequence("Ctrl+D"));
    edit->addSeparator();
    MenuItem(edit, "AppImageItem", "Apply action on image", 0, QKeySequence("Ctrl+Ins"));
    MenuItem(edit, "AppContureItem", "Apply action on contour", 0, QKeySequence("Shift+Ins"));
    MenuItem(edit, "AppMaskItem", "Apply action through mask", 0, QKeySequence("Ctrl+M"));
    edit->addSeparator();
    MenuItem(edit, "InvertMask", "Invert Mask", 18, QKeySequence("Ctrl+Alt+M"));
    MenuItem(edit, "InvertConture", "Invert Contour", 19, QKeySequence("Ctrl+Alt+E"));
    MenuItem(edit, "MaskTile", "Mask image with background tile", 101, QKeySequence("Ctrl+Alt+T"));
    MenuItem(edit, "MaskFromImage", "Auto mask image", 102, QKeySequence("Ctrl+Alt+A"));

    QMenu* settings = bar->addMenu("&Settings");
    settings->setObjectName("Setings1");
    MenuItem(settings, "BrushItem", "Brush specifications...", 21, QKeySequence("F2"));
    MenuItem(settings, "RestrictItem", "Restrictions... ", 22, QKeySequence("F3"));
    MenuItem(settings, "ChannelItem", "Transparency && channels...", 23, QKeySequence("F4"));
    MenuItem(settings, "ContourItem", "Contour definition...", 24, QKeySequence("F5"));
    MenuItem(settings, "AutoBrushItem", "Autobrush parameters...", 25, QKeySequence("F6"));
    MenuItem(settings, "ShadowItem", "Shadow settings...", 26, QKeySequence("F7"));
    MenuItem(settings, "TileItem", "Background Tiles...", 29, QKeySequence("F8"));
    MenuItem(settings, "GradientItem", "Gradient settings...", 201, QKeySequence("Shift+F2"));
    settings->addSeparator();
    MenuItem(settings, "FontItem", "Current font...", 27);
    settings->addSeparator();
    MenuItem(settings, "PanicItem", "Reset all settings to default", 28);

    QMenu* view = bar->addMenu("&View");
    QAction* zin = MenuItem(view, "ZoomInItem", "Zoom In", 0, QKeySequence("F9"));
    connect(zin, &QAction::triggered, this, &TEaselwinForm::ImgCtrlZoomInClick);
    QAction* zout = MenuItem(view, "ZoomOutItem", "Zoom Out", 0, QKeySequence("F10"));
    connect(zout, &QAction::triggered, this, &TEaselwinForm::ImgCtrlZoomOutClick);
    QAction* zreset = MenuItem(view, "ZoomResetItem", "Reset to 1:1", 0, QKeySequence("F11"));
    connect(zreset, &QAction::triggered, this, &TEaselwinForm::ImgCtrlResetClick);
    MenuItem(view, "ZoomFloatItem", "Float zooming...", 38, QKeySequence("F12"));
    CenterItem = MenuItem(view, "CenterItem", "Center image", 0, QKeySequence("Ctrl+I"));
    CenterItem->setCheckable(true);
    connect(CenterItem, &QAction::triggered, this, &TEaselwinForm::ImgCtrlRePanClick);
    view->addSeparator();
    ScrollItem = MenuItem(view, "ScrollItem", "&Scroll bars", 31);
    ScrollItem->setCheckable(true);
    ScrollItem->setChecked(true);
    HRulerItem = MenuItem(view, "HRulerItem", "&Horizontal ruller", 32);
    HRulerItem->setCheckable(true);
    VRulerItem = MenuItem(view, "VRulerItem", "&Vertical ruller", 33);
    VRulerItem->setCheckable(true);
    VTbarItem = MenuItem(view, "VTbarItem", "Toolbar", 34, QKeySequence("Ctrl+Y"));
    VTbarItem->setCheckable(true);
    VTbarItem->setChecked(true);
    MenuItem(view, "TTbarItem", "Toggle toolbar left/right", 310, QKeySequence("Ctrl+L"));

    QMenu* help = bar->addMenu("&Help");
    MenuItem(help, "About1", "&About...", 41);
    MenuItem(help, "Tutorial1", "&Tutorial", 42);

    // The pages' popup menus; their items act from the pages that own them.
    auto radioMenu = [this](const char* name, const std::vector<std::pair<const char*, const char*>>& items) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        auto* group = new QActionGroup(m);
        for (const auto& [itemName, text] : items) {
            QAction* a = m->addAction(text);
            a->setObjectName(itemName);
            a->setCheckable(true);
            group->addAction(a);
        }
        if (!m->actions().isEmpty())
            m->actions().front()->setChecked(true);
        return m;
    };
    PMenu11 = radioMenu("PMenu11", {{"P11Hand", "Free Hand "}, {"P11Auto", "Automatic brushing"}, {"P11HandDisc", "Jittered Hand"}});
    PMenu12 = radioMenu("PMenu12", {{"P12Hand", "Free Hand"}, {"P12HandDisc", "Jittered Hand"}, {"P12Line", "Line"},
                                    {"P12GradL", "Linear Gradient"}, {"P12RectF", "Rectangle Filled"},
                                    {"P12EllipF", "Ellipse Filled"}, {"P12CircleF", "Circle Filled"},
                                    {"P12RectO", "Rectangle Outlined"}, {"P12EllipO", "Ellipse Outlined"},
                                    {"P12CircleO", "Circle Outlined"}, {"P12Text", "Text"}});
    PMenu13 = radioMenu("PMenu13", {{"P13Vert", "Waves vertical"}, {"P13Horz", "Waves horizontal"}});
    PMenu14 = radioMenu("PMenu14", {});
    PMenu17 = radioMenu("PMenu17", {{"P170Persp", "Perspective"}, {"P170Bilin", "Bilinear"}});
}

// ---------------------------------------------------------------- start-up and closing

void TEaselwinForm::FormCreate()
{
    Activated = false;
}

void TEaselwinForm::FormActivate()
{
    if (Activated)
        return;
    TitleBase = QString(kTitle) + " ";
    ZoomPercent = 100.0;
    ActionKind = 8;
    DragMode = 0;
    QuadShown = false;
    setWindowTitle(TitleBase);
    PictureLoaded = false;
    SetColour(ForeColor, 0xFFFFFF);
    SetColour(BackColor, 0);
    SetColour(DivColor, 0xFFFFFF);
    SetColour(LowColor, 0);
    SetColour(HighColor, 0xFFFFFF);
    ShowColourShapes();
    RuntimeRandom().Seed(uint64_t(std::time(nullptr)));
    LoadSettings();
    WarpPoints[6] = {0, 1}; // WarpMethod perspective, WarpConstraint free points
    BumpFactor = 1.0f;
    CompositeType = 5;
    action_btn->setText("1.   Draw");
    Paint1->PopupMenu = PMenu12;
    Activated = true;

    // The editor opens on a blank picture of the new-picture size, so there
    // is something to paint on at once.
    const QString old = FileName;
    FileName = "temp_picture.bmp";
    if (NewImageDocument(FileName)) {
        setWindowTitle(TitleBase + " - " + FileName);
        ShowSize();
    } else {
        FileName = old;
    }
}

void TEaselwinForm::LoadSettings()
{
    Settings.Load();
    EditorSettings s = CurrentSettings();
    ReadEditorSettings(Settings, s);
    UseSettings(s);
}

void TEaselwinForm::SaveSettings()
{
    // A window closed before its one-time initialisation never read the
    // stored settings; writing its start-up values would lose them.
    if (!Activated)
        return;
    WriteEditorSettings(Settings, CurrentSettings());
    Settings.Save();
}

void TEaselwinForm::FormClose()
{
    SaveSettings();
    // The display picture belongs to the view and stays with it.
    if (HasDocument())
        ReleaseDocument();
}

void TEaselwinForm::ExitItemClick()
{
    close();
}

bool TEaselwinForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TEaselwinForm::closeEvent(QCloseEvent* e)
{
    FormClose();
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- commands

void TEaselwinForm::SettingsClick()
{
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    switch (tag) {
    case 31:
        Paint1->SetScrollBarsShown(ScrollItem->isChecked());
        break;
    case 32:
        RulerBoxH->setVisible(HRulerItem->isChecked());
        break;
    case 33:
        RulerBoxV->setVisible(VRulerItem->isChecked());
        break;
    case 22:
        RestrictForm->exec();
        break;
    case 23:
        ChannelForm->exec();
        break;
    case 28:
        // Of the reset, the restriction and channel dialogs' part.
        RestrictForm->RestDefClick();
        RestrictForm->RestOKClick();
        ChannelForm->Chann_defClick();
        ChannelForm->Chann_OKClick();
        break;
    case 34:
        PanelTool->setVisible(VTbarItem->isChecked());
        break;
    case 310: {
        auto* row = static_cast<QHBoxLayout*>(centralWidget()->layout());
        const bool atLeft = row->indexOf(PanelTool) == 0;
        row->removeWidget(PanelTool);
        row->insertWidget(atLeft ? 1 : 0, PanelTool);
        break;
    }
    default:
        // The remaining commands arrive with the dialogs and pages they open.
        break;
    }
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- document

void TEaselwinForm::ShowWrongFormat()
{
    if (WngForm)
        WngForm->Ask("Error...", kWrongFormat);
}

void TEaselwinForm::ShowSize()
{
    SetPanelText(2, QString::number(ImageWidth) + " * " + QString::number(ImageHeight));
}

bool TEaselwinForm::OpenImageFile(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (HasDocument())
        RefreshView();
    dib::Dib decoded;
    QString error;
    const bool read = ImageReader && ImageReader(fileName, decoded, error);
    bool ok = false;
    if (read)
        ok = BuildDocument(fileName, false, &decoded);
    QApplication::restoreOverrideCursor();
    if (ok) {
        PictureLoaded = true;
    } else if (!read && !error.isEmpty()) {
        // A file that could not be read says why, rather than blaming its format.
        if (WngForm)
            WngForm->Ask("Error...", error);
    } else {
        ShowWrongFormat();
    }
    return ok;
}

bool TEaselwinForm::OpenDecodedPicture(dib::Dib&& picture)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = BuildDocument(FileName, false, &picture);
    QApplication::restoreOverrideCursor();
    if (ok)
        PictureLoaded = true;
    else
        ShowWrongFormat();
    return ok;
}

bool TEaselwinForm::NewImageDocument(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = BuildDocument(fileName, true, nullptr);
    QApplication::restoreOverrideCursor();
    if (ok)
        PictureLoaded = true;
    else
        ShowWrongFormat();
    return ok;
}

bool TEaselwinForm::BuildDocument(const QString&, bool isNew, dib::Dib* decoded)
{
    dib::Dib picture;
    if (isNew) {
        if (!picture.Create(NewImage.Width, NewImage.Height, 24))
            return false;
        uint32_t colour = 0xFFFFFF;
        switch (NewImage.BackgroundIndex) {
        case 1: colour = 0; break;
        case 2: colour = ForeColor.Color; break;
        case 3: colour = BackColor.Color; break;
        default: break;
        }
        picture.Fill(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    } else {
        if (!decoded)
            return false;
        picture = std::move(*decoded);
    }
    // A picture that is refused never reaches the view, so the open document
    // keeps its own pixels.
    if (picture.Empty() || picture.Bits() != 24)
        return false;

    // LayDocument makes its buffers before it takes the old document down, so
    // when memory runs out the previous picture (moved back, same pixel
    // block) is still the open document.
    dib::Dib previous = std::move(Paint1->Bitmap());
    Paint1->Assign(std::move(picture));
    if (!LayDocument(Paint1->Bitmap())) {
        Paint1->Assign(std::move(previous));
        return false;
    }
    return AfterLayDocument();
}

bool TEaselwinForm::AfterLayDocument()
{
    ImgCtrlResetClick();
    Paint1->SetBackground(palette().color(QPalette::Button));
    SetPanelText(3, "Contour: OFF");
    RulerBoxH->SetRange(0, ImageWidth, 0);
    RulerBoxV->SetRange(0, ImageHeight, 0);
    RefreshView();
    return true;
}

bool TEaselwinForm::ResizeDocument(int width, int height)
{
    if (!ResizeBuffers(Paint1->Bitmap(), width, height))
        return false;
    Paint1->PictureChanged();
    ImgCtrlResetClick();
    SetPanelText(3, "Contour: OFF");
    RulerBoxH->SetRange(0, ImageWidth, 0);
    RulerBoxV->SetRange(0, ImageHeight, 0);
    ShowSize();
    return true;
}

bool TEaselwinForm::SaveImageFile(const QString& fileName, bool)
{
    if (!HasDocument())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RestoreImage();
    QString error;
    const bool ok = ImageWriter && ImageWriter(fileName, *WorkBitmap, error);
    QApplication::restoreOverrideCursor();
    // A write that failed is said so: the user must not leave believing the
    // picture is safe on disk.
    if (!ok && WngForm)
        WngForm->Ask("Error...", error.isEmpty() ? "The picture could not be saved to " + fileName + "." : error);
    return ok;
}

void TEaselwinForm::RefreshView()
{
    Paint1->Update();
}

// ---------------------------------------------------------------- progress and status

void TEaselwinForm::SetPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 6)
        StatusPanels[panel]->setText(text);
}

QString TEaselwinForm::PanelText(int panel) const
{
    return panel >= 0 && panel < 6 ? StatusPanels[panel]->text() : QString();
}

bool TEaselwinForm::Progress(int done, int total)
{
    KeyState* keys = KeyState::Instance();
    if (done == 0) {
        // The Escape that stopped the previous operation must not stop this one.
        while (keys) {
            keys->Poll();
            if (!keys->IsHeld(Qt::Key_Escape))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        savedStatus_ = PanelText(0);
        startTime_ = std::chrono::steady_clock::now();
    }
    int percent = total > 0 ? int(int64_t(done) * 100 / total) : 100;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime_);
    const long seconds = std::lround(double(elapsed.count()) * 0.001);
    SetPanelText(0, "Working ... " + QString::number(percent) + " %    " + QString::number(seconds) + " sec");

    bool stop = false;
    if (keys) {
        keys->Poll();
        if (keys->IsHeld(Qt::Key_Escape)) {
            RefreshView();
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            stop = true;
            percent = 100;
        }
    }
    if (percent >= 100)
        SetPanelText(0, savedStatus_);
    StatusBar->repaint();
    return stop;
}

int TEaselwinForm::StrToIntDef(const QString& text, int def)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith('$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("0x", Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    return ok ? v : def;
}

double TEaselwinForm::StrToFloatDef(const QString& text, double def)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

// ---------------------------------------------------------------- view

void TEaselwinForm::ImgCtrlZoomInClick()
{
    if (!HasDocument())
        return;
    if (ZoomPercent < 1600) {
        ZoomPercent *= 2;
        Paint1->SetZoom(std::nearbyint(ZoomPercent));
    }
}

void TEaselwinForm::ImgCtrlZoomOutClick()
{
    if (!HasDocument())
        return;
    if (ZoomPercent > 10) {
        ZoomPercent *= 0.5;
        // The view zooms by whole percents, halves to even: 12.5 shows as 12.
        Paint1->SetZoom(std::nearbyint(ZoomPercent));
    }
}

void TEaselwinForm::ImgCtrlResetClick()
{
    ZoomPercent = 100;
    Paint1->SetZoom(100);
    Paint1->SetViewXY(0, 0);
    RulerBoxH->update();
    RulerBoxV->update();
}

void TEaselwinForm::ImgCtrlRePanClick()
{
    if (!HasDocument())
        return;
    Paint1->SetCentered(!Paint1->Centered());
    CenterItem->setChecked(Paint1->Centered());
    Paint1->SetViewXY(0, 0);
}

void TEaselwinForm::StartPan(int x, int y, int X, int Y)
{
    DragMode = 20;
    panX_ = x;
    panY_ = y;
    panScrX_ = X;
    panScrY_ = Y;
}

void TEaselwinForm::PanView(int x, int y)
{
    const int vx = int(std::lround(Paint1->ViewX() + (panX_ - x) * ZoomPercent * 0.01));
    const int vy = int(std::lround(Paint1->ViewY() + (panY_ - y) * ZoomPercent * 0.01));
    Paint1->SetViewXY(vx, vy);
}

void TEaselwinForm::EndPan(Qt::MouseButton button, int X, int Y)
{
    if (X == panScrX_ && Y == panScrY_ && HasDocument()) {
        // The colour comes from the picture itself, not from the screen, so
        // zoom and the overlays cannot change it.
        const int x = Paint1->XScr2Bmp(X);
        const int y = Paint1->YScr2Bmp(Y);
        if (x >= 0 && x <= MaxX && y >= 0 && y <= MaxY) {
            const uint8_t* p = DisplayBitmap->Row(MaxY - y) + size_t(x) * 3;
            const uint32_t colour = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
            if (button == Qt::LeftButton)
                SetColour(ForeColor, colour);
            else if (button == Qt::RightButton)
                SetColour(BackColor, colour);
            ShowColourShapes();
        }
    }
    DragMode = 0;
}

void TEaselwinForm::PickColour(const dib::Dib& image, int x, int y)
{
    if (x >= 0 && x <= MaxX && y >= 0 && y <= MaxY && x < image.Width() && y < image.Height() && image.Bits() == 24) {
        const uint8_t* p = image.Row(y) + size_t(x) * 3;
        PaintColor.Bgr[0] = p[0];
        PaintColor.Bgr[1] = p[1];
        PaintColor.Bgr[2] = p[2];
        PaintColor = SetColourRecordBgr(PaintColor);
    }
    PaintColor.Factor = 1.0f;
}

void TEaselwinForm::SetColour(ColorSpec& spec, uint32_t colour)
{
    spec.Color = colour & 0xFFFFFF;
    spec = SetColourRecord(spec);
}

void TEaselwinForm::ShowColourShapes()
{
    PaintShape(ColorForg, ForeColor.Color);
    PaintShape(ColorBack, BackColor.Color);
    PaintShape(ColorPass, PaintColor.Color);
}

void TEaselwinForm::ReverseFBClick()
{
    std::swap(ForeColor, BackColor);
    ShowColourShapes();
}

void TEaselwinForm::ColorShapeClicked(QFrame* shape, ColorSpec& spec)
{
    const QColor chosen = QColorDialog::getColor(FromTColor(spec.Color), this, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return;
    SetColour(spec, ToTColor(chosen));
    PaintShape(shape, spec.Color);
}

void TEaselwinForm::ColorForgMouseDown()
{
    ColorShapeClicked(ColorForg, ForeColor);
}

void TEaselwinForm::ColorBackMouseDown()
{
    ColorShapeClicked(ColorBack, BackColor);
}

bool TEaselwinForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        if (watched == ColorForg) {
            ColorForgMouseDown();
            return true;
        }
        if (watched == ColorBack) {
            ColorBackMouseDown();
            return true;
        }
    }
    if (watched == Paint1->viewport() && (e->type() == QEvent::Paint || e->type() == QEvent::Resize)) {
        if (RulerBoxH->isVisible())
            RulerBoxH->update();
        if (RulerBoxV->isVisible())
            RulerBoxV->update();
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- mouse on the picture

void TEaselwinForm::Paint1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!HasDocument())
        return;
    if (shift.testFlag(Qt::ControlModifier) && (button == Qt::LeftButton || button == Qt::RightButton))
        StartPan(Paint1->XScr2Bmp(X), Paint1->YScr2Bmp(Y), X, Y);
}

void TEaselwinForm::Paint1MouseMove(Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!HasDocument())
        return;
    const int x = Paint1->XScr2Bmp(X);
    const int y = Paint1->YScr2Bmp(Y);
    SetPanelText(1, " X = " + QString::number(x) + " Y = " + QString::number(y));
    if (DragMode == 20 && shift.testFlag(Qt::ControlModifier))
        PanView(x, y);
}

void TEaselwinForm::Paint1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y)
{
    if (!HasDocument())
        return;
    if (DragMode == 20) {
        EndPan(button, X, Y);
        return;
    }
    if (button != Qt::LeftButton && Paint1->PopupMenu)
        Paint1->PopupMenu->popup(QCursor::pos());
}

// ---------------------------------------------------------------- settings

EditorSettings TEaselwinForm::CurrentSettings()
{
    EditorSettings s;
    s.Colors = {ForeColor.Color, BackColor.Color, DivColor.Color, LowColor.Color, HighColor.Color};
    s.Globals.Transparency = ChannelForm->TrackTrans->value();
    s.Globals.Pixelvary = ChannelForm->TrackPixelVary->value();
    s.Globals.CRed = ChannelForm->CRed->isChecked();
    s.Globals.CGreen = ChannelForm->CGreen->isChecked();
    s.Globals.CBlue = ChannelForm->CBlue->isChecked();
    s.Brush = Brush;
    s.Bump = static_cast<const BumpSettings&>(*this);
    s.BrushTypes = static_cast<const BrushTypeSettings&>(*this);
    StoreFormatOptions();
    s.FileFormats = FileFormats;
    s.Directory = Directories;
    s.NewImage = {NewImage.Width, NewImage.Height, NewImage.BackgroundIndex};
    s.Restrict = {RestrictForm->RestIndex, RestrictForm->RestEpsilon};
    s.View = {ScrollItem->isChecked(), HRulerItem->isChecked(), VRulerItem->isChecked()};
    s.Font = TextFont;
    return s;
}

void TEaselwinForm::UseSettings(const EditorSettings& s)
{
    SetColour(ForeColor, s.Colors.FPick);
    SetColour(BackColor, s.Colors.BPick);
    SetColour(DivColor, s.Colors.DPick);
    SetColour(LowColor, s.Colors.LPick);
    SetColour(HighColor, s.Colors.HPick);
    ShowColourShapes();
    ChannelForm->ShowColours();

    ChannelForm->TrackTrans->setValue(s.Globals.Transparency);
    ChannelForm->TrackPixelVary->setValue(s.Globals.Pixelvary);
    ChannelForm->CRed->setChecked(s.Globals.CRed);
    ChannelForm->CGreen->setChecked(s.Globals.CGreen);
    ChannelForm->CBlue->setChecked(s.Globals.CBlue);

    Brush = s.Brush;
    static_cast<BumpSettings&>(*this) = s.Bump;
    static_cast<BrushTypeSettings&>(*this) = s.BrushTypes;

    FileFormats = s.FileFormats;
    ApplyFormatOptions();
    Directories = s.Directory;
    NewImage = {s.NewImage.Width, s.NewImage.Height, s.NewImage.Color_index};

    RestrictForm->RestIndex = s.Restrict.Index;
    RestrictForm->RestEpsilon = s.Restrict.Epsylon;
    RestrictForm->ShowRestriction();

    ScrollItem->setChecked(s.View.Scroll);
    HRulerItem->setChecked(s.View.HRuler);
    VRulerItem->setChecked(s.View.VRuler);
    // Unchecked scroll bars leave the view as it is.
    if (s.View.Scroll)
        Paint1->SetScrollBarsShown(true);
    RulerBoxH->setVisible(s.View.HRuler);
    RulerBoxV->setVisible(s.View.VRuler);

    TextFont = s.Font;
}

void TEaselwinForm::ApplyFormatOptions()
{
    ::ApplyFormatOptions(FileFormats, ImageIO.Params);
}

void TEaselwinForm::StoreFormatOptions()
{
    ::StoreFormatOptions(ImageIO.Params, FileFormats);
}

void TEaselwinForm::ReadChannelSettings()
{
    ::ReadChannelSettings(*this, *ChannelForm, *RestrictForm);
}
