/*
 * Grabs the whole screen once, in the bit depth the chosen compressor prefers, and times the
 * compressor on that single picture with the quality, key-frame spacing and data rate taken from
 * the settings record.
 */
#include "ScreenCompressorSpeed.h"

#include "AviOut.h"
#include "CompressorSpeed.h"
#include "RecorderSettings.h"

#include "ScreenGrabber.h"
#include "VirtualScreen.h"
#include "XConnection.h"

namespace flickwell {

double ScreenCompressorSpeed(const CRecorderSettings& st, const registry::Key* key, int& width, int& height)
{
    // Takes capture their frames at 24 bits; the compressor takes them in
    // the depth it prefers.
    const AviCompression c = AviCompressionFor(st, 24, key);
    const auto compressor = video::Compressor::Open(c.handler);
    const auto conn = screen::Connection::Open();
    if (!compressor || !conn)
        return 0;
    const screen::Rect screen = screen::GetVirtualScreen(*conn).Bounds();
    dib::Dib sample;
    screen::Grabber grabber(*conn);
    if (!grabber.Grab(screen, sample, compressor->PreferredBits()))
        return 0;
    // Written only after the grab has succeeded: on the earlier returns of 0 the caller's width
    // and height keep their old values.
    width = sample.Width();
    height = sample.Height();
    video::CompressSettings cs;
    cs.quality = c.quality;
    cs.keyFrameEvery = c.keyFrameEvery;
    cs.dataRateBytesPerSec = c.dataRateBytesPerSec;
    return MeasureCompressor(c.handler, c.state, cs, sample).framesPerSecond;
}

} // namespace flickwell
