// Small RAII and error helpers over FFmpeg, private to this library.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include "AvPtr.h"

#include <string>

namespace video::detail {

using ffmpeg::CodecContextPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;
using ffmpeg::SwsPtr;

inline std::string ErrorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

// The errno value behind an FFmpeg error, or 0 for FFmpeg's own errors.
inline int SystemCode(int err)
{
    return err < 0 && -err < 4096 ? -err : 0;
}

// Keeps FFmpeg's own chatter (encoder statistics, notes) off the terminal;
// failures reach the user through our results.
void QuietLogging();

} // namespace video::detail
