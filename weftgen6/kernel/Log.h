// The program's text log. One instance (TheLog) serves both threads: every
// entry opens, appends to and closes the file under one lock, so entries of
// the window thread and the worker never interleave. Level 0 shows the
// text at once (on a thread whose boxes are deferred it is kept like level
// 1), level 1 keeps it to be shown when the idea ends, other levels only
// trace.
//
// Threads: Log from any thread; ShowPendingError on the window thread. The
// lock guards the file name, the pending error and the failure flag; no
// other lock is taken under it and no box is shown while it is held.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>

class CLogger {
public:
    // Sets the file once and starts it afresh; later calls are refused.
    void SetToFile(const char* fileName);
    // printf-style; any thread.
    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogV(int level, const char* format, va_list args);
    // Shows and clears the pending level-1 error; window thread.
    void ShowPendingError();

    std::string FileName() const;
    bool HasPendingError() const;

private:
    mutable std::mutex lock_;
    std::string fileName_;     // guarded by lock_
    std::string pendingError_; // guarded by lock_
    bool pending_ = false;     // guarded by lock_
    bool failureShown_ = false; // guarded by lock_: "could not log" once per run
};

CLogger& TheLog();

// Keeps the previous run's log: "<folder>/MutLog.Txt" becomes
// "<folder>/MutLogOld.Txt" (replacing an older one). Returns the path of
// the new log. Failures are shown and the start goes on.
std::string RotateLogFiles(const std::string& folder);

// Logs at level 2: the title, the text, errno and its system text.
void LogLastError(CLogger& logger, const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
