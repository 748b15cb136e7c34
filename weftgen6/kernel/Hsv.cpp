/*
 * Converts colours between RGB and HSV and scores how well a pixel matches a chosen colour. CHsv
 * keeps the chosen colour twice, as hue, saturation and value and as whole red, green and blue.
 * The methods that change the first set end in UpdateRgb, which rebuilds the second; ColorDistance
 * is const and relies on that having been done.
 */
#include "Hsv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Hue is in degrees, the rest 0 to 1. The hue circle has six sectors of 60 degrees: i is the
// sector, f the position in it. Hue 90 with s = v = 1 gives i = 1, f = 0.5, q = 0.5, hence r =
// 0.5, g = 1, b = 0.
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b)
{
    if (s == 0.0) {
        r = g = b = v;
        return;
    }
    const double x = h * 0.016666666666666666;
    const int i = int(x);
    const double f = x - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
    // A hue of exactly 360 is the same red as 0.
    case 6: r = v, g = t, b = p; return;
    case 1: r = q, g = v, b = p; return;
    case 2: r = p, g = v, b = t; return;
    case 3: r = p, g = q, b = v; return;
    case 4: r = t, g = p, b = v; return;
    case 5: break;
    default:
        WalertBox(MB_ICONEXCLAMATION, "HsvToRgb(%f, %f, %f): i=%d", h, s, v, i);
        break;
    }
    r = v, g = p, b = q;
}

void RgbToHsv(double r, double g, double b, double& h, double& s, double& v)
{
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    v = max;
    s = max != 0.0 ? (max - min) / max : 0.0;
    // Greys have no hue; leaving here also keeps d below from being zero.
    if (s == 0.0) {
        h = 0;
        return;
    }
    const double d = max - min;
    const double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    // The largest channel picks the base of 0, 2 or 4 sectors and the other two shift it by up to
    // one. For (1, 0, 0.5) that is 0.5 - 1 = -0.5, or -30 degrees, wrapped to 330.
    if (r == max)
        h = bc - gc;
    else if (g == max)
        h = 2 + rc - bc;
    else
        h = 4 + gc - rc;
    h *= 60;
    if (h < 0)
        h += 360;
    else if (h > 360)
        h -= 360;
}

void CHsv::Reset()
{
    m_bInvert = false;
    m_dHue = 0;
    m_dSaturation = 0;
    m_dValue = 1;
    m_iSmoothing = 0;
    UpdateRgb();
}

bool CHsv::IsDefault() const
{
    return !(m_dHue > 0) && !(m_dSaturation > 0) && m_dValue >= 1 && !m_bInvert && m_iSmoothing == 0;
}

static double Unit(double x)
{
    // NaN fails both comparisons below and would pass through unchanged.
    if (std::isnan(x))
        return 0;
    if (x > 1)
        x = 1;
    return x < 0 ? 0 : x;
}

void CHsv::SetHsv(double hue, double saturation, double value)
{
    if (std::isfinite(hue)) {
        while (hue < 0)
            hue += 360;
        while (hue >= 360)
            hue -= 360;
    } else {
        hue = 0; // would never leave the wrapping loops
    }
    m_dHue = hue;
    m_dSaturation = Unit(saturation);
    m_dValue = Unit(value);
    UpdateRgb();
}

void CHsv::SetFromRgb(COLORREF colour)
{
    RgbToHsv(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0, m_dHue, m_dSaturation,
             m_dValue);
    UpdateRgb();
}

void CHsv::SetSmoothing(int n)
{
    // ColorDistance treats -1 like 0, but IsDefault accepts only 0.
    m_iSmoothing = std::clamp(n, -1, 8);
}

void CHsv::Randomise(int invertPercent, bool withSmoothing)
{
    m_dHue = RandomReal(0, 359);
    m_dSaturation = RandomReal(0, 1);
    m_dValue = RandomReal(0, 1);
    m_bInvert = RandomInt(0, 100) < invertPercent;
    m_iSmoothing = withSmoothing ? RandomInt(0, 8) : 0;
    UpdateRgb();
}

void CHsv::UpdateRgb()
{
    // Hue is wrapped here as well because SetFromRgb and Randomise write it without going through
    // SetHsv.
    if (!std::isfinite(m_dHue))
        m_dHue = 0;
    while (m_dHue < 0)
        m_dHue += 360;
    while (m_dHue >= 360)
        m_dHue -= 360;
    double r = 0, g = 0, b = 0;
    HsvToRgb(m_dHue, m_dSaturation, m_dValue, r, g, b);
    // The fraction is dropped: 0.5 becomes 127.
    m_iRed = int(r * 255);
    m_iGreen = int(g * 255);
    m_iBlue = int(b * 255);
}

int CHsv::ColorDistance(COLORREF colour) const
{
    const int sum = std::abs(GetRValue(colour) - m_iRed) + std::abs(GetGValue(colour) - m_iGreen) +
                    std::abs(GetBValue(colour) - m_iBlue);
    // sum runs from 0 to 765, so d runs from 0 to 255. Without smoothing the score is squared,
    // which pushes middling matches down: a sum of 255 gives d = 170 and a result of 113, or 170
    // with smoothing on.
    const int d = m_bInvert ? sum / 3 : (765 - sum) / 3;
    return m_iSmoothing > 0 ? d : d * d / 255;
}

COLORREF CHsv::GetRgb()
{
    UpdateRgb();
    return RGB(m_iRed, m_iGreen, m_iBlue);
}

void CHsv::GetRgbTriple(int& red, int& green, int& blue)
{
    UpdateRgb();
    red = m_iRed;
    green = m_iGreen;
    blue = m_iBlue;
}
