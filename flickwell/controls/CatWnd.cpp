/*
 * Shows the items of one library as a grid or a single column and lets the user select, drag and
 * rename them. RecalcLayout fixes the columns, the margin and the scroll range; from these
 * GetItemRect turns an index into viewport rectangles, which painting, hit testing and the rename
 * edit share. A rename goes from BeginRename through an edit laid over the label to Finish and
 * CommitRename, which saves through the bar. Changing the library, the mode, the size or the
 * scroll position ends a rename first. The library is not owned here, and a failed save can
 * replace it during the commit.
 */
#include "CatWnd.h"

#include "CatManager.h"
#include "Catalogue.h"
#include "Fonts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace controls {

namespace {

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF Ref(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Names keep their line breaks as CR LF; the edit knows only LF.
QString NameToEdit(const std::string& name)
{
    return QString::fromStdString(name).replace("\r\n", "\n");
}

std::string EditToName(const QString& text)
{
    QString s = text;
    // Existing CR LF pairs are reduced first, so that the last step cannot double the CR: a, CR
    // LF, b comes out unchanged instead of with CR CR LF.
    s.replace("\r\n", "\n");
    s.replace(QChar(0x2029), "\n"); // a paragraph separator, should one come
    // Trimming removes blank lines at both ends too, so a text of nothing but spaces and breaks
    // becomes an empty name.
    return s.trimmed().replace("\n", "\r\n").toStdString();
}

} // namespace

// ---- The rename edit.

CCatEdit::CCatEdit(CCatWnd* view, int id, bool multiLine)
    : QTextEdit(view->viewport()), view_(view), id_(id), multiLine_(multiLine)
{
    // The parent is the viewport, so rectangles from GetItemRect can be used as the edit's
    // geometry directly.
    setObjectName(QString::number(id));
    setAcceptRichText(false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    hide();
}

void CCatEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The mask leaves out the keypad modifier, which comes with the keypad's Enter and would
    // otherwise keep it from counting as a plain Enter.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape) {
        // The flag is set before EndRename, which reaches Finish and passes it on to CommitRename.
        cancelled = true;
        view_->EndRename();
        return;
    }
    if (enter && !held) {
        view_->EndRename();
        return;
    }
    if (enter && !multiLine_)
        return; // a single line has no line breaks
    if (enter) {
        insertPlainText("\n"); // Shift+Enter in QTextEdit would be a soft break
        return;
    }
    QTextEdit::keyPressEvent(event);
    // Alignment applies to the current paragraph only, so it is set again after each key to keep
    // the line being typed centred.
    setAlignment(Qt::AlignHCenter);
}

void CCatEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // A context menu of the edit's own is not the end of the rename.
    if (event->reason() != Qt::PopupFocusReason)
        Finish();
}

void CCatEdit::Finish()
{
    // One rename can arrive here several times: from the focus change, from hide() moving the
    // focus, and from EndRename's direct call. Only the first gets past this test.
    if (!isVisible() || finishing_)
        return;
    finishing_ = true;
    const QString text = toPlainText();
    // The edit is hidden before the commit, so an EndRename reached while the bar saves or
    // restores finds no rename running.
    hide();
    view_->CommitRename(text, cancelled);
    finishing_ = false;
}

void CCatEdit::Abandon()
{
    // Hiding a focused edit makes it lose the focus; the flag turns the Finish that follows into a
    // no-op, so nothing is committed.
    finishing_ = true;
    hide();
    finishing_ = false;
}

// ---- The view.

CCatWnd::CCatWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the viewport before painting with this attribute, so paintEvent has to
    // fill all of it, with or without a library.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
}

CCatWnd::~CCatWnd() = default;

// Must succeed before the view can be used fully: it sets the bar, the font, the edits and the
// cell heights. A second call keeps the existing edits and measures again.
bool CCatWnd::Create(CCatManager* bar)
{
    if (!bar)
        return false;
    if (parentWidget() != bar)
        setParent(bar);
    bar_ = bar;
    // A record set beforehand wins over the bar's.
    if (!settings_)
        settings_ = &bar->Settings();
    viewFont_ = QFont(QString::fromStdString(gdi::FontFaceFor(settings_->viewFace)));
    // The size is in tenths of a point, so 70 gives 7 points. The floor of 10 keeps it positive,
    // as Qt requires.
    viewFont_.setPointSizeF(std::max(settings_->viewTenths, 10) / 10.0);
    setFont(viewFont_);
    if (!multiEdit_) {
        // Children of the viewport, which owns them.
        multiEdit_ = new CCatEdit(this, kMultiLineEditId, true);
        singleEdit_ = new CCatEdit(this, kSingleLineEditId, false);
    }
    for (CCatEdit* edit : {multiEdit_, singleEdit_})
        edit->setFont(viewFont_);
    textHeight_ = QFontMetrics(viewFont_).height();
    CatDisplaySettings& s = *settings_;
    // The heights are written back into the settings record, so everyone sharing it sees the
    // measured values.
    s.cell[kModeNamesOnly][1] = textHeight_ + 4;
    // With the default settings and a line height of 11 this is 32 + 6 + 6 + 4 + 22 = 70. The
    // maximum below only raises a cell, so a taller setting is kept.
    const int tallest = s.iconSize + 2 * s.iconFrame + 3 * s.gap + 4 + s.labelLines * textHeight_;
    for (int mode : {kModeIconsAndNames, kModeSingleColumn})
        s.cell[mode][1] = std::max(s.cell[mode][1], tallest);
    // The mode is an index into the four cell sizes, so a value out of range in the settings must
    // not get through.
    viewMode_ = std::clamp(s.viewMode, 0, 3);
    TakeSystemColours();
    RecalcLayout();
    return true;
}

// Overwrites the colours in the shared record whose custom flag is 0. It runs again on a palette
// change, which can arrive before Create has supplied any settings.
void CCatWnd::TakeSystemColours()
{
    if (!settings_)
        return;
    const QPalette pal = QApplication::palette();
    CatDisplaySettings& s = *settings_;
    const auto take = [](COLORREF& c, int custom, const QColor& system) {
        if (!custom)
            c = Ref(system);
    };
    take(s.background, s.backgroundCustom, pal.color(QPalette::Base));
    take(s.text, s.textCustom, pal.color(QPalette::WindowText));
    take(s.selection, s.selectionCustom, pal.color(QPalette::Highlight));
    take(s.selectedText, s.selectedTextCustom, pal.color(QPalette::HighlightedText));
    take(s.face, s.faceCustom, pal.color(QPalette::Button));
    take(s.light, s.lightCustom, pal.color(QPalette::Light));
    take(s.dark, s.darkCustom, pal.color(QPalette::Dark));
}

void CCatWnd::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        TakeSystemColours();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void CCatWnd::SetLibrary(CCatalogue* library)
{
    // Comes first, while library_ and selection_ still refer to the item being renamed;
    // CommitRename uses both.
    EndRename();
    library_ = library;
    RecalcLayout();
    SelectItem(-1);
    lastChosen_ = -1;
    viewport()->update();
}

// An unknown mode is ignored. Only the view's own mode changes, not the one in the settings
// record.
void CCatWnd::SetViewMode(int mode)
{
    if (mode < 0 || mode > 3)
        return;
    EndRename();
    viewMode_ = mode;
    RecalcLayout();
    viewport()->update();
}

bool CCatWnd::IsLibraryWritable() const
{
    return library_ && !library_->IsReadOnly() && !library_->IsLocked();
}

COLORREF CCatWnd::BackgroundColour() const
{
    return settings_ ? settings_->background : RGB(255, 255, 128);
}

void CCatWnd::UpdateHover() {}

void CCatWnd::OnDragLeave() {}

// ---- Layout.

int CCatWnd::CellWidth() const
{
    // Single-column modes and a negative width setting take the whole viewport. The result is at
    // least 1, because the layout divides by it.
    const int client = viewport()->width();
    if (!settings_ || viewMode_ >= kModeNamesOnly || settings_->cell[viewMode_][0] < 0)
        return std::max(client, 1);
    return std::max(settings_->cell[viewMode_][0], 1);
}

int CCatWnd::CellHeight() const
{
    // A negative height means one line of text plus 4 pixels.
    const int h = settings_ ? settings_->cell[viewMode_][1] : -1;
    return std::max(h < 0 ? textHeight_ + 4 : h, 1);
}

int CCatWnd::ScrollPos() const
{
    return verticalScrollBar()->value();
}

// Run this after any change of item count, mode or viewport size: GetItemRect and InsertIndexAt
// work from the columns and margin stored here.
void CCatWnd::RecalcLayout()
{
    const int client = viewport()->width();
    const int cw = CellWidth();
    if (viewMode_ <= kModeIconsOnly) {
        columns_ = std::max(client / cw, 1);
        // Half of the unused width goes to the left. A viewport of 230 with cells of 50 has 4
        // columns, 30 left over and a margin of 15.
        leftMargin_ = cw < client ? (client % cw) >> 1 : 0;
    } else {
        columns_ = 1;
        leftMargin_ = 0;
    }
    const int count = library_ ? library_->GetCount() : 0;
    // Rounds up, so a partly filled row counts: 9 items in 4 columns make 3 rows.
    rows_ = (count + columns_ - 1) / columns_;
    // The last pixel row of the content, 209 for 3 rows of 70; an empty library gives 0.
    scrollMax_ = std::max(rows_ * CellHeight() - 1, 0);
    UpdateScrollBar();
}

// Takes scrollMax_ from RecalcLayout. With 209 and a viewport 150 high the range is 0 to 60;
// content that fits gives 0 to 0.
void CCatWnd::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setSingleStep(CellHeight());
    bar->setPageStep(std::max(page, 1));
    // The scroll bar's top is the last position that still fills the page.
    bar->setRange(0, std::max(scrollMax_ + 1 - page, 0));
}

// Gives the cell, icon box or label of an item in viewport coordinates at the current scroll
// position. The index is not checked against the count, so one past the end gives the place where
// that item would be.
QRect CCatWnd::GetItemRect(int index, int part) const
{
    if (!settings_ || index < 0)
        return {};
    const CatDisplaySettings& s = *settings_;
    const int cw = CellWidth();
    const int ch = CellHeight();
    const int row = index / columns_;
    const int column = index % columns_;
    // With 4 columns, cells of 50 by 70 and a margin of 15, item 6 is in row 1, column 2, at x =
    // 115 and y = 70 when unscrolled.
    QRect cell(leftMargin_ + column * cw, row * ch - ScrollPos(), cw, ch);
    if (viewMode_ >= kModeNamesOnly)
        cell = QRect(0, cell.top(), viewport()->width(), ch);
    if (part == kPartCell)
        return cell;
    const int box = s.iconSize + 2 * s.iconFrame;
    const int labelHeight = viewMode_ == kModeNamesOnly ? textHeight_ + 4 : s.labelLines * textHeight_ + 4;
    int offset = 0;
    switch (viewMode_) {
    case kModeIconsOnly: offset = (ch - box) / 2; break;
    case kModeNamesOnly: offset = (ch - labelHeight) / 2; break;
    default: offset = (ch - box - s.gap - labelHeight) / 2; break;
    }
    // Icon, gap and label are centred in the cell as one block: 38 + 2 + 26 in a height of 70
    // leaves 2 above. A block taller than its cell starts at the top edge instead of above it.
    offset = std::max(offset, 0);
    if (part == kPartIcon) {
        const int right = cell.left() + cell.width();
        return QRect((cell.left() + right) / 2 - box / 2, cell.top() + offset, box, box);
    }
    const int top = cell.top() + offset + (viewMode_ == kModeNamesOnly ? 0 : box + s.gap);
    return QRect(cell.left(), top, cell.width(), labelHeight);
}

// Tests the same rectangles that painting uses, so the space between an icon and its label belongs
// to no item.
int CCatWnd::HitTest(const QPoint& point, int part) const
{
    if (!library_)
        return -1;
    for (int i = 0; i < library_->GetCount(); ++i)
        if (GetItemRect(i, part).contains(point))
            return i;
    return -1;
}

// Returns the item before which something dropped here would go, from 0 up to the count, which
// means the end.
int CCatWnd::InsertIndexAt(const QPoint& point) const
{
    const int count = library_ ? library_->GetCount() : 0;
    const int p = ScrollPos();
    const int cw = CellWidth();
    const int ch = CellHeight();
    int index = 0;
    if (viewMode_ <= kModeIconsOnly)
        index = ((point.y() + p) / ch) * columns_ + (point.x() - leftMargin_ + cw / 2) / cw;
    else
        index = (point.y() + p + ch / 2) / ch;
    return std::min(index, count);
}

void CCatWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The edit was placed over a label of the old layout and would no longer cover it.
    EndRename();
    RecalcLayout();
}

void CCatWnd::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    EndRename();
}

// The base class is not called, so no pixels are shifted and the edit would stay behind. Items are
// placed from the scroll position when painted, so everything is repainted.
void CCatWnd::scrollContentsBy(int, int)
{
    EndRename();
    viewport()->update();
}

// ---- Painting.

void CCatWnd::paintEvent(QPaintEvent*)
{
    QPainter dc(viewport());
    if (!library_) {
        dc.fillRect(viewport()->rect(), palette().color(QPalette::Base));
        return;
    }
    dc.fillRect(viewport()->rect(), Colour(BackgroundColour()));
    dc.setFont(viewFont_);
    for (int i = 0; i < library_->GetCount(); ++i)
        DrawItem(dc, i);
}

void CCatWnd::DrawItem(QPainter& dc, int index)
{
    // Items scrolled out of sight stop here, since paintEvent goes through the whole library.
    if (!GetItemRect(index, kPartCell).intersects(viewport()->rect()))
        return;
    DrawItemFrame(dc, index);
    DrawItemIcon(dc, index);
    DrawItemLabel(dc, index);
}

void CCatWnd::DrawItemFrame(QPainter& dc, int index)
{
    if (viewMode_ == kModeNamesOnly || !settings_)
        return;
    const CatDisplaySettings& s = *settings_;
    const QRect box = GetItemRect(index, kPartIcon);
    // The selection is highlighted only while the view has the focus, and the highlight replaces
    // the frame.
    if (index == selection_ && hasFocus()) {
        dc.fillRect(box, Colour(s.selection));
        return;
    }
    if (s.iconFrame <= 0)
        return;
    dc.fillRect(box, Colour(s.face));
    // A raised outer edge round a sunken inner line.
    const auto frame = [&dc](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        dc.setPen(topLeft);
        dc.drawLine(r.topLeft(), r.topRight());
        dc.drawLine(r.topLeft(), r.bottomLeft());
        dc.setPen(bottomRight);
        dc.drawLine(r.bottomLeft(), r.bottomRight());
        dc.drawLine(r.topRight(), r.bottomRight());
    };
    // With a frame of 3 the inner line lies 2 pixels inside the outer one. With a frame of 1 both
    // fall on the same pixels, so the raised edge is drawn last and shows.
    const int inset = s.iconFrame - 1;
    frame(box.adjusted(inset, inset, -inset, -inset), Colour(s.dark), Colour(s.light));
    frame(box, Colour(s.light), Colour(s.dark));
}

void CCatWnd::DrawItemIcon(QPainter& dc, int index)
{
    if (viewMode_ == kModeNamesOnly || !settings_ || !library_)
        return;
    const CCatalogueOb* item = library_->GetItem(index);
    if (!item)
        return;
    const QRect box = GetItemRect(index, kPartIcon);
    const int size = settings_->iconSize;
    const int cx = box.left() + box.width() / 2;
    const int cy = box.top() + box.height() / 2;
    // In a box of 38 an icon of 32 starts 3 pixels in, just inside the frame.
    item->DrawTransparent(dc, cx - size / 2, cy - size / 2, size);
}

void CCatWnd::DrawItemLabel(QPainter& dc, int index)
{
    if (viewMode_ == kModeIconsOnly || !settings_ || !library_)
        return;
    const CCatalogueOb* item = library_->GetItem(index);
    if (!item)
        return;
    const CatDisplaySettings& s = *settings_;
    const QRect label = GetItemRect(index, kPartLabel);
    COLORREF text = s.text;
    if (index == selection_ && hasFocus()) {
        dc.fillRect(label, Colour(s.selection));
        text = s.selectedText;
    }
    dc.setPen(Colour(text));
    dc.setFont(viewFont_);
    const QFontMetrics fm(viewFont_);
    const bool names = viewMode_ == kModeNamesOnly;
    const int lines = names ? 1 : s.labelLines;
    const QString name = QString::fromStdString(item->GetName());
    int position = 0;
    // Each pass draws one line and moves to where BreakLabelLine stopped. It ends with the name or
    // with the lines allowed, so an empty name draws nothing.
    for (int line = 0; line < lines && position < name.size(); ++line) {
        int next = position;
        const QString part = BreakLabelLine(fm, name, position, label.width() - 4, line == lines - 1, next);
        // drawText places the baseline, so the ascent is added to the top of the line.
        const int y = label.top() + 2 + textHeight_ * line + fm.ascent();
        const int x = names ? label.left() + 2
                            : (label.left() + label.left() + label.width()) / 2 - 1 - fm.horizontalAdvance(part) / 2;
        dc.drawText(QPoint(x, y), part);
        position = next;
    }
}

// Returns the part of the name that fits on one line from `position` and sets `next` to where the
// following line starts. A stored line break ends a line before the width does.
QString CCatWnd::BreakLabelLine(const QFontMetrics& fm, const QString& name, int position, int width,
                                bool lastLine, int& next)
{
    int end = name.indexOf(QChar('\r'), position);
    if (end < 0)
        end = int(name.size());
    const QString candidate = name.mid(position, end - position);
    if (fm.horizontalAdvance(candidate) <= width) {
        next = end;
        if (name.mid(next, 2) == "\r\n")
            next += 2;
        return candidate;
    }
    const QString dots = QStringLiteral("...");
    // Room for the dots is taken off first, so the cut text and its dots fit the width together.
    if (lastLine)
        width -= fm.horizontalAdvance(dots);
    int cut = int(candidate.size());
    int lastBreak = -1;
    for (int k = 1; k <= candidate.size(); ++k) {
        // A space at the very start does not count as a break, since cutting there would give an
        // empty line and no progress.
        if (k - 1 > 0 && candidate[k - 1] == QChar(' '))
            lastBreak = k - 1;
        if (fm.horizontalAdvance(candidate.left(k)) > width) {
            // Cuts at the last space, or in mid-word when there is none. If "Red ball" first
            // overflows at its sixth character, the line is "Red" and the space opens the next
            // one; "Redball" would be cut to "Redba".
            cut = lastBreak >= 0 ? lastBreak : k - 1;
            break;
        }
    }
    next = position + cut;
    QString line = candidate.left(cut);
    if (lastLine)
        line += dots;
    return line;
}

// ---- Selection.

void CCatWnd::SelectItem(int index)
{
    // Any index that names no item clears the selection.
    if (!library_ || index >= library_->GetCount() || index < -1)
        index = -1;
    previousSelection_ = selection_;
    selection_ = index;
    if (index != -1) {
        // Kept when the selection is cleared later; SetLibrary resets it.
        lastChosen_ = index;
        const QRect cell = GetItemRect(index, kPartCell);
        const int height = viewport()->height();
        int position = ScrollPos();
        // Scrolls just far enough to show the whole cell: one from 120 to 190 in a viewport 150
        // high moves the position by 40. A cell above the top edge moves it back instead.
        if (cell.top() + cell.height() > height)
            position += cell.top() + cell.height() - height;
        if (cell.top() < 0)
            position += cell.top();
        verticalScrollBar()->setValue(position);
    }
    viewport()->update();
}

// ---- Mouse.

void CCatWnd::mousePressEvent(QMouseEvent* event)
{
    // Ends the rename before any hit test, because the commit can replace the library and clear
    // the selection.
    EndRename();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    int hit = viewMode_ != kModeNamesOnly ? HitTest(point, kPartIcon) : -1;
    if (hit < 0 && viewMode_ != kModeIconsOnly)
        hit = HitTest(point, kPartLabel);
    // Must be read before SelectItem changes selection_. The release handler uses it to tell a
    // second click from the one that selected the item.
    const bool wasSelected = hit >= 0 && hit == selection_;
    SelectItem(hit);
    if (event->button() == Qt::LeftButton) {
        pressItem_ = hit;
        pressPoint_ = point;
        pressWasSelected_ = wasSelected;
        pressOnLabel_ = hit >= 0 && viewMode_ != kModeIconsOnly && GetItemRect(hit, kPartLabel).contains(point);
        return;
    }
    if (event->button() == Qt::RightButton && settings_) {
        const bool layout = bar_ && bar_->GetActive() == 0;
        std::unique_ptr<QMenu> menu = BuildItemMenu(layout ? settings_->layoutItemMenu : settings_->objectItemMenu);
        if (menu)
            RunMenu(*menu, event->globalPosition().toPoint());
    }
}

void CCatWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (pressItem_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    const int item = pressItem_;
    // Cleared before the drag starts, so later moves do not start another and the release does not
    // open a rename.
    pressItem_ = -1;
    BeginDrag(item);
}

void CCatWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int item = pressItem_;
    pressItem_ = -1;
    // A second click on the label of the selected item renames it.
    if (item >= 0 && pressWasSelected_ && pressOnLabel_ && IsLibraryWritable())
        BeginRename(item);
}

void CCatWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Does not go through mousePressEvent, so pressItem_ stays −1 from the first release and the
    // end of a double click does not open a rename.
    event->accept(); // for derived views
}

void CCatWnd::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CCatWnd::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CCatWnd::RunMenu(QMenu& menu, const QPoint& global)
{
    menu.exec(global);
}

// ---- Rename.

bool CCatWnd::IsRenaming() const
{
    // A visible edit is what marks a rename; there is no separate flag. It is also false before
    // Create has made the edits, which lets EndRename be called at any time.
    return (multiEdit_ && multiEdit_->isVisible()) || (singleEdit_ && singleEdit_->isVisible());
}

// CommitRename writes to selection_, not to this index, so the item must be the selected one, as
// it is when the release handler calls.
void CCatWnd::BeginRename(int index)
{
    if (!library_ || !multiEdit_ || !library_->GetItem(index))
        return;
    EndRename();
    CCatEdit* edit = viewMode_ == kModeNamesOnly ? singleEdit_ : multiEdit_;
    edit->setGeometry(GetItemRect(index, kPartLabel));
    // The item is looked up again, because ending an earlier rename may have replaced the
    // library's contents.
    edit->setPlainText(NameToEdit(library_->GetItem(index)->GetName()));
    edit->selectAll();
    // With all the text selected this centres every paragraph, not just the first.
    edit->setAlignment(Qt::AlignHCenter);
    edit->document()->clearUndoRedoStacks();
    // Escape leaves the flag set on the edit, which is used again for later renames.
    edit->cancelled = false;
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
}

void CCatWnd::EndRename()
{
    if (!IsRenaming())
        return;
    // Taking the focus makes the open edit receive focusOutEvent, which calls Finish.
    setFocus(Qt::OtherFocusReason);
    // Without an active window no focus event comes: finish it here.
    multiEdit_->Finish();
    singleEdit_->Finish();
}

// Hides the edits without committing or saving; the bar's destructor depends on this.
void CCatWnd::AbandonRename()
{
    if (multiEdit_)
        multiEdit_->Abandon();
    if (singleEdit_)
        singleEdit_->Abandon();
}

void CCatWnd::CommitRename(const QString& text, bool cancelled)
{
    if (cancelled || selection_ < 0 || !library_)
        return;
    CCatalogueOb* item = library_->GetItem(selection_);
    if (!item)
        return;
    const std::string name = EditToName(text);
    // Without a bar there is nothing to save through, so the name changes in memory only.
    if (!bar_) {
        item->SetName(name);
        viewport()->update();
        return;
    }
    if (bar_->GetLibrary(bar_->GetActive()) != library_)
        return; // the library went while the edit was open
    // The backup is taken before the name changes, so a failed save brings the old name back.
    bar_->BackupActiveLibrary();
    item->SetName(name);
    // After a restore the old library and `item` are gone and library_ points to the backup, so
    // neither `item` nor the old library may be used below.
    if (bar_->SaveLibrary(-1) != 0)
        bar_->RestoreActiveLibrary();
    viewport()->update();
}

} // namespace controls
