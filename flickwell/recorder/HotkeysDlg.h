// "Hotkeys", a page of the Preferences sheet: the four system-wide hot keys.
// A changed key is registered when the page is left, at once, so it stays
// registered even when the sheet is then cancelled.
#pragma once

#include "OptionSheet.h"

#include <array>

class QCheckBox;
class QComboBox;

namespace flickwell {

class CRecorderSettings;

// The four hot keys by id (0 record/pause, 1 stop, 2 auto-pan, 3 hide): the
// page's group title, the settings field and the text of a failed
// registration.
struct HotKeySetting {
    const char* title;
    int32_t CRecorderSettings::*field;
    const char* failure;
};
extern const HotKeySetting kHotKeySettings[4];

// The key list of each group: "A"-"Z", "1"-"9", "0", "F1"-"F12", "PrtScr",
// "None".
QStringList HotKeyNames();
// The hot-key code a group's boxes and key name give.
int32_t HotKeyCodeFrom(bool ctrl, bool shift, bool alt, const QString& key);
// The key name a code selects.
QString HotKeyName(int32_t code);
// A code's modifiers ("CTRL", "ALT", "SHIFT", in this order) and key name.
QStringList HotKeyParts(int32_t code);

class CHotkeysDlg : public COptionPage {
    Q_OBJECT
public:
    CHotkeysDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    struct Group {
        QCheckBox *ctrl, *shift, *alt;
        QComboBox* key;
    };
    // 0 record/pause, 1 stop, 2 auto-pan, 3 hide.
    const Group& KeyGroup(int id) const { return groups_[size_t(id)]; }

private:
    std::array<Group, 4> groups_{};
};

} // namespace flickwell
