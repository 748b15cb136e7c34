// The Ctrl page: seven tools that choose what a drag on the picture does
// (mark a selection with the brush, draw a marquee, drag a copy, resize or
// turn it, paste at the click), and the buttons that act at once on the
// selection (clear, cut, copy, crop, pastes) and on the whole picture
// (flip, mirror, resize, rotate, canvas, negative, grey scale, tile).
// Pastes and copies go through the system clipboard or the copy buffer.
#pragma once

#include "Imagemover.h"
#include "ToolPage.h"

#include <QImage>
#include <array>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace dib {
class Dib;
}

class TCtrlPage : public TToolPage {
public:
    explicit TCtrlPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    // The selection mask shows inverted over the picture while the page is
    // open (the work copy is untouched); leaving the page takes it away.
    void Enter() override;
    void Leave() override;
    bool Strokes() const override { return Mover.MoverTool == TImageMover::Marker; }
    bool HasImagePass() const override { return false; }
    bool Prepare() override;
    void StrokeEnded() override;
    void MouseDown(int x, int y, int X, int Y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    void PictureChanged() override;

    // The tool buttons (Tag 1..7).
    void MovMarkClick(int tool);
    // The drag settings from the channel and restriction dialogs.
    void PrepareMover();

    void MovClearOutClick();
    void MovCutClick(bool cut);
    void MovCopyClick();
    void MovCropClick();
    void MovPasteIntoClick(bool bct);
    void MovPasteNewClick();
    void MovFlipClick();
    void MovMirrClick();
    void MovResampClick();
    void MovImgRotoClick();
    void MovCanvasClick();
    void MovNegaClick();
    void MovGrayClick();
    void MoveTileClick();

    // Takes the marquee and its rubber band off the view.
    void DeSelect();

    std::array<QToolButton*, 7> ToolButtons{}; // Mov_btn1 .. Mov_btn7
    QCheckBox* Mov_chk1 = nullptr;             // "Copy to clipboard"
    QSpinBox* Mov_ed1 = nullptr;               // "BC Tolerance"

    TImageMover Mover;

private:
    // The clipboard's picture as a 24-bit bitmap; false (with the person
    // told why, when it is too large) when there is none to paste.
    bool ClipboardPicture(dib::Dib& out);
    void SyncSettings();
    void Tell(const QString& caption, const std::string& message);
    int anchorX_ = 0, anchorY_ = 0;
};

// A 24-bit bitmap for the clipboard and back.
QImage BitmapToImage(const dib::Dib& bitmap);
bool ImageToBitmap(const QImage& image, dib::Dib& out);
