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
#include "ZaprinApp.h"

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kNeverChosen = 1000000;
constexpr size_t kMaxNameLength = 255;

} // namespace

CMutagFilterDoc::CMutagFilterDoc()
    : m_overview(std::make_unique<COvDlg>()), m_usage(std::make_unique<int[]>(NUM_XFORMS))
{
    // Effects this build cannot draw are kept from the wizard like the ones
    // it never picks.
    for (int i = 0; i < NUM_XFORMS; ++i)
        m_usage[size_t(i)] = IsNeverChosenByWizard(i) || !XformAvailable(i) ? kNeverChosen : 0;
    m_sequence.reserve(MAX_SEQUENCE);
    m_sequence.push_back(m_Spec);
}

CMutagFilterDoc::~CMutagFilterDoc()
{
    if (!m_name.empty()) {
        if (TheApp())
            TheApp()->DecrementDocCount();
        ThePictureCache().RemoveDocCacheImage(m_name);
    }
}

bool CMutagFilterDoc::IsNeverChosenByWizard(int effect)
{
    return effect == 8 || effect == 9 || effect == 25 || effect == 34 || effect == 48;
}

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

QWidget* CMutagFilterDoc::DialogParent() const
{
    if (m_pView)
        return m_pView->window();
    return QApplication::activeWindow();
}

// ---- Receiving the picture ---------------------------------------------------

bool CMutagFilterDoc::OpenImage(const std::optional<std::string>& path)
{
    std::string file;
    if (path) {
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
    const std::optional<PackedDib> packed = LoadImageFile(file);
    QApplication::restoreOverrideCursor();
    if (!packed)
        return false;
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
    return SetDocBitmap(*packed, name);
}

bool CMutagFilterDoc::SetDocBitmap(const PackedDib& packed, const std::string& name)
{
    if (!m_pView || packed.empty()) {
        AlertBox("SDB:Strange pointers\n%p %p", static_cast<void*>(m_pView), static_cast<const void*>(packed.data()));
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
    if (!m_pView->SetViewBitmap(packed)) {
        AlertBox("SDB, could not CreateViewBitmap");
        m_name.clear();
        return false;
    }
    m_pOrgDC = CreateDADCFromDib(packed);
    if (!m_pOrgDC) {
        AlertBox("RIB,could not create Doc bitmap");
        m_name.clear();
        return false;
    }
    if (m_overview->AddToThumbnails(*m_pOrgDC, m_name) != 0)
        AlertBox("AddToThumbnails != 0");
    m_pView->PictureChanged();
    if (TheApp())
        m_Spec.SetType(TheApp()->GetPreferredEffect());
    m_Spec.m_bWizardChoosesAll = 1;
    UpdateTitle(m_pView->Zoom());
    // The first idea is offered once the frame with the picture shows.
    QMetaObject::invokeMethod(
        m_pView,
        [this] {
            if (!WorkerBusy() && Count() == 1 && ChooseEffect())
                GenerateNext(false);
        },
        Qt::QueuedConnection);
    return true;
}

// ---- Title ---------------------------------------------------------------------

std::string CMutagFilterDoc::GetXformName() const
{
    return ::GetXformName(m_Spec.GetType());
}

std::string CMutagFilterDoc::Title(int zoom) const
{
    const std::string suffix = zoom != 100 ? FormatText("[%d%%]", zoom) : std::string();
    if (m_iCurrent <= 0)
        return FormatText("%s, (Original)", m_name.c_str()) + suffix;
    std::string saved;
    if (m_iCurrent < MAX_SEQUENCE && m_saved[size_t(m_iCurrent)].GetSavedName(saved) != 0)
        return FormatText("%s, (%s), saved as:", m_name.c_str(), GetXformName().c_str()) + "\"" + saved + "\"" +
               suffix;
    return FormatText("%s, (%s), #%d of %d", m_name.c_str(), GetXformName().c_str(), m_iCurrent, Count() - 1) +
           suffix;
}

void CMutagFilterDoc::UpdateTitle(int zoom)
{
    if (m_pView)
        m_pView->SetFrameTitle(QString::fromStdString(Title(zoom)));
}

// ---- Choosing and making ideas ----------------------------------------------------

bool CMutagFilterDoc::ChooseEffect()
{
    if (!m_Spec.ChooseEffectDlg(m_usage.get(), DialogParent()))
        return false;
    if (m_Spec.m_bWizardChoosesAll)
        return true;
    return m_Spec.OpenChooseParams();
}

bool CMutagFilterDoc::CanAddIdea() const
{
    return !WorkerBusy() && !IsFull() && m_pOrgDC;
}

bool CMutagFilterDoc::RefuseWhenFull()
{
    if (Count() < MAX_SEQUENCE)
        return false;
    m_bSequenceFull = 1;
    AlertBox("This sequence holds twenty ideas, as many as it can.\n"
             "Copy-paste an idea (F10) to go on from it in a new sequence.");
    return true;
}

void CMutagFilterDoc::GenerateNext(bool keep)
{
    if (!m_pOrgDC) {
        AlertBox("OGN:m_pOrgDC == NULL");
        return;
    }
    if (RefuseWhenFull())
        return;
    if (!m_Spec.GoodParams(SIZE{m_pOrgDC->Width(), m_pOrgDC->Height()}))
        return;
    if (!keep) {
        m_Spec.NewSeed();
        m_Spec.AutoChooseParams(m_pOrgDC.get());
    }
    m_sequence.push_back(m_Spec);
    m_bSequenceFull = Count() >= MAX_SEQUENCE;
    m_GenMode = GEN_NEW;
    m_iPrevious = m_iCurrent;
    m_iCurrent = Count() - 1;
    RunFilterImageThread();
    if (TheApp())
        TheApp()->SetPreferredEffect(m_Spec.GetType());
}

void CMutagFilterDoc::RunFilterImageThread()
{
    TheLog().Log(2, "RunFilterImageThread for <%s>\n", GetXformName().c_str());
    CDADC* viewPicture = m_pView ? m_pView->DrawingPicture() : nullptr;
    bool started = false;
    if (!m_pOrgDC || !viewPicture) {
        AlertBox("ERROR, RFIT:\nmissing DCs, Org=%p Drw=%p", static_cast<void*>(m_pOrgDC.get()),
                 static_cast<void*>(viewPicture));
    } else if (WorkerBusy()) {
        AlertBox("ERROR, RFIT:\nalready Xforming");
        return; // the running drawing is not ours to undo
    } else if (m_iCurrent <= 0) {
        AlertBox("ERROR, RFIT:\nci=%d", m_iCurrent);
    } else if (m_GenMode != GEN_NEW &&
               ThePictureCache().ReadCachedImage(viewPicture, m_name.c_str(), m_iCurrent, m_iAALevel)) {
        // A new idea is always drawn: its seed is new, so no file can hold it.
        m_GenMode = NOGEN;
        m_pView->PictureChanged();
        UpdateTitle(m_pView->Zoom());
        return;
    } else {
        const int level = m_iAALevel;
        auto drawing = std::make_unique<CDADC>(m_pOrgDC->Width() * level, m_pOrgDC->Height() * level);
        if (!drawing->Ok()) {
            AlertBox("BFT:Could not create second thread RAM");
        } else {
            m_Spec.SetDCs(viewPicture, drawing.get(), m_pOrgDC.get());
            started = TheApp() && TheApp()->BeginFilterThread(m_pView, m_Spec, std::move(drawing));
        }
    }
    if (started) {
        UpdateTitle(m_pView->Zoom());
        return;
    }
    // Nothing draws the entry: the document goes back to what it showed, as
    // after a stop, so that no entry is left without a picture.
    DoGenerationEndedAction(GenOutcome::Stopped);
}

void CMutagFilterDoc::DoGenerationEndedAction(GenOutcome outcome)
{
    const bool errorShown = TheLog().HasPendingError();
    TheLog().ShowPendingError();
    TheLog().Log(2, "DoGenerationEndedAction (bAbort==%d,m_GenMode=%d) ", outcome != GenOutcome::Finished,
                 m_GenMode);
    if (outcome == GenOutcome::Finished) {
        CDADC* viewPicture = m_pView ? m_pView->DrawingPicture() : nullptr;
        if (m_GenMode == GEN_NEW) {
            if (viewPicture)
                m_overview->AddToThumbnails(*viewPicture, GetXformName());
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
        case GEN_NEW:
            if (Count() > 1)
                m_sequence.pop_back();
            m_bSequenceFull = 0;
            m_iCurrent = m_iPrevious;
            SetParamsForUI();
            break;
        case GEN_SHOW:
            m_iCurrent = m_iPrevious;
            SetParamsForUI();
            break;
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
    m_GenMode = NOGEN;
    if (m_pView)
        UpdateTitle(m_pView->Zoom());
}

void CMutagFilterDoc::SetParamsForUI()
{
    if (m_iCurrent >= 0 && m_iCurrent < Count())
        m_Spec = m_sequence[size_t(m_iCurrent)];
    else
        AlertBox("Cannot SPFUI, %d :: %d ", m_iCurrent, Count());
}

void CMutagFilterDoc::ShowCurrent()
{
    if (m_iCurrent > 0)
        RunFilterImageThread();
    else
        ShowOriginal();
}

void CMutagFilterDoc::ShowOriginal()
{
    CDADC* viewPicture = m_pView ? m_pView->DrawingPicture() : nullptr;
    if (!m_pOrgDC || !viewPicture) {
        AlertBox("Bad DC pointer in OOB\nDrw=%p, Org=%p", static_cast<void*>(viewPicture),
                 static_cast<void*>(m_pOrgDC.get()));
        return;
    }
    if (WorkerBusy())
        return;
    if (viewPicture->ImageBytes() == m_pOrgDC->ImageBytes())
        std::memcpy(viewPicture->Bits(), m_pOrgDC->Bits(), m_pOrgDC->ImageBytes());
    m_iCurrent = 0;
    m_GenMode = NOGEN;
    m_pView->PictureChanged();
    UpdateTitle(m_pView->Zoom());
}

void CMutagFilterDoc::OnEffectSettings()
{
    if (!CanEditSettings())
        return;
    if (m_iCurrent == 0 && Count() >= 2)
        m_Spec = m_sequence.back();
    if (m_Spec.OpenChooseParams())
        GenerateNext(false);
}

// ---- Commands ----------------------------------------------------------------------

void CMutagFilterDoc::OnChooseEffect()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    if (ChooseEffect())
        GenerateNext(false);
}

void CMutagFilterDoc::OnWizardChooses()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    m_Spec.WizardChooses(m_usage.get(), false);
    GenerateNext(false);
}

void CMutagFilterDoc::OnVignette()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    m_Spec.WizardChooses(m_usage.get(), true);
    GenerateNext(false);
}

void CMutagFilterDoc::OnVariations()
{
    if (!CanAddIdea() || RefuseWhenFull())
        return;
    if (!ShowsIdea()) {
        AlertBox("Select an ObjectXform");
        return;
    }
    m_Spec.SetAllWizardFlags(0);
    GenerateNext(false);
}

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
    if (dlg.m_iLevel < 1 || dlg.m_iLevel > 4) {
        AlertBox("Bad AA level:%d", dlg.m_iLevel);
        m_iAALevel = 1;
        return;
    }
    m_iAALevel = dlg.m_iLevel;
    if (dlg.m_bApplyNow && ShowsIdea()) {
        m_GenMode = GEN_QUALITY;
        RunFilterImageThread();
    }
}

void CMutagFilterDoc::OnMix()
{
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
    request.original = m_pOrgDC.get();
    request.reduceFactor = m_pOrgDC->GetReduceFactor();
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
    dlg.m_csBytes = QString::fromStdString(FormatText("%dKbytes", int(int64_t(w) * h * 3 / 1024)));
    dlg.m_csOriginal = QString::fromStdString(m_name);
    std::string saved;
    if (m_iCurrent < 0 || m_iCurrent >= MAX_SEQUENCE || m_saved[size_t(m_iCurrent)].GetSavedName(saved) == 0)
        saved = "(unsaved)";
    dlg.m_csSavedAs = QString::fromStdString(saved);
    dlg.m_csSequence = m_iCurrent == 0 ? QStringLiteral("This is the original image")
                                       : QString::fromStdString(FormatText("Image #%d in the sequence", m_iCurrent));
    dlg.exec();
}

bool CMutagFilterDoc::OnFileSave()
{
    if (!m_pView || WorkerBusy())
        return false;
    const std::optional<std::string> path = m_pView->OnFileSave();
    if (!path)
        return false;
    const std::string file = std::filesystem::path(*path).filename().string();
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

bool CMutagFilterDoc::SaveModified()
{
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
