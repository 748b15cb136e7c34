// The two tabbed option sheets, "Effects Settings" and "Preferences", and the
// page base they hold. A sheet edits a copy of the settings record: each page
// fills its controls from the copy and writes them back when it is left, or
// refuses with the program's message and keeps the focus. OK and Apply hand
// the copy over; Cancel drops it. Window thread only.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QDialogButtonBox;
class QLineEdit;
class QTabWidget;

namespace registry {
class Key;
}

namespace flickwell {

class CRecorderSettings;

// What the pages need of the program beyond the record they edit.
struct OptionHost {
    // Message boxes; by default the program's, captioned with its name.
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                              QMessageBox::StandardButtons buttons)>
        ask;
    // Registers hot key `id` (0-3) for `code` at once and stores it in the
    // current record; false when it could not be had. Null: nothing is
    // registered and every code is taken.
    std::function<bool(int32_t code, int id)> setHotKey;
    // The hot keys changed: the window rebuilds its title and prompt.
    std::function<void()> refreshTitle;
    // The "Tip" dialog: true when "don't show again" was ticked.
    std::function<bool(const QString& text)> tip;
    // The highlight frame takes a new colour (0x00BBGGRR) and width at once.
    std::function<void(int32_t color, int32_t width)> highlightFrame;
    // Where the compressors keep their own settings; null: none can be set up.
    registry::Key* key = nullptr;
    // Frames a second the compression of `st` keeps on frames of the whole
    // screen, whose size it gives back (0 when it could not be measured).
    // The AVI page asks before it keeps a changed choice; null: not asked.
    std::function<double(const CRecorderSettings& st, int& width, int& height)> compressorSpeed;
};

class COptionPage : public QWidget {
    Q_OBJECT
public:
    COptionPage(const QString& title, CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    const QString& Title() const { return title_; }

    // The page becomes the visible one.
    virtual void OnSetActive() {}
    // The page is left, or the sheet accepted: checks the controls and
    // writes them into the record. False keeps the page, with its message
    // shown and the focus on the offending control; nothing is written then.
    virtual bool OnKillActive() = 0;

signals:
    // The user changed a control.
    void Modified();

protected:
    QMessageBox::StandardButton Ask(const QString& text, QMessageBox::Icon icon = QMessageBox::Information,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Shows `text`, gives `focus` the focus and answers false.
    bool Refuse(QWidget* focus, const QString& text, QMessageBox::Icon icon = QMessageBox::Information);
    // Checks a folder that was typed in (already resolved to a full path
    // ending in "/"): no forbidden character, present or created after the
    // user agreed, and open to this user for writing. False after telling
    // why, with the focus on `focus`.
    bool CheckFolder(QWidget* focus, const QString& folder, const QString& createQuestion);
    // Controls whose work is not part of the program yet: shown with their
    // stored values, but disabled.
    void NotBuilt(std::initializer_list<QWidget*> controls);
    // Announces Modified() for every change of the page's controls.
    void WatchControls();

    CRecorderSettings& st_;
    const OptionHost& host_;

private:
    QString title_;
};

// The folder a page's text names: a full path is taken as it is; anything
// else is relative to `base` (which ends in "/"). The result ends in "/".
QString ResolveFolder(const QString& text, const QString& base);
// Characters no folder name may hold ("/" separates the folders here).
bool HasForbiddenFolderCharacter(const QString& folder);
// Characters no file name may hold.
bool HasForbiddenFileCharacter(const QString& name);

// A whole number above 0, read the way the pages read their number boxes:
// from the start up to the first character that is not a digit ("5.0" is 5).
// 0 when there is none.
int LeadingNumber(const QString& text);
// The text as a whole number above 0 (blanks around it allowed); 0 otherwise.
int WholeNumber(const QString& text);

// 0x00BBGGRR colour references and the colours Qt paints with.
QColor FromColorRef(int32_t ref);
int32_t ToColorRef(const QColor& c);
// The system colour chooser on `ref` with the program's custom colours;
// true (and `ref` changed) on OK.
bool ChooseColor(QWidget* parent, int32_t& ref);

class COptionSheet : public QDialog {
    Q_OBJECT
public:
    enum Kind { kEffectsSettings, kPreferences };

    // Builds the sheet's five pages on `copy`, which outlives the sheet.
    COptionSheet(Kind kind, CRecorderSettings& copy, OptionHost host, QWidget* parent = nullptr);
    ~COptionSheet() override;

    // Apply: the edited copy so far is handed to the window, which makes its
    // own copy of it.
    void SetApplyHandler(std::function<void(const CRecorderSettings&)> apply) { apply_ = std::move(apply); }

    int PageCount() const;
    COptionPage* Page(int index) const;
    int CurrentPage() const;
    // Turns to another page as a click on its tab does: the current page is
    // left first and may refuse. False when it refused.
    bool SetCurrentPage(int index);
    QTabWidget* Tabs() const { return tabs_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

    // The current page is left; true when it let go and the copy was handed
    // over.
    bool Apply();

public slots:
    void accept() override;

private:
    void OnTabClicked(int index);

    OptionHost host_;
    CRecorderSettings& copy_;
    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    std::vector<COptionPage*> pages_;
    std::function<void(const CRecorderSettings&)> apply_;
    int shown_ = -1;
};

} // namespace flickwell
