/*
 * Fills a tool bar with buttons cut from one strip image and keeps their look in step with the
 * flat setting and the palette. Each action carries its command number in its data, which
 * FindButton searches; separators carry 0. Adding an action leads to actionEvent, which gives a
 * new button the current flat state, while SetFlat updates the buttons already there.
 */
#include "ToolBarEx.h"

#include <QAction>
#include <QActionEvent>
#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace controls {

CToolBarSeparator::CToolBarSeparator(QToolBar* bar, int width) : QWidget(bar), bar_(bar), width_(width) {}

void CToolBarSeparator::SetSeparatorWidth(int width)
{
    // A width below 1 is raised to 1. The layout asks for the new size because of updateGeometry.
    width_ = std::max(1, width);
    updateGeometry();
    update();
}

QSize CToolBarSeparator::sizeHint() const
{
    // With 16-pixel icons this gives 22, the same as without a bar. The separator's width runs
    // along the bar, so in a vertical bar it becomes the height.
    const int extent = bar_ ? bar_->iconSize().height() + 6 : 22;
    return bar_ && bar_->orientation() == Qt::Vertical ? QSize(extent, width_) : QSize(width_, extent);
}

void CToolBarSeparator::paintEvent(QPaintEvent*)
{
    // Wide separators are room for embedded controls and stay blank.
    if (width_ > 8)
        return;
    QPainter p(this);
    const ButtonColours c = ButtonColours::FromPalette();
    if (bar_ && bar_->orientation() == Qt::Vertical) {
        const int mid = height() / 2;
        DrawEdge(p, QRect(0, mid - 1, width(), 2), Edge::Etched, c);
    } else {
        const int mid = width() / 2;
        p.fillRect(QRect(mid - 1, 0, 1, height()), c.shadow);
        p.fillRect(QRect(mid, 0, 1, height()), c.highlight);
    }
}

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent, unsigned id) : QToolBar(title, parent), id_(id)
{
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CToolBarEx::SetFlat(bool flat)
{
    if (flat == flat_)
        return;
    flat_ = flat;
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        button->setAutoRaise(flat);
    update();
}

int CToolBarEx::CommandOf(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

QAction* CToolBarEx::AddButton(int command, const QPixmap& image, const QString& tip, bool checkable)
{
    QIcon icon;
    icon.addPixmap(image, QIcon::Normal);
    icon.addPixmap(EmbossedPixmap(image, ButtonColours::FromPalette()), QIcon::Disabled);
    QAction* action = addAction(icon, tip);
    // addAction has already sent its event by now, so actionEvent runs before the command is set
    // and can't rely on it.
    action->setData(command);
    action->setToolTip(tip);
    action->setCheckable(checkable);
    return action;
}

QAction* CToolBarEx::AddSeparatorButton(int width)
{
    auto* separator = new CToolBarSeparator(this, width);
    QAction* action = addWidget(separator);
    action->setData(0);
    action->setProperty("separator", true);
    return action;
}

QPixmap CToolBarEx::StripImage(int index) const
{
    // A strip 64 pixels wide with 16-pixel images has indexes 0 to 3; index 4 would end at 80 and
    // gives a null pixmap.
    if (strip_.isNull() || index < 0 || (index + 1) * stripWidth_ > strip_.width())
        return {};
    QPixmap image = strip_.copy(index * stripWidth_, 0, stripWidth_, strip_.height());
    if (stripMask_.isValid())
        image.setMask(image.createMaskFromColor(stripMask_, Qt::MaskInColor));
    return image;
}

bool CToolBarEx::LoadButtons(const QPixmap& strip, int imageWidth, const QColor& mask, const std::vector<int>& commands,
                             const std::vector<QString>& tips)
{
    if (strip.isNull() || imageWidth <= 0)
        return false;
    // StripImage reads these members, so they must be set before the loop.
    strip_ = strip;
    stripWidth_ = imageWidth;
    stripMask_ = mask;
    setIconSize(QSize(imageWidth, strip.height()));
    int image = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i] == 0) {
            AddSeparatorButton();
            continue;
        }
        // Separators use up a tip but no image: for commands 5, 0, 6 the images are 0 and 1, the
        // tips 0 and 2.
        AddButton(commands[i], StripImage(image++), i < tips.size() ? tips[i] : QString());
    }
    return true;
}

QAction* CToolBarEx::FindButton(int command) const
{
    for (QAction* action : actions())
        if (CommandOf(action) == command)
            return action;
    return nullptr;
}

void CToolBarEx::actionEvent(QActionEvent* event)
{
    // The base class creates the button, so widgetForAction finds it only afterwards. A separator
    // is no QToolButton and is left alone.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(event->action())))
            button->setAutoRaise(flat_);
}

void CToolBarEx::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    // New desktop colours: the disabled images are embossed again.
    if (event->type() == QEvent::PaletteChange) {
        const ButtonColours c = ButtonColours::FromPalette();
        for (QAction* action : actions()) {
            // Taken from the icon, not the strip, so images passed straight to AddButton are
            // covered too. Separators have no icon and are skipped.
            const QPixmap normal = action->icon().pixmap(iconSize());
            if (normal.isNull())
                continue;
            QIcon icon;
            icon.addPixmap(normal, QIcon::Normal);
            icon.addPixmap(EmbossedPixmap(normal, c), QIcon::Disabled);
            action->setIcon(icon);
        }
    }
}

} // namespace controls
