/*
 * Draws one idea on a second thread and mixes the result into the view's picture. Start takes over
 * the drawing picture, points the specification at it and launches RunFilterSteps, which draws,
 * mixes unless stopped and clears the specification's pointer; the thread then frees the picture
 * and raises m_ended. The window thread polls TakeEnded to join the thread and empty the slot.
 * Stop requests and progress pass through atomics, status texts through a locked sink.
 */
#include "FilterThread.h"

#include "FilSpec.h"
#include "Log.h"
#include "Mixer.h"
#include "Utils.h"
#include "ZaprinApp.h"

#include <mutex>
#include <system_error>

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

// Whole-number ratio, rounded down: 1001 over 500 counts as 2. A zero divisor gives 0, which is no
// accepted level.
int Ratio(int a, int b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

std::atomic<int>& AbortFlag()
{
    return g_abortFlag;
}

XformContext::XformContext()
{
    progress = TheApp() ? TheApp()->GetPercentPtr() : nullptr;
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

// With start 20, end 60 and within 50 the percent becomes 20 + 50 × 40 / 100 = 40. An empty or
// reversed range is logged and leaves percent and status text as they were.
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

// The sink runs with the lock held, so it must not call SetStatusText or SetStatusSink itself: the
// mutex is not recursive. In return, no thread is still inside an old sink once SetStatusSink has
// replaced it.
void SetStatusText(const std::string& text)
{
    StatusSink& s = Status();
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

bool RunFilterSteps(CFilSpec& spec, const std::function<bool(CFilSpec&)>& generator)
{
    const bool drew = generator ? spec.ApplyWith(generator) : spec.Apply();
    const bool mix = drew && AbortFlag().load() == 0;
    if (mix) {
        SetStatusText("Mixing...");
        XformContext& c = spec.Context();
        AAMixBlit(c.pdcDrw, c.pdcFil, spec.m_Mix.m_iMixType != 0 ? c.pdcIn : nullptr, &spec.m_Mix, c.progress);
        // A Stop given while mixing does not discard a finished picture.
        AbortFlag() = 0;
    }
    spec.DeleteXformDC();
    return mix;
}

bool FilterThreadProc(CFilSpec& spec)
{
    return RunFilterSteps(spec, nullptr);
}

CFilterWorker::~CFilterWorker()
{
    // Destroying a joinable std::thread would end the program, so the generator is asked to stop
    // and waited for; the flag is then lowered for the next drawing.
    if (m_thread.joinable()) {
        AbortFlag() = 1;
        m_thread.join();
        AbortFlag() = 0;
    }
}

bool CFilterWorker::Start(CFilSpec& spec, std::unique_ptr<CDADC> drawing, std::function<bool(CFilSpec&)> generator)
{
    if (m_exists) {
        AlertBox("BFT:A thread is already running");
        return false;
    }
    if (!drawing || !drawing->Ok()) {
        // The specification must not keep pointing at the picture that is
        // freed on return.
        if (spec.Context().pdcFil == drawing.get())
            spec.Context().pdcFil = nullptr;
        AlertBox("BFT:Could not create second thread RAM");
        return false;
    }
    m_drawing = std::move(drawing);
    spec.Context().pdcFil = m_drawing.get();
    if (spec.Context().progress)
        *spec.Context().progress = 0;
    // Lowered before the thread exists, since a quick drawing could raise them before Start
    // returns.
    m_ended = false;
    m_mixed = false;
    try {
        m_thread = std::thread([this, &spec, generator = std::move(generator)] {
            m_mixed = RunFilterSteps(spec, generator);
            m_drawing.reset();
            // Raised last: whoever sees it finds m_mixed final and the picture already freed.
            m_ended = true;
        });
    } catch (const std::system_error&) {
        spec.Context().pdcFil = nullptr;
        m_drawing.reset();
        AlertBox("Could not CreateThread(Filter)");
        return false;
    }
    m_exists = true;
    return true;
}

bool CFilterWorker::TakeEnded()
{
    if (!m_exists || !m_ended.load())
        return false;
    m_thread.join();
    m_exists = false;
    return true;
}
