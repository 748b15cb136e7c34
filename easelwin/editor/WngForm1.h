// The editor's own message and confirmation box: the caller sets the caption
// and the message, shows it modally and reads OkPressed afterwards.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TWngForm : public QDialog {
    Q_OBJECT
public:
    explicit TWngForm(QWidget* parent = nullptr);

    // Every showing starts unanswered, so closing by the title bar is Cancel.
    int exec() override;

    // Sets caption and message, shows the box, returns OkPressed.
    bool Ask(const QString& caption, const QString& message);
    // The same for a box that only informs: it offers OK alone.
    void Tell(const QString& caption, const QString& message);
    // The question before changes would be lost: "Save", "Discard" or "Cancel".
    enum class SaveAnswer { Save, Discard, Cancel };
    SaveAnswer AskSave(const QString& caption, const QString& message);

    QLabel* WngSign = nullptr;
    QLabel* Wngmsg = nullptr;
    QPushButton* WngOK = nullptr;
    QPushButton* WngNOK = nullptr;
    QPushButton* WngDiscard = nullptr; // shown only by AskSave
    bool OkPressed = false;

public slots:
    void WngOKClick();
    void WngNOKClick();

private:
    bool discarded_ = false;
};

// The one box of the run (created at start-up).
extern TWngForm* WngForm;
