/*
 * Asks for a file name and a description and passes them to the caller's Write function when OK is
 * pressed. The text Write returns decides what follows: empty closes the dialog as accepted,
 * anything else is shown as an error and leaves it open. The dialog itself writes no file and can
 * be used again, with ListUserFiles renewing the names before a showing.
 */
#include "UserSave1.h"

#include "WngForm1.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUserSave::TUserSave(QWidget* parent) : QDialog(parent)
{
    setObjectName("UserSave");
    setWindowTitle("Save 3x3 filter...");
    setModal(true);
    FileName = new QComboBox(this);
    FileName->setObjectName("FileName");
    FileName->setEditable(true);
    FileName->setEditText("MyFile");
    FileName->setMinimumWidth(200);
    FilterName = new QLineEdit("FilterName", this);
    FilterName->setObjectName("FilterName");
    // The file keeps 30 characters of the description.
    FilterName->setMaxLength(30);
    OKbtn = new QPushButton("OK", this);
    OKbtn->setObjectName("OKbtn");
    OKbtn->setDefault(true);
    Cancelbtn = new QPushButton("Cancel", this);
    Cancelbtn->setObjectName("Cancelbtn");
    connect(OKbtn, &QPushButton::clicked, this, &TUserSave::OKbtnClick);
    connect(Cancelbtn, &QPushButton::clicked, this, &TUserSave::CancelbtnClick);

    auto* fields = new QFormLayout;
    fields->addRow("File name", FileName);
    fields->addRow("Description", FilterName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKbtn);
    buttons->addWidget(Cancelbtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
}

void TUserSave::ListUserFiles(const std::vector<std::string>& names)
{
    FileName->clear();
    for (const std::string& n : names)
        FileName->addItem(QString::fromStdString(n));
    // An editable combo box takes its first added item as the current text. Emptying it last keeps
    // an existing file's name from being offered as the answer.
    FileName->setEditText(QString());
}

void TUserSave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    FileName->setFocus();
}

void TUserSave::OKbtnClick()
{
    // Without a Write function the failure text is empty, so OK simply accepts.
    const QString failure = Write ? Write(FileName->currentText(), FilterName->text()) : QString();
    if (!failure.isEmpty()) {
        if (WngForm)
            WngForm->Tell("Error...", failure);
        // Leaving before accept() keeps both fields as typed for another try.
        return;
    }
    accept();
}

void TUserSave::CancelbtnClick()
{
    reject();
}
