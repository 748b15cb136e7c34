// The image I/O object: picks a codec by extension, number or content, hands
// it the bitmap, the parameters and a progress record, and records what was
// read afterwards.
#include "Imageio.h"

#include "Bmpfilt.h"
#include "Giffilter.h"
#include "Giflzw.h"
#include "Icofilt.h"
#include "Ieutils.h"
#include "Ietgafil.h"
#include "Jpegfilt.h"
#include "Pcxfilter.h"
#include "Pngfilt.h"
#include "Pngfiltw.h"
#include "Tiffilt.h"
#include "Tiflzw.h"

#include <array>
#include <cctype>
#include <cstring>

namespace imageio {

namespace {

// Adapts ReadPNGStream to the signature the codec table expects. The size argument is dropped, and
// the result is 0 whatever happened, so for PNG the count says nothing about success; a failure
// shows in the progress record.
int ReadPNGBuiltin(TStream& stream, dib::Dib& bitmap, int64_t, bool paramsOnly, TIOParamsVals& params,
                   TProgressRec& progress)
{
    ReadPNGStream(stream, bitmap, params, progress, paramsOnly);
    return 0;
}

// Table indexed by the io... format number. The static is built on the first call, so it is ready
// even for code that runs before main. Slot 0 stays empty, and so do the slots for TIFF, GIF, WMF
// and EMF until IESetBuiltinCodec fills them. ICO and CUR have a reader but no writer; PCX has no
// content probe because DetectFormat checks its bytes itself.
std::array<TIEBuiltinCodec, 12>& Codecs()
{
    static std::array<TIEBuiltinCodec, 12> codecs = [] {
        std::array<TIEBuiltinCodec, 12> c{};
        c[ioBMP] = TIEBuiltinCodec{BMPReadStream, BMPWriteStream, IsBMPStream, nullptr};
        c[ioPNG] = TIEBuiltinCodec{ReadPNGBuiltin, WritePNGStream, IsPNGStream, nullptr};
        c[ioJPEG] = TIEBuiltinCodec{ReadJPegStream, WriteJPegStream, JpegTryStream, nullptr};
        c[ioPCX] = TIEBuiltinCodec{ReadPcxStream, WritePcxStream, nullptr, nullptr};
        c[ioTGA] = TIEBuiltinCodec{ReadTGAStream, WriteTGAStream, TryTGA, nullptr};
        c[ioICO] = TIEBuiltinCodec{ICOReadStream, nullptr, ICOTryStream, nullptr};
        c[ioCUR] = TIEBuiltinCodec{CURReadStream, nullptr, CURTryStream, nullptr};
        return c;
    }();
    return codecs;
}

// The order of the names must follow the numeric values of the format constants, since the number
// is used directly as the index. Numbers outside 0 to 11 give an empty text.
const char* FormatName(int fileType)
{
    static const char* const names[] = {"", "TIFF", "GIF", "JPEG", "PCX", "BMP", "ICO", "CUR", "PNG", "WMF", "EMF", "TGA"};
    return fileType >= 0 && fileType <= 11 ? names[fileType] : "";
}

// Returns the extension in lower case with its dot, so "Photo.JPG" gives ".jpg". Callers that look
// it up in the format table strip the dot with substr(1), which is valid because a non-empty
// result has at least the dot.
std::string LowerExtension(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a directory: "my.dir/picture" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = name.substr(dot);
    // tolower is undefined for negative values other than EOF, so bytes above 127 have to go
    // through unsigned char first.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool ExtIn(const std::string& ext, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (ext == e)
            return true;
    return false;
}

// Bytes at the start of the stream, restoring the position.
size_t Peek(TStream& stream, int64_t start, void* buffer, size_t count)
{
    if (!stream.Seek(start))
        return 0;
    const size_t n = stream.Read(buffer, count);
    stream.Seek(start);
    return n;
}

// Text of the first `n` bytes read as a zero-terminated string.
std::string PeekText(TStream& stream, int64_t start, size_t n)
{
    // n may be at most 15, since the terminator is stored at buffer[n]. The returned string ends
    // at the first zero byte, which the callers use: asking for 5 bytes and comparing with "JFIF"
    // matches only when the fifth byte is zero, as it is in a block header.
    char buffer[16] = {};
    Peek(stream, start, buffer, n);
    buffer[n] = 0;
    return buffer;
}

// Runs a codec's own probe. The stream is put back to `start` before and after it, so a probe may
// read as far as it likes without disturbing the next one. A format without a probe counts as not
// matching.
bool TryBuiltin(int fileType, TStream& stream, int64_t start)
{
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(fileType);
    if (!codec.Try)
        return false;
    stream.Seek(start);
    const bool yes = codec.Try(stream);
    stream.Seek(start);
    return yes;
}

// The first match wins, so the order of the tests is part of the result. Formats registered in the
// table are asked before the built-in checks and can therefore claim a stream ahead of them.
// Returns 0 when nothing matches.
int DetectFormat(TStream& stream)
{
    const int64_t size = stream.Size();
    const int64_t start = stream.Position();
    for (const auto& info : iegFileFormats()) {
        if (!info->TryStream)
            continue;
        stream.Seek(start);
        if (info->TryStream(stream)) {
            stream.Seek(start);
            return info->FileType;
        }
    }
    stream.Seek(start);
    uint8_t head[2] = {};
    const size_t got = Peek(stream, start, head, 2);
    // The two bytes are combined low byte first, so a file starting with "BM" (0x42, 0x4D) gives
    // 0x4D42. When fewer than two bytes could be read the word is 0, which matches none of the
    // tests below.
    const unsigned word = got == 2 ? unsigned(head[0] | (head[1] << 8)) : 0;
    if (TryBuiltin(ioJPEG, stream, start))
        return ioJPEG;
    if (size > 12 && PeekText(stream, start, 5) == "JFIF")
        return ioJPEG;
    if (size > 13 && PeekText(stream, start, 3) == "GIF")
        return ioGIF;
    if (size > 12 && PeekText(stream, start, 5) == "PCX2")
        return ioPCX;
    // Four bytes are read but three compared, so this accepts the tag "PCX" only when a zero byte
    // follows it; "PCX2" was handled just above.
    if (size > 4 && PeekText(stream, start, 4) == "PCX")
        return ioPCX;
    if (size > 14 && word == 0x4D42)
        return ioBMP;
    if (size > 128 && got == 2 && head[0] == 0x0A && head[1] <= 5)
        return ioPCX;
    if (size > 12 && PeekText(stream, start, 5) == "TIFF")
        return ioTIFF;
    // "II" and "MM" are the two byte-order marks a TIFF file can start with. Both read the same in
    // either byte order.
    if (size > 8 && (word == 0x4949 || word == 0x4D4D))
        return ioTIFF;
    if (size > 8 && TryBuiltin(ioPNG, stream, start))
        return ioPNG;
    if (TryBuiltin(ioICO, stream, start))
        return ioICO;
    if (TryBuiltin(ioCUR, stream, start))
        return ioCUR;
    if (TryBuiltin(ioTGA, stream, start))
        return ioTGA;
    return 0;
}

// The 12 bytes that precede a picture embedded in a stream: tag, a zero word, and the number of
// picture bytes that follow. The length does not include the header itself.
struct BlockHeader {
    char tag[4] = {};
    uint32_t zero = 0;
    uint32_t length = 0;
};

bool ReadBlockHeader(TStream& stream, BlockHeader& header)
{
    return stream.ReadExact(header.tag, 4) && stream.ReadU32(header.zero) && stream.ReadU32(header.length);
}

// Writes exactly 12 bytes whatever the length is. SaveWithHeader relies on this when it overwrites
// a first header with the final one, and the loaders and savers use the same 12 in their offsets.
void WriteBlockHeader(TStream& stream, const char tag[4], uint32_t length)
{
    stream.WriteExact(tag, 4);
    stream.WriteU32(0);
    stream.WriteU32(length);
}

// Moves to `position`, or to the end when the stream is shorter.
void SeekClamped(TStream& stream, int64_t position)
{
    // The target comes from a length stored in the stream, which may claim more than is there.
    if (!stream.Seek(position))
        stream.Seek(stream.Size());
}

} // namespace

// Asked by ImportMetafile only when the object has no MetafileRenderer of its own. The renderer it
// returns belongs to that one import and is destroyed at its end.
TIEMetafileRendererFactory gIEMetafileRendererFactory = nullptr;

// Sets the LZW coders the GIF and TIFF units call through function pointers, then runs the install
// function of each unit. Codecs() itself has no entry for these two formats, and while their slots
// are empty ReadBuiltin and WriteBuiltin report them as not available.
void IEInstallCodecs()
{
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    DefGIF_LZWCOMPFUNC = GIFLZWCompress;
    DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
    DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    InstallGIFCodec();
    InstallTIFFCodec();
}

// Replaces the whole entry, so a codec given without a probe or an insert function removes the
// earlier one. The table is shared by all TImageIO objects, which look it up at each operation.
// Numbers outside 1 to 11 are ignored.
void IESetBuiltinCodec(int fileType, const TIEBuiltinCodec& codec)
{
    if (fileType >= 1 && fileType <= 11)
        Codecs()[size_t(fileType)] = codec;
}

// Returns a copy. An unknown number gives an empty entry, so callers test the function they need
// instead of the number.
TIEBuiltinCodec IEGetBuiltinCodec(int fileType)
{
    if (fileType >= 1 && fileType <= 11)
        return Codecs()[size_t(fileType)];
    return {};
}

// A probe that throws on odd data makes the stream unrecognised (0) instead of passing the
// exception on. The final seek is needed because an exception can leave the position anywhere.
int FindStreamFormat(TStream& stream)
{
    const int64_t start = stream.Position();
    int found = 0;
    try {
        found = DetectFormat(stream);
    } catch (...) {
        found = 0;
    }
    stream.Seek(start);
    return found;
}

int FindFileFormat(const std::string& name, bool verify)
{
    TFileStream file;
    if (!file.Open(name, TFileStream::Mode::Read))
        return 0;
    const int found = FindStreamFormat(file);
    // With `verify` the extension has to lead to the same format as the content. A PNG picture
    // named "a.jpg" gives 0, and so does a name with no extension or one the format table does not
    // know.
    if (verify) {
        const std::string ext = LowerExtension(name);
        const PIEFileFormatInfo info = ext.empty() ? nullptr : IEFileFormatGetInfo2(ext.substr(1));
        if (!info || info->FileType != found)
            return 0;
    }
    return found;
}

// ---------------------------------------------------------------------------

// The record learns its owner only once the attachment fields exist.
TImageIO::TImageIO() : Params(nullptr)
{
    Params.OwnerIO = this;
}

// A null bitmap is ignored while a view is attached, because the view supplies the bitmap.
// Attaching a bitmap lets go of the view. The pointer is only stored, so the bitmap must outlive
// its attachment.
void TImageIO::SetAttachedBitmap(dib::Dib* bitmap)
{
    if (!bitmap && view_)
        return;
    bitmap_ = bitmap;
    if (bitmap)
        view_ = nullptr;
}

// Passing null detaches the view only; bitmap_ keeps the value it had.
void TImageIO::SetAttachedImageView(TIEImageView* view)
{
    view_ = view;
    if (view)
        bitmap_ = view->Bitmap();
}

// bitmap_ is a copy of the view's pointer, so it has to be fetched again whenever the view gets
// another bitmap.
void TImageIO::OnBitmapChange()
{
    if (view_)
        bitmap_ = view_->Bitmap();
}

// While a view is attached its colour is used and background_ is left alone, so background_
// applies again once the view is gone.
TColor TImageIO::Background() const
{
    return view_ ? view_->Background() : background_;
}

void TImageIO::SetBackground(TColor color)
{
    if (view_)
        view_->SetBackground(color);
    else
        background_ = color;
}

// An attached view takes the notification itself; OnBitmapModified is called only for a bitmap
// attached without a view.
void TImageIO::Update()
{
    if (view_)
        view_->Update();
    else if (bitmap_ && OnBitmapModified)
        OnBitmapModified();
}

void TImageIO::Clear()
{
    if (!bitmap_)
        return;
    const TRGB c = ColorToRGB(Background());
    if (bitmap_->Bits() == 24 || bitmap_->Bits() == 32)
        bitmap_->Fill(c.b, c.g, c.r);
    else
        bitmap_->FillIndex(uint8_t((int(c.r) + c.g + c.b) / 3 >= 128 ? 0xFF : 0));
}

// Every operation starts here: it clears the abort flag and the texts of the operation before. The
// record returned holds pointers to this object's members, so it must not outlive the object, and
// calling Begin again resets what an earlier record reported. Some callers drop the result and
// want only the reset.
TProgressRec TImageIO::Begin()
{
    Aborting = false;
    LastError.clear();
    LastWarning.clear();
    TProgressRec progress;
    progress.OnProgress = OnProgress;
    progress.Sender = this;
    progress.AbortFlag = &Aborting;
    progress.ErrorText = &LastError;
    progress.WarningText = &LastWarning;
    return progress;
}

// Keeps the first message, which is nearest to the cause. Begin must therefore have run in the
// same operation, or the text of an earlier failure would stay in place.
void TImageIO::FailWith(const std::string& message)
{
    Aborting = true;
    if (LastError.empty())
        LastError = message;
}

void TImageIO::ApplyDpi()
{
    if (view_)
        view_->SetDpi(Params.DpiX, Params.DpiY);
}

// Runs after a read whether or not the codec aborted, so FileType set here does not prove success;
// callers check Aborting and LastError. `dpi` is false for the loaders that do not pass the
// resolution on to the view.
void TImageIO::After(const std::string& name, int fileType, bool dpi)
{
    Params.FileName = name;
    Params.FileType = fileType;
    if (dpi)
        ApplyDpi();
    if (fileType == ioPNG)
        SetBackground(RGBToColor(Params.PNG_Background));
    // For a transparent GIF the transparent colour becomes the background, ahead of the file's own
    // background colour.
    if (fileType == ioGIF)
        SetBackground(RGBToColor(Params.GIF_Transparent ? Params.GIF_TranspColor : Params.GIF_Background));
    Update();
}

// The conversion happens in the attached bitmap, not in a copy: after saving, an 8-bit or 32-bit
// picture is a 24-bit one for its owner too.
void TImageIO::PrepareForWrite()
{
    if (bitmap_)
        IEMake24Or1(*bitmap_);
}

bool TImageIO::OpenRead(TFileStream& file, const std::string& name)
{
    if (file.Open(name, TFileStream::Mode::Read))
        return true;
    FailWith("Cannot open the file " + name);
    return false;
}

bool TImageIO::OpenCreate(TFileStream& file, const std::string& name)
{
    if (file.Open(name, TFileStream::Mode::Create))
        return true;
    FailWith("Cannot create the file " + name);
    return false;
}

// `size` is the number of bytes the picture occupies where the caller knows it; most stream
// loaders pass 0. A missing reader is reported through the progress record and gives 0.
int TImageIO::ReadBuiltin(int fileType, TStream& stream, int64_t size, bool paramsOnly, TProgressRec& progress)
{
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(fileType);
    if (!codec.Read) {
        progress.Fail(std::string("Reading ") + FormatName(fileType) + " pictures is not available");
        return 0;
    }
    // Codecs take the bitmap by reference, so without an attached one they get a temporary that is
    // thrown away on return.
    dib::Dib scratch;
    dib::Dib& target = bitmap_ ? *bitmap_ : scratch;
    return codec.Read(stream, target, size, paramsOnly, Params, progress);
}

// Needs an attached bitmap, which the callers check. True means that the codec was run, not that
// it succeeded; errors are in the progress record. The codec is looked up before PrepareForWrite
// so that an unsupported format leaves the picture's depth unchanged.
bool TImageIO::WriteBuiltin(int fileType, TStream& stream, TProgressRec& progress)
{
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(fileType);
    if (!codec.Write) {
        progress.Fail(std::string("Writing ") + FormatName(fileType) + " pictures is not available");
        return false;
    }
    PrepareForWrite();
    codec.Write(stream, *bitmap_, Params, progress);
    return true;
}

// ---- file loaders ----

// Opens the file, reads it with the format's codec and records what was read;
// returns the codec's count (pages or images, where the format has them).
int TImageIO::LoadFileAs(const std::string& name, int fileType)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return 0;
    TFileStream file;
    if (!OpenRead(file, name))
        return 0;
    // Inputs that these readers take from the parameters.
    if (fileType == ioPNG)
        Params.PNG_Background = ColorToRGB(Background());
    if (fileType == ioPCX) {
        Params.FileName = name;
        Params.FileType = ioPCX;
    }
    const int count = ReadBuiltin(fileType, file, file.Size(), false, progress);
    file.Close();
    After(name, fileType, true);
    return count;
}

// Of these loaders only the TIFF and GIF ones hand the codec's count back.
void TImageIO::LoadFromFileJpeg(const std::string& name) { LoadFileAs(name, ioJPEG); }
void TImageIO::LoadFromFileBMP(const std::string& name) { LoadFileAs(name, ioBMP); }
void TImageIO::LoadFromFileICO(const std::string& name) { LoadFileAs(name, ioICO); }
void TImageIO::LoadFromFileCUR(const std::string& name) { LoadFileAs(name, ioCUR); }
void TImageIO::LoadFromFileTGA(const std::string& name) { LoadFileAs(name, ioTGA); }
void TImageIO::LoadFromFilePNG(const std::string& name) { LoadFileAs(name, ioPNG); }
int TImageIO::LoadFromFileTIFF(const std::string& name) { return LoadFileAs(name, ioTIFF); }
void TImageIO::LoadFromFilePCX(const std::string& name) { LoadFileAs(name, ioPCX); }
int TImageIO::LoadFromFileGif(const std::string& name) { return LoadFileAs(name, ioGIF); }

// ---- stream loaders ----

void TImageIO::LoadFromStreamJpeg(TStream& stream)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return;
    const int64_t start = stream.Position();
    BlockHeader header;
    // The block header is optional here and is looked for whatever StreamHeaders says. If it is
    // missing or the stream is too short for one, the position goes back and the data is read as a
    // bare JPEG with size 0.
    const bool withHeader = ReadBlockHeader(stream, header) && std::memcmp(header.tag, "JFIF", 4) == 0;
    if (!withHeader)
        stream.Seek(start);
    ReadBuiltin(ioJPEG, stream, withHeader ? int64_t(header.length) : 0, false, progress);
    // Leaves the stream just behind the block, wherever the decoder stopped, so that data stored
    // after it can be read. A block at 100 with length 5000 ends at 100 + 12 + 5000 = 5112.
    if (withHeader)
        SeekClamped(stream, start + 12 + int64_t(header.length));
    After("", ioJPEG, true);
}

void TImageIO::LoadFromStreamPNG(TStream& stream)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return;
    ReadBuiltin(ioPNG, stream, 0, false, progress);
    After("", ioPNG, true);
}

int TImageIO::LoadFromStreamTIFF(TStream& stream)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return 0;
    BlockHeader header;
    int64_t end = -1;
    // Unlike the JPEG loader, this one follows StreamHeaders strictly: a header is required when
    // it is set and not looked for when it is not. A wrong tag fails before the bitmap is touched.
    if (StreamHeaders) {
        if (!ReadBlockHeader(stream, header) || std::memcmp(header.tag, "TIFF", 4) != 0) {
            FailWith("The stream holds no TIFF block");
            return 0;
        }
        end = stream.Position() + int64_t(header.length);
    }
    const int count = ReadBuiltin(ioTIFF, stream, StreamHeaders ? int64_t(header.length) : 0, false, progress);
    // `end` is -1 when there was no header; the stream then stays where the codec left it.
    if (end >= 0)
        SeekClamped(stream, end);
    After("", ioTIFF, true);
    return count;
}

void TImageIO::LoadFromStreamPCX(TStream& stream)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return;
    int64_t size = stream.Size();
    int64_t end = -1;
    if (StreamHeaders) {
        const int64_t start = stream.Position();
        BlockHeader header;
        ReadBlockHeader(stream, header);
        if (std::memcmp(header.tag, "PCX", 3) != 0) {
            FailWith("The stream holds no PCX block");
            return;
        }
        // Two layouts are accepted. "PCX2" has the full 12-byte header with a length. Any other
        // fourth byte means that only a 4-byte tag precedes the data, so reading restarts at start
        // + 4, with the stream's size standing in for the unknown length and no end to move to.
        if (header.tag[3] != '2') {
            stream.Seek(start + 4);
        } else {
            size = int64_t(header.length);
            end = start + 12 + size;
        }
    }
    ReadBuiltin(ioPCX, stream, size, false, progress);
    if (end >= 0)
        SeekClamped(stream, end);
    After("", ioPCX, true);
}

// GIF streams carry no block header, even with StreamHeaders set, and the view's resolution is
// left as it is.
int TImageIO::LoadFromStreamGif(TStream& stream)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return 0;
    const int count = ReadBuiltin(ioGIF, stream, 0, false, progress);
    After("", ioGIF, false);
    return count;
}

// Loader for formats that are stored in a stream without a block header. The false given to After
// keeps the view's resolution unchanged, whereas loading the same format from a file applies it.
#define IE_STREAM_LOADER(Method, Type)                 \
    void TImageIO::Method(TStream& stream)             \
    {                                                  \
        TProgressRec progress = Begin();               \
        if (!bitmap_)                                  \
            return;                                    \
        ReadBuiltin(Type, stream, 0, false, progress); \
        After("", Type, false);                        \
    }

IE_STREAM_LOADER(LoadFromStreamBMP, ioBMP)
IE_STREAM_LOADER(LoadFromStreamICO, ioICO)
IE_STREAM_LOADER(LoadFromStreamCUR, ioCUR)
IE_STREAM_LOADER(LoadFromStreamTGA, ioTGA)
#undef IE_STREAM_LOADER

// ---- savers ----

#define IE_FILE_SAVER(Method, StreamMethod)            \
    void TImageIO::Method(const std::string& name)     \
    {                                                  \
        Begin();                                       \
        if (!bitmap_)                                  \
            return;                                    \
        TFileStream file;                              \
        if (!OpenCreate(file, name))                   \
            return;                                    \
        const bool headers = StreamHeaders;            \
        StreamHeaders = false;                         \
        StreamMethod(file);                            \
        StreamHeaders = headers;                       \
    }

IE_FILE_SAVER(SaveToFileJpeg, SaveToStreamJpeg)
IE_FILE_SAVER(SaveToFilePNG, SaveToStreamPNG)
IE_FILE_SAVER(SaveToFileTIFF, SaveToStreamTIFF)
IE_FILE_SAVER(SaveToFilePCX, SaveToStreamPCX)
IE_FILE_SAVER(SaveToFileGif, SaveToStreamGif)
IE_FILE_SAVER(SaveToFileBMP, SaveToStreamBMP)
IE_FILE_SAVER(SaveToFileTGA, SaveToStreamTGA)
#undef IE_FILE_SAVER

void TImageIO::SaveWithHeader(TStream& stream, int fileType, const char tag[4], bool patchAfterAbort)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return;
    // Read once so that the first header and its replacement agree. The file savers switch
    // StreamHeaders off around this call, which is why a saved file starts directly with the
    // picture data.
    const bool headers = StreamHeaders;
    const int64_t start = stream.Position();
    // The length is not known until the codec has written, so a header with length 0 holds the
    // place.
    if (headers)
        WriteBlockHeader(stream, tag, 0);
    WriteBuiltin(fileType, stream, progress);
    // JPEG and TIFF get their real length even after an abort; an aborted PCX keeps the length 0.
    if (headers && (patchAfterAbort || !Aborting)) {
        const int64_t end = stream.Position();
        stream.Seek(start);
        // The length leaves out the header: a block from 100 to 5112 holds 5012 - 12 = 5000 bytes.
        // This relies on the codec leaving the stream at the end of its data.
        WriteBlockHeader(stream, tag, uint32_t(end - start - 12));
        // Back to the end, so that whatever is written next does not overwrite the picture.
        stream.Seek(end);
    }
}

void TImageIO::SaveToStreamJpeg(TStream& stream)
{
    SaveWithHeader(stream, ioJPEG, "JFIF", true);
}

void TImageIO::SaveToStreamTIFF(TStream& stream)
{
    SaveWithHeader(stream, ioTIFF, "TIFF", true);
}

// The "2" in the tag tells LoadFromStreamPCX that a length follows.
void TImageIO::SaveToStreamPCX(TStream& stream)
{
    SaveWithHeader(stream, ioPCX, "PCX2", false);
}

// Saver for formats written without a block header, whatever StreamHeaders says; it matches the
// loaders that expect none.
#define IE_STREAM_SAVER(Method, Type)          \
    void TImageIO::Method(TStream& stream)     \
    {                                          \
        TProgressRec progress = Begin();       \
        if (!bitmap_)                          \
            return;                            \
        WriteBuiltin(Type, stream, progress);  \
    }

IE_STREAM_SAVER(SaveToStreamPNG, ioPNG)
IE_STREAM_SAVER(SaveToStreamGif, ioGIF)
IE_STREAM_SAVER(SaveToStreamBMP, ioBMP)
IE_STREAM_SAVER(SaveToStreamTGA, ioTGA)
#undef IE_STREAM_SAVER

int TImageIO::InsertToFileTIFF(const std::string& name)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return 0;
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(ioTIFF);
    // Checked before PrepareForWrite so that the bitmap is not converted for nothing.
    if (!codec.Insert) {
        progress.Fail("Adding pages to TIFF files is not available");
        return 0;
    }
    PrepareForWrite();
    return codec.Insert(name, *bitmap_, Params, progress);
}

int TImageIO::InsertToFileGif(const std::string& name)
{
    TProgressRec progress = Begin();
    if (!bitmap_)
        return 0;
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(ioGIF);
    if (!codec.Insert) {
        progress.Fail("Adding images to GIF files is not available");
        return 0;
    }
    PrepareForWrite();
    // Grows the logical screen to take in the new image at its offset, and does not shrink it:
    // with a screen 100 wide, an image 80 wide at x = 50 gives max(100, 130) = 130.
    Params.GIF_ScreenWidth = std::max(Params.GIF_ScreenWidth, bitmap_->Width() + Params.GIF_XPos);
    Params.GIF_ScreenHeight = std::max(Params.GIF_ScreenHeight, bitmap_->Height() + Params.GIF_YPos);
    // The GIF unit's insert also marks the file animated for the new screen size.
    return codec.Insert(name, *bitmap_, Params, progress);
}

// ---- dispatch ----

void TImageIO::LoadFromTable(const std::string& name, TStream& stream, const TIEFileFormatInfo& info)
{
    TProgressRec progress = Begin();
    if (bitmap_) {
        info.ReadStream(stream, *bitmap_, Params, progress, false);
    }
    After(name, info.FileType, true);
}

// The format is chosen by extension alone, without a look at the content; LoadFromStream does the
// opposite. Extensions not listed here go to the format table.
void TImageIO::LoadFromFile(const std::string& name)
{
    if (!bitmap_)
        return;
    const std::string ext = LowerExtension(name);
    if (ExtIn(ext, {".jpg", ".jpeg", ".jpe"}))
        return LoadFromFileJpeg(name);
    if (ext == ".png")
        return LoadFromFilePNG(name);
    if (ExtIn(ext, {".tif", ".tiff"})) {
        LoadFromFileTIFF(name);
        return;
    }
    if (ext == ".pcx")
        return LoadFromFilePCX(name);
    if (ext == ".gif") {
        LoadFromFileGif(name);
        return;
    }
    // Negative sizes ask ImportMetafile for the metafile's own size.
    if (ExtIn(ext, {".wmf", ".emf"}))
        return ImportMetafile(name, -1, -1);
    if (ExtIn(ext, {".bmp", ".dib", ".rle"}))
        return LoadFromFileBMP(name);
    if (ext == ".cur")
        return LoadFromFileCUR(name);
    if (ext == ".ico")
        return LoadFromFileICO(name);
    if (ExtIn(ext, {".tga", ".targa", ".vda", ".icb", ".vst", ".win"}))
        return LoadFromFileTGA(name);

    // Cleared first so that a failure below does not leave the name and type of the picture loaded
    // before.
    Params.FileName.clear();
    Params.FileType = 0;
    const PIEFileFormatInfo info = ext.empty() ? nullptr : IEFileFormatGetInfo2(ext.substr(1));
    if (!info || !info->ReadStream) {
        // Needed before FailWith, which would otherwise keep the message of an earlier operation.
        Begin();
        FailWith("Unknown picture format: " + name);
        return;
    }
    Begin();
    TFileStream file;
    if (!OpenRead(file, name))
        return;
    LoadFromTable(name, file, *info);
}

// With a null `stream` the file `name` is created; otherwise `name` serves only for its extension
// and the messages. The format is checked before anything is created, so an unknown one leaves no
// empty file behind.
void TImageIO::WriteThroughTable(TStream* stream, const std::string& name)
{
    const std::string ext = LowerExtension(name);
    Begin();
    const PIEFileFormatInfo info = ext.empty() ? nullptr : IEFileFormatGetInfo2(ext.substr(1));
    if (!info || !info->WriteStream) {
        FailWith("Pictures cannot be saved in this format: " + name);
        return;
    }
    if (!bitmap_)
        return;
    PrepareForWrite();
    TProgressRec progress = Begin();
    // Declared outside the block below because `stream` may point to it until WriteStream returns.
    TFileStream file;
    if (!stream) {
        if (!OpenCreate(file, name))
            return;
        stream = &file;
    }
    info->WriteStream(*stream, *bitmap_, Params, progress);
}

// Fewer extensions are handled directly than in LoadFromFile: ".jpe" or ".dib", for example, can
// be saved only if the format table has a writer for them.
void TImageIO::SaveToFile(const std::string& name)
{
    const std::string ext = LowerExtension(name);
    if (ExtIn(ext, {".jpg", ".jpeg"}))
        return SaveToFileJpeg(name);
    if (ext == ".pcx")
        return SaveToFilePCX(name);
    if (ext == ".gif")
        return SaveToFileGif(name);
    if (ExtIn(ext, {".tif", ".tiff"}))
        return SaveToFileTIFF(name);
    if (ext == ".png")
        return SaveToFilePNG(name);
    if (ext == ".bmp")
        return SaveToFileBMP(name);
    if (ext == ".tga")
        return SaveToFileTGA(name);
    WriteThroughTable(nullptr, name);
}

void TImageIO::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.Position();
    const int format = FindStreamFormat(stream);
    stream.Seek(start);
    switch (format) {
    case ioTIFF: LoadFromStreamTIFF(stream); return;
    case ioGIF: LoadFromStreamGif(stream); return;
    case ioJPEG: LoadFromStreamJpeg(stream); return;
    case ioPCX: LoadFromStreamPCX(stream); return;
    case ioBMP: LoadFromStreamBMP(stream); return;
    case ioICO: LoadFromStreamICO(stream); return;
    case ioCUR: LoadFromStreamCUR(stream); return;
    case ioPNG: LoadFromStreamPNG(stream); return;
    case ioTGA: LoadFromStreamTGA(stream); return;
    default: break;
    }
    // Reached for unrecognised streams (format 0) and for formats known only to the table.
    Params.FileName.clear();
    Params.FileType = 0;
    Begin();
    const PIEFileFormatInfo info = IEFileFormatGetInfo(format);
    if (!info || !info->ReadStream) {
        FailWith("The picture format of the stream is not recognised");
        return;
    }
    if (!bitmap_)
        return;
    LoadFromTable("", stream, *info);
}

void TImageIO::SaveToStream(TStream& stream, int format)
{
    switch (format) {
    case ioTIFF: SaveToStreamTIFF(stream); return;
    case ioGIF: SaveToStreamGif(stream); return;
    case ioJPEG: SaveToStreamJpeg(stream); return;
    case ioPCX: SaveToStreamPCX(stream); return;
    case ioBMP: SaveToStreamBMP(stream); return;
    case ioPNG: SaveToStreamPNG(stream); return;
    case ioTGA: SaveToStreamTGA(stream); return;
    default: break;
    }
    // The table writer picks its format by extension, so the number is turned into a name such as
    // ".abc". A format without an extension gives an empty name, which WriteThroughTable refuses.
    const std::string ext = IEFileFormatGetExt(format, 0);
    WriteThroughTable(&stream, ext.empty() ? std::string() : "." + ext);
}

namespace {

// Reads the parameters of `fileType` silently; false when the probe failed.
bool ProbeParams(int fileType, TStream& stream, dib::Dib& bitmap, TIOParamsVals& params)
{
    // The record uses its own abort flag and has no error text or progress callback attached, so a
    // failed probe leaves Aborting and LastError of the TImageIO as they were.
    bool abortFlag = false;
    TProgressRec silent;
    silent.AbortFlag = &abortFlag;
    const TIEBuiltinCodec codec = IEGetBuiltinCodec(fileType);
    if (fileType >= 1 && fileType <= 11 && codec.Read) {
        // The PCX and BMP readers are given the stream's size, the other built-in ones 0.
        const int64_t size = (fileType == ioPCX || fileType == ioBMP) ? stream.Size() : 0;
        codec.Read(stream, bitmap, size, true, params, silent);
    } else if (const PIEFileFormatInfo info = IEFileFormatGetInfo(fileType); info && info->ReadStream) {
        info->ReadStream(stream, bitmap, params, silent, true);
    } else {
        return false;
    }
    return !abortFlag;
}

} // namespace

// Detection requires the extension to agree with the content, and exceptions are swallowed:
// FileType 0 is the one sign of failure. Begin is not called, so LastError and Aborting keep their
// values. FileName is set last and also after a failure.
void TImageIO::ParamsFromFile(const std::string& name)
{
    try {
        Params.FileType = FindFileFormat(name, true);
        TFileStream file;
        if (file.Open(name, TFileStream::Mode::Read)) {
            dib::Dib scratch;
            if (!ProbeParams(Params.FileType, file, bitmap_ ? *bitmap_ : scratch, Params))
                Params.FileType = 0;
        } else {
            Params.FileType = 0;
        }
    } catch (...) {
        Params.FileType = 0;
    }
    Params.FileName = name;
}

// Works like ParamsFromFile but from the content alone. FileName is not changed, and the stream is
// not moved back after the parameters are read.
void TImageIO::ParamsFromStream(TStream& stream)
{
    try {
        Params.FileType = FindStreamFormat(stream);
        dib::Dib scratch;
        if (!ProbeParams(Params.FileType, stream, bitmap_ ? *bitmap_ : scratch, Params))
            Params.FileType = 0;
    } catch (...) {
        Params.FileType = 0;
    }
}

void TImageIO::ImportMetafile(const std::string& name, int width, int height)
{
    Begin();
    // A zero size or a missing bitmap ends the import without an error text.
    if (width == 0 || height == 0 || !bitmap_)
        return;
    int mw = 0, mh = 0;
    bool enhanced = false;
    // Without a renderer of the caller's, the installed one draws.
    std::unique_ptr<TIEMetafileRenderer> own;
    // The caller's renderer is only borrowed. One made by the factory is held by `own`, which
    // keeps it alive until the drawing below is done.
    TIEMetafileRenderer* renderer = MetafileRenderer;
    if (!renderer && gIEMetafileRendererFactory) {
        own = gIEMetafileRendererFactory();
        renderer = own.get();
    }
    if (!renderer) {
        FailWith("Metafiles cannot be imported here");
        return;
    }
    if (!renderer->Load(name, mw, mh, enhanced)) {
        FailWith("Cannot read the metafile " + name);
        return;
    }
    if (mw == 0 || mh == 0) {
        FailWith("The metafile " + name + " has no size");
        return;
    }
    // With both sizes given the proportions are not kept. With one negative it follows from the
    // other: a 400 x 200 metafile with height 100 becomes 100 * 400 / 200 = 200 wide. With both
    // negative the metafile's own size stays.
    if (width >= 0 && height >= 0) {
        mw = width;
        mh = height;
    } else if (width < 0 && height >= 0) {
        // Computed before mh is overwritten, since the ratio needs the original height; the 64-bit
        // product cannot overflow.
        mw = int(int64_t(height) * mw / mh);
        mh = height;
    } else if (height < 0 && width >= 0) {
        mh = int(int64_t(width) * mh / mw);
        mw = width;
    }
    // Holds the longer side to 2800 and scales the other: 5600 x 1400 becomes 2800 x 700. The
    // shorter side is computed first because it needs the old value of the longer one.
    if (mw > 2800 || mh > 2800) {
        if (mw >= mh) {
            mh = int(int64_t(mh) * 2800 / mw);
            mw = 2800;
        } else {
            mw = int(int64_t(mw) * 2800 / mh);
            mh = 2800;
        }
    }
    // The picture is one pixel smaller each way than the size computed above, so 400 x 200 gives
    // 399 x 199, and a side of 1 leaves no pixels. Params is filled in only after this succeeds,
    // so a failed import keeps the earlier values.
    if (!IECreatePicture(*bitmap_, mw - 1, mh - 1, 24)) {
        FailWith("The metafile " + name + " is too small or too large");
        return;
    }
    Params.FileName = name;
    Params.FileType = enhanced ? ioEMF : ioWMF;
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = 3;
    Params.Width = bitmap_->Width();
    Params.Height = bitmap_->Height();
    // The system's resolution is used, and DpiKnown is false to mark that it was not read from the
    // metafile.
    Params.DpiX = gSystemDPIX;
    Params.DpiY = gSystemDPIY;
    Params.DpiKnown = false;
    Params.FreeColorMap();
    ApplyDpi();
    // The new picture is zero-filled, which is black at 24 bits. It has to be painted with the
    // background before the renderer draws on top, or the areas the drawing leaves out would stay
    // black.
    Clear();
    renderer->Draw(*bitmap_);
    Update();
}

} // namespace imageio
