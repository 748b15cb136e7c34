/*
 * Keeps a tool bar's arrangement as a list of button records and turns it into live actions and
 * back. GetButtons reads the records off the bar and SetButtons rebuilds the bar from them; the
 * profile, the archive and the Customize dialog all go through that pair. LoadButtons has to run
 * first, because it fills the command-to-action map SetButtons depends on and the complete set the
 * dialog offers. SetButtons neither places controls nor saves, so its callers here follow it with
 * OnToolBarChange. The dialog sends each edit to the bar and then refills its lists from it.
 */
#include "CustToolBar.h"

#include "CoolCombo.h"
#include "Registry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace controls {

std::vector<uint8_t> EncodeToolBarState(const std::vector<TBBUTTON>& buttons)
{
    CArchive ar;
    ar.Write32(uint32_t(buttons.size()));
    for (const TBBUTTON& b : buttons) {
        ar.Write32(uint32_t(b.iBitmap));
        ar.Write32(uint32_t(b.idCommand));
        ar.Write8(b.fsState);
        ar.Write8(b.fsStyle);
        // Two zero bytes pad the record to 4 + 4 + 1 + 1 + 2 + 4 + 4 = 20 bytes, the size
        // DecodeToolBarState counts on.
        ar.Write16(0);
        ar.Write32(b.dwData);
        ar.Write32(uint32_t(b.iString));
    }
    return ar.TakeBuffer();
}

std::optional<std::vector<TBBUTTON>> DecodeToolBarState(const uint8_t* data, size_t size)
{
    CArchive ar(data, size);
    uint32_t count = 0;
    // The product is taken in 64 bits because a 32-bit one could wrap: 214748365 * 20 would come
    // out as 4 and pass with only 4 bytes left. The test stands before the vector is allocated,
    // and it lets the reads below go unchecked. An empty bar is a count of 0 with nothing after
    // it.
    if (!ar.Read32(count) || uint64_t(count) * 20 != ar.Remaining())
        return std::nullopt;
    std::vector<TBBUTTON> buttons(count);
    for (TBBUTTON& b : buttons) {
        uint32_t image, command, string;
        uint16_t reserved;
        ar.Read32(image);
        ar.Read32(command);
        ar.Read8(b.fsState);
        ar.Read8(b.fsStyle);
        ar.Read16(reserved);
        ar.Read32(b.dwData);
        ar.Read32(string);
        b.iBitmap = int32_t(image);
        b.idCommand = int32_t(command);
        b.iString = int32_t(string);
    }
    return buttons;
}

CCustToolBar::CCustToolBar(const QString& title, QWidget* parent, unsigned id) : CToolBarEx(title, parent, id) {}

bool CCustToolBar::LoadButtons(const QPixmap& strip, int imageWidth, const QColor& mask,
                               const std::vector<int>& commands, const std::vector<QString>& tips)
{
    const bool loaded = CToolBarEx::LoadButtons(strip, imageWidth, mask, commands, tips);
    int image = 0;
    for (QAction* action : actions()) {
        const int command = CommandOf(action);
        // Images are numbered over real buttons only: commands 10, 0, 20 get images 0, -1, 1.
        action->setProperty("image", command ? image++ : -1);
        if (command)
            commandActions_[command] = action;
    }
    // Taken after the loop, since GetButtons reads the image property set there. OnButtonsLoaded
    // runs only if the base class reported success.
    allButtons_ = GetButtons();
    return loaded && OnButtonsLoaded();
}

std::vector<TBBUTTON> CCustToolBar::GetButtons() const
{
    std::vector<TBBUTTON> out;
    for (QAction* action : actions()) {
        TBBUTTON b;
        b.idCommand = CommandOf(action);
        b.fsStyle = b.idCommand == 0 ? TBSTYLE_SEP : 0;
        b.iBitmap = b.idCommand == 0 ? 0 : action->property("image").toInt();
        // An enabled, checked button gives 4 | 1 = 5. SetButtons does not read this back; the live
        // state stays with the action.
        b.fsState = uint8_t((action->isEnabled() ? 4 : 0) | (action->isChecked() ? 1 : 0));
        out.push_back(b);
    }
    return out;
}

// Separators are made anew on each call, 6 wide unless a width is configured, while a command
// gives the one action kept in commandActions_. An unknown command gives null, which SetButtons
// skips, so a stored arrangement naming one loses just that button.
QAction* CCustToolBar::ActionFor(const TBBUTTON& button)
{
    if (button.idCommand == 0 || (button.fsStyle & TBSTYLE_SEP)) {
        auto* separator = new CToolBarSeparator(this, separatorWidth_ >= 0 ? separatorWidth_ : 6);
        auto* action = new QWidgetAction(this);
        action->setDefaultWidget(separator);
        action->setData(0);
        action->setProperty("separator", true);
        return action;
    }
    const auto it = commandActions_.find(button.idCommand);
    return it == commandActions_.end() ? nullptr : it->second;
}

void CCustToolBar::SetButtons(const std::vector<TBBUTTON>& buttons)
{
    // actions() returns a copy of the list, so removing from the bar does not disturb the loop.
    // Command actions are only taken off, because commandActions_ still points to them and they
    // may be added again; separators made by ActionFor are deleted.
    for (QAction* action : actions()) {
        removeAction(action);
        if (action->property("separator").toBool())
            action->deleteLater();
    }
    for (const TBBUTTON& b : buttons)
        if (QAction* action = ActionFor(b))
            addAction(action);
}

void CCustToolBar::SetControl(int command, QWidget* control)
{
    controls_[command] = control;
    QAction* old = FindButton(command);
    auto* action = new QWidgetAction(this);
    // The action takes ownership of the control; controls_ holds only a plain pointer to it.
    action->setDefaultWidget(control);
    action->setData(command);
    // The strip index is carried over so that GetButtons still reports the same image for the
    // command.
    action->setProperty("image", old ? old->property("image") : QVariant(-1));
    action->setToolTip(old ? old->toolTip() : QString());
    if (old) {
        // Inserting before the old action and then removing it keeps the place in the bar. With no
        // old action the control is just registered, and appears once SetButtons is given its
        // command.
        insertAction(old, action);
        removeAction(old);
    }
    commandActions_[command] = action;
}

QWidget* CCustToolBar::FindControl(int command) const
{
    const auto it = controls_.find(command);
    return it == controls_.end() ? nullptr : it->second;
}

void CCustToolBar::RepositionControls()
{
    // Plain separators take the configured width; an embedded control
    // follows its button in the bar's own layout and hides with it.
    for (QAction* action : actions())
        if (action->property("separator").toBool() && separatorWidth_ >= 0)
            if (auto* separator = qobject_cast<CToolBarSeparator*>(widgetForAction(action)))
                separator->SetSeparatorWidth(separatorWidth_);
    for (const auto& [command, control] : controls_)
        if (control) {
            const QAction* action = FindButton(command);
            control->setVisible(action != nullptr);
        }
}

QString CCustToolBar::StateEntry() const
{
    // Only the low 16 bits count, and toUpper applies to the digits alone: 0x1ab gives "ToolBar
    // State(0x01AB)".
    return "ToolBar State(0x" + QString("%1").arg(GetStateID() & 0xFFFF, 4, 16, QChar('0')).toUpper() + ")";
}

void CCustToolBar::SaveState(registry::Key& key, const std::string& section)
{
    key.WriteBinary(section, StateEntry().toStdString(), EncodeToolBarState(GetButtons()));
    key.Save();
}

void CCustToolBar::RestoreState(registry::Key& key, const std::string& section, bool remember)
{
    // Read before SetButtons, so that the separators are created with this width.
    separatorWidth_ = int(key.ReadInteger(section, "Separator Width", separatorWidth_));
    if (remember) {
        // The key is kept by pointer, so it must outlive the bar's last change. This comes before
        // the early returns, so later changes are saved even when no usable arrangement is stored
        // yet.
        stateKey_ = &key;
        stateSection_ = section;
    }
    const auto bytes = key.ReadBinary(section, StateEntry().toStdString());
    if (!bytes)
        return;
    const auto buttons = DecodeToolBarState(bytes->data(), bytes->size());
    if (!buttons)
        return;
    SetButtons(*buttons);
    OnToolBarChange();
}

void CCustToolBar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::vector<uint8_t> block = EncodeToolBarState(GetButtons());
        ar.Write16(uint16_t(block.size()));
        ar.Write(block.data(), block.size());
        return;
    }
    uint16_t count = 0;
    if (!ar.Read16(count) || count > ar.Remaining())
        return;
    const auto buttons = DecodeToolBarState(ar.Current(), count);
    // Skipped even when the block was refused, so that the archive stands after it for the next
    // reader. Decoding comes first because Current has to point at the start of the block.
    ar.Skip(count);
    if (!buttons)
        return;
    SetButtons(*buttons);
    OnToolBarChange();
}

void CCustToolBar::OnToolBarChange()
{
    RepositionControls();
    if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()))
        frame->update();
    // Both are set by RestoreState with remember; without it nothing is written here. With it, a
    // restore also writes the arrangement straight back.
    if (stateKey_ && !stateSection_.empty())
        SaveState(*stateKey_, stateSection_);
}

void CCustToolBar::BeginAdjust()
{
    adjusting_ = true;
    savedButtons_ = GetButtons();
}

void CCustToolBar::EndAdjust()
{
    adjusting_ = false;
    savedButtons_.clear();
}

// Without complete, this relies on a preceding BeginAdjust: outside an adjustment savedButtons_ is
// empty, and so would the bar be. The snapshot is not used up, so a reset can be repeated.
void CCustToolBar::ResetButtons(bool complete)
{
    SetButtons(complete ? allButtons_ : savedButtons_);
    OnToolBarChange();
}

void CCustToolBar::Customize()
{
    CCustomizeToolBarDlg dialog(this);
    dialog.exec();
}

void CCustToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting keeps the event from going on to the parent, where a QMainWindow would open its
    // own menu of bars.
    event->accept();
    Customize();
}

bool CCoolComboBar::AddCombo(CCoolCombo* combo, int command)
{
    const auto known = std::find_if(allButtons_.begin(), allButtons_.end(),
                                    [command](const TBBUTTON& b) { return b.idCommand == command; });
    // Looked up in the complete set rather than on the bar, so a button the user has removed still
    // counts as known. LoadButtons must have run before.
    if (known == allButtons_.end() || !combo)
        return true;
    QAction* old = FindButton(command);
    // With 16-pixel icons h is 22 and the width 22 + 10 = 32.
    const int h = iconSize().height() + 6;
    combo->setFixedSize(h + (h - 2) / 2, h);
    combo->SetControlId(unsigned(command));
    if (old && !old->icon().isNull())
        combo->SetButtonImage(old->icon().pixmap(iconSize()));
    QString tip = old ? old->toolTip() : QString();
    combo->SetTitle(tip);
    combo->SetTearOff(false);
    combo->ShowSelImage(true);
    SetControl(command, combo);
    return true;
}

// ---- The Customize Toolbar dialog.

namespace {

// The two user roles carry the command and image index from which ButtonsOf and AddSelected
// rebuild a record. The list an item is added to takes ownership of it.
QListWidgetItem* ItemFor(CCustToolBar* bar, const TBBUTTON& b)
{
    auto* item = new QListWidgetItem;
    if (b.idCommand == 0) {
        item->setText("Separator");
    } else {
        const QAction* action = bar->FindButton(b.idCommand);
        const QString name = action ? action->toolTip() : QString();
        item->setText(name.isEmpty() ? QString("Command %1").arg(b.idCommand) : name);
        item->setIcon(bar->StripImage(b.iBitmap));
    }
    item->setData(Qt::UserRole, b.idCommand);
    item->setData(Qt::UserRole + 1, b.iBitmap);
    return item;
}

} // namespace

CCustomizeToolBarDlg::CCustomizeToolBarDlg(CCustToolBar* bar) : QDialog(bar), bar_(bar)
{
    setWindowTitle("Customize Toolbar");
    available_ = new QListWidget(this);
    current_ = new QListWidget(this);
    auto* add = new QPushButton("&Add ->", this);
    auto* remove = new QPushButton("<- &Remove", this);
    auto* up = new QPushButton("Move &Up", this);
    auto* down = new QPushButton("Move &Down", this);
    auto* reset = new QPushButton("R&eset", this);
    auto* help = new QPushButton("&Help", this);
    auto* close = new QPushButton("&Close", this);
    reset->setToolTip("Hold Ctrl to bring back every button the bar was made with");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("A&vailable toolbar buttons:", this), 0, 0);
    grid->addWidget(new QLabel("Current &toolbar buttons:", this), 0, 2);
    grid->addWidget(available_, 1, 0, 6, 1);
    grid->addWidget(add, 2, 1);
    grid->addWidget(remove, 3, 1);
    grid->addWidget(current_, 1, 2, 6, 1);
    grid->addWidget(close, 1, 3);
    grid->addWidget(reset, 2, 3);
    grid->addWidget(help, 3, 3);
    grid->addWidget(up, 4, 3);
    grid->addWidget(down, 5, 3);
    connect(add, &QPushButton::clicked, this, &CCustomizeToolBarDlg::AddSelected);
    connect(remove, &QPushButton::clicked, this, &CCustomizeToolBarDlg::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(reset, &QPushButton::clicked, this, &CCustomizeToolBarDlg::Reset);
    connect(help, &QPushButton::clicked, this,
            [this] { QMessageBox::information(this, windowTitle(), "Help not implemented!"); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(available_, &QListWidget::itemDoubleClicked, this, &CCustomizeToolBarDlg::AddSelected);
    connect(current_, &QListWidget::itemDoubleClicked, this, &CCustomizeToolBarDlg::RemoveSelected);
    // The snapshot is taken before any edit can happen. The finished signal comes however the
    // dialog is dismissed, by Close or by Esc.
    bar_->BeginAdjust();
    connect(this, &QDialog::finished, this, [this] { bar_->EndAdjust(); });
    Refill();
}

void CCustomizeToolBarDlg::Refill()
{
    available_->clear();
    current_->clear();
    const std::vector<TBBUTTON> now = bar_->GetButtons();
    // A separator is offered every time, since a bar may hold several. With a complete set of 10,
    // 0, 20, 30 and a bar of 10, 30, the available list is Separator, 20.
    available_->addItem(ItemFor(bar_, TBBUTTON{0, 0, 4, TBSTYLE_SEP, 0, 0}));
    for (const TBBUTTON& b : bar_->AllButtons()) {
        if (b.idCommand == 0)
            continue;
        const bool shown =
            std::any_of(now.begin(), now.end(), [&b](const TBBUTTON& n) { return n.idCommand == b.idCommand; });
        if (!shown)
            available_->addItem(ItemFor(bar_, b));
    }
    for (const TBBUTTON& b : now)
        current_->addItem(ItemFor(bar_, b));
}

namespace {

std::vector<TBBUTTON> ButtonsOf(QListWidget* list)
{
    std::vector<TBBUTTON> out;
    for (int i = 0; i < list->count(); ++i) {
        TBBUTTON b;
        b.idCommand = list->item(i)->data(Qt::UserRole).toInt();
        b.iBitmap = list->item(i)->data(Qt::UserRole + 1).toInt();
        b.fsStyle = b.idCommand == 0 ? TBSTYLE_SEP : 0;
        out.push_back(b);
    }
    return out;
}

} // namespace

void CCustomizeToolBarDlg::AddSelected()
{
    QListWidgetItem* item = available_->currentItem();
    if (!item)
        return;
    std::vector<TBBUTTON> buttons = ButtonsOf(current_);
    // The new button goes before the selected row, or at the end when none is selected.
    const int at = current_->currentRow() < 0 ? int(buttons.size()) : current_->currentRow();
    TBBUTTON b;
    b.idCommand = item->data(Qt::UserRole).toInt();
    b.iBitmap = item->data(Qt::UserRole + 1).toInt();
    b.fsStyle = b.idCommand == 0 ? TBSTYLE_SEP : 0;
    buttons.insert(buttons.begin() + at, b);
    bar_->SetButtons(buttons);
    bar_->OnToolBarChange();
    Refill();
    // Refill cleared the selection. Moving it one down keeps it on the same button, so repeated
    // adds line up in order: adding X at B in A, B gives A, X, B with B still selected.
    current_->setCurrentRow(at + 1 < current_->count() ? at + 1 : at);
}

void CCustomizeToolBarDlg::RemoveSelected()
{
    const int row = current_->currentRow();
    if (row < 0)
        return;
    std::vector<TBBUTTON> buttons = ButtonsOf(current_);
    buttons.erase(buttons.begin() + row);
    bar_->SetButtons(buttons);
    bar_->OnToolBarChange();
    Refill();
    // Removing the last of three rows selects row 1; removing the only row gives -1, which selects
    // nothing.
    current_->setCurrentRow(std::min(row, current_->count() - 1));
}

void CCustomizeToolBarDlg::MoveSelected(int step)
{
    const int row = current_->currentRow(), to = row + step;
    // Moving past either end is ignored, which also keeps both swap indices in range.
    if (row < 0 || to < 0 || to >= current_->count())
        return;
    std::vector<TBBUTTON> buttons = ButtonsOf(current_);
    std::swap(buttons[size_t(row)], buttons[size_t(to)]);
    bar_->SetButtons(buttons);
    bar_->OnToolBarChange();
    Refill();
    current_->setCurrentRow(to);
}

void CCustomizeToolBarDlg::Reset()
{
    bar_->ResetButtons(QApplication::keyboardModifiers() & Qt::ControlModifier);
    Refill();
}

} // namespace controls
