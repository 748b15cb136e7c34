// "Time-lapse Capture Setup": the capture rate and the playback rate of a
// time-lapse take, each as frames per a period in seconds, minutes or hours.
#pragma once

#include "RecorderSettings.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QRadioButton;

namespace flickwell {

class CTimeLapseDlg : public QDialog {
    Q_OBJECT
public:
    CTimeLapseDlg(const CRateTriple& capture, const CRateTriple& playback, QWidget* parent = nullptr);

    const CRateTriple& Capture() const { return rates_[0].rate; }
    const CRateTriple& Playback() const { return rates_[1].rate; }
    // Where the refusal goes; by default a message box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    // 0 capture, 1 playback.
    QLineEdit* FramesBox(int which) const { return rates_[size_t(which)].frames; }
    QLineEdit* PeriodBox(int which) const { return rates_[size_t(which)].period; }
    // unit 0 seconds, 1 minutes, 2 hours.
    QRadioButton* UnitChoice(int which, int unit) const { return rates_[size_t(which)].units[size_t(unit)]; }

public slots:
    void accept() override;
    void OnDefault();

private:
    struct Rate {
        CRateTriple rate;
        QLineEdit *frames = nullptr, *period = nullptr;
        std::array<QRadioButton*, 3> units{};
    };
    void Show(Rate& r, const CRateTriple& t);

    std::array<Rate, 2> rates_;
    std::function<void(const QString&)> say_;
};

} // namespace flickwell
