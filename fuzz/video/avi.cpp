// The movie reader on any file: open it, read every video sample and decode
// the first few, read all its sound.
#include "AviReader.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::TempFile file(data, size, ".avi");
    video::MediaReader reader;
    if (!reader.Open(file.Path()))
        return 0;
    if (reader.HasVideo()) {
        video::FrameDecoder decoder;
        const bool decoding = decoder.Open(reader.Video());
        video::Sample sample;
        dib::Dib picture;
        for (int n = 0; n < 1000 && reader.NextVideo(sample); ++n)
            if (decoding && n < 4)
                decoder.Decode(sample, picture);
    }
    if (reader.HasAudio()) {
        std::vector<uint8_t> sound;
        for (int n = 0; n < 1000 && reader.NextAudio(sound); ++n) {
        }
    }
    return 0;
}
