// Scanning into the I/O object's bitmap through the scanner stand-in.
#include "Imageio.h"
#include "Scanner.h"

namespace imageio {

// Scans one page and, on success, replaces the object's bitmap and resets the parameters to
// describe it.
bool TImageIO::Acquire()
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return false;
    scanner::AcquireOptions options;
    options.source = TWainParams.SelectedSource;
    options.color = TWainParams.Color;
    options.dpi = TWainParams.Dpi;
    // Returning false tells the scanner that the user has aborted.
    options.progress = [&progress](int percent) {
        progress.Report(percent);
        return !progress.Aborted();
    };
    // The scan goes into a separate bitmap, so a failed one leaves the current picture untouched.
    dib::Dib page;
    const scanner::AcquireResult result = scanner::Acquire(options, page);
    if (!result.ok) {
        FailWith(result.error);
        Update();
        return false;
    }
    *bitmap_ = std::move(page);
    Params.Width = bitmap_->Width();
    Params.Height = bitmap_->Height();
    Params.BitsPerSample = bitmap_->Bits() == 1 ? 1 : 8;
    Params.SamplesPerPixel = bitmap_->Bits() == 1 ? 1 : 3;
    // A resolution of 0 or less falls back to the system's and is marked as not known.
    Params.DpiX = result.dpi > 0 ? result.dpi : gSystemDPIX;
    Params.DpiY = result.dpi > 0 ? result.dpi : gSystemDPIY;
    Params.DpiKnown = result.dpi > 0;
    Params.FreeColorMap();
    ApplyDpi();
    Update();
    return true;
}

bool TImageIO::SelectAcquireSource()
{
    std::string error;
    const std::vector<scanner::Source> sources = scanner::ListSources(&error);
    if (sources.empty() || !OnSelectAcquireSource)
        return false;
    std::vector<std::string> names;
    for (const scanner::Source& s : sources)
        names.push_back(s.name + " (" + s.vendor + " " + s.model + ")");
    // The names were built in the order of the sources, so the answer indexes both lists; a
    // negative or too large one keeps the old selection.
    const int chosen = OnSelectAcquireSource(names);
    if (chosen < 0 || chosen >= int(sources.size()))
        return false;
    TWainParams.SelectedSource = sources[size_t(chosen)].name;
    return true;
}

} // namespace imageio
