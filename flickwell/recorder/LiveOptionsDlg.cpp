/*
 * Builds an option page with a single rate box, filled from the settings record and written back
 * when the page is left. The box can be edited only while Output is 1, which OnSetActive applies
 * and OnKillActive relies on.
 */
#include "LiveOptionsDlg.h"

#include "RecorderSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace flickwell {

// A const pointer at namespace scope has internal linkage by default; the extern declaration in
// the header is what lets other files use it.
const char* const kFrameRateRefusal =
    "The framerate must be a whole number greater than zero.\n\nTo enter fractional values, enable the Time-lapse "
    "capture mode and use the Frame rate Setup dialog";

CLiveOptionsDlg::CLiveOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Live", record, host, parent)
{
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel("Live capture rate:", this);
    rate_ = new QLineEdit(QString::fromStdString(st_.LiveFR.ToText()), this);
    rate_->setObjectName("LiveFRRate");
    rate_->setMaximumWidth(80);
    label->setBuddy(rate_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(rate_, 0, 1);
    grid->addWidget(new QLabel("frames/sec", this), 0, 2);
    auto* text = new QLabel("These settings apply when the Live output option of the Capture menu is chosen. The "
                            "recorder then appears as a video capture device that other programs, such as streaming "
                            "encoders and video conferencing tools, can use as their video source.",
                            this);
    text->setWordWrap(true);
    grid->addWidget(text, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    // Sets the first enabled state of the box, so rate_ must exist by now.
    OnSetActive();
    WatchControls();
}

void CLiveOptionsDlg::OnSetActive()
{
    rate_->setEnabled(st_.Output == 1);
}

bool CLiveOptionsDlg::OnKillActive()
{
    // A disabled box keeps the stored rate, fractional or not.
    if (!rate_->isEnabled())
        return true;
    const int rate = LeadingNumber(rate_->text());
    if (rate <= 0)
        return Refuse(rate_, kFrameRateRefusal);
    // Reached only with a rate of 1 or more; a refused entry leaves LiveFR as it was.
    st_.LiveFR.Set(rate, 1, 1);
    return true;
}

} // namespace flickwell
