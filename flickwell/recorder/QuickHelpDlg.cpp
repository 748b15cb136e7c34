/*
 * Builds the help dialog as four numbered steps beside an icon, with the third step worded from
 * the hot-key code given at construction. The sentence is not refreshed later, so a changed key
 * needs a new dialog.
 */
#include "QuickHelpDlg.h"

#include "Art.h"
#include "HotkeysDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace flickwell {

QString QuickHelpKeyText(int32_t code)
{
    return code == 0 ? QString("the Record & Pause button") : "<" + HotKeyParts(code).join("><") + ">";
}

CQuickHelpDlg::CQuickHelpDlg(int32_t captureKey, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Quick Help");
    auto* icon = new QLabel(this);
    icon->setPixmap(RecorderIcon(false).pixmap(32, 32));
    auto* steps = new QLabel("1. Choose what to record in the Capture menu: the whole screen, a window, a region or "
                             "a fixed region.\n\n2. Press Record. For a window or a region, point at it on the "
                             "screen first.",
                             this);
    steps->setWordWrap(true);
    sentence_ = new QLabel("3. Press " + QuickHelpKeyText(captureKey) + " to quickly start and pause the capture.", this);
    sentence_->setWordWrap(true);
    // Plain text is forced because a key such as <CTRL> looks like a markup tag and could vanish
    // from a label that detects rich text.
    sentence_->setTextFormat(Qt::PlainText);
    auto* last = new QLabel("4. Press Stop to end the take and save the movie, or Delete to throw it away.", this);
    last->setWordWrap(true);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans the three text rows; the button row below spans both columns.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(steps, 0, 1);
    grid->addWidget(sentence_, 1, 1);
    grid->addWidget(last, 2, 1);
    grid->addWidget(ok, 3, 0, 1, 2);
    setMinimumWidth(380);
}

} // namespace flickwell
