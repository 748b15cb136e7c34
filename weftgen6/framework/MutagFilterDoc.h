// The document of one opened or pasted picture, as the windows see it: the
// engine of its sequence (CIdeaSequence) with the view that shows it, the
// overview of thumbnails, and the commands that need a dialog or a file.
// Window thread only.
#pragma once

#include "IdeaSequence.h"

#include <memory>
#include <optional>
#include <string>

class CMutagView;
class COvDlg;
class QWidget;

class CMutagFilterDoc : public CIdeaSequence {
public:
    CMutagFilterDoc();
    ~CMutagFilterDoc() override;

    void AttachView(CMutagView* view) { m_pView = view; }
    CMutagView* View() const { return m_pView; }
    // The view, with a message when there is none.
    CMutagView* GetView() const;

    // Asks for a file with the open dialog when no path is given; false on
    // failure or cancel (the failure has been shown).
    bool OpenImage(const std::optional<std::string>& path);
    // Takes the picture and the name, then offers the first idea.
    bool SetDocBitmap(const PackedDib& packed, const std::string& name);
    // The same with a decoded picture, which becomes the original; the view
    // shows a copy of it (a picture at the size limit is held twice, not
    // four times).
    bool SetDocPicture(std::unique_ptr<CDADC> original, const std::string& name);

    void UpdateTitle(int zoom) override;

    void OnImageQuality();
    void OnMix();
    void OnAdvancedSelection();
    void OnSequenceOverview();
    void OnImageProperties();
    // Saves the shown picture through the view and remembers its name.
    bool OnFileSave();

    // Closing: false keeps the frame.
    bool CanCloseFrame();
    bool SaveModified();

    COvDlg& Overview() { return *m_overview; }

protected:
    bool WorkerBusy() const override;
    CDADC* ShownPicture() const override;
    void PictureShown() override;
    void TitleChanged() override;
    void AddThumbnail(const CDADC& picture, const std::string& caption) override;
    bool StartDrawing(CFilSpec& spec, std::unique_ptr<CDADC> drawing) override;
    bool ChooseEffectDialog(CFilSpec& spec, int usage[NUM_XFORMS]) override;
    bool EffectSettingsDialog(CFilSpec& spec) override;
    void IdeaStarted(int effect) override;

private:
    QWidget* DialogParent() const;

    CMutagView* m_pView = nullptr; // the view shows what the document gives it
    std::unique_ptr<COvDlg> m_overview;
};
