// The selection colour: a hue, saturation and value with its red, green and
// blue equivalent kept ready, and how close a pixel's colour is to it.
#pragma once

#include "Utils.h"

void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);

class CHsv {
public:
    CHsv() { Reset(); }
    CHsv(double hue, double saturation, double value) { SetHsv(hue, saturation, value); }

    void Reset();
    bool IsDefault() const;
    void SetHsv(double hue, double saturation, double value);
    void SetFromRgb(COLORREF colour);
    void SetSmoothing(int n);
    void SetInvert(bool invert) { m_bInvert = invert; }
    void Randomise(int invertPercent, bool withSmoothing);
    void UpdateRgb();
    // 0 to 255: 255 for the colour itself (or its opposite when inverted).
    int ColorDistance(COLORREF colour) const;
    COLORREF GetRgb();
    void GetRgbTriple(int& red, int& green, int& blue);

    double GetHue() const { return m_dHue; }
    double GetSaturation() const { return m_dSaturation; }
    double GetValue() const { return m_dValue; }
    int GetSmoothing() const { return m_iSmoothing; }
    bool GetInvert() const { return m_bInvert; }

private:
    bool m_bInvert = false;
    double m_dHue = 0, m_dSaturation = 0, m_dValue = 1;
    int m_iRed = 255, m_iGreen = 255, m_iBlue = 255;
    int m_iSmoothing = 0;
};
