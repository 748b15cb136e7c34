// Data exchange between a dialog's controls and its record, with range
// validation: a value that is not a number, or lies outside its range, is
// refused with the program's own message and the control gets the focus
// back, so the user can correct it. Window thread only.
#pragma once

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace ui {

// The text as a whole number within min..max (blanks around it allowed).
std::optional<int> IntInRange(const QString& text, int min, int max);
// The text as a finite number within min..max.
std::optional<double> FloatInRange(const QString& text, double min, double max);

// How a refusal is told: the box's caption and its text, in which %1 and %2
// stand for the range's ends.
struct RangeMessage {
    QString caption;
    QString text;
};

// save = false writes `value` into the edit. save = true reads the edit into
// `value`; a refused text leaves `value` as it was, shows the message, gives
// the edit the focus and returns false.
bool ExchangeInt(QLineEdit* edit, int& value, bool save, int min, int max, const RangeMessage& message);
bool ExchangeFloat(QLineEdit* edit, double& value, bool save, double min, double max, const RangeMessage& message);

} // namespace ui
