// "Live", a page of the Preferences sheet: the frame rate of live output.
#pragma once

#include "OptionSheet.h"

class QLineEdit;

namespace flickwell {

class CLiveOptionsDlg : public COptionPage {
    Q_OBJECT
public:
    CLiveOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    void OnSetActive() override;
    bool OnKillActive() override;

    QLineEdit* RateBox() const { return rate_; }

private:
    QLineEdit* rate_;
};

// The refusal of a frame rate box that does not hold a whole number above 0.
extern const char* const kFrameRateRefusal;

} // namespace flickwell
