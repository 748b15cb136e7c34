// The scans of a JPEG file, found by walking its markers before any scan is
// decoded, and the work budget the JPEG readers of every program keep: a
// progressive picture makes one pass over its coefficients per scan, so a
// small file of many scans (or of refinement scans, which visit every
// coefficient of their band) could cost minutes. Used by the readers of
// Easelwin and of the picture library alike. Any thread; one walker per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

struct JpegScan {
    uint8_t components = 0;
    uint8_t ids[4] = {};
    uint8_t ss = 0, se = 0, ah = 0;
};

// Fed the file's bytes in order, in pieces of any size.
class JpegScanWalker {
public:
    // False once the file has more scans than kMaxJpegScans: feeding more is
    // useless then.
    bool Feed(const uint8_t* data, size_t size);
    const std::vector<JpegScan>& Scans() const { return scans_; }
    bool TooMany() const { return tooMany_; }

private:
    enum class State { Marker, Code, LengthHigh, LengthLow, Segment, Entropy, EntropyFF, End };
    void StartMarker(uint8_t code);
    void EndSegment();

    State state_ = State::Marker;
    uint8_t code_ = 0;
    size_t left_ = 0;       // bytes of the segment still to come
    uint8_t header_[16] = {}; // the start of a scan header
    size_t held_ = 0;
    std::vector<JpegScan> scans_;
    bool tooMany_ = false;
};

// One component of the frame: its id and its number of 8 × 8 blocks.
struct JpegComponentBlocks {
    int id = 0;
    int64_t blocks = 0;
};

// The work of decoding `scans` in units of about a nanosecond: a scan visits
// every block of its components, a refinement scan also every coefficient of
// its band in each block.
int64_t JpegScanWork(const std::vector<JpegScan>& scans, const std::vector<JpegComponentBlocks>& components);

// Why the scans may not be decoded ("it has more than the 100 scans ..."),
// or empty when they keep the scan limit and the work budget.
std::string JpegScanRefusal(const JpegScanWalker& walker, const std::vector<JpegComponentBlocks>& components);

// Bytes of the whole-picture coefficient buffer libjpeg keeps for a
// progressive or multi-scan picture (0 for a one-scan picture).
int64_t JpegCoefficientBytes(bool wholePicture, const std::vector<JpegComponentBlocks>& components);

} // namespace picture
