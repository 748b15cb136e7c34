// Wave files of a take's sound: reading one (the source of the compression
// pipeline), writing one (the pipeline's sink and the wave-input recorder's
// file), and the sink interface that links source -> compressor -> sink.
// Engine code; one thread uses an object at a time.
#pragma once

#include "AviInterleave.h"
#include "WaveFormat.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace flickwell {

using video::WaveFormat;

// The biggest block alignment accepted: one pumped chunk must hold a block.
inline constexpr uint32_t kMaxWaveBlockAlign = 32768;

class CWaveSink {
public:
    virtual ~CWaveSink() = default;
    // 1 when done, negative on failure.
    virtual int Write(const uint8_t* bytes, size_t count)
    {
        (void)bytes, (void)count;
        return 1;
    }
    // Once before the first Write; negative stops the pipeline.
    virtual int Begin() { return 1; }
    // Once after the last Write.
    virtual int End() { return 1; }
};

class CWaveSourceLink {
public:
    virtual ~CWaveSourceLink() = default;
    void SetSink(CWaveSink* sink) { sink_ = sink; }

protected:
    CWaveSink* sink_ = nullptr; // not owned
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class CWaveFileReader {
public:
    // Opens read-only and parses the RIFF structure; false (closed) on any fault.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // 1 when all `count` bytes at `offset` into the data were read, -1 otherwise.
    int ReadAt(uint64_t offset, size_t count, uint8_t* buffer);

    const WaveFormat* Format() const { return file_ ? &format_ : nullptr; }
    uint32_t DataSize() const { return file_ ? dataSize_ : 0; }
    uint32_t SampleCount() const { return file_ ? sampleCount_ : 0; }
    uint32_t BlockAlign() const { return file_ ? format_.blockAlign : 0; }

private:
    FilePtr file_;
    WaveFormat format_;
    uint64_t dataOffset_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t sampleCount_ = 0;
};

class CWaveFileWriter {
public:
    // Creates `path` exclusively (0600; an existing name fails) or, with
    // `reserved`, takes over the empty file that a unique-name routine
    // reserved for us (a link or someone else's file fails). Writes the
    // header; the "fact" chunk only for compressed formats.
    bool Create(const std::filesystem::path& path, const WaveFormat& format, uint32_t sampleCount, bool reserved);
    // Appends data bytes; false on a write failure or beyond 4 GB.
    bool Write(const uint8_t* bytes, size_t count);
    // Fills in the "data" and RIFF sizes and closes; false on failure.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    uint64_t DataWritten() const { return written_; }
    ~CWaveFileWriter() { Close(); }

private:
    FilePtr file_;
    long dataSizeAt_ = 0;
    uint64_t written_ = 0;
};

class CWaveFileSource : public CWaveSourceLink {
public:
    // 1 on success, -1 on any failure.
    int Setup(const std::filesystem::path& path);
    const WaveFormat* GetFormat() const { return reader_.Format(); }
    size_t GetFormatSize() const { return reader_.IsOpen() ? 18 + reader_.Format()->extra.size() : 0; }
    uint32_t GetSampleCount() const { return reader_.SampleCount(); }
    CWaveFileReader& Reader() { return reader_; }
    // Pumps the whole data through the sink: 1 done, -1 failure, -2 cancelled.
    int Run(IInterleaveProgress* progress);

private:
    CWaveFileReader reader_;
};

class CWaveFileSink : public CWaveSink {
public:
    // 1 or -1. `reserved` as for CWaveFileWriter::Create.
    int Setup(const std::filesystem::path& path, const WaveFormat& format, uint32_t sampleCount, bool reserved = false);
    int Write(const uint8_t* bytes, size_t count) override { return writer_.Write(bytes, count) ? 1 : -1; }
    int Begin() override { return 1; }
    int End() override { return writer_.Close() ? 1 : -1; }

private:
    CWaveFileWriter writer_;
};

} // namespace flickwell
