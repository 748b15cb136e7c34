// The panel between the tool bars and the status bar: the logo while idle,
// the take's state and the sound level while recording.
#pragma once

#include <QWidget>

namespace flickwell {

class CStatusArea : public QWidget {
    Q_OBJECT
public:
    explicit CStatusArea(QWidget* parent = nullptr);
    void SetStateText(const QString& text);
    // Level meter: value within 0..range; range 0 hides the meter.
    void SetLevel(int value, int range);
    int LevelValue() const { return level_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString state_;
    int level_ = 0, range_ = 0;
};

} // namespace flickwell
