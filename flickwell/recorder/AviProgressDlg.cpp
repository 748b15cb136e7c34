/*
 * Two small windows for the end of a take: a progress display with a Cancel button, and a tip with
 * a "don't show again" box. The progress window does no work itself; the caller feeds it position
 * and remaining time, and a cancel only sets a flag and sends a signal. The tip reports the state
 * of its box through the dialog result.
 */
#include "AviProgressDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace flickwell {

CAviProgressDlg::CAviProgressDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle("Creating AVI file...");
    setModal(false);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    time_ = new QLabel(this);
    auto* cancel = new QPushButton("Cancel", this);
    // Goes through reject, the slot Escape also uses, so both set the same flag.
    connect(cancel, &QPushButton::clicked, this, &CAviProgressDlg::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(bar_, 0, 0, 1, 2);
    grid->addWidget(cancel, 0, 2);
    grid->addWidget(new QLabel("Estimated time to finish:", this), 1, 0);
    grid->addWidget(time_, 1, 1);
    // The size has to be settled before the window is centred, because rect() is used below.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        move(r.center() - rect().center());
    }
}

void CAviProgressDlg::SetProgress(int maximum, int position)
{
    // A maximum of 0 makes Qt show a busy indicator instead of a fraction.
    bar_->setRange(0, maximum);
    bar_->setValue(position);
}

void CAviProgressDlg::SetRemainingSeconds(int seconds)
{
    time_->setText(RemainingText(seconds));
}

QString CAviProgressDlg::RemainingText(int seconds)
{
    if (seconds <= 0)
        return QString();
    // For 3725 seconds this gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "01:02:05". Hours do
    // not wrap at 24.
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// ---- Tip ----

CTipDlg::CTipDlg(const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Tip");
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* hint = new QLabel(text, this);
    hint->setWordWrap(true);
    dontShow_ = new QCheckBox("&Don't show me this message again", this);
    auto* close = new QPushButton("Close", this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CTipDlg::Close);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(hint, 0, 1, 1, 2);
    grid->addWidget(dontShow_, 1, 1);
    grid->addWidget(close, 1, 2);
}

void CTipDlg::Close()
{
    // Calls done directly, since reject is overridden to come back here and would recurse.
    done(dontShow_->isChecked() ? Accepted : Rejected);
}

void CTipDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    raise();
    activateWindow();
}

} // namespace flickwell
