/*
 * Converts hot keys between one integer code and the check boxes and key list that display it, and
 * runs the page that edits them. The constructor fills each group from its settings field;
 * OnKillActive reads the groups back, refuses duplicates, then registers and stores what changed.
 * The position in kHotKeySettings is the id used for the groups, the codes and the host's
 * setHotKey, so these must stay in step.
 */
#include "HotkeysDlg.h"

#include "RecorderSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace flickwell {

const HotKeySetting kHotKeySettings[4] = {
    {"&Record/Pause hotkey", &CRecorderSettings::CaptureKey, "Unable to register Record/Pause hotkey"},
    {"&Stop hotkey", &CRecorderSettings::StopKey, "Unable to register Stop hotkey"},
    {"&AutoPan hotkey", &CRecorderSettings::AutoPanKey, "Unable to register AutoPan hotkey"},
    {"&Hide hotkey", &CRecorderSettings::HideKey, "Unable to register Hide hotkey"},
};

QStringList HotKeyNames()
{
    QStringList names;
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QString(QChar(c));
    for (char c = '1'; c <= '9'; ++c)
        names << QString(QChar(c));
    names << "0";
    for (int f = 1; f <= 12; ++f)
        names << QString("F%1").arg(f);
    names << "PrtScr" << "None";
    return names;
}

// Modifiers without a key give 0, the code for no hot key. Otherwise flags and key share one
// number: Ctrl with F10 is kHotKeyCtrl | kHotKeyFunction | 10, and Shift with A is kHotKeyShift |
// 65.
int32_t HotKeyCodeFrom(bool ctrl, bool shift, bool alt, const QString& key)
{
    if (key == "None" || key.isEmpty())
        return 0;
    int32_t code = (ctrl ? kHotKeyCtrl : 0) | (alt ? kHotKeyAlt : 0) | (shift ? kHotKeyShift : 0);
    // Has to come before the length test, which would take this name for a function key.
    if (key == "PrtScr")
        return code | kHotKeyPrintScreen;
    if (key.size() >= 2)
        return code | kHotKeyFunction | key.mid(1).toInt();
    return code | key.at(0).unicode();
}

QString HotKeyName(int32_t code)
{
    // The flags are tested before the low byte is read as a character, because for a function key
    // that byte is its number.
    if (code & kHotKeyFunction)
        return QString("F%1").arg(code & 0xFF);
    if (code & kHotKeyPrintScreen)
        return "PrtScr";
    if (code != 0)
        return QString(QChar(code & 0xFF));
    return "None";
}

QStringList HotKeyParts(int32_t code)
{
    QStringList parts;
    if (code & kHotKeyCtrl)
        parts << "CTRL";
    if (code & kHotKeyAlt)
        parts << "ALT";
    if (code & kHotKeyShift)
        parts << "SHIFT";
    parts << HotKeyName(code);
    return parts;
}

CHotkeysDlg::CHotkeysDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Hotkeys", record, host, parent)
{
    auto* layout = new QGridLayout(this);
    const QStringList names = HotKeyNames();
    for (int id = 0; id < 4; ++id) {
        auto* box = new QGroupBox(kHotKeySettings[id].title, this);
        auto* row = new QHBoxLayout(box);
        Group& g = groups_[size_t(id)];
        g.ctrl = new QCheckBox(" +        CTRL", box);
        g.shift = new QCheckBox(" +        SHIFT", box);
        g.alt = new QCheckBox(" +        ALT", box);
        g.key = new QComboBox(box);
        g.key->addItems(names);
        g.key->setMaxVisibleItems(16);
        // A list of fifty keys scrolls rather than covering the screen.
        g.key->setStyleSheet("combobox-popup: 0;");
        const int32_t code = st_.*kHotKeySettings[id].field;
        g.ctrl->setChecked(code & kHotKeyCtrl);
        g.alt->setChecked(code & kHotKeyAlt);
        g.shift->setChecked(code & kHotKeyShift);
        // A name missing from the list gives -1, which is raised to 0 and selects the first entry.
        g.key->setCurrentIndex(std::max<int>(0, int(names.indexOf(HotKeyName(code)))));
        for (QWidget* w : {static_cast<QWidget*>(g.ctrl), static_cast<QWidget*>(g.shift), static_cast<QWidget*>(g.alt),
                           static_cast<QWidget*>(g.key)})
            row->addWidget(w);
        layout->addWidget(box, id, 0);
    }
    layout->setRowStretch(4, 1);
    WatchControls();
}

bool CHotkeysDlg::OnKillActive()
{
    // All groups are read before anything is registered, so a duplicate is refused with no key
    // changed.
    std::array<int32_t, 4> codes{};
    for (size_t id = 0; id < 4; ++id) {
        const Group& g = groups_[id];
        codes[id] = HotKeyCodeFrom(g.ctrl->isChecked(), g.shift->isChecked(), g.alt->isChecked(), g.key->currentText());
    }
    // Code 0 is exempt, so several groups may be set to "None". The focus of the refusal is the
    // later group of the pair.
    for (size_t later = 1; later < 4; ++later)
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (codes[later] != 0 && codes[later] == codes[earlier])
                return Refuse(groups_[later].key, "Hotkeys must be unique");

    // Keys are registered and stored one by one. If the third is refused, the first two stay in
    // force and the third keeps its old setting.
    for (size_t id = 0; id < 4; ++id) {
        int32_t& stored = st_.*kHotKeySettings[id].field;
        if (codes[id] == stored)
            continue;
        // With no setHotKey callback the new code is simply stored.
        if (host_.setHotKey && !host_.setHotKey(codes[id], int(id)))
            return Refuse(groups_[id].key, kHotKeySettings[id].failure);
        stored = codes[id];
    }
    if (host_.refreshTitle)
        host_.refreshTitle();
    return true;
}

} // namespace flickwell
