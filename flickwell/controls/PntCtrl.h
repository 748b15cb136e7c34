// CPntCtrl: the component set's bitmap editing canvas. It shows one picture
// zoomed and scrolled inside a margin, paints on it with the tool of the
// current mode, keeps a bounded list of snapshots for undo and redo, and
// tells its owner about changes through signals (image changed, zoom
// changed, colour sampled, mode changed). Window thread only.
#pragma once

#include "DibSection.h"
#include "PackedDib.h"
#include "PntFont.h"
#include "PntTextFmtBar.h"
#include "PntTracker.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <list>
#include <memory>
#include <optional>
#include <random>

class QPrinter;

namespace controls {

// Tool modes.
enum PaintMode {
    kModeNone = 0,
    kModeSelect = 1,
    kModeDrag = 2,
    kModeMagnify = 3,
    kModeFill = 4,
    kModePen = 5,
    kModeEraser = 6,
    kModeSampler = 7,
    kModeLine = 8,
    kModeText = 9,
    kModeAirBrush = 10,
    kModeRectangle = 11,
    kModeRoundRect = 12,
    kModeEllipse = 13,
    kModeFilledRectangle = 14,
    kModeFilledRoundRect = 15,
    kModeFilledEllipse = 16,
};

// The 16 standard colours shared with the paint tool bar's pickers.
struct StandardColour {
    COLORREF colour;
    const char* name;
};
extern const StandardColour kStandardColours[16];


class CPntCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPntCtrl(QWidget* parent = nullptr);
    ~CPntCtrl() override;

    CDIBSection& Picture() { return picture_; }
    const CDIBSection& Picture() const { return picture_; }

    // ---- View.
    void SetZoomPercent(int percent);
    void SetZoom(double zoom);
    int GetZoomPercent() const;
    double Zoom() const { return zoom_; }
    // The next step of 10, 50, 100, 200 ... 600 percent up or down from
    // `percent` (the current zoom when negative); −1 when there is none.
    int NextZoomStep(int percent, bool up) const;
    bool SizeToFit();
    void SetCentred(bool centred);
    void SetOrigin(int x, int y);
    void SetGridParams(bool grid, int minimumPercent);
    QPoint ImageToClient(const QPoint& p) const;
    QPoint ClientToImage(const QPoint& p) const;
    QRect ImageToClient(const QRect& r) const;
    QSize GetViewExtent() const;
    void RecalcLayout();
    bool GridShown() const;

    // ---- Tools.
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    static QString GetModeHelpText(int mode);
    // In the text mode the text is rendered again in the new colour.
    void SetForeColour(COLORREF colour);
    COLORREF GetForeColour() const { return fore_; }
    void SetFillColour(COLORREF colour) { fill_ = colour; }
    COLORREF GetFillColour() const { return fill_; }
    void SetLineWidth(int width) { lineWidth_ = std::max(1, width); }
    int GetLineWidth() const { return lineWidth_; }
    void SetEraserWidth(int width) { eraserWidth_ = std::max(1, width); }
    int GetEraserWidth() const { return eraserWidth_; }
    bool ApplyTool(int x1, int y1, int x2, int y2);
    // Sprays one tick of dots around the point.
    void Spray(const QPoint& at, int radius);
    // Escape: cancels the stroke in progress, or undoes.
    void CancelStroke();

    // ---- Undo.
    bool PushUndo();
    bool Undo();
    bool Redo();
    // The Undo and Redo commands: in the text mode the text bar's fields
    // are cleared as well.
    bool OnEditUndo();
    bool OnEditRedo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndo();
    size_t UndoCount() const { return undo_.size(); }
    bool SaveBeforeStroke();
    bool RestoreBeforeStroke(bool drop);
    void SetModified(bool modified);
    bool IsModified() const { return modified_; }

    // ---- Transparency and masks.
    void EnableTransparency(bool on);
    bool TransparencyEnabled() const { return transparentOn_; }
    void SetTransparentColour(COLORREF colour);
    COLORREF GetTransparentColour() const { return transparent_; }
    // A 1-bit picture with 1 where the transparency colour is (all 0 with
    // transparency off).
    bool GetMaskDib(CDib& mask) const;
    // The icon rule: transparent pixels take the standard colour the opaque
    // ones use least, which becomes the transparency colour.
    bool SetMaskDib(const CDib& mask);

    // ---- Picture in and out.
    bool SetImageFromDib(const CDib* dib);
    // A picture at the image's own depth.
    bool SetImageBitmap(const QImage& image);
    bool GetImageDib(CDib& dib) const;
    bool CreateImage(int width, int height, int planes, int bitsPerPixel);
    bool LoadFile(const QString& path, QString* error = nullptr);
    bool SaveFile(const QString& path);
    // The picture in a new size and depth, from `origin` (cropping).
    bool ResizeImage(int width, int height, int bitsPerPixel, const QPoint& origin = QPoint());

    // ---- Selection and clipboard.
    void ResetSelection();
    QRect GetSelectionRect() const { return selection_; }
    void SetSelectionRect(const QRect& rect, bool rerender);
    void ShowSelection(bool show);
    bool SelectionShown() const { return selectionShown_; }
    bool LiftSelection(const QRect& rect);
    bool DrawFloating(const QRect& rect);
    bool OnEditCopy();
    bool OnEditCut();
    bool OnEditPaste();
    bool Clear(const QRect* rect, bool undoable);
    bool ClearAll();
    bool CanPaste() const;
    bool IsFloating() const { return floatingActive_; }

    // Asks for the size and depth of a new picture (−1: the defaults).
    bool NewImage(int width = -1, int height = -1, int bitsPerPixel = -1);
    // Asks for the new size and depth, or cropping to the selection.
    bool Resize();

    // ---- Text tool.
    void SetText(const QString& text);
    const QString& GetText() const { return text_; }
    void SetTextFormat(unsigned format);
    unsigned GetTextFormat() const { return textFormat_; }
    void SetTextFont(const LogFont& font);
    const LogFont& GetTextFont() const { return textFont_; }
    // The text tool's format bar (made on first use).
    CPntTextFmtBar& TextBar();
    bool HasTextBar() const { return textBar_ != nullptr; }

    // ---- Printing: the picture on one page, as the control shows it.
    bool Print();
    bool PrintTo(QPrinter& printer);

    // The largest side a picture may be given here.
    static constexpr int kMaxSide = 4096;

signals:
    void ImageChanged();
    void MagChanged();
    void ColourSampled(COLORREF colour);
    void ModeChanged(int mode);

protected:
    // Asks whether a clipboard picture larger than the selection is cropped
    // to it: Yes, No or Cancel.
    virtual QMessageBox::StandardButton AskCropPaste();
    // Runs one of the control's dialogs; its result code.
    virtual int RunDialog(QDialog& dialog);
    // The print dialog; false unless the user chose to print.
    virtual bool RunPrintDialog(QPrinter& printer);
    COLORREF BackgroundColour() const;
    void OnSelectionMoved(const QRect& rect);
    // A press in the select or text mode at a window point.
    void BeginTracking(const QPoint& windowPoint, bool ctrlHeld);
    // The end of a tracking: completed by the release, or abandoned.
    void FinishTracking(bool completed);
    void BeginSelectionDrag(bool copy);
    void EndSelectionDrag(const QRect& target);
    void BeginTextTracking();
    bool FinishTextTracking(bool completed, const QRect& result);
    void RenderText(const QString& text);
    bool DrawTextAt(const QRect& rect);
    void UpdateCursor(const QPoint& windowPoint);
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void DrawImage(QPainter& p);
    void DrawGrid(QPainter& p);
public:
    // Not modified, no undo steps, the selection reset, laid out again.
    void ResetImageState();

protected:
    void SetStatusText(const QString& text);
    QPoint EventPoint(const QPoint& viewportPos) const;
    void ZoomStep(bool up);

    CDIBSection picture_;
    std::list<std::unique_ptr<CDIBSection>> undo_;
    std::list<std::unique_ptr<CDIBSection>>::iterator undoPos_;
    bool undoPosSet_ = false;
    std::unique_ptr<CDIBSection> beforeStroke_;
    int mode_ = kModeNone;
    int prevMode_ = kModeNone;
    COLORREF fore_ = 0;
    COLORREF fill_ = 0;
    COLORREF transparent_ = kNoColour;
    int eraserWidth_ = 4;
    int lineWidth_ = 1;
    bool transparentOn_ = false;
    QPoint origin_;
    QPoint offset_{5, 5};
    QSize margin_{5, 5};
    int undoDepth_ = 5;
    QPoint strokeStart_, lastPoint_;
    bool cancelled_ = false;
    bool buttonDown_ = false;
    bool grid_ = true;
    int gridMinimum_ = 600;
    bool gridWholeSteps_ = true;
    bool centred_ = false;
    double zoom_ = 1.0;
    bool modified_ = false;
    bool inLayout_ = false;
    QBasicTimer airTimer_;
    int airRadiusFactor_ = 4;
    int airDots_ = 10;
    std::minstd_rand random_;

    QRect selection_;
    bool selectionShown_ = false;
    bool savedSelectionShown_ = false;
    CDIBSection floating_;
    QRect lifted_;
    bool floatingActive_ = false;
    bool cutSource_ = false;
    // The tracker of the press in progress, and what it does.
    std::optional<CPntTracker> tracker_;
    enum class TrackKind { Select, Move, Text } trackKind_ = TrackKind::Select;
    int dragOldMode_ = kModeSelect;

    QString text_;
    unsigned textFormat_ = DT_WORDBREAK | DT_NOPREFIX;
    LogFont textFont_;
    // Owned by the control, parented to its window so that it stays in front.
    QPointer<CPntTextFmtBar> textBar_;
};

} // namespace controls
