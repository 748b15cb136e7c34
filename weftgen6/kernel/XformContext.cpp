/*
 * Derives the anti-alias level from the picture sizes and carries percent, status text and errors
 * out of a drawing. Progress goes through SetPercent, which stores the percent and passes any text
 * to the one shared status sink. Errors go to the context's sink, or to a message box when there
 * is none.
 */
#include "XformContext.h"

#include "Log.h"
#include "Utils.h"

#include <cstdarg>
#include <mutex>

namespace {

std::atomic<int> g_abortFlag{0};

struct StatusSink {
    std::mutex lock;
    std::function<void(const std::string&)> sink; // guarded by lock
};

StatusSink& Status()
{
    static StatusSink s;
    return s;
}

// Truncates, and an empty original gives 0, which no level accepts.
int Ratio(int a, int b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

std::atomic<int>& AbortFlag()
{
    return g_abortFlag;
}

bool XformContext::CheckDCsOK() const
{
    if (!pdcIn || !pdcFil || !pdcDrw)
        return false;
    const int a = Ratio(pdcFil->Width(), pdcIn->Width());
    const int b = Ratio(pdcFil->Height(), pdcIn->Height());
    return a == b && (a == 1 || a == 2 || a == 4);
}

int XformContext::GetAntiAliasLevel() const
{
    if (!pdcIn || !pdcFil)
        return 1;
    const int a = Ratio(pdcFil->Width(), pdcIn->Width());
    const int b = Ratio(pdcFil->Height(), pdcIn->Height());
    return a == b && (a == 1 || a == 2 || a == 4) ? a : 1;
}

void XformContext::Progress(int start, int end, int within, const char* text) const
{
    SetPercent(progress, start, end, within, text);
}

void XformContext::ReportError(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    if (errors)
        errors(text);
    else
        AlertBox("%s", text.c_str());
}

// Without a percent to store, the text is dropped too. From 20 to 60, within = 50 gives 20 + 2000
// / 100 = 40.
void SetPercent(std::atomic<int>* percent, int start, int end, int within, const char* text)
{
    if (!percent)
        return;
    if (end - start <= 0) {
        TheLog().Log(1, "SetPercent (ptr,%d,%d,%d)", start, end, within);
        return;
    }
    *percent = start + int(uint32_t(within * (end - start)) / 100u);
    if (text)
        SetStatusText(text);
}

void SetStatusText(const std::string& text)
{
    StatusSink& s = Status();
    // The sink runs under the lock, so it must not call SetStatusText or SetStatusSink itself.
    std::lock_guard g(s.lock);
    if (s.sink)
        s.sink(text);
}

void SetStatusSink(std::function<void(const std::string&)> sink)
{
    StatusSink& s = Status();
    std::lock_guard g(s.lock);
    s.sink = std::move(sink);
}
