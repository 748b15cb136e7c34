/*
 * Connects a document's sequence of pictures with the windows: it receives the original picture,
 * opens the dialogs that change the settings for the next drawing, and handles saving and closing.
 * A picture enters through OpenImage or SetDocBitmap, and both end in SetDocPicture, which needs
 * an attached view and accepts one picture per document. The command handlers copy settings into a
 * dialog, take them back after Accepted, and start a drawing if Apply Now was chosen while an idea
 * is shown. Drawing runs on the application's worker, so several commands and closing are refused
 * while it is busy.
 */
#include "MutagFilterDoc.h"

#include "BmpDialog.h"
#include "ChFilDlg.h"
#include "ImageLoad.h"
#include "Log.h"
#include "MainFrame.h"
#include "MixDlg.h"
#include "MutagView.h"
#include "OvDlg.h"
#include "PicCache.h"
#include "SelectionLink.h"
#include "Strings.h"
#include "Utils.h"
#include "XformDlgTable.h"
#include "ZaprinApp.h"

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <filesystem>

namespace {
constexpr size_t kMaxNameLength = 255;
} // namespace

CMutagFilterDoc::CMutagFilterDoc() : m_overview(std::make_unique<COvDlg>()) {}

CMutagFilterDoc::~CMutagFilterDoc()
{
    // A name marks a document that has received its picture; SetDocPicture clears it again when
    // the view's copy fails. Without a name there is no count or cache entry to give back.
    if (!m_name.empty()) {
        if (TheApp())
            TheApp()->DecrementDocCount();
        ThePictureCache().RemoveDocCacheImage(m_name);
    }
}

// Reports a missing view but still returns null, so callers must check the result.
CMutagView* CMutagFilterDoc::GetView() const
{
    if (!m_pView)
        AlertBox("GV:Cannot get Mutag view");
    return m_pView;
}

bool CMutagFilterDoc::WorkerBusy() const
{
    return TheApp() && TheApp()->WorkerRunning();
}

// Without a view, the active window stands in as parent; it may be null when no window of the
// program is active.
QWidget* CMutagFilterDoc::DialogParent() const
{
    if (m_pView)
        return m_pView->window();
    return QApplication::activeWindow();
}

// ---- What the sequence asks of the windows --------------------------------------

CDADC* CMutagFilterDoc::ShownPicture() const
{
    return m_pView ? m_pView->DrawingPicture() : nullptr;
}

// The view is told of the new picture first, then the title is rebuilt with the view's current
// zoom.
void CMutagFilterDoc::PictureShown()
{
    if (!m_pView)
        return;
    m_pView->PictureChanged();
    UpdateTitle(m_pView->Zoom());
}

void CMutagFilterDoc::TitleChanged()
{
    if (m_pView)
        UpdateTitle(m_pView->Zoom());
}

void CMutagFilterDoc::AddThumbnail(const CDADC& picture, const std::string& caption)
{
    m_overview->AddToThumbnails(picture, caption);
}

// Takes ownership of the drawing. The result is false when there is no application object or it
// does not start the thread.
bool CMutagFilterDoc::StartDrawing(CFilSpec& spec, std::unique_ptr<CDADC> drawing)
{
    return TheApp() && TheApp()->BeginFilterThread(m_pView, spec, std::move(drawing));
}

bool CMutagFilterDoc::ChooseEffectDialog(CFilSpec& spec, int usage[NUM_XFORMS])
{
    return ChooseEffectDlg(spec, usage, DialogParent());
}

bool CMutagFilterDoc::EffectSettingsDialog(CFilSpec& spec)
{
    return OpenChooseParams(spec, DialogParent());
}

// Remembers the effect in the application, where SetDocPicture picks it up as the starting effect
// of the next document.
void CMutagFilterDoc::IdeaStarted(int effect)
{
    if (TheApp())
        TheApp()->SetPreferredEffect(effect);
}

// ---- Receiving the picture ---------------------------------------------------

bool CMutagFilterDoc::OpenImage(const std::optional<std::string>& path)
{
    std::string file;
    if (path) {
        // A given path skips the extension and existence checks below, which apply to a file
        // chosen in the dialog; for a given path the loader's result decides.
        file = *path;
    } else {
        const auto chosen = CBmpDialog::GetOpenImage(DialogParent());
        if (!chosen)
            return false;
        file = *chosen;
        if (!IsImageExtension(file)) {
            AlertBox("This file format is not supported:\n<%s>", file.c_str());
            return false;
        }
        if (!FileExists(file)) {
            AlertBox("File <%s> does not exist", file.c_str());
            return false;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Decoded straight into the picture the document keeps.
    std::unique_ptr<CDADC> original = LoadImagePicture(file);
    QApplication::restoreOverrideCursor();
    if (!original)
        return false;
    // Added after decoding, so a file that cannot be loaded does not enter the list.
    if (TheApp())
        TheApp()->AddToMROList(file);
    std::string base = DocBaseName(file);
    if (base.empty()) {
        AlertBox("Bad document name (empty!)");
        return false;
    }
    // Room for the "-n" that tells documents of the same name apart.
    if (base.size() > kMaxNameLength - 8)
        base.resize(kMaxNameLength - 8);
    std::string name = base;
    if (CZaprinApp* app = TheApp())
        name = UniqueDocName(base, app->CountDocumentsNamed(base),
                             [app](const std::string& n) { return app->CountDocumentsNamed(n) > 0; });
    return SetDocPicture(std::move(original), name);
}

// Builds the original from a packed DIB. Unlike OpenImage it uses the name as given, so a caller
// that wants it unique must see to that.
bool CMutagFilterDoc::SetDocBitmap(const PackedDib& packed, const std::string& name)
{
    if (!m_pView || packed.empty()) {
        AlertBox("SDB:Strange pointers\n%p %p", static_cast<void*>(m_pView), static_cast<const void*>(packed.data()));
        return false;
    }
    std::unique_ptr<CDADC> original = CreateDADCFromDib(packed);
    if (!original) {
        AlertBox("RIB,could not create Doc bitmap");
        return false;
    }
    return SetDocPicture(std::move(original), name);
}

// Takes ownership of the original and sets up the document. The order matters: everything that can
// refuse comes before the view is changed, and the copy and the thumbnail are made from the
// original before it is moved into SetOriginal.
bool CMutagFilterDoc::SetDocPicture(std::unique_ptr<CDADC> original, const std::string& name)
{
    if (!m_pView || !original || !original->Ok()) {
        AlertBox("SDB:Strange pointers\n%p %p", static_cast<void*>(m_pView), static_cast<const void*>(original.get()));
        return false;
    }
    if (m_pOrgDC) {
        AlertBox("SDB:m_pOrgDC already allocated");
        return false;
    }
    if (name.empty()) {
        AlertBox("SDB: missing bitmap name");
        return false;
    }
    m_name = name.substr(0, kMaxNameLength);
    // The view shows a copy: the drawings replace it, the original stays.
    std::unique_ptr<CDADC> shown = CopyDADC(*original);
    if (!shown) {
        AlertBox("SDB, could not CreateViewBitmap");
        // Makes the document count as empty again, for the destructor's test.
        m_name.clear();
        return false;
    }
    m_pView->SetPicture(std::move(shown));
    // The original goes in before any idea, so its thumbnail takes the first place, in line with
    // index 0 of the sequence. A failure here is reported but does not stop the opening.
    if (m_overview->AddToThumbnails(*original, m_name) != 0)
        AlertBox("AddToThumbnails != 0");
    SetOriginal(std::move(original), TheApp() ? TheApp()->GetPreferredEffect() : m_Spec.GetType());
    PictureShown();
    // The first idea is offered once the frame with the picture shows.
    QMetaObject::invokeMethod(
        m_pView,
        [this] {
            // The state is tested again because the call runs later from the event loop: by then a
            // drawing may have started or an idea been added. With the view as context object, Qt
            // drops the call if the view is destroyed first.
            if (!WorkerBusy() && Count() == 1 && ChooseEffect())
                GenerateNext(false);
        },
        Qt::QueuedConnection);
    return true;
}

// ---- Title ---------------------------------------------------------------------

void CMutagFilterDoc::UpdateTitle(int zoom)
{
    if (m_pView)
        m_pView->SetFrameTitle(QString::fromStdString(Title(zoom)));
}

// ---- Commands with dialogs ---------------------------------------------------------

void CMutagFilterDoc::OnImageQuality()
{
    if (WorkerBusy()) {
        StringTableBox(IDS_STILL_CREATING);
        return;
    }
    CAntiAliasDlg dlg(DialogParent());
    dlg.m_iLevel = m_iAALevel;
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A level outside 1 to 4 is reported and replaced by 1, so m_iAALevel does not keep the bad
    // value.
    if (dlg.m_iLevel < 1 || dlg.m_iLevel > 4) {
        AlertBox("Bad AA level:%d", dlg.m_iLevel);
        m_iAALevel = 1;
        return;
    }
    m_iAALevel = dlg.m_iLevel;
    // Without Apply Now the level is just stored, for later drawings.
    if (dlg.m_bApplyNow && ShowsIdea()) {
        m_GenMode = GEN_QUALITY;
        RunFilterImageThread();
    }
}

void CMutagFilterDoc::OnMix()
{
    // Tested before the dialog opens, so the user does not fill in settings for an idea that could
    // not be added.
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    CMixDlg dlg(DialogParent());
    dlg.m_iMixType = m_Spec.m_Mix.m_iMixType;
    dlg.m_Hsv = m_Spec.m_Mix.m_Hsv;
    dlg.m_iPercentOrig = m_Spec.m_Mix.m_iPercentOrig;
    dlg.m_uMixSharpness = unsigned(m_Spec.m_Mix.m_iMixSharpness);
    dlg.SetupDCs(m_pOrgDC.get());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Copied after Accepted only, since the dialog changes its own members while it is open and
    // Cancel must leave the idea's mix alone.
    m_Spec.m_Mix.m_iMixType = dlg.m_iMixType;
    m_Spec.m_Mix.m_Hsv = dlg.m_Hsv;
    m_Spec.m_Mix.m_iPercentOrig = dlg.m_iPercentOrig;
    m_Spec.m_Mix.m_iMixSharpness = int(dlg.m_uMixSharpness);
    if (dlg.m_bApplyNow && ShowsIdea())
        GenerateNext(true);
}

void CMutagFilterDoc::OnAdvancedSelection()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    if (!m_pOrgDC) {
        TheLog().Log(0, "m_pOrgDC == NULL in OnHlsGlob");
        return;
    }
    SelectionRequest request;
    // The request borrows the original, which the document keeps, while the selection travels as a
    // value and comes back only when the dialog is accepted.
    request.original = m_pOrgDC.get();
    request.selection = m_Spec.m_Hsv;
    if (!RunSelectionDialog(request, DialogParent()))
        return;
    m_Spec.m_Hsv = request.selection;
    if (request.applyNow && ShowsIdea())
        GenerateNext(true);
}

void CMutagFilterDoc::OnSequenceOverview()
{
    if (WorkerBusy())
        return;
    m_overview->SetCurrent(m_iCurrent);
    // Centres the dialog over the parent. With the parent's centre at (500, 400) and a dialog of
    // 300 by 200, whose rect centre is (149, 99), it moves to (351, 301).
    if (QWidget* parent = DialogParent())
        m_overview->move(parent->geometry().center() - m_overview->rect().center());
    if (m_overview->exec() != QDialog::Accepted)
        return;
    const int chosen = m_overview->GetCurrent();
    // The overview holds a thumbnail per finished entry; an entry beyond the
    // sequence cannot be shown.
    if (chosen != m_iCurrent && chosen >= 0 && chosen < Count())
        GoToIndex(chosen);
}

void CMutagFilterDoc::OnImageProperties()
{
    CImagePropsDlg dlg(DialogParent());
    const CDADC* picture = m_pView ? m_pView->Picture() : nullptr;
    const int w = picture ? picture->Width() : 0, h = picture ? picture->Height() : 0;
    dlg.m_csXform = QString::fromStdString(GetXformName());
    dlg.m_csPixels = QString::fromStdString(FormatText("%d by %d", w, h));
    // Three bytes per pixel: 640 by 480 gives 921600 / 1024 = 900 Kbytes. The product is formed in
    // 64 bits because 30000 by 30000 would already overflow an int.
    dlg.m_csBytes = QString::fromStdString(FormatText("%dKbytes", int(int64_t(w) * h * 3 / 1024)));
    dlg.m_csOriginal = QString::fromStdString(m_name);
    std::string saved;
    // The range tests come first and guard the array access. A result of 0 from GetSavedName is
    // taken as no saved name.
    if (m_iCurrent < 0 || m_iCurrent >= MAX_SEQUENCE || m_saved[size_t(m_iCurrent)].GetSavedName(saved) == 0)
        saved = "(unsaved)";
    dlg.m_csSavedAs = QString::fromStdString(saved);
    dlg.m_csSequence = m_iCurrent == 0 ? QStringLiteral("This is the original image")
                                       : QString::fromStdString(FormatText("Image #%d in the sequence", m_iCurrent));
    dlg.exec();
}

// Returns true only when the view delivers the path of a saved file; SaveModified uses this result
// to decide about closing.
bool CMutagFilterDoc::OnFileSave()
{
    if (!m_pView || WorkerBusy())
        return false;
    const std::optional<std::string> path = m_pView->OnFileSave();
    if (!path)
        return false;
    const std::string file = std::filesystem::path(*path).filename().string();
    // A name over 55 characters is not recorded for this entry, but the save still counts as done.
    if (m_iCurrent >= 0 && m_iCurrent < MAX_SEQUENCE && !file.empty() && file.size() <= 55)
        m_saved[size_t(m_iCurrent)].SetData(file, m_iAALevel);
    UpdateTitle(m_pView->Zoom());
    return true;
}

// ---- Closing ----------------------------------------------------------------------

bool CMutagFilterDoc::CanCloseFrame()
{
    if (WorkerBusy()) {
        StringTableBox(IDS_STILL_CREATING);
        return false;
    }
    return SaveModified();
}

// Returns whether the window may close: Cancel gives false, Yes gives the result of the save, and
// any other answer gives true.
bool CMutagFilterDoc::SaveModified()
{
    // The title shows 100 percent while the question is open, matching the text in the box;
    // afterwards it returns to the view's real zoom.
    UpdateTitle(100);
    const std::string title = Title(100);
    const int answer = AskBox("Save this image:\n%s?", title.c_str());
    if (m_pView)
        UpdateTitle(m_pView->Zoom());
    if (answer == IDCANCEL)
        return false;
    if (answer != IDYES)
        return true;
    // A save that is cancelled or fails keeps the window; the question
    // comes again and No always closes.
    return OnFileSave();
}
