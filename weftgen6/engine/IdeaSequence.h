// The engine of a sequence document: the original picture, the working
// specification, the sequence of ideas made from it (each a specification
// it can be drawn again from), the usage count of each effect, and the
// making, showing and ending of ideas. What needs a window (the picture
// shown, the thumbnails, the dialogs, the application's worker slot) it
// asks of the concrete document through the hooks below.
//
// Threads: window thread only. The worker draws a copy of the working
// specification into pictures of its own; the outcome comes back through
// DoGenerationEndedAction once the worker has ended, so nothing here is
// shared with it.
#pragma once

#include "Dadc.h"
#include "FilSpec.h"
#include "SequenceDoc.h"

#include <memory>
#include <string>
#include <vector>

class CIdeaSequence : public CSequenceDoc {
public:
    CIdeaSequence();
    ~CIdeaSequence() override;

    static bool IsNeverChosenByWizard(int effect);

    std::string GetXformName() const override;
    void SetParamsForUI() override;
    void ShowCurrent() override;
    void DoGenerationEndedAction(GenOutcome outcome) override;
    std::string Title(int zoom) const;

    bool ChooseEffect();
    void GenerateNext(bool keep);
    void RunFilterImageThread();
    void ShowOriginal();
    void OnEffectSettings();

    // The commands, each refusing when its enabling test fails.
    void OnChooseEffect();
    void OnWizardChooses();
    void OnVignette();
    void OnVariations();
    void OnBack() { OnGoBack(Count()); }
    void OnForward() { OnGoForward(Count()); }
    void OnLast() { OnToLast(Count()); }
    void OnRevert() { OnToFirst(Count()); }

    // Enabling tests of the commands.
    bool CanAddIdea() const;
    bool CanVary() const { return CanAddIdea() && ShowsIdea(); }
    bool CanEditSettings() const { return CanAddIdea() && Count() > 1; }
    bool Idle() const { return !WorkerBusy(); }

    int Count() const { return int(m_sequence.size()); }
    bool IsFull() const { return m_bSequenceFull != 0; }
    bool ShowsIdea() const { return m_iCurrent > 0; }
    const CFilSpec& WorkingSpec() const { return m_Spec; }
    CFilSpec& WorkingSpec() { return m_Spec; }
    const CFilSpec& Entry(int i) const { return m_sequence[size_t(i)]; }
    const int* UsageCounts() const { return m_usage.get(); }
    const CDADC* Original() const { return m_pOrgDC.get(); }
    // The anti-alias level of later drawings (the Image Quality dialog's).
    void SetAntiAliasLevel(int level) { m_iAALevel = level; }

protected:
    // The picture the view shows and the worker's result replaces; null
    // without a view.
    virtual CDADC* ShownPicture() const = 0;
    // The shown picture changed: repaint it and renew the title.
    virtual void PictureShown() = 0;
    virtual void TitleChanged() = 0;
    virtual void AddThumbnail(const CDADC& picture, const std::string& caption) = 0;
    // Hands the drawing of `spec` to the application's worker; false (shown)
    // when it cannot start.
    virtual bool StartDrawing(CFilSpec& spec, std::unique_ptr<CDADC> drawing) = 0;
    // The Choose Effect dialog and the effect's settings dialog on `spec`.
    virtual bool ChooseEffectDialog(CFilSpec& spec, int usage[NUM_XFORMS]) = 0;
    virtual bool EffectSettingsDialog(CFilSpec& spec) = 0;
    // A new idea of `effect` is on its way (the application prefers it now).
    virtual void IdeaStarted(int effect) = 0;

    // Takes the original and makes the working specification ready for
    // the first idea of `preferredEffect`.
    void SetOriginal(std::unique_ptr<CDADC> original, int preferredEffect);
    // True when no idea can be added (the sequence is full); says so.
    bool RefuseWhenFull();
    // Lowers the anti-alias level to the highest at which a drawing of the
    // original keeps the picture limits, and says so when it must.
    void FitQualityToLimits();
    // The drawing picture at the anti-alias level, or at the highest lower
    // one that memory allows (said, and kept for later drawings); null
    // (said) when none can be made.
    std::unique_ptr<CDADC> MakeDrawingPicture();

    std::unique_ptr<CDADC> m_pOrgDC; // the original, read by the worker while it draws
    CFilSpec m_Spec;                 // the working specification
    std::vector<CFilSpec> m_sequence;
    int m_bSequenceFull = 0;
    std::unique_ptr<int[]> m_usage; // NUM_XFORMS counts
};
