// "Program", a page of the Preferences sheet: how a take behaves (minimised,
// paused at start, its border, playing the movie after) and the folder of the
// temporary capture files.
#pragma once

#include "OptionSheet.h"

#include <vector>

class QCheckBox;
class QLineEdit;

namespace flickwell {

class CCaptureOptionsDlg : public COptionPage {
    Q_OBJECT
public:
    CCaptureOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    QLineEdit* FolderBox() const { return folder_; }

private:
    struct Switch {
        QCheckBox* box;
        int32_t CRecorderSettings::*field;
    };
    std::vector<Switch> switches_;
    QCheckBox* onTop_;
    QLineEdit* folder_;
};

} // namespace flickwell
