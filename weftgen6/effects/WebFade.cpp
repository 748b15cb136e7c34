/*
 * Blends the picture with one fade colour, pixel by pixel, at a weight that depends on where the
 * pixel lies. ApplyWebFadeFilter walks the original row by row, asks WebFadeWeight for the two
 * shares and hands each finished row to the block writer for the enlarged drawing. GoodParams
 * repairs the settings record, and the two text functions convert a colour to hex digits and back
 * without touching the drawing.
 */
#include "WebFade.h"

#include "Blocks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

bool WebFadeParams::GoodParams()
{
    // WebFadeWeight has no geometry for these three types and would give them its flat mix, so
    // they become 7, the circle that keeps the original at its centre.
    if (m_Mix.m_iMixType == 0 || m_Mix.m_iMixType == 1 || m_Mix.m_iMixType == 12)
        m_Mix.m_iMixType = 7;
    // The band's width is a percent: the dialog keeps it within 1 to 99,
    // its range check within 0 to 100.
    m_Mix.m_iPercentOrig = std::clamp(m_Mix.m_iPercentOrig, 0, 100);
    return true;
}

void WebFadeWeight(double& original, double& fade, const MixParams& mix, int x, int y, SIZE size, double D)
{
    const int t = mix.m_iMixType;
    const double W = size.cx, H = size.cy;
    double s = 0, N = 1;
    if (t == 6 || t == 7) {
        s = std::sqrt((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2));
        N = D;
    } else if (t == 8 || t == 9) {
        const double ex = 2 * std::fabs(x / W - 0.5), ey = 2 * std::fabs(y / H - 0.5);
        // s / N is 0.75 at the middle of an edge and about 1.06 in a corner; the limits below
        // absorb the excess.
        s = 1.5 * std::sqrt(ex * ex + ey * ey);
        N = 2.0;
    }
    double w;
    switch (t) {
    case 2: w = 1 - x / W; break;
    case 3: w = x / W; break;
    case 4: w = 1 - y / H; break;
    case 5: w = y / H; break;
    case 6:
    case 8: w = 1 - s / N; break;
    case 7:
    case 9: w = s / N; break;
    default: w = mix.m_iPercentOrig / 100.0; break;
    }
    if (t >= 2 && t <= 9) {
        // The ramp turns w round: low values keep the original. Percent 50 gives p = 0.25 and q =
        // 0.75, so w = 0.6 becomes (0.6 - 0.75) / -0.5 = 0.3. At 100 both limits are 0.5 and one
        // of the first two branches applies, so the division by zero is not reached.
        const double p = (mix.m_iPercentOrig / 2) / 100.0, q = 1 - p;
        if (w <= p)
            w = 1;
        else if (w >= q)
            w = 0;
        else
            w = (w - q) / (p - q);
    }
    original = w;
    fade = 1 - w;
}

std::string FormatColorText(COLORREF colour)
{
    char text[16];
    // COLORREF holds red in its low byte, so the number is rebuilt with red on top: RGB(255, 128,
    // 0) gives FF8000.
    std::snprintf(text, sizeof text, "%06X",
                  unsigned(GetRValue(colour)) * 65536u + unsigned(GetGValue(colour)) * 256u + unsigned(GetBValue(colour)));
    return text;
}

COLORREF ParseColorText(const std::string& text)
{
    std::string s = text;
    RemoveWhiteSpace(s);
    if (s.empty())
        return 0xFFFFFF;
    size_t i = s[0] == '#' ? 1 : 0;
    unsigned long value = 0;
    for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
        const char c = s[i];
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0')
                                                                           : unsigned(std::tolower(c) - 'a' + 10);
        value = value * 16 + digit;
        // Testing after each digit also keeps value from overflowing. Text without a leading hex
        // digit, such as a lone "#", leaves 0 and gives black.
        if (value >= 0x1000000)
            return 0xFFFFFF; // too large, however many digits follow
    }
    return RGB(int(value / 65536), int(value / 256 % 256), int(value % 256));
}

bool ApplyWebFadeFilter(const WebFadeParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    const CDADC& original = *context.pdcIn;
    const int W = original.Width(), H = original.Height();
    const int A = context.GetAntiAliasLevel();
    const double D = std::sqrt(double(W) * W + double(H) * H) / 2;
    const SIZE size{W, H};
    MixParams mix = params.m_Mix;
    mix.m_iPercentOrig = std::clamp(mix.m_iPercentOrig, 0, 100);
    const int fr = GetRValue(params.m_crFade), fg = GetGValue(params.m_crFade), fb = GetBValue(params.m_crFade);

    SetStatusText("WEB fading...");
    // Drawn a row at a time; every pixel is what the columns give.
    BlockRows blocks(*context.pdcFil, A);
    for (int y = 0; y < H && !context.Stopped(); ++y) {
        COLORREF* colours = blocks.Colours();
        for (int x = 0; x < W; ++x) {
            const COLORREF c = OriginalPixel(original, x, y);
            double w, f;
            WebFadeWeight(w, f, mix, x, y, size, D);
            // The shares add up to 1, so the sum stays between the two channel values and the cast
            // only drops the fraction.
            auto channel = [w, f](int fade, int pixel) { return int(fade * f + pixel * w); };
            colours[x] = RGB(channel(fr, GetRValue(c)), channel(fg, GetGValue(c)), channel(fb, GetBValue(c)));
        }
        blocks.Put(y);
        context.Progress(0, 100, int(int64_t(y) * 100 / H));
    }
    SetStatusText("");
    return !context.Stopped();
}
