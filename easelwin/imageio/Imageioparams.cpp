// The format-parameter record: defaults, copying, the versioned parameter
// stream and the short description of the last file's format.
#include "Imageio.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>

namespace imageio {

// ReadJPegStream gives these values to a picture whose file states no usable resolution.
int gSystemDPIX = 96;
int gSystemDPIY = 96;

// SetDefaultParams copies these four pointers into the record. Setting one later does not reach a
// record that exists already until its defaults are set again.
TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC = nullptr;
TGIFLZWCompFunc DefGIF_LZWCOMPFUNC = nullptr;
TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC = nullptr;
TTIFFLZWCompFunc DefTIFF_LZWCOMPFUNC = nullptr;

// Keeps the first message: a later failure finds ErrorText filled and leaves it alone, so the text
// names the cause and not what followed from it. The abort flag is set on every call, even when
// the message is dropped. Either pointer may be null.
void TProgressRec::Fail(const std::string& message)
{
    if (ErrorText && ErrorText->empty())
        *ErrorText = message;
    if (AbortFlag)
        *AbortFlag = true;
}

// Works like Fail with the first warning kept, but leaves AbortFlag alone, so the operation goes
// on.
void TProgressRec::Warn(const std::string& message)
{
    if (WarningText && WarningText->empty())
        *WarningText = message;
}

namespace {

// Today's local date as days since 30 December 1899, time of day 0.
double TodayAsDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, while the calendar types want the full year and
    // months from 1.
    const year_month_day today{year(local.tm_year + 1900), month(unsigned(local.tm_mon + 1)),
                               day(unsigned(local.tm_mday))};
    const year_month_day epoch{year(1899), month(12), day(30)};
    // sys_days serves only to subtract two calendar dates, and no time zone enters here. 1 January
    // 1900 gives 2, because 31 December 1899 is day 1.
    return double((sys_days(today) - sys_days(epoch)).count());
}

// A string is stored as its byte count followed by the bytes without a terminator; an empty string
// is just the count 0. GetString reads the same form.
void PutString(TStream& s, const std::string& text)
{
    s.WriteI32(int32_t(text.size()));
    s.WriteExact(text.data(), text.size());
}

// Writes the three bytes in the order TRGB holds them in memory. The colour map is written the
// same way as one block, so both rely on TRGB being exactly three bytes without padding.
void PutColor(TStream& s, TRGB c)
{
    s.WriteExact(&c, 3);
}

// The eight bytes go out in the machine's own order, and GetDouble copies them back the same way.
void PutDouble(TStream& s, double v)
{
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    s.WriteExact(b, 8);
}

// Reads of the parameter stream never fail: what is missing reads as zero.
int32_t GetI32(TStream& s)
{
    // The result of ReadI32 is not looked at, so the rule above rests on ReadI32 setting v even
    // when the stream has ended.
    int32_t v;
    s.ReadI32(v);
    return v;
}

uint8_t GetU8(TStream& s)
{
    uint8_t v;
    s.ReadU8(v);
    return v;
}

bool GetBool(TStream& s)
{
    return GetU8(s) != 0;
}

TRGB GetColor(TStream& s)
{
    TRGB c;
    // A colour that is cut off after one or two bytes is dropped as a whole, so no mixture of read
    // and unread parts comes back.
    if (!s.ReadExact(&c, 3))
        c = TRGB{};
    return c;
}

double GetDouble(TStream& s)
{
    // The buffer starts as zeros, so a value missing from the stream comes back as 0.0.
    uint8_t b[8] = {};
    s.ReadExact(b, 8);
    double v;
    std::memcpy(&v, b, 8);
    return v;
}

// The count is checked against the bytes left before memory is taken: a count of 1000000 with 20
// bytes left gives an empty string and allocates nothing. In that case only the count has been
// consumed, and the next field is read from right behind it.
std::string GetString(TStream& s)
{
    const int32_t n = GetI32(s);
    if (n <= 0 || n > s.Remaining())
        return {};
    std::string text(size_t(n), '\0');
    if (!s.ReadExact(text.data(), text.size()))
        return {};
    return text;
}

} // namespace

// OwnerIO has to be set before the body runs, because SetDefaultParams takes the size and
// resolution from the owner's bitmap and view.
TIOParamsVals::TIOParamsVals(TImageIO* owner) : OwnerIO(owner)
{
    SetDefaultParams();
}

// Copies the entries, so the caller keeps its array. A null pointer or a count of zero or less
// removes the map. ColorMapCount is set together with the vector so that the two agree.
void TIOParamsVals::SetColorMap(const TRGB* entries, int count)
{
    if (count <= 0 || !entries) {
        FreeColorMap();
        return;
    }
    ColorMap.assign(entries, entries + count);
    ColorMapCount = count;
}

// Resets the record but leaves OwnerIO alone. Width and Height change only when the owner has a
// bitmap attached, and DpiX and DpiY only when it has a view; otherwise they keep their present
// values.
void TIOParamsVals::SetDefaultParams()
{
    FreeColorMap();
    FileName.clear();
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    if (OwnerIO && OwnerIO->AttachedBitmap()) {
        Width = OwnerIO->AttachedBitmap()->Width();
        Height = OwnerIO->AttachedBitmap()->Height();
    }
    if (OwnerIO && OwnerIO->AttachedImageView()) {
        DpiX = OwnerIO->AttachedImageView()->DpiX();
        DpiY = OwnerIO->AttachedImageView()->DpiY();
    }
    DpiKnown = true;
    FileType = 0;
    TIFF_Compression = ioTIFF_UNCOMPRESSED;
    TIFF_ImageIndex = 0;
    TIFF_PhotometInterpret = ioTIFF_RGB;
    TIFF_PlanarConf = 1;
    TIFF_XPos = TIFF_YPos = 0;
    TIFF_DocumentName.clear();
    TIFF_ImageDescription.clear();
    TIFF_PageName.clear();
    TIFF_PageNumber = TIFF_PageCount = 0;
    // Takes the process-wide functions as they are at this moment; the GIF pair further down is
    // treated alike.
    TIFF_LZWDecompFunc = DefTIFF_LZWDECOMPFUNC;
    TIFF_LZWCompFunc = DefTIFF_LZWCOMPFUNC;
    GIF_Version = "GIF89a";
    GIF_ImageIndex = GIF_XPos = GIF_YPos = GIF_DelayTime = 0;
    GIF_Transparent = false;
    GIF_TranspColor = TRGB{};
    GIF_Interlaced = false;
    GIF_ScreenWidth = GIF_ScreenHeight = 0;
    GIF_Background = TRGB{};
    GIF_Ratio = 0;
    GIF_LZWDecompFunc = DefGIF_LZWDECOMPFUNC;
    GIF_LZWCompFunc = DefGIF_LZWCOMPFUNC;
    JPEG_ColorSpace = ioJPEG_YCbCr;
    JPEG_Quality = 50;
    JPEG_DCTMethod = ioJPEG_ISLOW;
    JPEG_OptimalHuffman = false;
    JPEG_Smooth = 0;
    JPEG_Progressive = false;
    JPEG_Scale = ioJPEG_FULLSIZE;
    PCX_Version = 5;
    PCX_Compression = ioPCX_RLE;
    BMP_Version = ioBMP_BM3;
    BMP_Compression = ioBMP_UNCOMPRESSED;
    ICO_ImageIndex = 0;
    ICO_Background = TRGB{255, 255, 255};
    CUR_ImageIndex = CUR_XHotSpot = CUR_YHotSpot = 0;
    CUR_Background = TRGB{255, 255, 255};
    PNG_Interlaced = false;
    PNG_Background = TRGB{};
    PNG_Filter = ioPNG_FILTER_NONE;
    PNG_Compression = 5;
    TGA_XPos = TGA_YPos = 0;
    TGA_Compressed = true;
    TGA_ImageID.clear();
    TGA_Author.clear();
    // The date is that of the call, so two records given their defaults on different days differ
    // here.
    TGA_Date = TodayAsDateTime();
    TGA_JobName.clear();
    TGA_Background = TRGB{};
    TGA_AspectRatio = 1.0;
    TGA_Gamma = 2.2;
    TGA_GrayLevel = false;
}

// Copies every field, the colour map and the LZW functions included, except the owner: a record
// stays tied to the TImageIO it was made for.
void TIOParamsVals::Assign(const TIOParamsVals& source)
{
    if (&source == this)
        return;
    // The copy below overwrites OwnerIO, so it has to be saved first and put back afterwards.
    TImageIO* owner = OwnerIO;
    *this = source;
    OwnerIO = owner;
}

// The stream carries no field names, so the order and width of the writes are the format, and
// LoadFromStream has to read in exactly this order. A new field needs a higher version number here
// and a test for it there. OwnerIO, DpiKnown and the LZW functions are not stored.
void TIOParamsVals::SaveToStream(TStream& s) const
{
    // The version comes first, because LoadFromStream needs it to know which fields follow.
    s.WriteI32(3);
    PutString(s, FileName);
    s.WriteI32(FileType);
    for (int32_t v : {BitsPerSample, SamplesPerPixel, Width, Height, DpiX, DpiY})
        s.WriteI32(v);
    // The count and the entries written always agree.
    const int32_t count = int32_t(ColorMap.size()) < ColorMapCount ? int32_t(ColorMap.size()) : ColorMapCount;
    // With 16 entries in the vector and a ColorMapCount of 256, 16 is written. A negative count is
    // written as 0, and then no entries follow.
    s.WriteI32(count > 0 ? count : 0);
    if (count > 0)
        s.WriteExact(ColorMap.data(), size_t(count) * 3);
    s.WriteU8(TIFF_Compression);
    s.WriteI32(TIFF_ImageIndex);
    s.WriteU8(TIFF_PhotometInterpret);
    for (int32_t v : {TIFF_PlanarConf, TIFF_XPos, TIFF_YPos})
        s.WriteI32(v);
    PutString(s, TIFF_DocumentName);
    PutString(s, TIFF_ImageDescription);
    PutString(s, TIFF_PageName);
    s.WriteI32(TIFF_PageNumber);
    s.WriteI32(TIFF_PageCount);
    PutString(s, GIF_Version);
    for (int32_t v : {GIF_ImageIndex, GIF_XPos, GIF_YPos, GIF_DelayTime})
        s.WriteI32(v);
    s.WriteU8(GIF_Transparent);
    PutColor(s, GIF_TranspColor);
    s.WriteU8(GIF_Interlaced);
    s.WriteI32(GIF_ScreenWidth);
    s.WriteI32(GIF_ScreenHeight);
    PutColor(s, GIF_Background);
    s.WriteI32(GIF_Ratio);
    s.WriteU8(JPEG_ColorSpace);
    s.WriteI32(JPEG_Quality);
    s.WriteU8(JPEG_DCTMethod);
    s.WriteU8(JPEG_OptimalHuffman);
    s.WriteI32(JPEG_Smooth);
    s.WriteU8(JPEG_Progressive);
    s.WriteU8(JPEG_Scale);
    s.WriteI32(PCX_Version);
    s.WriteU8(PCX_Compression);
    s.WriteU8(BMP_Version);
    s.WriteU8(BMP_Compression);
    s.WriteI32(ICO_ImageIndex);
    PutColor(s, ICO_Background);
    for (int32_t v : {CUR_ImageIndex, CUR_XHotSpot, CUR_YHotSpot})
        s.WriteI32(v);
    PutColor(s, CUR_Background);
    s.WriteU8(PNG_Interlaced);
    PutColor(s, PNG_Background);
    s.WriteU8(PNG_Filter);
    s.WriteI32(PNG_Compression);
    s.WriteI32(TGA_XPos);
    s.WriteI32(TGA_YPos);
    s.WriteU8(TGA_Compressed);
    PutString(s, TGA_ImageID);
    PutString(s, TGA_Author);
    PutDouble(s, TGA_Date);
    PutString(s, TGA_JobName);
    PutColor(s, TGA_Background);
    PutDouble(s, TGA_AspectRatio);
    PutDouble(s, TGA_Gamma);
    s.WriteU8(TGA_GrayLevel);
}

// Reads versions 0 to 3. A version outside that range leaves the record untouched. Fields that an
// older version lacks keep the values they had, so a caller who wants defaults there sets them
// before loading. An empty stream reads as version 0, and the fields of that version become zero
// or empty.
void TIOParamsVals::LoadFromStream(TStream& s)
{
    const int32_t v = GetI32(s);
    if (v > 3 || v < 0)
        return;
    FileName = GetString(s);
    // Versions 0 and 1 hold the type in one byte, later ones in four. Reading the wrong width
    // would shift every field behind it.
    FileType = v >= 2 ? GetI32(s) : GetU8(s);
    BitsPerSample = GetI32(s);
    SamplesPerPixel = GetI32(s);
    Width = GetI32(s);
    Height = GetI32(s);
    DpiX = GetI32(s);
    DpiY = GetI32(s);
    // The old map goes first, so a record whose stream has no map, or a refused count, ends up
    // without one.
    FreeColorMap();
    // The test below multiplies in 64 bits: a count of 1000000000 needs 3000000000 bytes, which
    // would overflow 32 bits and could pass as small.
    const int32_t count = GetI32(s);
    // A count the stream cannot hold is not believed.
    if (count > 0 && int64_t(count) * 3 <= s.Remaining()) {
        std::vector<TRGB> map(static_cast<size_t>(count));
        s.ReadExact(map.data(), size_t(count) * 3);
        ColorMap = std::move(map);
        ColorMapCount = count;
    }
    TIFF_Compression = GetU8(s);
    TIFF_ImageIndex = GetI32(s);
    TIFF_PhotometInterpret = GetU8(s);
    TIFF_PlanarConf = GetI32(s);
    TIFF_XPos = GetI32(s);
    TIFF_YPos = GetI32(s);
    TIFF_DocumentName = GetString(s);
    TIFF_ImageDescription = GetString(s);
    TIFF_PageName = GetString(s);
    TIFF_PageNumber = GetI32(s);
    TIFF_PageCount = GetI32(s);
    GIF_Version = GetString(s);
    GIF_ImageIndex = GetI32(s);
    GIF_XPos = GetI32(s);
    GIF_YPos = GetI32(s);
    GIF_DelayTime = GetI32(s);
    GIF_Transparent = GetBool(s);
    GIF_TranspColor = GetColor(s);
    GIF_Interlaced = GetBool(s);
    GIF_ScreenWidth = GetI32(s);
    GIF_ScreenHeight = GetI32(s);
    GIF_Background = GetColor(s);
    GIF_Ratio = GetI32(s);
    JPEG_ColorSpace = GetU8(s);
    JPEG_Quality = GetI32(s);
    JPEG_DCTMethod = GetU8(s);
    JPEG_OptimalHuffman = GetBool(s);
    JPEG_Smooth = GetI32(s);
    JPEG_Progressive = GetBool(s);
    // Version 0 has no byte for the scale, so nothing may be read for it.
    if (v >= 1)
        JPEG_Scale = GetU8(s);
    PCX_Version = GetI32(s);
    PCX_Compression = GetU8(s);
    BMP_Version = GetU8(s);
    BMP_Compression = GetU8(s);
    // Version 0 holds two integers here that are no longer used. They are read only to move the
    // stream on to the next field.
    if (v == 0) {
        GetI32(s);
        GetI32(s);
        ICO_ImageIndex = 0;
    } else {
        ICO_ImageIndex = GetI32(s);
        // The background colour came with version 3; for versions 1 and 2 the record keeps the one
        // it has.
        if (v >= 3)
            ICO_Background = GetColor(s);
    }
    // The cursor fields follow the same pattern: two dropped integers in version 0, three values
    // from version 1 on, and the colour from version 3 on.
    if (v == 0) {
        GetI32(s);
        GetI32(s);
        CUR_ImageIndex = CUR_XHotSpot = CUR_YHotSpot = 0;
    } else {
        CUR_ImageIndex = GetI32(s);
        CUR_XHotSpot = GetI32(s);
        CUR_YHotSpot = GetI32(s);
        if (v >= 3)
            CUR_Background = GetColor(s);
    }
    PNG_Interlaced = GetBool(s);
    PNG_Background = GetColor(s);
    PNG_Filter = GetU8(s);
    PNG_Compression = GetI32(s);
    // The whole Targa block exists only from version 3 on and is the end of the stream.
    if (v >= 3) {
        TGA_XPos = GetI32(s);
        TGA_YPos = GetI32(s);
        TGA_Compressed = GetBool(s);
        TGA_ImageID = GetString(s);
        TGA_Author = GetString(s);
        TGA_Date = GetDouble(s);
        TGA_JobName = GetString(s);
        TGA_Background = GetColor(s);
        TGA_AspectRatio = GetDouble(s);
        TGA_Gamma = GetDouble(s);
        TGA_GrayLevel = GetBool(s);
    }
}

bool TIOParamsVals::SaveToFile(const std::string& name) const
{
    TFileStream f;
    if (!f.Open(name, TFileStream::Mode::Create))
        return false;
    SaveToStream(f);
    return true;
}

// False means that the file could not be opened, and then the record is unchanged.
bool TIOParamsVals::LoadFromFile(const std::string& name)
{
    TFileStream f;
    if (!f.Open(name, TFileStream::Mode::Read))
        return false;
    LoadFromStream(f);
    return true;
}

// Joins the format's name, its first extension in capitals and a detail that depends on the type.
// The Targa entry with TGA_Compressed set gives "Targa Bitmap (TGA) Compressed". A type missing
// from the table contributes no name.
std::string TIOParamsVals::GetFileTypeStr() const
{
    std::string text;
    if (const PIEFileFormatInfo info = IEFileFormatGetInfo(FileType)) {
        std::string ext = IEFileFormatGetExt(FileType, 0);
        for (char& c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        text = info->Name + " (" + ext + ")";
    }
    // The stored value is the index into these tables. LoadFromStream accepts any byte, so the
    // switch tests each value against the table's length (9, 5 and 4); those numbers must change
    // along with the tables. A value beyond the end adds no text.
    static const char* const tiff[] = {" Uncompressed", " Huffman", " Group 3 Fax", " Group 3 Fax 2D",
                                       " Group 4 Fax", " LZW", " Jpeg v.5", " Jpeg", " PackBits RLE"};
    static const char* const jpeg[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
    static const char* const bmp[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
    switch (FileType) {
    case ioTIFF:
        if (TIFF_Compression < 9)
            text += tiff[TIFF_Compression];
        break;
    case ioGIF:
        if (GIF_Interlaced)
            text += " Interlaced";
        break;
    case ioJPEG:
        if (JPEG_ColorSpace < 5)
            text += jpeg[JPEG_ColorSpace];
        break;
    case ioPCX:
        if (PCX_Compression == ioPCX_UNCOMPRESSED)
            text += " Uncompressed";
        break;
    case ioBMP:
        if (BMP_Version < 4)
            text += bmp[BMP_Version];
        break;
    case ioPNG:
        if (PNG_Interlaced)
            text += " Interlaced";
        break;
    case ioTGA:
        text += TGA_Compressed ? " Compressed" : " Uncompressed";
        break;
    default:
        break;
    }
    return text;
}

} // namespace imageio
