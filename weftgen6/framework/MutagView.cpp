/*
 * Holds one picture and shows it in a scrolled viewport at a zoom, inside a child frame that is
 * sized to fit it. A new picture or a new zoom goes through FitFrame and UpdateScrollSizes, which
 * set the frame and the scroll ranges; paintEvent then works out from the scroll bars which part
 * is visible. That part is kept converted in m_screen and made again when its place, its size, the
 * zoomed size or the pixels change. Printing, copying and saving read the picture itself, so zoom
 * and scrolling do not affect them.
 */
#include "MutagView.h"

#include "ImageLoad.h"
#include "Log.h"
#include "MainFrame.h"
#include "MutagFilterDoc.h"
#include "PictureSave.h"
#include "QtPicture.h"
#include "Strings.h"
#include "Utils.h"
#include "ViewMath.h"
#include "ZaprinApp.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

CMutagView::CMutagView(CMutagFilterDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDoc(doc)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
}

CMutagView::~CMutagView() = default;

QMdiSubWindow* CMutagView::Frame() const
{
    // The frame may be more than one level up, so the whole chain of parents is searched. A view
    // used outside a frame gets null, which the callers accept.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return nullptr;
}

void CMutagView::SetFrameTitle(const QString& title)
{
    if (QMdiSubWindow* frame = Frame())
        frame->setWindowTitle(title);
    else
        setWindowTitle(title);
}

bool CMutagView::SetViewBitmap(const PackedDib& packed)
{
    // Decoded before anything is replaced, so a failure leaves the picture now shown in place.
    std::unique_ptr<CDADC> picture = CreateDADCFromDib(packed);
    if (!picture)
        return false;
    SetPicture(std::move(picture));
    return true;
}

void CMutagView::SetPicture(std::unique_ptr<CDADC> picture)
{
    // This destroys the previous picture; pointers obtained earlier from Picture() or
    // DrawingPicture() must not be used afterwards.
    m_pDrwDC = std::move(picture);
    PictureChanged();
    if (HasPicture())
        FitFrame(Zoomed(GetWidth(), m_zoom), Zoomed(GetHeight(), m_zoom));
}

void CMutagView::PictureChanged()
{
    // New pixels can have the same size and position as the kept part, so only this flag tells
    // paintEvent to convert again. update() merely queues a paint, so several calls in a row can
    // cost a single conversion.
    m_screenStale = true;
    viewport()->update();
}

int CMutagView::GetWidth() const
{
    if (!HasPicture()) {
        AlertBox("GetWidth of NULL");
        return 1;
    }
    return m_pDrwDC->Width();
}

int CMutagView::GetHeight() const
{
    if (!HasPicture()) {
        AlertBox("GetWidth of NULL");
        return 1;
    }
    return m_pDrwDC->Height();
}

bool CMutagView::CanZoom() const
{
    // The worker draws into the picture while it runs, so the zoom stays fixed until it is done. A
    // minimized frame also refuses, but a view with no frame can zoom.
    if (TheApp() && TheApp()->WorkerRunning())
        return false;
    QMdiSubWindow* frame = Frame();
    return !frame || !frame->isMinimized();
}

void CMutagView::SetZoom(int zoom)
{
    if (!CanZoom())
        return;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Asked first because GetWidth and GetHeight put up a message when there is no picture.
    if (HasPicture())
        FitFrame(Zoomed(GetWidth(), m_zoom), Zoomed(GetHeight(), m_zoom));
    viewport()->update();
    if (m_pDoc)
        m_pDoc->UpdateTitle(m_zoom);
}

void CMutagView::OnZoomIn()
{
    SetZoom(ZoomIn(m_zoom));
}

void CMutagView::OnZoomOut()
{
    SetZoom(ZoomOut(m_zoom));
}

void CMutagView::FitFrame(int cw, int ch)
{
    // Done before the early return as well, since a view without a frame, or in a minimized one,
    // still needs ranges for the new zoom.
    UpdateScrollSizes();
    QMdiSubWindow* frame = Frame();
    if (!frame || frame->isMinimized())
        return;
    if (frame->isMaximized())
        frame->showNormal();
    // The frame's border and caption around the view (which has no frame of
    // its own), measured once the frame is laid out: a frame just shown
    // still holds the sizes it was made with.
    if (QLayout* layout = frame->layout())
        layout->activate();
    // The difference between frame and view is the room taken by border and caption. With a frame
    // of 212 x 240 around a view of 200 x 200, a picture of 400 x 300 asks for 412 x 340.
    QSize want = (QSize(cw, ch) + frame->size() - size()).expandedTo(frame->minimumSizeHint());
    // The whole frame stays within the main frame, its caption buttons in
    // reach; a picture larger than that scrolls.
    if (QMdiArea* area = frame->mdiArea()) {
        const QSize room = area->viewport()->size();
        want = want.boundedTo(room);
        // Uses the wanted size, not the present one. In an area 800 wide, a frame at x = 450 that
        // is to be 500 wide moves to 300.
        const QPoint at(std::clamp(frame->x(), 0, std::max(0, room.width() - want.width())),
                        std::clamp(frame->y(), 0, std::max(0, room.height() - want.height())));
        frame->move(at);
    }
    frame->resize(want);
    UpdateScrollSizes();
}

void CMutagView::UpdateScrollSizes()
{
    const int w = HasPicture() ? Zoomed(m_pDrwDC->Width(), m_zoom) : 0;
    const int h = HasPicture() ? Zoomed(m_pDrwDC->Height(), m_zoom) : 0;
    // When the picture fits without scroll bars, none are wanted, even if
    // they show now and take room from the viewport.
    const QSize full = maximumViewportSize();
    // For example, a 400 x 300 picture in a view of that full size, with bars 15 thick showing,
    // would otherwise get a range of 15 both ways and keep its bars for good.
    const QSize view = (w <= full.width() && h <= full.height()) ? full : viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, w - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - view.height()));
    horizontalScrollBar()->setSingleStep(ScrollLineStep(w));
    verticalScrollBar()->setSingleStep(ScrollLineStep(h));
    horizontalScrollBar()->setPageStep(std::max(1, ScrollPageStep(w)));
    verticalScrollBar()->setPageStep(std::max(1, ScrollPageStep(h)));
}

void CMutagView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

// The base class would shift the viewport's pixels; here the picture's position is read from the
// scroll bars at each paint, so a repaint is enough.
void CMutagView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CMutagView::paintEvent(QPaintEvent*)
{
    if (!HasPicture())
        return;
    // Only the part on the screen is converted, at the zoom (plain deletion
    // or repetition of rows and columns): a whole screen copy of a large
    // picture would be one more copy of it kept.
    const QRect target(-horizontalScrollBar()->value(), -verticalScrollBar()->value(),
                       Zoomed(m_pDrwDC->Width(), m_zoom), Zoomed(m_pDrwDC->Height(), m_zoom));
    // Viewport coordinates. Scrolled by 100, a zoomed width of 800 in a viewport of 300 starts at
    // -100; columns 0 to 299 are shown, which are 100 to 399 of the zoomed picture.
    const QRect shown = target.intersected(viewport()->rect());
    if (shown.isEmpty())
        return;
    if (m_screenStale || m_screen.size() != shown.size() || m_screenAt != shown.topLeft() - target.topLeft() ||
        m_screenZoomed != target.size()) {
        m_screen = ScreenPart(shown.translated(-target.topLeft()), target.size());
        m_screenAt = shown.topLeft() - target.topLeft();
        m_screenZoomed = target.size();
        m_screenStale = false;
    }
    QPainter p(viewport());
    p.drawImage(shown.topLeft(), m_screen);
    if (m_pDoc)
        m_pDoc->UpdateTitle(m_zoom);
}

// Takes a rectangle within the zoomed picture and picks the nearest source pixel for each of its
// points. The part must lie inside the zoomed size.
QImage CMutagView::ScreenPart(const QRect& part, const QSize& zoomed) const
{
    const dib::Dib& picture = m_pDrwDC->Dib();
    QImage image(part.size(), QImage::Format_RGB888);
    // An empty image draws nothing, and as its size differs from the visible part, the next paint
    // tries again.
    if (image.isNull() || zoomed.isEmpty())
        return {};
    // 64 bits, because position times width can pass the range of int: 60000 * 60000 is 3.6
    // billion.
    const int64_t W = picture.Width(), H = picture.Height();
    std::vector<int> columns(size_t(part.width()));
    // The column mapping is the same for each row, so it is worked out once. With a width of 100,
    // zoomed column 3 reads source column 6 at 50 % and column 1 at 200 %.
    for (int x = 0; x < part.width(); ++x)
        columns[size_t(x)] = int(std::min<int64_t>(W - 1, int64_t(part.left() + x) * W / zoomed.width()));
    for (int y = 0; y < part.height(); ++y) {
        const int row = int(std::min<int64_t>(H - 1, int64_t(part.top() + y) * H / zoomed.height()));
        const uint8_t* in = picture.ViewRow(row);
        // Taken afresh for each row, as QImage pads its rows to a multiple of four bytes.
        uchar* out = image.scanLine(y);
        for (int x = 0; x < part.width(); ++x, out += 3) {
            const uint8_t* pixel = in + size_t(columns[size_t(x)]) * 3;
            // The picture stores blue first and Format_RGB888 wants red first, so the outer bytes
            // change places.
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
        }
    }
    return image;
}

void CMutagView::OnFilePrint()
{
    if (!HasPicture() || !TheApp())
        return;
    TheLog().Log(2, "PreparePrinting\n");
    QPrinter& printer = TheApp()->Printer();
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        LastErrorBox("PrintDraw", "Could not set stretchblt");
        return;
    }
    // Only the size of the printable area is used, with its corner at zero, because the painter's
    // origin already lies there.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    if (!PrintDadc(painter, page, *m_pDrwDC))
        LastErrorBox("PrintDraw", "Could not set stretchblt");
    painter.end();
}

bool CMutagView::OnEditCopy()
{
    if (!HasPicture())
        return false;
    const QImage image = ImageFromDib(m_pDrwDC->Dib());
    if (image.isNull()) {
        AlertBox("Clipboard copy, imagetodib failed\nrcode=%d", 1);
        return false;
    }
    QApplication::clipboard()->setImage(image);
    return true;
}

void CMutagView::OnInternalCopyPaste()
{
    if (!HasPicture() || (TheApp() && TheApp()->WorkerRunning()))
        return;
    // Without this stop a failed copy would paste whatever the clipboard held before.
    if (!OnEditCopy())
        return;
    if (TheApp())
        TheApp()->OnEditPaste();
    // The clipboard was only the way across, so the picture is not left there. What the user had
    // on it before is lost.
    QApplication::clipboard()->clear();
}

namespace {

// The filters are offered in this order, and the index of the chosen one selects the format here.
const struct {
    const char* filter;
    SaveFormat format;
} kSaveChoices[] = {
    {"Windows Bitmap (*.bmp)", SaveFormat::Bmp},
    {"PNG (*.png)", SaveFormat::Png},
    {"JPEG (*.jpg *.jpeg)", SaveFormat::Jpeg},
};

} // namespace

std::optional<std::string> CMutagView::OnFileSave()
{
    if (!HasPicture())
        return std::nullopt;
    QFileDialog dialog(this, tr("Save image file"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const auto& c : kSaveChoices)
        filters << tr(c.filter);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A filter that is not found gives -1, which becomes 0, the bitmap format.
    const auto chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    const std::string typed = dialog.selectedFiles().front().toStdString();
    // A name typed without a picture's extension gets the chosen format's;
    // the dialog has not asked about that name yet.
    const std::string path = WithSaveExtension(typed, kSaveChoices[chosen].format);
    // Typing "cat" with PNG chosen gives "cat.png", and only such a changed name needs this
    // question; the dialog handles names typed in full.
    if (path != typed && FileExists(path) && AskBox("<%s> exists.\nDo you want to replace it?", path.c_str()) != IDYES)
        return std::nullopt;
    std::string why;
    if (!SavePictureFile(*m_pDrwDC, path, why)) {
        AlertBox("Could not save the image to\n<%s>:\n%s.\nA file of that name is left as it was.", path.c_str(),
                 why.c_str());
        return std::nullopt;
    }
    return path;
}

void CMutagView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TheApp() && TheApp()->WorkerRunning())
        StringTableBox(IDS_STILL_CREATING);
    else if (m_pDoc && m_pDoc->ShowsIdea())
        m_pDoc->OnEffectSettings();
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CMutagView::contextMenuEvent(QContextMenuEvent* event)
{
    // Activated before the signal goes out, so that a receiver working on the active window gets
    // the picture under the pointer.
    if (QMdiSubWindow* frame = Frame())
        if (frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
    emit contextMenuWanted(event->globalPos());
}
