// Format parameters (defaults, copying, the parameter stream, descriptions)
// and the format table.
#include "Imageio.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

using namespace imageio;

namespace {

// Builds a record whose values differ from the defaults checked in DefaultsAssignAndFileRoundTrip
// (4 bits instead of 8, quality 85 instead of 50, PNG compression 9 instead of 5). A field that a
// load into a fresh record misses therefore keeps its default and shows up as a difference.
TIOParamsVals Filled()
{
    TIOParamsVals p;
    p.FileName = "pic.tga";
    p.FileType = 11;
    p.BitsPerSample = 4;
    p.SamplesPerPixel = 1;
    p.Width = 33;
    p.Height = 44;
    p.DpiX = 150;
    p.DpiY = 300;
    const TRGB map[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    p.SetColorMap(map, 3);
    p.TIFF_Compression = ioTIFF_LZW;
    p.TIFF_ImageIndex = 2;
    p.TIFF_PhotometInterpret = ioTIFF_CMYK;
    p.TIFF_PlanarConf = 2;
    p.TIFF_XPos = 5;
    p.TIFF_YPos = 6;
    p.TIFF_DocumentName = "doc";
    p.TIFF_ImageDescription = "desc";
    p.TIFF_PageName = "page";
    p.TIFF_PageNumber = 3;
    p.TIFF_PageCount = 9;
    p.GIF_Version = "GIF87a";
    p.GIF_ImageIndex = 1;
    p.GIF_XPos = 2;
    p.GIF_YPos = 3;
    p.GIF_DelayTime = 40;
    p.GIF_Transparent = true;
    p.GIF_TranspColor = {10, 20, 30};
    p.GIF_Interlaced = true;
    p.GIF_ScreenWidth = 100;
    p.GIF_ScreenHeight = 200;
    p.GIF_Background = {40, 50, 60};
    p.GIF_Ratio = 49;
    p.JPEG_ColorSpace = ioJPEG_GRAYLEV;
    p.JPEG_Quality = 85;
    p.JPEG_DCTMethod = ioJPEG_FLOAT;
    p.JPEG_OptimalHuffman = true;
    p.JPEG_Smooth = 7;
    p.JPEG_Progressive = true;
    p.JPEG_Scale = ioJPEG_QUARTER;
    p.PCX_Version = 3;
    p.PCX_Compression = ioPCX_UNCOMPRESSED;
    p.BMP_Version = ioBMP_BMOS2V2;
    p.BMP_Compression = ioBMP_RLE;
    p.ICO_ImageIndex = 4;
    p.ICO_Background = {1, 1, 1};
    p.CUR_ImageIndex = 5;
    p.CUR_XHotSpot = 6;
    p.CUR_YHotSpot = 7;
    p.CUR_Background = {2, 2, 2};
    p.PNG_Interlaced = true;
    p.PNG_Background = {3, 3, 3};
    p.PNG_Filter = ioPNG_FILTER_PAETH;
    p.PNG_Compression = 9;
    p.TGA_XPos = 11;
    p.TGA_YPos = 12;
    p.TGA_Compressed = false;
    p.TGA_ImageID = "id";
    p.TGA_Author = "me";
    // The fraction sets this apart from the default date, which is whole; a half is exact in
    // binary, so it can be compared without a tolerance.
    p.TGA_Date = 45000.5;
    p.TGA_JobName = "job";
    p.TGA_Background = {9, 9, 9};
    p.TGA_AspectRatio = 1.5;
    p.TGA_Gamma = 1.8;
    p.TGA_GrayLevel = true;
    return p;
}

// Every field the stream carries, compared one by one.
void ExpectSameWritten(const TIOParamsVals& a, const TIOParamsVals& b)
{
    // Both records are compared as saved bytes, so a field added to SaveToStream is covered
    // without a change here, while a field that SaveToStream leaves out goes unnoticed.
    TMemoryStream sa, sb;
    a.SaveToStream(sa);
    b.SaveToStream(sb);
    EXPECT_EQ(sa.Data(), sb.Data());
}

} // namespace

TEST(ImageioParams, StreamRoundTripKeepsEveryWrittenField)
{
    const TIOParamsVals source = Filled();
    TMemoryStream s;
    source.SaveToStream(s);
    // Saving leaves the position at the end; without going back the load would find no data.
    s.Seek(0);
    TIOParamsVals back;
    back.LoadFromStream(s);
    // The loader must take exactly as many bytes as the writer produced; one field read in another
    // width would shift all those after it.
    EXPECT_EQ(s.Position(), s.Size());
    ExpectSameWritten(source, back);
    // If the writer skipped a field, both sides of ExpectSameWritten would lack it and still
    // match, so a few fields are also checked by value.
    EXPECT_EQ(back.JPEG_Scale, ioJPEG_QUARTER);
    EXPECT_EQ(back.TGA_GrayLevel, true);
    EXPECT_EQ(back.ColorMapCount, 3);
    EXPECT_EQ(back.ColorMap[2], (TRGB{7, 8, 9}));
    EXPECT_EQ(back.TGA_Author, "me");
}

TEST(ImageioParams, OlderVersionsLeaveFieldsTheyDoNotCarry)
{
    // A version-1 stream: FileType in one byte, no ICO/CUR colours, no TGA fields.
    iotest::Bytes b;
    // The version comes first, then the name as a 4-byte length (3) and its characters without a
    // terminator, then the one-byte type.
    b.u32(1).u32(3).text("a.b").u8(5);
    // Width is the third of these six, the 10 expected below.
    for (int v : {1, 1, 10, 20, 72, 72})
        b.u32(uint32_t(v));
    b.u32(0);                                  // no colour map
    b.u8(0).u32(0).u8(2).u32(1).u32(0).u32(0); // TIFF
    b.u32(0).u32(0).u32(0).u32(0).u32(0);     // three strings, page number, count
    // Each group of three raw bytes is a colour, one byte per channel.
    b.u32(6).text("GIF89a").u32(0).u32(0).u32(0).u32(0).u8(0).raw({0, 0, 0}).u8(0).u32(0).u32(0).raw({0, 0, 0}).u32(0);
    b.u8(2).u32(75).u8(0).u8(0).u32(0).u8(0).u8(1); // JPEG incl. scale
    b.u32(5).u8(1).u8(ioBMP_BMOS2V1).u8(0);
    b.u32(3);                  // ICO index
    b.u32(1).u32(2).u32(3);    // CUR
    b.u8(1).raw({7, 8, 9}).u8(1).u32(6); // PNG
    TIOParamsVals p;
    // These two are set before the load because a version-1 stream has no place for them: a loader
    // that first reset the record, or read fields of a later version, would lose them.
    p.ICO_Background = {11, 12, 13};
    p.TGA_Author = "kept";
    TMemoryStream s(b.v);
    p.LoadFromStream(s);
    EXPECT_EQ(p.FileName, "a.b");
    EXPECT_EQ(p.FileType, 5);
    EXPECT_EQ(p.Width, 10);
    EXPECT_EQ(p.BMP_Version, ioBMP_BMOS2V1);
    EXPECT_EQ(p.ICO_ImageIndex, 3);
    EXPECT_EQ(p.CUR_YHotSpot, 3);
    EXPECT_EQ(p.PNG_Compression, 6);
    EXPECT_EQ(p.ICO_Background, (TRGB{11, 12, 13}));
    EXPECT_EQ(p.TGA_Author, "kept");
    // Ending exactly at the end shows that the loader follows the old layout byte for byte.
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(ImageioParams, NewerVersionAndHostileCountsChangeNothingHarmful)
{
    // The record starts filled rather than fresh, so a loader that reset it on meeting version 4
    // would fail the comparison with Filled().
    TIOParamsVals p = Filled();
    iotest::Bytes b;
    b.u32(4).u32(0);
    TMemoryStream s(b.v);
    p.LoadFromStream(s);
    ExpectSameWritten(p, Filled());

    // A colour-map count far beyond the data is not believed.
    iotest::Bytes h;
    // Version 3 stores the file type in four bytes, unlike the single byte of version 1; the zero
    // before it is an empty file name.
    h.u32(3).u32(0).u32(5);
    for (int k = 0; k < 6; ++k)
        h.u32(1);
    // The count asks for 2147483647 entries, about 6 GB at three bytes each, yet two bytes follow.
    // The load must end with no map and a count of 0, so that the two agree.
    h.u32(0x7FFFFFFF).u8(1).u8(2);
    TMemoryStream hs(h.v);
    TIOParamsVals q;
    q.LoadFromStream(hs);
    EXPECT_EQ(q.ColorMapCount, 0);
    EXPECT_TRUE(q.ColorMap.empty());
}

TEST(ImageioParams, DefaultsAssignAndFileRoundTrip)
{
    TIOParamsVals p = Filled();
    p.CUR_XHotSpot = 9;
    // The defaults are applied to a filled record, so a field the method forgets keeps its old
    // value and is caught.
    p.SetDefaultParams();
    EXPECT_EQ(p.CUR_XHotSpot, 0);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    EXPECT_EQ(p.JPEG_Quality, 50);
    EXPECT_EQ(p.PNG_Compression, 5);
    EXPECT_EQ(p.BMP_Version, ioBMP_BM3);
    EXPECT_EQ(p.ICO_Background, (TRGB{255, 255, 255}));
    EXPECT_TRUE(p.TGA_Compressed);
    // The 45000.5 from Filled() would pass this check but fail the next one, where the cast cuts
    // it to 45000; together they show that the date was replaced by a whole number.
    EXPECT_GT(p.TGA_Date, 40000.0);
    EXPECT_EQ(p.TGA_Date, double(int64_t(p.TGA_Date)));
    EXPECT_EQ(p.ColorMapCount, 0);

    TImageIO io;
    TIOParamsVals other(&io);
    const TIOParamsVals filled = Filled();
    other.Assign(filled);
    // Assign copies the parameters but leaves the target with its own owner.
    EXPECT_EQ(other.OwnerIO, &io);
    ExpectSameWritten(other, filled);

    TIOParamsVals counted;
    counted.ColorMapCount = 5; // a count without a map is copied as it is
    // The target still holds the three colours of the previous Assign, so an empty map here shows
    // that the old one is dropped, not kept.
    other.Assign(counted);
    EXPECT_TRUE(other.ColorMap.empty());
    EXPECT_EQ(other.ColorMapCount, 5);

    const auto file = iotest::TempDir() / "params.bin";
    ASSERT_TRUE(filled.SaveToFile(file.string()));
    TIOParamsVals loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file.string()));
    ExpectSameWritten(loaded, filled);
}

TEST(ImageioParams, FileTypeDescriptions)
{
    TIOParamsVals p;
    EXPECT_EQ(p.GetFileTypeStr(), "");
    // One record serves all the cases, and settings of earlier formats stay in it: TGA_Compressed
    // is still false when the BMP text is built, so each text may draw only on its own format's
    // fields.
    p.FileType = 11;
    p.TGA_Compressed = false;
    EXPECT_EQ(p.GetFileTypeStr(), "Targa Bitmap (TGA) Uncompressed");
    p.FileType = 5;
    p.BMP_Version = ioBMP_BM3;
    EXPECT_EQ(p.GetFileTypeStr(), "Windows Bitmap (BMP) ver.3");
    p.FileType = 1;
    p.TIFF_Compression = ioTIFF_PACKBITS;
    EXPECT_EQ(p.GetFileTypeStr(), "TIFF Bitmap (TIF) PackBits RLE");
    p.FileType = 3;
    p.JPEG_ColorSpace = ioJPEG_RGB;
    EXPECT_EQ(p.GetFileTypeStr(), "JPEG Bitmap (JPG)");
    p.FileType = 8;
    p.PNG_Interlaced = true;
    EXPECT_EQ(p.GetFileTypeStr(), "Portable Network Graphics (PNG) Interlaced");
}

TEST(ImageioFormatTable, LookupsByNumberAndExtension)
{
    // Extension indexes start at 0, so 2 is the third one; an index past the list and an unknown
    // format number both give an empty string.
    EXPECT_EQ(IEFileFormatGetExt(3, 2), "JPE");
    EXPECT_EQ(IEFileFormatGetExt(3, 3), "");
    EXPECT_EQ(IEFileFormatGetExt(99, 0), "");
    EXPECT_EQ(IEFileFormatGetExtCount(11), 6);
    // The search ignores case. The pointer is asserted first because the next line dereferences
    // it.
    ASSERT_NE(IEFileFormatGetInfo2("Tiff"), nullptr);
    EXPECT_EQ(IEFileFormatGetInfo2("Tiff")->FileType, 1);
    EXPECT_EQ(IEFileFormatGetInfo2("pix")->FileType, 11);
    EXPECT_EQ(IEFileFormatGetInfo2("xyz"), nullptr);
    EXPECT_EQ(IEFileFormatGetInfo(5)->Name, "Windows Bitmap");
    EXPECT_EQ(IEFileFormatGetInfo(0), nullptr);
}

namespace {
// The two stubs are never called; their addresses only mark which record a lookup returned.
void NoRead(TStream&, dib::Dib&, TIOParamsVals&, TProgressRec&, bool) {}
void NoWrite(TStream&, dib::Dib&, TIOParamsVals&, TProgressRec&) {}
} // namespace

TEST(ImageioFormatTable, AddedFormatsAreCopiesFoundInOrder)
{
    TIEFileFormatInfo info;
    info.FileType = 20;
    info.Name = std::string(100, 'n');
    info.Extensions = "XYZ";
    info.ReadStream = NoRead;
    IEFileFormatAdd(info);
    // Changing the caller's record after the call must not reach the table, so "xyz" is still
    // found below.
    info.Extensions = "changed";
    const PIEFileFormatInfo added = IEFileFormatGetInfo(20);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(IEFileFormatGetInfo2("xyz"), added);
    // The name of 100 characters is cut to 80.
    EXPECT_EQ(added->Name.size(), 80u);
    EXPECT_EQ(added->ReadStream, &NoRead);

    TIEFileFormatInfo bmp;
    bmp.FileType = 5;
    bmp.Name = "Other BMP";
    bmp.Extensions = "BM2";
    bmp.WriteStream = NoWrite;
    IEFileFormatAdd(bmp);
    // The added record has NoWrite here, so a null pointer means that the earlier record with
    // number 5 was returned.
    EXPECT_EQ(IEFileFormatGetInfo(5)->WriteStream, nullptr);
    // A second record with a used number is searched with the first one's extensions.
    EXPECT_EQ(IEFileFormatGetInfo2("bm2"), nullptr);

    IEFileFormatRemove(20);
    EXPECT_EQ(IEFileFormatGetInfo(20), nullptr);
    IEFileFormatRemove(20); // nothing left to remove
    // Each call removes one record, the first with that number, so the second BMP record comes
    // into view and needs a removal of its own.
    IEFileFormatRemove(5);
    EXPECT_EQ(IEFileFormatGetInfo(5)->Name, "Other BMP");
    IEFileFormatRemove(5);
    // Put the built-in record back for the other tests.
    TIEFileFormatInfo builtin;
    // The table outlives this test: LookupsByNumberAndExtension dereferences the record of format
    // 5 and would meet a null pointer if it ran afterwards without it.
    builtin.FileType = 5;
    builtin.Name = "Windows Bitmap";
    builtin.Extensions = "BMP;DIB;RLE";
    IEFileFormatAdd(builtin);
    EXPECT_EQ(IEFileFormatGetInfo2("dib")->FileType, 5);
}
