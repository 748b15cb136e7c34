// Reading AVI files back (and wave files, whose sound the recorder joins to
// its movies): the first video and the first sound stream, their formats and
// lengths, and their samples in order; plus decoding frames into DIBs.
#pragma once

#include "Compressors.h"
#include "WaveFormat.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace video {

// One file, used by one thread at a time.
class MediaReader {
public:
    MediaReader();
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // False, with the reason in Error(), when the file cannot be read as a
    // movie or sound file.
    bool Open(const std::filesystem::path& path);
    const std::string& Error() const;
    // The system's error number behind the last failure (an errno value), or
    // 0 when the failure has none.
    int ErrorCode() const;

    bool HasVideo() const;
    VideoStreamFormat Video() const;
    int VideoRate() const;
    int VideoScale() const;
    // Frames in the stream, empty (repeated) frames included.
    int64_t VideoLength() const;

    bool HasAudio() const;
    WaveFormat Audio() const;
    // Length of the sound in blocks (block alignment bytes each).
    int64_t AudioLength() const;

    // The next video sample in file order with its frame index (indices left
    // out are empty frames). False, with `out` emptied, at the end or on a
    // read error (Error() then says which).
    bool NextVideo(Sample& out);
    // The next piece of sound (whole blocks). False, with `out` emptied, at
    // the end or on error.
    bool NextAudio(std::vector<uint8_t>& out);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Turns the samples of one video stream into 24-bit DIBs.
class FrameDecoder {
public:
    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    bool Open(const VideoStreamFormat& format);
    // Decodes `s` into `out` (24 bits, the stream's size). An empty sample
    // repeats the previous picture. Uncompressed samples are copied as they
    // are, in their own depth.
    bool Decode(const Sample& s, dib::Dib& out);
    const std::string& Error() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace video
