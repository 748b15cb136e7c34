// An ALSA PCM handle that closes itself, as the wave input and the wave
// output hold theirs.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

namespace audio {

struct PcmDeleter {
    void operator()(snd_pcm_t* p) const { snd_pcm_close(p); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmDeleter>;

} // namespace audio
