// Readers decode a stream that lends its bytes (a memory stream, a mapped
// file) exactly as one they must read through a buffer: the same pixels,
// the same refusals and warnings, for whole files and files cut short.
#include "Bmpfilt.h"
#include "Giffilter.h"
#include "Ietgafil.h"
#include "Imageio.h"
#include "ImageioTestUtil.h"
#include "Pcxfilter.h"
#include "Tiffilt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace imageio;
using namespace iotest;

namespace {

// Smooth colours with grain, in places flat: runs and literal stretches of
// every length, bytes that need PCX run codes, packets that cross rows.
dib::Dib Grainy(int w, int h)
{
    dib::Dib d;
    d.Create(w, h, 24);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The seed wraps at 32 bits and moves on at each pixel, also where the grain is
            // dropped, so the picture is the same in each run.
            seed = seed * 214013u + 2531011u;
            const int grain = (x / 37 + y / 11) % 3 == 0 ? 0 : int((seed >> 16) & 7);
            // Channels wrap at 256. The third starts at 200, above 0xC0, where PCX needs a run
            // code even for a single byte.
            SetPixel(d, x, y, TRGB{uint8_t((x + grain) & 0xFF), uint8_t((y * 3 + grain) & 0xFF),
                                   uint8_t((200 + x / 5 + grain) & 0xFF)});
        }
    return d;
}

dib::Dib Page(int w, int h)
{
    dib::Dib d;
    d.Create(w, h, 1);
    d.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // The leftmost pixel is the top bit, so x = 10 sets 0x20 in byte 1. The OR only sets bits, so
    // black pixels rely on Create leaving the rows zero. In row 0, pixels 0 to 5 stay black and 6
    // to 9 turn white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x * x + y * 3) % 97 > 30)
                d.ViewRow(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    return d;
}

using Writer = std::function<void(TStream&, dib::Dib&, Job&)>;
using Reader = std::function<void(TStream&, dib::Dib&, Job&)>;

// The page flag picks the 1-bit picture over the 24-bit one as input for write.
struct Case {
    const char* name;
    bool page;
    Writer write;
    Reader read;
};

Writer Tiff(uint8_t compression, bool page)
{
    // The lambda outlives this call, so it must capture compression and page by value.
    return [=](TStream& s, dib::Dib& d, Job& job) {
        job.params.TIFF_Compression = compression;
        if (page) {
            job.params.BitsPerSample = 1;
            job.params.SamplesPerPixel = 1;
        }
        TIFFWriteStream(s, false, d, job.params, job.progress);
    };
}

void ReadTiff(TStream& s, dib::Dib& d, Job& job)
{
    // TIFFReadStream wants a variable for its count; the tests make no use of it.
    int count = 0;
    TIFFReadStream(d, s, count, &job.params, job.progress, false, s.Size());
}

} // namespace

TEST(MappedRead, LentBytesDecodeAsBytesReadThroughABuffer)
{
    const std::vector<Case> cases = {
        {"TIFF none", false, Tiff(ioTIFF_UNCOMPRESSED, false), ReadTiff},
        {"TIFF LZW", false, Tiff(ioTIFF_LZW, false), ReadTiff},
        {"TIFF PackBits", false, Tiff(ioTIFF_PACKBITS, false), ReadTiff},
        {"TIFF G3", true, Tiff(ioTIFF_G3FAX1D, true), ReadTiff},
        {"TIFF G4", true, Tiff(ioTIFF_G4FAX, true), ReadTiff},
        {"TGA RLE", false,
         [](TStream& s, dib::Dib& d, Job& job) {
             job.params.TGA_Compressed = true;
             WriteTGAStream(s, d, job.params, job.progress);
         },
         [](TStream& s, dib::Dib& d, Job& job) { ReadTGAStream(s, d, 0, false, job.params, job.progress); }},
        {"TGA stored", false,
         [](TStream& s, dib::Dib& d, Job& job) {
             job.params.TGA_Compressed = false;
             WriteTGAStream(s, d, job.params, job.progress);
         },
         [](TStream& s, dib::Dib& d, Job& job) { ReadTGAStream(s, d, 0, false, job.params, job.progress); }},
        {"PCX", false, [](TStream& s, dib::Dib& d, Job& job) { WritePcxStream(s, d, job.params, job.progress); },
         [](TStream& s, dib::Dib& d, Job& job) { ReadPcxStream(s, d, s.Size(), false, job.params, job.progress); }},
        {"BMP", false, [](TStream& s, dib::Dib& d, Job& job) { BMPWriteStream(s, d, job.params, job.progress); },
         [](TStream& s, dib::Dib& d, Job& job) { BMPReadStream(s, d, s.Size(), false, job.params, job.progress); }},
    };
    // Big enough that the buffered readers refill mid-row.
    dib::Dib photo = Grainy(523, 181), page = Page(1021, 97);
    // Neither 1021 pixels at 1 bit nor 523 at 24 bits fill whole groups of four bytes: the page's
    // rows end in a byte with only 5 pixels, and the photo's take 1569 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream file;
        Job written;
        c.write(file, c.page ? page : photo, written);
        // A failed write ends the test here, as cuts of a broken file would prove nothing.
        ASSERT_FALSE(written.abort) << written.error;
        const std::vector<uint8_t> bytes = file.CopyOfData();
        // Whole, cut inside the data, and cut to a header and a little.
        for (size_t size : {bytes.size(), bytes.size() * 2 / 3, bytes.size() / 3, std::min<size_t>(bytes.size(), 200)}) {
            SCOPED_TRACE(size);
            // Both streams get the same bytes, and part is declared before them so that it
            // outlives the pointer handed to ReadOnlyStream.
            const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(size));
            TMemoryStream lent(part);
            ReadOnlyStream read(part.data(), part.size());
            // Separate jobs keep the errors and warnings of the two readers apart.
            Job a, b;
            dib::Dib fromLent, fromRead;
            c.read(lent, fromLent, a);
            c.read(read, fromRead, b);
            EXPECT_EQ(a.abort, b.abort);
            EXPECT_EQ(a.error, b.error);
            EXPECT_EQ(a.warning, b.warning);
            // Both readers must agree on whether there is a picture. If neither made one, the
            // messages compared above are all there is to check.
            ASSERT_EQ(fromLent.Empty(), fromRead.Empty());
            if (fromLent.Empty())
                continue;
            // Equal sizes must be certain before memcmp, which would otherwise run past the
            // smaller picture.
            ASSERT_EQ(fromLent.ByteSize(), fromRead.ByteSize());
            EXPECT_EQ(std::memcmp(fromLent.Bits8(), fromRead.Bits8(), fromLent.ByteSize()), 0);
            // Comparing the readers with each other would miss a mistake they share, so whole
            // colour files are also held against the source picture. Cut files and 1-bit pages are
            // compared only between the readers.
            if (size == bytes.size() && !c.page) {
                ASSERT_EQ(fromLent.ByteSize(), photo.ByteSize());
                EXPECT_EQ(std::memcmp(fromLent.Bits8(), photo.Bits8(), photo.ByteSize()), 0);
            }
        }
    }
}
