// An ALSA configuration of our own for tests: a capture device that plays a
// raw file through ALSA's file plugin over the null plugin, so sound can be
// recorded on a machine without a sound card.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace audiotest {

class AlsaFileDevice {
public:
    // `infile` holds raw samples in the format the test will open.
    AlsaFileDevice(const std::filesystem::path& dir, const std::filesystem::path& infile)
    {
        conf_ = dir / "asound.conf";
        std::ofstream(conf_) << "pcm.!default {\n"
                                "  type file\n"
                                "  slave.pcm \"quiet\"\n"
                                "  file \"/dev/null\"\n"
                                "  infile \""
                             << infile.string()
                             << "\"\n"
                                "  format \"raw\"\n"
                                "  hint { show on description \"Test tone\" }\n"
                                "}\n"
                                "pcm.quiet { type null }\n";
        const char* old = std::getenv("ALSA_CONFIG_PATH");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("ALSA_CONFIG_PATH", conf_.c_str(), 1);
        snd_config_update_free_global();
    }
    ~AlsaFileDevice()
    {
        if (hadOld_)
            setenv("ALSA_CONFIG_PATH", old_.c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
        snd_config_update_free_global();
    }

private:
    std::filesystem::path conf_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace audiotest
