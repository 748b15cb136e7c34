/*
 * Makes a label behave as a link that opens an address by mouse or with the space bar. Pointer,
 * press and focus events set the hover and armed flags, and a successful Follow sets the visited
 * one; after each change Refresh recolours the text with what CurrentColor picks. The option bits
 * given to the constructor decide on colours, cursor, focus and whether a press or a release
 * follows the link.
 */
#include "HyperLink.h"

#include "ShellHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

namespace flickwell {

namespace {
// Red is in the low byte, so 0xFF0000 is blue and 0x0000FF is red.
constexpr uint32_t kNormal = 0xFF0000, kVisited = 0x800080, kArmed = 0x808000, kHover = 0x0000FF;

QColor FromRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
} // namespace

CHyperLink::CHyperLink(const QString& text, QWidget* parent, int options) : QLabel(text, parent), options_(options)
{
    // Strong focus takes clicks as well as Tab; otherwise the link is reached by Tab alone.
    setFocusPolicy((options_ & kFocusOnClick) ? Qt::StrongFocus : Qt::TabFocus);
    if (!(options_ & kNoHandCursor))
        setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(options_ & kUnderline);
    setFont(f);
    // An empty address makes the label's text the address, and also sets the first tool tip and
    // colour.
    SetAddress(QString());
}

void CHyperLink::SetAddress(const QString& address)
{
    address_ = address;
    if (address_.isEmpty())
        address_ = text();
    // Text and address stand in for each other, so giving either one is enough.
    if (text().isEmpty())
        setText(address_);
    setToolTip(address_);
    // Done after the text is final, or the label would keep the size of the old text.
    if (options_ & kSizeToText)
        adjustSize();
    Refresh();
}

// Hover outranks armed, and armed outranks visited, so a visited link under the pointer still
// shows the hover colour if that option is on.
uint32_t CHyperLink::CurrentColor() const
{
    if (hover_ && (options_ & kHoverColor))
        return kHover;
    if (armed_ && !(options_ & kNoArmedColor))
        return kArmed;
    return visited_ ? kVisited : kNormal;
}

void CHyperLink::Refresh()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, FromRef(CurrentColor()));
    setPalette(p);
    update();
}

QString CHyperLink::ErrorText(int code)
{
    switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    // A code without its own text is shown by number: 7 gives "Unknown Error (7) occurred."
    default: return QString("Unknown Error (%1) occurred.").arg(code);
    }
}

void CHyperLink::Follow()
{
    // A link that failed to open keeps its unvisited colour.
    if (OpenAddress(address_)) {
        visited_ = true;
        Refresh();
        return;
    }
    QApplication::beep();
    // The desktop's only refusal: nothing handles this kind of address.
    QMessageBox::warning(this, QString(), "Can't open link:\n\n" + ErrorText(31));
}

void CHyperLink::enterEvent(QEnterEvent* e)
{
    hover_ = true;
    Refresh();
    QLabel::enterEvent(e);
}

void CHyperLink::leaveEvent(QEvent* e)
{
    hover_ = false;
    Refresh();
    QLabel::leaveEvent(e);
}

void CHyperLink::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(e);
    if (options_ & kFocusOnClick)
        setFocus(Qt::MouseFocusReason);
    if (options_ & kFollowOnPress)
        Follow();
    armed_ = true;
    Refresh();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    // The release must fall inside the label, so dragging off it cancels the click. With
    // kFollowOnPress the press has already opened the address, and a second opening is avoided
    // here.
    if (e->button() == Qt::LeftButton && armed_ && !(options_ & kFollowOnPress) && rect().contains(e->pos()))
        Follow();
    QLabel::mouseReleaseEvent(e);
}

void CHyperLink::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        Follow();
    else
        QLabel::keyPressEvent(e);
}

void CHyperLink::focusInEvent(QFocusEvent* e)
{
    // Focus arms the link as a press does, which marks the one that the space bar would follow.
    armed_ = true;
    Refresh();
    QLabel::focusInEvent(e);
}

void CHyperLink::focusOutEvent(QFocusEvent* e)
{
    // Hover is dropped too and returns when the pointer next enters the label.
    armed_ = hover_ = false;
    Refresh();
    QLabel::focusOutEvent(e);
}

} // namespace flickwell
