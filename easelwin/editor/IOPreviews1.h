// The format-parameter dialog of the picture I/O object: one page per
// format, editing a copy of the parameters, with a preview of the picture
// written with them and read back.
#pragma once

#include "Imageio.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;

class TIOPrevForm : public QDialog, public imageio::TIEPreviewForm {
    Q_OBJECT
public:
    TIOPrevForm(imageio::TIOParamsVals& params, dib::Dib bitmap, bool lockPreview, QWidget* parent = nullptr);

    bool SetPreviewParams(imageio::TPreviewParamsSet pages) override;
    bool ShowModal() override;

    // Format written by the page on show (ioJPEG, ioTIFF, ...); ioUnknown when none.
    int CurrentFormat() const;
    bool SelectFormat(int fileType);
    // Writes the picture with the edited parameters and reads it back.
    void RefreshPreview();
    // Size of the last preview's file; -1 when it could not be written.
    int64_t PreviewBytes() const { return previewBytes_; }
    const dib::Dib& PreviewBitmap() const { return preview_; }
    // The edited copy as the controls stand.
    imageio::TIOParamsVals EditedParams() const;

    void accept() override;

    QTabWidget* Pages = nullptr;
    QLabel* PreviewImage = nullptr;
    QLabel* PreviewSize = nullptr;
    QCheckBox* LockPreview = nullptr;
    // JPEG
    QSpinBox* JpegQuality = nullptr;
    QCheckBox* JpegProgressive = nullptr;
    QCheckBox* JpegOptimalHuffman = nullptr;
    QSpinBox* JpegSmooth = nullptr;
    QComboBox* JpegDCTMethod = nullptr;
    QComboBox* JpegColorSpace = nullptr;
    // TIFF
    QComboBox* TiffCompression = nullptr;
    QComboBox* TiffPhotometric = nullptr;
    QComboBox* TiffBits = nullptr;
    // GIF
    QCheckBox* GifInterlaced = nullptr;
    QCheckBox* GifTransparent = nullptr;
    QComboBox* GifVersion = nullptr;
    // BMP
    QComboBox* BmpBits = nullptr;
    QComboBox* BmpCompression = nullptr;
    // PCX
    QComboBox* PcxBits = nullptr;
    QComboBox* PcxCompression = nullptr;
    // PNG
    QComboBox* PngFilter = nullptr;
    QSpinBox* PngCompression = nullptr;
    QCheckBox* PngInterlaced = nullptr;
    QComboBox* PngBits = nullptr;
    // TGA
    QComboBox* TgaBits = nullptr;
    QCheckBox* TgaCompressed = nullptr;

private:
    void BuildPage(int fileType);
    void ControlChanged();

    imageio::TIOParamsVals& params_;
    imageio::TIOParamsVals work_;
    dib::Dib bitmap_;
    dib::Dib preview_;
    int64_t previewBytes_ = -1;
    std::vector<int> pageFormats_;
};

// Makes TImageIO::DoPreviews use this dialog.
void InstallPreviewForm();
