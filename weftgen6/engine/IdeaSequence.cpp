/*
 * Keeps a sequence document's ideas and carries each new one from choice to finished picture. A
 * command settles the working specification m_Spec, GenerateNext appends a copy to m_sequence and
 * points m_iCurrent at it, and RunFilterImageThread fetches the picture from the cache or hands a
 * drawing to the worker. The outcome returns through DoGenerationEndedAction, which files the
 * picture or undoes the step. m_GenMode and m_iPrevious, set before a drawing starts, tell that
 * method what to undo. Entry 0 stands for the original, so ideas are numbered from 1.
 */
#include "IdeaSequence.h"

#include "Log.h"
#include "PicCache.h"
#include "Utils.h"

#include <cstring>

namespace {
// A starting count far above what DoGenerationEndedAction reaches by adding one for each finished
// new idea.
constexpr int kNeverChosen = 1000000;
} // namespace

CIdeaSequence::CIdeaSequence() : m_usage(std::make_unique<int[]>(NUM_XFORMS))
{
    // Effects this build cannot draw are kept from the wizard like the ones
    // it never picks.
    for (int i = 0; i < NUM_XFORMS; ++i)
        m_usage[size_t(i)] = IsNeverChosenByWizard(i) || !XformAvailable(i) ? kNeverChosen : 0;
    // Entry 0 is a placeholder for the original. It keeps m_sequence from being empty, and makes
    // an idea's index the same as the number shown in the title.
    m_sequence.reserve(MAX_SEQUENCE);
    m_sequence.push_back(m_Spec);
}

CIdeaSequence::~CIdeaSequence() = default;

bool CIdeaSequence::IsNeverChosenByWizard(int effect)
{
    return effect == 8 || effect == 9 || effect == 25 || effect == 34 || effect == 48;
}

// Takes ownership of the original. With m_bWizardChoosesAll set, ChooseEffect skips the settings
// dialog unless the choice made there clears the flag.
void CIdeaSequence::SetOriginal(std::unique_ptr<CDADC> original, int preferredEffect)
{
    m_pOrgDC = std::move(original);
    m_Spec.SetType(preferredEffect);
    m_Spec.m_bWizardChoosesAll = 1;
}

// ---- Title ---------------------------------------------------------------------

std::string CIdeaSequence::GetXformName() const
{
    return ::GetXformName(m_Spec.GetType());
}

// Count() includes entry 0, so idea 3 in a sequence of 5 entries reads "#3 of 4". A saved name
// replaces that numbering, and a zoom of 50 appends "[50%]", while 100 appends nothing.
std::string CIdeaSequence::Title(int zoom) const
{
    const std::string suffix = zoom != 100 ? FormatText("[%d%%]", zoom) : std::string();
    if (m_iCurrent <= 0)
        return FormatText("%s, (Original)", m_name.c_str()) + suffix;
    std::string saved;
    // The bound keeps the index inside m_saved; a return of 0 from GetSavedName means there is no
    // name to show, and the numbered title is used.
    if (m_iCurrent < MAX_SEQUENCE && m_saved[size_t(m_iCurrent)].GetSavedName(saved) != 0)
        return FormatText("%s, (%s), saved as:", m_name.c_str(), GetXformName().c_str()) + "\"" + saved + "\"" +
               suffix;
    return FormatText("%s, (%s), #%d of %d", m_name.c_str(), GetXformName().c_str(), m_iCurrent, Count() - 1) +
           suffix;
}

// ---- Choosing and making ideas ----------------------------------------------------

bool CIdeaSequence::ChooseEffect()
{
    // The choice is made on a copy: one that is cancelled or refused, here
    // or in the effect's settings, leaves the working specification (and so
    // the idea shown, its title and F8 and F9) as it was.
    CFilSpec choice = m_Spec;
    // The list opens at an effect this build can draw.
    if (!XformAvailable(choice.GetType()))
        choice.SetType(BuiltXformOr(choice.GetType() == NULLFILTER ? 27 : choice.GetType()));
    if (!ChooseEffectDialog(choice, m_usage.get()))
        return false;
    if (!choice.m_bWizardChoosesAll && !EffectSettingsDialog(choice))
        return false;
    // Reached after both dialogs have agreed, so this is the one place where the choice takes
    // effect.
    m_Spec = choice;
    return true;
}

bool CIdeaSequence::CanAddIdea() const
{
    return !WorkerBusy() && !IsFull() && m_pOrgDC;
}

// Goes by the entry count itself and sets the full flag, so that CanAddIdea, and the enabling
// tests built on it, fail from then on.
bool CIdeaSequence::RefuseWhenFull()
{
    if (Count() < MAX_SEQUENCE)
        return false;
    m_bSequenceFull = 1;
    AlertBox("This sequence holds twenty ideas, as many as it can.\n"
             "Copy-paste an idea (F10) to go on from it in a new sequence.");
    return true;
}

// Appends the working specification as a new idea and starts drawing it. With `keep` the seed and
// parameters stay as they are; otherwise both are renewed first.
void CIdeaSequence::GenerateNext(bool keep)
{
    if (!m_pOrgDC) {
        AlertBox("OGN:m_pOrgDC == NULL");
        return;
    }
    if (RefuseWhenFull())
        return;
    // Refused parameters end the call before the sequence or the indices change, so there is
    // nothing to undo.
    if (!m_Spec.GoodParams(SIZE{m_pOrgDC->Width(), m_pOrgDC->Height()}))
        return;
    if (!keep) {
        m_Spec.NewSeed();
        m_Spec.AutoChooseParams(m_pOrgDC.get());
    }
    // The entry is copied after the seed and parameters are settled, because showing the idea
    // again later draws from this copy.
    m_sequence.push_back(m_Spec);
    m_bSequenceFull = Count() >= MAX_SEQUENCE;
    m_GenMode = GEN_NEW;
    // The old index must be saved before m_iCurrent moves, and both before the drawing starts: a
    // failed start runs the undo at once, inside RunFilterImageThread.
    m_iPrevious = m_iCurrent;
    m_iCurrent = Count() - 1;
    RunFilterImageThread();
    IdeaStarted(m_Spec.GetType());
}

// Brings the entry at m_iCurrent into the view. It ends in one of three ways: the cache supplies
// the picture, the worker starts, or the step is undone as if stopped. A busy worker is the
// exception and leaves all state to the running drawing.
void CIdeaSequence::RunFilterImageThread()
{
    TheLog().Log(2, "RunFilterImageThread for <%s>\n", GetXformName().c_str());
    CDADC* viewPicture = ShownPicture();
    bool started = false;
    if (!m_pOrgDC || !viewPicture) {
        AlertBox("ERROR, RFIT:\nmissing DCs, Org=%p Drw=%p", static_cast<void*>(m_pOrgDC.get()),
                 static_cast<void*>(viewPicture));
    } else if (WorkerBusy()) {
        AlertBox("ERROR, RFIT:\nalready Xforming");
        return; // the running drawing is not ours to undo
    } else if (m_iCurrent <= 0) {
        AlertBox("ERROR, RFIT:\nci=%d", m_iCurrent);
    } else {
        // Must come before the cache lookup, since the level it may lower is part of what the
        // lookup asks for.
        FitQualityToLimits();
        // A new idea is always drawn: its seed is new, so no file can hold it.
        if (m_GenMode != GEN_NEW &&
            ThePictureCache().ReadCachedImage(viewPicture, m_name.c_str(), m_iCurrent, m_iAALevel)) {
            // No worker runs for a cached picture, so the mode is cleared here instead of in
            // DoGenerationEndedAction.
            m_GenMode = NOGEN;
            PictureShown();
            return;
        }
        if (std::unique_ptr<CDADC> drawing = MakeDrawingPicture()) {
            // The specification must name its pictures before StartDrawing, which takes ownership
            // of the drawing.
            m_Spec.SetDCs(viewPicture, drawing.get(), m_pOrgDC.get());
            started = StartDrawing(m_Spec, std::move(drawing));
        }
    }
    if (started) {
        TitleChanged();
        return;
    }
    // Nothing draws the entry: the document goes back to what it showed, as
    // after a stop, so that no entry is left without a picture.
    DoGenerationEndedAction(GenOutcome::Stopped);
}

namespace {

const char* QualityName(int level)
{
    return level >= 4 ? "High" : level >= 2 ? "Medium" : "Normal";
}

} // namespace

void CIdeaSequence::FitQualityToLimits()
{
    const int w = m_pOrgDC->Width(), h = m_pOrgDC->Height();
    // The products are formed in 64 bits, so a large picture cannot overflow before its size is
    // tested. An empty answer means the size fits.
    const std::string why = PictureSizeLimit(int64_t(w) * m_iAALevel, int64_t(h) * m_iAALevel);
    if (why.empty())
        return;
    int level = m_iAALevel;
    // Halves the level until the size fits, for example 4, 2, 1. Level 1 is accepted without a
    // test.
    while (level > 1 && !PictureSizeLimit(int64_t(w) * level, int64_t(h) * level).empty())
        level /= 2;
    AlertBox("This picture (%d by %d pixels) is too large to draw at %s quality:\n"
             "the drawing would be %lld by %lld pixels, %s.\n"
             "It is drawn at %s quality instead; Image Quality (Q) sets the quality of later ideas.",
             w, h, QualityName(m_iAALevel), static_cast<long long>(int64_t(w) * m_iAALevel),
             static_cast<long long>(int64_t(h) * m_iAALevel), why.c_str(), QualityName(level));
    m_iAALevel = level;
}

std::unique_ptr<CDADC> CIdeaSequence::MakeDrawingPicture()
{
    const int w = m_pOrgDC->Width(), h = m_pOrgDC->Height();
    auto drawing = std::make_unique<CDADC>();
    // For a 1000 by 800 original at level 4 this tries 4000 by 3200, then 2000 by 1600, then 1000
    // by 800.
    for (int level = m_iAALevel;; level /= 2) {
        if (drawing->TryConstructForSize(w * level, h * level)) {
            if (level != m_iAALevel) {
                AlertBox("There is not enough memory to draw this picture (%d by %d pixels) at %s quality.\n"
                         "It is drawn at %s quality instead; Image Quality (Q) sets the quality of later ideas.",
                         w, h, QualityName(m_iAALevel), QualityName(level));
                // The finished picture is cached under m_iAALevel, so the member has to match the
                // level really drawn.
                m_iAALevel = level;
            }
            return drawing;
        }
        if (level <= 1)
            break;
    }
    AlertBox("BFT:Could not create second thread RAM\n"
             "There is not enough memory to draw this picture (%d by %d pixels).\n"
             "Close other pictures or programs and try again.",
             w, h);
    return nullptr;
}

void CIdeaSequence::DoGenerationEndedAction(GenOutcome outcome)
{
    // Asked before the error is shown, so that a failure the user has just read about brings no
    // second box below.
    const bool errorShown = TheLog().HasPendingError();
    TheLog().ShowPendingError();
    TheLog().Log(2, "DoGenerationEndedAction (bAbort==%d,m_GenMode=%d) ", outcome != GenOutcome::Finished,
                 m_GenMode);
    if (outcome == GenOutcome::Finished) {
        CDADC* viewPicture = ShownPicture();
        // Thumbnail and usage count belong to new ideas; an idea shown again or redrawn at another
        // quality must not be counted twice.
        if (m_GenMode == GEN_NEW) {
            if (viewPicture)
                AddThumbnail(*viewPicture, GetXformName());
            const int type = m_Spec.GetType();
            if (type >= 0 && type < NUM_XFORMS)
                ++m_usage[size_t(type)];
        }
        if (viewPicture)
            ThePictureCache().SaveCachedImage(*viewPicture, m_name.c_str(), m_iCurrent, m_iAALevel);
    } else {
        // A drawing that failed without a stop left the view unchanged: it
        // is undone like a stopped one instead of being kept as the idea.
        if (outcome == GenOutcome::Failed && !errorShown)
            AlertBox("The effect %s could not draw this image.", GetXformName().c_str());
        switch (m_GenMode) {
        // If idea 5 is stopped while idea 2 was shown before it, entry 5 is dropped, m_iCurrent
        // returns to 2 and m_Spec is reloaded from entry 2. The size test protects entry 0.
        case GEN_NEW:
            if (Count() > 1)
                m_sequence.pop_back();
            m_bSequenceFull = 0;
            m_iCurrent = m_iPrevious;
            SetParamsForUI();
            break;
        // The sequence did not grow here, so stepping the index back and reloading m_Spec is
        // enough.
        case GEN_SHOW:
            m_iCurrent = m_iPrevious;
            SetParamsForUI();
            break;
        // A quality change redraws the same idea, so neither index nor entry has moved.
        case GEN_QUALITY:
            break;
        case NOGEN:
            AlertBox("Generation Aborted, bad gen mode:NOGEN");
            break;
        default:
            AlertBox("Generation Aborted, bad gen mode:%d", m_GenMode);
            break;
        }
    }
    // Cleared last, because the branches above choose by it.
    m_GenMode = NOGEN;
    TitleChanged();
}

void CIdeaSequence::SetParamsForUI()
{
    if (m_iCurrent >= 0 && m_iCurrent < Count())
        m_Spec = m_sequence[size_t(m_iCurrent)];
    else
        AlertBox("Cannot SPFUI, %d :: %d ", m_iCurrent, Count());
}

void CIdeaSequence::ShowCurrent()
{
    if (m_iCurrent > 0)
        RunFilterImageThread();
    else
        ShowOriginal();
}

void CIdeaSequence::ShowOriginal()
{
    CDADC* viewPicture = ShownPicture();
    if (!m_pOrgDC || !viewPicture) {
        AlertBox("Bad DC pointer in OOB\nDrw=%p, Org=%p", static_cast<void*>(viewPicture),
                 static_cast<void*>(m_pOrgDC.get()));
        return;
    }
    // A running drawing will write the view picture and its ending reads m_iCurrent and m_GenMode,
    // so none of them may change now.
    if (WorkerBusy())
        return;
    // The copy takes the whole buffer at once; equal byte counts keep it inside the view picture.
    if (viewPicture->ImageBytes() == m_pOrgDC->ImageBytes())
        std::memcpy(viewPicture->Bits(), m_pOrgDC->Bits(), m_pOrgDC->ImageBytes());
    m_iCurrent = 0;
    m_GenMode = NOGEN;
    PictureShown();
}

void CIdeaSequence::OnEffectSettings()
{
    if (!CanEditSettings())
        return;
    // At the original F9 edits the newest idea; Cancel keeps what was there.
    CFilSpec settings = m_iCurrent == 0 && Count() >= 2 ? m_sequence.back() : m_Spec;
    if (!EffectSettingsDialog(settings))
        return;
    // The edited settings become a further idea with a new seed; the entry they were copied from
    // stays unchanged.
    m_Spec = settings;
    GenerateNext(false);
}

// ---- Commands ----------------------------------------------------------------------

void CIdeaSequence::OnChooseEffect()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    if (ChooseEffect())
        GenerateNext(false);
}

void CIdeaSequence::OnWizardChooses()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    m_Spec.WizardChooses(m_usage.get(), false);
    GenerateNext(false);
}

void CIdeaSequence::OnVignette()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    // Differs from OnWizardChooses in the second argument alone, which is true here.
    m_Spec.WizardChooses(m_usage.get(), true);
    GenerateNext(false);
}

void CIdeaSequence::OnVariations()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    if (!ShowsIdea()) {
        AlertBox("Select an ObjectXform");
        return;
    }
    // Clears the wizard flags before the parameters are chosen; GenerateNext(false) still gives
    // the variation a seed of its own.
    m_Spec.SetAllWizardFlags(0);
    GenerateNext(false);
}
