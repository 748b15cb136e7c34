/*
 * Turns text into typed values for the members of effect records. The whole-number overloads pass
 * their type's range to one shared parser. The output is written only after the whole text has
 * been accepted, so a failed parse leaves the member as it was.
 */
#include "XformUnit.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool ParseWhole(const char* text, long long min, long long max, long long& out)
{
    if (!text || !*text)
        return false;
    // Decimal, or hex after "0x"; a leading zero does not mean octal.
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(hex ? text + 2 : text, &end, hex ? 16 : 10);
    if (errno != 0 || !end || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseFieldValue(const char* text, int32_t& out)
{
    long long v = 0;
    if (!ParseWhole(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
        return false;
    out = int32_t(v);
    return true;
}

bool ParseFieldValue(const char* text, uint32_t& out)
{
    long long v = 0;
    if (text && text[0] == '#') {
        // A colour as people write it: red, green and blue.
        if (std::strlen(text) != 7 || !ParseWhole((std::string("0x") + (text + 1)).c_str(), 0, 0xFFFFFF, v))
            return false;
        // RGB puts red in the low byte: "#FF8000" is stored as 0x0080FF, while "0xFF8000" is
        // stored as it stands.
        out = RGB(int(v >> 16) & 255, int(v >> 8) & 255, int(v) & 255);
        return true;
    }
    if (!ParseWhole(text, 0, std::numeric_limits<uint32_t>::max(), v))
        return false;
    out = uint32_t(v);
    return true;
}

bool ParseFieldValue(const char* text, uint8_t& out)
{
    long long v = 0;
    if (!ParseWhole(text, 0, 255, v))
        return false;
    out = uint8_t(v);
    return true;
}

bool ParseFieldValue(const char* text, double& out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also reads "inf" and "nan", which the finite test turns away.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
