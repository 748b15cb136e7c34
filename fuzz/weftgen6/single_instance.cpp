// What a later copy of Weftgen6 (or any program of the same user) may send
// the running copy: any bytes, in any pieces, over the real socket.
#include "LocalSocketFuzz.h"
#include "SingleInstance.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
QString gPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartApplication(argc, argv);
    static CSingleInstance instance(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), QStringLiteral("FuzzWeftgen6"));
    if (instance.Acquire() != CSingleInstance::Lock::Held || !instance.Listen([] {}))
        std::abort();
    gPath = instance.SocketName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::SendInPieces(gPath, data, size, QLocalSocket::AbstractNamespaceOption);
    return 0;
}
