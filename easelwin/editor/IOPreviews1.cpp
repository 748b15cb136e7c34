/*
 * Edits the file-format parameters on one tab per format and previews them by really writing the
 * bitmap to memory and reading it back. The constructor copies the caller's parameters to work_
 * and builds no tabs; SetPreviewParams has to add them before ShowModal. The controls hold the
 * edits, and EditedParams lays them over work_ whenever a preview or the final result is needed.
 * Only accept writes to the caller's parameters. InstallPreviewForm registers the dialog with the
 * image class through a factory.
 */
#include "IOPreviews1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace imageio;

namespace {

// The item's position is itself the stored parameter value on most pages, so items must not be
// reordered or inserted without regard to those values.
QComboBox* MakeCombo(QWidget* parent, std::initializer_list<const char*> items, int current)
{
    auto* box = new QComboBox(parent);
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    box->setCurrentIndex(current);
    return box;
}

// Depth choices of a page, as bits per pixel.
QComboBox* MakeBits(QWidget* parent, std::initializer_list<int> depths, const TIOParamsVals& p)
{
    auto* box = new QComboBox(parent);
    // True colour is stored as 8 bits by 3 samples and gives 24; a palette picture of 8 bits by 1
    // sample gives 8.
    const int current = p.BitsPerSample * p.SamplesPerPixel;
    for (int bits : depths) {
        box->addItem(QString::number(bits), bits);
        if (bits == current)
            box->setCurrentIndex(box->count() - 1);
    }
    // A depth the page does not offer falls back to the last choice: 4 bits on a page with 8 and
    // 24 selects 24.
    if (box->findData(current) < 0)
        box->setCurrentIndex(box->count() - 1);
    return box;
}

// Splits the choice back into the two fields: 24 becomes 8 bits by 3 samples, while 4 becomes 4
// bits by 1 sample.
void SetBits(TIOParamsVals& p, const QComboBox* box)
{
    const int bits = box->currentData().toInt();
    p.BitsPerSample = bits == 24 ? 8 : bits;
    p.SamplesPerPixel = bits == 24 ? 3 : 1;
}

QCheckBox* MakeCheck(QWidget* parent, const char* text, bool on)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setChecked(on);
    return box;
}

// Expands a bitmap of 1, 4, 8 or 24 bits to RGB for display. Palette depths first give an index,
// which is then looked up; the result is a null image when Qt cannot create one of that size.
QImage ToImage(const dib::Dib& d)
{
    QImage image(d.Width(), d.Height(), QImage::Format_RGB888);
    if (image.isNull())
        return image;
    const auto& pal = d.Palette();
    for (int y = 0; y < d.Height(); ++y) {
        const uint8_t* src = d.ViewRow(y);
        // Fetched for each row because QImage pads its rows to a multiple of four bytes, so width
        // times three is not always the distance between them.
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < d.Width(); ++x) {
            uint8_t r = 0, g = 0, b = 0;
            if (d.Bits() == 24) {
                // The source stores blue first, whereas the target format wants red first.
                b = src[x * 3]; g = src[x * 3 + 1]; r = src[x * 3 + 2];
            } else {
                int index = 0;
                // Packed pixels start at the high end of each byte. At 1 bit, x = 10 is bit 5 of
                // byte 1; at 4 bits, x = 5 is the low half of byte 2.
                if (d.Bits() == 1)
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                else if (d.Bits() == 4)
                    index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                else if (d.Bits() == 8)
                    index = src[x];
                // An index beyond the palette stays black, except that a 1-bit picture without a
                // matching entry shows 0 as black and 1 as white.
                if (size_t(index) < pal.size()) {
                    r = pal[size_t(index)].red; g = pal[size_t(index)].green; b = pal[size_t(index)].blue;
                } else if (d.Bits() == 1) {
                    r = g = b = index ? 255 : 0;
                }
            }
            dst[x * 3] = r; dst[x * 3 + 1] = g; dst[x * 3 + 2] = b;
        }
    }
    return image;
}

const char* PageTitle(int fileType)
{
    switch (fileType) {
    case ioJPEG: return "JPEG";
    case ioTIFF: return "TIFF";
    case ioGIF: return "GIF";
    case ioBMP: return "BMP";
    case ioPCX: return "PCX";
    case ioPNG: return "PNG";
    case ioTGA: return "TGA";
    default: return "";
    }
}

} // namespace

// The parameters are held by reference and must outlive the dialog, while the bitmap is moved in
// and belongs to it.
TIOPrevForm::TIOPrevForm(TIOParamsVals& params, dib::Dib bitmap, bool lockPreview, QWidget* parent)
    : QDialog(parent), params_(params), bitmap_(std::move(bitmap))
{
    setWindowTitle(QStringLiteral("Parameters"));
    // Pages are filled from this copy, so cancelling leaves the caller's values as they were.
    work_.Assign(params_);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    Pages = new QTabWidget(this);
    top->addWidget(Pages);
    auto* previewSide = new QVBoxLayout;
    top->addLayout(previewSide);
    PreviewImage = new QLabel(this);
    PreviewImage->setMinimumSize(160, 160);
    PreviewImage->setAlignment(Qt::AlignCenter);
    PreviewSize = new QLabel(this);
    LockPreview = MakeCheck(this, "Lock preview", lockPreview);
    previewSide->addWidget(PreviewImage, 1);
    previewSide->addWidget(PreviewSize);
    previewSide->addWidget(LockPreview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TIOPrevForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TIOPrevForm::reject);
    // Changing the tab changes the format being previewed, so it counts as an edit.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { ControlChanged(); });
    // Releasing the lock refreshes at once and catches up with edits made meanwhile; setting it
    // does nothing, as ControlChanged tests the box.
    connect(LockPreview, &QCheckBox::toggled, this, [this] { ControlChanged(); });
}

bool TIOPrevForm::SetPreviewParams(TPreviewParamsSet pages)
{
    // The order here is the order of the tabs.
    static const std::pair<TPreviewParams, int> kPages[] = {
        {ppJPEG, ioJPEG}, {ppTIFF, ioTIFF}, {ppGIF, ioGIF}, {ppBMP, ioBMP},
        {ppPCX, ioPCX}, {ppPNG, ioPNG}, {ppTGA, ioTGA},
    };
    for (const auto& [page, fileType] : kPages) {
        // A page is wanted when all are asked for, when it is named itself, or when the automatic
        // choice is on and the attached parameters have its file type.
        const bool wanted = (pages & PreviewPage(ppALL)) || (pages & PreviewPage(page))
                            || ((pages & PreviewPage(ppAUTO)) && params_.FileType == fileType);
        // Formats that already have a page are skipped, so a second call adds only what is new.
        if (wanted && std::find(pageFormats_.begin(), pageFormats_.end(), fileType) == pageFormats_.end())
            BuildPage(fileType);
    }
    // With no page there is nothing to edit, and the result tells the caller so.
    if (pageFormats_.empty())
        return false;
    // The page of the attached file's format comes up first.
    SelectFormat(params_.FileType);
    // Called directly and not through ControlChanged, so the first preview appears even when the
    // dialog starts locked.
    RefreshPreview();
    return true;
}

bool TIOPrevForm::ShowModal()
{
    return exec() == QDialog::Accepted;
}

// Tabs and pageFormats_ run in parallel, which holds as long as pages are added only by BuildPage
// and tabs are not moved. Without a tab the index is -1 and the answer is ioUnknown.
int TIOPrevForm::CurrentFormat() const
{
    const int index = Pages->currentIndex();
    return index >= 0 && size_t(index) < pageFormats_.size() ? pageFormats_[size_t(index)] : ioUnknown;
}

bool TIOPrevForm::SelectFormat(int fileType)
{
    const auto it = std::find(pageFormats_.begin(), pageFormats_.end(), fileType);
    if (it == pageFormats_.end())
        return false;
    Pages->setCurrentIndex(int(it - pageFormats_.begin()));
    return true;
}

// Creates the controls of one format from work_. Control pointers of formats without a page stay
// null, and EditedParams uses that to tell which pages exist.
void TIOPrevForm::BuildPage(int fileType)
{
    auto* page = new QWidget(Pages);
    auto* form = new QFormLayout(page);
    const TIOParamsVals& p = work_;
    // The range is set before the value, so a stored value outside it is pulled to the nearest
    // limit: quality 0 shows as 1.
    auto spin = [page](int low, int high, int value) {
        auto* box = new QSpinBox(page);
        box->setRange(low, high);
        box->setValue(value);
        return box;
    };
    switch (fileType) {
    case ioJPEG:
        form->addRow(QStringLiteral("Quality"), JpegQuality = spin(1, 100, p.JPEG_Quality));
        form->addRow(JpegProgressive = MakeCheck(page, "Progressive", p.JPEG_Progressive));
        form->addRow(JpegOptimalHuffman = MakeCheck(page, "Optimal Huffman", p.JPEG_OptimalHuffman));
        form->addRow(QStringLiteral("Smoothing"), JpegSmooth = spin(0, 100, p.JPEG_Smooth));
        form->addRow(QStringLiteral("DCT method"),
                     JpegDCTMethod = MakeCombo(page, {"Integer (slow)", "Integer (fast)", "Floating point"},
                                               p.JPEG_DCTMethod));
        form->addRow(QStringLiteral("Colour space"),
                     JpegColorSpace = MakeCombo(page, {"RGB", "Grey levels", "YCbCr", "CMYK", "YCbCrK"},
                                                p.JPEG_ColorSpace));
        break;
    case ioTIFF:
        form->addRow(QStringLiteral("Compression"),
                     TiffCompression = MakeCombo(page, {"Uncompressed", "CCITT 1D", "G3 fax 1D", "G3 fax 2D",
                                                        "G4 fax", "LZW", "Old JPEG", "JPEG", "PackBits"},
                                                 p.TIFF_Compression));
        form->addRow(QStringLiteral("Photometric"),
                     TiffPhotometric = MakeCombo(page, {"White is zero", "Black is zero", "RGB", "Palette",
                                                        "Transparency mask", "CMYK", "YCbCr", "CIE Lab"},
                                                 p.TIFF_PhotometInterpret));
        form->addRow(QStringLiteral("Bits per pixel"), TiffBits = MakeBits(page, {1, 4, 8, 24}, p));
        break;
    case ioGIF:
        form->addRow(GifInterlaced = MakeCheck(page, "Interlaced", p.GIF_Interlaced));
        form->addRow(GifTransparent = MakeCheck(page, "Transparent", p.GIF_Transparent));
        // A stored version other than GIF87a is shown as GIF89a.
        form->addRow(QStringLiteral("Version"),
                     GifVersion = MakeCombo(page, {"GIF87a", "GIF89a"}, p.GIF_Version == "GIF87a" ? 0 : 1));
        break;
    case ioBMP:
        form->addRow(QStringLiteral("Bits per pixel"), BmpBits = MakeBits(page, {1, 4, 8, 24}, p));
        form->addRow(QStringLiteral("Compression"),
                     BmpCompression = MakeCombo(page, {"Uncompressed", "RLE"}, p.BMP_Compression));
        break;
    case ioPCX:
        form->addRow(QStringLiteral("Bits per pixel"), PcxBits = MakeBits(page, {1, 4, 8, 24}, p));
        form->addRow(QStringLiteral("Compression"),
                     PcxCompression = MakeCombo(page, {"Uncompressed", "RLE"}, p.PCX_Compression));
        break;
    case ioPNG:
        form->addRow(QStringLiteral("Filter"),
                     PngFilter = MakeCombo(page, {"None", "Sub", "Paeth"}, p.PNG_Filter));
        form->addRow(QStringLiteral("Compression"), PngCompression = spin(0, 9, p.PNG_Compression));
        form->addRow(PngInterlaced = MakeCheck(page, "Interlaced", p.PNG_Interlaced));
        form->addRow(QStringLiteral("Bits per pixel"), PngBits = MakeBits(page, {1, 4, 8, 24}, p));
        break;
    case ioTGA:
        form->addRow(QStringLiteral("Bits per pixel"), TgaBits = MakeBits(page, {8, 24}, p));
        form->addRow(TgaCompressed = MakeCheck(page, "Compressed", p.TGA_Compressed));
        break;
    default:
        return;
    }
    // Connected only after the controls have their values, so filling a page does not write a
    // preview for each one.
    for (auto* box : page->findChildren<QComboBox*>())
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    for (auto* box : page->findChildren<QSpinBox*>())
        connect(box, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    for (auto* box : page->findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    // Must come before addTab: the first tab added becomes current and emits currentChanged at
    // once, and the refresh that follows looks up its format here.
    pageFormats_.push_back(fileType);
    Pages->addTab(page, QString::fromLatin1(PageTitle(fileType)));
}

// Starts from work_, so formats without a page keep their stored values. One control stands for
// its whole page in each test, since BuildPage creates the controls of a page together.
TIOParamsVals TIOPrevForm::EditedParams() const
{
    TIOParamsVals p;
    p.Assign(work_);
    if (JpegQuality) {
        p.JPEG_Quality = JpegQuality->value();
        p.JPEG_Progressive = JpegProgressive->isChecked();
        p.JPEG_OptimalHuffman = JpegOptimalHuffman->isChecked();
        p.JPEG_Smooth = JpegSmooth->value();
        p.JPEG_DCTMethod = uint8_t(JpegDCTMethod->currentIndex());
        p.JPEG_ColorSpace = uint8_t(JpegColorSpace->currentIndex());
    }
    if (TiffCompression) {
        p.TIFF_Compression = uint8_t(TiffCompression->currentIndex());
        p.TIFF_PhotometInterpret = uint8_t(TiffPhotometric->currentIndex());
    }
    if (GifInterlaced) {
        p.GIF_Interlaced = GifInterlaced->isChecked();
        p.GIF_Transparent = GifTransparent->isChecked();
        // The item text itself is stored, so the combo's wording has to remain the exact version
        // string.
        p.GIF_Version = GifVersion->currentText().toStdString();
    }
    if (BmpCompression)
        p.BMP_Compression = uint8_t(BmpCompression->currentIndex());
    if (PcxCompression)
        p.PCX_Compression = uint8_t(PcxCompression->currentIndex());
    if (PngFilter) {
        p.PNG_Filter = uint8_t(PngFilter->currentIndex());
        p.PNG_Compression = PngCompression->value();
        p.PNG_Interlaced = PngInterlaced->isChecked();
    }
    if (TgaCompressed)
        p.TGA_Compressed = TgaCompressed->isChecked();
    // The depth fields are shared by every format: the page on show sets them.
    switch (CurrentFormat()) {
    case ioTIFF: SetBits(p, TiffBits); break;
    case ioBMP: SetBits(p, BmpBits); break;
    case ioPCX: SetBits(p, PcxBits); break;
    case ioPNG: SetBits(p, PngBits); break;
    case ioTGA: SetBits(p, TgaBits); break;
    // The JPEG and GIF pages have no depth choice, so the depth from work_ stays in force there.
    default: break;
    }
    return p;
}

// While locked, edits stay in the controls and no preview is written, which spares an encode and
// decode per change.
void TIOPrevForm::ControlChanged()
{
    if (!LockPreview->isChecked())
        RefreshPreview();
}

void TIOPrevForm::RefreshPreview()
{
    // Reset first, so an early return or a failed write leaves the size at -1 and no stale preview
    // bitmap.
    previewBytes_ = -1;
    preview_.Clear();
    const int format = CurrentFormat();
    if (format == ioUnknown || bitmap_.Empty())
        return;
    // The writer is given a copy, so whatever it does to its attached bitmap, the next refresh
    // starts from the same picture.
    dib::Dib source = bitmap_;
    TImageIO writer;
    writer.SetAttachedBitmap(&source);
    writer.Params.Assign(EditedParams());
    TMemoryStream stream;
    writer.SaveToStream(stream, format);
    // A failed write puts its message in the place of the size, as there is no byte count to show.
    if (writer.Aborting) {
        PreviewImage->clear();
        PreviewSize->setText(QString::fromStdString(writer.LastError.empty() ? "Cannot write the preview"
                                                                            : writer.LastError));
        return;
    }
    previewBytes_ = stream.Size();
    dib::Dib decoded;
    TImageIO reader;
    reader.SetAttachedBitmap(&decoded);
    reader.Params.Assign(EditedParams());
    // Writing leaves the position at the end of the stream; it has to go back to the start before
    // the reader can find the data.
    stream.Seek(0);
    reader.LoadFromStream(stream);
    PreviewSize->setText(QStringLiteral("%1 bytes").arg(previewBytes_));
    // The size stays on show even when reading back fails, because the write itself succeeded.
    if (reader.Aborting || decoded.Empty()) {
        PreviewImage->clear();
        return;
    }
    preview_ = std::move(decoded);
    const QImage image = ToImage(preview_);
    // Scaled to the label's minimum size and not its present one, so the picture cannot push the
    // dialog larger with each refresh. A 640 by 480 picture becomes 160 by 120.
    PreviewImage->setPixmap(QPixmap::fromImage(image).scaled(PreviewImage->minimumSize(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
}

void TIOPrevForm::accept()
{
    // Copied back before the dialog closes, so the caller finds the new values when ShowModal
    // returns true.
    params_.Assign(EditedParams());
    QDialog::accept();
}

void InstallPreviewForm()
{
    // The form edits the object setup.Params points to, which therefore must not be null and must
    // live as long as the form. The bitmap is moved out of the setup to avoid a second copy.
    gIEPreviewFormFactory = [](TImageIO& owner, TIEPreviewSetup setup) -> std::unique_ptr<TIEPreviewForm> {
        (void)owner;
        return std::make_unique<TIOPrevForm>(*setup.Params, std::move(setup.Bitmap), setup.LockPreview);
    };
}
