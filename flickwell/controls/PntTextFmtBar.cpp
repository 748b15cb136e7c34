/*
 * Runs a floating text window whose font and format belong to the paint control: the handlers read
 * the control's current value, change it, write it back and refresh the buttons from it. Three
 * edit boxes, one per alignment, share the same spot; alignment_ names the visible one, and a
 * change of alignment carries the text and selection over to the next box. Typing in the visible
 * box sends its whole text to the control. Closing hides the window for the next Show instead of
 * destroying it.
 */
#include "PntTextFmtBar.h"

#include "PntCtrl.h"
#include "Registry.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace controls {

namespace {

constexpr int kFontId = 28013;
// Same order as buttons_: the three alignments, then bold, italic and underline, so one index
// serves the ids, the pictures and the handlers.
constexpr int kButtonIds[6] = {28017, 28018, 28019, 28020, 28021, 28022};
constexpr Qt::Alignment kAlign[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};

int ScreenDpiY()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Font sizes are converted with this value, so it is held at 1 or more; without a screen it
    // falls back to 96.
    return screen ? std::max(1, int(screen->logicalDotsPerInchY())) : 96;
}

// The six button pictures: lines aligned left, centred and right, and the
// letters B, I and U, on the button face.
QPixmap ButtonBitmap(int index)
{
    QPixmap pm(32, 32);
    pm.fill(QApplication::palette().color(QPalette::Button));
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (index < 3) {
        const int lengths[5] = {20, 14, 20, 10, 16};
        for (int i = 0; i < 5; ++i) {
            const int len = lengths[i];
            // A bar of length 14 starts at 6 when left aligned, at 16 - 7 = 9 when centred and at
            // 26 - 14 = 12 when right aligned, so right-aligned bars all end at 26.
            const int x = index == 0 ? 6 : index == 1 ? 16 - len / 2 : 26 - len;
            p.fillRect(QRect(x, 7 + i * 4, len, 2), Qt::black);
        }
        return pm;
    }
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    f.setBold(index == 3);
    f.setItalic(index == 4);
    f.setUnderline(index == 5);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar("BIU"[index - 3])));
    return pm;
}

} // namespace

CPntTextFmtBar::CPntTextFmtBar(CPntCtrl* ctrl, QWidget* parent) : CPntDlg(kTemplateId, parent), ctrl_(ctrl)
{
    setWindowFlag(Qt::Tool);
    setWindowTitle(captionBase_);
    fontButton_ = new QPushButton("Font...", this);
    fontButton_->setGeometry(8, 8, 72, 30);
    connect(fontButton_, &QPushButton::clicked, this, &CPntTextFmtBar::OnFont);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        // The style buttons stand 8 pixels apart from the alignment group: button 3 starts at 88 +
        // 114 + 8 = 210.
        b->setGeometry(88 + i * 38 + (i >= 3 ? 8 : 0), 4, 36, 36);
        b->setIconSize(QSize(32, 32));
        b->setProperty("controlId", kButtonIds[i]);
        // A click must not take the keyboard focus away from the edit box.
        b->setFocusPolicy(Qt::NoFocus);
        buttons_[size_t(i)] = b;
    }
    for (int i = 0; i < 3; ++i) {
        // The click has already toggled the checkable button, even one that was active, so the
        // states are read back from the control afterwards.
        connect(buttons_[size_t(i)], &QPushButton::clicked, this, [this, i] {
            SetAlignment(i);
            UpdateButtons();
        });
    }
    connect(buttons_[3], &QPushButton::clicked, this, &CPntTextFmtBar::OnBold);
    connect(buttons_[4], &QPushButton::clicked, this, &CPntTextFmtBar::OnItalic);
    connect(buttons_[5], &QPushButton::clicked, this, &CPntTextFmtBar::OnUnderline);
    for (int i = 0; i < 3; ++i) {
        auto* e = new QTextEdit(this);
        e->setAcceptRichText(false);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTextOption option = e->document()->defaultTextOption();
        option.setAlignment(kAlign[i]);
        // The option belongs to the whole document, so plain text set later takes this box's
        // alignment too.
        e->document()->setDefaultTextOption(option);
        e->setGeometry(8, 46, 314, 100);
        e->setVisible(i == 0);
        e->setEnabled(i == 0);
        connect(e, &QTextEdit::textChanged, this, [this, i] { OnTextChanged(i); });
        edits_[size_t(i)] = e;
    }
    resize(330, 154);
    LoadBitmaps();
    UpdateButtons();
}

QPushButton* CPntTextFmtBar::Button(int id) const
{
    for (QPushButton* b : buttons_)
        if (b->property("controlId").toInt() == id)
            return b;
    return id == kFontId ? fontButton_ : nullptr;
}

void CPntTextFmtBar::LoadBitmaps()
{
    for (int i = 0; i < 6; ++i)
        buttons_[size_t(i)]->setIcon(ButtonBitmap(i));
}

bool CPntTextFmtBar::OnInitDialog()
{
    CPntDlg::OnInitDialog();
    LoadBitmaps();
    LoadFont();
    LoadAlignment();
    return true;
}

bool CPntTextFmtBar::Create(CPntCtrl* ctrl)
{
    ctrl_ = ctrl;
    hidden_ = false;
    created_ = true;
    show();
    return true;
}

// The first call goes through Create; later ones attach the given control and bring back the
// window that already exists.
void CPntTextFmtBar::Show(CPntCtrl* ctrl)
{
    hidden_ = false;
    if (!created_) {
        Create(ctrl);
        return;
    }
    ctrl_ = ctrl;
    show();
}

void CPntTextFmtBar::Hide()
{
    if (!created_)
        return;
    hide();
    hidden_ = true;
}

bool CPntTextFmtBar::IsShown() const
{
    return created_ && !hidden_;
}

void CPntTextFmtBar::ClearText()
{
    for (QTextEdit* e : edits_) {
        // With signals blocked, emptying the boxes does not reach OnTextChanged, so the control's
        // own text is not changed from here.
        const QSignalBlocker quiet(e);
        e->clear();
    }
}

void CPntTextFmtBar::Cut()
{
    VisibleEdit()->cut();
}

void CPntTextFmtBar::Copy()
{
    VisibleEdit()->copy();
}

void CPntTextFmtBar::Paste()
{
    VisibleEdit()->paste();
}

bool CPntTextFmtBar::CanPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void CPntTextFmtBar::FocusEdit()
{
    QTextEdit* e = VisibleEdit();
    if (!e->hasFocus())
        e->setFocus(Qt::OtherFocusReason);
}

void CPntTextFmtBar::OnTextChanged(int alignment)
{
    // Copying the text between boxes on an alignment change is no edit.
    if (copying_ || alignment != alignment_ || !ctrl_)
        return;
    ctrl_->SetText(VisibleEdit()->toPlainText());
}

bool CPntTextFmtBar::SetAlignment(int n)
{
    if (n < 0 || n > 2)
        return false;
    if (ctrl_) {
        // DT_LEFT is 0, so left alignment means that both low bits are clear. With right chosen,
        // 0x25 becomes 0x24 and then 0x26; the other flags survive.
        unsigned format = ctrl_->GetTextFormat() & ~3u;
        if (n == 1)
            format |= DT_CENTER;
        else if (n == 2)
            format |= DT_RIGHT;
        ctrl_->SetTextFormat(format);
    }
    UpdateButtons();
    // The control is given the format before this test, because LoadAlignment sets alignment_
    // first and relies on this method to pass the format on.
    if (n == alignment_)
        return true;
    QTextEdit* from = VisibleEdit();
    QTextEdit* to = edits_[size_t(n)];
    copying_ = true;
    to->setPlainText(from->toPlainText());
    QTextCursor cursor = to->textCursor();
    const QTextCursor old = from->textCursor();
    // setPlainText has reset the cursor. Setting the anchor first and then moving the position
    // with KeepAnchor restores a selection together with its direction.
    cursor.setPosition(old.anchor());
    cursor.setPosition(old.position(), QTextCursor::KeepAnchor);
    to->setTextCursor(cursor);
    to->ensureCursorVisible();
    copying_ = false;
    from->hide();
    from->setEnabled(false);
    // A disabled widget cannot take the focus, so this comes before setFocus. alignment_ changes
    // after the exchange, as VisibleEdit depends on it, but before SaveAlignment, which stores it.
    to->setEnabled(true);
    to->show();
    to->setFocus(Qt::OtherFocusReason);
    alignment_ = n;
    SaveAlignment();
    return true;
}

void CPntTextFmtBar::UpdateButtons()
{
    for (QPushButton* b : buttons_)
        b->setEnabled(ctrl_ != nullptr);
    if (!ctrl_) {
        for (QPushButton* b : buttons_)
            b->setChecked(false);
        return;
    }
    const unsigned format = ctrl_->GetTextFormat();
    const LogFont font = ctrl_->GetTextFont();
    buttons_[0]->setChecked(!(format & (DT_CENTER | DT_RIGHT)));
    buttons_[1]->setChecked(format & DT_CENTER);
    // Centre wins if both bits are set, so exactly one alignment button is down.
    buttons_[2]->setChecked(!(format & DT_CENTER) && (format & DT_RIGHT));
    buttons_[3]->setChecked(font.weight > 400);
    buttons_[4]->setChecked(font.italic != 0);
    buttons_[5]->setChecked(font.underline != 0);
}

// Gives the font to all three boxes, so an alignment change needs no font update, and with `apply`
// also to the control. The point size in the caption and the font stored by SaveFont are read back
// from the control, so both steps must follow SetTextFont.
void CPntTextFmtBar::UpdateFont(const LogFont& font, bool apply)
{
    const QFont shown = font.ToQFont();
    for (QTextEdit* e : edits_) {
        e->document()->setDefaultFont(shown);
        e->setFont(shown);
    }
    if (apply && ctrl_)
        ctrl_->SetTextFont(font);
    UpdateButtons();
    const int points = ctrl_ ? ctrl_->GetTextFont().PointSize(ScreenDpiY()) : font.PointSize(ScreenDpiY());
    setWindowTitle(QString("%1 [%2, %3pt]").arg(captionBase_, font.faceName).arg(points));
    SaveFont();
}

bool CPntTextFmtBar::SaveFont()
{
    registry::Key* key = PaintProfile();
    if (!ctrl_ || !key)
        return false;
    key->WriteString(kSection, "Font", ctrl_->GetTextFont().ToProfileString().toStdString());
    return true;
}

bool CPntTextFmtBar::LoadFont()
{
    QString text = "0,0,0,0,0,0,0,0,0,0,0,0,0,System";
    if (registry::Key* key = PaintProfile())
        text = QString::fromStdString(key->ReadString(kSection, "Font", text.toStdString()));
    // Applying the font also runs SaveFont, so with a control and a profile at hand the loaded or
    // default font is written straight back.
    UpdateFont(LogFont::FromProfileString(text), true);
    return true;
}

void CPntTextFmtBar::LoadAlignment()
{
    int n = 0;
    if (registry::Key* key = PaintProfile())
        n = int(key->ReadInteger(kSection, "Alignment", 0));
    if (n < 0 || n > 2)
        n = 0;
    // Set before SetAlignment is called, so that method returns early: the control gets the
    // format, but no text is copied, nothing is saved and the focus stays put.
    alignment_ = n;
    for (int i = 0; i < 3; ++i) {
        edits_[size_t(i)]->setVisible(i == n);
        edits_[size_t(i)]->setEnabled(i == n);
    }
    SetAlignment(n);
}

bool CPntTextFmtBar::SaveAlignment()
{
    registry::Key* key = PaintProfile();
    if (!key)
        return false;
    key->WriteInteger(kSection, "Alignment", alignment_);
    return true;
}

bool CPntTextFmtBar::RunFontDialog(QFont& font)
{
    bool ok = false;
    // On cancel getFont returns the font it was given, so `ok` is what tells a cancelled dialog
    // from an unchanged choice.
    font = QFontDialog::getFont(&ok, font, this, "Font", QFontDialog::DontUseNativeDialog);
    return ok;
}

void CPntTextFmtBar::OnFont()
{
    if (!ctrl_)
        return;
    QFont font = ctrl_->GetTextFont().ToQFont();
    if (!RunFontDialog(font))
        return;
    UpdateFont(LogFont::FromQFont(font, ScreenDpiY()), true);
}

void CPntTextFmtBar::OnBold()
{
    if (ctrl_) {
        LogFont f = ctrl_->GetTextFont();
        // The limit is the one UpdateButtons uses: 600 counts as bold and goes to 400, while 400
        // goes to 700.
        f.weight = f.weight > 400 ? 400 : 700;
        UpdateFont(f, true);
    }
    FocusEdit();
}

void CPntTextFmtBar::OnItalic()
{
    if (ctrl_) {
        LogFont f = ctrl_->GetTextFont();
        f.italic = f.italic ? 0 : 1;
        UpdateFont(f, true);
    }
    FocusEdit();
}

void CPntTextFmtBar::OnUnderline()
{
    if (ctrl_) {
        LogFont f = ctrl_->GetTextFont();
        f.underline = f.underline ? 0 : 1;
        UpdateFont(f, true);
    }
    FocusEdit();
}

// Leaves the text tool as a whole: the window is hidden, the control's top-level window is
// activated and the control goes back to selecting. ctrl_ is a QPointer and turns null when the
// control is destroyed, and then just the hiding remains.
void CPntTextFmtBar::OnClose()
{
    Hide();
    if (ctrl_) {
        if (QWidget* main = ctrl_->window())
            main->activateWindow();
        ctrl_->SetMode(kModeSelect);
    }
}

void CPntTextFmtBar::reject()
{
    OnClose();
}

void CPntTextFmtBar::closeEvent(QCloseEvent* event)
{
    // An accepted event would let Qt close the window on its own; ignoring it leaves the hiding to
    // OnClose, which also sets hidden_.
    event->ignore();
    OnClose();
}

void CPntTextFmtBar::resizeEvent(QResizeEvent* event)
{
    CPntDlg::resizeEvent(event);
    // The left offset also serves as the right and bottom margin: at 330 × 154 the boxes become
    // 314 × 100. Hidden boxes are sized too, so they fit when their alignment is chosen.
    const int margin = edits_[0]->geometry().left();
    for (QTextEdit* e : edits_) {
        const QRect g = e->geometry();
        e->setGeometry(g.left(), g.top(), std::max(10, width() - margin - g.left()),
                       std::max(10, height() - margin - g.top()));
    }
}

void CPntTextFmtBar::focusInEvent(QFocusEvent* event)
{
    CPntDlg::focusInEvent(event);
    FocusEdit();
}

void CPntTextFmtBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CPntDlg::keyPressEvent(event);
        return;
    }
    // A key the edit box leaves comes back here from it; passing it on
    // again would never end.
    if (forwarding_) {
        event->ignore();
        return;
    }
    FocusEdit();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    // sendEvent delivers before it returns, so the flag covers the key's whole trip, including its
    // return here when the edit box ignores it.
    forwarding_ = true;
    QApplication::sendEvent(VisibleEdit(), &copy);
    forwarding_ = false;
}

void CPntTextFmtBar::changeEvent(QEvent* event)
{
    CPntDlg::changeEvent(event);
    // The button face colour is painted into the pictures, so a new palette needs them drawn
    // again.
    if (event->type() == QEvent::PaletteChange)
        LoadBitmaps();
}

} // namespace controls
