// Ties between values, sliders and edit boxes shared by every settings
// dialog, colour swatches and small control helpers. A real value maps onto
// slider positions 0 to 10000; a vertical slider has its maximum on top.
#pragma once

#include "Utils.h"

#include <QString>
#include <string>

class QWidget;
class QSlider;
class QRect;

// Moves values between a dialog's members and its controls:
// UpdateData(true) reads the controls, UpdateData(false) fills them.
class DataExchange {
public:
    virtual ~DataExchange() = default;
    virtual bool UpdateData(bool saveAndValidate) = 0;
};

// Position of `v` in [min, max] on a 0..10000 slider, and back.
int SliderPosFromValue(double v, double min, double max, bool vertical);
double SliderValueFromPos(int pos, double min, double max, bool vertical);

struct SliderBuddy {
    double* pVal = nullptr;
    double min = 0.0;
    double max = 1.0;
    QString* pcsBuddy = nullptr;
    DataExchange* pDlg = nullptr;
    QSlider* pSld = nullptr;
    bool bVertical = false;
    std::string format = "%6.2f";

    bool ImOk() const;
    QString Text(double v) const;
};

void InitDoubleSliderBuddy(SliderBuddy& b);
void UpdateDoubleSliderPos(SliderBuddy& b);
void OnKillFocusDoubleSliderBuddy(SliderBuddy& b);
void OnDoubleSliderScroll(SliderBuddy& b);

void OnKillFocusSliderIntBuddy(int& value, int* copy, DataExchange* dlg, QSlider* slider, int iMin, int iMax,
                               bool vertical);
void OnKillFocusSliderUIntBuddy(unsigned& value, unsigned* copy, DataExchange* dlg, QSlider* slider, unsigned iMin,
                                unsigned iMax, bool vertical);

bool ChooseColorDlg(COLORREF& colour, QWidget* parent = nullptr);
// The rectangle a swatch fills: the control's, right and bottom moved in by 2.
QRect ColorRectFor(const QRect& control);
void SetControlTxt(QWidget* dialog, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
void EnableDlgItemInput(QWidget* dialog, const char* name, bool enable);
inline void EnableDlgItem(QWidget* dialog, const char* name, int value) { EnableDlgItemInput(dialog, name, value > 0); }
