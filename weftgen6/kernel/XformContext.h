// The run context of one drawing: everything an effect's generator sees of
// the program. The original to read, the drawing to write, the picture the
// mixer fills afterwards (it must be there; generators leave it alone), the
// idea's selection colour, and three ways back: the progress percent, the
// stop request and the error sink. Whoever starts the drawing hands each of
// them in; a generator reaches no worker, application object or dialog.
//
// Threads: generators run on the worker thread. The percent and the abort
// flag are atomics that the window thread reads and sets. Status texts go
// through one sink guarded by its own lock; the sink the main frame installs
// takes the frame's status lock inside it (sink lock first, then the frame's).
// The error sink is called on the worker thread and never waits for the
// window thread.
#pragma once

#include "Dadc.h"
#include "Hsv.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The program's one stop request: 1 asks the running drawing to give up.
// Set by Stop on the window thread; read by the worker and the generators.
std::atomic<int>& AbortFlag();

// Takes a drawing's error text; the worker's keeps it in the log until the
// idea ends.
using ErrorSink = void (*)(const std::string& text);

struct XformContext {
    // False unless all three pictures are there and the drawing is 1, 2 or 4
    // times the original in both directions.
    bool CheckDCsOK() const;
    int GetAntiAliasLevel() const;
    // True once the user asked the drawing to stop. Each call is counted,
    // so that tests can pin how much work a generator does between looks.
    bool Stopped() const
    {
        ++stopChecks;
        return abort && abort->load() != 0;
    }
    // SetPercent on the context's percent.
    void Progress(int start, int end, int within, const char* text = nullptr) const;
    // printf-style; through the error sink, or a message box without one.
    void ReportError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    CHsv selection;                         // the idea's selection colour, copied in before the generator runs
    CDADC* pdcIn = nullptr;                 // the original, W × H, read only
    CDADC* pdcFil = nullptr;                // the drawing, A·W × A·H, the generator's to write
    CDADC* pdcDrw = nullptr;                // the mixer's target, W × H
    std::atomic<int>* progress = nullptr;   // the percent the window thread shows
    const std::atomic<int>* abort = &AbortFlag(); // the stop request
    ErrorSink errors = nullptr;
    mutable int64_t stopChecks = 0; // calls of Stopped()
};

// percent = start + within × (end − start) / 100; a text (even empty) also
// goes to the status bar. Any thread.
void SetPercent(std::atomic<int>* percent, int start, int end, int within, const char* text = nullptr);
// Any thread: the main window shows it at its next tick.
void SetStatusText(const std::string& text);
// The main window installs where status texts go; an empty sink drops them.
void SetStatusSink(std::function<void(const std::string&)> sink);
