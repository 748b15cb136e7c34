/*
 * Holds the user filters of one main form: it reads their folder, saves through a dialog and loads
 * by list row. Store does the file work and answers with an outcome that is true on success and
 * otherwise carries a message. Load failures are shown in the warning window, while a save failure
 * goes back to the dialog, which stays open. ListsChanged follows a reread or a successful save,
 * so that listeners can refill their lists. FillUserList keeps the order of Store.List, because a
 * row number is later used as the index to load.
 */
#include "ToolForm1.h"

#include "SDIMain.h"
#include "UserSave1.h"
#include "WngForm1.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <filesystem>

TToolForm::TToolForm(TEaselwinForm& form) : QObject(&form), form_(form)
{
    // Of() finds the object by this name; under another name a further one would be made on the
    // next call.
    setObjectName("ToolForm");
}

TToolForm& TToolForm::Of(TEaselwinForm& form)
{
    if (auto* tool = form.findChild<TToolForm*>("ToolForm", Qt::FindDirectChildrenOnly))
        return *tool;
    // The constructor passes the form as QObject parent, which owns the new object and deletes it.
    return *new TToolForm(form);
}

UserFilterOutcome TToolForm::LoadUserFilterLists()
{
    // The folder is taken from the settings each time, so a changed preference counts from the
    // next reload.
    Store.SetFolder(form_.Directories.ImageUser);
    UserFilterOutcome outcome = Store.Reload();
    emit ListsChanged();
    return outcome;
}

void TToolForm::StartUp()
{
    if (started_)
        return;
    // Set before reading, so a failed first read is not tried again by a later StartUp.
    started_ = true;
    // A fresh install has no folder yet: its lists are simply empty.
    const UserFilterOutcome outcome = LoadUserFilterLists();
    std::error_code ec;
    if (!outcome && std::filesystem::exists(Store.Folder(), ec))
        Refused(outcome);
}

bool TToolForm::Refused(const UserFilterOutcome& outcome) const
{
    // True means failure, which lets a loader write "if (Refused(...)) return false". Without a
    // warning window the message is dropped but the result stands.
    if (outcome)
        return false;
    if (WngForm)
        WngForm->Tell("Error...", QString::fromStdString(outcome.message));
    return true;
}

TUserSave* TToolForm::SaveDialog()
{
    // One dialog serves later saves too, so the description typed last time is still in it.
    if (!save_)
        save_ = new TUserSave(&form_);
    return save_;
}

bool TToolForm::SaveUserFilter(UserFilterKind kind, const QString& caption, std::span<const int32_t> words)
{
    TUserSave* dialog = SaveDialog();
    dialog->setWindowTitle(caption);
    dialog->FileExt = QString::fromLatin1(InfoOf(kind).extension.data(), int(InfoOf(kind).extension.size()));
    dialog->ListUserFiles(Store.Names(kind));
    const std::vector<int32_t> data(words.begin(), words.end());
    bool saved = false;
    // `saved` is captured by reference, which holds because exec() returns only after the dialog
    // has closed.
    dialog->Write = [this, kind, data, &saved](const QString& name, const QString& description) {
        Store.SetFolder(form_.Directories.ImageUser);
        const UserFilterOutcome outcome =
            Store.Save(kind, name.toStdString(), description.toStdString(), data);
        if (!outcome)
            return QString::fromStdString(outcome.message);
        saved = true;
        emit ListsChanged();
        return QString();
    };
    dialog->exec();
    // The dialog outlives this call; clearing Write drops the reference to the local `saved`.
    dialog->Write = nullptr;
    return saved;
}

bool TToolForm::LoadUserFilter(UserFilterKind kind, int index, FilterBlock& block, QString* description)
{
    std::string text;
    if (Refused(Store.Load(kind, index, block, &text)))
        return false;
    if (description)
        *description = QString::fromStdString(text);
    return true;
}

bool TToolForm::LoadUserLut(int index, LutTable& lut, QString* description)
{
    std::string text;
    if (Refused(Store.Load(index, lut, &text)))
        return false;
    if (description)
        *description = QString::fromStdString(text);
    return true;
}

void TToolForm::FillUserList(QListWidget* list, UserFilterKind kind) const
{
    // Clearing and choosing row 0 would otherwise count as a selection and run the page's click
    // handler. That handler also keeps the Tag, so it is set by hand below.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const UserFilterEntry& e : Store.List(kind))
        list->addItem(QString::fromStdString(e.description));
    if (list->count() > 0)
        list->setCurrentRow(0);
    list->setProperty("Tag", 0);
}

void TListSwitch::AddButtons(QWidget* page, const QString& prefix, const QString& presetsText,
                             const QString& userText, bool save)
{
    auto* row = new QWidget(page);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto grouped = [&](int n, const QString& text, bool down) {
        auto* b = new QPushButton(text, row);
        b->setObjectName(prefix + QString("_btn%1").arg(n));
        b->setCheckable(true);
        // Auto-exclusion works among buttons with the same parent, so the row widget keeps this
        // pair apart from others on the page.
        b->setAutoExclusive(true);
        b->setChecked(down);
        line->addWidget(b);
        return b;
    };
    PresetsButton = grouped(1, presetsText, true);
    UserButton = grouped(2, userText, false);
    if (save) {
        SaveButton = new QPushButton("Save", row);
        SaveButton->setObjectName(prefix + "_btn3");
        line->addWidget(SaveButton);
    }
    page->layout()->addWidget(row);
}

QListWidget* TListSwitch::Switch()
{
    const bool presets = PresetsButton->isChecked();
    Presets->setVisible(presets);
    User->setVisible(!presets);
    return presets ? Presets : User;
}
