/*
 * Moves a number between a line edit and a variable in the direction `save` gives. When reading,
 * the range functions decide whether the text counts, and Refuse reports a bad one: the box runs
 * first and the focus returns to the edit after it closes. The range is applied to reading only,
 * so a stored value outside it is still shown.
 */
#include "DataExchange.h"

#include "MessageBoxes.h"

#include <QLineEdit>
#include <cmath>

namespace ui {

std::optional<int> IntInRange(const QString& text, int min, int max)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> FloatInRange(const QString& text, double min, double max)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max)
        return std::nullopt;
    return v;
}

static void Refuse(QLineEdit* edit, const RangeMessage& message, const QString& min, const QString& max)
{
    ShowMessage(edit->window(), message.caption, QString(message.text).arg(min, max), QMessageBox::Warning);
    edit->setFocus();
    edit->selectAll();
}

bool ExchangeInt(QLineEdit* edit, int& value, bool save, int min, int max, const RangeMessage& message)
{
    if (!save) {
        edit->setText(QString::number(value));
        return true;
    }
    const auto v = IntInRange(edit->text(), min, max);
    if (!v) {
        Refuse(edit, message, QString::number(min), QString::number(max));
        return false;
    }
    value = *v;
    return true;
}

bool ExchangeFloat(QLineEdit* edit, double& value, bool save, double min, double max, const RangeMessage& message)
{
    if (!save) {
        edit->setText(QString::number(value));
        return true;
    }
    const auto v = FloatInRange(edit->text(), min, max);
    if (!v) {
        Refuse(edit, message, QString::number(min), QString::number(max));
        return false;
    }
    value = *v;
    return true;
}

} // namespace ui
