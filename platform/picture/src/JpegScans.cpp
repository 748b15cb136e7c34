/*
 * Walks the markers of a JPEG stream to list its scans, then judges what decoding those scans
 * would cost. Feed is a state machine whose place is kept in members, so the data may arrive in
 * pieces cut anywhere; StartMarker and EndSegment pick the state that follows a marker code or a
 * finished segment. JpegScanRefusal weighs the listed scans against an allowance per block, so it
 * must be asked after the feeding is done.
 */
#include "JpegScans.h"

#include "PictureLimit.h"

#include <algorithm>
#include <cstring>

namespace picture {

namespace {

constexpr uint8_t kSOS = 0xDA, kEOI = 0xD9;

// These codes have no length field; reading one would swallow two bytes of whatever follows.
bool Standalone(uint8_t code)
{
    return code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7);
}

// A scan costs about this much a block beside its coefficients.
constexpr int64_t kBlockVisit = 8;
// The work a picture may cost, a block: the usual progressions cost 120 to
// 180 (two refinements of the luminance, one of each colour), so this leaves
// room for any encoder while a hostile file stays within a few seconds.
constexpr int64_t kWorkPerBlock = 400;

} // namespace

void JpegScanWalker::StartMarker(uint8_t code)
{
    code_ = code;
    if (code == kEOI) {
        state_ = State::End;
        return;
    }
    state_ = Standalone(code) ? State::Marker : State::LengthHigh;
}

void JpegScanWalker::EndSegment()
{
    if (code_ != kSOS) {
        state_ = State::Marker;
        return;
    }
    // Coded data has no length, so its end must be searched for. The state is set before the
    // header is checked, so the walk goes on past a malformed one.
    state_ = State::Entropy;
    JpegScan scan;
    const size_t n = header_[0];
    // A count byte, two bytes a component and three closing bytes: three components need 10.
    if (held_ < 1 + 2 * n + 3 || n < 1 || n > 4)
        return; // libjpeg refuses such a scan itself
    scan.components = uint8_t(n);
    for (size_t i = 0; i < n; ++i)
        scan.ids[i] = header_[1 + 2 * i];
    scan.ss = header_[1 + 2 * n];
    scan.se = header_[2 + 2 * n];
    scan.ah = header_[3 + 2 * n] >> 4;
    scans_.push_back(scan);
    if (scans_.size() > size_t(dib::kMaxJpegScans))
        tooMany_ = true;
}

bool JpegScanWalker::Feed(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    while (p < end && !tooMany_) {
        switch (state_) {
        case State::End:
            return true;
        case State::Marker:
            if (*p++ == 0xFF)
                state_ = State::Code;
            break;
        case State::Code: {
            const uint8_t b = *p++;
            if (b != 0xFF)
                StartMarker(b);
            break;
        }
        case State::LengthHigh:
            left_ = size_t(*p++) << 8;
            state_ = State::LengthLow;
            break;
        case State::LengthLow:
            left_ |= *p++;
            // The length counts its own two bytes: 12 leaves 10 to read. Values below 2 are taken
            // as an empty segment.
            left_ = left_ >= 2 ? left_ - 2 : 0;
            held_ = 0;
            state_ = State::Segment;
            if (left_ == 0)
                EndSegment();
            break;
        case State::Segment: {
            const size_t n = std::min(left_, size_t(end - p));
            if (code_ == kSOS && held_ < sizeof header_) {
                const size_t keep = std::min(n, sizeof header_ - held_);
                std::memcpy(header_ + held_, p, keep);
                held_ += keep;
            }
            p += n;
            left_ -= n;
            if (left_ == 0)
                EndSegment();
            break;
        }
        case State::Entropy: {
            const void* ff = std::memchr(p, 0xFF, size_t(end - p));
            if (!ff) {
                p = end;
                break;
            }
            p = static_cast<const uint8_t*>(ff) + 1;
            state_ = State::EntropyFF;
            break;
        }
        case State::EntropyFF: {
            const uint8_t b = *p++;
            // FF 00 is a data byte and D0 to D7 are restart markers inside the scan; a further FF
            // is fill, so the state stays.
            if (b == 0x00 || (b >= 0xD0 && b <= 0xD7))
                state_ = State::Entropy;
            else if (b != 0xFF)
                StartMarker(b);
            break;
        }
        }
    }
    return !tooMany_;
}

int64_t JpegScanWork(const std::vector<JpegScan>& scans, const std::vector<JpegComponentBlocks>& components)
{
    int64_t work = 0;
    for (const JpegScan& s : scans) {
        const bool refinement = s.ah > 0 && s.ss > 0;
        // A refinement over coefficients 1 to 63 costs 8 + 63 = 71 a block, any other scan 8. The
        // test on se keeps a reversed range from lowering the cost.
        const int64_t perBlock = kBlockVisit + (refinement && s.se >= s.ss ? int64_t(s.se - s.ss + 1) : 0);
        for (int i = 0; i < s.components; ++i)
            for (const JpegComponentBlocks& c : components)
                if (c.id == s.ids[i]) {
                    work += c.blocks * perBlock;
                    break;
                }
    }
    return work;
}

std::string JpegScanRefusal(const JpegScanWalker& walker, const std::vector<JpegComponentBlocks>& components)
{
    if (walker.TooMany())
        return "it has more than the " + std::to_string(dib::kMaxJpegScans) + " scans a picture may have";
    int64_t blocks = 0;
    for (const JpegComponentBlocks& c : components)
        blocks += c.blocks;
    // With 1000 blocks in one component the allowance is 400000: five full refinements at 71000
    // pass, a sixth makes 426000 and is refused.
    if (JpegScanWork(walker.Scans(), components) > kWorkPerBlock * blocks)
        return "its " + std::to_string(walker.Scans().size()) +
               " scans go over its coefficients far more often than any encoder has them do";
    return {};
}

int64_t JpegCoefficientBytes(bool wholePicture, const std::vector<JpegComponentBlocks>& components)
{
    if (!wholePicture)
        return 0;
    int64_t bytes = 0;
    // 64 coefficients of two bytes each, so 128 bytes a block.
    for (const JpegComponentBlocks& c : components)
        bytes += c.blocks * 64 * 2;
    return bytes;
}

} // namespace picture
