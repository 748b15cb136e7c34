/*
 * Turns mouse drags on the picture and clicks on the page's buttons into calls on one TImageMover,
 * and carries pictures between it and the system clipboard. SyncSettings copies the page's
 * controls into Mover before actions that depend on them; PrepareMover does the same and also sets
 * the form up for inverted marking. Marquee, paste and selection drags run MouseDown, MouseMove,
 * MouseUp, while the Marker tool goes through Prepare and StrokeEnded. The marquee's state lives
 * in three places that must change together: the view's Tag, its rubber band and
 * Mover.MarqueeFlag. Whole-picture actions that need values run a modal dialog first.
 */
#include "CtrlPage.h"

#include "EnlargeForm1.h"
#include "GrayScaleForm1.h"
#include "ImageView.h"
#include "ResizeForm1.h"
#include "RotateForm1.h"
#include "SDIMain.h"
#include "TileForm1.h"
#include "WngForm1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

QImage BitmapToImage(const dib::Dib& bitmap)
{
    // Other depths and empty bitmaps give a null image, which MovCopyClick tests before it touches
    // the clipboard.
    if (bitmap.Bits() != 24 || bitmap.Empty())
        return {};
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* src = bitmap.ViewRow(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The bitmap stores blue, green, red, so the bytes 10, 20, 30 become qRgb(30, 20, 10).
        for (int x = 0; x < bitmap.Width(); ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

// Works on an opaque copy of the image, so the source may have any format or alpha; false means a
// null image or a buffer that could not be made.
bool ImageToBitmap(const QImage& image, dib::Dib& out)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return false;
    // Transparent parts of a copied picture come out as they look on white.
    QImage rgb(image.size(), QImage::Format_RGB32);
    if (rgb.isNull())
        return false;
    rgb.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read through constScanLine.
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    if (!out.Create(rgb.width(), rgb.height(), 24))
        return false;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* dst = out.ViewRow(y);
        for (int x = 0; x < rgb.width(); ++x, dst += 3) {
            // Blue goes first, the reverse of the order in BitmapToImage's qRgb call, so a round
            // trip keeps the colours.
            dst[0] = uint8_t(qBlue(src[x]));
            dst[1] = uint8_t(qGreen(src[x]));
            dst[2] = uint8_t(qRed(src[x]));
        }
    }
    return true;
}

namespace {

struct ToolRow {
    const char* name;
    const char* caption;
};
// Position matters: entry i becomes tool number i + 1, the number MovMarkClick receives and
// ToolButtons is indexed from.
constexpr ToolRow kTools[7] = {{"Mov_btn1", "Marker"}, {"Mov_btn2", "Marquee"},  {"Mov_btn3", "Clone"},
                               {"Mov_btn4", "Resize"}, {"Mov_btn5", "Rotate"},   {"Mov_btn6", "Paste"},
                               {"Mov_btn7", "Paste BCT"}};

struct ActionRow {
    const char* name;
    const char* caption;
    // A plain function pointer, so a row's lambda can capture nothing and gets the page as its
    // argument.
    void (*click)(TCtrlPage& page);
};
// The rows fill the group two to a line in this order, whatever the numbers in their names.
const ActionRow kSelectionActions[] = {
    {"Mov_btn8", "Clear", [](TCtrlPage& p) { p.MovCutClick(false); }},
    {"Mov_btn9", "Clear out", [](TCtrlPage& p) { p.MovClearOutClick(); }},
    {"Mov_btn12", "Cut", [](TCtrlPage& p) { p.MovCutClick(true); }},
    {"Mov_btn10", "Copy", [](TCtrlPage& p) { p.MovCopyClick(); }},
    {"Mov_btn11", "Crop", [](TCtrlPage& p) { p.MovCropClick(); }},
    {"Mov_btn13", "Paste into", [](TCtrlPage& p) { p.MovPasteIntoClick(false); }},
    {"Mov_btn15", "Paste into BCT", [](TCtrlPage& p) { p.MovPasteIntoClick(true); }},
    {"Mov_btn14", "Paste new", [](TCtrlPage& p) { p.MovPasteNewClick(); }},
};
const ActionRow kPictureActions[] = {
    {"Mov_btn16", "Flip", [](TCtrlPage& p) { p.MovFlipClick(); }},
    {"Mov_btn17", "Mirror", [](TCtrlPage& p) { p.MovMirrClick(); }},
    {"Mov_btn18", "Resize", [](TCtrlPage& p) { p.MovResampClick(); }},
    {"Mov_btn19", "Rotate", [](TCtrlPage& p) { p.MovImgRotoClick(); }},
    {"Mov_btn20", "Canvas", [](TCtrlPage& p) { p.MovCanvasClick(); }},
    {"Mov_btn21", "Negativ", [](TCtrlPage& p) { p.MovNegaClick(); }},
    {"Mov_btn22", "Grayscale", [](TCtrlPage& p) { p.MovGrayClick(); }},
    {"Mov_btn23", "Tile", [](TCtrlPage& p) { p.MoveTileClick(); }},
};

// The Tag of the Clear, Cut and Paste-into buttons says which of the two it is.
int ActionTag(const char* name)
{
    // The wrapper makes == compare the characters; two const char pointers would compare
    // addresses.
    const QLatin1String n(name);
    return n == QLatin1String("Mov_btn12") || n == QLatin1String("Mov_btn15") ? 1 : 0;
}

// N is deduced from the array, so a row added to a table gets its button with no count to update.
template <size_t N>
QGroupBox* ActionGroup(QWidget* page, TCtrlPage& ctrl, const char* title, const ActionRow (&rows)[N])
{
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    for (size_t i = 0; i < N; ++i) {
        auto* b = new QPushButton(rows[i].caption, box);
        b->setObjectName(rows[i].name);
        b->setProperty("Tag", ActionTag(rows[i].name));
        grid->addWidget(b, int(i / 2), int(i % 2));
        auto click = rows[i].click;
        // The pointer is copied but the page is held by reference, so the page must live as long
        // as its buttons can be clicked.
        QObject::connect(b, &QPushButton::clicked, [&ctrl, click] { click(ctrl); });
    }
    return box;
}

} // namespace

TCtrlPage::TCtrlPage(TEaselwinForm& form) : TToolPage(form), Mover(form)
{
    Mover.OnResizeDocument = [&form](int w, int h) { return form.ResizeDocument(w, h); };
    // The form's hook is looked up at each call, because it is filled in only when the shadow
    // dialog is made. The image argument is not used: the hook works on the form's own display
    // image.
    Mover.OnCompositeShadow = [&form](IplImage*) {
        if (form.OnCompositeShadow)
            form.OnCompositeShadow();
    };
}

void TCtrlPage::Build(QWidget* page)
{
    auto* tools = new QGroupBox("Mouse action", page);
    tools->setObjectName("MovPan1");
    // This Tag holds the current tool number; MovMarkClick finds the box as the buttons' parent
    // and updates it.
    tools->setProperty("Tag", 1);
    auto* grid = new QGridLayout(tools);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    // A button group is exclusive by default, which keeps one tool checked at a time.
    auto* group = new QButtonGroup(tools);
    for (int i = 0; i < 7; ++i) {
        auto* b = new QToolButton(tools);
        b->setObjectName(kTools[i].name);
        b->setText(kTools[i].caption);
        b->setCheckable(true);
        b->setProperty("Tag", i + 1);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b, i + 1);
        grid->addWidget(b, i / 2, i % 2);
        ToolButtons[size_t(i)] = b;
        // Listening to clicked rather than toggled keeps the setChecked call in MovMarkClick from
        // calling it again.
        QObject::connect(b, &QToolButton::clicked, [this, i] { MovMarkClick(i + 1); });
    }
    ToolButtons[0]->setChecked(true);
    Mov_chk1 = new QCheckBox("Copy to clipboard", tools);
    Mov_chk1->setObjectName("Mov_chk1");
    Mov_chk1->setChecked(true);
    grid->addWidget(Mov_chk1, 4, 0, 1, 2);
    Mov_ed1 = new QSpinBox(tools);
    Mov_ed1->setObjectName("Mov_ed1");
    Mov_ed1->setRange(0, 255);
    Mov_ed1->setValue(0);
    auto* tolerance = new QFormLayout;
    tolerance->addRow("BC Tolerance", Mov_ed1);
    grid->addLayout(tolerance, 5, 0, 1, 2);
    page->layout()->addWidget(tools);
    page->layout()->addWidget(ActionGroup(page, *this, "Selection", kSelectionActions));
    page->layout()->addWidget(ActionGroup(page, *this, "Picture", kPictureActions));
    // The stretch takes the spare height so the groups stay together at the top; only a box layout
    // offers it.
    if (auto* v = qobject_cast<QVBoxLayout*>(page->layout()))
        v->addStretch(1);
}

// Reads the controls directly, so Build must have run. Mover sees a changed check box or tolerance
// only after the next call.
void TCtrlPage::SyncSettings()
{
    // The view's Tag decides whether a marquee stands, so clearing Mover.MarqueeFlag alone would
    // be undone here.
    Mover.MarqueeFlag = Form.Paint1->property("Tag").toInt() == 1;
    Mover.UseClipboard = Mov_chk1->isChecked();
    Mover.BcTolerance = Mov_ed1->value();
    Mover.CompositeType = Form.CompositeType;
}

void TCtrlPage::Enter()
{
    if (Mover.MoverTool == TImageMover::Marker)
        Form.Paint1->PopupMenu = Form.PMenu12;
    if (!Form.HasDocument())
        return;
    // The two buffers have different strides, so each row's start is computed separately for the
    // 3-byte display and the 1-byte mask.
    for (int32_t row = 0; row < Form.ImageHeight; ++row) {
        uint8_t* d = Form.DisplayBits + size_t(row) * size_t(Form.RowStride24);
        const uint8_t* l = Form.LevelBits + size_t(row) * size_t(Form.RowStride8);
        for (int32_t x = 0; x < Form.ImageWidth; ++x, d += 3) {
            // A mask value of 0 leaves the pixel alone and 255 inverts it: 200 becomes 55. A
            // second pass with the same mask would take the marking away again.
            d[0] ^= l[x];
            d[1] ^= l[x];
            d[2] ^= l[x];
        }
    }
    Form.RefreshView();
}

void TCtrlPage::Leave()
{
    // The selection state and rubber band are dropped even without a picture; only the display
    // work below needs one.
    Mover.Reset();
    Mover.MarqueeFlag = false;
    Form.Paint1->ClearRubberBand();
    if (!Form.HasDocument())
        return;
    Form.RestoreImage();
    Form.RefreshView();
}

void TCtrlPage::DeSelect()
{
    // Tag and flag are cleared together, since SyncSettings derives the flag from the Tag.
    Form.Paint1->setProperty("Tag", 0);
    Mover.MarqueeFlag = false;
    Form.Paint1->ClearRubberBand();
}

// Takes tool numbers 1 to 7. The brush's popup menu is attached for the Marker only; the other
// tools take it off.
void TCtrlPage::MovMarkClick(int tool)
{
    Mover.MoverTool = tool;
    if (QWidget* pan = ToolButtons[0]->parentWidget())
        pan->setProperty("Tag", tool);
    // The check keeps a number outside 1 to 7 from indexing past the button array.
    if (tool >= 1 && tool <= 7)
        ToolButtons[size_t(tool - 1)]->setChecked(true);
    switch (tool) {
    case TImageMover::Marker:
        DeSelect();
        Form.Paint1->PopupMenu = Form.PMenu12;
        break;
    case TImageMover::Marquee:
        Form.Paint1->PopupMenu = nullptr;
        Form.Paint1->setProperty("Tag", 0);
        Mover.MarqueeFlag = false;
        break;
    // This tool starts with empty level and mask buffers, then shares the rest of the Paste case.
    case TImageMover::PasteBctTool:
        if (Form.HasDocument()) {
            iplSet(Form.LevelImage.get(), 0);
            iplSet(Form.MaskImage.get(), 0);
        }
        [[fallthrough]];
    case TImageMover::Paste:
        Form.Paint1->PopupMenu = nullptr;
        DeSelect();
        break;
    default:
        // Clone, Resize and Rotate work on the selection as it is.
        Form.Paint1->PopupMenu = nullptr;
        // Returning here skips the restore below, so the selection's marking stays on view for
        // these tools.
        return;
    }
    if (Form.HasDocument()) {
        Form.RestoreImage();
        Form.RefreshView();
    }
}

void TCtrlPage::PrepareMover()
{
    Form.ReadChannelSettings();
    Form.ClearMasks = false;
    // White combined by XOR flips all the bits of a channel, so 200 shows as 55. These values are
    // set after the channel settings are read, so they hold whatever the dialogs chose.
    TEaselwinForm::SetColour(Form.PaintColor, 0xFFFFFF);
    Form.PaintColor.Factor = 1.0f;
    Form.DrawMode = 1; // XOR: the marked pixels show inverted
    Form.DrawComplement = false;
    Form.DrawModeParam = 0;
    SyncSettings();
}

bool TCtrlPage::Prepare()
{
    // A marker drag: a new selection drawn with the brush.
    PrepareMover();
    if (!Form.HasDocument())
        return false;
    // The old marquee, selection and masks all go before the stroke starts, so the new selection
    // does not add to the old one.
    DeSelect();
    Mover.SetSelectionEmpty();
    iplSet(Form.LevelImage.get(), 0);
    iplSet(Form.MaskImage.get(), 0);
    Form.RestoreImage();
    Form.Painter = PixelPainter::Of<&TStrokeEngine::DrawPainterSingle>(&Form);
    // The marker draws with the shape menu's shape; text marks nothing.
    const int32_t shape = Form.CheckedShapeItem();
    Form.ShapeMenuItem = shape == ShapeText ? ShapeFreeHand : shape;
    return false;
}

void TCtrlPage::StrokeEnded()
{
    // The level buffer is stamped after the stroke only when the brush has chalk or inverted
    // intensity; other brushes need no such step.
    if (Form.Brush.Chalk > 0 || Form.Brush.InvertIntensity)
        Form.StampMask(Form.LevelBits);
}

void TCtrlPage::MouseDown(int x, int y, int, int)
{
    PrepareMover();
    switch (Mover.MoverTool) {
    case TImageMover::Marquee:
        // DragMode 24 marks a drag as running: MouseMove ignores movement without it, and so does
        // MouseUp for a marquee.
        Form.DragMode = 24;
        Mover.MoverLastTool = 0;
        // The pressed corner is kept for MouseMove's rubber band and for the final rectangle in
        // MouseUp.
        anchorX_ = x;
        anchorY_ = y;
        Mover.SetSelectionEmpty();
        iplSet(Form.LevelImage.get(), 0);
        iplSet(Form.MaskImage.get(), 0);
        Form.RestoreImage();
        Form.Paint1->ClearRubberBand();
        Form.RefreshView();
        break;
    case TImageMover::Paste:
    case TImageMover::PasteBctTool: {
        Form.DragMode = 24;
        Mover.MoverLastTool = 0;
        dib::Dib clip;
        const bool fromClipboard = Mover.UseClipboard;
        if (fromClipboard && !ClipboardPicture(clip))
            return;
        // A null picture stands for "paste from the copy buffer". The clip is local to this case,
        // so its pointer must not be used after PasteStart returns.
        Mover.PasteStart(x, y, Mover.MoverTool == TImageMover::PasteBctTool, fromClipboard ? &clip : nullptr);
        break;
    }
    default:
        Form.Paint1->ClearRubberBand();
        Mover.Lift(x, y);
        break;
    }
}

void TCtrlPage::MouseMove(int x, int y)
{
    if (Form.DragMode != 24)
        return;
    // During the drag only the rubber band changes; the selection itself is made once, in MouseUp.
    if (Mover.MoverTool == TImageMover::Marquee) {
        TImageView::RubberBand band;
        band.kind = TImageView::RubberKind::Rectangle;
        band.points = {QPoint(anchorX_, anchorY_), QPoint(x, y)};
        Form.Paint1->SetRubberBand(band);
        return;
    }
    Mover.Drag(x, y);
}

void TCtrlPage::MouseUp(int x, int y)
{
    if (Mover.MoverTool == TImageMover::Marquee) {
        // A release with no marquee press before it must not make a selection from an old anchor.
        if (Form.DragMode != 24)
            return;
        Form.DragMode = 0;
        // The rubber band stays on the view as the marquee.
        Form.Paint1->setProperty("Tag", 1);
        Mover.MarqueeFlag = true;
        // The upper limits are the width and height themselves, not one less: in a picture 640
        // wide, a release at 700 gives 640 and one at -5 gives 0.
        const int cx = std::clamp(x, 0, Form.ImageWidth), cy = std::clamp(y, 0, Form.ImageHeight);
        Mover.SelectionFromMarquee(anchorX_, anchorY_, cx, cy);
        return;
    }
    Mover.Drop(x, y);
}

void TCtrlPage::PictureChanged()
{
    Mover.Reset();
    DeSelect();
    // Emptying the selection is left out when no picture is open.
    if (Form.HasDocument())
        Mover.SetSelectionEmpty();
}

bool TCtrlPage::ClipboardPicture(dib::Dib& out)
{
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    // The size is checked before ImageToBitmap makes its two full-size copies; an empty refusal
    // lets the picture through.
    const std::string refusal = TImageMover::SizeRefusal(image.width(), image.height());
    if (!refusal.empty()) {
        Tell("Paste...", "The clipboard holds a picture too large to paste. " + refusal);
        return false;
    }
    return ImageToBitmap(image, out);
}

void TCtrlPage::Tell(const QString& caption, const std::string& message)
{
    // Without the message form the text is dropped silently.
    if (WngForm)
        WngForm->Tell(caption, QString::fromStdString(message));
}

// ---------------------------------------------------------------- on the selection

void TCtrlPage::MovClearOutClick()
{
    SyncSettings();
    Mover.ClearOut();
}

void TCtrlPage::MovCutClick(bool cut)
{
    SyncSettings();
    if (!Form.HasDocument())
        return;
    // The copy has to come before Clear, which takes the pixels away. With the clipboard off
    // nothing is copied here; Mover.Clear gets the cut flag instead.
    if (cut && Mover.UseClipboard && !Mover.SelectionEmpty())
        MovCopyClick();
    Mover.Clear(cut);
}

void TCtrlPage::MovCopyClick()
{
    SyncSettings();
    if (!Form.HasDocument() || Mover.SelectionEmpty())
        return;
    // The check box picks one target: a copy goes to the buffer or the clipboard, not both.
    if (!Mover.UseClipboard) {
        Mover.CopyToBuffer();
        return;
    }
    dib::Dib piece;
    if (Mover.SelectionPicture(piece)) {
        const QImage image = BitmapToImage(piece);
        // A failed conversion leaves the clipboard's present contents alone.
        if (!image.isNull())
            QGuiApplication::clipboard()->setImage(image);
    }
}

void TCtrlPage::MovCropClick()
{
    SyncSettings();
    if (!Form.HasDocument() || Mover.SelectionEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Mover.Crop();
    // The marquee goes only after the crop, so Mover still has its flag while working; afterwards
    // the old rectangle would not fit the new picture.
    DeSelect();
    QApplication::restoreOverrideCursor();
}

void TCtrlPage::MovPasteIntoClick(bool bct)
{
    // The full setup is used rather than SyncSettings alone, so the paste runs with the current
    // channel settings.
    PrepareMover();
    if (!Form.HasDocument() || Mover.SelectionEmpty())
        return;
    dib::Dib clip;
    if (Mover.UseClipboard && !ClipboardPicture(clip))
        return;
    Mover.PasteInto(bct, Mover.UseClipboard ? &clip : nullptr);
}

void TCtrlPage::MovPasteNewClick()
{
    SyncSettings();
    const QString old = Form.FileName;
    // The temporary name is set before the question, so both a refusal and a failed paste must put
    // the old one back.
    Form.FileName = "temp_picture.bmp";
    if (!WngForm || !WngForm->Ask("Paste as new image...",
                                  "Press OK if you want to paste clipboard/buffer content as new image!")) {
        Form.FileName = old;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    if (Mover.UseClipboard) {
        dib::Dib clip;
        if (ClipboardPicture(clip)) {
            bool laid = false;
            if (!Form.HasDocument()) {
                // The new-image settings are only borrowed for the clip's size and restored
                // whether or not the document could be made.
                const TEaselwinForm::NewImageSpec kept = Form.NewImage;
                Form.NewImage.Width = clip.Width();
                Form.NewImage.Height = clip.Height();
                Form.NewImage.BackgroundIndex = 3;
                laid = Form.NewImageDocument(Form.FileName);
                Form.NewImage = kept;
                if (laid) {
                    Form.FileNamed = false;
                    Form.setWindowTitle(Form.TitleBase + " - " + Form.FileName);
                    // A clip of 640 by 480 shows as "640 * 480".
                    Form.SetPanelText(2, QString::number(clip.Width()) + " * " + QString::number(clip.Height()));
                }
            } else {
                // The picture it replaces stays one undo step away.
                Form.PushUndo();
                laid = Form.ResizeDocument(clip.Width(), clip.Height());
            }
            if (laid) {
                // The display bitmap now has the clip's size, so the whole clip fits at 0, 0. The
                // commit follows the copy so that it takes in the pasted pixels.
                dib::Blit(*Form.DisplayBitmap, 0, 0, clip, 0, 0, clip.Width(), clip.Height());
                Form.CommitImage();
                Form.RefreshView();
                done = true;
            }
        }
    } else if (Form.HasDocument()) {
        done = Mover.PasteNewFromBuffer();
    } else if (Mover.ClipImage) {
        // No picture yet: one of the buffer's size to paste into.
        const TEaselwinForm::NewImageSpec kept = Form.NewImage;
        Form.NewImage = {Mover.ClipImage->width, Mover.ClipImage->height, 3};
        const bool laid = Form.NewImageDocument(Form.FileName);
        Form.NewImage = kept;
        if (laid) {
            Form.FileNamed = false;
            Form.setWindowTitle(Form.TitleBase + " - " + Form.FileName);
            done = Mover.PasteNewFromBuffer();
        }
    }
    // Covers each way to fail: no usable clipboard picture, an empty buffer, or a document that
    // could not be laid.
    if (!done)
        Form.FileName = old;
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- on the whole picture

void TCtrlPage::MovFlipClick()
{
    if (!Form.HasDocument())
        return;
    DeSelect();
    Mover.Flip();
}

void TCtrlPage::MovMirrClick()
{
    if (!Form.HasDocument())
        return;
    // Unlike Flip, Mirror keeps the marquee and hands its current state to Mover.
    SyncSettings();
    Mover.Mirror();
}

void TCtrlPage::MovNegaClick()
{
    if (!Form.HasDocument())
        return;
    DeSelect();
    Mover.Negative();
}

void TCtrlPage::MovGrayClick()
{
    if (!Form.HasDocument())
        return;
    DeSelect();
    // The display is restored before the dialog opens, so the selection's marking is not on view
    // while the person chooses.
    Form.RestoreImage();
    Form.RefreshView();
    TGrayScaleForm* dialog = Form.Dialog<TGrayScaleForm>();
    if (!dialog)
        return;
    dialog->exec();
    // OkPressed decides, not the result of exec; the other dialogs here are read the same way.
    if (dialog->OkPressed)
        Mover.Grayscale(dialog->Weight());
}

void TCtrlPage::MovResampClick()
{
    if (!Form.HasDocument())
        return;
    TResizeForm* dialog = Form.Dialog<TResizeForm>();
    if (!dialog)
        return;
    dialog->exec();
    if (!dialog->OkPressed)
        return;
    // Repaints the area the closed dialog covered before the long work starts.
    Form.RefreshView();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    const bool ok = Mover.ResizePicture(dialog->EdXord->value(), dialog->EdYord->value(), dialog->Interpolation, error);
    // The cursor is put back before any message, or the message would appear under the wait
    // cursor. An override must be matched by one restore, so no return may come between the two.
    QApplication::restoreOverrideCursor();
    // A failure without a text ends quietly.
    if (!ok && !error.empty())
        Tell("Resize image...", error);
}

void TCtrlPage::MovImgRotoClick()
{
    if (!Form.HasDocument())
        return;
    TRotateForm* dialog = Form.Dialog<TRotateForm>();
    if (!dialog)
        return;
    dialog->exec();
    if (!dialog->OkPressed)
        return;
    Form.RefreshView();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No error text comes back from a rotation, so there is nothing to tell afterwards.
    Mover.RotatePicture(dialog->Angle(), dialog->EdXcent->value(), dialog->EdYcent->value(), dialog->Interpolation);
    QApplication::restoreOverrideCursor();
}

void TCtrlPage::MovCanvasClick()
{
    if (!Form.HasDocument())
        return;
    TEnlargeForm* dialog = Form.Dialog<TEnlargeForm>();
    if (!dialog)
        return;
    dialog->exec();
    // This dialog has two accepting choices; with neither, nothing is changed. If both were set,
    // enlarging would win below.
    if (!dialog->EnlargeChosen && !dialog->CutChosen)
        return;
    Form.RefreshView();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    bool ok = false;
    if (dialog->EnlargeChosen)
        ok = Mover.EnlargeCanvas(dialog->EdXord->value(), dialog->EdYord->value(), dialog->OffsetX, dialog->OffsetY,
                                 error);
    else
        ok = Mover.CutMargins(dialog->Margins[0], dialog->Margins[1], dialog->Margins[2], dialog->Margins[3], error);
    QApplication::restoreOverrideCursor();
    if (!ok && !error.empty())
        Tell("Canvas actions...", error);
}

void TCtrlPage::MoveTileClick()
{
    if (!Form.HasDocument())
        return;
    TTileForm* dialog = Form.Dialog<TTileForm>();
    if (!dialog)
        return;
    dialog->exec();
    const int nx = dialog->EditWidth->value(), ny = dialog->EditHeight->value();
    // One by one would only repeat the picture as it is, so it counts as a cancel; 2 by 1 goes
    // ahead.
    if (!dialog->OkPressed || (nx == 1 && ny == 1))
        return;
    Form.RefreshView();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    const bool ok = Mover.Tile(nx, ny, error);
    QApplication::restoreOverrideCursor();
    if (!ok && !error.empty())
        Tell("Image tilling", error);
}
