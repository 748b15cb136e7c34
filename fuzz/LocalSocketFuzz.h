// For the fuzz targets of local-socket servers: a private runtime folder for
// the sockets, and a client that sends the input in the pieces its first
// byte chooses while the server runs on the same thread.
#pragma once

#include <QCoreApplication>
#include <QLocalSocket>
#include <QString>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// XDG_RUNTIME_DIR pointed at a new folder only this user can enter, removed
// with its sockets at the end.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        std::string dir = (std::filesystem::temp_directory_path() / "fuzz-runtime-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        dir_ = dir;
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~PrivateRuntimeFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::filesystem::path dir_;
};

// The application object, over a private runtime folder. Objects the target
// makes after this call are undone before these at exit.
inline void StartApplication(int* argc, char*** argv)
{
    static PrivateRuntimeFolder folder;
    static QCoreApplication app(*argc, *argv);
}

inline void Pump()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Connects to the server at `path` (a name in the abstract namespace when
// `options` says so), writes the input in pieces, reads what
// comes back and hangs up, letting the server run between the steps.
inline void SendInPieces(const QString& path, const uint8_t* data, size_t size,
                         QLocalSocket::SocketOptions options = QLocalSocket::NoOptions)
{
    if (size == 0)
        return;
    const size_t piece = 1 + data[0] % 32;
    ++data, --size;
    QLocalSocket socket;
    socket.setSocketOptions(options);
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        std::abort(); // the server must be listening
    Pump();
    for (size_t at = 0; at < size; at += piece) {
        socket.write(reinterpret_cast<const char*>(data + at), qint64(std::min(piece, size - at)));
        socket.flush();
        Pump();
    }
    socket.readAll();
    socket.disconnectFromServer();
    Pump();
}

} // namespace fuzzsupport
