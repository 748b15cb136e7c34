// The image I/O object: choice of codec by extension, number and content,
// stream block headers, progress and stopping, parameters-only reads.
#include "Imageio.h"
#include "ImageioTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace imageio;
namespace fs = std::filesystem;

namespace {

// The same name gives the same path within a test. Tests that expect a file to be absent use names
// that no other test here saves.
fs::path Temp(const std::string& name)
{
    return iotest::TempDir() / name;
}

// A stand-in codec for formats whose units live elsewhere: it records what
// it was handed and consumes `size` bytes.
struct FakeCodec {
    // Read and Write are static and have no object to report to, so the record is kept in static
    // members, shared by all slots that hold this codec. A test that changes failWrites must set
    // it back.
    static inline int64_t lastSize = -1;
    static inline int64_t startPos = -1;
    static inline bool failWrites = false;
    static int Read(TStream& s, dib::Dib& bitmap, int64_t size, bool, TIOParamsVals&, TProgressRec&)
    {
        lastSize = size;
        startPos = s.Position();
        // The step is clamped to what is left. With a size of 200 at position 4 of a 200-byte
        // stream, it ends at 200 and not at 204.
        s.Seek(s.Position() + std::min<int64_t>(size, s.Remaining()));
        bitmap.Create(2, 2, 24);
        return 7;
    }
    static void Write(TStream& s, dib::Dib&, TIOParamsVals&, TProgressRec& p)
    {
        // The eight bytes are written before the failure is raised, so a stopped save still has a
        // payload whose length the header can record.
        s.WriteExact("payload!", 8);
        if (failWrites)
            p.Fail("stopped");
    }
};

// Puts the fake codec into one slot for the lifetime of the object. The old codec is fetched in
// the initialiser list, before the body replaces it, and the destructor puts it back even when a
// failed ASSERT leaves the test early.
class CodecSlot {
public:
    explicit CodecSlot(int type) : type_(type), saved_(IEGetBuiltinCodec(type))
    {
        IESetBuiltinCodec(type, TIEBuiltinCodec{FakeCodec::Read, FakeCodec::Write, nullptr, nullptr});
    }
    ~CodecSlot() { IESetBuiltinCodec(type_, saved_); }

private:
    int type_;
    TIEBuiltinCodec saved_;
};

} // namespace

TEST(ImageioObject, FilesAreReadAndWrittenByLowerCasedExtension)
{
    dib::Dib picture = iotest::FewColors(6, 5, {{1, 2, 3}, {200, 100, 0}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    for (const char* name : {"a.BMP", "b.png", "c.Dib", "d.PNG"}) {
        const fs::path file = Temp(name);
        // .dib is read but not written as a built-in extension.
        const bool writable = std::string(name) != "c.Dib";
        // One object serves all four names, so each save has to clear the Aborting flag left by
        // the one before: d.PNG must succeed after c.Dib has failed.
        io.SaveToFile(file.string());
        EXPECT_EQ(io.Aborting, !writable) << name;
        if (!writable) {
            EXPECT_FALSE(fs::exists(file));
            // The reader still needs a .Dib file, so a BMP is saved under a writable name and
            // renamed. That leaves the mixed-case extension as the only difference.
            io.SaveToFile(Temp("c.bmp").string());
            fs::rename(Temp("c.bmp"), file);
        }
        dib::Dib back;
        TImageIO reader;
        reader.SetAttachedBitmap(&back);
        reader.LoadFromFile(file.string());
        EXPECT_FALSE(reader.Aborting) << name << ": " << reader.LastError;
        EXPECT_TRUE(iotest::SamePixels(back, picture)) << name;
        EXPECT_EQ(reader.Params.FileName, file.string());
        EXPECT_EQ(reader.Params.FileType, std::string(name).find("png") != std::string::npos ||
                                                  std::string(name).find("PNG") != std::string::npos
                                              ? ioPNG
                                              : ioBMP);
    }
}

TEST(ImageioObject, UnservedExtensionsAndMissingFilesFail)
{
    dib::Dib picture = iotest::FewColors(4, 4, {{1, 2, 3}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    // A refused save has three visible effects: the flag, a message, and no file, not even an
    // empty one.
    for (const char* name : {"x.jpe", "x.pix", "x.vst", "x.none", "noext"}) {
        io.SaveToFile(Temp(name).string());
        EXPECT_TRUE(io.Aborting) << name;
        EXPECT_FALSE(io.LastError.empty()) << name;
        EXPECT_FALSE(fs::exists(Temp(name))) << name;
    }
    io.LoadFromFile(Temp("x.pix").string());
    EXPECT_TRUE(io.Aborting);
    // Zero stands for no known format.
    EXPECT_EQ(io.Params.FileType, 0);
    io.LoadFromFile(Temp("missing.bmp").string());
    EXPECT_TRUE(io.Aborting);
    EXPECT_NE(io.LastError.find("missing.bmp"), std::string::npos);
    // Formats whose codec is not installed say so instead of pretending.
    io.SaveToFile(Temp("x.gif").string());
    EXPECT_TRUE(io.Aborting);
    EXPECT_NE(io.LastError.find("GIF"), std::string::npos);

    // Without a target nothing is read or written, and nothing fails.
    TImageIO empty;
    // No bitmap is attached here. Unlike the refused extensions above, this is a quiet no-op that
    // leaves Aborting false.
    empty.SaveToFileBMP(Temp("never.bmp").string());
    EXPECT_FALSE(empty.Aborting);
    EXPECT_FALSE(fs::exists(Temp("never.bmp")));
}

TEST(ImageioObject, StreamsAreRecognisedByContent)
{
    dib::Dib picture = iotest::FewColors(7, 3, {{9, 9, 9}, {250, 1, 1}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    for (int format : {ioBMP, ioPNG}) {
        TMemoryStream s;
        s.WriteExact("lead", 4); // streams start wherever their position is
        io.SaveToStream(s, format);
        ASSERT_FALSE(io.Aborting) << io.LastError;
        // Bytes on both sides of the picture show whether the reader starts at the current
        // position and whether it runs past the end.
        s.WriteExact("tail", 4);
        s.Seek(4);
        dib::Dib back;
        TImageIO reader;
        reader.SetAttachedBitmap(&back);
        reader.LoadFromStream(s);
        EXPECT_FALSE(reader.Aborting) << reader.LastError;
        EXPECT_EQ(reader.Params.FileType, format);
        EXPECT_TRUE(reader.Params.FileName.empty());
        EXPECT_TRUE(iotest::SamePixels(back, picture));
        if (format == ioPNG) {
            // The tail is four bytes long, so this position is the first byte after the PNG data.
            EXPECT_EQ(s.Position(), s.Size() - 4); // the undo ring reads snapshots one after another
        }
    }
    // A stream matching no signature gives format 0, and loading it fails.
    TMemoryStream junk(std::vector<uint8_t>(64, 0x33));
    EXPECT_EQ(FindStreamFormat(junk), 0);
    io.LoadFromStream(junk);
    EXPECT_TRUE(io.Aborting);

    iotest::Bytes head;
    // The signature is enough for recognition: the rest is zero padding up to 20 bytes and no
    // valid picture.
    head.text("GIF89a").v.resize(20);
    TMemoryStream gif(head.v);
    EXPECT_EQ(FindStreamFormat(gif), ioGIF);
    iotest::Bytes tiff;
    tiff.raw({'I', 'I', 42, 0}).v.resize(12);
    TMemoryStream tif(tiff.v);
    EXPECT_EQ(FindStreamFormat(tif), ioTIFF);
}

TEST(ImageioObject, AddedFormatsAreTriedFirstAndServeTheirExtension)
{
    // A static local can be used inside the lambda below without a capture.
    static bool wrote = false;
    TIEFileFormatInfo info;
    info.FileType = 30;
    info.Name = "Test format";
    // Given in upper case while the file is p.tst, so the match has to ignore case.
    info.Extensions = "TST";
    info.TryStream = [](TStream& s) {
        char tag[3] = {};
        // The length is tested first, so a stream shorter than three bytes is refused without
        // comparing the tag.
        return s.Read(tag, 3) == 3 && std::memcmp(tag, "TST", 3) == 0;
    };
    // With paramsOnly set, the reader fills in the width and must leave the bitmap alone. The
    // probe below depends on this, as it has no bitmap attached.
    info.ReadStream = [](TStream&, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec&, bool paramsOnly) {
        params.Width = 3;
        if (!paramsOnly)
            bitmap.Create(3, 1, 24);
    };
    info.WriteStream = [](TStream& s, dib::Dib&, TIOParamsVals&, TProgressRec&) {
        wrote = true;
        s.WriteExact("TST", 3);
    };
    IEFileFormatAdd(info);

    dib::Dib picture = iotest::FewColors(4, 4, {{1, 2, 3}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.SaveToFile(Temp("p.tst").string());
    EXPECT_FALSE(io.Aborting);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(FindFileFormat(Temp("p.tst").string(), true), 30);
    io.LoadFromFile(Temp("p.tst").string());
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.FileType, 30);
    // The picture was 4 wide when saved. A width of 3 shows that the added reader ran and replaced
    // it.
    EXPECT_EQ(picture.Width(), 3);

    TImageIO probe;
    probe.ParamsFromFile(Temp("p.tst").string());
    EXPECT_EQ(probe.Params.FileType, 30);
    EXPECT_EQ(probe.Params.Width, 3);
    // The format list outlives this test, so the entry must be removed. The checks above are all
    // EXPECT, which do not return early; an ASSERT failing there would leave the format registered
    // for later tests.
    IEFileFormatRemove(30);
}

TEST(ImageioObject, ParametersOnlyReadsLeaveThePictureAlone)
{
    dib::Dib source = iotest::Gradient(33, 21);
    TImageIO writer;
    writer.SetAttachedBitmap(&source);
    // PNG stores dots per metre, and 150 dpi is about 5905.5 of them, so the value has to survive
    // rounding to a whole number.
    writer.Params.DpiX = writer.Params.DpiY = 150;
    writer.SaveToFile(Temp("probe.png").string());
    // The copy holds PNG data under a .bmp name, for the mismatch check further down.
    fs::copy_file(Temp("probe.png"), Temp("probe-wrong.bmp"), fs::copy_options::overwrite_existing);

    dib::Dib untouched = iotest::FewColors(2, 2, {{5, 5, 5}});
    TImageIO io;
    io.SetAttachedBitmap(&untouched);
    io.ParamsFromFile(Temp("probe.png").string());
    EXPECT_EQ(io.Params.FileType, ioPNG);
    EXPECT_EQ(io.Params.Width, 33);
    EXPECT_EQ(io.Params.Height, 21);
    EXPECT_EQ(io.Params.DpiX, 150);
    EXPECT_EQ(io.Params.FileName, Temp("probe.png").string());
    EXPECT_EQ(untouched.Width(), 2);

    // Content that disagrees with the extension is not trusted.
    io.ParamsFromFile(Temp("probe-wrong.bmp").string());
    EXPECT_EQ(io.Params.FileType, 0);
    // With false as the second argument the answer follows the content, so the same file is found
    // to be a PNG.
    EXPECT_EQ(FindFileFormat(Temp("probe-wrong.bmp").string(), false), ioPNG);

    TMemoryStream s(iotest::ReadFile(Temp("probe.png")));
    io.ParamsFromStream(s);
    EXPECT_EQ(io.Params.FileType, ioPNG);
    EXPECT_EQ(io.Params.Width, 33);
}

TEST(ImageioObject, ProgressInWholePercentsAndStopping)
{
    dib::Dib picture = iotest::Gradient(16, 120);
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    std::vector<int> seen;
    io.OnProgress = [&](TImageIO* sender, int percent) {
        EXPECT_EQ(sender, &io);
        seen.push_back(percent);
    };
    io.SaveToFile(Temp("progress.bmp").string());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    // Equal neighbours are allowed: the percentage may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 100);

    seen.clear();
    // The handler stops whichever object called it, through sender. That lets the reader below use
    // a copy of it without stopping io.
    io.OnProgress = [&](TImageIO* sender, int percent) {
        if (percent >= 50)
            sender->Aborting = true;
    };
    dib::Dib back;
    TImageIO reader;
    reader.SetAttachedBitmap(&back);
    reader.OnProgress = io.OnProgress;
    reader.LoadFromFile(Temp("progress.bmp").string());
    EXPECT_TRUE(reader.Aborting);
    EXPECT_EQ(back.Height(), 120); // what was read stays
    EXPECT_EQ(reader.Params.FileType, ioBMP);

    // A stopped BMP write leaves its headers unfinished.
    io.SaveToFile(Temp("stopped.bmp").string());
    EXPECT_TRUE(io.Aborting);
    const std::vector<uint8_t> stopped = iotest::ReadFile(Temp("stopped.bmp"));
    // The four size bytes at offsets 2 to 5 lie in the 14-byte file header, so its presence is
    // checked before they are indexed.
    ASSERT_GE(stopped.size(), 14u);
    EXPECT_EQ(stopped[2] | stopped[3] | stopped[4] | stopped[5], 0);
}

// A resolution read from another file (a TIFF may claim billions of dots
// per inch) is written as the largest or smallest the field holds.
TEST(ImageioObject, ResolutionsBeyondTheFilesFieldsAreWrittenAtTheirLimits)
{
    struct Case {
        const char* ext;
        int dpiY; // read back from INT32_MIN
    };
    // 2147483647 dots per metre; PNG has no negative resolutions.
    for (const Case& c : {Case{".bmp", -54546085}, Case{".png", gSystemDPIY}}) {
        SCOPED_TRACE(c.ext);
        dib::Dib picture = iotest::Gradient(4, 3), back;
        TImageIO io;
        io.SetAttachedBitmap(&picture);
        io.Params.DpiX = INT32_MAX;
        io.Params.DpiY = INT32_MIN;
        TImageIO in;
        in.SetAttachedBitmap(&back);
        // A fatal failure inside a helper only returns from that helper. The wrapper turns it into
        // the end of this test, before stale values are compared.
        ASSERT_NO_FATAL_FAILURE(iotest::SaveThenLoad(io, Temp(std::string("resolution") + c.ext).string(), in));
        // 2147483647 dots per metre times 0.0254 is about 54546084.6, which rounds to 54546085.
        EXPECT_EQ(in.Params.DpiX, 54546085);
        EXPECT_EQ(in.Params.DpiY, c.dpiY);
    }
}

// Nineteen pixels take two full bytes and three bits of a third, so the unused bits at the row end
// are covered as well.
TEST(ImageioObject, OneBitPicturesStayOneBit)
{
    dib::Dib picture = iotest::FewColors(19, 5, {{0, 0, 0}, {255, 255, 255}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.Params.BitsPerSample = 1;
    io.Params.SamplesPerPixel = 1;
    io.SaveToFile(Temp("bw.bmp").string());
    dib::Dib back;
    TImageIO reader;
    reader.SetAttachedBitmap(&back);
    reader.LoadFromFile(Temp("bw.bmp").string());
    ASSERT_EQ(back.Bits(), 1);
    // Saved again with the parameters the read left: still one bit.
    reader.SaveToFile(Temp("bw2.bmp").string());
    reader.LoadFromFile(Temp("bw2.bmp").string());
    EXPECT_EQ(back.Bits(), 1);
    EXPECT_TRUE(iotest::SamePixels(back, picture));
}

TEST(ImageioObject, StreamBlockHeaders)
{
    // Three slots are replaced for this test and restored in reverse order when it ends.
    CodecSlot pcx(ioPCX), tiff(ioTIFF), jpeg(ioJPEG);
    dib::Dib picture = iotest::FewColors(2, 2, {{1, 1, 1}});
    TImageIO io;
    io.SetAttachedBitmap(&picture);
    io.StreamHeaders = true;

    // "PCX2", 0, 1000, then 1000 bytes and more behind them.
    iotest::Bytes b;
    // The header is 12 bytes: the tag, a zero and the payload length. The 50 bytes behind the
    // payload must not be handed to the codec.
    b.text("PCX2").u32(0).u32(1000);
    b.v.resize(12 + 1000 + 50, 0x11);
    TMemoryStream s(b.v);
    io.LoadFromStreamPCX(s);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(FakeCodec::lastSize, 1000);
    // 12 bytes of header plus 1000 of payload, leaving the stream at the start of whatever follows
    // the block.
    EXPECT_EQ(s.Position(), 1012);

    // The older four-byte header hands over the whole stream's size.
    iotest::Bytes old;
    old.text("PCX1");
    old.v.resize(200, 0);
    TMemoryStream o(old.v);
    io.LoadFromStreamPCX(o);
    // The codec starts right after the four-byte tag, yet the size passed still counts those four
    // bytes.
    EXPECT_EQ(FakeCodec::startPos, 4);
    EXPECT_EQ(FakeCodec::lastSize, 200);

    // With stream headers on, a TIFF block without its tag is refused.
    TMemoryStream wrongTag(std::vector<uint8_t>(40, 'Z'));
    io.LoadFromStreamTIFF(wrongTag);
    EXPECT_TRUE(io.Aborting);

    // Saving: TIFF and JPEG patch the header even after a stop, PCX does not.
    FakeCodec::failWrites = true;
    for (int format : {ioTIFF, ioJPEG, ioPCX}) {
        TMemoryStream out;
        io.SaveToStream(out, format);
        EXPECT_TRUE(io.Aborting);
        // The 12-byte header and the 8-byte payload are there in all three formats, stopped or
        // not. Only the length field differs.
        ASSERT_EQ(out.Size(), 20);
        // Offset 8 is the low byte of the length field, enough for a payload of 8. A zero means
        // the header was left as first written.
        const uint32_t length = out.Data()[8];
        EXPECT_EQ(length, format == ioPCX ? 0u : 8u) << format;
    }
    // The switch is static, so it must be cleared before the save below, which shows that PCX does
    // fill in the length when nothing stops it.
    FakeCodec::failWrites = false;
    TMemoryStream out;
    io.SaveToStreamPCX(out);
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().begin() + 4), "PCX2");
    EXPECT_EQ(out.Data()[8], 8);

    // A JPEG stream without the block header is read from where it starts.
    TMemoryStream bare(std::vector<uint8_t>(30, 0xFF));
    // StreamHeaders is still on. JPEG accepts the missing tag where TIFF refused it, and the codec
    // must be given the stream at position 0, with no bytes lost to the tag test.
    io.LoadFromStreamJpeg(bare);
    EXPECT_EQ(FakeCodec::startPos, 0);
}
