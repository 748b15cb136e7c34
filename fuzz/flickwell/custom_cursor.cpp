// Custom cursor files, read as a cursor and as an icon.
#include "FuzzSupport.h"
#include "RecorderSettings.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Decoding goes through Qt's image plugins, found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::TempFile file(data, size, ".cur");
    for (bool icon : {false, true})
        if (const auto cursor = flickwell::LoadCursorPicture(file.Name(), icon))
            if (cursor->hotX < 0 || cursor->hotY < 0 || cursor->hotX >= cursor->picture.Width() ||
                cursor->hotY >= cursor->picture.Height())
                std::abort();
    return 0;
}
