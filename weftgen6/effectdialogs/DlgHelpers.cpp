/*
 * Keeps a slider, its text and the number behind them in step, and helps with colours and with
 * controls looked up by name. Floating values use slider positions 0 to 10000 and whole numbers
 * use the slider's own range. The SliderBuddy functions change nothing unless ImOk() passes, then
 * update the slider or the value and have the dialog show the text through UpdateData(false).
 * InitDoubleSliderBuddy() has to come first, because it alone sets the 0 to 10000 range.
 */
#include "DlgHelpers.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QSlider>
#include <QWidget>
#include <algorithm>

int SliderPosFromValue(double v, double min, double max, bool vertical)
{
    // For a range of 0 to 10, 2.5 gives position 2500, or 7500 when vertical. The cast drops the
    // fraction, and equal limits would divide by zero, which ImOk() rules out for the buddy
    // functions.
    const int pos = int((v - min) * 10000 / (max - min));
    return vertical ? 10000 - pos : pos;
}

double SliderValueFromPos(int pos, double min, double max, bool vertical)
{
    const int p = vertical ? 10000 - pos : pos;
    // The reverse mapping: position 2500 in a range of 0 to 10 gives 2.5. A value that was rounded
    // to a position comes back only to within one step.
    return min + (max - min) * p * 0.0001;
}

// Reports the first problem found in a message box and returns false. The pointers are tested
// before the range and the format, and the range test is written as a negation so that a NaN limit
// fails too.
bool SliderBuddy::ImOk() const
{
    const char* problem = nullptr;
    std::string text;
    if (!pVal)
        problem = "ImOk1 : pVal==NULL";
    else if (!pDlg)
        problem = "ImOk2 : pDlg==NULL";
    else if (!pSld)
        problem = "ImOk3 : pSld==NULL";
    else if (!pcsBuddy)
        problem = "ImOk4 : pcsBuddy==NULL";
    else if (!(max > min))
        text = FormatText("ImOk5 : %6.3f <= %6.3f ", max, min);
    else if (format.empty() || format.front() != '%')
        text = FormatText("ImOk6 : Format=<%s>", format.c_str());
    else if (format.back() != 'f')
        text = FormatText("ImOk:Format=<%s>", format.c_str());
    if (problem)
        text = problem;
    if (text.empty())
        return true;
    WalertBox(MB_ICONEXCLAMATION, "%s", text.c_str());
    return false;
}

QString SliderBuddy::Text(double v) const
{
    // The format was checked by ImOk to be one floating conversion.
    return QString::asprintf(format.c_str(), v);
}

namespace {
// A vertical slider is moved only if its range starts at 0; otherwise a message appears and the
// slider stays where it is. The first letter of `warning` also picks the icon: "UDSP" gets the
// information one.
void Position(SliderBuddy& b, double v, const char* warning)
{
    if (b.bVertical && b.min != 0.0) {
        WalertBox(warning[0] == 'U' ? MB_ICONINFORMATION : MB_ICONEXCLAMATION, "%s", warning);
        return;
    }
    b.pSld->setValue(SliderPosFromValue(v, b.min, b.max, b.bVertical));
}
} // namespace

void InitDoubleSliderBuddy(SliderBuddy& b)
{
    if (!b.ImOk())
        return;
    // Keeps the slider's signal from reaching OnDoubleSliderScroll(), which would replace the
    // exact value with one rounded to a slider step.
    const QSignalBlocker block(b.pSld);
    b.pSld->setRange(0, 10000);
    // Clamped for display only. `*pVal` keeps a value outside the range here, whereas
    // UpdateDoubleSliderPos() writes the clamped one back.
    const double v = std::clamp(*b.pVal, b.min, b.max);
    b.pSld->setValue(SliderPosFromValue(v, b.min, b.max, b.bVertical));
    *b.pcsBuddy = b.Text(v);
    b.pDlg->UpdateData(false);
}

void UpdateDoubleSliderPos(SliderBuddy& b)
{
    if (!b.ImOk())
        return;
    const QSignalBlocker block(b.pSld);
    const double v = std::clamp(*b.pVal, b.min, b.max);
    Position(b, v, "UDSP");
    *b.pcsBuddy = b.Text(v);
    *b.pVal = v;
    b.pDlg->UpdateData(false);
}

void OnKillFocusDoubleSliderBuddy(SliderBuddy& b)
{
    if (!b.ImOk())
        return;
    // Fetches the edit's text into `*pcsBuddy`, so the dialog's UpdateData(true) has to copy it
    // there. The result is ignored.
    b.pDlg->UpdateData(true);
    bool ok = false;
    const float typed = b.pcsBuddy->trimmed().toFloat(&ok);
    // Text that is not a number falls back to the current value, so the edit shows that again
    // after the clamp.
    double v = ok ? double(typed) : *b.pVal;
    v = std::clamp(v, b.min, b.max);
    const QSignalBlocker block(b.pSld);
    Position(b, v, "OKFDSB");
    *b.pcsBuddy = b.Text(v);
    *b.pVal = v;
    b.pDlg->UpdateData(false);
}

void OnDoubleSliderScroll(SliderBuddy& b)
{
    // Tested ahead of ImOk() so that a missing slider gets its own message.
    if (!b.pSld) {
        WalertBox(MB_ICONEXCLAMATION, "ODSS::Slider errror");
        return;
    }
    if (!b.ImOk())
        return;
    const double v = SliderValueFromPos(b.pSld->value(), b.min, b.max, b.bVertical);
    *b.pVal = v;
    *b.pcsBuddy = b.Text(v);
    b.pDlg->UpdateData(false);
}

namespace {
// Shared by the signed and unsigned versions. `value` is a reference and has to be the member that
// the dialog's UpdateData() fills, since that call is how the typed number gets here. `copy`,
// `dlg` and `slider` may each be null, and that step is then skipped.
template <typename T>
void KillFocusInt(T& value, T* copy, DataExchange* dlg, QSlider* slider, T iMin, T iMax, bool vertical,
                  const char* warning)
{
    if (dlg)
        dlg->UpdateData(true);
    value = std::clamp(value, iMin, iMax);
    if (slider) {
        const QSignalBlocker block(slider);
        // A vertical slider is mirrored: in a range of 0 to 100, the value 30 goes to position 70.
        // With another lower limit only a message appears, but the clamped value is still copied
        // and shown.
        if (!vertical)
            slider->setValue(int(value));
        else if (iMin == 0)
            slider->setValue(int(iMax - value));
        else
            WalertBox(MB_ICONEXCLAMATION, warning, int(iMin), int(iMax), int(vertical));
    }
    if (copy)
        *copy = value;
    if (dlg)
        dlg->UpdateData(false);
}
} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void OnKillFocusSliderIntBuddy(int& value, int* copy, DataExchange* dlg, QSlider* slider, int iMin, int iMax,
                               bool vertical)
{
    KillFocusInt(value, copy, dlg, slider, iMin, iMax, vertical, "OKFSIB(iMin=%d,iMax=%d,bVertical=%d)");
}

void OnKillFocusSliderUIntBuddy(unsigned& value, unsigned* copy, DataExchange* dlg, QSlider* slider, unsigned iMin,
                                unsigned iMax, bool vertical)
{
    KillFocusInt(value, copy, dlg, slider, iMin, iMax, vertical, "OKFSUB(iMin=%d,iMax=%d,bVertical=%d)");
}
#pragma GCC diagnostic pop

bool ChooseColorDlg(COLORREF& colour, QWidget* parent)
{
    const QColor start(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    const QColor chosen = QColorDialog::getColor(start, parent);
    // Cancelling the colour dialog gives an invalid colour; the caller's colour then stays as it
    // was.
    if (!chosen.isValid())
        return false;
    colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

QRect ColorRectFor(const QRect& control)
{
    // Takes two pixels off the width and height, so 40 by 22 becomes 38 by 20; a control smaller
    // than that gives 0, not a negative size.
    return QRect(control.left(), control.top(), std::max(0, control.width() - 2), std::max(0, control.height() - 2));
}

void SetControlTxt(QWidget* dialog, const char* name, const char* format, ...)
{
    if (!dialog) {
        WalertBox(MB_ICONEXCLAMATION, "Bad Dlg pointer in \nSetControlTxt(%s)", name);
        return;
    }
    QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) {
        WalertBox(MB_ICONEXCLAMATION, "Bad Ctl pointer in\nSetControlTxt(%s)", name);
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    // The limit counts bytes of the formatted text, before it is converted to a QString.
    if (text.size() > 255)
        text.resize(255);
    const QString q = QString::fromStdString(text);
    // The type decides which text is set; a widget that is no label, line edit or button gets it
    // as its window title.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(q);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(q);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(q);
    else
        w->setWindowTitle(q);
}

void EnableDlgItemInput(QWidget* dialog, const char* name, bool enable)
{
    // A null dialog and an unknown name both end in the same message, with nothing changed.
    QWidget* w = dialog ? dialog->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (!w) {
        WalertBox(MB_ICONINFORMATION, "EnableDlgItemInput(%s,%d) failed", name, int(enable));
        return;
    }
    w->setEnabled(enable);
}
