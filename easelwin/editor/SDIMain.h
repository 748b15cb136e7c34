// The editor's main window: menus, tool bar, tool-page notebook, colour
// panel, status bar and the picture view, around the one picture document
// and the editing state that the other units share through EaselwinForm.
#pragma once

#include "Fileandregistry.h"
#include "Fileformats.h"
#include "PictureDocument.h"
#include "Strokeengine.h"
#include "Registry.h"
#include "ToolPage.h"
#include "Undoring.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TImageView;
class TRuler;

class TEaselwinForm : public QMainWindow, public TStrokeEngine, public TUndoRing, public TPictureFiles {
    Q_OBJECT
public:
    struct WarpPoint {
        int32_t x = 0, y = 0;
    };
    // What the new-picture dialog hands back.
    struct NewImageSpec {
        int Width = 400;
        int Height = 400;
        int BackgroundIndex = 0; // 0 white, 1 black, 2 foreground, 3 background colour
    };

    // The picture file layer: reads a file into a picture, writes a picture
    // to a file. Both report failure by their result with the text to show.
    using PictureReader = std::function<bool(const QString& fileName, dib::Dib& picture, QString& error)>;
    using PictureWriter = std::function<bool(const QString& fileName, const dib::Dib& picture, QString& error)>;

    explicit TEaselwinForm(QWidget* owner = nullptr);
    ~TEaselwinForm() override;

    // --- start-up and closing ---
    void FormCreate();
    void FormActivate();
    void FormClose();
    void LoadSettings();
    void SaveSettings();
    // The persisted settings as the form holds them now, and back.
    EditorSettings CurrentSettings();
    void UseSettings(const EditorSettings& s);
    void ApplyFormatOptions();
    void StoreFormatOptions();
    // The channel and restriction dialogs into Channels and Restrict.
    void ReadChannelSettings();

    // --- the document ---
    bool OpenImageFile(const QString& fileName);
    // Opens a picture that the file layer has already decoded.
    bool OpenDecodedPicture(dib::Dib&& picture);
    bool NewImageDocument(const QString& fileName);
    bool SaveImageFile(const QString& fileName, bool saveAs);
    bool ResizeDocument(int width, int height);
    void RefreshView();

    // --- commands ---
    void OpenClick();
    // Opens a named file as File / Open does after its dialog.
    bool OpenNamedFile(const QString& name);
    // Before the picture is replaced or the program closes: true when there
    // are no unsaved changes, or the person saved or discarded them.
    bool MayLeavePicture();
    void SaveClick(bool saveAs);
    void NewClick();
    void RevertClick();
    void ChooseFont();
    void CopyImageToClipboard();
    void EmptyClipboard();
    void ClearImage();
    void InvertMaskClick();
    void InvertContourClick();
    void ResetAllSettings();
    void MaskFromTile();
    // Applies the active page (AppContureClick's `how`) to the whole picture
    // through the mask `fill` writes.
    void ApplyThroughWholeMask(int how, const std::function<void()>& fill);
    void MaskFromPicture();
    // "Toggle toolbar left/right": the tool panel changes sides.
    void ToggleToolbarSide();
    void ShowShapeName(QMenu* menu);
    void CheckPopupItem(QMenu* shapeMenu);
    int ShapeKind(bool mixed) const;
    // The file dialogs; the tests answer them through these.
    QString RunOpenDialog();
    QString RunSaveDialog();
    // A pane beside a file dialog's list that shows the picture of the file
    // under the cursor.
    void AddFilePreview(QFileDialog& dialog);

    // --- the undo ring ---
    void PushUndo();
    // PushUndo for a pass that writes the whole work copy before reading it:
    // the old picture's pixels when the ring took the work copy's block.
    const uint8_t* PushUndoTakingWork();
    // The undo step and commit around a whole-picture pass that writes only
    // the display and reads the old picture only through WorkBits: the ring
    // keeps the work copy's block, the pass reads the old picture there, and
    // the display becomes the work copy after (a stop's rows included).
    void RunDisplayPass(const std::function<void()>& pass);
    void Undo();
    void ClearUndo();
    void InitUndo();
    // A stroke starts: takes a snapshot every StrokesPerSnapshot strokes.
    void CountStrokeForUndo();
    // Takes the preferences' undo choices without emptying the ring.
    void ApplyUndoPreferences();
    // The Undo command is enabled while the ring holds a snapshot.
    void ShowUndoState();

    // --- progress, status bar and view ---
    // Hides PainterState::Progress, which the constructor points here.
    bool Progress(int done, int total);
    static int StrToIntDef(const QString& text, int def);
    static double StrToFloatDef(const QString& text, double def);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    void StartPan(int x, int y, int X, int Y);
    void PanView(int x, int y);
    void EndPan(Qt::MouseButton button, int X, int Y);
    void PickColour(const dib::Dib& image, int x, int y);
    // Sets a colour record from a TColor (0x00BBGGRR).
    static void SetColour(ColorSpec& spec, uint32_t colour);
    void ShowColourShapes();

    // --- components ---
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[6] = {};
    QWidget* PanelPaint = nullptr;
    TImageView* Paint1 = nullptr;
    TRuler* RulerBoxH = nullptr;
    TRuler* RulerBoxV = nullptr;
    QWidget* PanelTool = nullptr;
    QWidget* PanelTU = nullptr;
    QTabWidget* NoteTool = nullptr;
    QWidget* PanelTD = nullptr;
    QFrame* ColorForg = nullptr;
    QFrame* ColorBack = nullptr;
    QFrame* ColorPass = nullptr;
    QPushButton* ReverseFB = nullptr;
    QPushButton* AppImage = nullptr;
    QPushButton* AppConture = nullptr;
    QPushButton* AppMask = nullptr;
    QPushButton* GradientSF = nullptr;
    QToolButton* action_btn = nullptr;
    QMenu* PMenu11 = nullptr;
    QMenu* PMenu12 = nullptr;
    QMenu* PMenu13 = nullptr;
    QMenu* PMenu14 = nullptr;
    QMenu* PMenu17 = nullptr;
    QAction* CenterItem = nullptr;
    QAction* ScrollItem = nullptr;
    QAction* HRulerItem = nullptr;
    QAction* VRulerItem = nullptr;
    QAction* VTbarItem = nullptr;
    QAction* UndoItem = nullptr;
    // The notebook's pages, in the order of the page table (PageTable.h).
    std::vector<std::unique_ptr<TToolPage>> Pages;
    // The page whose action kind is `kind`; null when none is.
    TToolPage* PageOfKind(int32_t kind) const;
    // True when a menu item or button with this Tag has a command: a row of
    // the command table or of the dialog table.
    static bool CommandExists(int tag);
    // The dialog forms of the run, in the order of the dialog table
    // (DialogTable.h); made with the form and owned by it.
    std::vector<QDialog*> Dialogs;
    // The run's dialog of class D; null when the table has none.
    template <class D>
    D* Dialog() const
    {
        for (QDialog* d : Dialogs)
            if (auto* found = qobject_cast<D*>(d))
                return found;
        return nullptr;
    }

    // --- mouse on the picture ---
    // Pen width of the rubber-band previews.
    int32_t RubberWidth = 1;
    // The shape item checked in the Draw page's shape menu.
    int32_t CheckedShapeItem() const;

    // --- shared state ---
    QString TitleBase;
    QString FileName;
    WarpPoint WarpPoints[7];
    double ZoomPercent = 100.0;
    int32_t CompositeType = 5;
    bool Activated = false;
    bool QuadShown = false;
    bool PictureLoaded = false;
    NewImageSpec NewImage;
    PictureReader ImageReader;
    PictureWriter ImageWriter;
    registry::Key Settings;
    // The picture has a file of its own (opened, or saved under a name).
    bool FileNamed = false;
    // The file named on the command line, opened by the one-time initialisation.
    QString StartFile;
    QFont CanvasFont;
    file_formats FileFormats;
    DirectorySettings Directories = DefaultDirectories();
    FontSpec TextFont;
    // The save dialog shows the picture of the file under the cursor.
    bool SavePreview = true;

public slots:
    void SettingsClick();
    void ExitItemClick();
    void ImgCtrlZoomInClick();
    void ImgCtrlZoomOutClick();
    void ImgCtrlResetClick();
    void ImgCtrlRePanClick();
    void ReverseFBClick();
    void NoteToolPageChanged(int index);
    void P11Click();
    void P12Click();
    void P13Click();
    void P14Click();
    void P170Click();
    void P171Click();
    void action_btnClick();
    void ColorForgMouseDown();
    void ColorBackMouseDown();
    void Paint1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void Paint1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void Paint1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void AppImageClick();
    // "Contour" (Tag 16) and "Mask" (Tag 17): the sender's Tag says which.
    void AppContureClick(int tag);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The file named at start, once the window is on the screen; a blank
    // picture when there is none or it cannot be read.
    void OpenStartFile(int waited = 0);
    void OpenBlankPicture();
    bool BuildDocument(const QString& fileName, bool isNew, dib::Dib* decoded);
    bool AfterLayDocument();
    void ShowWrongFormat();
    void ShowSize();
    void BuildMenus();
    void BuildToolPanel();
    void BuildStatusBar();
    void ShowFileCaption();
    // "Image" and "Mask" act only on pages that have a whole-picture pass
    // and a painter; elsewhere they are disabled.
    void ShowPageActions(const TToolPage* page);
    // Save as: the name from the save dialog; false when cancelled or failed.
    bool SaveUnderChosenName();
    bool ReadPictureFile(const QString& name, dib::Dib& picture, QString& error);
    bool WritePictureFile(const QString& name, const dib::Dib& picture, QString& error);
    QToolButton* ToolButton(const char* name, const QString& hint, int tag);
    QAction* MenuItem(QMenu* menu, const char* name, const QString& text, int tag, const QKeySequence& key = {});
    void ColorShapeClicked(QFrame* shape, ColorSpec& spec);

    // Hands a pending progress text to the status panel.
    void ShowProgressText();

    // Progress of the current long operation.
    QString savedStatus_;
    // The picture being read was stopped with Escape.
    bool readStopped_ = false;
    std::chrono::steady_clock::time_point startTime_{};
    // When events were last let in, and the figures the status panel shows.
    std::chrono::steady_clock::time_point lastPoll_{};
    int shownPercent_ = -1;
    long shownSeconds_ = -1;
    // The progress text not yet handed to the status panel (PanelText(0)
    // reads it); ShowProgressText hands it over.
    QString progressText_;
    bool progressTextPending_ = false;
    // Pan: the picture point and the screen point of the press.
    int panX_ = 0, panY_ = 0, panScrX_ = 0, panScrY_ = 0;
    int previousActionKind_ = 8;
};

// The one main form of the run.
extern TEaselwinForm* EaselwinForm;
