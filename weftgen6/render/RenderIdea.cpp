#include "RenderIdea.h"

#include "FilterThread.h"
#include "ImageLoad.h"
#include "Utils.h"
#include "XformTable.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <strings.h>

namespace {

constexpr const char* kUsage = "usage: weftgen6-render PICTURE EFFECT SEED QUALITY OUT.bmp\n"
                               "  EFFECT   the effect's number (0 to 49) or its name\n"
                               "  SEED     the seed the idea is chosen and drawn from\n"
                               "  QUALITY  1, 2 or 4: the drawing is that many times the picture's size\n";

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A whole decimal number within [min, max].
bool ParseNumber(const std::string& s, long long min, long long max, long long& out)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Boxes of the engine become lines on the error stream.
class BoxesToStream {
public:
    explicit BoxesToStream(std::ostream& err)
    {
        previous_ = SetNotifier([&err](const BoxRequest& box) {
            err << "weftgen6-render: " << box.text << '\n';
            return int(IDOK);
        });
    }
    ~BoxesToStream() { SetNotifier(previous_); }
    BoxesToStream(const BoxesToStream&) = delete;
    BoxesToStream& operator=(const BoxesToStream&) = delete;

private:
    Notifier previous_;
};

} // namespace

int FindXform(const std::string& numberOrName)
{
    if (AllDigits(numberOrName)) {
        long long n = -1;
        return ParseNumber(numberOrName, 0, NULLFILTER, n) ? int(n) : -1;
    }
    for (int i = 0; i <= NULLFILTER; ++i)
        if (strcasecmp(numberOrName.c_str(), GetXformName(i)) == 0)
            return i;
    return -1;
}

bool ChooseIdea(CFilSpec& spec, int effect, int seed, const CDADC& original, std::string& error)
{
    if (effect == NULLFILTER) {
        error = "the effect Null draws nothing";
        return false;
    }
    if (!XformAvailable(effect)) {
        error = FormatText("the effect %d (%s) is not built in this version", effect, GetXformName(effect));
        return false;
    }
    spec = CFilSpec();
    SeedRandom(uint32_t(seed));
    spec.SetType(effect);
    spec.m_bWizardChoosesAll = 1;
    if (!spec.GoodParams(SIZE{original.Width(), original.Height()})) {
        error = FormatText("the effect %s cannot draw this picture", GetXformName(effect));
        return false;
    }
    spec.m_iSeed = seed;
    spec.AutoChooseParams(&original);
    return true;
}

bool DrawIdea(CFilSpec& spec, CDADC& original, int quality, CDADC& result, std::string& error)
{
    if (quality != 1 && quality != 2 && quality != 4) {
        error = FormatText("the quality must be 1, 2 or 4, not %d", quality);
        return false;
    }
    const int w = original.Width(), h = original.Height();
    const std::string limit = PictureSizeLimit(int64_t(w) * quality, int64_t(h) * quality);
    if (!limit.empty()) {
        error = FormatText("at quality %d the drawing would be %lld by %lld pixels, %s", quality,
                           static_cast<long long>(int64_t(w) * quality), static_cast<long long>(int64_t(h) * quality),
                           limit.c_str());
        return false;
    }
    CDADC drawing;
    if (!drawing.TryConstructForSize(w * quality, h * quality) || !result.TryConstructForSize(w, h)) {
        error = "there is not enough memory for the drawing";
        return false;
    }
    spec.SetDCs(&result, &drawing, &original);
    spec.Context().progress = nullptr;
    AbortFlag() = 0;
    if (!RunFilterSteps(spec, nullptr)) {
        error = FormatText("the effect %s could not draw this picture", GetXformName(spec.GetType()));
        return false;
    }
    return true;
}

int RunRender(const std::vector<std::string>& args, std::ostream& err)
{
    if (args.size() != 5) {
        err << kUsage;
        return 2;
    }
    const std::string& picturePath = args[0];
    const std::string& outPath = args[4];
    const int effect = FindXform(args[1]);
    long long seed = 0, quality = 0;
    if (effect < 0) {
        err << "weftgen6-render: no effect is called \"" << args[1] << "\"\n" << kUsage;
        return 2;
    }
    if (!ParseNumber(args[2], INT32_MIN, UINT32_MAX, seed)) {
        err << "weftgen6-render: the seed \"" << args[2] << "\" is not a 32-bit number\n" << kUsage;
        return 2;
    }
    if (!ParseNumber(args[3], 1, 4, quality) || quality == 3) {
        err << "weftgen6-render: the quality \"" << args[3] << "\" is not 1, 2 or 4\n" << kUsage;
        return 2;
    }
    const BoxesToStream boxes(err);
    const std::unique_ptr<CDADC> original = LoadImagePicture(picturePath);
    if (!original) {
        err << "weftgen6-render: could not read the picture " << picturePath << '\n';
        return 1;
    }
    CFilSpec spec;
    CDADC result;
    std::string error;
    if (!ChooseIdea(spec, effect, int(uint32_t(seed)), *original, error) ||
        !DrawIdea(spec, *original, int(quality), result, error)) {
        err << "weftgen6-render: " << error << '\n';
        return 1;
    }
    if (!result.WriteBmpFile(outPath)) {
        err << "weftgen6-render: could not write " << outPath << '\n';
        return 1;
    }
    return 0;
}
