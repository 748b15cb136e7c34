// The editor's dialog forms, one row each, in the order the run makes them.
// A row carries the command that shows its dialog, so a dialog is its unit
// plus one row in DialogTable.cpp:
//  1. Write the dialog as one unit named after it, e.g. ContureForm1.h/.cpp:
//     a QDialog subclass with Q_OBJECT that reads and writes the main form's
//     records.
//  2. Add its row: the Tag of the menu item and tool button that show it
//     (they are in the main form's menus already), whether the command needs
//     a picture, how to make it, and what the command does with it.
// The main form makes every row's dialog once, owns it, runs its command
// from the common dispatcher and hands it out by type:
// EaselwinForm->Dialog<TContureForm>().
#pragma once

#include <span>

class QDialog;
class TEaselwinForm;

struct DialogRow {
    int tag;           // the command that shows the dialog; 0 when no command does
    bool needsPicture; // the command does nothing without an open picture
    QDialog* (*make)(TEaselwinForm& form);
    void (*run)(TEaselwinForm& form, QDialog& dialog);
};

std::span<const DialogRow> DialogTable();
