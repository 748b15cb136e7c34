/*
 * Draws and drives a two-part button, a face beside a drop-down arrow, and stands between its
 * popup and an owner. The popup reports to OnCoolComboNotify, which hands the known codes to
 * virtual handlers; these update curSel_, dropped_ and hot_ where needed and then call
 * NotifyOwner. A face click takes the same route through ChooseItself, so a subclass overrides one
 * handler for both. popup_ is set from DropDown until the popup reports that it has closed, also
 * while it floats torn off. The item count has to be set before SetItemCommands, which sizes its
 * list from it.
 */
#include "CoolCombo.h"

#include "FlatDraw.h"

#include <QAction>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace controls {

namespace {

// The images of a strip, each `width` wide, with the mask colour transparent.
std::vector<QPixmap> SplitStrip(const QPixmap& strip, int width, const QColor& mask)
{
    // Cuts whole images only: a strip 50 wide cut at 16 gives copies at x = 0, 16 and 32, and the
    // last 2 columns are left out. Without the width test a width of 0 would keep the loop from
    // ending.
    std::vector<QPixmap> out;
    if (strip.isNull() || width <= 0)
        return out;
    QPixmap keyed = strip;
    if (mask.isValid())
        keyed.setMask(strip.createMaskFromColor(mask, Qt::MaskInColor));
    for (int x = 0; x + width <= strip.width(); x += width)
        out.push_back(keyed.copy(x, 0, width, strip.height()));
    return out;
}

} // namespace

CCoolCombo::CCoolCombo(QWidget* parent, unsigned id) : QWidget(parent), id_(id)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    LayoutParts();
}

CCoolCombo::~CCoolCombo()
{
    // The owner is detached first because close() makes the popup report its cancel and close, and
    // those calls must not reach a combo that is being destroyed.
    if (popup_) {
        popup_->DetachOwner();
        popup_->close();
    }
}

void CCoolCombo::LayoutParts()
{
    const int w = width(), h = height();
    // The arrow takes about two thirds of the height but at most a third of the width: 60 by 22
    // gives min(40 / 3, 58 / 3) = 13 and leaves a face of 47. max() keeps a tiny widget from
    // getting a negative width.
    const int arrow = std::max(0, std::min((2 * h - 4) / 3, (w - 2) / 3));
    face_ = QRect(0, 0, w - arrow, h);
    arrow_ = QRect(w - arrow, 0, arrow, h);
}

void CCoolCombo::resizeEvent(QResizeEvent*)
{
    LayoutParts();
}

void CCoolCombo::SetCurSel(int n)
{
    if (n != curSel_)
        update();
    curSel_ = n;
    if (popup_)
        popup_->SetCurSel(n);
}

void CCoolCombo::SetFlat(bool flat)
{
    flat_ = flat;
    update();
}

void CCoolCombo::SetItemImages(const std::vector<QPixmap>& images)
{
    itemImages_ = images;
    if (!images.empty())
        items_ = int(images.size());
}

bool CCoolCombo::SetItemImages(const QPixmap& strip, int width, const QColor& mask)
{
    // Cleared before the strip is cut, so a strip that yields nothing leaves no pictures while
    // items_ keeps its count.
    itemImages_.clear();
    const std::vector<QPixmap> images = SplitStrip(strip, width, mask);
    if (images.empty())
        return false;
    SetItemImages(images);
    return true;
}

bool CCoolCombo::SetButtonImage(const QPixmap& strip, int width, const QColor& mask, int index)
{
    const std::vector<QPixmap> images = SplitStrip(strip, width, mask);
    if (index < 0 || index >= int(images.size()))
        return false;
    button_ = images[size_t(index)];
    return true;
}

bool CCoolCombo::SetItemCommands(const std::vector<int32_t>& ids)
{
    // The list gets items_ entries: surplus ids are dropped and missing ones become 0, which the
    // popup draws as a separator. With items_ = 5 and three ids, entries 3 and 4 are separators.
    commands_.assign(size_t(std::max(items_, 0)), 0);
    for (size_t i = 0; i < commands_.size() && i < ids.size(); ++i)
        commands_[i] = ids[i];
    SetCurSel(kSelText);
    return true;
}

bool CCoolCombo::CommandEnabled() const
{
    if (!isEnabled())
        return false;
    if (commands_.empty())
        return true;
    // With commands the face stands for item 0, so it follows that action's state; 0, -1 or an id
    // without an action counts as disabled.
    if (items_ > 0 && commands_[0] != 0 && commands_[0] != -1) {
        const QAction* action = FindCommand(unsigned(commands_[0]));
        return action && action->isEnabled();
    }
    return false;
}

CCoolComboPopup::Params CCoolCombo::PopupParams() const
{
    CCoolComboPopup::Params p;
    p.at = mapToGlobal(QPoint(0, height()));
    p.ownerWindow = const_cast<CCoolCombo*>(this);
    p.owner = const_cast<CCoolCombo*>(this);
    // OnCoolComboNotify takes id 1 as the mark of the popup, so the two must agree.
    p.id = 1;
    p.items = items_;
    p.selection = curSel_;
    p.columns = columns_;
    p.tearOff = tearOff_;
    p.text = text_;
    p.extras = extras_;
    p.images = itemImages_;
    p.title = title_;
    p.commands = commands_;
    p.flipAbove = true;
    return p;
}

void CCoolCombo::DropDown()
{
    // With a popup still there, dropped or floating, the call closes it instead, so the same key
    // opens and closes.
    if (popup_) {
        CloseUp();
        return;
    }
    auto* popup = new CCoolComboPopup;
    // Stored before CreatePopup, which sends CCN_OPENED before it returns, so that handlers can
    // already reach the popup through Popup().
    popup_ = popup;
    if (!popup->CreatePopup(PopupParams())) {
        // Without a window nothing will ever report it closed.
        popup->deleteLater();
        popup_ = nullptr;
        dropped_ = hot_ = false;
        update();
    }
}

void CCoolCombo::CloseUp()
{
    if (popup_)
        popup_->close();
    popup_ = nullptr;
}

void CCoolCombo::Redraw()
{
    if (popup_)
        popup_->update();
    update();
}

void CCoolCombo::UpdateState(bool disableIfUnanswered)
{
    // While the focus is on the combo or its popup is the active window, the owner is not asked
    // and the selection stays as it is.
    if (hasFocus() || (popup_ && popup_->isActiveWindow()))
        return;
    const intptr_t answer = NotifyOwner(CCN_QUERYSTATE, 0);
    if (answer < 0)
        setEnabled(false);
    else if (answer == 0)
        setEnabled(!disableIfUnanswered);
    else {
        setEnabled(true);
        if (answer == 2)
            SetCurSel(kSelIndeterminate);
    }
    update();
}

intptr_t CCoolCombo::NotifyOwner(int code, uint32_t data)
{
    emit Notified(code, data);
    if (!owner_)
        return 0;
    NMCOOLCOMBO nm;
    nm.from = this;
    nm.id = id_;
    nm.code = code;
    nm.object = this;
    nm.data = data;
    return owner_->OnCoolComboNotify(nm);
}

void CCoolCombo::ChooseItself(int code, uint32_t data)
{
    // With from set to the combo itself, the message passes the check in OnCoolComboNotify
    // whatever id_ is.
    NMCOOLCOMBO nm;
    nm.from = this;
    nm.id = id_;
    nm.code = code;
    nm.object = this;
    nm.data = data;
    OnCoolComboNotify(nm);
}

intptr_t CCoolCombo::OnCoolComboNotify(const NMCOOLCOMBO& nm)
{
    if (nm.id != 1 && nm.from != this)
        return 0;
    switch (nm.code) {
    case CCN_HOVER:
        return OnHover(int(nm.data));
    case CCN_OPENED:
        return OnPopupOpened();
    case CCN_CLOSED:
        return OnPopupClosed();
    case CCN_SELECT:
        return OnItemChosen(int(nm.data));
    case CCN_CANCEL:
        return OnPopupCancelled();
    case CCN_SELECTTEXT:
        return OnTextChosen();
    case CCN_SELECTEXTRA:
        return OnExtraChosen(int(nm.data));
    case CCN_TEAROFF:
        return OnTornOff();
    default:
        return 0;
    }
}

intptr_t CCoolCombo::OnPopupOpened()
{
    return NotifyOwner(CCN_OPENED, 0);
}

intptr_t CCoolCombo::OnPopupClosed()
{
    // Cleared before the owner is told, so its handler finds a closed combo.
    popup_ = nullptr;
    dropped_ = false;
    hot_ = false;
    update();
    return NotifyOwner(CCN_CLOSED, 0);
}

intptr_t CCoolCombo::OnItemChosen(int item)
{
    if (item < 0)
        return 0;
    // A command item is not kept as the selection, and the owner gets no CCN_SELECT for it. The
    // action is queued, so it runs from the event loop once the current mouse or key handling is
    // done. The base popup triggers positive commands itself, so a face click is the usual way in.
    if (item < int(commands_.size()) && commands_[size_t(item)] != 0 && commands_[size_t(item)] != -1) {
        SetCurSel(kSelNone);
        if (QAction* action = FindCommand(unsigned(commands_[size_t(item)])))
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        return 0;
    }
    SetCurSel(item);
    return NotifyOwner(CCN_SELECT, uint32_t(item));
}

intptr_t CCoolCombo::OnTextChosen()
{
    SetCurSel(kSelText);
    return NotifyOwner(CCN_SELECTTEXT, 0);
}

intptr_t CCoolCombo::OnExtraChosen(int k)
{
    SetCurSel(kSelExtra + k);
    return NotifyOwner(CCN_SELECTEXTRA, uint32_t(k));
}

intptr_t CCoolCombo::OnPopupCancelled()
{
    return NotifyOwner(CCN_CANCEL, 0);
}

intptr_t CCoolCombo::OnHover(int item)
{
    return NotifyOwner(CCN_HOVER, uint32_t(item));
}

intptr_t CCoolCombo::OnTornOff()
{
    // popup_ stays set because the torn-off window is still open: SetCurSel keeps it in step, and
    // the next press and release on the arrow closes it.
    dropped_ = false;
    hot_ = false;
    update();
    return NotifyOwner(CCN_TEAROFF, 0);
}

void CCoolCombo::OnFaceClick()
{
    if (!commands_.empty()) {
        if (CommandEnabled())
            ChooseItself(CCN_SELECT, 0);
        return;
    }
    // Without commands a click steps on and wraps: with 8 items, 6 goes to 7, 7 goes to the text
    // line if there is one and otherwise to 0, and the text line goes to 0.
    if (curSel_ == kSelText)
        ChooseItself(CCN_SELECT, 0);
    else if (curSel_ >= 0 && curSel_ <= items_ - 2)
        ChooseItself(CCN_SELECT, uint32_t(curSel_ + 1));
    else if (curSel_ == items_ - 1 && items_ > 0) {
        if (!text_.isEmpty())
            ChooseItself(CCN_SELECTTEXT, 0);
        else
            ChooseItself(CCN_SELECT, 0);
    }
}

void CCoolCombo::DrawItem(QPainter& p)
{
    const ButtonColours c = ButtonColours::FromPalette();
    const bool disabled = !isEnabled();
    const QSize E = flat_ ? QSize(1, 1) : QSize(2, 2);
    // Arrow.
    {
        QStyleOptionToolButton opt;
        opt.initFrom(this);
        opt.rect = arrow_;
        opt.state = disabled ? QStyle::State_None : QStyle::State_Enabled;
        if (dropped_)
            opt.state |= QStyle::State_Sunken;
        p.fillRect(arrow_, c.face);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
        if (flat_) {
            if (dropped_)
                DrawEdge(p, arrow_, Edge::SunkenThin, c);
            else if (hot_)
                DrawEdge(p, arrow_, Edge::RaisedThin, c);
            else
                FrameRect(p, arrow_, c.face);
        } else {
            DrawEdge(p, arrow_, dropped_ ? Edge::Sunken : Edge::Raised, c);
        }
    }
    // Face frame.
    const bool pushed = faceTracking_ && facePressed_ && CommandEnabled();
    const bool raised = !flat_ || hot_ || dropped_ || (faceTracking_ && !facePressed_);
    if (!disabled && (pushed || raised)) {
        if (!flat_)
            DrawEdge(p, face_, pushed ? Edge::Sunken : Edge::Raised, c);
        else
            DrawEdge(p, face_, pushed ? Edge::SunkenThin : Edge::RaisedThin, c);
    } else if (flat_) {
        FrameRect(p, face_, c.face);
    }
    const QRect fill = face_.adjusted(E.width(), E.height(), -E.width(), -E.height());
    p.fillRect(fill, curSel_ == kSelIndeterminate && !disabled ? c.light : c.face);
    DrawFace(p, fill);
}

void CCoolCombo::DrawFace(QPainter& p, const QRect& fill)
{
    const ButtonColours c = ButtonColours::FromPalette();
    const QRect r = fill.adjusted(2, 2, -2, -2);
    const bool enabled = isEnabled();
    // The selected item's picture is used when it is wanted, the combo is enabled and the index
    // has an image; otherwise the fixed button picture is.
    const QPixmap* image = nullptr;
    if (showSelImage_ && enabled && curSel_ >= 0 && curSel_ < int(itemImages_.size()))
        image = &itemImages_[size_t(curSel_)];
    else if (!button_.isNull())
        image = &button_;
    p.save();
    p.setClipRect(r);
    if (image) {
        const QPoint at(r.left() + (r.width() - image->width()) / 2, r.top() + (r.height() - image->height()) / 2);
        if (CommandEnabled())
            p.drawPixmap(at, *image);
        else
            DrawEmbossed(p, at, *image, c);
    }
    if (curSel_ == kSelIndeterminate && enabled)
        Dither(p, r, c.light);
    p.restore();
}

void CCoolCombo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawItem(p);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face_.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CCoolCombo::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    if (popup_ && arrow_.contains(pt)) {
        closeOnUp_ = true;
        return;
    }
    if (face_.contains(pt)) {
        faceTracking_ = facePressed_ = true;
        repaint();
    } else if (arrow_.contains(pt)) {
        dropped_ = hot_ = true;
        // repaint() draws the sunken arrow now; update() would wait for the event loop, after the
        // popup has been set up.
        repaint();
        DropDown();
    }
}

void CCoolCombo::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (faceTracking_) {
        const bool in = face_.contains(pt);
        if (in != facePressed_) {
            facePressed_ = in;
            repaint();
        }
    } else if (!hot_ && rect().contains(pt)) {
        hot_ = true;
        if (flat_)
            update();
    }
}

void CCoolCombo::leaveEvent(QEvent*)
{
    // hot_ outlasts the leave while the popup is down, so a flat frame stays raised; OnPopupClosed
    // clears it.
    if (hot_ && !dropped_) {
        hot_ = false;
        if (flat_)
            update();
    }
}

void CCoolCombo::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (closeOnUp_) {
        CloseUp();
        closeOnUp_ = false;
    }
    // Worked out before the tracking flags are reset, but acted on last, when the face is already
    // redrawn as released, because OnFaceClick can call out to the owner.
    const bool click = faceTracking_ && face_.contains(pt);
    hot_ = rect().contains(pt) && !popup_ ? hot_ : false;
    facePressed_ = faceTracking_ = false;
    repaint();
    if (click)
        OnFaceClick();
}

void CCoolCombo::keyPressEvent(QKeyEvent* event)
{
    const bool drop = event->key() == Qt::Key_F4 ||
                      (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (drop && isEnabled()) {
        // Set first because DropDown can reset it: closing an open popup or failing to create one
        // leaves dropped_ false on return.
        dropped_ = true;
        update();
        DropDown();
        return;
    }
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && isEnabled()) {
        OnFaceClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace controls
