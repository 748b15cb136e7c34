// "File", a page of the Preferences sheet: how a finished movie is named
// (asked for, a fixed name or a numbered name) and the folder it goes to.
#pragma once

#include "OptionSheet.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace flickwell {

class CFileOptionsDlg : public COptionPage {
    Q_OBJECT
public:
    CFileOptionsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    QRadioButton* NamingChoice(int naming) const { return naming_[size_t(naming)]; }
    QLineEdit* NameBox() const { return name_; }
    QLineEdit* PrefixBox() const { return prefix_; }
    QComboBox* FolderList() const { return folder_; }

private:
    void OnNaming();
    int Naming() const;

    std::array<QRadioButton*, 3> naming_{};
    QLabel *nameLabel_, *prefixLabel_;
    QLineEdit *name_, *prefix_;
    QComboBox* folder_;
};

} // namespace flickwell
