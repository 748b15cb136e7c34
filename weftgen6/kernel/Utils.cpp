/*
 * Supplies a per-thread random generator, message boxes, file and string helpers, and small colour
 * arithmetic. Every random helper draws through RandomRaw, so the number of draws each makes is
 * part of the sequence a seed reproduces. The box functions format their text, then hand it to
 * Notify, which tries the thread's deferral hook first, the shared notifier next, and standard
 * error last. The notifier is shared between threads under a lock, while the generator state and
 * the hook are thread-local.
 */
#include "Utils.h"

#include "Strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

const char* const kProgramCaption = "Mutagram 7";

// ---- Random numbers -------------------------------------------------------

namespace {
thread_local uint32_t t_randomState = 1;
}

void SeedRandom(uint32_t seed)
{
    t_randomState = seed;
}

int RandomRaw()
{
    // From state 1 the new state is 2745024, whose upper bits give 41; unsigned arithmetic makes
    // the wrap at 2^32 well defined.
    t_randomState = t_randomState * 214013u + 2531011u;
    return int((t_randomState >> 16) & 32767u);
}

int RandomInt(int a, int b)
{
    int r = RandomRaw();
    if (r == RANDOM_MAX)
        r = RANDOM_MAX - 1; // else b + 1 could come out
    // The 64-bit product keeps wide ranges from overflowing. For 1 to 7, r = 32766 gives 7 × 32766
    // / 32767 = 6 and so 7, while r = 0 gives 1; both ends are included.
    return int(int64_t(a) + (int64_t(b) - int64_t(a) + 1) * int64_t(r) / RANDOM_MAX);
}

int RandomIntRange(int a, int b)
{
    return RandomInt(a, b);
}

double RandomReal(double a, double b)
{
    // Here r keeps its full range up to RANDOM_MAX, so the result can reach b, give or take
    // rounding.
    const int r = RandomRaw();
    return a + r * (1.0 / RANDOM_MAX) * (b - a);
}

bool RandomBool()
{
    return RandomInt(1, 100) > 50;
}

COLORREF RandomColor()
{
    // Drawn in separate statements because the evaluation order of function arguments is
    // unspecified, and another order would swap the channels a seed gives.
    const int r = RandomInt(0, 255);
    const int g = RandomInt(0, 255);
    const int b = RandomInt(0, 255);
    return RGB(r, g, b);
}

// ---- Message boxes --------------------------------------------------------

namespace {
std::mutex g_notifierLock;
Notifier g_notifier; // guarded by g_notifierLock
thread_local void (*t_keepBox)(const std::string&) = nullptr;
} // namespace

// Saves the hook it replaces so that nested objects restore each other; they must end in reverse
// order, on the thread that made them.
DeferredBoxes::DeferredBoxes(void (*keep)(const std::string& text)) : previous_(t_keepBox)
{
    t_keepBox = keep;
}

DeferredBoxes::~DeferredBoxes()
{
    t_keepBox = previous_;
}

bool BoxesDeferred()
{
    return t_keepBox != nullptr;
}

Notifier SetNotifier(Notifier n)
{
    std::lock_guard lock(g_notifierLock);
    std::swap(g_notifier, n);
    return n;
}

int Notify(const BoxRequest& request)
{
    if (t_keepBox) {
        t_keepBox(request.text);
        return IDOK;
    }
    // The notifier is called on a copy, outside the lock, so that it may itself call Notify or
    // SetNotifier without deadlock.
    Notifier n;
    {
        std::lock_guard lock(g_notifierLock);
        n = g_notifier;
    }
    if (n)
        return n(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return IDOK;
}

std::string FormatTextV(const char* format, va_list args)
{
    if (!format)
        return {};
    // The first pass only measures and uses up its argument list, so it works on a copy and leaves
    // args for the second.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    return text;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

int AlertBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    BoxRequest r{kProgramCaption, FormatTextV(format, args), MB_NOICON, BoxButtons::Ok};
    va_end(args);
    return Notify(r);
}

int AskBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    BoxRequest r{kProgramCaption, FormatTextV(format, args), MB_ICONQUESTION, BoxButtons::YesNoCancel};
    va_end(args);
    return Notify(r);
}

int WalertBox(int icon, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    // A bad icon costs an extra box naming it; the caller's text still follows, with the
    // exclamation icon.
    if (icon != MB_NOICON && icon != MB_ICONSTOP && icon != MB_ICONQUESTION && icon != MB_ICONEXCLAMATION &&
        icon != MB_ICONINFORMATION) {
        Notify({kProgramCaption, FormatText("Bad icon in WalertBox:%d", icon), MB_ICONEXCLAMATION, BoxButtons::Ok});
        icon = MB_ICONEXCLAMATION;
    }
    return Notify({kProgramCaption, std::move(text), icon, BoxButtons::Ok});
}

void LastErrorBox(const char* caption, const char* format, ...)
{
    // Read first, since formatting may change errno.
    const int err = errno;
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    Notify({caption ? caption : "", text + " \n " + std::strerror(err), MB_ICONINFORMATION, BoxButtons::Ok});
}

int StringTableBox(int id)
{
    const char* text = LoadProgramString(id);
    if (!text) {
        WalertBox(MB_ICONEXCLAMATION, "UEB:Could not load string %d", id);
        text = "";
    }
    // Passed as an argument, so percent signs in the stored text stay plain characters.
    return WalertBox(MB_ICONEXCLAMATION, "%s", text);
}

// ---- Files and strings ----------------------------------------------------

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool HasExtension(const std::string& name, const std::string& ext)
{
    // The extension is three characters without a dot, and something must precede the dot: a.bmp
    // matches bmp, .bmp does not.
    if (ext.size() != 3 || name.size() <= 4 || name[name.size() - 4] != '.')
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - 3 + i])) !=
            std::tolower(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}

size_t CutAtDot(char* text)
{
    if (!text)
        return 0;
    char* dot = std::strchr(text, '.');
    if (!dot)
        return std::strlen(text);
    *dot = '\0';
    return size_t(dot - text);
}

char LastChar(const char* text)
{
    if (!text || !*text)
        return 0;
    return text[std::strlen(text) - 1];
}

static bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t RemoveWhiteSpaceInPlace(char* text)
{
    if (!text)
        return 0;
    size_t out = 0;
    for (size_t i = 0; text[i]; ++i)
        if (!IsWhite(text[i]))
            text[out++] = text[i];
    text[out] = '\0';
    return out;
}

void RemoveWhiteSpace(std::string& text)
{
    std::erase_if(text, IsWhite);
}

bool DeleteFilesInDir(const std::string& folder, const std::string& pattern)
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec)
        return false;
    bool found = false;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        // Set before the skips, so a match that is a folder or a dot file still makes the result
        // true.
        found = true;
        if (name.empty() || name[0] == '.' || entry.is_directory(ec))
            continue;
        const std::string path = (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
        // remove answers false without an error when the file is already gone; that counts as a
        // failure too.
        if (!fs::remove(entry.path(), ec) || ec) {
            WalertBox(MB_ICONEXCLAMATION, "ERROR: could not remove(%s)", path.c_str());
            return false;
        }
    }
    return found;
}

bool GetProgramFilesDir(std::string& out)
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        out = data;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        return false;
    out = std::string(home) + "/.local/share";
    return true;
}

// ---- Numbers and colours --------------------------------------------------

double KeepWithinRange(double x, double min, double max)
{
    // Equal bounds are refused as well, and x comes back unclamped.
    if (min >= max) {
        WalertBox(MB_ICONEXCLAMATION, "KeepWithinRange(double) error: (min=%6.3f, max=%6.3f)\n", min, max);
        return x;
    }
    return x < min ? min : x > max ? max : x;
}

COLORREF ScaleColor(COLORREF c, double f)
{
    auto ch = [f](int v) {
        const double s = v * f;
        return s >= 255.0 ? 255 : int(s);
    };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

COLORREF BlendColors(double t, COLORREF a, COLORREF b)
{
    // t is the weight of a: t = 0.25 with 200 and 100 gives 75 + 50 = 125.
    auto ch = [t](int va, int vb) { return int((1.0 - t) * vb + t * va); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

bool BinaryImageThreshold(int& threshold, const uint32_t histogram[256])
{
    uint64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    // A level counts when it holds more than 5 percent of the pixels: of 1000, at least 51. If the
    // first such level is 20 and the last 200, the threshold is 110.
    const uint64_t limit = total * 5 / 100;
    int first = -1, last = -1, count = 0;
    for (int i = 0; i < 256; ++i)
        if (histogram[i] > limit) {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    if (count <= 1)
        return false;
    threshold = (first + last) / 2;
    // Levels 0 and 1 alone give 0, which is refused although threshold has been written.
    return threshold >= 1 && threshold <= 255;
}
