/*
 * Shows a window with an optional text line, a grid of items and optional extra lines, and reports
 * the outcome to its owner. CreatePopup copies the parameters and Layout places the areas;
 * ItemRect and ItemAt then serve drawing, mouse and tooltips from the same rectangles. Mouse and
 * keys both move hot_ through ChangeHot, and Choose acts on it. ended_ and closedReported_ see
 * that a dropped popup gives one outcome and one CCN_CLOSED however it is closed. After TearOff
 * the same object floats as a tool window, where choices can repeat until it is closed.
 */
#include "CoolComboPopup.h"

#include "FlatDraw.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>
#include <QWindow>

namespace controls {

namespace {

// A function static is built on first use, so SetCommandLookup works even while other statics are
// still being built.
CommandLookup& Lookup()
{
    static CommandLookup lookup;
    return lookup;
}

// right and bottom are exclusive here, while QRect::right() is left + width - 1: R(6, 3, 10, 8) is
// 4 by 5 with right() 9. That is why callers pass right() + 1.
QRect R(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The status bar of the program's main window, for command prompts.
QStatusBar* MainStatusBar()
{
    // Takes the first visible main window. statusBar() creates a bar if the window has none, so
    // null means there is no such window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->isVisible())
            return frame->statusBar();
    return nullptr;
}

// The height of the system's small caption, from which the tear-off bar
// takes its height.
constexpr int kSmallCaption = 17;

} // namespace

void SetCommandLookup(CommandLookup lookup)
{
    Lookup() = std::move(lookup);
}

QAction* FindCommand(unsigned id)
{
    return Lookup() ? Lookup()(id) : nullptr;
}

// Moves wrap through the grid, the extras after it and the text line before it, skipping what is
// absent. For 20 items in 8 columns there are 27 / 8 = 3 rows, and the last starts at 16. A hot
// item that fits none of the cases is returned unchanged.
int NextHotItem(int hot, int key, int items, int columns, bool hasText, int extras)
{
    if (items <= 0 || columns <= 0)
        return hot;
    const int rows = (items + columns - 1) / columns;
    const int top = hasText ? kSelText : 0;
    const int lastExtra = extras > 0 ? kSelExtra + extras - 1 : kSelNone;
    const int lastRowStart = (rows - 1) * columns;
    const bool isExtra = hot >= kSelExtra && hot < kSelExtra + extras;
    const bool inGrid = hot >= 0 && hot < items;
    const int r = inGrid ? hot / columns : -1, c = inGrid ? hot % columns : -1;
    switch (key) {
    case Qt::Key_Down:
        if (hot == kSelNone || hot == kSelText)
            return 0;
        if (inGrid) {
            // A column that ends early leaves the grid at its own last item: with 20 items in 8
            // columns, 13 would go to 21, so Down moves to the first extra, or to top without
            // extras.
            const int below = hot + columns;
            if (below < items)
                return below;
            return extras > 0 ? kSelExtra : top;
        }
        if (isExtra)
            return hot < lastExtra ? hot + 1 : top;
        return hot;
    case Qt::Key_Up:
        if (hot == kSelNone || hot == kSelText)
            return extras > 0 ? lastExtra : lastRowStart;
        // The column is not remembered: Up from the first extra lands on the start of the last
        // row.
        if (isExtra)
            return hot > kSelExtra ? hot - 1 : lastRowStart;
        if (inGrid) {
            if (r > 0)
                return hot - columns;
            return hasText ? kSelText : extras > 0 ? lastExtra : lastRowStart;
        }
        return hot;
    case Qt::Key_Right:
        if (hot == kSelNone || hot == kSelText)
            return 0;
        if (inGrid) {
            if (c < columns - 1) {
                if (hot + 1 < items)
                    return hot + 1;
                // With no extras or text, the last item of a short row goes back to that row's
                // start, 19 to 16 for 20 items in 8 columns. When the last row is full, the later
                // return goes back to 0 instead, as 23 does for 24 items.
                return extras > 0 ? kSelExtra : hasText ? kSelText : r * columns;
            }
            if (hot + 1 < items)
                return hot + 1;
            return extras > 0 ? kSelExtra : hasText ? kSelText : 0;
        }
        if (isExtra)
            return hot < lastExtra ? hot + 1 : top;
        return hot;
    case Qt::Key_Left:
        if (hot == kSelNone || hot == kSelText)
            return extras > 0 ? lastExtra : items - 1;
        if (isExtra)
            return hot > kSelExtra ? hot - 1 : items - 1;
        if (inGrid) {
            if (c > 0)
                return hot - 1;
            if (r > 0)
                return hot - 1;
            return hasText ? kSelText : extras > 0 ? lastExtra : items - 1;
        }
        return hot;
    default:
        return hot;
    }
}

CCoolComboPopup::CCoolComboPopup() : QWidget(nullptr, Qt::Popup)
{
    // close() deletes the object, so a holder needs a guarded pointer, such as the combo's
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    InitPopup();
}

CCoolComboPopup::~CCoolComboPopup() = default;

void CCoolComboPopup::InitPopup()
{
    items_ = 0;
    columns_ = 0;
    hot_ = kSelNone;
    selected_ = kSelNone;
    tearOffShown_ = false;
    tearArmed_ = false;
    font_ = QApplication::font("QMessageBox");
    tearOffTip_ = "Drag to make this menu float";
    flipAbove_ = true;
}

bool CCoolComboPopup::CreatePopup(const Params& params)
{
    // Fails before anything is stored or shown; the caller still has to delete the object, as no
    // close will do it.
    if (params.columns <= 0)
        return false;
    owner_ = params.owner;
    ownerWindow_ = params.ownerWindow;
    // Lets Notify tell an owner window that has gone away from one that was never given.
    ownerWindowGiven_ = params.ownerWindow != nullptr;
    id_ = params.id;
    items_ = params.items;
    columns_ = params.columns;
    tearOffShown_ = params.tearOff;
    flipAbove_ = params.flipAbove;
    commands_.clear();
    itemTexts_.clear();
    prompts_.clear();
    if (!params.commands.empty()) {
        // Missing ids become -1 here, a plain item that reports to the owner, and not 0, which is
        // a separator.
        commands_.assign(size_t(std::max(items_, 0)), -1);
        for (size_t i = 0; i < commands_.size() && i < params.commands.size(); ++i)
            commands_[i] = params.commands[i];
        // Items without an action get empty entries, so that both lists share the grid's index.
        // Shortcuts follow the text after a tab, where DrawItemContent splits it.
        for (int i = 0; i < items_; ++i) {
            QString text, prompt;
            if (QAction* action = commands_[size_t(i)] > 0 ? FindCommand(unsigned(commands_[size_t(i)])) : nullptr) {
                text = action->text().remove('&');
                prompt = action->statusTip();
                for (const QKeySequence& key : action->shortcuts())
                    text += '\t' + key.toString(QKeySequence::NativeText);
            }
            itemTexts_ << text;
            prompts_ << prompt;
        }
    }
    // Passing kSelNone leaves a selection from an earlier SetCurSel in force.
    if (params.selection != kSelNone)
        selected_ = params.selection;
    text_ = params.text;
    // A selection that points at nothing becomes kSelNone: the text line without text, an extra
    // past the list, or a grid index outside 0 to items_ - 1.
    const int sel = selected_;
    if (sel == kSelText && text_.isEmpty())
        selected_ = kSelNone;
    else if (sel >= kSelExtra)
        selected_ = sel - kSelExtra < params.extras.size() ? sel : kSelNone;
    else if (sel != kSelIndeterminate && sel != kSelText && (sel < 0 || sel >= items_))
        selected_ = kSelNone;
    extras_ = params.extras;
    if (!params.images.empty()) {
        images_ = params.images;
        // The images decide the item count, and commands_ is resized to match because it is
        // indexed by item. imageSize_ is in logical pixels: 32 by 32 at a ratio of 2 gives 16 by
        // 16.
        items_ = int(images_.size());
        imageSize_ = images_.front().size() / images_.front().devicePixelRatio();
        if (!commands_.empty())
            commands_.resize(size_t(items_), -1);
    }
    tips_ = params.tips;
    title_ = params.title;
    // Needs the images, commands and texts stored above. The 2 extra pixels are a one-pixel frame
    // on each side, which DrawItem takes off again: content of 16 by 16 makes an 18 by 18 cell.
    cell_ = CalcItemSize() + QSize(2, 2);
    setWindowTitle(title_);
    // Layout reads pos() to choose the screen and fit the window, so the move comes first.
    move(params.at);
    Layout();
    show();
    activateWindow();
    setFocus();
    BuildTooltips();
    OnOpened();
    return true;
}

QSize CCoolComboPopup::CalcItemSize()
{
    QSize size = images_.empty() ? QSize(16, 16) : imageSize_;
    if (!commands_.empty()) {
        const QFontMetrics fm(font_);
        int widest = size.width();
        // Room for the image, the text with its tab counted as four spaces, two more spaces and 4
        // pixels. The widest item sets the width of the whole grid, as the cells are equal.
        for (int i = 0; i < items_ && i < itemTexts_.size(); ++i)
            if (commands_[size_t(i)] > 0)
                widest = std::max(widest, size.width() + fm.horizontalAdvance(QString(itemTexts_[i]).replace('\t', "    ") + "  ") + 4);
        size.setWidth(widest);
    }
    return size;
}

void CCoolComboPopup::Layout()
{
    const QSize E = edge_, C = cell_;
    const int T = QFontMetrics(font_).height() + 4 * E.height() + 1;
    rows_ = columns_ > 0 ? items_ / columns_ + (items_ % columns_ ? 1 : 0) : 0;
    // With edge_ 2 by 2, cells of 18 by 18, 8 columns and 5 rows this spans x 6 to 150 and y 3 to
    // 95. That is 92 high for 90 of cells, so ItemAt has to check the row as well.
    rcGrid_ = R(3 * E.width(), E.height() + 1, columns_ * C.width() + 3 * E.width(), rows_ * C.height() + 2 * E.height() + 1);
    rcTearOff_ = QRect();
    rcText_ = QRect();
    rcSeparator_ = QRect();
    rcExtras_ = QRect();
    if (tearOffShown_) {
        // 17 / 2 - 1 makes the bar 7 pixels high. The bar and the text line each push the grid
        // down by their height and a gap, and the text line is placed from the bar, so the order
        // of these blocks matters.
        const int g = kSmallCaption / 2 - 1;
        rcTearOff_ = R(rcGrid_.left(), E.height(), rcGrid_.right() + 1, E.height() + g);
        rcGrid_.translate(0, g + E.height());
    }
    if (!text_.isEmpty()) {
        const int top = (tearOffShown_ ? rcTearOff_.bottom() + 1 : 0) + 2 * E.height() + 1;
        rcText_ = R(rcGrid_.left(), top, rcGrid_.right() + 1, top + T + 1);
        rcGrid_.translate(0, rcText_.height() + 2 * E.height());
    }
    int height = rcGrid_.bottom() + 1;
    const int width = rcGrid_.width() + 2 * rcGrid_.left();
    if (!extras_.isEmpty()) {
        const int gridBottom = rcGrid_.bottom() + 1;
        rcSeparator_ = R(rcGrid_.left(), gridBottom + E.height(), rcGrid_.right() + 1, gridBottom + E.height() + 2);
        height += E.height() + 2;
        const int sepBottom = rcSeparator_.bottom() + 1;
        rcExtras_ = R(rcGrid_.left(), sepBottom + E.height(), rcGrid_.right() + 1,
                      sepBottom + E.height() + int(extras_.size()) * T);
        height += rcExtras_.height() + 2 * E.height();
    }
    // Fit the window on the screen's work area, above the owner when there
    // is no room below it.
    QRect win(pos(), QSize(width, height));
    const QScreen* screen = QApplication::screenAt(win.topLeft());
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    // The right edge is fitted before the left, so a window wider than the work area keeps its
    // left side on the screen.
    if (win.right() > work.right())
        win.moveRight(work.right());
    if (win.left() < work.left())
        win.moveLeft(work.left());
    if (win.bottom() > work.bottom()) {
        // The popup's last pixel row becomes the one just above the owner, so the combo stays
        // uncovered.
        if (flipAbove_ && ownerWindow_)
            win.moveBottom(ownerWindow_->mapToGlobal(QPoint(0, 0)).y() - 1);
        else
            win.moveBottom(work.bottom());
    }
    setGeometry(win);
    setFixedSize(win.size());
    update();
}

QRect CCoolComboPopup::ItemRect(int item) const
{
    if (item == kSelText)
        return rcText_;
    if (item >= kSelExtra && item < kSelExtra + extras_.size()) {
        const int k = item - kSelExtra, n = int(extras_.size());
        const int top = rcExtras_.top() + rcExtras_.height() * k / n;
        const int bottom = rcExtras_.top() + rcExtras_.height() * (k + 1) / n;
        return R(rcExtras_.left(), top, rcExtras_.right() + 1, bottom);
    }
    if (item < 0 || item >= items_ || columns_ <= 0)
        return {};
    return QRect(rcGrid_.left() + (item % columns_) * cell_.width(), rcGrid_.top() + (item / columns_) * cell_.height(),
                 cell_.width(), cell_.height());
}

int CCoolComboPopup::ItemAt(const QPoint& pt) const
{
    if (!text_.isEmpty() && rcText_.contains(pt))
        return kSelText;
    if (rcGrid_.contains(pt) && cell_.width() > 0 && cell_.height() > 0) {
        const int col = (pt.x() - rcGrid_.left()) / cell_.width(), row = (pt.y() - rcGrid_.top()) / cell_.height();
        const int item = row * columns_ + col;
        // Rejects the empty cells of a short last row, 20 to 23 for 20 items in 8 columns, and the
        // few pixels below the rows.
        return col < columns_ && row < rows_ && item < items_ ? item : kSelNone;
    }
    for (int k = 0; k < extras_.size(); ++k)
        if (ItemRect(kSelExtra + k).contains(pt))
            return kSelExtra + k;
    return kSelNone;
}

bool CCoolComboPopup::IsItemEnabled(int item) const
{
    // commands_ is looked up for grid items alone; the text line and the extras do not depend on
    // it.
    if (item < 0 || item >= items_ || commands_.empty())
        return item >= 0 || item == kSelText || item >= kSelExtra;
    const int32_t command = commands_[size_t(item)];
    if (command == 0)
        return false;
    if (command == -1)
        return true;
    // An id without an action counts as disabled.
    const QAction* action = FindCommand(unsigned(command));
    return action && action->isEnabled();
}

void CCoolComboPopup::SetCurSel(int n)
{
    if (n == selected_)
        return;
    selected_ = n;
    update();
}

void CCoolComboPopup::ChangeHot(int n)
{
    if (n != hot_) {
        hot_ = n;
        update();
    }
    // The prompt and OnHover do not wait for a change: moving within one item sends CCN_HOVER
    // again, so handlers must cope with repeats. The text line and the extras send none.
    if (!commands_.empty())
        if (QStatusBar* bar = MainStatusBar())
            bar->showMessage(n >= 0 && n < prompts_.size() && !prompts_[n].isEmpty() ? prompts_[n] : "Ready");
    if (n >= 0 && n < items_)
        OnHover(n);
}

intptr_t CCoolComboPopup::Notify(int code, uint32_t data)
{
    if (!owner_ || (ownerWindowGiven_ && !ownerWindow_))
        return 0;
    NMCOOLCOMBO nm;
    nm.from = this;
    nm.id = id_;
    nm.code = code;
    nm.object = this;
    nm.data = data;
    return owner_->OnCoolComboNotify(nm);
}

void CCoolComboPopup::OnOpened()
{
    Notify(CCN_OPENED, 0);
}
void CCoolComboPopup::OnClosed()
{
    Notify(CCN_CLOSED, 0);
}
void CCoolComboPopup::OnSelectText()
{
    Notify(CCN_SELECTTEXT, 0);
}
void CCoolComboPopup::OnSelectExtra(int k)
{
    Notify(CCN_SELECTEXTRA, uint32_t(k));
}
void CCoolComboPopup::OnCancel()
{
    Notify(CCN_CANCEL, 0);
}
void CCoolComboPopup::OnHover(int i)
{
    Notify(CCN_HOVER, uint32_t(i));
}

void CCoolComboPopup::OnSelectItem(int i)
{
    if (!IsItemEnabled(i))
        return;
    // A command runs straight from here, before Choose closes the popup, and the owner gets no
    // CCN_SELECT. Items with -1 go on to Notify.
    if (!commands_.empty() && commands_[size_t(i)] > 0) {
        if (QAction* action = FindCommand(unsigned(commands_[size_t(i)])))
            action->trigger();
        return;
    }
    Notify(CCN_SELECT, uint32_t(i));
}

void CCoolComboPopup::Choose()
{
    // A dropped popup ends once; a torn-off one skips this test and can choose again.
    if (!tornOff_ && ended_)
        return;
    // Set before the handlers and close(), since hideEvent and closeEvent take an unset ended_ as
    // a popup left without a choice.
    ended_ = true;
    if (hot_ == kSelNone) {
        OnCancel();
    } else {
        const int hot = hot_;
        SetCurSel(hot);
        if (hot == kSelText)
            OnSelectText();
        else if (hot >= kSelExtra)
            OnSelectExtra(hot - kSelExtra);
        else
            OnSelectItem(hot);
    }
    if (!tornOff_)
        close();
}

void CCoolComboPopup::Cancel()
{
    if (!tornOff_ && ended_)
        return;
    ended_ = true;
    OnCancel();
    // A torn-off window reports the cancel but stays open.
    if (!tornOff_)
        close();
}

void CCoolComboPopup::TearOff()
{
    const QRect frame = geometry();
    // setWindowFlags hides the window, and recreating_ keeps hideEvent and closeEvent from taking
    // that for the end of the popup. The geometry is read beforehand so that the floating window
    // appears in the same place.
    recreating_ = true;
    // Cleared before Layout, which then leaves out the bar and makes the window shorter.
    tearOffShown_ = false;
    tornOff_ = true;
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(title_);
    move(frame.topLeft());
    Layout();
    show();
    BuildTooltips();
    recreating_ = false;
    // Hands the drag over to the window system while the button is still down, so the move can go
    // on without a second press.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
    Notify(CCN_TEAROFF, 0);
}

void CCoolComboPopup::BuildTooltips()
{
    // Tips are looked up by area when the tooltip event arrives (event()).
}

bool CCoolComboPopup::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString tip;
        const int item = ItemAt(help->pos());
        // ItemAt gives kSelNone over the bar, so the bar is tested by its own rectangle. kSelExtra
        // lies above the grid indexes and has to be tested before item >= 0. value() returns an
        // empty string past the end, which hides the tip.
        if (tearOffShown_ && rcTearOff_.contains(help->pos()))
            tip = tearOffTip_;
        else if (item == kSelText)
            tip = text_;
        else if (item >= kSelExtra)
            tip = extras_.value(item - kSelExtra);
        else if (item >= 0)
            tip = tips_.value(item);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, ItemRect(item));
        return true;
    }
    return QWidget::event(e);
}

void CCoolComboPopup::DrawItem(QPainter& p, int item)
{
    const ButtonColours c = ButtonColours::FromPalette();
    const QRect r = ItemRect(item);
    if (r.isEmpty())
        return;
    const bool selected = item == selected_, hot = item == hot_;
    if (item == kSelText || item >= kSelExtra) {
        p.fillRect(r, selected && !hot ? c.light : c.face);
        if (selected)
            DrawEdge(p, r, Edge::SunkenThin, c);
        else if (hot)
            DrawEdge(p, r, Edge::RaisedThin, c);
        p.setFont(font_);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   item == kSelText ? text_ : extras_.value(item - kSelExtra));
        if (item == kSelText)
            FrameRect(p, r.adjusted(edge_.width() + 1, edge_.height() + 1, -edge_.width() - 1, -edge_.height() - 1),
                      c.shadow);
        return;
    }
    // Disabled items get neither the light fill nor a frame, though they can still be hot.
    const bool enabled = IsItemEnabled(item);
    p.fillRect(r, selected && !hot && enabled ? c.light : c.face);
    if (selected && enabled)
        DrawEdge(p, r, Edge::SunkenThin, c);
    else if (hot && enabled)
        DrawEdge(p, r, Edge::RaisedThin, c);
    DrawItemContent(p, item, r.adjusted(1, 1, -1, -1));
}

void CCoolComboPopup::DrawItemContent(QPainter& p, int item, const QRect& r)
{
    const ButtonColours c = ButtonColours::FromPalette();
    if (!commands_.empty() && commands_[size_t(item)] == 0) {
        DrawEdge(p, QRect(r.left(), r.center().y(), r.width(), 2), Edge::Etched, c);
        return;
    }
    const bool enabled = IsItemEnabled(item);
    QPoint at = r.topLeft();
    int imageWidth = 0;
    if (item < int(images_.size())) {
        at = QPoint(r.left() + 1, r.top() + (r.height() - imageSize_.height()) / 2);
        imageWidth = imageSize_.width();
        if (enabled)
            p.drawPixmap(at, images_[size_t(item)]);
        else
            DrawEmbossed(p, at, images_[size_t(item)], c);
    }
    // The size test matters when the images have raised items_ above the number of texts.
    if (!commands_.empty() && commands_[size_t(item)] > 0 && item < itemTexts_.size()) {
        const QRect textRect(QPoint(at.x() + imageWidth + 4, at.y()), r.bottomRight());
        const QString text = itemTexts_[item];
        const qsizetype tab = text.indexOf('\t');
        p.setFont(font_);
        const auto draw = [&](const QRect& box) {
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tab < 0 ? text : text.left(tab));
            if (tab > 0)
                p.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(tab + 1));
        };
        if (enabled) {
            p.setPen(palette().color(QPalette::ButtonText));
            draw(textRect);
        } else {
            // Embossed text: a highlight copy one pixel down and right, then the shadow copy over
            // it. In the other order the highlight would cover the letters.
            p.setPen(c.highlight);
            draw(textRect.translated(1, 1));
            p.setPen(c.shadow);
            draw(textRect);
        }
    }
}

void CCoolComboPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ButtonColours c = ButtonColours::FromPalette();
    p.fillRect(rect(), c.face);
    if (tearOffShown_)
        p.fillRect(rcTearOff_, c.selection);
    if (!text_.isEmpty())
        DrawItem(p, kSelText);
    for (int i = 0; i < items_; ++i)
        DrawItem(p, i);
    if (!extras_.isEmpty()) {
        p.fillRect(QRect(rcSeparator_.left(), rcSeparator_.top(), rcSeparator_.width(), 1), c.shadow);
        p.fillRect(QRect(rcSeparator_.left(), rcSeparator_.top() + 1, rcSeparator_.width(), 1), c.highlight);
        for (int k = 0; k < extras_.size(); ++k)
            DrawItem(p, kSelExtra + k);
    }
    if (!tornOff_)
        DrawEdge(p, rect(), Edge::Raised, c);
}

void CCoolComboPopup::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // A press outside a dropped popup ends it, as a click elsewhere does.
    if (!tornOff_ && !rect().contains(pt)) {
        Cancel();
        return;
    }
    pressed_ = true;
    // A press on the bar only arms the tearing; it starts when the pointer leaves the bar, and a
    // release before that does nothing.
    tearArmed_ = tearOffShown_ && rcTearOff_.contains(pt);
}

void CCoolComboPopup::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (tearArmed_ && !rcTearOff_.contains(pt)) {
        // Cleared first, so that later moves do not start the tearing again.
        tearArmed_ = false;
        TearOff();
        return;
    }
    ChangeHot(rect().contains(pt) ? ItemAt(pt) : kSelNone);
}

void CCoolComboPopup::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // The release of the press that opened the popup belongs to the combo.
    if (!pressed_)
        return;
    pressed_ = false;
    if (tearArmed_) {
        tearArmed_ = false;
        return;
    }
    if (rect().contains(pt)) {
        // The release point decides, not the press. Over a margin or the separator ItemAt gives
        // kSelNone, and Choose then cancels.
        ChangeHot(ItemAt(pt));
        Choose();
    } else if (!tornOff_) {
        Cancel();
    }
}

void CCoolComboPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Right:
        ChangeHot(NextHotItem(hot_, event->key(), items_, columns_, !text_.isEmpty(), int(extras_.size())));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        return;
    case Qt::Key_Escape:
        Cancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CCoolComboPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A dropped popup hidden without an outcome is closed here, so that closeEvent sends the
    // reports and WA_DeleteOnClose frees it.
    if (!recreating_ && !tornOff_ && !ended_)
        close();
}

void CCoolComboPopup::closeEvent(QCloseEvent* event)
{
    if (!recreating_) {
        // A dropped popup closed from outside (a click elsewhere, the
        // focus gone) ends without a choice.
        if (!ended_ && !tornOff_) {
            // The cancel goes out before CCN_CLOSED. Each flag is set before its call, so a
            // handler that closes the popup again does not repeat the report.
            ended_ = true;
            OnCancel();
        }
        if (!closedReported_) {
            closedReported_ = true;
            if (!commands_.empty())
                if (QStatusBar* bar = MainStatusBar())
                    bar->showMessage("Ready");
            OnClosed();
        }
    }
    QWidget::closeEvent(event);
}

void CCoolComboPopup::DetachOwner()
{
    // Later reports stop in Notify, so the popup can still close after the owner is gone.
    owner_ = nullptr;
}

} // namespace controls
