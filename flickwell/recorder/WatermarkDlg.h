// "Watermark", a page of the Effects Settings sheet: the picture stamped into
// the frames, over or under them, its scale, place and offsets.
#pragma once

#include "OptionSheet.h"

namespace flickwell {

class CWatermarkDlg : public COptionPage {
    Q_OBJECT
public:
    CWatermarkDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;
};

} // namespace flickwell
