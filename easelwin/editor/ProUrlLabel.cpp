/*
 * Styles a label as an underlined link in the palette's link colour and opens its URL on a left
 * click.
 */
#include "ProUrlLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

TProUrlLabel::TProUrlLabel(QWidget* parent) : QLabel(parent)
{
    // The caption may be a folder name: it is shown, never read as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    setPalette(p);
}

void TProUrlLabel::SetLink(const QString& caption, const QUrl& target)
{
    setText(caption);
    url_ = target;
    setToolTip(target.toDisplayString());
}

bool TProUrlLabel::Open() const
{
    return url_.isValid() && QDesktopServices::openUrl(url_);
}

void TProUrlLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // The release must also fall inside the label, so dragging off before letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Open();
    QLabel::mouseReleaseEvent(e);
}
