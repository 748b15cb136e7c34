// Random numbers, message boxes, file and string helpers, colour arithmetic
// and numeric constants shared by the whole program. No widget code: the
// boxes go through one replaceable notifier (see SetNotifier).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

using COLORREF = uint32_t; // red in bits 0-7, green 8-15, blue 16-23

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(uint8_t(r)) | COLORREF(uint8_t(g)) << 8 | COLORREF(uint8_t(b)) << 16;
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Angles are formed from this decimal pi so that drawings match everywhere.
constexpr double PI = 3.14159265359;
constexpr double TWO_PI = 6.28318530718;
constexpr double HALF_PI = 1.570796326795;
constexpr double SQRT_TWO = 1.4142135623730951;

// ---- Random numbers -------------------------------------------------------
// One generator state per thread, starting at 1 on every new thread:
// state = state × 214013 + 2531011 (mod 2^32), result (state >> 16) & 32767.
// Drawings are reproduced from a seed, so this sequence must never change.
constexpr int RANDOM_MAX = 32767;
void SeedRandom(uint32_t seed);
int RandomRaw();
int RandomInt(int a, int b);
int RandomIntRange(int a, int b);
double RandomReal(double a, double b);
bool RandomBool();
COLORREF RandomColor();

// ---- Message boxes --------------------------------------------------------
enum BoxIcon { MB_NOICON = 0, MB_ICONSTOP = 16, MB_ICONQUESTION = 32, MB_ICONEXCLAMATION = 48, MB_ICONINFORMATION = 64 };
enum BoxResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum class BoxButtons { Ok, YesNoCancel };

struct BoxRequest {
    std::string caption;
    std::string text;
    int icon = MB_NOICON;
    BoxButtons buttons = BoxButtons::Ok;
};

// Shows one box and answers with a BoxResult. Any thread may call Notify;
// the installed notifier must bring the box to the window thread itself.
using Notifier = std::function<int(const BoxRequest&)>;
// Installs `n` and returns the one it replaces. Without a notifier the
// boxes are written to standard error and answered with IDOK.
Notifier SetNotifier(Notifier n);
int Notify(const BoxRequest& request);

// While one lives on a thread, the boxes asked for on that thread are not
// shown: their texts go to `keep` and they are answered with IDOK. The
// worker lives under one, so it never waits for the window thread (which
// may be waiting for it); what it would have shown is kept in the log and
// shown when the idea ends.
class DeferredBoxes {
public:
    explicit DeferredBoxes(void (*keep)(const std::string& text));
    ~DeferredBoxes();
    DeferredBoxes(const DeferredBoxes&) = delete;
    DeferredBoxes& operator=(const DeferredBoxes&) = delete;

private:
    void (*previous_)(const std::string&);
};
// Whether this thread's boxes are deferred.
bool BoxesDeferred();

extern const char* const kProgramCaption; // "Mutagram 7"

// printf-style text of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

int AlertBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int AskBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WalertBox(int icon, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LastErrorBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text of string `id` from the program's string table, with the
// exclamation icon.
int StringTableBox(int id);

// ---- Files and strings ----------------------------------------------------
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool HasExtension(const std::string& name, const std::string& ext);
size_t CutAtDot(char* text);
char LastChar(const char* text);
size_t RemoveWhiteSpaceInPlace(char* text);
void RemoveWhiteSpace(std::string& text);
// Removes the plain files of `folder` matching `pattern` (case ignored).
// False when nothing matched or a removal failed (the failure is shown).
bool DeleteFilesInDir(const std::string& folder, const std::string& pattern);
// The per-user folder under which programs keep their data: the place a
// main folder is proposed in when the configured one is missing.
bool GetProgramFilesDir(std::string& out);

// ---- Numbers and colours --------------------------------------------------
inline bool IsEven(unsigned n) { return (n & 1u) == 0; }
inline bool IsEvenInt(int n) { return (n & 1) == 0; }
double KeepWithinRange(double x, double min, double max);
COLORREF ScaleColor(COLORREF c, double f);
COLORREF BlendColors(double t, COLORREF a, COLORREF b);
bool BinaryImageThreshold(int& threshold, const uint32_t histogram[256]);

// Width and height of a picture in pixels.
struct SIZE {
    int cx = 0;
    int cy = 0;
};
