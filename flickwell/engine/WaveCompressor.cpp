/*
 * Turns a stream of sound into another format by passing it through a chain of converters and on
 * to a sink. Setup plans the chain as a list of formats, Begin opens one converter for each
 * neighbouring pair, Write gathers about a second of source before converting it, and End drains
 * the stages in order and closes the sink. Setup and SetSink have to come before Begin, and Begin
 * before Write.
 */
#include "WaveCompressor.h"

#include <algorithm>
#include <cstring>

namespace flickwell {

namespace {

// The first 16 bytes of two format records: everything but the extra bytes.
bool SameHead(const WaveFormat& a, const WaveFormat& b)
{
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

} // namespace

int CWaveCompressor::Setup(const WaveFormat& source, const WaveFormat& target)
{
    Release();
    formats_.clear();
    const auto sourcePcm = audio::SuggestFormat(source, audio::kTagPcm);
    const auto targetPcm = audio::SuggestFormat(target, audio::kTagPcm);
    if (!sourcePcm || !targetPcm)
        return -1;
    const bool srcIsPcm = source.formatTag == audio::kTagPcm, dstIsPcm = target.formatTag == audio::kTagPcm;
    formats_.push_back(source);
    // One stage is enough when both ends are PCM, or when the PCM end already equals the PCM
    // format suggested for the compressed end. Otherwise a PCM step is put between: 8-bit PCM
    // going to a codec that suggests 16-bit becomes source, 16-bit PCM, target, which is two
    // stages.
    if ((srcIsPcm && dstIsPcm) || (srcIsPcm && SameHead(source, *targetPcm)) || (dstIsPcm && SameHead(target, *sourcePcm))) {
        // one stage
    } else if (!srcIsPcm && !dstIsPcm) {
        formats_.push_back(*sourcePcm);
        formats_.push_back(*targetPcm);
    } else if (dstIsPcm) {
        formats_.push_back(*sourcePcm);
    } else {
        formats_.push_back(*targetPcm);
    }
    formats_.push_back(target);
    return 1;
}

void CWaveCompressor::Release()
{
    streams_.clear();
    pending_.clear();
    input_.clear();
    input_.shrink_to_fit();
    inputSize_ = fill_ = 0;
}

int CWaveCompressor::Begin()
{
    if (formats_.size() < 2 || !sink_)
        return -1;
    const int r = sink_->Begin();
    if (r < 0)
        return r;
    const WaveFormat& src = formats_.front();
    // A block alignment of 0 would divide by zero; one beyond a second of
    // sound is not a real format.
    if (src.blockAlign == 0 || src.blockAlign > kMaxWaveBlockAlign)
        return -1;
    // Whole blocks in a second, but at least one: 176400 bytes a second with blocks of 4 gives
    // 176400, while 1000 with blocks of 2048 would give 0 and is raised to 2048.
    inputSize_ = std::max<size_t>(src.avgBytesPerSec / src.blockAlign * src.blockAlign, src.blockAlign);
    for (size_t k = 0; k + 1 < formats_.size(); ++k) {
        std::string error;
        auto s = audio::Converter::Open(formats_[k], formats_[k + 1], error);
        if (!s) {
            Release();
            return -1;
        }
        streams_.push_back(std::move(s));
    }
    // Slot 0 stays empty, as what stage 0 leaves is reported through `used` and kept in input_.
    pending_.assign(streams_.size(), {});
    input_.assign(inputSize_, 0);
    fill_ = 0;
    return 1;
}

int CWaveCompressor::Convert(size_t first, const uint8_t* data, size_t size, bool aligned, size_t& used)
{
    std::vector<uint8_t> carry; // the previous stage's output
    used = 0;
    for (size_t k = first; k < streams_.size(); ++k) {
        std::vector<uint8_t> input;
        if (k > 0 && !pending_[k].empty()) {
            // What this stage left last time goes first.
            input = std::move(pending_[k]);
            pending_[k].clear();
            input.insert(input.end(), data, data + size);
            data = input.data();
            size = input.size();
        }
        // A separate vector, because `data` may still point into `carry`; `carry` is replaced only
        // after the leftovers have been copied to pending_.
        std::vector<uint8_t> produced;
        size_t took = 0;
        if (!streams_[k]->Convert(data, size, aligned, took, produced))
            return -1;
        if (k == first)
            used = took;
        else if (took < size)
            pending_[k].assign(data + took, data + size);
        carry = std::move(produced);
        data = carry.data();
        size = carry.size();
    }
    if (size && sink_->Write(data, size) < 0)
        return -1;
    return 1;
}

int CWaveCompressor::Write(const uint8_t* bytes, size_t count)
{
    if (streams_.empty())
        return -1;
    while (count > 0) {
        const size_t n = std::min(count, inputSize_ - fill_);
        std::memcpy(input_.data() + fill_, bytes, n);
        fill_ += n, bytes += n, count -= n;
        if (fill_ < inputSize_)
            return 1;
        size_t used = 0;
        if (Convert(0, input_.data(), fill_, true, used) < 0)
            return -1;
        // A full second that the first stage cannot take any of would come
        // back here for ever.
        if (used == 0)
            return -1;
        std::memmove(input_.data(), input_.data() + used, fill_ - used);
        fill_ -= used;
    }
    return 1;
}

int CWaveCompressor::Flush()
{
    size_t used = 0;
    if (fill_ > 0 && Convert(0, input_.data(), fill_, false, used) < 0)
        return -1;
    fill_ = 0;
    // Each stage hands on what it still holds, through the stages after it.
    for (size_t k = 0; k < streams_.size(); ++k) {
        std::vector<uint8_t> held;
        if (!streams_[k]->Flush(held))
            return -1;
        // The last stage writes straight to the sink. An earlier one feeds the stage after it
        // before that stage is flushed in its turn, even with nothing held if bytes are still
        // pending there.
        if (k + 1 == streams_.size()) {
            if (!held.empty() && sink_->Write(held.data(), held.size()) < 0)
                return -1;
        } else if ((!held.empty() || !pending_[k + 1].empty()) && Convert(k + 1, held.data(), held.size(), false, used) < 0) {
            return -1;
        }
    }
    return 1;
}

int CWaveCompressor::End()
{
    if (streams_.empty())
        return sink_ ? sink_->End() : -1;
    // The sink is ended even when flushing failed, so that it can finish its file; the failure
    // still decides the result.
    const int r = Flush();
    Release();
    const int e = sink_->End();
    return r < 0 ? -1 : e;
}

} // namespace flickwell
