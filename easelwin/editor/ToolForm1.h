// The never-shown tool form of the main window: it holds what the filter
// pages share, the filter block of the 3x3 and 7x7 pages and the lists of
// user filter files in the user filter folder, saves a page's filter under
// a name through the save dialog, and tells the pages' user lists when the
// folder has been read again. Also the few control makers those pages share.
#pragma once

#include "Iplfilters.h"
#include "Userfilters.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <span>
#include <string_view>
#include <type_traits>

class QListWidget;
class QPushButton;
class QWidget;
class TEaselwinForm;
class TUserSave;

class TToolForm : public QObject {
    Q_OBJECT
public:
    explicit TToolForm(TEaselwinForm& form);

    // The main form's one tool form, made on first use.
    static TToolForm& Of(TEaselwinForm& form);

    // The 60 words both kernel pages work in and user files save.
    FilterBlock Block{};
    UserFilterStore Store;

    // Points the store at the settings' user filter folder and reads it
    // again; every user list follows. A folder that does not exist yet
    // gives empty lists (saving makes it).
    UserFilterOutcome LoadUserFilterLists();
    // The first call of the run reads the folder; later ones do nothing.
    void StartUp();

    // The save dialog for one kind with its caption; true when a file was
    // written (the lists then follow).
    bool SaveUserFilter(UserFilterKind kind, const QString& caption, std::span<const int32_t> words);
    // Entry `index` of a user list into the block; a file that cannot be
    // used is refused with its message and nothing changes.
    bool LoadUserFilter(UserFilterKind kind, int index, FilterBlock& block, QString* description = nullptr);
    bool LoadUserLut(int index, LutTable& lut, QString* description = nullptr);

    // Fills a page's user list with the kind's descriptions, entry 0 chosen
    // without a click.
    void FillUserList(QListWidget* list, UserFilterKind kind) const;

    TUserSave* SaveDialog();

signals:
    void ListsChanged();

private:
    bool Refused(const UserFilterOutcome& outcome) const;

    TEaselwinForm& form_;
    TUserSave* save_ = nullptr;
    bool started_ = false;
};

// A page's two lists, its presets and the user's files, one shown at a
// time by two grouped buttons ("Filters" / "User"), with a "Save" button on
// the pages that save their filter.
struct TListSwitch {
    QPushButton* PresetsButton = nullptr;
    QPushButton* UserButton = nullptr;
    QPushButton* SaveButton = nullptr; // null where the page saves nothing
    QListWidget* Presets = nullptr;
    QListWidget* User = nullptr;

    // The buttons' row, named prefix_btn1 to prefix_btn3; the presets'
    // button starts down.
    void AddButtons(QWidget* page, const QString& prefix, const QString& presetsText, const QString& userText,
                    bool save);
    // Shows the list whose button is down and hides the other; returns the
    // one shown.
    QListWidget* Switch();
};

// The list items of a table of names, or of records with a `name`.
inline QString Latin1(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
template <class Table>
QStringList ItemNames(const Table& table)
{
    QStringList names;
    for (const auto& item : table) {
        if constexpr (std::is_convertible_v<decltype(item), std::string_view>)
            names << Latin1(item);
        else
            names << Latin1(item.name);
    }
    return names;
}
