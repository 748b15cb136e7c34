// imageio-tool: reads any file the I/O object reads and writes any format
// it writes, for tests, benchmarks and anyone checking a file. It does
// without Qt, so metafiles (drawn with Qt) are not imported.
//   imageio-tool info FILE                      the parameters a read leaves
//   imageio-tool convert IN OUT [Name=value...] parameters set by name before writing
//   imageio-tool raw IN OUT.ppm                 the decoded pixels as PPM (PBM for black and white)
#include "Ieutils.h"
#include "Imageio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace imageio;

namespace {

// One named parameter as text. The same table serves "info", which calls get, and "convert", which
// calls set.
struct Field {
    const char* name;
    std::function<std::string(const TIOParamsVals&)> get;
    std::function<bool(TIOParamsVals&, const std::string&)> set; // empty: read only
};

bool ParseInt(const std::string& text, long& value)
{
    // strtol stops at the first character it cannot use, so end must be at the closing zero: "12"
    // passes, "12x" and the empty text fail. The value is written even on failure, so callers look
    // at the result first.
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == 0;
}

template <typename T>
Field Int(const char* name, T TIOParamsVals::*member)
{
    // Going through int64_t lets one getter print members of different integer types as numbers; a
    // bool comes out as 0 or 1.
    return Field{name, [member](const TIOParamsVals& p) { return std::to_string(int64_t(p.*member)); },
                 [member](TIOParamsVals& p, const std::string& v) {
                     long n;
                     if (!ParseInt(v, n))
                         return false;
                     // The conversion follows the member's type: for a bool, any number but 0
                     // means true.
                     p.*member = T(n);
                     return true;
                 }};
}

// A resolution set by hand is one the picture has from then on.
Field Resolution(const char* name, int32_t TIOParamsVals::*member)
{
    // Keeps the getter Int makes and replaces only the setter.
    Field f = Int(name, member);
    f.set = [member](TIOParamsVals& p, const std::string& v) {
        long n;
        if (!ParseInt(v, n))
            return false;
        p.*member = int32_t(n);
        p.DpiKnown = true;
        return true;
    };
    return f;
}

Field Color(const char* name, TRGB TIOParamsVals::*member)
{
    // The text is red,green,blue while TRGB is filled blue first, so "255,0,0" becomes TRGB{0, 0,
    // 255}.
    return Field{name,
                 [member](const TIOParamsVals& p) {
                     const TRGB c = p.*member;
                     return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
                 },
                 [member](TIOParamsVals& p, const std::string& v) {
                     unsigned r, g, b;
                     // The range is checked before the narrowing to uint8_t, which would turn 256
                     // into 0.
                     if (std::sscanf(v.c_str(), "%u,%u,%u", &r, &g, &b) != 3 || r > 255 || g > 255 || b > 255)
                         return false;
                     p.*member = TRGB{uint8_t(b), uint8_t(g), uint8_t(r)};
                     return true;
                 }};
}

Field Text(const char* name, std::string TIOParamsVals::*member)
{
    return Field{name, [member](const TIOParamsVals& p) { return p.*member; },
                 [member](TIOParamsVals& p, const std::string& v) {
                     p.*member = v;
                     return true;
                 }};
}

// The table is built on the first call and shared afterwards. Its order is the order "info"
// prints, and its names are the ones "convert" accepts. An entry with an empty setter is shown but
// cannot be set.
const std::vector<Field>& Fields()
{
    static const std::vector<Field> fields = {
        Field{"Format", [](const TIOParamsVals& p) { return p.GetFileTypeStr(); }, {}},
        Int("FileType", &TIOParamsVals::FileType),
        Int("Width", &TIOParamsVals::Width),
        Int("Height", &TIOParamsVals::Height),
        Int("BitsPerSample", &TIOParamsVals::BitsPerSample),
        Int("SamplesPerPixel", &TIOParamsVals::SamplesPerPixel),
        Resolution("DpiX", &TIOParamsVals::DpiX),
        Resolution("DpiY", &TIOParamsVals::DpiY),
        Field{"DpiKnown", [](const TIOParamsVals& p) { return std::to_string(int(p.DpiKnown)); }, {}},
        Field{"ColorMapCount", [](const TIOParamsVals& p) { return std::to_string(p.ColorMapCount); }, {}},
        Int("TIFF_Compression", &TIOParamsVals::TIFF_Compression),
        Int("TIFF_ImageIndex", &TIOParamsVals::TIFF_ImageIndex),
        Int("TIFF_PhotometInterpret", &TIOParamsVals::TIFF_PhotometInterpret),
        Text("GIF_Version", &TIOParamsVals::GIF_Version),
        Int("GIF_ImageIndex", &TIOParamsVals::GIF_ImageIndex),
        Int("GIF_Interlaced", &TIOParamsVals::GIF_Interlaced),
        Int("GIF_Transparent", &TIOParamsVals::GIF_Transparent),
        Color("GIF_TranspColor", &TIOParamsVals::GIF_TranspColor),
        Color("GIF_Background", &TIOParamsVals::GIF_Background),
        Int("JPEG_Quality", &TIOParamsVals::JPEG_Quality),
        Int("JPEG_ColorSpace", &TIOParamsVals::JPEG_ColorSpace),
        Int("JPEG_Progressive", &TIOParamsVals::JPEG_Progressive),
        Int("PCX_Version", &TIOParamsVals::PCX_Version),
        Int("PCX_Compression", &TIOParamsVals::PCX_Compression),
        Int("BMP_Version", &TIOParamsVals::BMP_Version),
        Int("BMP_Compression", &TIOParamsVals::BMP_Compression),
        Int("ICO_ImageIndex", &TIOParamsVals::ICO_ImageIndex),
        Int("CUR_ImageIndex", &TIOParamsVals::CUR_ImageIndex),
        Int("PNG_Interlaced", &TIOParamsVals::PNG_Interlaced),
        Color("PNG_Background", &TIOParamsVals::PNG_Background),
        Int("PNG_Filter", &TIOParamsVals::PNG_Filter),
        Int("PNG_Compression", &TIOParamsVals::PNG_Compression),
        Int("TGA_Compressed", &TIOParamsVals::TGA_Compressed),
        Int("TGA_GrayLevel", &TIOParamsVals::TGA_GrayLevel),
    };
    return fields;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "imageio-tool: %s\n", message.c_str());
    return 1;
}

// A read that was aborted counts as failed even if it left part of a picture. Callers take the
// reason from io.LastError.
bool Load(TImageIO& io, const std::string& name)
{
    io.LoadFromFile(name);
    if (io.Aborting && io.AttachedBitmap()->Empty())
        return false;
    return !io.Aborting;
}

bool WritePnm(const dib::Dib& picture, const std::string& name)
{
    // A 1-bit picture of two colours other than black and white is written
    // in its colours.
    TRGB zero, one;
    IEGetTwoColors(picture, zero, one);
    dib::Dib colors;
    const bool blackAndWhite = zero == TRGB{0, 0, 0} && one == TRGB{255, 255, 255};
    // The conversion runs only for a 1-bit picture in other colours. Otherwise colors stays empty,
    // which is how the next line knows to use the picture itself.
    if (picture.Bits() == 1 && !blackAndWhite && !IECopyTo24(picture, colors))
        return false;
    const dib::Dib& bitmap = colors.Empty() ? picture : colors;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    const bool bilevel = bitmap.Bits() == 1;
    const int width = bitmap.Width();
    // P4 is the binary bitmap and has no maximum value line; P6 needs one, here 255 for 8-bit
    // samples.
    std::fprintf(f, bilevel ? "P4\n%d %d\n" : "P6\n%d %d\n255\n", width, bitmap.Height());
    // P4 rows are padded to whole bytes and P6 rows are not padded: a width of 10 gives 2 bytes or
    // 30 bytes.
    const size_t bytes = bilevel ? size_t(width + 7) / 8 : size_t(width) * 3;
    // Rows are converted into a block that goes out in one write, bigger
    // than the stream's own buffer so that it is not copied again.
    const size_t rowsPerBlock = std::max<size_t>(1, (size_t(1) << 18) / std::max<size_t>(bytes, 1));
    std::vector<uint8_t> block(rowsPerBlock * bytes);
    size_t held = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* src = bitmap.ViewRow(y);
        uint8_t* out = block.data() + held * bytes;
        if (bilevel) {
            // PBM: 1 is black, the picture's set bits are white.
            size_t k = 0;
            // Inverts eight bytes at a time; memcpy is used because the rows need not be aligned
            // for a 64-bit access. The loop after it handles the up to seven bytes left over.
            for (; k + 8 <= bytes; k += 8) {
                uint64_t word;
                std::memcpy(&word, src + k, 8);
                word = ~word;
                std::memcpy(out + k, &word, 8);
            }
            for (; k < bytes; ++k)
                out[k] = uint8_t(~src[k]);
            // Inverting also turned the padding bits over, so they are cleared. For a width of 10,
            // two bits of the last byte are used and the mask is 0xC0.
            if (width % 8)
                out[bytes - 1] &= uint8_t(0xFF << (8 - width % 8));
        } else {
            // Picture rows hold blue, green, red, and P6 wants red, green, blue.
            IESwapRedBlue(src, out, size_t(width));
        }
        // The last row also flushes, since the final block is seldom full.
        if (++held == rowsPerBlock || y + 1 == bitmap.Height()) {
            std::fwrite(block.data(), 1, held * bytes, f);
            held = 0;
        }
    }
    // The error flag has to be read while the stream is still open. Closing flushes what is
    // buffered and can fail too, so both results count; fclose stands first so that it runs either
    // way.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail("usage: imageio-tool info FILE | convert IN OUT [Name=value ...] | raw IN OUT.ppm");
    // Must come before the first Load, which relies on the installed codecs.
    IEInstallCodecs();
    // Declared before io, so it is destroyed after the object that it is attached to.
    dib::Dib bitmap;
    TImageIO io;
    io.SetAttachedBitmap(&bitmap);
    const std::string& command = args[0];
    if (command == "info" && args.size() == 2) {
        if (!Load(io, args[1]))
            return Fail(args[1] + ": " + (io.LastError.empty() ? "cannot be read" : io.LastError));
        for (const Field& f : Fields())
            std::printf("%s=%s\n", f.name, f.get(io.Params).c_str());
        return 0;
    }
    if (command == "convert" && args.size() >= 3) {
        if (!Load(io, args[1]))
            return Fail(args[1] + ": " + (io.LastError.empty() ? "cannot be read" : io.LastError));
        // Parameters are set after the load, so that they override what the read left in
        // io.Params. An argument that is unknown, read only, malformed or without "=" ends the run
        // before the output is written.
        for (size_t i = 3; i < args.size(); ++i) {
            // Only the first "=" separates, so a value may contain more of them. Without one, name
            // is the whole argument and the npos test below rejects it.
            const size_t eq = args[i].find('=');
            const std::string name = args[i].substr(0, eq);
            bool done = false;
            for (const Field& f : Fields())
                if (eq != std::string::npos && name == f.name && f.set)
                    done = f.set(io.Params, args[i].substr(eq + 1));
            if (!done)
                return Fail("cannot set " + args[i]);
        }
        io.SaveToFile(args[2]);
        if (io.Aborting)
            return Fail(args[2] + ": " + (io.LastError.empty() ? "cannot be written" : io.LastError));
        return 0;
    }
    if (command == "raw" && args.size() == 3) {
        if (!Load(io, args[1]))
            return Fail(args[1] + ": " + (io.LastError.empty() ? "cannot be read" : io.LastError));
        if (!WritePnm(bitmap, args[2]))
            return Fail(args[2] + ": cannot be written");
        return 0;
    }
    return Fail("usage: imageio-tool info FILE | convert IN OUT [Name=value ...] | raw IN OUT.ppm");
}
