/*
 * Mirrors each change of one control into the other while the receiver's signals are blocked, then
 * reports it once through Changed. Other listeners of the blocked control hear nothing of the copy
 * either.
 */
#include "SliderTie.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace ui {

SliderTie::SliderTie(QSlider* slider, QSpinBox* edit, QObject* parent)
    : QObject(parent), slider_(slider), edit_(edit)
{
    edit_->setRange(slider_->minimum(), slider_->maximum());
    SetValue(slider_->value());
    connect(slider_, &QSlider::valueChanged, this, &SliderTie::FromSlider);
    connect(edit_, qOverload<int>(&QSpinBox::valueChanged), this, &SliderTie::FromEdit);
}

int SliderTie::Value() const
{
    return slider_->value();
}

void SliderTie::SetValue(int value)
{
    const QSignalBlocker a(slider_);
    const QSignalBlocker b(edit_);
    slider_->setValue(value);
    // Read back from the slider, which clamps: with a range of 0 to 255, a value of 300 gives 255
    // in both.
    edit_->setValue(slider_->value());
}

void SliderTie::FromSlider(int value)
{
    {
        const QSignalBlocker block(edit_);
        edit_->setValue(value);
    }
    emit Changed(value);
}

void SliderTie::FromEdit(int value)
{
    {
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
    emit Changed(value);
}

} // namespace ui
