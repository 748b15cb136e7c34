// "Enter Caption": asks for the caption text when a take with the caption
// overlay starts. The combo box offers the recent captions.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace flickwell {

class CRecorderSettings;

class CEnterCaptionDlg : public QDialog {
    Q_OBJECT
public:
    // `recent` most recent first; `current` is selected when it is among them,
    // otherwise written into the edit field.
    CEnterCaptionDlg(const std::vector<std::string>& recent, const std::string& current, QWidget* parent = nullptr);

    std::string Caption() const;
    QComboBox* Combo() const { return combo_; }
    QPushButton* OptionsButton() const { return options_; }

private:
    QComboBox* combo_;
    QPushButton* options_;
};

// OK of the dialog: the text becomes the caption and the most recent entry.
void ApplyEnteredCaption(CRecorderSettings& settings, const std::string& text);

} // namespace flickwell
