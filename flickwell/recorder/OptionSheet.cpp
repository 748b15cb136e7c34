/*
 * Moves settings between one record and the controls of five tabbed pages, one of which is live at
 * a time. The live page must agree through OnKillActive before the tab turns, before Apply hands
 * the record over and before OK closes the sheet. Pages out of view have therefore either written
 * their values already or never been opened. The index shown_, not the tab widget, says which page
 * is live. The free functions below turn typed text and colours into stored values, and the number
 * readers answer 0 for unusable text.
 */
#include "OptionSheet.h"

#include "AnnotationDlg.h"
#include "AudioEffectsDlg.h"
#include "AviOptionsDlg.h"
#include "CaptureOptionsDlg.h"
#include "CursorEffectsDlg.h"
#include "FileOptionsDlg.h"
#include "HelpWindow.h"
#include "HotkeysDlg.h"
#include "LiveOptionsDlg.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"
#include "WatermarkDlg.h"
#include "ZoomEffectsDlg.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <unistd.h>

namespace flickwell {

// ---- page base ----

COptionPage::COptionPage(const QString& title, CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : QWidget(parent), st_(record), host_(host), title_(title)
{
    setObjectName(title);
}

QMessageBox::StandardButton COptionPage::Ask(const QString& text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons)
{
    if (host_.ask)
        return host_.ask(this, text, icon, buttons);
    return ui::ShowMessage(this, ProductInfo().recorderName, text, icon, buttons);
}

bool COptionPage::Refuse(QWidget* focus, const QString& text, QMessageBox::Icon icon)
{
    // The answer is ignored, since a refusal offers no choice. Focus moves only once the message
    // is closed, and a null focus leaves it where it was.
    Ask(text, icon);
    if (focus)
        focus->setFocus();
    return false;
}

bool COptionPage::CheckFolder(QWidget* focus, const QString& folder, const QString& createQuestion)
{
    if (HasForbiddenFolderCharacter(folder))
        return Refuse(focus,
                      "An invalid folder name was specified.  A folder name cannot contain any of the following "
                      "characters:\n\\*?<>|\"",
                      QMessageBox::NoIcon);
    const QFileInfo info(folder);
    // A plain file of that name also counts as no folder: the user is asked, mkpath then fails and
    // the refusal follows.
    if (!info.isDir()) {
        if (Ask(createQuestion.arg(folder), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes) {
            // Declining needs no second message, so this path sets the focus itself instead of
            // going through Refuse.
            focus->setFocus();
            return false;
        }
        if (!QDir().mkpath(folder))
            return Refuse(focus, QString("Unable to create folder: %1").arg(folder));
    }
    // A folder the takes cannot write into would lose them at the end.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return Refuse(focus, QString("Unable to write into folder: %1\n\nPlease choose a folder of your own.").arg(folder));
    return true;
}

void COptionPage::NotBuilt(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls) {
        w->setEnabled(false);
        w->setToolTip("Not available in this version");
    }
}

// Finds only the controls that exist at the time of the call, so a page must build its controls
// first. Line edits report typing alone, while toggled, currentIndexChanged and valueChanged also
// fire when code sets a value.
void COptionPage::WatchControls()
{
    auto modified = [this] { emit Modified(); };
    for (auto* b : findChildren<QAbstractButton*>())
        if (b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, modified);
    for (auto* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, modified);
    for (auto* c : findChildren<QComboBox*>()) {
        connect(c, &QComboBox::currentIndexChanged, this, modified);
        connect(c, &QComboBox::editTextChanged, this, modified);
    }
    for (auto* s : findChildren<QAbstractSlider*>())
        connect(s, &QAbstractSlider::valueChanged, this, modified);
}

// ---- names and numbers ----

QString ResolveFolder(const QString& text, const QString& base)
{
    // With base "/home/u/", the text "takes/../x" becomes "/home/u/x/", and an empty text gives
    // the base itself.
    QString folder = text;
    if (!folder.startsWith('/'))
        folder = base + folder;
    folder = QDir::cleanPath(folder);
    // cleanPath drops a trailing slash except on the root, so "/" must not get a second one.
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool HasForbiddenFolderCharacter(const QString& folder)
{
    for (QChar c : folder)
        if (QStringLiteral("?*<>\\|\"").contains(c))
            return true;
    return false;
}

bool HasForbiddenFileCharacter(const QString& name)
{
    for (QChar c : name)
        if (QStringLiteral("?*<>:/\\|\"").contains(c))
            return true;
    return false;
}

int LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int64_t v = 0;
    for (QChar c : t) {
        if (!c.isDigit())
            break;
        v = v * 10 + c.digitValue();
        // Checked after every digit, so v never exceeds INT32_MAX before the next multiplication
        // and the 64-bit sum cannot overflow. "2147483648" gives 0, "12 px" gives 12 and "-5"
        // gives 0.
        if (v > INT32_MAX)
            return 0;
    }
    return int(v);
}

int WholeNumber(const QString& text)
{
    bool ok = false;
    // Unlike LeadingNumber, the whole text must be a number: "5.0" gives 0 here. Values beyond int
    // clear ok and also give 0.
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

QColor FromColorRef(int32_t ref)
{
    const uint32_t r = uint32_t(ref);
    // Red sits in the lowest byte: 0x00FF8000 is red 0, green 128, blue 255. The top byte is
    // ignored.
    return QColor(int(r & 0xFF), int((r >> 8) & 0xFF), int((r >> 16) & 0xFF));
}

int32_t ToColorRef(const QColor& c)
{
    return int32_t(uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16);
}

bool ChooseColor(QWidget* parent, int32_t& ref)
{
    QColorDialog dialog(FromColorRef(ref), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // ref is written only after OK with a valid colour, so a cancelled dialog leaves the caller's
    // value alone.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    ref = ToColorRef(dialog.selectedColor());
    return true;
}

// ---- the sheet ----

COptionSheet::COptionSheet(Kind kind, CRecorderSettings& copy, OptionHost host, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), copy_(copy)
{
    setWindowTitle(kind == kEffectsSettings ? "Effects Settings" : "Preferences");
    tabs_ = new QTabWidget(this);
    if (kind == kEffectsSettings) {
        // The pages keep a reference to the host, so they get the member host_; the parameter has
        // been moved from. They start without a parent, and addTab below gives them to the tab
        // widget, which then owns them.
        pages_ = {new CAnnotationDlg(copy, host_), new CAudioEffectsDlg(copy, host_), new CCursorEffectsDlg(copy, host_),
                  new CWatermarkDlg(copy, host_), new CZoomEffectsDlg(copy, host_)};
    } else {
        pages_ = {new CAviOptionsDlg(copy, host_), new CFileOptionsDlg(copy, host_), new CHotkeysDlg(copy, host_),
                  new CLiveOptionsDlg(copy, host_), new CCaptureOptionsDlg(copy, host_)};
    }
    for (COptionPage* p : pages_)
        tabs_->addTab(p, p->Title());

    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::Help, this);
    QPushButton* apply = buttons_->button(QDialogButtonBox::Apply);
    apply->setEnabled(false);
    // Connected after the pages are built, so signals sent during their construction do not enable
    // Apply.
    for (COptionPage* p : pages_)
        connect(p, &COptionPage::Modified, apply, [apply] { apply->setEnabled(true); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this, apply] {
        // A refused Apply leaves the button enabled, because the changes are still waiting.
        if (Apply())
            apply->setEnabled(false);
    });
    connect(buttons_, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(this, "Options"); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);

    shown_ = 0;
    // Called by hand because SetCurrentPage does nothing for the page already shown. The tab
    // signal is connected only afterwards, as adding the first tab already changes the current
    // index.
    pages_[0]->OnSetActive();
    connect(tabs_, &QTabWidget::currentChanged, this, &COptionSheet::OnTabClicked);
}

COptionSheet::~COptionSheet() = default;

int COptionSheet::PageCount() const
{
    return int(pages_.size());
}

COptionPage* COptionSheet::Page(int index) const
{
    return index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr;
}

int COptionSheet::CurrentPage() const
{
    return shown_;
}

bool COptionSheet::SetCurrentPage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    if (index == shown_)
        return true;
    // The old page checks and writes its controls while shown_ still names it; a refusal leaves
    // both the index and the tab untouched.
    if (!pages_[size_t(shown_)]->OnKillActive())
        return false;
    shown_ = index;
    // Without the blocker, turning the tab here would call OnTabClicked again.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
    pages_[size_t(index)]->OnSetActive();
    return true;
}

void COptionSheet::OnTabClicked(int index)
{
    // The tab has already turned: turn it back until the page let go.
    {
        // The inner block ends the signal blocking before SetCurrentPage runs. If the page
        // refuses, its tab is already back in view, so its focused control is visible.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(shown_);
    }
    SetCurrentPage(index);
}

bool COptionSheet::Apply()
{
    // Asking the shown page is enough, as the others wrote their values when they were left. The
    // page stays open without a new OnSetActive, so OnKillActive has to leave it usable.
    if (!pages_[size_t(shown_)]->OnKillActive())
        return false;
    if (apply_)
        apply_(copy_);
    return true;
}

void COptionSheet::accept()
{
    // A refusal keeps the dialog open. The apply handler is not called here: after OK the edits
    // are in the record the sheet was built on.
    if (!pages_[size_t(shown_)]->OnKillActive())
        return;
    QDialog::accept();
}

} // namespace flickwell
