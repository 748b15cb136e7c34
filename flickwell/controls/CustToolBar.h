// CCustToolBar: a flat tool bar that the user rearranges in a Customize
// Toolbar dialog (right click), that remembers the complete button set it
// was loaded with, and keeps its arrangement in the program's profile under
// "ToolBar State(0x%04X)". CCoolComboBar puts drop-down combos on buttons.
#pragma once

#include "Archive.h"
#include "ToolBarEx.h"

#include <QDialog>

#include <map>
#include <optional>
#include <vector>

class QListWidget;

namespace registry {
class Key;
}

namespace controls {

class CCoolCombo;

// One button as the state block stores it (20 bytes, little-endian).
struct TBBUTTON {
    int32_t iBitmap = 0;
    int32_t idCommand = 0;
    uint8_t fsState = 4; // enabled
    uint8_t fsStyle = 0; // 1 = separator
    uint32_t dwData = 0;
    int32_t iString = 0;
    bool operator==(const TBBUTTON&) const = default;
};
constexpr uint8_t TBSTYLE_SEP = 1;
constexpr uint8_t TBSTATE_WRAP = 0x20;

// The state block: a count, then the records; refused (nullopt) when its
// length does not match its count.
std::vector<uint8_t> EncodeToolBarState(const std::vector<TBBUTTON>& buttons);
std::optional<std::vector<TBBUTTON>> DecodeToolBarState(const uint8_t* data, size_t size);

class CCustToolBar : public CToolBarEx {
    Q_OBJECT
public:
    explicit CCustToolBar(const QString& title = QString(), QWidget* parent = nullptr, unsigned id = 0);

    // Loads the buttons and records them as the complete set.
    bool LoadButtons(const QPixmap& strip, int imageWidth, const QColor& mask, const std::vector<int>& commands,
                     const std::vector<QString>& tips = {});
    virtual bool OnButtonsLoaded() { return true; }

    std::vector<TBBUTTON> GetButtons() const;
    void SetButtons(const std::vector<TBBUTTON>& buttons);
    const std::vector<TBBUTTON>& AllButtons() const { return allButtons_; }

    // The widget placed on the button of its command (an embedded control).
    void SetControl(int command, QWidget* control);
    QWidget* FindControl(int command) const;
    virtual void RepositionControls();
    virtual unsigned GetStateID() const { return BarId(); }
    QString StateEntry() const;

    void SaveState(registry::Key& key, const std::string& section);
    // Reads "Separator Width" and the arrangement; with `remember`, later
    // changes save themselves into the section.
    void RestoreState(registry::Key& key, const std::string& section, bool remember);
    void Serialize(CArchive& ar);

    // The Customize Toolbar dialog (also opened by a right click).
    void Customize();
    // Reset in the dialog: the complete set with Ctrl, else the arrangement
    // from when customising began.
    void ResetButtons(bool complete);
    void BeginAdjust();
    void EndAdjust();
    // After every change: controls placed, the state saved.
    virtual void OnToolBarChange();
    int SeparatorWidth() const { return separatorWidth_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QAction* ActionFor(const TBBUTTON& button);

    std::vector<TBBUTTON> allButtons_;
    std::vector<TBBUTTON> savedButtons_;
    bool adjusting_ = false;
    int separatorWidth_ = -1;
    registry::Key* stateKey_ = nullptr;
    std::string stateSection_;
    std::map<int, QAction*> commandActions_;
    std::map<int, QWidget*> controls_;
};

class CCoolComboBar : public CCustToolBar {
    Q_OBJECT
public:
    using CCustToolBar::CCustToolBar;
    // Puts the combo on the command's button; true when the command is not
    // one of the bar's (nothing to do) or the combo was placed.
    bool AddCombo(CCoolCombo* combo, int command);
    void PositionCombos() { RepositionControls(); }
};

// The dialog in which the user rearranges a customisable bar.
class CCustomizeToolBarDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomizeToolBarDlg(CCustToolBar* bar);
    void Refill();
    QListWidget* Available() const { return available_; }
    QListWidget* Current() const { return current_; }
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int step);
    void Reset();

private:
    CCustToolBar* bar_;
    QListWidget* available_;
    QListWidget* current_;
};

} // namespace controls
