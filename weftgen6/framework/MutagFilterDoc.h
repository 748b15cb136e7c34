// The document of one opened or pasted picture: the original, the sequence
// of image ideas made from it (each a specification it can be drawn again
// from), the working specification being edited, the overview of
// thumbnails, the usage count of each effect, and the commands that make
// and show ideas. Window thread only; while the worker draws an entry it
// reads the working specification and writes the view picture, so every
// command that could touch them waits for it.
#pragma once

#include "Dadc.h"
#include "FilSpec.h"
#include "SequenceDoc.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class COvDlg;
class QWidget;

class CMutagFilterDoc : public CSequenceDoc {
public:
    CMutagFilterDoc();
    ~CMutagFilterDoc() override;

    static bool IsNeverChosenByWizard(int effect);

    void AttachView(CMutagView* view) { m_pView = view; }
    CMutagView* View() const { return m_pView; }
    CMutagView* GetView() const override;

    // Asks for a file with the open dialog when no path is given; false on
    // failure or cancel (the failure has been shown).
    bool OpenImage(const std::optional<std::string>& path);
    // Takes the picture and the name, then offers the first idea.
    bool SetDocBitmap(const PackedDib& packed, const std::string& name);

    void UpdateTitle(int zoom) override;
    std::string Title(int zoom) const;
    std::string GetXformName() const override;
    void SetParamsForUI() override;
    void ShowCurrent() override;
    void DoGenerationEndedAction(GenOutcome outcome) override;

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
    void OnImageQuality();
    void OnMix();
    void OnAdvancedSelection();
    void OnSequenceOverview();
    void OnImageProperties();
    void OnBack() { OnGoBack(Count()); }
    void OnForward() { OnGoForward(Count()); }
    void OnLast() { OnToLast(Count()); }
    void OnRevert() { OnToFirst(Count()); }
    // Saves the shown picture through the view and remembers its name.
    bool OnFileSave();

    // Enabling tests of the commands.
    bool CanAddIdea() const;
    bool CanVary() const { return CanAddIdea() && ShowsIdea(); }
    bool CanEditSettings() const { return CanAddIdea() && Count() > 1; }
    bool Idle() const { return !WorkerBusy(); }

    // Closing: false keeps the frame.
    bool CanCloseFrame();
    bool SaveModified();

    int Count() const { return int(m_sequence.size()); }
    bool IsFull() const { return m_bSequenceFull != 0; }
    bool ShowsIdea() const { return m_iCurrent > 0; }
    const CFilSpec& WorkingSpec() const { return m_Spec; }
    CFilSpec& WorkingSpec() { return m_Spec; }
    const CFilSpec& Entry(int i) const { return m_sequence[size_t(i)]; }
    const int* UsageCounts() const { return m_usage.get(); }
    const CDADC* Original() const { return m_pOrgDC.get(); }
    COvDlg& Overview() { return *m_overview; }
    // The anti-alias level of later drawings (the Image Quality dialog's).
    void SetAntiAliasLevel(int level) { m_iAALevel = level; }

protected:
    bool WorkerBusy() const override;

private:
    // True when no idea can be added (the sequence is full); says so.
    bool RefuseWhenFull();
    QWidget* DialogParent() const;

    CMutagView* m_pView = nullptr;   // the view shows what the document gives it
    std::unique_ptr<CDADC> m_pOrgDC; // the original, read by the worker while it draws
    CFilSpec m_Spec;                 // the working specification
    std::vector<CFilSpec> m_sequence;
    std::unique_ptr<COvDlg> m_overview;
    int m_bSequenceFull = 0;
    std::unique_ptr<int[]> m_usage; // NUM_XFORMS counts
};
