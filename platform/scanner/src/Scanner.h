// Scanners through SANE: the list of sources and one scanned page into a
// picture (24-bit colour or grey, 1-bit line art). Reports failure by its
// result and never shows anything.
//
// Threads: ListSources and Acquire may be called from any thread. SANE keeps
// global state, so they hold one lock for their whole run: a second call,
// from any thread, waits until the first has ended. Acquire calls its
// progress function on the calling thread with that lock held; the function
// must not call ListSources or Acquire (it would wait on itself). Acquire
// returns only when the page is read or stopped: a window thread that scans
// keeps its window answering through that function alone.
#pragma once

#include "Dib.h"

#include <functional>
#include <string>
#include <vector>

namespace scanner {

struct Source {
    std::string name;   // what Acquire takes
    std::string vendor, model, type;
};

// The scanners SANE finds (local ones only); empty with `error` set when
// SANE cannot start.
std::vector<Source> ListSources(std::string* error = nullptr);

struct AcquireOptions {
    std::string source;     // empty: the first source found
    int dpi = 0;            // 0: the device's own setting
    bool color = true;      // else grey
    // Called with 0..100 while reading; returning false stops the scan.
    std::function<bool(int percent)> progress;
};

struct AcquireResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;
    int dpi = 0;            // resolution of the picture
};

// Scans one page into `picture` (bottom-up rows as every picture here).
AcquireResult Acquire(const AcquireOptions& options, dib::Dib& picture);

} // namespace scanner
