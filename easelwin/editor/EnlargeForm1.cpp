/*
 * Builds a modal dialog with two alternative canvas actions and keeps the chosen one in its own
 * fields for the caller; the picture itself is not changed here. Running it through exec first
 * loads the current picture size and clears both result flags. The Enlarge and Cut buttons then
 * read their edits, fill in the offsets or the margins, set one flag and accept. Handlers that
 * write a linked edit block its signals, so that a change does not echo back.
 */
#include "EnlargeForm1.h"

#include "Imagemover.h"
#include "SDIMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QSpinBox* Edit(QWidget* parent, const char* name, int lo, int hi)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(lo, hi);
    return e;
}

struct Place {
    const char* name;
    const char* caption;
    const char* arrow;
};
// Row by row from the top left. The index is at once the tag, the button id and the grid cell, and
// EnlargeBtnClick decodes it the same way: PosRR is 5, so row 5 / 3 = 1 and column 5 % 3 = 2.
// Reordering entries moves the picture.
constexpr Place kPlaces[9] = {{"PosUL", "UpperLeft", "\u2196"},  {"PosUU", "UpperCenter", "\u2191"},
                              {"PosUR", "UpperRight", "\u2197"}, {"PosLL", "LeftCenter", "\u2190"},
                              {"PosCC", "CenterImage", "\u25A3"}, {"PosRR", "RightCenter", "\u2192"},
                              {"PosBL", "BottomLeft", "\u2199"}, {"PosBB", "BottomCenter", "\u2193"},
                              {"PosBR", "BottomRight", "\u2198"}};

} // namespace

TEnlargeForm::TEnlargeForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("EnlargeForm");
    setWindowTitle("Canvas actions...");
    setModal(true);

    auto* upper = new QGroupBox("Enlarge canvas parameters:", this);
    EdXord = Edit(upper, "EdXord", 2, 20000);
    EdYord = Edit(upper, "EdYord", 2, 20000);
    Ratio = new QCheckBox("Maintain aspect ratio", upper);
    Ratio->setObjectName("Ratio");
    Ratio->setChecked(true);
    Reset = new QToolButton(upper);
    Reset->setObjectName("Reset");
    Reset->setText("1:1");
    Mult2 = new QToolButton(upper);
    Mult2->setObjectName("Mult2");
    Mult2->setText("1->2");
    auto* where = new QGroupBox("Image position", upper);
    auto* grid = new QGridLayout(where);
    // A button group is exclusive by default: checking one place releases the one before, and a
    // checked place cannot be clicked off.
    auto* places = new QButtonGroup(this);
    for (int tag = 0; tag < 9; ++tag) {
        auto* b = new QToolButton(where);
        b->setObjectName(kPlaces[tag].name);
        b->setText(QString::fromUtf8(kPlaces[tag].arrow));
        b->setToolTip(kPlaces[tag].caption);
        b->setCheckable(true);
        b->setFixedSize(28, 28);
        b->setProperty("Tag", tag);
        places->addButton(b, tag);
        grid->addWidget(b, tag / 3, tag % 3);
        Positions[size_t(tag)] = b;
    }
    Positions[4]->setChecked(true);
    // The note counts a million as 1024 * 1024 pixels.
    CapNote = new QLabel(QString("The new canvas may have at most %1 million pixels.")
                             .arg(kMaxResultPixels / (1024 * 1024)),
                         upper);
    CapNote->setObjectName("CapNote");
    EnlargeBtn = new QPushButton("Enlarge Canvas", upper);
    EnlargeBtn->setObjectName("EnlargeBtn");
    CancelBtn1 = new QPushButton("Cancel", upper);
    CancelBtn1->setObjectName("CancelBtn1");
    auto* u = new QVBoxLayout(upper);
    auto* sizes = new QFormLayout;
    sizes->addRow("Width:", EdXord);
    sizes->addRow("Height:", EdYord);
    sizes->addRow(Ratio);
    auto* speeds = new QHBoxLayout;
    speeds->addWidget(Reset);
    speeds->addWidget(Mult2);
    speeds->addStretch(1);
    sizes->addRow(speeds);
    auto* top = new QHBoxLayout;
    top->addLayout(sizes, 1);
    top->addWidget(where);
    u->addLayout(top);
    u->addWidget(CapNote);
    auto* ub = new QHBoxLayout;
    ub->addStretch(1);
    ub->addWidget(EnlargeBtn);
    ub->addWidget(CancelBtn1);
    u->addLayout(ub);

    auto* lower = new QGroupBox("Cut margins parameters:", this);
    EdLeft = Edit(lower, "EdLeft", 0, 10);
    EdRight = Edit(lower, "EdRight", 0, 10);
    EdTop = Edit(lower, "EdTop", 0, 10);
    EdBottom = Edit(lower, "EdBottom", 0, 10);
    // Tags follow the order of MarginEdits, counted from 1. The four edits must exist by now,
    // because MarginEdits returns copies of the pointers.
    for (int i = 0; i < 4; ++i)
        MarginEdits()[size_t(i)]->setProperty("Tag", i + 1);
    MarginBox = new QCheckBox("Proportional margins", lower);
    MarginBox->setObjectName("MarginBox");
    MarginBtn = new QPushButton("Cut Margins", lower);
    MarginBtn->setObjectName("MarginBtn");
    CancelBtn2 = new QPushButton("Cancel", lower);
    CancelBtn2->setObjectName("CancelBtn2");
    auto* l = new QVBoxLayout(lower);
    auto* margins = new QFormLayout;
    margins->addRow("Left margin:", EdLeft);
    margins->addRow("Right margin:", EdRight);
    margins->addRow("Top margin:", EdTop);
    margins->addRow("Bottom margin:", EdBottom);
    margins->addRow(MarginBox);
    l->addLayout(margins);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    lb->addWidget(MarginBtn);
    lb->addWidget(CancelBtn2);
    l->addLayout(lb);

    auto* all = new QVBoxLayout(this);
    all->addWidget(upper);
    all->addWidget(lower);

    connect(EdXord, &QSpinBox::valueChanged, this, [this](int v) {
        // A picture of width 0 gives a ratio of 0, which must not reach the division.
        if (!Ratio->isChecked() || AspectRatio <= 0)
            return;
        // Unblocked, the height would compute the width back from its truncated value. At a ratio
        // of 2.0, typing 1001 gives height 500, and that would turn the width into 1000 under the
        // user's hands.
        const QSignalBlocker quiet(EdYord);
        EdYord->setValue(int(v / AspectRatio));
    });
    connect(EdYord, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Ratio->isChecked())
            return;
        const QSignalBlocker quiet(EdXord);
        // The range of the width clamps the product: at a ratio of 2.0, height 15000 asks for
        // 30000 and gets 20000.
        EdXord->setValue(int(v * AspectRatio));
    });
    connect(Reset, &QToolButton::clicked, this, [this] {
        const QSignalBlocker quietX(EdXord), quietY(EdYord);
        EdXord->setValue(form_.ImageWidth);
        EdYord->setValue(form_.ImageHeight);
    });
    connect(Mult2, &QToolButton::clicked, this, [this] {
        const bool was = Ratio->isChecked();
        // With the ratio on, the first doubling would already double the height through its
        // handler, and the second would go on from there: 400 x 200 would end at 1600 x 800
        // instead of 800 x 400.
        Ratio->setChecked(false);
        EdXord->setValue(EdXord->value() * 2);
        EdYord->setValue(EdYord->value() * 2);
        Ratio->setChecked(was);
    });
    for (QSpinBox* e : MarginEdits())
        connect(e, &QSpinBox::valueChanged, this, [this, e] { MarginChanged(e->property("Tag").toInt()); });
    connect(EnlargeBtn, &QPushButton::clicked, this, &TEnlargeForm::EnlargeBtnClick);
    connect(MarginBtn, &QPushButton::clicked, this, &TEnlargeForm::MarginBtnClick);
    // Either Cancel leaves both result flags false, as FormActivate set them.
    connect(CancelBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(CancelBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

int TEnlargeForm::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TEnlargeForm::FormActivate()
{
    {
        // Raising a minimum can change the value and so emit valueChanged. The ratio handlers
        // would then work with the AspectRatio of the previous picture, which is replaced only
        // after this block.
        const QSignalBlocker quietX(EdXord), quietY(EdYord);
        // The canvas only grows.
        EdXord->setMinimum(std::max(2, form_.ImageWidth));
        // A picture larger than 20000 lifts the maximum along with the minimum, as QSpinBox keeps
        // its range in order.
        EdYord->setMinimum(std::max(2, form_.ImageHeight));
        EdXord->setValue(form_.ImageWidth);
        EdYord->setValue(form_.ImageHeight);
    }
    AspectRatio = form_.ImageHeight > 0 ? double(form_.ImageWidth) / double(form_.ImageHeight) : 1.0;
    // OffsetX, OffsetY and Margins keep their old values, so they mean something only while their
    // flag is set.
    EnlargeChosen = CutChosen = false;
}

void TEnlargeForm::MarginChanged(int tag)
{
    if (!MarginBox->isChecked() || tag < 1 || tag > 4)
        return;
    const std::array<QSpinBox*, 4> edits = MarginEdits();
    const int v = edits[size_t(tag - 1)]->value();
    // Each write is blocked, or every edit would call this method again. Ticking the box alone
    // moves nothing; the margins meet at the next change of one of them.
    for (QSpinBox* e : edits) {
        const QSignalBlocker quiet(e);
        e->setValue(v);
    }
}

void TEnlargeForm::EnlargeBtnClick()
{
    // Takes over text still being typed. With the ratio on, this may change the other edit too, so
    // both are interpreted before either value is read.
    EdXord->interpretText();
    EdYord->interpretText();
    const int w = EdXord->value(), h = EdYord->value();
    // An unchanged size ends like Cancel, and the caller has nothing to do.
    if (w == form_.ImageWidth && h == form_.ImageHeight) {
        reject();
        return;
    }
    int place = 4;
    for (int tag = 0; tag < 9; ++tag)
        if (Positions[size_t(tag)]->isChecked()) {
            place = tag;
            break;
        }
    const int dx = std::max(0, w - form_.ImageWidth), dy = std::max(0, h - form_.ImageHeight);
    const int column = place % 3, row = place / 3;
    // The picture's corner in the new canvas: none, half or all of the growth. From 800 x 600 to
    // 1000 x 701 at place 5 (column 2, row 1), dx = 200 and dy = 101 give the offsets 200 and 50.
    OffsetX = column == 0 ? 0 : column == 1 ? dx / 2 : dx;
    OffsetY = row == 0 ? 0 : row == 1 ? dy / 2 : dy;
    EnlargeChosen = true;
    accept();
}

void TEnlargeForm::MarginBtnClick()
{
    const std::array<QSpinBox*, 4> edits = MarginEdits();
    // Stored in the order left, right, top, bottom. Four zeros are passed on as a cut as well;
    // there is no early exit as in EnlargeBtnClick.
    for (size_t i = 0; i < 4; ++i) {
        edits[i]->interpretText();
        Margins[i] = edits[i]->value();
    }
    CutChosen = true;
    accept();
}
