// Requests to the running instance (how Flickwell takes its remote commands)
// as another program of the same user could send them: any bytes, in any
// pieces, over the real socket.
#include "Instance.h"
#include "LocalSocketFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
QString gPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartApplication(argc, argv);
    static instance::Server server;
    const std::string name = "FuzzInstance";
    if (server.Listen(name) != instance::Server::ListenResult::Listening)
        std::abort();
    server.SetMessageHandler([](uint32_t msg, int64_t w, int64_t l) { return int32_t(msg ^ uint32_t(w ^ l)); });
    server.SetActivateHandler([] {});
    gPath = QString::fromStdString(instance::SocketPath(name));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::SendInPieces(gPath, data, size);
    return 0;
}
