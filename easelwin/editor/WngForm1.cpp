/*
 * A modal box that asks a question or gives a notice and turns the way it was closed into an
 * answer. Ask is the common path: it fills in the texts, runs the dialog and returns OkPressed,
 * which exec clears and the button handlers set before closing. Tell and AskSave wrap Ask,
 * changing the buttons for one showing and putting them back afterwards, because the same box is
 * shown again and again.
 */
#include "WngForm1.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TWngForm* WngForm = nullptr;

TWngForm::TWngForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("WngForm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    WngSign = new QLabel("!", this);
    WngSign->setObjectName("WngSign");
    QFont big = WngSign->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    WngSign->setFont(big);
    WngSign->setAlignment(Qt::AlignCenter);
    WngSign->setFixedWidth(40);

    Wngmsg = new QLabel(this);
    Wngmsg->setObjectName("Wngmsg");
    Wngmsg->setWordWrap(true);
    Wngmsg->setTextFormat(Qt::PlainText); // messages carry file names, never markup
    Wngmsg->setMinimumWidth(260);

    WngOK = new QPushButton("OK", this);
    WngOK->setObjectName("WngOK");
    WngNOK = new QPushButton("Cancel", this);
    WngNOK->setObjectName("WngNOK");
    WngDiscard = new QPushButton("Discard", this);
    WngDiscard->setObjectName("WngDiscard");
    WngDiscard->hide();
    WngOK->setDefault(true);
    connect(WngOK, &QPushButton::clicked, this, &TWngForm::WngOKClick);
    connect(WngNOK, &QPushButton::clicked, this, &TWngForm::WngNOKClick);
    connect(WngDiscard, &QPushButton::clicked, this, [this] {
        // Discard closes with reject just as Cancel does, so Ask returns false for both; this flag
        // is what lets AskSave tell them apart.
        discarded_ = true;
        OkPressed = false;
        reject();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(WngSign);
    top->addWidget(Wngmsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(WngOK);
    buttons->addWidget(WngDiscard);
    buttons->addWidget(WngNOK);
    buttons->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
}

int TWngForm::exec()
{
    OkPressed = false;
    // The size must fit the new message before the move, since centring uses rect().
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    return QDialog::exec();
}

bool TWngForm::Ask(const QString& caption, const QString& message)
{
    setWindowTitle(caption);
    Wngmsg->setText(message);
    exec();
    return OkPressed;
}

void TWngForm::Tell(const QString& caption, const QString& message)
{
    WngNOK->hide();
    Ask(caption, message);
    WngNOK->show();
}

TWngForm::SaveAnswer TWngForm::AskSave(const QString& caption, const QString& message)
{
    // exec resets OkPressed but not this flag; without the reset, a Discard from an earlier
    // question would turn a later Cancel into Discard.
    discarded_ = false;
    WngOK->setText("Save");
    WngDiscard->show();
    const bool save = Ask(caption, message);
    WngDiscard->hide();
    WngOK->setText("OK");
    return save ? SaveAnswer::Save : discarded_ ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

void TWngForm::WngOKClick()
{
    OkPressed = true;
    accept();
}

void TWngForm::WngNOKClick()
{
    OkPressed = false;
    reject();
}
