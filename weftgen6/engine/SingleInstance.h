// One running copy per main folder, the folder the copies of a user share
// (the picture cache and the log live in it). The copy that runs holds an
// exclusive lock on a file there for as long as it runs, and listens on a
// local socket named after that file (only the same user's copies are
// heard); a later copy finds the lock taken, asks the running one to come
// to the front, and ends. The kernel's lock decides, so two copies
// started at the same instant cannot both run, whatever their runtime
// folders, and a copy that dies leaves no lock behind.
//
// Threads: window thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Lock { Held, TakenByAnotherCopy, Unavailable };

    CSingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Takes the lock for the life of this object. Unavailable: the folder
    // allows no lock file (the copy runs, unguarded).
    Lock Acquire();
    bool Held() const { return m_fd >= 0; }
    // True when the copy holding the lock answered (and was asked to come
    // forward); it is given a few seconds to start listening.
    bool AskRunningCopy();
    // Starts listening; `activate` runs on every request of a later copy.
    bool Listen(std::function<void()> activate);
    QString LockPath() const { return m_lockPath; }
    QString SocketName() const { return m_socketName; }

private:
    QString m_lockPath;
    QString m_socketName; // in the abstract namespace, no file
    int m_fd = -1; // the locked file, while held
    QLocalServer* m_server = nullptr;
    std::function<void()> m_activate;
};
