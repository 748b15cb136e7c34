/*
 * Builds the page's controls and hands their state to the form and to the combining engine.
 * Direction buttons add up an offset in dx_ and dy_, which goes to the labels and the engine on
 * each click. The remaining controls are read in Prepare, which also installs the offset again.
 * ApplyToImage calls Prepare itself before running the engine over the picture, so the whole-image
 * pass uses the current controls.
 */
#include "ShiftPage.h"

#include "SDIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TShiftPage::TShiftPage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

namespace {

// One click's step. dy grows northward, so the up arrow adds 1 to Y, the reverse of widget
// coordinates. The table index is the button's tag and also fixes its place in the grid.
struct Direction {
    const char* name;
    const char* arrow;
    int dx, dy;
};
// By tag; the centre (4) puts the offset back to 0.
constexpr Direction kDirections[9] = {{"ShiftNW", "\u2196", -1, 1}, {"ShiftN", "\u2191", 0, 1},
                                      {"ShiftNE", "\u2197", 1, 1},  {"ShiftW", "\u2190", -1, 0},
                                      {"Shift00", "\u25CB", 0, 0},  {"ShiftE", "\u2192", 1, 0},
                                      {"ShiftSW", "\u2199", -1, -1}, {"ShiftS", "\u2193", 0, -1},
                                      {"ShiftSE", "\u2198", 1, -1}};

} // namespace

// The page must already have a layout, since each block is appended to it.
void TShiftPage::Build(QWidget* page)
{
    auto* top = new QWidget(page);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* pad = new QWidget(top);
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int tag = 0; tag < 9; ++tag) {
        auto* b = new QToolButton(pad);
        b->setObjectName(kDirections[tag].name);
        b->setText(QString::fromUtf8(kDirections[tag].arrow));
        b->setFixedSize(26, 26);
        b->setProperty("Tag", tag);
        b->setToolTip(tag == 4 ? "No offset" : "Move the copy one pixel this way");
        // Tags fill the grid row by row: tag 5, ShiftE, lands in row 1, column 2.
        grid->addWidget(b, tag / 3, tag % 3);
        ShiftButtons[size_t(tag)] = b;
        // The lambda keeps a bare pointer to this page object, which must therefore outlive any
        // click on the button.
        QObject::connect(b, &QToolButton::clicked, [this, tag] { Shift00Click(tag); });
    }
    row->addWidget(pad);
    auto* offsets = new QWidget(top);
    auto* form = new QFormLayout(offsets);
    form->setContentsMargins(0, 0, 0, 0);
    ShiftLR = new QLabel("0", offsets);
    ShiftLR->setObjectName("ShiftLR");
    ShiftUD = new QLabel("0", offsets);
    ShiftUD->setObjectName("ShiftUD");
    form->addRow("X", ShiftLR);
    form->addRow("Y", ShiftUD);
    row->addWidget(offsets, 1);
    page->layout()->addWidget(top);

    Shift_LB1 = AddList(page, "Shift_LB1", Texts(kDrawModeNames, 23));
    auto* zero = new QGroupBox("Zero gradient", page);
    auto* z = new QHBoxLayout(zero);
    z->setContentsMargins(4, 2, 4, 2);
    Shift_rbt1 = new QRadioButton("Lowest", zero);
    Shift_rbt1->setObjectName("Shift_rbt1");
    Shift_rbt2 = new QRadioButton("Highest", zero);
    Shift_rbt2->setObjectName("Shift_rbt2");
    // One of the pair starts checked, so Prepare can read this button alone and take unchecked as
    // "Lowest".
    Shift_rbt2->setChecked(true);
    z->addWidget(Shift_rbt1);
    z->addWidget(Shift_rbt2);
    page->layout()->addWidget(zero);

    auto* options = new QWidget(page);
    auto* of = new QFormLayout(options);
    of->setContentsMargins(0, 0, 0, 0);
    Shift_ed1 = new QSpinBox(options);
    Shift_ed1->setObjectName("Shift_ed1");
    Shift_ed1->setRange(-99, 99);
    Shift_ed2 = new QDoubleSpinBox(options);
    Shift_ed2->setObjectName("Shift_ed2");
    Shift_ed2->setRange(0.0, 4.0);
    Shift_ed2->setSingleStep(0.25);
    Shift_ed2->setDecimals(2);
    Shift_ed2->setValue(1.0);
    Shift_chk1 = new QCheckBox("Complement", options);
    Shift_chk1->setObjectName("Shift_chk1");
    of->addRow("Bit shifting", Shift_ed1);
    of->addRow("Bump scale", Shift_ed2);
    of->addRow(Shift_chk1);
    page->layout()->addWidget(options);
}

void TShiftPage::Shift00Click(int tag)
{
    // Guards the table lookup against callers that pass a tag of their own.
    if (tag < 0 || tag > 8)
        return;
    if (tag == 4) {
        dx_ = dy_ = 0;
    } else {
        // Clicks accumulate: ShiftE twice and ShiftNE once give X 3 and Y 1. The centre button is
        // the way back to 0 in one step.
        dx_ += kDirections[tag].dx;
        dy_ += kDirections[tag].dy;
    }
    ShiftUD->setText(QString::number(dy_));
    ShiftLR->setText(QString::number(dx_));
    Engine.ShiftDX = dx_;
    Engine.ShiftDY = dy_;
}

bool TShiftPage::Prepare()
{
    const int mode = ListTag(Shift_LB1);
    // A tag at or beyond the list's count falls back to mode 0.
    Form.DrawMode = mode < Shift_LB1->count() ? mode : 0;
    Form.ReadChannelSettings();
    Form.DrawComplement = Shift_chk1->isChecked();
    Form.DrawModeParam = Shift_ed1->value();
    Form.BumpFactor = float(Shift_ed2->value());
    // The last argument is true for "Highest" and false for "Lowest".
    Engine.Install(dx_, dy_, Shift_rbt2->isChecked());
    Form.ShapeMenuItem = Form.CheckedShapeItem();
    return false;
}

void TShiftPage::ApplyToImage()
{
    // Leaves before the cursor is changed, so nothing has to be undone here.
    if (!Form.HasDocument())
        return;
    // Override cursors stack, so this one needs the matching restore below; a return added in
    // between would leave the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Prepare();
    Form.RunDisplayPass([&] { Engine.ShiftCombineImage(); });
    QApplication::restoreOverrideCursor();
    Form.RefreshView();
}
