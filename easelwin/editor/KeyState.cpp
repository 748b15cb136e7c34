#include "KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {
KeyState* instance = nullptr;

bool IsUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}
} // namespace

KeyState::KeyState(QObject* parent) : QObject(parent)
{
    instance = this;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeyState::~KeyState()
{
    if (instance == this)
        instance = nullptr;
}

KeyState* KeyState::Instance()
{
    return instance;
}

void KeyState::Poll()
{
    ++polling_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --polling_;
}

bool KeyState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        // Every widget in the chain sees the same event; count it once.
        auto* key = static_cast<QKeyEvent*>(event);
        if (t == QEvent::KeyPress)
            held_.insert(key->key());
        else if (!key->isAutoRepeat())
            held_.erase(key->key());
    } else if (t == QEvent::ApplicationDeactivate) {
        ReleaseAll();
    }
    if (polling_ > 0 && IsUserInput(t))
        return true;
    return QObject::eventFilter(watched, event);
}
