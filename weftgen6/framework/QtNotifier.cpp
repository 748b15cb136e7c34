/*
 * Maps message-box requests to Qt boxes and the pressed button back to IDYES, IDNO, IDCANCEL or
 * IDOK. InstallQtNotifier hands SetNotifier one callback, which shows the box directly on the
 * application's thread and otherwise sends the request there and blocks until the answer is in.
 */
#include "QtNotifier.h"

#include "MessageBoxes.h"
#include "Utils.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

int ShowOnWindowThread(const BoxRequest& r)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (r.icon) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    const bool ask = r.buttons == BoxButtons::YesNoCancel;
    const auto buttons = ask ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok;
    const auto answer = ui::ShowMessage(QApplication::activeWindow(), QString::fromStdString(r.caption),
                                        QString::fromStdString(r.text), icon, buttons);
    switch (answer) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

} // namespace

void InstallQtNotifier()
{
    SetNotifier([](const BoxRequest& r) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            return ShowOnWindowThread(r);
        // The reference captures stay valid because BlockingQueuedConnection keeps this call
        // waiting until the box has been answered. Used from the application's own thread it would
        // deadlock, hence the thread test above.
        int answer = IDOK;
        QMetaObject::invokeMethod(app, [&] { answer = ShowOnWindowThread(r); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}
