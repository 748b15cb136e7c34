// The save dialog of user filters: a file name (the names already used are
// offered) and a description. The caller sets the caption and FileExt,
// fills the names and hands the dialog what OK does; a failed save says so
// and keeps the dialog open with what was typed.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

class TUserSave : public QDialog {
    Q_OBJECT
public:
    explicit TUserSave(QWidget* parent = nullptr);

    // Writes the file from (name, description); an empty text means done,
    // any other text is the message to show.
    using Writer = std::function<QString(const QString& name, const QString& description)>;
    Writer Write;

    // The names already used for the kind being saved; the name box is
    // emptied.
    void ListUserFiles(const std::vector<std::string>& names);

    QComboBox* FileName = nullptr;
    QLineEdit* FilterName = nullptr;
    QPushButton* OKbtn = nullptr;
    QPushButton* Cancelbtn = nullptr;
    QString FileExt;

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void OKbtnClick();
    void CancelbtnClick();
};
