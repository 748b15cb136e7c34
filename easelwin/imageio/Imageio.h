// Picture input and output of Easelwin: the format-parameter record every
// codec reads and fills, the process-wide format table, the progress record
// and the I/O object that picks a codec by extension, number or content.
//
// Codecs report failure only through the abort flag of the progress record
// (with a message for the user beside it); nothing is thrown to callers.
#pragma once

#include "Dib.h"
#include "Iestream.h"
#include "PictureLimit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace imageio {

// Three-byte colour in file order: blue, green, red.
struct TRGB {
    uint8_t b = 0, g = 0, r = 0;
    bool operator==(const TRGB&) const = default;
};
static_assert(sizeof(TRGB) == 3);

// A colour as the editor keeps it: 0x00BBGGRR.
using TColor = uint32_t;
inline TColor RGBToColor(TRGB c) { return TColor(c.r) | (TColor(c.g) << 8) | (TColor(c.b) << 16); }
inline TRGB ColorToRGB(TColor c) { return TRGB{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

// Format numbers of Params.FileType; added formats use other numbers.
enum : int32_t {
    ioUnknown = 0, ioTIFF = 1, ioGIF = 2, ioJPEG = 3, ioPCX = 4, ioBMP = 5, ioICO = 6, ioCUR = 7,
    ioPNG = 8, ioWMF = 9, ioEMF = 10, ioTGA = 11,
};

enum TIOTIFFCompression : uint8_t {
    ioTIFF_UNCOMPRESSED, ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX, ioTIFF_LZW,
    ioTIFF_OLDJPEG, ioTIFF_JPEG, ioTIFF_PACKBITS
};
enum TIOTIFFPhotometInterpret : uint8_t {
    ioTIFF_WHITEISZERO, ioTIFF_BLACKISZERO, ioTIFF_RGB, ioTIFF_RGBPALETTE, ioTIFF_TRANSPMASK,
    ioTIFF_CMYK, ioTIFF_YCBCR, ioTIFF_CIELAB
};
enum TIOJPEGColorspace : uint8_t { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOJPEGDctMethod : uint8_t { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOJPEGScale : uint8_t { ioJPEG_AUTOCALC, ioJPEG_FULLSIZE, ioJPEG_HALF, ioJPEG_QUARTER, ioJPEG_EIGHTH };
enum TIOBMPVersion : uint8_t { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2 };
enum TIOBMPCompression : uint8_t { ioBMP_UNCOMPRESSED, ioBMP_RLE };
enum TIOPCXCompression : uint8_t { ioPCX_UNCOMPRESSED, ioPCX_RLE };
enum TIOPNGFilter : uint8_t { ioPNG_FILTER_NONE, ioPNG_FILTER_SUB, ioPNG_FILTER_PAETH };

// Resolution readers report when a file carries none.
extern int gSystemDPIX;
extern int gSystemDPIY;

// Largest picture (in pixels) a reader will allocate for outside data: the
// limit every reader of the suite keeps.
constexpr int64_t kIEMaxPixels = dib::kMaxPicturePixels;

class TImageIO;
class TIOParamsVals;

// ---- LZW coder hooks (the coders live in their own units) ----
struct TTIFFLZWDecompState;
struct TTIFFLZWCompState;
// Decodes the next row of a strip: the first call (state nil) creates the state over
// `data`/`size`; a call with data nil frees the state. Returns nil on error or at the end.
using TTIFFLZWDecompFunc = const uint8_t* (*)(const uint8_t* data, size_t size, int rowLength,
                                              TTIFFLZWDecompState*& state);
// Compresses one row into `stream`; rowBytes nil ends the code stream and frees the state.
using TTIFFLZWCompFunc = void (*)(const uint8_t* rowBytes, int rowLength, TStream& stream,
                                  TTIFFLZWCompState*& state);
// Reads GIF image data (minimum code size, sub-blocks, terminator) into width × height
// indexes; on failure the stream position is put back where it was.
using TGIFLZWDecompFunc = void (*)(TStream& stream, int height, int width, bool interlaced,
                                   uint8_t* indexes);
// Writes GIF image data of width × height indexes.
using TGIFLZWCompFunc = void (*)(TStream& stream, int height, int width, bool interlaced,
                                 const uint8_t* indexes, int bitsPerPixel);

extern TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC;
extern TGIFLZWCompFunc DefGIF_LZWCOMPFUNC;
extern TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC;
extern TTIFFLZWCompFunc DefTIFF_LZWCOMPFUNC;

// ---- Progress ----
using TProgressEvent = std::function<void(TImageIO* sender, int percent)>;

// Built afresh by every entry point and handed to the codec.
struct TProgressRec {
    TProgressEvent OnProgress;      // may be empty
    TImageIO* Sender = nullptr;
    int32_t Count = 0;              // units done, for codecs that count units
    int32_t Total = 0;
    double Factor = 0;              // percent per unit
    bool* AbortFlag = nullptr;      // the owner's Aborting
    std::string* ErrorText = nullptr; // where a failing codec leaves its message
    std::string* WarningText = nullptr; // where a codec that read only part of a picture says so

    void Report(int percent) const { if (OnProgress) OnProgress(Sender, percent); }
    bool Aborted() const { return AbortFlag && *AbortFlag; }
    // Raises the abort flag and keeps the first message of the operation.
    void Fail(const std::string& message);
    // The picture was read but is incomplete (the file ended early): the
    // operation succeeds and keeps the first such message for the caller.
    void Warn(const std::string& message);
};

// ---- Format parameters ----
class TIOParamsVals {
public:
    explicit TIOParamsVals(TImageIO* owner = nullptr);

    void SetDefaultParams();
    // Copies every field but the owner.
    void Assign(const TIOParamsVals& source);
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);
    bool SaveToFile(const std::string& name) const;
    bool LoadFromFile(const std::string& name);
    std::string GetFileTypeStr() const;

    // Replaces the colour map (ColorMapCount follows the entries).
    void SetColorMap(const TRGB* entries, int count);
    void FreeColorMap() { ColorMap.clear(); ColorMapCount = 0; }

    TImageIO* OwnerIO = nullptr;
    int32_t BitsPerSample = 8;
    int32_t SamplesPerPixel = 3;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DpiX = 96;
    int32_t DpiY = 96;
    // Whether DpiX and DpiY came from the file read (or were set): a file
    // that gives no resolution, or only an aspect ratio, leaves the screen's
    // as a default, which writers then keep out of the files they write.
    // Not part of the parameter stream.
    bool DpiKnown = true;
    int32_t FileType = 0;
    uint8_t TIFF_Compression = ioTIFF_UNCOMPRESSED;
    int32_t TIFF_ImageIndex = 0;
    uint8_t TIFF_PhotometInterpret = ioTIFF_RGB;
    int32_t TIFF_PlanarConf = 1;
    int32_t TIFF_XPos = 0;
    int32_t TIFF_YPos = 0;
    std::string TIFF_DocumentName;
    std::string TIFF_ImageDescription;
    std::string TIFF_PageName;
    int32_t TIFF_PageNumber = 0;
    int32_t TIFF_PageCount = 0;
    TTIFFLZWDecompFunc TIFF_LZWDecompFunc = nullptr;
    TTIFFLZWCompFunc TIFF_LZWCompFunc = nullptr;
    std::string GIF_Version = "GIF89a";
    int32_t GIF_ImageIndex = 0;
    int32_t GIF_XPos = 0;
    int32_t GIF_YPos = 0;
    int32_t GIF_DelayTime = 0;
    bool GIF_Transparent = false;
    TRGB GIF_TranspColor;
    bool GIF_Interlaced = false;
    int32_t GIF_ScreenWidth = 0;
    int32_t GIF_ScreenHeight = 0;
    TRGB GIF_Background;
    int32_t GIF_Ratio = 0;
    TGIFLZWDecompFunc GIF_LZWDecompFunc = nullptr;
    TGIFLZWCompFunc GIF_LZWCompFunc = nullptr;
    uint8_t JPEG_ColorSpace = ioJPEG_YCbCr;
    int32_t JPEG_Quality = 50;
    uint8_t JPEG_DCTMethod = ioJPEG_ISLOW;
    bool JPEG_OptimalHuffman = false;
    int32_t JPEG_Smooth = 0;
    bool JPEG_Progressive = false;
    uint8_t JPEG_Scale = ioJPEG_FULLSIZE;
    int32_t PCX_Version = 5;
    uint8_t PCX_Compression = ioPCX_RLE;
    uint8_t BMP_Version = ioBMP_BM3;
    uint8_t BMP_Compression = ioBMP_UNCOMPRESSED;
    int32_t ICO_ImageIndex = 0;
    TRGB ICO_Background{255, 255, 255};
    int32_t CUR_ImageIndex = 0;
    int32_t CUR_XHotSpot = 0;
    int32_t CUR_YHotSpot = 0;
    TRGB CUR_Background{255, 255, 255};
    bool PNG_Interlaced = false;
    TRGB PNG_Background;
    uint8_t PNG_Filter = ioPNG_FILTER_NONE;
    int32_t PNG_Compression = 5;
    int32_t TGA_XPos = 0;
    int32_t TGA_YPos = 0;
    bool TGA_Compressed = true;
    std::string TGA_ImageID;
    std::string TGA_Author;
    double TGA_Date = 0;            // days since 30 December 1899
    std::string TGA_JobName;
    TRGB TGA_Background;
    double TGA_AspectRatio = 1.0;
    double TGA_Gamma = 2.2;
    bool TGA_GrayLevel = false;
    std::string FileName;
    std::vector<TRGB> ColorMap;     // palette of the picture last read or written
    int32_t ColorMapCount = 0;
};

// ---- Format table ----
using TIEReadImageStream = void (*)(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params,
                                    TProgressRec& progress, bool paramsOnly);
using TIEWriteImageStream = void (*)(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params,
                                     TProgressRec& progress);
using TIETryImageStream = bool (*)(TStream& stream);

struct TIEFileFormatInfo {
    int32_t FileType = 0;
    std::string Name;        // at most 80 characters
    std::string Extensions;  // without dots, ';'-separated, main one first
    TIEReadImageStream ReadStream = nullptr;
    TIEWriteImageStream WriteStream = nullptr;
    TIETryImageStream TryStream = nullptr;
};
using PIEFileFormatInfo = TIEFileFormatInfo*;

// The table itself, in lookup order; read-only for callers.
const std::vector<std::unique_ptr<TIEFileFormatInfo>>& iegFileFormats();
PIEFileFormatInfo IEFileFormatGetInfo(int fileType);
PIEFileFormatInfo IEFileFormatGetInfo2(const std::string& ext);
std::string IEFileFormatGetExt(int fileType, int index);
int IEFileFormatGetExtCount(int fileType);
void IEFileFormatAdd(const TIEFileFormatInfo& info);
void IEFileFormatRemove(int fileType);

// ---- Codecs of the built-in formats ----
// Reader: `size` is the number of bytes the picture occupies from the stream
// position, or 0 when the caller does not know. Returns the number of images
// for multi-image formats (TIFF pages, GIF images), 0 otherwise.
using TIEBuiltinRead = int (*)(TStream& stream, dib::Dib& bitmap, int64_t size, bool paramsOnly,
                               TIOParamsVals& params, TProgressRec& progress);
using TIEBuiltinWrite = void (*)(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params,
                                 TProgressRec& progress);
using TIEBuiltinTry = bool (*)(TStream& stream);
// Adds the bitmap as a further image to an existing multi-image file; returns
// the new image's index (or what the format reports).
using TIEBuiltinInsert = int (*)(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params,
                                 TProgressRec& progress);

struct TIEBuiltinCodec {
    TIEBuiltinRead Read = nullptr;
    TIEBuiltinWrite Write = nullptr;
    TIEBuiltinTry Try = nullptr;
    TIEBuiltinInsert Insert = nullptr;
};

// The codec of built-in format `fileType` (1..11). BMP and PNG are present
// from the start; each other format unit is installed by the program's
// start-up (as it installs the LZW hooks). An empty slot makes every read or
// write of that format fail with a message.
void IESetBuiltinCodec(int fileType, const TIEBuiltinCodec& codec);
TIEBuiltinCodec IEGetBuiltinCodec(int fileType);

// Start-up wiring of the codecs: the GIF and TIFF formats and the LZW coders
// they call through the default hooks. Without it GIF cannot be read or
// written and LZW TIFF files cannot be read. Programs with Qt call
// IEInstallCoders (Iecoders.h), which adds the metafile renderer.
void IEInstallCodecs();

// ---- Picture view seam ----
// What the I/O object needs of a picture view it is attached to.
class TIEImageView {
public:
    virtual ~TIEImageView() = default;
    virtual dib::Dib* Bitmap() = 0;
    virtual void SetDpi(int dpiX, int dpiY) = 0;
    virtual TColor Background() const = 0;
    virtual void SetBackground(TColor color) = 0;
    virtual void Update() = 0;
    virtual int DpiX() const { return gSystemDPIX; }
    virtual int DpiY() const { return gSystemDPIY; }
};

// Loads and draws metafiles (WMF, EMF) for ImportMetafile.
class TIEMetafileRenderer {
public:
    virtual ~TIEMetafileRenderer() = default;
    // Size of the metafile in pixels; false when it cannot be read.
    virtual bool Load(const std::string& name, int& width, int& height, bool& enhanced) = 0;
    // Draws the loaded metafile at (0, 0) of a 24-bit picture.
    virtual void Draw(dib::Dib& target) = 0;
};

// Makes the renderer ImportMetafile draws with when the I/O object has none
// of its caller's; installed by the program's start-up (IEInstallCoders).
// Empty: metafiles cannot be imported.
using TIEMetafileRendererFactory = std::unique_ptr<TIEMetafileRenderer> (*)();
extern TIEMetafileRendererFactory gIEMetafileRendererFactory;

// Scanner settings of TImageIO::Acquire.
struct TIETwainParams {
    std::string SelectedSource; // SANE device name; empty: the first scanner found
    bool Color = true;          // else grey
    int Dpi = 0;                // 0: the scanner's own setting
};

// ---- Parameter dialog seam ----
// Pages the parameter dialog can show (bits of TPreviewParamsSet).
enum TPreviewParams : uint8_t { ppALL, ppAUTO, ppJPEG, ppTIFF, ppGIF, ppBMP, ppPCX, ppPNG, ppTGA };
using TPreviewParamsSet = uint16_t;
constexpr TPreviewParamsSet PreviewPage(TPreviewParams page) { return TPreviewParamsSet(1u << page); }
// Options of the parameter dialog (bits of TIOPreviewsParams).
enum TIOPreviewsParam : uint8_t { ioppDefaultLockPreview };
using TIOPreviewsParams = uint8_t;

// The parameter dialog as the I/O object drives it; the editor supplies it.
class TIEPreviewForm {
public:
    virtual ~TIEPreviewForm() = default;
    // Builds the pages of the set; false when none applies.
    virtual bool SetPreviewParams(TPreviewParamsSet pages) = 0;
    // True when closed with OK (the edited parameters are then in Params).
    virtual bool ShowModal() = 0;
};
struct TIEPreviewSetup {
    bool LockPreview = false;
    TIOParamsVals* Params = nullptr; // edited on OK only
    dib::Dib Bitmap;                 // a copy of the picture to preview
};
using TIEPreviewFormFactory = std::function<std::unique_ptr<TIEPreviewForm>(TImageIO& owner, TIEPreviewSetup setup)>;
// Installed once by the program that has windows; empty: DoPreviews is false.
extern TIEPreviewFormFactory gIEPreviewFormFactory;

// ---- Format detection ----
int FindStreamFormat(TStream& stream);
int FindFileFormat(const std::string& name, bool verify);

// ---- The I/O object ----
class TImageIO {
public:
    TImageIO();
    TImageIO(const TImageIO&) = delete;
    TImageIO& operator=(const TImageIO&) = delete;

    // Attachment (exclusive: a bitmap clears the view, a view replaces the bitmap).
    void SetAttachedBitmap(dib::Dib* bitmap);
    dib::Dib* AttachedBitmap() const { return bitmap_; }
    void SetAttachedImageView(TIEImageView* view);
    TIEImageView* AttachedImageView() const { return view_; }
    // The attached view replaced its bitmap.
    void OnBitmapChange();

    TColor Background() const;
    void SetBackground(TColor color);

    void Update();
    void Clear();
    void AssignParams(const TImageIO& source) { Params.Assign(source.Params); }
    void AssignParams(const TIOParamsVals& source) { Params.Assign(source); }

    // Dispatching entry points.
    void LoadFromFile(const std::string& name);
    void SaveToFile(const std::string& name);
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream, int format);
    void ParamsFromFile(const std::string& name);
    void ParamsFromStream(TStream& stream);

    // Per-format entry points.
    void LoadFromFileJpeg(const std::string& name);
    void LoadFromStreamJpeg(TStream& stream);
    void SaveToFileJpeg(const std::string& name);
    void SaveToStreamJpeg(TStream& stream);
    void LoadFromFilePNG(const std::string& name);
    void LoadFromStreamPNG(TStream& stream);
    void SaveToFilePNG(const std::string& name);
    void SaveToStreamPNG(TStream& stream);
    int LoadFromFileTIFF(const std::string& name);
    int LoadFromStreamTIFF(TStream& stream);
    void SaveToFileTIFF(const std::string& name);
    void SaveToStreamTIFF(TStream& stream);
    int InsertToFileTIFF(const std::string& name);
    void LoadFromFilePCX(const std::string& name);
    void LoadFromStreamPCX(TStream& stream);
    void SaveToFilePCX(const std::string& name);
    void SaveToStreamPCX(TStream& stream);
    int LoadFromFileGif(const std::string& name);
    int LoadFromStreamGif(TStream& stream);
    void SaveToFileGif(const std::string& name);
    void SaveToStreamGif(TStream& stream);
    int InsertToFileGif(const std::string& name);
    void LoadFromFileBMP(const std::string& name);
    void LoadFromStreamBMP(TStream& stream);
    void SaveToFileBMP(const std::string& name);
    void SaveToStreamBMP(TStream& stream);
    void LoadFromFileICO(const std::string& name);
    void LoadFromStreamICO(TStream& stream);
    void LoadFromFileCUR(const std::string& name);
    void LoadFromStreamCUR(TStream& stream);
    void LoadFromFileTGA(const std::string& name);
    void LoadFromStreamTGA(TStream& stream);
    void SaveToFileTGA(const std::string& name);
    void SaveToStreamTGA(TStream& stream);
    // Draws a WMF/EMF file into the bitmap through MetafileRenderer;
    // width or height -1 keeps the metafile's proportions.
    void ImportMetafile(const std::string& name, int width, int height);
    // Scans one page into the bitmap with the source of TWainParams; false
    // (Aborting set) on failure or when stopped from OnProgress.
    bool Acquire();
    // Lets OnSelectAcquireSource choose among the scanners found and keeps
    // the choice in TWainParams; false when nothing was chosen.
    bool SelectAcquireSource();
    // Lets the user edit Params for the pages of the set in the parameter
    // dialog; true when the dialog closed with OK.
    bool DoPreviews(TPreviewParamsSet pages);

    TIOParamsVals Params;
    bool Aborting = false;
    // The message of the failure that set Aborting (empty when none was given).
    std::string LastError;
    // Set by a read that succeeded with only part of the picture (empty when
    // the picture was read whole); the editor tells the person.
    std::string LastWarning;
    bool StreamHeaders = false;
    TProgressEvent OnProgress;
    // Called by Update when no view is attached (the bitmap changed).
    std::function<void()> OnBitmapModified;
    TIEMetafileRenderer* MetafileRenderer = nullptr; // not owned; nil: the installed renderer
    TIETwainParams TWainParams;
    TIOPreviewsParams PreviewsParams = 0;
    // Fired with the parameter dialog just before it is shown.
    std::function<void(TImageIO& sender, TIEPreviewForm& form)> OnIOPreview;
    // Shows the scanner names (set by the window that owns this object);
    // returns the index chosen, or -1.
    std::function<int(const std::vector<std::string>& names)> OnSelectAcquireSource;

private:
    TProgressRec Begin();
    void ApplyDpi();
    void After(const std::string& name, int fileType, bool dpi);
    void PrepareForWrite();
    int ReadBuiltin(int fileType, TStream& stream, int64_t size, bool paramsOnly, TProgressRec& progress);
    int LoadFileAs(const std::string& name, int fileType);
    bool WriteBuiltin(int fileType, TStream& stream, TProgressRec& progress);
    void FailWith(const std::string& message);
    bool OpenRead(TFileStream& file, const std::string& name);
    bool OpenCreate(TFileStream& file, const std::string& name);
    void SaveWithHeader(TStream& stream, int fileType, const char tag[4], bool patchAfterAbort);
    void LoadFromTable(const std::string& name, TStream& stream, const TIEFileFormatInfo& info);
    void WriteThroughTable(TStream* stream, const std::string& name);

    dib::Dib* bitmap_ = nullptr;
    TIEImageView* view_ = nullptr;
    TColor background_ = 0;
};

} // namespace imageio
