/*
 * Turns a command line into one drawn picture file. RunRender checks the arguments, loads the
 * picture, lets ChooseIdea fill a record and DrawIdea draw and mix it, then saves the result. The
 * seed is spread once in ChooseIdea, which seeds the generator before the wizard's draws and
 * stores the same number in the record for the drawing. Engine boxes are written to the error
 * stream while a BoxesToStream lives. The notifier and the abort flag are program-wide, so two
 * renders in one process must not overlap.
 */
#include "RenderIdea.h"

#include "FilterThread.h"
#include "ImageLoad.h"
#include "PictureSave.h"
#include "Utils.h"
#include "XformTable.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <strings.h>

namespace {

constexpr const char* kUsage =
    "usage: weftgen6-render [--defaults] [--set NAME=VALUE]... PICTURE EFFECT SEED QUALITY OUT.bmp\n"
    "  EFFECT      the effect's number (0 to 49) or its name\n"
    "  SEED        the seed the idea is chosen and drawn from\n"
    "  QUALITY     1, 2 or 4: the drawing is that many times the picture's size\n"
    "  --defaults  start from the effect's default settings instead of the wizard's choice\n"
    "  --set       set one of the effect's settings (numbers, 0x hex, colours as #RRGGBB)\n";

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
    // Parsing must end at the terminator, so 12x fails, and errno catches numbers too large for
    // long long. A leading sign or space is accepted.
    if (errno != 0 || !end || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Boxes of the engine become lines on the error stream.
class BoxesToStream {
public:
    // The lambda holds a reference to err, so the stream must outlive this object; the destructor
    // puts the previous notifier back.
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
    // A text of digits is taken as a number only; when it is out of range no name is tried.
    if (AllDigits(numberOrName)) {
        long long n = -1;
        return ParseNumber(numberOrName, 0, NULLFILTER, n) ? int(n) : -1;
    }
    for (int i = 0; i <= NULLFILTER; ++i)
        if (strcasecmp(numberOrName.c_str(), GetXformName(i)) == 0)
            return i;
    return -1;
}

uint32_t SpreadSeed(uint32_t seed)
{
    // MurmurHash3's finaliser after a golden-ratio step: a bijection, so
    // every seed still names one idea, in which each input bit moves about
    // half the output bits.
    uint32_t h = seed + 0x9E3779B9u;
    // The shifts bring high bits down and the odd multipliers carry low bits up; each step can be
    // undone modulo 2^32, which keeps two seeds from meeting.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

namespace {

// The effect's settings a script may set, for messages.
std::string FieldNames(const XformRow& row)
{
    std::string names;
    for (int i = 0; row.fieldName && row.fieldName(i); ++i)
        names += (names.empty() ? "" : ", ") + std::string(row.fieldName(i));
    return names.empty() ? "none" : names;
}

// Applies the pairs in order, so a repeated name is set again by the later pair. On failure the
// pairs before the bad one stay set in spec.
bool SetFields(CFilSpec& spec, int effect, const IdeaRecord& record, std::string& error)
{
    const XformRow* row = GetXformRow(effect);
    for (const auto& [name, value] : record.sets) {
        const FieldResult result =
            row && row->setField ? row->setField(spec, name.c_str(), value.c_str()) : FieldResult::UnknownName;
        if (result == FieldResult::UnknownName) {
            error = FormatText("the effect %s has no setting \"%s\" (its settings: %s)", GetXformName(effect),
                               name.c_str(), row ? FieldNames(*row).c_str() : "none");
            return false;
        }
        if (result == FieldResult::BadValue) {
            error = FormatText("\"%s\" is not a value for the setting %s", value.c_str(), name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool ChooseIdea(CFilSpec& spec, int effect, int seed, const CDADC& original, std::string& error,
                const IdeaRecord& record)
{
    if (effect == NULLFILTER) {
        error = "the effect Null draws nothing";
        return false;
    }
    if (!XformAvailable(effect)) {
        error = FormatText("the effect %d (%s) is not built in this version", effect, GetXformName(effect));
        return false;
    }
    const uint32_t spread = SpreadSeed(uint32_t(seed));
    spec = CFilSpec();
    // The generator is seeded before the first choice; an extra draw between here and the last
    // choice would change the idea a seed names.
    SeedRandom(spread);
    if (record.defaults) {
        spec.SetType(effect);
        spec.m_bWizardChoosesAll = 0;
        if (int32_t* flag = spec.WizardFlag(effect))
            *flag = 0;
    } else {
        // "Wizard chooses" with only this effect left to pick: its mix and
        // selection are chosen as a new idea's are.
        int usage[NUM_XFORMS];
        // The counts put all other effects at a million and this one at 0; SetType then fixes the
        // type whatever the wizard picked.
        std::fill(std::begin(usage), std::end(usage), 1000000);
        usage[effect] = 0;
        spec.WizardChooses(usage, false);
        spec.SetType(effect);
    }
    const SIZE size{original.Width(), original.Height()};
    if (!spec.GoodParams(size)) {
        error = FormatText("the effect %s cannot draw this picture", GetXformName(effect));
        return false;
    }
    spec.m_iSeed = int(spread);
    spec.AutoChooseParams(&original);
    if (record.sets.empty())
        return true;
    // What the dialog sets goes through the check again, as a new idea's
    // settings do.
    if (!SetFields(spec, effect, record, error))
        return false;
    if (!spec.GoodParams(size)) {
        error = FormatText("the effect %s cannot draw this picture with these settings", GetXformName(effect));
        return false;
    }
    return true;
}

bool DrawIdea(CFilSpec& spec, CDADC& original, int quality, CDADC& result, std::string& error)
{
    if (quality != 1 && quality != 2 && quality != 4) {
        error = FormatText("the quality must be 1, 2 or 4, not %d", quality);
        return false;
    }
    const int w = original.Width(), h = original.Height();
    // Widened to 64 bits so that a huge product is measured correctly before w * quality is formed
    // as an int below.
    const std::string limit = PictureSizeLimit(int64_t(w) * quality, int64_t(h) * quality);
    if (!limit.empty()) {
        error = FormatText("at quality %d the drawing would be %lld by %lld pixels, %s", quality,
                           static_cast<long long>(int64_t(w) * quality), static_cast<long long>(int64_t(h) * quality),
                           limit.c_str());
        return false;
    }
    CDADC drawing;
    // The drawing is quality times the original in both directions, as CheckDCsOK wants, while
    // result keeps the original's size: 300 by 200 at quality 4 is drawn at 1200 by 800.
    if (!drawing.TryConstructForSize(w * quality, h * quality) || !result.TryConstructForSize(w, h)) {
        error = "there is not enough memory for the drawing";
        return false;
    }
    spec.SetDCs(&result, &drawing, &original);
    // No window reads a percent here; with a null pointer SetPercent returns at once, status texts
    // included.
    spec.Context().progress = nullptr;
    // The flag is shared by the whole program, so a stop request left from an earlier drawing
    // would otherwise still stand for this one.
    AbortFlag() = 0;
    if (!RunFilterSteps(spec, nullptr)) {
        error = FormatText("the effect %s could not draw this picture", GetXformName(spec.GetType()));
        return false;
    }
    return true;
}

int RunRender(const std::vector<std::string>& all, std::ostream& err)
{
    IdeaRecord record;
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--defaults") {
            record.defaults = true;
        } else if (all[i] == "--set") {
            // Without a following argument eq is npos, the same as for a missing equals sign. The
            // first one splits, so A=B=C sets A to B=C, and A= gives an empty value.
            const size_t eq = i + 1 < all.size() ? all[i + 1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) {
                err << "weftgen6-render: --set wants NAME=VALUE\n" << kUsage;
                return 2;
            }
            record.sets.emplace_back(all[i + 1].substr(0, eq), all[i + 1].substr(eq + 1));
            ++i;
        } else if (all[i].rfind("--", 0) == 0) {
            err << "weftgen6-render: no option is called \"" << all[i] << "\"\n" << kUsage;
            return 2;
        } else {
            // Only a double dash marks an option, so a negative seed such as -5 arrives here as an
            // argument.
            args.push_back(all[i]);
        }
    }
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
    // Signed and unsigned spellings are both taken: -1 and 4294967295 become the same 32 bits when
    // cast below and so name the same idea.
    if (!ParseNumber(args[2], INT32_MIN, UINT32_MAX, seed)) {
        err << "weftgen6-render: the seed \"" << args[2] << "\" is not a 32-bit number\n" << kUsage;
        return 2;
    }
    if (!ParseNumber(args[3], 1, 4, quality) || quality == 3) {
        err << "weftgen6-render: the quality \"" << args[3] << "\" is not 1, 2 or 4\n" << kUsage;
        return 2;
    }
    // The probe is thrown away; ChooseIdea sets the real record. An effect that is not built is
    // left for ChooseIdea to report, with exit code 1.
    if (!record.sets.empty() && XformAvailable(effect)) {
        // A setting the effect does not have is a usage error, found before
        // the picture is read.
        CFilSpec probe;
        probe.SetType(effect);
        std::string error;
        if (!SetFields(probe, effect, record, error)) {
            err << "weftgen6-render: " << error << '\n' << kUsage;
            return 2;
        }
    }
    // A named object, so that it lives to the end of the function and covers loading, drawing and
    // saving.
    const BoxesToStream boxes(err);
    const std::unique_ptr<CDADC> original = LoadImagePicture(picturePath);
    if (!original) {
        err << "weftgen6-render: could not read the picture " << picturePath << '\n';
        return 1;
    }
    CFilSpec spec;
    CDADC result;
    std::string error;
    if (!ChooseIdea(spec, effect, int(uint32_t(seed)), *original, error, record) ||
        !DrawIdea(spec, *original, int(quality), result, error)) {
        err << "weftgen6-render: " << error << '\n';
        return 1;
    }
    // Saved as the program saves a picture: a write that fails (a full disk)
    // leaves an older OUT as it was.
    if (!SavePictureFile(result, outPath, SaveFormat::Bmp, error)) {
        err << "weftgen6-render: could not write " << outPath << '\n';
        return 1;
    }
    return 0;
}
