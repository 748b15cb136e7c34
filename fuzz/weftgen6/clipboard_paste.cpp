// A pasted picture, as the clipboard may hold it: encoded picture data as Qt
// decodes it, or an image of any pixel format and size; then on into a
// packed bitmap and a document picture, as Paste does.
#include "Dadc.h"
#include "QtPicture.h"
#include "Utils.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetNotifier([](const BoxRequest&) { return int(IDOK); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    QImage image;
    if (data[0] & 1) {
        image = QImage::fromData(data + 1, int(size - 1));
    } else {
        // An image as another program may put it on the clipboard: any of
        // Qt's formats, up to 64 x 64, its pixels from the input.
        const auto format = QImage::Format(1 + data[1] % (QImage::NImageFormats - 1));
        const int width = 1 + data[2] % 64, height = 1 + data[3] % 64;
        image = QImage(width, height, format);
        if (image.isNull())
            return 0;
        const size_t bytes = std::min(size_t(image.sizeInBytes()), size - 4);
        std::memcpy(image.bits(), data + 4, bytes);
        if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8)
            image.setColorCount(format == QImage::Format_Indexed8 ? 256 : 2);
        for (int i = 0; i < image.colorCount(); ++i)
            image.setColor(i, qRgb(i, 255 - i, i / 2));
    }
    if (const auto packed = PackedDibFromImage(image))
        CreateDADCFromDib(*packed);
    return 0;
}
