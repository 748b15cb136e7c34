// The panel between the tool bars and the status bar: the logo while idle,
// the figures of a running take with the sound level meter, a white line in
// the compact view. Also the status bar's prompt naming the record key.
// Window thread only.
#pragma once

#include "TakeControl.h"

#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <cstdint>

namespace flickwell {

// The gradient bar of the sound level: green at no sound, yellow, red at
// full scale; black beyond the level.
class CLevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit CLevelMeter(QWidget* parent = nullptr);
    // The maximum becomes max(min, max); the value is kept inside.
    void SetRange(int min, int max);
    // Clamped into the range and drawn at once.
    void SetValue(int value);
    int Value() const { return value_; }
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // The gradient's colour of column `x` of a bar `width` wide.
    static QColor GradientColor(int x, int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int min_ = 0, max_ = 100, value_ = 0;
    QPixmap gradient_; // the full level, made once per size
};

// The key text of the status-bar prompt: "CTRL+F9 ", "PrtScr ", "A "; for no
// key, "Record button".
QString RecordKeyText(int32_t captureKey);
// "Press Record or F9 to capture", or while a take runs (not paused)
// "Press Pause or F9 to pause"; without a key "Press Record to capture".
QString StatusPrompt(int32_t captureKey, bool recording);

// The three blocks of text the status area shows during a take: statistics,
// the audio line, properties. `codec` names the compressor.
QStringList StatusBlocks(const TakeStatistics& s, bool reportDropped, bool singleFrame, const QString& codec);

class CStatusArea : public QWidget {
    Q_OBJECT
public:
    explicit CStatusArea(QWidget* parent = nullptr);

    // 0 standard, 1 compact, 2 minimal.
    void SetView(int view);
    // The take's figures, or none when idle.
    void SetTake(const TakeStatistics* take, bool reportDropped, bool singleFrame);
    bool HasTake() const { return hasTake_; }
    const QStringList& Blocks() const { return blocks_; }
    // Level reading: a new full scale becomes the meter's range.
    void SetLevel(int peak, int fullScale);
    int LevelValue() const;
    void ShowMeter(bool show);
    CLevelMeter* Meter() const { return meter_; }
    // Height the texts need beyond the 204 pixels of the standard view.
    int ExtraHeight() const { return extraHeight_; }

signals:
    // The texts need another height: the window lays itself out again.
    void HeightWanted();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void PaintTake(QPainter& p);

    int view_ = 0;
    bool hasTake_ = false;
    bool meterWanted_ = false;
    QStringList blocks_;
    QFont font_;
    CLevelMeter* meter_;
    int fullScale_ = 0;
    int extraHeight_ = 0;
};

} // namespace flickwell
