/*
 * Paints a borderless picture over the main frame and filters the whole application's events while
 * it exists. EnableSplashScreen has to come before ShowSplashScreen to have an effect. The timer
 * and the first key or mouse press both end in HideSplashScreen, which closes the window and
 * queues the tip; g_splash tells whether a splash is up.
 */
#include "SplashWnd.h"

#include "MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
bool g_splashEnabled = true;
QPointer<CSplashWnd> g_splash; // at most one
} // namespace

void CSplashWnd::EnableSplashScreen(bool enable)
{
    g_splashEnabled = enable;
}

CSplashWnd* CSplashWnd::Current()
{
    return g_splash.data();
}

CSplashWnd::CSplashWnd(CMainFrame* frame, const QPixmap& picture)
    : QWidget(frame, Qt::SplashScreen | Qt::FramelessWindowHint), m_frame(frame), m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_picture.size());
    const QRect over = frame->geometry();
    // Centres the picture on the frame: a 480x480 frame at (20,20) has its centre at (259,259), a
    // 400x300 picture at (199,149), so the splash goes to (60,110).
    move(over.center() - rect().center());
    QTimer::singleShot(5000, this, [] { CSplashWnd::HideSplashScreen(); });
    qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd()
{
    qApp->removeEventFilter(this);
}

void CSplashWnd::ShowSplashScreen(CMainFrame* frame)
{
    if (!g_splashEnabled || g_splash || !frame)
        return;
    const QPixmap picture(QStringLiteral(":/pictures/splash.png"));
    if (picture.isNull())
        return;
    g_splash = new CSplashWnd(frame, picture);
    g_splash->show();
    g_splash->raise();
    frame->update();
}

void CSplashWnd::HideSplashScreen()
{
    if (!g_splash)
        return;
    // Read before close(), which with WA_DeleteOnClose gives the splash up for deletion. Clearing
    // g_splash right after makes eventFilter let later presses through even while the object still
    // exists.
    CMainFrame* frame = g_splash->m_frame;
    g_splash->close();
    g_splash = nullptr;
    if (frame) {
        frame->update();
        // After the current event, so that the press that closed the splash
        // is finished before a modal dialog starts.
        QTimer::singleShot(0, frame, [frame] { frame->ShowTipAtStartup(); });
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that the key reaches this filter instead of a shortcut.
        if (g_splash == this && isVisible()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (g_splash == this && isVisible()) {
            HideSplashScreen();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
