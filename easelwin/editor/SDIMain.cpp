/*
 * Builds the editor's main window and carries clicks, keys and mouse events to the code that
 * answers them. Menu items and tool buttons meet in one handler that looks their Tag up in two
 * tables. Mouse positions become picture coordinates and go to the stroke engine or to the page
 * found through ActionKind, while DragMode decides what a move or release means. Opening, creating
 * and undoing end by bringing view, rulers and page in line with the new buffers. The constructor
 * only builds; the first activation loads the settings and opens a picture.
 */
#include "SDIMain.h"

#include "ActionsForm1.h"
#include "BrushForm1.h"
#include "ChannelForm1.h"
#include "Contourimage.h"
#include "Availability.h"
#include "DialogTable.h"
#include "GradientForm1.h"
#include "GrayScaleForm1.h"
#include "Gradientmask.h"
#include "ImageView.h"
#include "NewImage1.h"
#include "PageTable.h"
#include "KeyState.h"
#include "Random31.h"
#include "RestrictForm1.h"
#include "Ruler.h"
#include "TextForm1.h"
#include "WngForm1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it has this function at file scope. It
// registers the icons even when the resources are linked in from a static library.
static void InitEditorResources()
{
    Q_INIT_RESOURCE(easelwin);
}

TEaselwinForm* EaselwinForm = nullptr;

namespace {

const char* const kTitle = "Quillomat_24";
const char* const kWrongFormat = "Wrong image format, press any button to continue !";
// Added to the reader's own warning text when a file was decoded only in part.
const char* const kOpenPartly = "\n\nPress OK to open the part that was read, Cancel to keep the current picture.";

// Status panels: widths and texts at start.
constexpr int kPanelWidths[6] = {150, 100, 80, 100, 65, 50};
const char* const kPanelTexts[6] = {"Quillomat_24 running....", "X =  Y =", "", "Conture OFF ", "Restrict 0", ""};

// Shape codes of the Draw page's menu: one-colour and two-colour shapes.
struct ShapeCode {
    const char* item;
    int plain;
    int mixed;
};
// A shape that can be filled with two colours has a second code, such as 3 and 12 for the filled
// rectangle. The others repeat one code in both columns.
const ShapeCode kShapeCodes[] = {
    {"P12Hand", 22, 22},    {"P12HandDisc", 22, 22}, {"P12Line", 1, 1},       {"P12GradL", 2, 2},
    {"P12RectF", 3, 12},    {"P12EllipF", 4, 13},    {"P12Text", 6, 6},       {"P12RectO", 7, 7},
    {"P12EllipO", 8, 8},    {"P12CircleF", 9, 14},   {"P12CircleO", 10, 10},
};

// Descriptions and patterns alternate between bars. The closing bar and the semicolon after the
// last pattern of the first entry leave empty parts, which QtNameFilters drops.
const char* const kFileFilter =
    "All supported graphics|*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.tga;*.targa;|JPEG files "
    "(*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF files (*.gif)|*.gif|TIFF files (*.tif;*.tiff)|*.tif;*.tiff|PCX files "
    "(*.pcx)|*.pcx|PNG files (*.png)|*.png|BMP files (*.bmp)|*.bmp|TARGA files (*.tga,*.targa)|*.tga;*.targa|";

// "Description|pattern;pattern|..." as Qt's name filters.
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    // Takes the parts in pairs. The empty part after the closing bar has no partner, so the loop
    // ends before it.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        out << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// A 24-bit picture as Qt sees it, for the clipboard.
QImage DibToImage(const dib::Dib& dib)
{
    // Gives an empty image for a picture that is not 24-bit or when no image can be made, so the
    // caller must test for null.
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    if (image.isNull() || dib.Bits() != 24)
        return {};
    for (int y = 0; y < dib.Height(); ++y) {
        const uint8_t* src = dib.ViewRow(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The picture stores blue, green, red, hence the reversed indexes.
        for (int x = 0; x < dib.Width(); ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

// A TColor keeps red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor FromTColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The reverse of FromTColor; the alpha of the Qt colour is dropped.
uint32_t ToTColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// The style rule selects the frame by its object name, so the name must be set before this is
// called.
void PaintShape(QFrame* shape, uint32_t colour)
{
    shape->setStyleSheet(QString("QFrame#%1 { background-color: %2; border: 1px solid #404040; }")
                             .arg(shape->objectName(), FromTColor(colour).name()));
}

} // namespace

// The order matters: the tool panel makes the pages, the menus come after it, then the view, and
// last the dialogs, which receive the finished window.
TEaselwinForm::TEaselwinForm(QWidget* owner) : QMainWindow(owner), Settings(kSettingsKey)
{
    InitEditorResources();
    setObjectName("EaselwinForm");
    setWindowTitle(kTitle);
    // Tahoma, 11 pixels high; DejaVu Sans stands in for it on every machine.
    QFont tahoma("DejaVu Sans");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // Strokes and whole-picture passes take their snapshots on the one ring.
    OnPushUndo = [this] { PushUndo(); };
    OnPushUndoTakingWork = [this] { return PushUndoTakingWork(); };
    OnCountStroke = [this] { CountStrokeForUndo(); };

    BuildStatusBar();
    BuildToolPanel();
    BuildMenus();
    ImageReader = [this](const QString& name, dib::Dib& picture, QString& error) {
        return ReadPictureFile(name, picture, error);
    };

    // Reading and writing go through replaceable functions, and the code that uses them tests for
    // an empty one first.
    ImageWriter = [this](const QString& name, const dib::Dib& picture, QString& error) {
        return WritePictureFile(name, picture, error);
    };
    UndoWriter = [this](const dib::Dib& picture, int level, std::vector<uint8_t>& stream) {
        return WriteUndoStream(picture, level, stream);
    };
    UndoReader = [this](const std::vector<uint8_t>& stream, dib::Dib& picture) {
        return ReadUndoStream(stream, picture);
    };
    // Connected only after the tabs are in place. Adding the first tab already changes the current
    // page, and the handler uses the view, which does not exist yet at that point.
    connect(NoteTool, &QTabWidget::currentChanged, this, &TEaselwinForm::NoteToolPageChanged);
    connect(action_btn, &QToolButton::clicked, this, &TEaselwinForm::action_btnClick);

    PanelPaint = new QWidget(this);
    PanelPaint->setObjectName("PanelPaint");
    Paint1 = new TImageView(PanelPaint);
    Paint1->SetBackground(palette().color(QPalette::Window));
    RulerBoxH = new TRuler(Qt::Horizontal, Paint1, PanelPaint);
    RulerBoxH->setObjectName("RulerBoxH");
    RulerBoxV = new TRuler(Qt::Vertical, Paint1, PanelPaint);
    RulerBoxV->setObjectName("RulerBoxV");
    // Hidden to match the ruler items of the View menu, which start unchecked.
    RulerBoxH->hide();
    RulerBoxV->hide();
    auto* grid = new QGridLayout(PanelPaint);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(RulerBoxH, 0, 1);
    grid->addWidget(RulerBoxV, 1, 0);
    grid->addWidget(Paint1, 1, 1);
    // Scrolling and resizing show up as events of the viewport; eventFilter uses them to redraw
    // the rulers.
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

    // The stroke engine reaches the view through these; the previews are
    // drawn over the view and never touch the picture.
    OnRefreshView = [this] { RefreshView(); };
    OnShowRubber = [this](const RubberFigure& f) {
        // Indexed by the figure's kind, so this order must follow the order of the kinds in
        // RubberFigure.
        static const TImageView::RubberKind kKinds[] = {TImageView::RubberKind::None, TImageView::RubberKind::Line,
                                                        TImageView::RubberKind::Rectangle,
                                                        TImageView::RubberKind::Ellipse, TImageView::RubberKind::Circle};
        if (f.kind == RubberFigure::None) {
            Paint1->ClearRubberBand();
            return;
        }
        TImageView::RubberBand band;
        band.kind = kKinds[f.kind];
        band.points = {QPoint(f.x0, f.y0), QPoint(f.x1, f.y1)};
        band.width = f.width;
        Paint1->SetRubberBand(band);
    };
    // One dialog per table row, in table order. SettingsClick pairs row i with Dialogs[i] and
    // depends on it.
    for (const DialogRow& row : DialogTable())
        Dialogs.push_back(row.make(*this));

    DisableUnbuiltControls(*this);
    TitleBase.clear();
    FileName.clear();
    FormCreate();
}

TEaselwinForm::~TEaselwinForm()
{
    // The global pointer is cleared only when it names this window, so another window's entry
    // survives.
    if (EaselwinForm == this)
        EaselwinForm = nullptr;
    // The tool forms hold references into the stroke engine, a base of this
    // window that is gone before QWidget's destructor deletes the children:
    // they go first, while everything they point at is still alive, and
    // without this window's event filter, which reads widgets being deleted.
    for (QObject* watched : findChildren<QObject*>())
        watched->removeEventFilter(this);
    // The search starts again after each deletion, because deleting one child may take others with
    // it and a list made beforehand could hold dead pointers.
    while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

// ---------------------------------------------------------------- layout

void TEaselwinForm::BuildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // The loop index is the panel number that SetPanelText and PanelText use.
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

// The name serves twice, as object name for lookups and as file name of the icon. The Tag is what
// SettingsClick reads to find the command. PanelTU must exist already, as it becomes the parent.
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
    // The tags are the ones the menu items carry, so a button and its menu item run the same
    // command. Zooming and centring have tag 0 and are connected by name below.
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
        // Eight buttons to a row: button 9, counted from 0, lands in row 1, column 1.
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
    // Tab, page object and table row share one index, which PageOfKind and NoteToolPageChanged
    // rely on. The layout is made before Build because pages add their controls to it. The menus
    // do not exist yet, so a page that needs a popup has to connect to it in StartUp.
    for (const PageRow& row : PageTable()) {
        auto* w = new QWidget(NoteTool);
        w->setObjectName(row.name);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        Pages.push_back(row.make(*this, row));
        Pages.back()->Build(w);
        NoteTool->addTab(w, row.tab);
    }
    column->addWidget(NoteTool, 1);

    PanelTD = new QWidget(PanelTool);
    PanelTD->setObjectName("PanelTD");
    auto* td = new QGridLayout(PanelTD);
    td->setContentsMargins(0, 0, 0, 0);
    td->setSpacing(3);
    // A plain frame has no click signal, so these frames report their presses through eventFilter.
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
    // The same tag as the gradient item of the Settings menu, so both open the same dialog.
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
    connect(AppImage, &QPushButton::clicked, this, &TEaselwinForm::AppImageClick);
    td->addWidget(AppConture, 1, 2, 1, 2);
    td->addWidget(AppMask, 1, 4);
    // The number is passed directly; the Tag properties of these two buttons play no part in the
    // click.
    connect(AppConture, &QPushButton::clicked, this, [this] { AppContureClick(16); });
    connect(AppMask, &QPushButton::clicked, this, [this] { AppContureClick(17); });
    column->addWidget(PanelTD);
}

// A tag of 0 leaves the item unconnected, and the caller must connect a handler of its own. Any
// other tag goes to SettingsClick.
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
    UndoItem = MenuItem(edit, "UndoItem", "&Undo", 11, QKeySequence("Ctrl+Z"));
    // There is nothing to undo yet; ShowUndoState enables the item once the ring holds a snapshot.
    UndoItem->setEnabled(false);
    edit->addSeparator();
    MenuItem(edit, "CClipItem", "Copy image to clipboard", 12, QKeySequence("Ctrl+C"));
    MenuItem(edit, "EClipItem", "Empty clipboard", 13, QKeySequence("Ctrl+E"));
    MenuItem(edit, "ClearItem", "Clear Image", 14, QKeySequence("Ctrl+D"));
    edit->addSeparator();
    connect(MenuItem(edit, "AppImageItem", "Apply action on image", 0, QKeySequence("Ctrl+Ins")), &QAction::triggered,
            this, &TEaselwinForm::AppImageClick);
    connect(MenuItem(edit, "AppContureItem", "Apply action on contour", 0, QKeySequence("Shift+Ins")),
            &QAction::triggered, this, [this] { AppContureClick(16); });
    connect(MenuItem(edit, "AppMaskItem", "Apply action through mask", 0, QKeySequence("Ctrl+M")),
            &QAction::triggered, this, [this] { AppContureClick(17); });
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
    // A click first flips the check by itself. ImgCtrlRePanClick then sets it again from the view,
    // so the two agree even when there is no change to match.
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
        // An action group is exclusive by default, which gives these items their one-of-many
        // behaviour. The group belongs to the menu and is deleted with it.
        auto* group = new QActionGroup(m);
        for (const auto& [itemName, text] : items) {
            QAction* a = m->addAction(text);
            a->setObjectName(itemName);
            a->setCheckable(true);
            group->addAction(a);
        }
        // The first item is the starting choice. Checking it here emits no triggered signal, so no
        // handler runs.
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
    PMenu14 = radioMenu("PMenu14", {{"P14Hand", "Free Hand"}, {"P14HandDisc", "Jittered Hand"}});
    PMenu17 = radioMenu("PMenu17", {{"P170Persp", "Perspective"}, {"P170Bilin", "Bilinear"}});
    // P170Click stores these tags as the warp method: 0 for perspective, 1 for bilinear.
    PMenu17->actions()[0]->setProperty("Tag", 0);
    PMenu17->actions()[1]->setProperty("Tag", 1);
    PMenu17->addSeparator();
    // A second group in the same menu, so that a constraint can be chosen without unchecking the
    // warp method.
    auto* movement = new QActionGroup(PMenu17);
    const char* const constraints[7] = {"Free points",    "X length fixed",  "Y length fixed",  "X mirror",
                                        "Y mirror",       "Diagonal mirror", "All points fixed"};
    for (int i = 0; i < 7; ++i) {
        QAction* a = PMenu17->addAction(constraints[i]);
        a->setObjectName(QString("P171Item%1").arg(i + 1));
        a->setCheckable(true);
        a->setChecked(i == 0);
        // Constraints count from 1, so "Free points" is 1 and "All points fixed" is 7. P171Click
        // stores this number.
        a->setProperty("Tag", i + 1);
        movement->addAction(a);
        connect(a, &QAction::triggered, this, &TEaselwinForm::P171Click);
    }
    const std::pair<QMenu*, void (TEaselwinForm::*)()> handlers[] = {
        {PMenu11, &TEaselwinForm::P11Click}, {PMenu12, &TEaselwinForm::P12Click},
        {PMenu13, &TEaselwinForm::P13Click}, {PMenu14, &TEaselwinForm::P14Click}};
    for (const auto& [menu, handler] : handlers)
        for (QAction* a : menu->actions())
            connect(a, &QAction::triggered, this, handler);
    // Only the first two items choose the method; the rest of this menu was connected to P171Click
    // in the loop above.
    for (QAction* a : {PMenu17->actions()[0], PMenu17->actions()[1]})
        connect(a, &QAction::triggered, this, &TEaselwinForm::P170Click);
}

// ---------------------------------------------------------------- tool pages

// ---------------------------------------------------------------- start-up and closing

void TEaselwinForm::FormCreate()
{
    // Leaves the one-time initialisation to the first activation of the window.
    Activated = false;
}

void TEaselwinForm::FormActivate()
{
    // Activation comes again whenever the user returns to the window, but the work below is done
    // once.
    if (Activated)
        return;
    TitleBase = QString(kTitle) + " ";
    ZoomPercent = 100.0;
    // The first tab was current before the page-change handler was connected, so page kind and
    // popup menu are set by hand in this method.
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
    // Seeded from the clock, so the random terms differ from one run to the next.
    RuntimeRandom().Seed(uint64_t(std::time(nullptr)));
    // The defaults must be in place before LoadSettings, which starts from the current values and
    // lets the stored ones replace them.
    if (TBrushForm* brush = Dialog<TBrushForm>()) {
        brush->SetDefaults();
        brush->ApplySettings();
    }
    LoadSettings();
    WarpPoints[6] = {0, 1}; // WarpMethod perspective, WarpConstraint free points
    BumpFactor = 1.0f;
    CompositeType = 5;
    if (ActionsForm) {
        ActionsForm->PlaceInto(NoteTool);
        ActionsForm->Actions_LB1->setCurrentRow(0);
        action_btn->setText(ActionsForm->Actions_LB1->item(0)->text());
    } else {
        action_btn->setText("1.   Draw");
    }
    // The start choices of the lists; a choice made here is no click.
    for (QListWidget* list : NoteTool->findChildren<QListWidget*>()) {
        if (list->objectName() == "Actions_LB1")
            continue;
        const QSignalBlocker quiet(list);
        if (list->count() > 0)
            list->setCurrentRow(0);
        list->setProperty("Tag", 0);
    }
    // Comes after the lists were put on row 0, so a page can choose another starting row, as the
    // Retouch page does.
    for (const auto& page : Pages)
        page->StartUp();
    if (TGradientForm* gradient = Dialog<TGradientForm>())
        gradient->SetDefaultGradient();
    else
        SetDefaultGradient(GradientPalette);
    Paint1->PopupMenu = PMenu12;
    InitUndo();
    // Set before a picture is opened. Opening can show a message, and the activation that follows
    // its closing must not run all this again.
    Activated = true;

    // The file named when the program was started opens first; otherwise
    // (or when it cannot be read) the editor opens on a blank picture of the
    // new-picture size, so there is something to paint on at once.
    if (!StartFile.isEmpty())
        OpenStartFile();
    else
        OpenBlankPicture();
}

void TEaselwinForm::OpenStartFile(int waited)
{
    // The window is shown first: a large or slow file is then read with the
    // progress in the status bar and Escape to stop it, not behind nothing.
    const QWindow* window = windowHandle();
    // Looks again every 20 ms while the window is not on screen. The waited time grows by 20 each
    // round, so after 100 rounds the file is opened anyway.
    if (isVisible() && window && !window->isExposed() && waited < 2000) {
        // The timer is tied to this window and is dropped if the window goes first.
        QTimer::singleShot(20, this, [this, waited] { OpenStartFile(waited + 20); });
        return;
    }
    // Draws the window at once, since reading keeps the event loop from doing it.
    if (isVisible())
        repaint();
    // The user may have opened something else during the wait, so the blank picture comes only
    // when no document is there.
    if (!OpenNamedFile(StartFile) && !HasDocument())
        OpenBlankPicture();
}

// The temporary name is for the caption only. FileNamed stays false, so a save asks for a real
// name, and a failure puts the old name back.
void TEaselwinForm::OpenBlankPicture()
{
    const QString old = FileName;
    FileName = "temp_picture.bmp";
    if (NewImageDocument(FileName)) {
        FileNamed = false;
        ShowFileCaption();
        ShowSize();
    } else {
        FileName = old;
    }
}

// The current values are the starting point, so an entry that the reader does not set keeps what
// it has now.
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

// The settings are written first, while controls and document are still in place.
void TEaselwinForm::FormClose()
{
    SaveSettings();
    // The display picture belongs to the view and stays with it.
    if (HasDocument())
        ReleaseDocument();
}

// Goes through close, so closeEvent still asks about unsaved changes.
void TEaselwinForm::ExitItemClick()
{
    close();
}

// The first activation reaches FormActivate from here, before the base class handles the event.
bool TEaselwinForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TEaselwinForm::closeEvent(QCloseEvent* e)
{
    if (!MayLeavePicture()) {
        // An ignored close event keeps the window open; nothing has been saved or released at this
        // point.
        e->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- commands

namespace {

// The commands of the menu items and tool-bar buttons, one row per Tag; the
// dialogs' commands are the rows of the dialog table. A command that needs a
// picture does nothing without one. Tags without a row (printing, and the
// dialogs that have not arrived) do nothing.
struct Command {
    int tag;
    // When set, the command is skipped while no document is open, so its function may use the
    // picture buffers without asking.
    bool needsPicture;
    void (*run)(TEaselwinForm& form);
};
// The functions capture nothing and so fit plain function pointers. The tags must be unique,
// because the search runs every row that matches.
const Command kCommands[] = {
    {1, false, [](TEaselwinForm& f) { f.NewClick(); }},
    {2, false, [](TEaselwinForm& f) { f.OpenClick(); }},
    {3, true, [](TEaselwinForm& f) { f.SaveClick(false); }},
    {4, true, [](TEaselwinForm& f) { f.SaveClick(true); }},
    {5, true, [](TEaselwinForm& f) { f.RevertClick(); }},
    {11, false, [](TEaselwinForm& f) { f.Undo(); }},
    {12, true, [](TEaselwinForm& f) { f.CopyImageToClipboard(); }},
    {13, false, [](TEaselwinForm& f) { f.EmptyClipboard(); }},
    {14, true, [](TEaselwinForm& f) { f.ClearImage(); }},
    {18, true, [](TEaselwinForm& f) { f.InvertMaskClick(); }},
    {19, true, [](TEaselwinForm& f) { f.InvertContourClick(); }},
    {27, false, [](TEaselwinForm& f) { f.ChooseFont(); }},
    {28, false, [](TEaselwinForm& f) { f.ResetAllSettings(); }},
    {31, false, [](TEaselwinForm& f) { f.Paint1->SetScrollBarsShown(f.ScrollItem->isChecked()); }},
    {32, false, [](TEaselwinForm& f) { f.RulerBoxH->setVisible(f.HRulerItem->isChecked()); }},
    {33, false, [](TEaselwinForm& f) { f.RulerBoxV->setVisible(f.VRulerItem->isChecked()); }},
    {34, false, [](TEaselwinForm& f) { f.PanelTool->setVisible(f.VTbarItem->isChecked()); }},
    {101, true, [](TEaselwinForm& f) { f.MaskFromTile(); }},
    {102, true, [](TEaselwinForm& f) { f.MaskFromPicture(); }},
    {310, false, [](TEaselwinForm& f) { f.ToggleToolbarSide(); }},
};

} // namespace

// Tells whether a tag leads anywhere, in the command table or in the dialog table.
bool TEaselwinForm::CommandExists(int tag)
{
    for (const Command& c : kCommands)
        if (c.tag == tag)
            return true;
    for (const DialogRow& row : DialogTable())
        if (row.tag == tag)
            return true;
    return false;
}

void TEaselwinForm::SettingsClick()
{
    // Without a sender, as in a direct call, the tag is 0, which matches no command and is refused
    // for the dialogs below.
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    for (const Command& c : kCommands)
        if (c.tag == tag && (!c.needsPicture || HasDocument()))
            c.run(*this);
    const std::span<const DialogRow> dialogs = DialogTable();
    // The row and the dialog made from it share the index. Both sizes are tested because the two
    // lists are filled separately.
    for (size_t i = 0; i < dialogs.size() && i < Dialogs.size(); ++i)
        if (dialogs[i].tag == tag && tag != 0 && (!dialogs[i].needsPicture || HasDocument()))
            dialogs[i].run(*this, *Dialogs[i]);
    // Takes off one override cursor that a command may have left; with none set the call does
    // nothing.
    QApplication::restoreOverrideCursor();
}

void TEaselwinForm::ToggleToolbarSide()
{
    auto* row = static_cast<QHBoxLayout*>(centralWidget()->layout());
    const bool atLeft = row->indexOf(PanelTool) == 0;
    row->removeWidget(PanelTool);
    // The index counts after the removal, when only the picture panel is left: 1 puts the tools to
    // its right, 0 to its left.
    row->insertWidget(atLeft ? 1 : 0, PanelTool);
}

void TEaselwinForm::ShowFileCaption()
{
    setWindowTitle(TitleBase + " - " + FileName);
}

// Works only with Qt's own file dialog, whose layout is a grid. With any other layout the dialog
// is left without a preview.
void TEaselwinForm::AddFilePreview(QFileDialog& dialog)
{
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* preview = new QLabel(&dialog);
        preview->setObjectName("SavePreview");
        preview->setFixedSize(160, 160);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        // Adds a new last column that spans all the rows.
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        // Using the preview as the connection's context ends the connection together with the
        // label.
        connect(&dialog, &QFileDialog::currentChanged, preview, [this, preview](const QString& path) {
            preview->clear();
            // The file is read by the editor's own reader, which refuses
            // what it cannot decode; large files are not read for a glance.
            const QFileInfo info(path);
            // The limit is 32 times 1,048,576 bytes. The label was cleared above, so a folder, a
            // larger file or a failed read shows nothing.
            if (!info.isFile() || info.size() > (32 << 20) || !ImageReader)
                return;
            dib::Dib picture;
            QString error;
            if (ImageReader(path, picture, error))
                preview->setPixmap(QPixmap::fromImage(DibToImage(picture).scaled(
                    preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
    }
}

// Returns an empty string when the user cancels. The native dialog is switched off because
// AddFilePreview needs the Qt one.
QString TEaselwinForm::RunOpenDialog()
{
    QFileDialog dialog(this, "Open", QString::fromStdString(Directories.ImageOpen));
    dialog.setObjectName("OpenDialog");
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(QtNameFilters(kFileFilter));
    AddFilePreview(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString TEaselwinForm::RunSaveDialog()
{
    QFileDialog dialog(this, "Save As", QString::fromStdString(Directories.ImageSave));
    dialog.setObjectName("SaveDialog");
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "photo" becomes "photo.bmp".
    dialog.setDefaultSuffix("bmp");
    dialog.setNameFilters(QtNameFilters(kFileFilter));
    // "SaveAs dialog with preview" of the preferences.
    if (SavePreview)
        AddFilePreview(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Unsaved changes are settled before the file dialog appears, so a cancel there costs nothing.
void TEaselwinForm::OpenClick()
{
    if (!MayLeavePicture())
        return;
    try {
        const QString chosen = RunOpenDialog();
        if (!chosen.isEmpty())
            OpenNamedFile(chosen);
    } catch (...) {
        // A failure inside the open leaves the editor as it was.
    }
}

// The name is taken over before reading and put back when reading fails or is stopped. Caption,
// size panel and remembered folder change only after success, so a refused file leaves no trace.
bool TEaselwinForm::OpenNamedFile(const QString& name)
{
    const QString old = FileName;
    FileName = name;
    if (!OpenImageFile(FileName)) {
        FileName = old;
        return false;
    }
    FileNamed = true;
    ShowFileCaption();
    ShowSize();
    Directories.ImageOpen = QFileInfo(FileName).absolutePath().toStdString();
    return true;
}

// Returns true only when the file was written. MayLeavePicture passes this on, so a cancelled
// dialog or a failed write keeps the picture open.
bool TEaselwinForm::SaveUnderChosenName()
{
    const QString chosen = RunSaveDialog();
    if (chosen.isEmpty())
        return false;
    const QString old = FileName;
    // The flag is kept beside the name, because an unnamed picture must still be unnamed after a
    // failed save.
    const bool oldNamed = FileNamed;
    FileName = chosen;
    ShowFileCaption();
    if (!SaveImageFile(FileName, true)) {
        // The picture is not on disk under the new name; keep the old one.
        FileName = old;
        FileNamed = oldNamed;
        ShowFileCaption();
        return false;
    }
    FileNamed = true;
    Directories.ImageSave = QFileInfo(FileName).absolutePath().toStdString();
    return true;
}

// The two save commands differ only in the argument; a picture without a file takes the "Save As"
// way in both cases.
void TEaselwinForm::SaveClick(bool saveAs)
{
    if (!PictureLoaded) {
        if (WngForm)
            WngForm->Tell("Error...", "Nothing loaded, nothing to save. Press any button. ");
        return;
    }
    // A picture made with New has no file yet: it is saved under a name the
    // user gives, never under a made-up name in whatever folder is current.
    if (saveAs || !FileNamed) {
        SaveUnderChosenName();
        return;
    }
    // Writing over the existing file needs the user's OK first.
    if (WngForm && WngForm->Ask("Save...", "Press OK to save all changes !"))
        SaveImageFile(FileName, false);
}

// True means the caller may drop the open picture. An unchanged picture passes without a question.
bool TEaselwinForm::MayLeavePicture()
{
    if (!HasDocument() || !Modified || !WngForm)
        return true;
    switch (WngForm->AskSave("Save...", "The picture has changes that are not saved. Save them first?")) {
    case TWngForm::SaveAnswer::Discard:
        return true;
    case TWngForm::SaveAnswer::Save:
        // The result of the save is the answer, so a picture that could not be written is not
        // dropped.
        return FileNamed ? SaveImageFile(FileName, false) : SaveUnderChosenName();
    default:
        return false;
    }
}

void TEaselwinForm::RevertClick()
{
    if (!WngForm || !WngForm->Ask("Revert...", "Press OK to lose all changes since your last save!"))
        return;
    // A picture that was never saved has no file to go back to.
    if (!FileNamed)
        return;
    // Reopening the file lays a new document, which also empties the undo ring and resets the
    // zoom.
    if (OpenImageFile(FileName))
        ShowSize();
}

void TEaselwinForm::NewClick()
{
    if (!MayLeavePicture())
        return;
    const QString old = FileName;
    FileName = "temp_picture.bmp";
    // The global name is the dialog, the plain name the window's own record of size and
    // background, so the colons are needed.
    if (::NewImage) {
        ::NewImage->exec();
        if (::NewImage->OkPressed) {
            // The record keeps the answers, so they are also what CurrentSettings stores.
            NewImage.Width = ::NewImage->EdWidth->value();
            NewImage.Height = ::NewImage->EdHeight->value();
            NewImage.BackgroundIndex = ::NewImage->BackgroundIndex;
            if (NewImageDocument(FileName)) {
                FileNamed = false;
                ShowFileCaption();
                ShowSize();
                return;
            }
        }
    }
    // Reached on a cancel or when the picture could not be made; the open document keeps its name.
    FileName = old;
}

void TEaselwinForm::ChooseFont()
{
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, FontOf(TextFont), this, QString(), QFontDialog::DontUseNativeDialog);
    if (ok && HasDocument()) {
        // The font as Qt knows it is kept beside its stored form, and both must change together.
        CanvasFont = chosen;
        TextFont = SpecOf(chosen); // kept in the settings
    }
}

void TEaselwinForm::CopyImageToClipboard()
{
    // Copies the committed work picture, not the display one. The command table lets this run only
    // with a document, so the pointer may be followed.
    const QImage image = DibToImage(*WorkBitmap);
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void TEaselwinForm::EmptyClipboard()
{
    QGuiApplication::clipboard()->clear();
}

void TEaselwinForm::ClearImage()
{
    // The snapshot comes before the first change, or undo would bring back a cleared picture.
    PushUndo();
    const uint32_t c = BackColor.Color;
    DisplayBitmap->Fill(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    // Both pictures get the colour. If only the display were filled, restoring it from the work
    // copy would bring the old picture back.
    WorkBitmap->Fill(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    iplSet(LevelImage.get(), 0);
    iplSet(MaskImage.get(), 0);
    Modified = true;
    SetPanelText(3, "Contour: OFF");
    ResetContourState();
    Paint1->PictureChanged();
    RefreshView();
}

void TEaselwinForm::InvertMaskClick()
{
    // Exclusive-or with 255 inverts each byte in place: 0 becomes 255 and 200 becomes 55. A second
    // call gives the first mask back.
    iplXorS(LevelImage.get(), LevelImage.get(), 255);
}

void TEaselwinForm::InvertContourClick()
{
    // There may be no contour image yet, and then there is nothing to invert.
    if (ContourImage)
        iplXorS(ContourImage.get(), ContourImage.get(), 255);
}

void TEaselwinForm::ResetAllSettings()
{
    if (!WngForm || !WngForm->Ask("Reset all...", "Press OK to set all parameters to default!"))
        return;
    if (TBrushForm* brush = Dialog<TBrushForm>()) {
        brush->SetDefaults();
        brush->ApplySettings();
    }
    TRestrictForm& restrict = *Dialog<TRestrictForm>();
    // The defaults only change the dialog's controls; the chosen rule and tolerance are taken over
    // by the OK handler, so both are called in this order.
    restrict.RestDefClick();
    restrict.RestOKClick();
    TChannelForm& channels = *Dialog<TChannelForm>();
    // The same two steps as for the restrictions: defaults first, then OK.
    channels.Chann_defClick();
    channels.Chann_OKClick();
}

// Lends the mask buffer to one pass: saves its content, lets fill write a new mask, applies the
// page through it and puts the old content back.
void TEaselwinForm::ApplyThroughWholeMask(int how, const std::function<void()>& fill)
{
    // The user's mask and changed area come back afterwards.
    const size_t levelBytes = size_t(RowStride8) * size_t(ImageHeight);
    const std::vector<uint8_t> level(LevelBits, LevelBits + levelBytes);
    const int32_t changed[4] = {ChangedRowFrom, ChangedRowTo, ChangedColFrom, ChangedColTo};
    // The changed area is opened to the whole picture, so that the pass covers every pixel of the
    // mask.
    ChangedRowFrom = 0;
    ChangedRowTo = ImageHeight;
    ChangedColFrom = 0;
    ChangedColTo = ImageWidth;
    fill();
    // The callers pass 101 or 102. AppContureClick treats any number but 16 as the mask route, and
    // its button test for 17 does not apply, so the callers make that test themselves.
    AppContureClick(how);
    // The old bytes go back only if the buffer still has the size they were copied from.
    if (LevelBits && size_t(RowStride8) * size_t(ImageHeight) == levelBytes)
        std::copy(level.begin(), level.end(), LevelBits);
    ChangedRowFrom = changed[0];
    ChangedRowTo = changed[1];
    ChangedColFrom = changed[2];
    ChangedColTo = changed[3];
}

void TEaselwinForm::MaskFromTile()
{
    // The active page through the full mask, which the tile caps pixel by
    // pixel; only a page with a painter of its own can walk a mask.
    if (!HasDocument() || !TileBits || !AppMask->isEnabled() || !LevelBits)
        return;
    ApplyThroughWholeMask(101, [this] {
        // Fills the picture's width in each row and steps by the row stride, which may be longer
        // because of padding.
        for (int32_t row = 0; row < ImageHeight; ++row)
            std::fill_n(LevelBits + size_t(row) * size_t(RowStride8), size_t(ImageWidth), uint8_t(255));
    });
}

void TEaselwinForm::MaskFromPicture()
{
    // The picture's own greys become the mask the active page is applied
    // through; only a page with a painter of its own can walk a mask.
    if (!HasDocument() || !AppMask->isEnabled() || !LevelBits || !DisplayBits)
        return;
    TGrayScaleForm* dialog = Dialog<TGrayScaleForm>();
    if (!dialog)
        return;
    // The grey-scale dialog is borrowed for this question, so its caption is changed for the
    // showing and put back.
    const QString caption = dialog->windowTitle();
    dialog->setWindowTitle("Auto mask image");
    dialog->exec();
    dialog->setWindowTitle(caption);
    // The document is tested again because the dialog ran its own event loop.
    if (!dialog->OkPressed || !HasDocument())
        return;
    // Turns the display picture grey in place; the fill function below reads the mask from it.
    TContourImage::TwistToGray(DisplayImage.get(), dialog->Weight());
    ApplyThroughWholeMask(102, [this] {
        for (int32_t row = 0; row < ImageHeight; ++row) {
            const uint8_t* grey = DisplayBits + size_t(row) * size_t(RowStride24);
            uint8_t* mask = LevelBits + size_t(row) * size_t(RowStride8);
            // In a grey picture the three bytes of a pixel are equal, so the first one is enough.
            for (int32_t x = 0; x < ImageWidth; ++x)
                mask[x] = grey[size_t(x) * 3];
        }
        // Must follow the copying, since restoring the display picture replaces the greys with the
        // colours again.
        RestoreImage();
    });
}

// ---------------------------------------------------------------- pages

TToolPage* TEaselwinForm::PageOfKind(int32_t kind) const
{
    // The table row and the page share an index. Null means that no page has this kind, and
    // callers have to test for it.
    const std::span<const PageRow> rows = PageTable();
    for (size_t i = 0; i < rows.size() && i < Pages.size(); ++i)
        if (rows[i].actionKind == kind)
            return Pages[i].get();
    return nullptr;
}

void TEaselwinForm::NoteToolPageChanged(int index)
{
    const std::span<const PageRow> rows = PageTable();
    // Qt reports index -1 when no tab is current.
    if (index < 0 || size_t(index) >= rows.size())
        return;
    Paint1->setProperty("Tag", 0);
    // A quadrangle being dragged belongs to the page that is left, so its drag ends here.
    if (QuadShown) {
        DragMode = 0;
        QuadShown = false;
    }
    // Must come before ActionKind changes, because the old page is found through it.
    if (TToolPage* previous = PageOfKind(ActionKind))
        previous->Leave();
    const PageRow& row = rows[size_t(index)];
    ActionKind = row.actionKind;
    SetPanelText(0, row.status);
    // Indexed by the row's popup value, so the order must match that enumeration. The first entry
    // stands for no popup of its own, and then the view keeps the menu it had.
    QMenu* const menus[] = {nullptr, PMenu11, PMenu12, PMenu14};
    if (QMenu* menu = menus[int(row.popup)]) {
        Paint1->PopupMenu = menu;
        if (row.showShape)
            ShowShapeName(menu);
    }
    ShowPageActions(Pages[size_t(index)].get());
    // Enter comes last, when kind, status text, popup and buttons already belong to the new page.
    Pages[size_t(index)]->Enter();
}

// Button and menu item are switched together, because a disabled action also ignores its shortcut.
// Without a page both actions are off. The contour button is not touched here.
void TEaselwinForm::ShowPageActions(const TToolPage* page)
{
    const char* const kNone = "Not available on this page";
    const bool image = page && page->HasImagePass();
    const bool mask = page && page->Strokes();
    AppImage->setEnabled(image);
    AppImage->setToolTip(image ? QString() : kNone);
    AppMask->setEnabled(mask);
    AppMask->setToolTip(mask ? QString() : kNone);
    for (const auto& [name, on] : {std::pair{"AppImageItem", image}, std::pair{"AppMaskItem", mask}})
        if (QAction* a = menuBar()->findChild<QAction*>(name)) {
            a->setEnabled(on);
            a->setToolTip(on ? QString() : kNone);
        }
}

void TEaselwinForm::ShowShapeName(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->isCheckable() && a->isChecked()) {
            SetPanelText(5, "Shape: " + a->text());
            return;
        }
    }
}

// The menu checks one item at a time, so the sum is that item's code: the filled ellipse gives 4,
// or 13 when mixed. With nothing checked it is 0.
int TEaselwinForm::ShapeKind(bool mixed) const
{
    int code = 0;
    for (const ShapeCode& shape : kShapeCodes) {
        const QAction* a = PMenu12->findChild<QAction*>(shape.item);
        if (a && a->isChecked())
            code += mixed ? shape.mixed : shape.plain;
    }
    return code;
}

// The four popup menus check the chosen item; the two shape menus also show
// the shape's name.
void TEaselwinForm::CheckPopupItem(QMenu* shapeMenu)
{
    // The cast gives null when there is no sender, so a direct call changes no check mark.
    if (auto* a = qobject_cast<QAction*>(sender()))
        a->setChecked(true);
    if (shapeMenu)
        ShowShapeName(shapeMenu);
}

void TEaselwinForm::P11Click() { CheckPopupItem(nullptr); }
void TEaselwinForm::P12Click() { CheckPopupItem(PMenu12); }
void TEaselwinForm::P13Click() { CheckPopupItem(nullptr); }
void TEaselwinForm::P14Click() { CheckPopupItem(PMenu14); }

void TEaselwinForm::P170Click()
{
    if (auto* a = qobject_cast<QAction*>(sender())) {
        a->setChecked(true);
        // Slot 6 of the warp points holds two settings instead of a point: x is the method, y the
        // constraint.
        WarpPoints[6].x = a->property("Tag").toInt();
    }
}

void TEaselwinForm::P171Click()
{
    if (auto* a = qobject_cast<QAction*>(sender())) {
        a->setChecked(true);
        // Writes only y, so the method chosen with P170Click stays.
        WarpPoints[6].y = a->property("Tag").toInt();
    }
}

// The button can be checked and would flip by itself on a click, so its state is set to follow the
// chooser's visibility.
void TEaselwinForm::action_btnClick()
{
    if (!ActionsForm)
        return;
    if (ActionsForm->isVisible()) {
        ActionsForm->hide();
        action_btn->setChecked(false);
    } else {
        ActionsForm->ShowChooser();
        action_btn->setChecked(true);
    }
}

// ---------------------------------------------------------------- undo ring

void TEaselwinForm::InitUndo()
{
    // Like the other ring operations here, this one is followed by ShowUndoState, so the menu item
    // cannot lag behind the ring.
    InitRing();
    ShowUndoState();
}

void TEaselwinForm::ApplyUndoPreferences()
{
    ApplyRingPreferences();
    ShowUndoState();
}

void TEaselwinForm::ClearUndo()
{
    ClearRing();
    ShowUndoState();
}

void TEaselwinForm::PushUndo()
{
    PushSnapshot(*this);
    ShowUndoState();
}

// Gives the caller the pixels from before the operation. The work picture is moved into the
// snapshot where possible, which saves a copy; otherwise an ordinary snapshot is taken and null
// returned. With a result, the work copy's content is no longer current until the caller commits.
const uint8_t* TEaselwinForm::PushUndoTakingWork()
{
    const IplImage* clone = TakeWorkIntoSnapshot(*this) ? NewestClone() : nullptr;
    const uint8_t* before = clone ? clone->imageData : nullptr;
    if (!before)
        PushSnapshot(*this);
    ShowUndoState();
    return before;
}

// Runs a pass that reads the old picture and writes the display one. If the snapshot took the work
// picture, the pass reads its pixels through WorkBits; otherwise it reads the work copy as usual.
void TEaselwinForm::RunDisplayPass(const std::function<void()>& pass)
{
    const uint8_t* before = PushUndoTakingWork();
    if (!before) {
        pass();
        // Nothing was lent in this case, so the ordinary commit of the whole picture does.
        CommitImage();
        return;
    }
    {
        // Read only, by the contract above; the work copy's own pointer comes
        // back however the pass ends.
        struct Lend {
            uint8_t*& bits;
            // In the braces below, the first WorkBits is bound as a reference and the second is
            // copied as a value, which is what the destructor writes back.
            uint8_t* const own;
            ~Lend() { bits = own; }
        } lend{WorkBits, WorkBits};
        // The cast only makes the pointer fit; writing through it would spoil the undo snapshot.
        WorkBits = const_cast<uint8_t*>(before);
        pass();
    }
    // Runs after the block has ended, so WorkBits points at its own buffer again when all rows are
    // committed.
    CommitRows(before, 0, ImageHeight);
}

void TEaselwinForm::CountStrokeForUndo()
{
    // True means the count had an effect on the ring, and only then is the menu item looked at
    // again.
    if (CountStroke(*this))
        ShowUndoState();
}

void TEaselwinForm::ShowUndoState()
{
    // Enabled exactly while the ring holds a snapshot. The test for null lets this run before the
    // menus are built.
    if (UndoItem)
        UndoItem->setEnabled(HasSnapshots());
}

void TEaselwinForm::Undo()
{
    // The function passed along resizes the document when a snapshot has another size than the
    // open picture.
    const UndoResult result = RestoreNewest(*this, [this](int w, int h) { return ResizeDocument(w, h); });
    if (result == UndoResult::Unreadable) {
        if (WngForm)
            WngForm->Tell("Error...", "The undo data could not be read. The picture is kept as it is.");
        return;
    }
    ShowUndoState();
    // With nothing restored the picture is unchanged, so the view and the page are left alone.
    if (result != UndoResult::Restored)
        return;
    RestoreImage();
    // The quadrangle was placed on the picture that has just been replaced, so its drag is
    // dropped.
    if (QuadShown) {
        DragMode = 0;
        QuadShown = false;
    }
    Paint1->PictureChanged();
    RefreshView();
    // The page hears of it last and can drop what it had drawn over the old picture, such as the
    // Retouch grid.
    if (TToolPage* page = PageOfKind(ActionKind))
        page->PictureChanged();
}

// ---------------------------------------------------------------- document

void TEaselwinForm::ShowWrongFormat()
{
    if (WngForm)
        WngForm->Tell("Error...", kWrongFormat);
}

void TEaselwinForm::ShowSize()
{
    SetPanelText(2, QString::number(ImageWidth) + " * " + QString::number(ImageHeight));
}

// Works in two stages: the file is first decoded into a picture of its own, and only then does
// that picture replace the document. A stop, a refusal or an error in the first stage leaves the
// open picture untouched.
bool TEaselwinForm::OpenImageFile(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (HasDocument())
        RefreshView();
    dib::Dib decoded;
    QString error;
    // Cleared first, so that a warning left from an earlier file cannot be taken for this one's.
    ImageIO.LastWarning.clear();
    // Reading shows its progress and stops on Escape, as every long operation
    // does. (A save is never stopped half written.)
    readStopped_ = false;
    // Once stopped, the callback no longer asks Progress, so the stop is noted only once while the
    // reader winds down.
    ImageIO.OnProgress = [this](imageio::TImageIO* io, int percent) {
        if (!readStopped_ && Progress(percent, 100) && io) {
            io->Aborting = true;
            readStopped_ = true;
        }
    };
    // Starts the clock and saves the status text before the reader makes its first report.
    Progress(0, 100);
    const bool read = ImageReader && ImageReader(fileName, decoded, error);
    // Removed again, so that later use of the reader does not count as this operation.
    ImageIO.OnProgress = nullptr;
    // Ends the progress and puts the status text back. After a stop, Progress has done so already.
    if (!readStopped_)
        Progress(100, 100);
    QApplication::restoreOverrideCursor();
    // Stopped with Escape: the picture open stays as it was, without a word.
    if (readStopped_)
        return false;
    // A picture read only in part (the file ended early) opens only when the
    // person says so; Cancel keeps the picture that is open.
    if (read && !ImageIO.LastWarning.empty() && WngForm &&
        !WngForm->Ask("Warning...", QString::fromStdString(ImageIO.LastWarning) + kOpenPartly))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The file is fully decoded here; BuildDocument moves the pixels out, so the decoded picture
    // must not be used afterwards.
    const bool ok = read && BuildDocument(fileName, false, &decoded);
    QApplication::restoreOverrideCursor();
    if (ok) {
        PictureLoaded = true;
    } else if (!read && !error.isEmpty()) {
        // A file that could not be read says why, rather than blaming its format.
        if (WngForm)
            WngForm->Tell("Error...", error);
    } else {
        ShowWrongFormat();
    }
    return ok;
}

// The second stage of opening alone, for a picture that is already in memory. Its pixels are moved
// into the document, and the current file name is kept.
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

// Needs no pixels from outside: the null picture goes with the flag for a new one, and size and
// background come from the NewImage record.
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

// Returns false with the old document still open. A new picture is filled with its background; a
// decoded one is moved in, which avoids copying its pixels.
bool TEaselwinForm::BuildDocument(const QString&, bool isNew, dib::Dib* decoded)
{
    dib::Dib picture;
    if (isNew) {
        if (!picture.Create(NewImage.Width, NewImage.Height, 24))
            return false;
        uint32_t colour = 0xFFFFFF;
        // Index 0 and any unknown one give white, 1 black, 2 the foreground and 3 the background
        // colour.
        switch (NewImage.BackgroundIndex) {
        case 1: colour = 0; break;
        case 2: colour = ForeColor.Color; break;
        case 3: colour = BackColor.Color; break;
        default: break;
        }
        // Fill takes blue, green, red, which is the order of a TColor's bytes from the top:
        // 0x0000FF passes 0, 0, 255 and gives red.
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
    // The buffers are laid over the view's own picture, so the new one must be in the view before
    // LayDocument is called.
    Paint1->Assign(std::move(picture));
    if (!LayDocument(Paint1->Bitmap())) {
        Paint1->Assign(std::move(previous));
        return false;
    }
    return AfterLayDocument();
}

bool TEaselwinForm::AfterLayDocument()
{
    // A new document starts with an empty ring.
    ClearUndo();
    // The ring is set up only after the old picture's snapshots are gone.
    InitUndo();
    // The first operation's snapshot then finds its memory ready.
    PrepareNextSnapshot(*this);
    // The old zoom and scroll position belonged to the other picture, so the view goes back to 100
    // percent and the top left corner.
    ImgCtrlResetClick();
    Paint1->SetBackground(palette().color(QPalette::Button));
    SetPanelText(3, "Contour: OFF");
    RulerBoxH->SetRange(0, ImageWidth, 0);
    RulerBoxV->SetRange(0, ImageHeight, 0);
    RefreshView();
    // The page is told last, when buffers, view and rulers already fit the new picture.
    if (TToolPage* page = PageOfKind(ActionKind))
        page->PictureChanged();
    return true;
}

// Used while a snapshot is being restored, so unlike AfterLayDocument it must not touch the ring.
// If the buffers cannot be resized, it returns before view and rulers are changed.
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
    if (TToolPage* page = PageOfKind(ActionKind))
        page->PictureChanged();
    return true;
}

// The name alone decides the target; the second argument has no effect.
bool TEaselwinForm::SaveImageFile(const QString& fileName, bool)
{
    if (!HasDocument())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Brings the display back to the committed picture, which is the one written below.
    RestoreImage();
    QString error;
    const bool ok = ImageWriter && ImageWriter(fileName, *WorkBitmap, error);
    QApplication::restoreOverrideCursor();
    // A write that failed is said so: the user must not leave believing the
    // picture is safe on disk.
    if (!ok && WngForm)
        WngForm->Tell("Error...", error.isEmpty() ? "The picture could not be saved to " + fileName + "." : error);
    if (ok) {
        // Reached only after a successful write. The ring is told as well, so that it knows which
        // state is the one on disk.
        Modified = false;
        MarkRingSaved();
    }
    return ok;
}

// The name is turned into the file system's own encoding, so names with special letters work. The
// reader's message comes back as a Qt string.
bool TEaselwinForm::ReadPictureFile(const QString& name, dib::Dib& picture, QString& error)
{
    std::string message;
    const bool ok = ReadPicture(QFile::encodeName(name).toStdString(), picture, message);
    error = QString::fromStdString(message);
    return ok;
}

bool TEaselwinForm::WritePictureFile(const QString& name, const dib::Dib& picture, QString& error)
{
    std::string message;
    const bool ok = WritePicture(QFile::encodeName(name).toStdString(), picture, message);
    error = QString::fromStdString(message);
    return ok;
}

void TEaselwinForm::RefreshView()
{
    Paint1->Update();
}

// ---------------------------------------------------------------- progress and status

void TEaselwinForm::SetPanelText(int panel, const QString& text)
{
    // A text set from outside takes the place of progress text still waiting, which would
    // otherwise overwrite it at the next poll.
    if (panel == 0)
        progressTextPending_ = false;
    if (panel >= 0 && panel < 6)
        StatusPanels[panel]->setText(text);
}

QString TEaselwinForm::PanelText(int panel) const
{
    // Gives the waiting text when there is one, so a caller sees the latest status even before the
    // panel shows it.
    if (panel == 0 && progressTextPending_)
        return progressText_;
    return panel >= 0 && panel < 6 ? StatusPanels[panel]->text() : QString();
}

void TEaselwinForm::ShowProgressText()
{
    if (!progressTextPending_)
        return;
    // Writes to the panel directly and clears the flag, so the same text is not set again at the
    // next poll.
    progressTextPending_ = false;
    StatusPanels[0]->setText(progressText_);
}

bool TEaselwinForm::Progress(int done, int total)
{
    // A pass calls this before every row, thousands of times a second: the
    // status text is made only when its figures change, and events (Escape,
    // the status panel's own repainting) are let in once per poll interval,
    // often enough for a stop and the progress to look immediate, rarely
    // enough that they cost nothing beside the pass. The panel itself gets
    // the text only when events are let in, the one time it can show it: an
    // operation over before the first poll leaves the status bar untouched,
    // with nothing to lay out and paint again afterwards.
    constexpr auto kPollInterval = std::chrono::milliseconds(20);
    // May be null, and then the pass can be neither polled nor stopped.
    KeyState* keys = KeyState::Instance();
    if (done == 0) {
        // The Escape that stopped the previous operation must not stop this
        // one: while it is held, wait for its release.
        while (keys && keys->IsHeld(Qt::Key_Escape)) {
            // The held state changes only when events are let in, so without this call the loop
            // would not see the release.
            keys->Poll();
            if (!keys->IsHeld(Qt::Key_Escape))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A reader that starts its own count at 0 inside an operation that
        // already shows its progress must not take that text for the status
        // to put back.
        if (shownPercent_ < 0)
            savedStatus_ = PanelText(0);
        startTime_ = lastPoll_ = std::chrono::steady_clock::now();
        // No real figure is negative, so the first comparison below differs and a text is made.
        shownPercent_ = -1;
        shownSeconds_ = -1;
    }
    const auto now = std::chrono::steady_clock::now();
    // The product is taken in 64 bits, since 30,000,000 times 100 does not fit in 32. The result
    // is cut, so 3 of 8 gives 37. A total of 0 counts as finished.
    int percent = total > 0 ? int(int64_t(done) * 100 / total) : 100;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime_);
    // Rounded to the nearest second: 1499 ms shows as 1 and 1500 ms as 2.
    const long seconds = std::lround(double(elapsed.count()) * 0.001);
    if (percent != shownPercent_ || seconds != shownSeconds_) {
        shownPercent_ = percent;
        shownSeconds_ = seconds;
        progressText_ = "Working ... " + QString::number(percent) + " %    " + QString::number(seconds) + " sec";
        progressTextPending_ = true;
    }

    bool stop = false;
    if (keys && now - lastPoll_ >= kPollInterval) {
        // The time is noted before events are let in, so the interval runs from the start of one
        // poll to the start of the next.
        lastPoll_ = now;
        ShowProgressText();
        keys->Poll();
    }
    // A key delivered outside the polls (sent straight to a window) counts too.
    if (keys && keys->IsHeld(Qt::Key_Escape)) {
        RefreshView();
        // More than one wait cursor may be stacked, and the loop takes them all off.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        stop = true;
        // Sends a stopped operation through the same ending as a finished one, which puts the
        // status text back.
        percent = 100;
    }
    if (percent >= 100) {
        SetPanelText(0, savedStatus_);
        // Marks that no operation is showing progress, so the next start saves the status text
        // again.
        shownPercent_ = -1;
    }
    // True only for Escape; an operation that reached 100 percent returns false.
    return stop;
}

// Accepts decimal and two spellings of hexadecimal: "$FF" gives 255, "0x1F" 31 and " 42 " 42.
// Empty text, stray letters such as "12a" and numbers too large for an int give the default.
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
    // Words such as "nan" and "inf" can pass as numbers in the conversion, so the value must be
    // finite too.
    return ok && std::isfinite(v) ? v : def;
}

// ---------------------------------------------------------------- view

void TEaselwinForm::ImgCtrlZoomInClick()
{
    if (!HasDocument())
        return;
    // From 100 the doubling runs 200, 400, 800, 1600 and stops there.
    if (ZoomPercent < 1600) {
        ZoomPercent *= 2;
        Paint1->SetZoom(std::nearbyint(ZoomPercent));
    }
}

void TEaselwinForm::ImgCtrlZoomOutClick()
{
    if (!HasDocument())
        return;
    // Halving runs 50, 25, 12.5, 6.25 and ends there. ZoomPercent keeps the exact fraction, so
    // zooming in again returns to 100 exactly, while the view gets the rounded figure.
    if (ZoomPercent > 10) {
        ZoomPercent *= 0.5;
        // The view zooms by whole percents, halves to even: 12.5 shows as 12.
        Paint1->SetZoom(std::nearbyint(ZoomPercent));
    }
}

// Also called for each new or resized document. The rulers are updated by hand because they read
// zoom and origin only when painting.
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
    // Switches between centred and free; the view is asked for the result, so the menu check shows
    // what it really does.
    Paint1->SetCentered(!Paint1->Centered());
    CenterItem->setChecked(Paint1->Centered());
    Paint1->SetViewXY(0, 0);
}

// Keeps the press in both systems: the picture point is the anchor for PanView, the screen point
// lets EndPan tell a click from a drag.
void TEaselwinForm::StartPan(int x, int y, int X, int Y)
{
    DragMode = 20;
    panX_ = x;
    panY_ = y;
    panScrX_ = X;
    panScrY_ = Y;
}

// The distance is measured in picture pixels and turned into screen pixels: 15 pixels at 200
// percent move the view by 30. The anchor needs no update, because after the move it lies under
// the pointer again.
void TEaselwinForm::PanView(int x, int y)
{
    const int vx = int(std::lround(Paint1->ViewX() + (panX_ - x) * ZoomPercent * 0.01));
    const int vy = int(std::lround(Paint1->ViewY() + (panY_ - y) * ZoomPercent * 0.01));
    Paint1->SetViewXY(vx, vy);
}

void TEaselwinForm::EndPan(Qt::MouseButton button, int X, int Y)
{
    // A release at the very spot of the press was no drag but a click, and picks a colour.
    if (X == panScrX_ && Y == panScrY_ && HasDocument()) {
        // The colour comes from the picture itself, not from the screen, so
        // zoom and the overlays cannot change it.
        const int x = Paint1->XScr2Bmp(X);
        const int y = Paint1->YScr2Bmp(Y);
        if (x >= 0 && x <= MaxX && y >= 0 && y <= MaxY) {
            // Row counts from the bottom, while view coordinates count from the top: with MaxY 99,
            // a click in the top line reads row 99.
            const uint8_t* p = DisplayBitmap->Row(MaxY - y) + size_t(x) * 3;
            // The stored order is blue, green, red, and the TColor wants red in the lowest byte.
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

// Takes y as a row index of the image itself, without turning it round as EndPan does. The point
// must lie inside both the document and the given image, which may differ in size; outside them
// the colour stays and only the factor is set.
void TEaselwinForm::PickColour(const dib::Dib& image, int x, int y)
{
    if (x >= 0 && x <= MaxX && y >= 0 && y <= MaxY && x < image.Width() && y < image.Height() && image.Bits() == 24) {
        const uint8_t* p = image.Row(y) + size_t(x) * 3;
        PaintColor.Bgr[0] = p[0];
        PaintColor.Bgr[1] = p[1];
        PaintColor.Bgr[2] = p[2];
        // The bytes were changed directly, so the record's other forms of the colour must be made
        // from them again.
        PaintColor = SetColourRecordBgr(PaintColor);
    }
    PaintColor.Factor = 1.0f;
}

void TEaselwinForm::SetColour(ColorSpec& spec, uint32_t colour)
{
    // The top byte is cut off, as a TColor uses only the lower three. The record is then rebuilt
    // from this value.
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
    // Swaps the whole records, so nothing has to be worked out again.
    std::swap(ForeColor, BackColor);
    ShowColourShapes();
}

void TEaselwinForm::ColorShapeClicked(QFrame* shape, ColorSpec& spec)
{
    const QColor chosen = QColorDialog::getColor(FromTColor(spec.Color), this, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    // The dialog returns an invalid colour when it is cancelled, and the old one stays.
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
            // Consumes the press, as the colour dialog has already answered it.
            return true;
        }
        if (watched == ColorBack) {
            ColorBackMouseDown();
            return true;
        }
    }
    // The rulers draw from the view's origin and zoom, so they must follow whenever the view
    // repaints or changes size. The event itself still goes on to the view.
    if (watched == Paint1->viewport() && (e->type() == QEvent::Paint || e->type() == QEvent::Resize)) {
        if (RulerBoxH->isVisible())
            RulerBoxH->update();
        if (RulerBoxV->isVisible())
            RulerBoxV->update();
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- mouse on the picture

int32_t TEaselwinForm::CheckedShapeItem() const
{
    // Tied to the menu by object name, so a renamed item would fall back to free hand.
    static const std::pair<const char*, int32_t> kItems[] = {
        {"P12Hand", ShapeFreeHand},         {"P12HandDisc", ShapeJitteredHand}, {"P12Line", ShapeLine},
        {"P12GradL", ShapeLinearGradient},  {"P12RectF", ShapeRectFilled},      {"P12EllipF", ShapeEllipseFilled},
        {"P12CircleF", ShapeCircleFilled},  {"P12RectO", ShapeRectOutlined},    {"P12EllipO", ShapeEllipseOutlined},
        {"P12CircleO", ShapeCircleOutlined}, {"P12Text", ShapeText}};
    for (const QAction* a : PMenu12->actions())
        if (a->isChecked())
            for (const auto& [name, item] : kItems)
                if (a->objectName() == QLatin1String(name))
                    return item;
    return ShapeFreeHand;
}

// Sorts a press: Ctrl alone pans with any button, the left button goes to the page or the stroke
// engine, and other buttons wait for the release, which opens the popup menu.
void TEaselwinForm::Paint1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!HasDocument())
        return;
    const int x = Paint1->XScr2Bmp(X);
    const int y = Paint1->YScr2Bmp(Y);
    const bool ctrl = shift.testFlag(Qt::ControlModifier), alt = shift.testFlag(Qt::AltModifier);
    const bool shiftKey = shift.testFlag(Qt::ShiftModifier);
    if (ctrl && !alt && !shiftKey) {
        StartPan(x, y, X, Y);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // Shift without Alt keeps the masks of the strokes before; any other combination clears them.
    ClearMasks = !(shiftKey && !alt);
    TToolPage* page = PageOfKind(ActionKind);
    if (!page)
        return;
    // A page that does not stroke does its own mouse work and gets both the picture and the screen
    // position.
    if (!page->Strokes()) {
        page->MouseDown(x, y, X, Y);
        return;
    }
    // The shape menu draws shapes on the pages that offer it in their prepare.
    ShapeMenuItem = ShapeFreeHand;
    // Prepare may replace the free hand set just above with a shape from the menu, so it must run
    // before the stroke begins.
    const bool twoColourShapes = page->Prepare();
    StrokeBegin(x, y, twoColourShapes);
    // Read after Prepare, which may change the brush.
    RubberWidth = Brush.PenSize;
}

void TEaselwinForm::Paint1MouseMove(Qt::KeyboardModifiers shift, int X, int Y)
{
    if (!HasDocument())
        return;
    const int x = Paint1->XScr2Bmp(X);
    const int y = Paint1->YScr2Bmp(Y);
    SetPanelText(1, " X = " + QString::number(x) + " Y = " + QString::number(y));
    switch (DragMode) {
    case 0:
        break;
    case 20:
        // With Ctrl released in the middle of a drag the view stands still, but the mode lasts
        // until the button is released.
        if (shift.testFlag(Qt::ControlModifier))
            PanView(x, y);
        break;
    case 22:
        StrokeMove(x, y);
        break;
    default:
        // The shapes' rubber bands (modes up to 14); the pages' own drags
        // (retouch, quadrangle, mover, ornament) go to the page.
        if (DragMode <= 14) {
            // Modes 1 to 14 arrive here, as 0 has its own case. The Retouch page's 21, for
            // example, goes to the page below.
            RubberMove(x, y, RubberWidth);
        } else if (TToolPage* page = PageOfKind(ActionKind)) {
            page->MouseMove(x, y);
        }
        break;
    }
}

void TEaselwinForm::Paint1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y)
{
    if (!HasDocument())
        return;
    const int x = Paint1->XScr2Bmp(X);
    const int y = Paint1->YScr2Bmp(Y);
    // Asked before the button, because a pan may use any button and its release must not open the
    // popup menu.
    if (DragMode == 20) {
        EndPan(button, X, Y);
        return;
    }
    if (button == Qt::LeftButton) {
        TToolPage* page = PageOfKind(ActionKind);
        if (!page)
            return;
        if (!page->Strokes()) {
            page->MouseUp(x, y);
        } else if (DragMode != 0) {
            // Only when a stroke or shape is under way, so a release whose press was not taken
            // ends nothing.
            StrokeEnd(x, y);
            page->StrokeEnded();
        }
        return;
    }
    // Any button but the left one opens the menu. The cursor's screen position is used, since the
    // popup needs global coordinates.
    if (Paint1->PopupMenu)
        Paint1->PopupMenu->popup(QCursor::pos());
}

void TEaselwinForm::AppContureClick(int tag)
{
    // Through the mask only a page's own painter may walk: a page without
    // one would run whatever painter the last page left.
    if (!HasDocument() || (tag == 17 && !AppMask->isEnabled()) || (tag == 16 && !AppConture->isEnabled()))
        return;
    // The snapshot must precede the pass, as the commit below replaces the work picture.
    if (OnPushUndo)
        OnPushUndo();
    // The pass works from the mask or contour that is there, so Prepare must not lead to a
    // clearing of it.
    ClearMasks = false;
    TToolPage* page = PageOfKind(ActionKind);
    // Sets up the page's painter from its present controls, as a press on the picture would.
    if (page && page->Strokes())
        page->Prepare();
    if (tag == 16) {
        if (OnApplyThroughContour)
            OnApplyThroughContour();
    } else {
        ApplyThroughMask();
    }
    // The pass has written to the display picture; committing makes the result the new base for
    // later operations.
    CommitImage();
    RefreshView();
}

void TEaselwinForm::AppImageClick()
{
    // The menu item reaches this method too, so the button's state is tested here as well.
    if (!HasDocument() || !AppImage->isEnabled())
        return;
    if (TToolPage* page = PageOfKind(ActionKind))
        page->ApplyToImage();
}

// ---------------------------------------------------------------- settings

EditorSettings TEaselwinForm::CurrentSettings()
{
    // The dialogs are used without a test, so both must have been made before the settings are
    // read or saved.
    const TChannelForm& channels = *Dialog<TChannelForm>();
    const TRestrictForm& restrict = *Dialog<TRestrictForm>();
    EditorSettings s;
    s.Colors = {ForeColor.Color, BackColor.Color, DivColor.Color, LowColor.Color, HighColor.Color};
    s.Globals.Transparency = channels.TrackTrans->value();
    s.Globals.Pixelvary = channels.TrackPixelVary->value();
    s.Globals.CRed = channels.CRed->isChecked();
    s.Globals.CGreen = channels.CGreen->isChecked();
    s.Globals.CBlue = channels.CBlue->isChecked();
    s.Brush = Brush;
    // Copies just this part out of the window, which inherits these settings as a base class. The
    // next line does the same.
    s.Bump = static_cast<const BumpSettings&>(*this);
    s.BrushTypes = static_cast<const BrushTypeSettings&>(*this);
    // The live options sit in the file reader and writer, so they are brought into FileFormats
    // before that record is copied.
    StoreFormatOptions();
    s.FileFormats = FileFormats;
    s.Directory = Directories;
    s.NewImage = {NewImage.Width, NewImage.Height, NewImage.BackgroundIndex};
    s.Restrict = {restrict.RestIndex, restrict.RestEpsilon};
    s.View = {ScrollItem->isChecked(), HRulerItem->isChecked(), VRulerItem->isChecked()};
    s.Font = TextFont;
    return s;
}

// The counterpart of CurrentSettings: it spreads a settings record over window, dialogs and file
// options. A field added to one of the two belongs in the other as well.
void TEaselwinForm::UseSettings(const EditorSettings& s)
{
    // Only the packed colour is stored, so the rest of each record is made again by SetColour.
    SetColour(ForeColor, s.Colors.FPick);
    SetColour(BackColor, s.Colors.BPick);
    SetColour(DivColor, s.Colors.DPick);
    SetColour(LowColor, s.Colors.LPick);
    SetColour(HighColor, s.Colors.HPick);
    ShowColourShapes();
    TChannelForm& channels = *Dialog<TChannelForm>();
    channels.ShowColours();

    channels.TrackTrans->setValue(s.Globals.Transparency);
    channels.TrackPixelVary->setValue(s.Globals.Pixelvary);
    channels.CRed->setChecked(s.Globals.CRed);
    channels.CGreen->setChecked(s.Globals.CGreen);
    channels.CBlue->setChecked(s.Globals.CBlue);

    Brush = s.Brush;
    // Assigns just the inherited part; the window's other members are not touched.
    static_cast<BumpSettings&>(*this) = s.Bump;
    static_cast<BrushTypeSettings&>(*this) = s.BrushTypes;

    FileFormats = s.FileFormats;
    // Must follow the assignment above, since it passes the new options on to the file reader and
    // writer.
    ApplyFormatOptions();
    Directories = s.Directory;
    NewImage = {s.NewImage.Width, s.NewImage.Height, s.NewImage.Color_index};

    TRestrictForm& restrict = *Dialog<TRestrictForm>();
    restrict.RestIndex = s.Restrict.Index;
    restrict.RestEpsilon = s.Restrict.Epsylon;
    // The dialog's fields were set directly, so its display is brought in line afterwards.
    restrict.ShowRestriction();

    // Checking an item from code emits no triggered signal, so SettingsClick does not run and the
    // view and rulers are set by hand below.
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

// The leading colons call the free function of the same name; without them the method would look
// for itself.
void TEaselwinForm::ApplyFormatOptions()
{
    ::ApplyFormatOptions(FileFormats, ImageIO.Params);
}

void TEaselwinForm::StoreFormatOptions()
{
    ::StoreFormatOptions(ImageIO.Params, FileFormats);
}

// Gathers the channel and restriction dialogs' values into the painter state. The Retouch page
// calls it at each press, before it prepares its engine.
void TEaselwinForm::ReadChannelSettings()
{
    ::ReadChannelSettings(*this, *Dialog<TChannelForm>(), *Dialog<TRestrictForm>());
}
