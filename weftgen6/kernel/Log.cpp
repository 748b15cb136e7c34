/*
 * Writes the program's log and holds back errors that cannot be shown yet. RotateLogFiles has to
 * run before SetToFile, which empties the file it opens. After that LogV does the work for each
 * entry: it formats the text, appends it under the lock, keeps a level 1 text as pending and shows
 * boxes once the lock is released. ShowPendingError later collects the pending text.
 */
#include "Log.h"

#include "Utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string Now(const char* format)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The _r form fills our own tm; localtime shares one buffer between threads.
    localtime_r(&t, &tm);
    char text[64];
    const size_t n = std::strftime(text, sizeof text, format, &tm);
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, so the length
    // is taken from n.
    return std::string(text, n);
}

constexpr size_t kMaxEntry = 779;
constexpr size_t kMaxPending = 509;

} // namespace

CLogger& TheLog()
{
    // Built on first use; the language makes that initialisation safe between threads.
    static CLogger log;
    return log;
}

void CLogger::SetToFile(const char* fileName)
{
    if (!fileName) {
        AlertBox("SetToFile, no file specified");
        return;
    }
    std::string failed;
    {
        std::lock_guard guard(lock_);
        if (!fileName_.empty()) {
            failed = fileName_;
        } else {
            // The name is kept even if the open below fails: a second call is still refused, and
            // LogV tries the file again with each entry.
            fileName_ = fileName;
            File f(std::fopen(fileName, "w"));
            if (f) {
                std::fprintf(f.get(), "CLogger::SetToFile (%s) on %s.\n", fileName,
                             Now("Date: %d-%m-%Y %H:%M").c_str());
                // Null now marks success for the test after the lock.
                fileName = nullptr;
            }
        }
    }
    if (!failed.empty())
        AlertBox("SetToFile, but <%s> is being used", failed.c_str());
    else if (fileName)
        AlertBox("Non riesco ad aprire il file\n<%s>", fileName);
}

void CLogger::Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}

void CLogger::LogV(int level, const char* format, va_list args)
{
    std::string text = FormatTextV(format, args);
    // A thread that may not show boxes keeps its errors for later.
    if (level == 0 && BoxesDeferred())
        level = 1;
    if (text.size() > kMaxEntry)
        text.resize(kMaxEntry);
    std::string unwritable;
    {
        std::lock_guard guard(lock_);
        // Declared after the guard and so destroyed before it: the file is flushed and closed
        // while the lock is still held. With no file name set, f stays null and only the pending
        // text and the boxes work.
        File f;
        if (!fileName_.empty()) {
            f.reset(std::fopen(fileName_.c_str(), "a+"));
            if (!f && !failureShown_) {
                // Once is enough: a box per entry would bury the user.
                failureShown_ = true;
                unwritable = fileName_;
            }
        }
        if (level == 1) {
            // A newer error replaces one not yet shown.
            pendingError_ = text.substr(0, kMaxPending);
            pending_ = true;
        }
        if (f) {
            // An error deferred from level 0 has become level 1 by now and gets the same heading.
            if (level == 0 || level == 1)
                std::fputs("\nERROR:\n", f.get());
            std::fprintf(f.get(), "[%s]:", Now("%d-%m-%Y %H:%M").c_str());
            std::fwrite(text.data(), 1, text.size(), f.get());
            if (text.empty() || text.back() != '\n')
                std::fputc('\n', f.get());
        }
    }
    // Boxes wait for the window thread, so no lock is held while they show.
    if (!unwritable.empty())
        AlertBox("ERROR: Could not log to file:\n<%s>", unwritable.c_str());
    if (level == 0)
        AlertBox("%s", text.c_str());
}

void CLogger::ShowPendingError()
{
    std::string text;
    {
        std::lock_guard guard(lock_);
        if (!pending_)
            return;
        // Taken and cleared before the box opens, so an error logged while it is up stays pending
        // for the next call.
        pending_ = false;
        text = pendingError_;
    }
    AlertBox("There was an error:\n%s", text.c_str());
}

std::string CLogger::FileName() const
{
    std::lock_guard guard(lock_);
    return fileName_;
}

bool CLogger::HasPendingError() const
{
    std::lock_guard guard(lock_);
    return pending_;
}

void LogLastError(CLogger& logger, const char* title, const char* format, ...)
{
    // Saved first, since the formatting and logging below may change errno.
    const int err = errno;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    logger.Log(2, "%s %s \n    Errnum=%d, Error=%s\n", title ? title : "", text.c_str(), err, std::strerror(err));
}

std::string RotateLogFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string log = folder + "/MutLog.Txt";
    if (!FileExists(log))
        return log;
    const std::string old = folder + "/MutLogOld.Txt";
    std::error_code ec;
    if (FileExists(old) && !fs::remove(old, ec)) {
        // The error_code calls report through ec, so the code is copied to errno before
        // LastErrorBox.
        errno = ec.value();
        LastErrorBox(kProgramCaption, "Could not remove <%s>", old.c_str());
    }
    // Tried even if the removal failed: a POSIX rename replaces an existing target by itself.
    fs::rename(log, old, ec);
    if (ec) {
        errno = ec.value();
        LastErrorBox(kProgramCaption, "Could not rename\n(%s,%s)", log.c_str(), old.c_str());
    }
    if (FileExists(log))
        AlertBox("File still exists:\n%s", log.c_str());
    // The path is the same whether or not the rename worked, so the start can go on.
    return log;
}
