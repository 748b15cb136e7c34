// Drawing one image idea on a worker thread: the steps of the worker and
// the one worker slot.
//
// Threads: CFilterWorker's methods are for the window thread only. The
// thread it starts draws a copy of the specification it was given, into a
// drawing and a result picture of its own, and reads the original (left
// alone by everybody while a worker exists); besides those it touches only
// the percent and the abort flag (atomics), the status sink and the log
// (each under its own lock). The result reaches the view picture on the
// window thread, in TakeEnded. No lock is held across the hand-over: the
// join orders it.
#pragma once

#include "Dadc.h"
#include "XformContext.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CFilSpec;

// The worker's steps: draw with `generator` (the effect of the
// specification unless given), mix into the specification's view picture
// when it drew and nobody stopped, free the drawing. True when the view
// picture was written. Runs on the worker thread.
bool FilterThreadProc(CFilSpec& spec);
bool RunFilterSteps(CFilSpec& spec, const std::function<bool(CFilSpec&)>& generator);

// Keeps an error of the worker for the end of the idea (the log's deferred
// error): the worker's error sink and where its boxes go.
void KeepForTheEndOfTheIdea(const std::string& text);

class CFilterWorker {
public:
    CFilterWorker() = default;
    ~CFilterWorker();
    CFilterWorker(const CFilterWorker&) = delete;
    CFilterWorker& operator=(const CFilterWorker&) = delete;

    // Starts drawing a copy of `spec` into `drawing` (the worker frees it)
    // and mixing into a picture of the worker's own, the size of the view
    // picture `spec` names. The copy keeps `spec`'s percent and abort flag
    // and takes the worker's error sink; `spec` itself no longer points at
    // the drawing. False (with the message shown, nothing started) when a
    // worker exists or a picture or the thread cannot be made.
    bool Start(CFilSpec& spec, std::unique_ptr<CDADC> drawing,
               std::function<bool(CFilSpec&)> generator = nullptr);
    // A worker exists from Start until its end has been taken.
    bool Exists() const { return m_exists; }
    bool Ended() const { return m_ended.load(); }
    // When the thread has ended: joins it, puts a mixed picture into the
    // view picture, empties the slot and answers true, once per drawing.
    bool TakeEnded();
    // Whether the last drawing reached the view picture (it drew and was
    // mixed); read after TakeEnded. A generator that failed, or a stop
    // before the mix was done, leaves it false.
    bool Mixed() const { return m_mixed; }

private:
    std::thread m_thread;
    // The worker's alone between Start and the join.
    std::unique_ptr<CFilSpec> m_spec;
    std::unique_ptr<CDADC> m_drawing;
    std::unique_ptr<CDADC> m_result;
    bool m_mixed = false;
    std::atomic<bool> m_ended{false};
    // Window thread only.
    CDADC* m_target = nullptr; // the view picture the result goes into
    bool m_exists = false;
};
