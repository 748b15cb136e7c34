/*
 * Draws and mixes an idea on a worker thread and hands the finished picture back. Start copies the
 * specification and gives the copy its own drawing and result pictures, and the thread runs the
 * generator and the mix on those. Once the thread has ended, TakeEnded joins it and swaps a mixed
 * result into the target, which the worker itself never draws on.
 */
#include "FilterThread.h"

#include "FilSpec.h"
#include "Log.h"
#include "Mixer.h"
#include "Utils.h"

#include <system_error>

void KeepForTheEndOfTheIdea(const std::string& text)
{
    TheLog().Log(1, "%s", text.c_str());
}

bool RunFilterSteps(CFilSpec& spec, const std::function<bool(CFilSpec&)>& generator)
{
    const bool drew = generator ? spec.ApplyWith(generator) : spec.Apply();
    bool mixed = false;
    if (drew && AbortFlag().load() == 0) {
        SetStatusText("Mixing...");
        XformContext& c = spec.Context();
        mixed = AAMixBlit(c.pdcDrw, c.pdcFil, spec.m_Mix.m_iMixType != 0 ? c.pdcIn : nullptr, &spec.m_Mix, c.progress);
        // A Stop given once the picture is mixed does not discard it; one
        // that ended the mix early (the colour mix's analysis) is a stop.
        if (mixed)
            AbortFlag() = 0;
    }
    if (!mixed)
        SetStatusText("");
    spec.DeleteXformDC();
    return mixed;
}

bool FilterThreadProc(CFilSpec& spec)
{
    return RunFilterSteps(spec, nullptr);
}

CFilterWorker::~CFilterWorker()
{
    if (m_thread.joinable()) {
        // The flag asks the running steps to stop early. It is cleared only after the join, so
        // that the worker can still see it and a later run does not start out stopped.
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
    // The worker owns the drawing from here on, whatever happens.
    spec.Context().pdcFil = nullptr;
    CDADC* target = spec.Context().pdcDrw;
    std::unique_ptr<CDADC> result;
    if (target && target->Ok())
        result = std::make_unique<CDADC>(target->Width(), target->Height());
    // A missing target is not refused here: the copy then has no view picture, and ApplyWith
    // reports that and returns false.
    if (!drawing || !drawing->Ok() || (result && !result->Ok())) {
        AlertBox("BFT:Could not create second thread RAM");
        return false;
    }
    m_spec = std::make_unique<CFilSpec>(spec);
    XformContext& c = m_spec->Context();
    c.pdcFil = drawing.get();
    c.pdcDrw = result.get();
    c.errors = KeepForTheEndOfTheIdea;
    if (c.progress)
        *c.progress = 0;
    m_drawing = std::move(drawing);
    m_result = std::move(result);
    m_target = target;
    // Both are reset before the thread exists, because the thread itself writes them.
    m_ended = false;
    m_mixed = false;
    try {
        m_thread = std::thread([this, generator = std::move(generator)] {
            const DeferredBoxes deferred(KeepForTheEndOfTheIdea);
            m_mixed = RunFilterSteps(*m_spec, generator);
            m_drawing.reset();
            // Set last: once TakeEnded sees it, the outcome is stored and the drawing is freed.
            m_ended = true;
        });
    } catch (const std::system_error&) {
        m_spec.reset();
        m_drawing.reset();
        m_result.reset();
        m_target = nullptr;
        AlertBox("Could not CreateThread(Filter)");
        return false;
    }
    m_exists = true;
    return true;
}

// True means that the run has ended, not that it succeeded: an unmixed idea leaves the target as
// it was.
bool CFilterWorker::TakeEnded()
{
    if (!m_exists || !m_ended.load())
        return false;
    m_thread.join();
    if (m_mixed && m_target && m_result)
        m_target->Swap(*m_result);
    m_spec.reset();
    m_result.reset();
    m_target = nullptr;
    m_exists = false;
    return true;
}
