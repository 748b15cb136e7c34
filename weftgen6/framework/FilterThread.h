// Drawing one image idea on a worker thread: the run context every
// generator receives, the program-wide abort flag, the progress and status
// setters the generators call, and the one worker slot.
//
// Threads: the abort flag and the percent are atomics; the status text goes
// through a sink guarded by its own lock. CFilterWorker's methods are for
// the window thread only; the thread it starts touches nothing but the
// specification it was given (left alone by the window thread meanwhile),
// the atomics and the status sink.
#pragma once

#include "Dadc.h"
#include "Hsv.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CFilSpec;

// 1 asks the running generator to give up; set by Stop.
std::atomic<int>& AbortFlag();

struct XformContext {
    XformContext();

    // False unless all three pictures are there and the drawing is 1, 2 or 4
    // times the original in both directions.
    bool CheckDCsOK() const;
    int GetAntiAliasLevel() const;

    CHsv selection;
    CDADC* pdcIn = nullptr;  // the original, owned by the document
    CDADC* pdcFil = nullptr; // the drawing, owned by the worker for one drawing
    CDADC* pdcDrw = nullptr; // the view's picture, owned by the view
    std::atomic<int>* progress = nullptr;
};

// percent = start + within × (end − start) / 100; a text (even empty) also
// goes to the status bar. Any thread.
void SetPercent(std::atomic<int>* percent, int start, int end, int within, const char* text = nullptr);
// Any thread: the main window shows it at its next tick.
void SetStatusText(const std::string& text);
// The main window installs where status texts go; an empty sink drops them.
void SetStatusSink(std::function<void(const std::string&)> sink);

// The worker's steps: draw with `generator` (the effect of the
// specification unless given), mix when it drew and nobody stopped, free
// the drawing. True when the idea was mixed into the view picture. Runs on
// the worker thread.
bool FilterThreadProc(CFilSpec& spec);
bool RunFilterSteps(CFilSpec& spec, const std::function<bool(CFilSpec&)>& generator);

class CFilterWorker {
public:
    CFilterWorker() = default;
    ~CFilterWorker();
    CFilterWorker(const CFilterWorker&) = delete;
    CFilterWorker& operator=(const CFilterWorker&) = delete;

    // Starts drawing `spec` into `drawing`, which the worker keeps and frees
    // when done. False (with the message shown, `drawing` freed, nothing
    // started) when a worker exists or the thread cannot be started.
    bool Start(CFilSpec& spec, std::unique_ptr<CDADC> drawing,
               std::function<bool(CFilSpec&)> generator = nullptr);
    // A worker exists from Start until its end has been taken.
    bool Exists() const { return m_exists; }
    bool Ended() const { return m_ended.load(); }
    // When the thread has ended: joins it, empties the slot and answers true,
    // once per drawing.
    bool TakeEnded();
    // Whether the last drawing reached the view picture (it drew and was
    // mixed); read after TakeEnded. A generator that failed, or a stop
    // before mixing, leaves it false.
    bool Mixed() const { return m_mixed.load(); }

private:
    std::thread m_thread;
    std::unique_ptr<CDADC> m_drawing; // the worker's only while it runs
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_mixed{false};
    bool m_exists = false;
};
