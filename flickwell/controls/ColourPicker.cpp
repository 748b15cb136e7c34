/*
 * Lets the user choose a colour from a drop-down grid, and shows the current one on the button
 * that opens it. CColourPicker holds the table, the current colour and the custom colours, and
 * DropDown copies them into a new CColourPickerPopup. The popup reports hovering and choices
 * through Notify, and the picker stores a choice before passing it to its owner. Throughout,
 * kNoColour stands for the text entry, so it has to be tested before a value is converted to a
 * QColor.
 */
#include "ColourPicker.h"

#include "FlatDraw.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QPainter>

namespace controls {

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    // The alpha value is dropped, as COLORREF has only the three colour bytes.
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

// Built once on first use and shared by reference. The order is that of the grid: 40 entries at
// the picker's 8 columns make 5 rows, so inserting an entry moves all later ones.
const std::vector<ColourTableEntry>& BuiltInColours()
{
    static const std::vector<ColourTableEntry> table = {
        {RGB(0, 0, 0), "Black"},           {RGB(165, 42, 0), "Brown"},
        {RGB(0, 64, 64), "Dark Olive Green"}, {RGB(0, 128, 0), "Dark Green"},
        {RGB(0, 0, 94), "Dark Teal"},      {RGB(0, 0, 128), "Dark Blue"},
        {RGB(75, 0, 130), "Indigo"},       {RGB(40, 40, 40), "Dark grey"},
        {RGB(128, 0, 0), "Dark red"},      {RGB(255, 104, 32), "Orange"},
        {RGB(128, 128, 0), "Dark yellow"}, {RGB(0, 147, 0), "Green"},
        {RGB(0, 128, 128), "Dark Cyan"},   {RGB(0, 0, 255), "Blue"},
        {RGB(123, 123, 192), "Blue-grey"}, {RGB(102, 102, 102), "Grey - 40%"},
        {RGB(255, 0, 0), "Red"},           {RGB(255, 173, 91), "Light orange"},
        {RGB(50, 205, 50), "Lime"},        {RGB(60, 179, 113), "Sea green"},
        {RGB(0, 255, 255), "Cyan"},        {RGB(125, 158, 192), "Light blue"},
        {RGB(128, 0, 128), "Dark Magenta"}, {RGB(128, 128, 128), "Grey - 50%"},
        {RGB(255, 192, 203), "Pink"},      {RGB(255, 215, 0), "Gold"},
        {RGB(255, 255, 0), "Yellow"},      {RGB(0, 255, 0), "Bright green"},
        {RGB(64, 224, 208), "Turquoise"},  {RGB(128, 255, 255), "Light Cyan"},
        {RGB(255, 0, 255), "Magenta"},     {RGB(192, 192, 192), "Light grey"},
        {RGB(255, 228, 225), "Rose"},      {RGB(210, 180, 140), "Tan"},
        {RGB(255, 255, 128), "Light yellow"}, {RGB(128, 255, 128), "Light green "},
        {RGB(175, 238, 238), "Pale turquoise"}, {RGB(104, 131, 139), "Pale blue"},
        {RGB(230, 230, 250), "Lavender"},  {RGB(255, 255, 255), "White"},
    };
    return table;
}

// ---- The popup.

bool CColourPickerPopup::CreateColourPopup(const ColourParams& params)
{
    colours_ = params.colours;
    custom_ = params.customColours;
    chosen_ = params.current;
    Params base = params.base;
    base.items = int(colours_.size());
    // The entries of this popup are colours, so their number comes from the colour list and the
    // commands of the base parameters are dropped.
    base.commands.clear();
    // The extras count before the selection is checked.
    extras_ = base.extras;
    base.selection = IndexOf(params.current);
    return CreatePopup(base);
}

// The first match wins: in the built-in table pure blue gives 13. A colour outside the table, such
// as RGB(1, 2, 3), selects the extra entry if there is one, since that is where such colours are
// picked.
int CColourPickerPopup::IndexOf(COLORREF colour) const
{
    if (colour == kNoColour)
        return kSelText;
    for (size_t i = 0; i < colours_.size(); ++i)
        if (colours_[i] == colour)
            return int(i);
    return extras_.isEmpty() ? kSelNone : kSelExtra;
}

void CColourPickerPopup::SetColour(COLORREF colour)
{
    const int index = IndexOf(colour);
    // The highlight moves only in a visible popup and only when the entry differs. The colour is
    // stored in either case, so the colour dialog later starts from it.
    if (isVisible() && index != selected_)
        SetCurSel(index);
    chosen_ = colour;
}

QSize CColourPickerPopup::CalcItemSize()
{
    return QSize(16, 16);
}

void CColourPickerPopup::DrawItemContent(QPainter& p, int item, const QRect& r)
{
    if (item < 0 || item >= int(colours_.size()))
        return;
    const ButtonColours c = ButtonColours::FromPalette();
    const QRect swatch = r.adjusted(2, 2, -2, -2);
    p.fillRect(swatch, ToQColor(colours_[size_t(item)]));
    FrameRect(p, swatch, c.shadow);
}

void CColourPickerPopup::OnSelectItem(int i)
{
    // Indexes outside the colour list are ignored, which protects the lookup below.
    if (i < 0 || i >= int(colours_.size()))
        return;
    chosen_ = colours_[size_t(i)];
    Notify(CCN_SELECT, chosen_);
}

void CColourPickerPopup::OnSelectText()
{
    chosen_ = kNoColour;
    Notify(CCN_SELECTTEXT, kNoColour);
}

void CColourPickerPopup::OnSelectExtra(int)
{
    RunColourDialog();
}

void CColourPickerPopup::OnHover(int i)
{
    // Only entries in the grid are reported, so the text and extra entries send no colour with a
    // hover.
    if (i >= 0 && i < int(colours_.size()))
        Notify(CCN_HOVER, colours_[size_t(i)]);
}

void CColourPickerPopup::RunColourDialog()
{
    // The custom colours come from the array set beforehand, or else from the owner, whose reply
    // is a pointer passed as an integer. The array must hold 16 entries, because it is both read
    // and written here; with a null pointer the dialog's own custom colours are left alone.
    COLORREF* custom = custom_;
    if (!custom)
        custom = reinterpret_cast<COLORREF*>(Notify(CCN_CUSTOMCOLOURS, 0));
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    // The flag must cover exactly the run of the dialog, as hideEvent and closeEvent use it to
    // keep this popup, the dialog's parent, from being closed meanwhile.
    inDialog_ = true;
    QColorDialog dialog(chosen_ == kNoColour ? QColor(Qt::black) : ToQColor(chosen_), this);
    dialog.setWindowTitle("Color");
    const bool ok = dialog.exec() == QDialog::Accepted;
    inDialog_ = false;
    // Custom colours are copied back before the result is looked at, so those the user defined are
    // kept even when the dialog is cancelled.
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            custom[i] = FromQColor(QColorDialog::customColor(i));
    if (!ok)
        return;
    chosen_ = FromQColor(dialog.selectedColor());
    Notify(CCN_SELECT, chosen_);
}

void CColourPickerPopup::hideEvent(QHideEvent* event)
{
    // The colour dialog takes the focus; the popup stays behind it.
    if (inDialog_) {
        // Goes straight to QWidget, bypassing the CCoolComboPopup handling that an ordinary hide
        // gets.
        QWidget::hideEvent(event);
        return;
    }
    CCoolComboPopup::hideEvent(event);
}

void CColourPickerPopup::closeEvent(QCloseEvent* event)
{
    if (inDialog_) {
        // Refusing the event keeps the popup alive while RunColourDialog is still waiting on its
        // stack; it needs its members once exec returns.
        event->ignore();
        return;
    }
    CCoolComboPopup::closeEvent(event);
}

// ---- The picker.

CColourPicker::CColourPicker(QWidget* parent, unsigned id) : CCoolCombo(parent, id)
{
    curSel_ = kSelNone;
    tearOff_ = true;
    text_ = "Automatic";
    extras_ = QStringList{"More Colors..."};
    title_ = "Choose Color";
    columns_ = 8;
    // The empty table selects the built-in colours, so a new picker can be used without further
    // calls.
    SetColours({});
}

void CColourPicker::SetColours(const std::vector<ColourTableEntry>& table)
{
    // An empty table can't be set, as it brings back the built-in one. A popup that is already
    // open keeps its own copy of the colours until the next DropDown.
    table_ = table.empty() ? BuiltInColours() : table;
    items_ = int(table_.size());
}

void CColourPicker::SetColour(COLORREF colour)
{
    // update only schedules a repaint, so calling it before the fields change still paints the new
    // colour. The test on curSel_ catches the case where the colour is the same but the picker was
    // indeterminate.
    if (colour != colour_ || curSel_ != 0)
        update();
    colour_ = colour;
    SetCurSel(0);
    // An open popup is told as well, so that its highlight follows a colour set from elsewhere.
    if (CColourPickerPopup* popup = ColourPopup())
        popup->SetColour(colour);
}

void CColourPicker::SetCustomColours(COLORREF* custom)
{
    // Only the pointer is kept, so the caller's array of 16 colours must outlive its use by both
    // picker and popup. Null makes the popup ask the owner when the colour dialog opens.
    custom_ = custom;
    if (CColourPickerPopup* popup = ColourPopup())
        popup->SetCustomColours(custom);
}

CColourPickerPopup* CColourPicker::ColourPopup() const
{
    // Gives null when no popup is open or when it is of another class, so callers can test the
    // result alone.
    return qobject_cast<CColourPickerPopup*>(popup_.data());
}

void CColourPicker::DropDown()
{
    // An earlier popup is closed and forgotten first, so popup_ refers to one popup at a time.
    if (popup_) {
        popup_->close();
        popup_ = nullptr;
    }
    CColourPickerPopup::ColourParams params;
    params.base = PopupParams();
    params.base.commands.clear();
    params.base.images.clear();
    for (const ColourTableEntry& e : table_) {
        // Colours and tips are filled in the same loop because they are matched by index: tip 3
        // must name colour 3.
        params.colours.push_back(e.colour);
        params.base.tips << QString::fromStdString(e.name);
    }
    params.current = colour_;
    params.customColours = custom_;
    auto* popup = new CColourPickerPopup;
    popup_ = popup;
    // On failure the button must return to its resting look here, as there is no popup left whose
    // closing could reset it.
    if (!popup->CreateColourPopup(params)) {
        popup->deleteLater();
        popup_ = nullptr;
        dropped_ = hot_ = false;
        update();
    }
}

intptr_t CColourPicker::OnCoolComboNotify(const NMCOOLCOMBO& nm)
{
    // The popup's request for custom colours is passed on and the owner's answer returned
    // unchanged, since the popup reads it as a pointer. Other notices take the base class's route.
    if (nm.code == CCN_CUSTOMCOLOURS && nm.id == 1)
        return NotifyOwner(CCN_CUSTOMCOLOURS, 0);
    return CCoolCombo::OnCoolComboNotify(nm);
}

// The argument is the colour value the popup sent, not an index into the table. It is stored
// before the owner is told, so an owner that asks the picker during the notice sees the new
// colour.
intptr_t CColourPicker::OnItemChosen(int colour)
{
    SetColour(COLORREF(colour));
    return NotifyOwner(CCN_SELECT, COLORREF(colour));
}

intptr_t CColourPicker::OnTextChosen()
{
    SetColour(kNoColour);
    return NotifyOwner(CCN_SELECTTEXT, kNoColour);
}

intptr_t CColourPicker::OnHover(int colour)
{
    // Hovering only informs the owner; the stored colour stays, so a preview needs no undoing
    // here.
    return NotifyOwner(CCN_HOVER, COLORREF(colour));
}

void CColourPicker::DrawFace(QPainter& p, const QRect& fill)
{
    const ButtonColours c = ButtonColours::FromPalette();
    const QRect r = fill.adjusted(2, 2, -2, -2);
    p.fillRect(r, curSel_ == kSelIndeterminate ? c.highlight : c.face);
    if (button_.isNull()) {
        DrawColourSwatch(p, r, isEnabled());
    } else {
        // The picture is centred in the area. The swatch is painted before it, so with
        // swatchInImage_ the colour shows through the picture's transparent pixels.
        const QRect picture(QPoint(r.left() + (r.width() - button_.width()) / 2,
                                   r.top() + (r.height() - button_.height()) / 2),
                            button_.size());
        if (swatchInImage_)
            DrawColourSwatch(p, picture, isEnabled());
        else
            DrawColourSwatch(p, QRect(r.left(), r.bottom() - 3, r.width(), 4), isEnabled());
        if (isEnabled())
            p.drawPixmap(picture.topLeft(), button_);
        else
            DrawEmbossed(p, picture.topLeft(), button_, c);
    }
    // Dithering comes last so that it lies over both swatch and picture.
    if (curSel_ == kSelIndeterminate && isEnabled())
        Dither(p, r, c.light);
}

void CColourPicker::DrawColourSwatch(QPainter& p, const QRect& r, bool enabled)
{
    const ButtonColours c = ButtonColours::FromPalette();
    // An indeterminate picker is drawn as if it had no colour, whatever colour_ still holds.
    const COLORREF colour = curSel_ == kSelIndeterminate ? kNoColour : colour_;
    const QColor face = c.face;
    const QColor swatch = colour == kNoColour ? face : ToQColor(colour);
    const int dr = swatch.red() - face.red(), dg = swatch.green() - face.green(), db = swatch.blue() - face.blue();
    // Squared distance between swatch and button face. With a face of (240, 240, 240), a swatch of
    // (250, 245, 240) gives 100 + 25 = 125 and gets a frame, because it would hardly stand out;
    // (230, 230, 230) gives 300 and gets none. With no colour the distance is 0, so a frame is
    // drawn.
    const int d = dr * dr + dg * dg + db * db;
    if (!enabled) {
        p.fillRect(r, c.highlight);
        // One pixel less at the right and bottom leaves a light edge there, which gives the
        // disabled swatch its engraved look.
        p.fillRect(r.adjusted(0, 0, -1, -1), c.shadow);
        return;
    }
    p.fillRect(r, swatch);
    if (d < 255 || curSel_ == kSelIndeterminate)
        FrameRect(p, r, colour == kNoColour ? c.shadow : QColor(Qt::black));
}

} // namespace controls
