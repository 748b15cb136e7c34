/*
 * Builds a bar of tool buttons and four embedded drop-down controls that drive one paint control.
 * The row number in kTools is the common key: it leads to the command, the mode in kRowMode, the
 * picture in ToolImage and the case in OnTool. Create lays the bar out once and makes the embedded
 * controls on the way. Clicks arrive in OnTool and picks in OnCoolComboNotify; after acting on the
 * control both call OnUpdateCmdUI, which reads its state back into the buttons, widths and
 * colours. Without a control the buttons and embedded controls are disabled.
 */
#include "PntToolBar.h"

#include "PntCtrl.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace controls {

// A command's row is its distance from kFirstCommand, so a row cannot be inserted or moved without
// the same change in kRowMode, ToolImage and the row numbers tested below. The separator has
// command 0 but still takes a row, which keeps the later ones in step: 52787 is row 19 and 52789
// is row 21.
const CPntToolBar::Tool CPntToolBar::kTools[29] = {
    {52768, "Cut"},
    {52769, "Copy"},
    {52770, "Paste"},
    {52771, "Clear"},
    {52772, "Undo"},
    {52773, "Redo"},
    {52774, "Magnify"},
    {52775, "Size to fit window"},
    {52776, "Resize"},
    {52777, "Select Area"},
    {52778, "Select Color"},
    {52779, "Flood Fill"},
    {52780, "Add Text"},
    {52781, "Air brush"},
    {52782, ""},
    {52783, "Freehand Erase"},
    {52784, "Freehand Draw"},
    {52785, "Line"},
    {52786, "Eraser width"},
    {52787, "Pen Width"},
    {0, "Separator1"},
    {52789, "Rectangle"},
    {52790, "Rounded Rectangle"},
    {52791, "Ellipse"},
    {52792, "Filled Rectangle"},
    {52793, "Filled Rounded Rectangle"},
    {52794, "Filled Ellipse"},
    {52795, "Foreground Color"},
    {52796, "Transparency Color"},
};

namespace {

// The tool mode a row chooses, 0 for the rows that run a command.
constexpr int kRowMode[29] = {0, 0, 0, 0, 0, 0, kModeMagnify, 0, 0, kModeSelect, kModeSampler, kModeFill,
                              kModeText, kModeAirBrush, 0, kModeEraser, kModePen, kModeLine, 0, 0, 0,
                              kModeRectangle, kModeRoundRect, kModeEllipse, kModeFilledRectangle,
                              kModeFilledRoundRect, kModeFilledEllipse, 0, 0};
// The rows of Magnify, Size to fit window and Resize, which Create skips when compact_ is set.
constexpr int kCompactLeftOut[3] = {6, 7, 8};

// The compare with the table turns away the separator's row, whose command is 0, so callers get
// either the row of a real command or -1.
int RowOf(int command)
{
    const int row = command - CPntToolBar::kFirstCommand;
    return row >= 0 && row < 29 && CPntToolBar::kTools[row].command == command ? row : -1;
}

bool ModeChecked(int row, int mode)
{
    // Dragging is a separate mode of the control, but the Select Area button stays down during it.
    if (kRowMode[row] == kModeSelect)
        return mode == kModeSelect || mode == kModeDrag;
    // The first test keeps rows that run a command unchecked even if the mode passed in is 0.
    return kRowMode[row] != 0 && kRowMode[row] == mode;
}

// The line widths as lines, the eraser widths as squares.
std::vector<QPixmap> WidthImages(bool eraser)
{
    std::vector<QPixmap> out;
    // The counts and the order are those of the width tables, because OnCoolComboNotify uses the
    // picked index directly on kEraserWidths or kLineWidths.
    const int count = eraser ? 4 : 5;
    for (int i = 0; i < count; ++i) {
        QPixmap pm(eraser ? 16 : 32, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        if (eraser) {
            const int side = CPntToolBar::kEraserWidths[i];
            // Centres the square in 16 × 16: a side of 6 would leave (16 - 6) / 2 = 5 pixels
            // before it.
            p.fillRect(QRect((16 - side) / 2, (16 - side) / 2, side, side), Qt::black);
        } else {
            const int w = CPntToolBar::kLineWidths[i];
            // Centres the line near y = 8 in whole pixels: a width of 3 would start at 8 - 1 = 7
            // and cover 7 to 9.
            p.fillRect(QRect(2, 8 - w / 2, 28, w), Qt::black);
        }
        out.push_back(pm);
    }
    return out;
}

std::vector<ColourTableEntry> StandardTable(int n)
{
    std::vector<ColourTableEntry> table;
    for (int i = 0; i < n && i < 16; ++i)
        table.push_back({kStandardColours[i].colour, kStandardColours[i].name});
    return table;
}

} // namespace

// Draws a row's picture in code on a transparent ground of 16 × 15. Antialiasing is off so that
// lines this small keep hard edges. A row without a case, such as the separator's, gives an empty
// picture.
QPixmap CPntToolBar::ToolImage(int row)
{
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0), blue(0, 0, 160), red(200, 0, 0);
    p.setPen(ink);
    switch (row) {
    case 0: // scissors
        p.drawEllipse(QRect(2, 9, 4, 4));
        p.drawEllipse(QRect(9, 9, 4, 4));
        p.drawLine(5, 9, 10, 1);
        p.drawLine(10, 9, 5, 1);
        break;
    case 1: // two pages
        p.drawRect(1, 1, 8, 9);
        // The white fill hides the part of the back page that lies under the front one, so it
        // comes between the two frames.
        p.fillRect(QRect(6, 5, 9, 10), Qt::white);
        p.drawRect(6, 4, 8, 10);
        break;
    case 2: // clipboard
        p.fillRect(QRect(2, 2, 10, 12), QColor(160, 120, 60));
        p.drawRect(2, 2, 10, 12);
        p.fillRect(QRect(6, 6, 9, 9), Qt::white);
        p.drawRect(6, 6, 8, 8);
        break;
    case 3: // a cross
        p.setPen(QPen(red, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case 4:
    case 5: { // curved arrows
        QPainterPath path;
        // The two arrows mirror each other: the curve runs from x = 12 to 3 for undo and from 3 to
        // 12 for redo, and both strokes of the arrow head meet at that end.
        const bool redo = row == 5;
        path.moveTo(redo ? 3 : 12, 11);
        path.cubicTo(redo ? 3 : 12, 3, redo ? 12 : 3, 3, redo ? 12 : 3, 8);
        p.setPen(QPen(blue, 2));
        p.drawPath(path);
        p.setPen(blue);
        p.drawLine(redo ? 12 : 3, 9, redo ? 9 : 6, 6);
        p.drawLine(redo ? 12 : 3, 9, redo ? 15 : 0, 6);
        break;
    }
    case 6: // magnifier
        p.drawEllipse(QRect(2, 1, 8, 8));
        p.setPen(QPen(ink, 2));
        p.drawLine(9, 9, 14, 14);
        break;
    case 7: // four arrows into a frame
        p.drawRect(4, 4, 7, 6);
        p.drawLine(0, 0, 3, 3);
        p.drawLine(15, 0, 12, 3);
        p.drawLine(0, 14, 3, 11);
        p.drawLine(15, 14, 12, 11);
        break;
    case 8: // a frame with a size handle
        p.drawRect(1, 1, 9, 8);
        p.fillRect(QRect(10, 9, 5, 5), ink);
        break;
    case 9: { // dotted selection
        QPen dots(ink);
        dots.setStyle(Qt::DotLine);
        p.setPen(dots);
        p.drawRect(1, 2, 13, 10);
        break;
    }
    case 10: // pipette
        p.setPen(QPen(ink, 2));
        p.drawLine(3, 13, 11, 5);
        p.fillRect(QRect(10, 1, 4, 4), ink);
        break;
    case 11: // bucket with paint
        p.drawRect(3, 4, 8, 8);
        p.fillRect(QRect(11, 8, 3, 6), blue);
        break;
    case 12: { // the letter A
        QFont f("DejaVu Sans");
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, "A");
        break;
    }
    case 13: // spray can and dots
        p.fillRect(QRect(2, 6, 5, 8), ink);
        for (const QPoint d : {QPoint(9, 3), QPoint(12, 5), QPoint(10, 7), QPoint(13, 2), QPoint(14, 8)})
            p.drawPoint(d);
        break;
    case 15: // eraser
        p.fillRect(QRect(3, 5, 10, 6), QColor(240, 160, 160));
        p.drawRect(3, 5, 10, 6);
        break;
    case 16: // pencil
        p.setPen(QPen(QColor(200, 150, 0), 3));
        p.drawLine(3, 12, 12, 3);
        p.setPen(ink);
        p.drawPoint(2, 13);
        break;
    case 17:
        p.drawLine(2, 13, 13, 2);
        break;
    case 18: // eraser width
        p.fillRect(QRect(2, 4, 6, 6), ink);
        p.fillRect(QRect(10, 5, 4, 4), ink);
        break;
    case 19: // pen width
        p.fillRect(QRect(1, 3, 14, 1), ink);
        p.fillRect(QRect(1, 6, 14, 2), ink);
        p.fillRect(QRect(1, 10, 14, 3), ink);
        break;
    case 21:
        p.drawRect(2, 3, 11, 8);
        break;
    case 22:
        p.drawRoundedRect(QRect(2, 3, 11, 8), 3, 3);
        break;
    case 23:
        p.drawEllipse(QRect(1, 3, 13, 9));
        break;
    case 24:
        p.setBrush(QColor(128, 128, 128));
        p.drawRect(2, 3, 11, 8);
        break;
    case 25:
        p.setBrush(QColor(128, 128, 128));
        p.drawRoundedRect(QRect(2, 3, 11, 8), 3, 3);
        break;
    case 26:
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(QRect(1, 3, 13, 9));
        break;
    case 27:
    case 28:
        // Only a frame: the picker's swatch shows the colour through it.
        p.drawRect(1, 1, 13, 12);
        break;
    default:
        break;
    }
    return pm;
}

CPntToolBar::CPntToolBar(QWidget* parent) : QWidget(parent) {}

CPntToolBar::~CPntToolBar() = default;

// Unlike RowOf this tests just the range, so the separator's row returns its table name; a command
// outside the table gives an empty text.
QString CPntToolBar::ToolTipText(int command)
{
    const int row = command - kFirstCommand;
    return row >= 0 && row < 29 ? QString(kTools[row].name) : QString();
}

// Finds a button by the command stored on it. The four embedded controls are not in buttons_, so
// their ids give null.
QToolButton* CPntToolBar::Button(int command) const
{
    for (QToolButton* b : buttons_)
        if (b->property("command").toInt() == command)
            return b;
    return nullptr;
}

bool CPntToolBar::Create(QWidget* parent, CPntCtrl* ctrl, int id, bool gripper)
{
    // The bar is built once; a further call changes neither its parent nor its control.
    if (created_)
        return false;
    if (parent)
        setParent(parent);
    setWindowTitle("Tools");
    setObjectName(QString("bar%1").arg(id));
    ctrl_ = ctrl;
    gripper_ = gripper;
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(2, 2, 2, 2);
    grid_->setSpacing(1);
    // Three buttons or two embedded controls a row, over six half columns.
    int gridRow = 0, half = 0;
    // Moves on just when the current grid row holds something, so a call straight after a row was
    // filled leaves no empty one.
    const auto nextRow = [&] {
        if (half > 0)
            ++gridRow;
        half = 0;
    };
    // In the full bar table rows 0 to 17 fill grid rows 0 to 5 by threes, the two width boxes
    // share row 6, the line takes row 7, the six shapes rows 8 and 9, and the colour pickers row
    // 10. The compact bar leaves out three buttons and so ends one row earlier.
    for (int row = 0; row < 29; ++row) {
        const Tool& tool = kTools[row];
        if (compact_ && std::find(std::begin(kCompactLeftOut), std::end(kCompactLeftOut), row) !=
                            std::end(kCompactLeftOut))
            continue;
        if (tool.command == 0) {
            nextRow();
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid_->addWidget(line, gridRow++, 0, 1, 6);
            continue;
        }
        const bool embedded = tool.command == kEraserWidth || tool.command == kLineWidth ||
                              tool.command == kForeground || tool.command == kTransparency;
        const int span = embedded ? 3 : 2;
        if (half + span > 6)
            nextRow();
        QWidget* w = nullptr;
        if (!embedded) {
            auto* b = new QToolButton(this);
            QIcon icon;
            const QPixmap image = ToolImage(row);
            icon.addPixmap(image, QIcon::Normal);
            // The disabled picture is made from the current palette, which is why changeEvent has
            // to build the icons again.
            icon.addPixmap(EmbossedPixmap(image, ButtonColours::FromPalette()), QIcon::Disabled);
            b->setIcon(icon);
            b->setIconSize(QSize(16, 15));
            b->setAutoRaise(true);
            b->setFixedSize(24, 23);
            b->setToolTip(tool.name);
            b->setProperty("command", tool.command);
            // Rows that run a command cannot be checked, and UpdateTool relies on this to leave
            // their check state alone.
            b->setCheckable(kRowMode[row] != 0);
            // Keeps the keyboard focus where it was when a tool is clicked.
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, [this, command = tool.command] { OnTool(command); });
            buttons_.push_back(b);
            w = b;
        } else {
            // CreateControls makes all four together, so a null eraser_ means that none of them
            // exists yet. The first embedded row creates them and the other three find theirs
            // ready.
            if (!eraser_ && !CreateControls())
                return false;
            w = tool.command == kEraserWidth ? static_cast<QWidget*>(eraser_)
                : tool.command == kLineWidth ? static_cast<QWidget*>(line_)
                : tool.command == kForeground ? static_cast<QWidget*>(fore_)
                                              : static_cast<QWidget*>(transparency_);
            w->setToolTip(tool.name);
        }
        grid_->addWidget(w, gridRow, half, 1, span, Qt::AlignCenter);
        half += span;
        if (half >= 6)
            nextRow();
    }
    created_ = true;
    // CreateControls leaves its boxes raised; this call sets them and the buttons to one look,
    // once the loop has made them all.
    SetFlatControls(true);
    show();
    OnUpdateCmdUI();
    return true;
}

bool CPntToolBar::CreateControls()
{
    // Both come to 36, so a pair is as wide as three buttons of 24. Taking w2 as the remainder
    // keeps the sum at 72 even if the first half were rounded down.
    const int w1 = 24 * 3 / 2, w2 = 24 * 3 - w1;
    const auto makeCombo = [this](CCoolCombo* c, int row, int width) {
        c->setFixedSize(width, 23);
        c->SetOwner(this);
        c->SetButtonImage(ToolImage(row));
        c->SetFlat(false);
    };
    eraser_ = new CCoolCombo(this, kEraserWidth);
    makeCombo(eraser_, 18, w1);
    eraser_->SetTitle("Eraser Width");
    eraser_->SetColumns(1);
    eraser_->SetItemImages(WidthImages(true));
    eraser_->ShowSelImage(true);
    line_ = new CCoolCombo(this, kLineWidth);
    makeCombo(line_, 19, w2);
    line_->SetTitle("Line Width");
    line_->SetColumns(1);
    line_->SetItemImages(WidthImages(false));
    line_->ShowSelImage(true);
    fore_ = new CColourPicker(this, kForeground);
    makeCombo(fore_, 27, w1);
    fore_->SetTitle("Foreground Color");
    fore_->SetText(QString());
    fore_->SetSwatchInImage(true);
    transparency_ = new CColourPicker(this, kTransparency);
    makeCombo(transparency_, 28, w2);
    transparency_->SetTitle("Transparency Color");
    // The text stands for having no transparent colour: CCN_SELECTTEXT from this picker sets
    // kNoColour.
    transparency_->SetText("None");
    transparency_->SetSwatchInImage(true);
    if (ctrl_)
        transparency_->SetColours(StandardTable(16));
    return true;
}

// Carries out a clicked button's command. Rows with a mode share the one SetMode call, so the
// switch is needed just for rows that act at once; without a control, or for a command not in the
// table, nothing happens.
void CPntToolBar::OnTool(int command)
{
    CPntCtrl* c = ctrl_;
    const int row = RowOf(command);
    if (!c || row < 0)
        return;
    if (kRowMode[row] != 0) {
        c->SetMode(kRowMode[row]);
    } else {
        switch (row) {
        case 0:
            c->OnEditCut();
            break;
        case 1:
            c->OnEditCopy();
            break;
        case 2:
            c->OnEditPaste();
            break;
        case 3:
            c->Clear(nullptr, true);
            break;
        case 4:
            c->OnEditUndo();
            break;
        case 5:
            c->OnEditRedo();
            break;
        case 7:
            c->SizeToFit();
            break;
        case 8:
            c->Resize();
            break;
        default:
            break;
        }
    }
    // Clicking has toggled a checkable button by itself. The refresh presses it again if its mode
    // is still current, releases the button of the mode that was left, and brings undo, redo and
    // paste up to date.
    OnUpdateCmdUI();
}

// Sets one button from the control's state. Paste, undo and redo ask the control whether they can
// run; row 14 is held disabled, and the other rows are enabled whenever there is a control.
void CPntToolBar::UpdateTool(QToolButton* b, int command)
{
    const int row = RowOf(command);
    CPntCtrl* c = ctrl_;
    if (!c || row < 0 || row == 14) {
        b->setEnabled(false);
        b->setChecked(false);
        return;
    }
    bool enabled = true;
    if (row == 2)
        enabled = c->CanPaste();
    else if (row == 4)
        enabled = c->CanUndo();
    else if (row == 5)
        enabled = c->CanRedo();
    b->setEnabled(enabled);
    if (b->isCheckable())
        b->setChecked(ModeChecked(row, c->GetMode()));
}

// Copies the paint control's state into the bar. It is called after each action that the bar
// itself starts; a change made to the control elsewhere shows up at the next call.
void CPntToolBar::OnUpdateCmdUI()
{
    for (QToolButton* b : buttons_)
        UpdateTool(b, b->property("command").toInt());
    CPntCtrl* c = ctrl_;
    if (!c || !eraser_) {
        // The pointers are null until CreateControls has run, so each is tested before use.
        for (QWidget* w : {static_cast<QWidget*>(eraser_), static_cast<QWidget*>(line_),
                           static_cast<QWidget*>(fore_), static_cast<QWidget*>(transparency_)})
            if (w)
                w->setEnabled(false);
        return;
    }
    const CDIBSection& picture = c->Picture();
    // Pictures above 8 bits count as 0 colours. A 4-bit picture with 16 colours thus gets 16
    // standard entries, while an 8-bit one with 256 and a 24-bit one both get an empty table.
    const int n = picture.GetBitCount() > 8 ? 0 : picture.GetColourCount();
    // The pickers' tables are replaced just when the count changes, so ordinary refreshes leave
    // them alone. The current colours are set afterwards, when the new table is in place.
    if (n != lastColourCount_) {
        lastColourCount_ = n;
        const std::vector<ColourTableEntry> table = n >= 1 && n <= 16 ? StandardTable(n)
                                                                      : std::vector<ColourTableEntry>{};
        fore_->SetColours(table);
        transparency_->SetColours(table);
    }
    fore_->SetColour(c->GetForeColour());
    transparency_->SetColour(c->GetTransparentColour());
    const auto indexOf = [](const int* table, int count, int value) {
        for (int i = 0; i < count; ++i)
            if (table[i] == value)
                return i;
        // A width that the table does not hold gives -1 rather than the nearest entry.
        return -1;
    };
    line_->SetCurSel(indexOf(kLineWidths, 5, c->GetLineWidth()));
    eraser_->SetCurSel(indexOf(kEraserWidths, 4, c->GetEraserWidth()));
    eraser_->setEnabled(true);
    line_->setEnabled(true);
    fore_->setEnabled(true);
    transparency_->setEnabled(c->TransparencyEnabled());
}

// Applies a pick from an embedded control and returns 1 when it was handled, 0 when it was not.
// For the two width boxes data is an index into their table, for the pickers it is a colour. An
// index outside the table changes no width but still counts as handled.
intptr_t CPntToolBar::OnCoolComboNotify(const NMCOOLCOMBO& nm)
{
    CPntCtrl* c = ctrl_;
    if (!c)
        return 0;
    const int value = int(nm.data);
    if (nm.code == CCN_SELECT) {
        switch (nm.id) {
        case kEraserWidth:
            if (value >= 0 && value < 4)
                c->SetEraserWidth(kEraserWidths[value]);
            break;
        case kLineWidth:
            if (value >= 0 && value < 5)
                c->SetLineWidth(kLineWidths[value]);
            break;
        case kForeground:
            c->SetForeColour(nm.data);
            // The one picker sets both colours, so the outline and the filling of a shape change
            // together.
            c->SetFillColour(nm.data);
            break;
        case kTransparency:
            c->SetTransparentColour(nm.data);
            break;
        default:
            return 0;
        }
        // Reads the values back from the control, so the bar shows what the control now holds
        // rather than what was picked.
        OnUpdateCmdUI();
        return 1;
    }
    if (nm.code == CCN_SELECTTEXT) {
        if (nm.id == kForeground) {
            c->SetForeColour(0);
            c->SetFillColour(0);
        } else if (nm.id == kTransparency) {
            c->SetTransparentColour(kNoColour);
        } else {
            return 0;
        }
        OnUpdateCmdUI();
        return 1;
    }
    return 0;
}

// Switches the embedded controls and the buttons to one look. Controls that do not exist yet are
// passed over, so it can be called before Create.
void CPntToolBar::SetFlatControls(bool flat)
{
    for (CCoolCombo* c : {eraser_, line_, static_cast<CCoolCombo*>(fore_), static_cast<CCoolCombo*>(transparency_)})
        if (c)
            c->SetFlat(flat);
    for (QToolButton* b : buttons_)
        b->setAutoRaise(flat);
    update();
}

void CPntToolBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        for (QToolButton* b : buttons_) {
            // Each button carries a command from the table, so its row is found again and the
            // picture drawn afresh for both icon states.
            const int row = RowOf(b->property("command").toInt());
            QIcon icon;
            const QPixmap image = ToolImage(row);
            icon.addPixmap(image, QIcon::Normal);
            icon.addPixmap(EmbossedPixmap(image, ButtonColours::FromPalette()), QIcon::Disabled);
            b->setIcon(icon);
        }
}

} // namespace controls
