// Synthetic mouse events on the main form's picture view, given at picture
// points (y from the top), delivered as the view would receive them.
#pragma once

#include "ImageView.h"
#include "SDIMain.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <vector>

struct CanvasMouse {
    TEaselwinForm& form;

    QPoint Screen(int x, int y) const { return {form.Paint1->XBmp2Scr(x), form.Paint1->YBmp2Scr(y)}; }
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods) const
    {
        QWidget* target = form.Paint1->viewport();
        const QPointF at = Screen(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      mods);
        QCoreApplication::sendEvent(target, &e);
    }
    // Press at the first point, move through the others, release at the last.
    void Drag(const std::vector<QPoint>& path, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        Send(QEvent::MouseButtonPress, path.front().x(), path.front().y(), Qt::LeftButton, mods);
        for (size_t i = 1; i < path.size(); ++i)
            Send(QEvent::MouseMove, path[i].x(), path[i].y(), Qt::LeftButton, mods);
        Send(QEvent::MouseButtonRelease, path.back().x(), path.back().y(), Qt::LeftButton, mods);
    }
};
