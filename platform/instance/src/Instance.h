// Finding the running instance of a program by its window-class name and
// talking to it with numbered messages: a per-user local socket named after
// the class. A successful Listen is also the single-instance lock.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace instance {

// The socket path for a class name: a private folder of the current user
// ($XDG_RUNTIME_DIR, or a 0700 folder of ours under the temporary folder).
// Empty when no such folder can be made safe.
std::string SocketPath(const std::string& className);

// True when the peer of a connected local socket runs as the current user.
bool PeerIsSameUser(intptr_t socketDescriptor);

// What a request asks of the running instance.
enum class RequestKind : uint8_t { Send = 0, Post = 1, Activate = 2 };

// Sends message `msg` to the running instance of `className` and waits for its
// answer. nullopt when no instance answers within `timeoutMs`.
std::optional<int32_t> Send(const std::string& className, uint32_t msg, int64_t wParam = 0, int64_t lParam = 0,
                            int timeoutMs = 30000);
// Delivers `msg` without waiting for it to be handled. False when no instance
// took it.
bool Post(const std::string& className, uint32_t msg, int64_t wParam = 0, int64_t lParam = 0);
// Asks the running instance to come to the front. False when there is none.
bool Activate(const std::string& className);
// True when an instance of `className` accepts connections.
bool IsRunning(const std::string& className);

// The receiving side. Lives on the thread that created it; requests are
// handled there, one at a time, through the handlers. A handler must not
// destroy the server; it may queue work that does.
class Server : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<int32_t(uint32_t msg, int64_t wParam, int64_t lParam)>;
    using ActivateHandler = std::function<void()>;

    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    enum class ListenResult { Listening, AlreadyRunning, Failed };
    // Takes the class name. A socket left behind by a dead instance is removed
    // only after a connection to it failed.
    ListenResult Listen(const std::string& className);
    bool IsListening() const;

    void SetMessageHandler(MessageHandler h) { onMessage_ = std::move(h); }
    void SetActivateHandler(ActivateHandler h) { onActivate_ = std::move(h); }

private:
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    MessageHandler onMessage_;
    ActivateHandler onActivate_;
};

} // namespace instance
