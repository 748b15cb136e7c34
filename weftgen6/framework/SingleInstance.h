// One running copy per user: the first copy listens on a local socket named
// after the window class; a later copy asks it to come to the front and
// ends. The socket lives in the user's runtime folder, readable by the
// user alone.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(const QString& name, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // True when another copy answered (and was asked to come forward).
    bool AskRunningCopy();
    // Starts listening; `activate` runs on every request of a later copy.
    bool Listen(std::function<void()> activate);
    QString SocketPath() const { return path_; }

private:
    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> activate_;
};
