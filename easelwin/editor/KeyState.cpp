#include "KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
KeyState* instance = nullptr;

#if defined(__x86_64__) || defined(__i386__)
// The event handling inside a poll runs library code that can leave the
// upper halves of the wide vector registers in use. The passes around the
// poll are built for the 128-bit instructions, and with that state left
// over their float and narrowing loops ran up to half again slower until
// the pass ended. Clearing the halves costs one instruction.
__attribute__((target("avx"))) void ClearUpperHalvesAvx()
{
    _mm256_zeroupper();
}

void ClearUpperVectorHalves()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ClearUpperHalvesAvx();
}
#else
void ClearUpperVectorHalves() {}
#endif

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
    ClearUpperVectorHalves();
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
