// A slider and the number edit beside it, kept showing the same value.
// Each copy from one to the other first detaches the other's change
// handler, so a copy never bounces back. Window thread only.
#pragma once

#include <QObject>

class QSlider;
class QSpinBox;

namespace ui {

class SliderTie : public QObject {
    Q_OBJECT
public:
    // Both controls get the slider's range; the edit takes the slider's value.
    SliderTie(QSlider* slider, QSpinBox* edit, QObject* parent = nullptr);

    int Value() const;
    // Sets both controls without raising Changed.
    void SetValue(int value);

signals:
    // The user changed the value through either control.
    void Changed(int value);

private:
    void FromSlider(int value);
    void FromEdit(int value);

    QSlider* slider_;
    QSpinBox* edit_;
};

} // namespace ui
