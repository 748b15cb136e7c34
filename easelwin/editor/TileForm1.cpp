/*
 * Asks for whole-number width and height factors for tiling a picture. Each factor has a spin box
 * and a slider kept in step, with the slider always one above the factor when either is moved. The
 * caller runs exec, then checks OkPressed before using the spin box values.
 */
#include "TileForm1.h"

#include "Imagemover.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* Factor(QWidget* parent, const char* name)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    // The range must precede any value: a new spin box stops at 99.
    e->setRange(1, 500);
    e->setValue(1);
    return e;
}

QSlider* Track(QWidget* parent, const char* name)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setObjectName(name);
    // One above the factor's range, so 2 to 501 stands for 1 to 500.
    t->setRange(2, 501);
    t->setValue(10);
    return t;
}

} // namespace

TTileForm::TTileForm(TEaselwinForm&, QWidget* parent) : QDialog(parent)
{
    setObjectName("TileForm");
    setWindowTitle("Image tilling");
    setModal(true);
    EditWidth = Factor(this, "EditWidth");
    EditHeight = Factor(this, "EditHeight");
    TrackWidth = Track(this, "TrackWidth");
    TrackHeight = Track(this, "TrackHeight");
    // A million here means 1024 * 1024, and the division drops any remainder. The limit is
    // displayed for information; the OK handler doesn't test the factors against it.
    CapNote = new QLabel(QString("The tiled picture may have at most %1 million pixels.")
                             .arg(kMaxResultPixels / (1024 * 1024)),
                         this);
    CapNote->setObjectName("CapNote");
    OKbtn = new QPushButton("OK", this);
    OKbtn->setObjectName("OKbtn");
    OKbtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    // Each side sets the other without hearing its own echo.
    const auto tie = [this](QSpinBox* edit, QSlider* track) {
        // Captures the pointer by value, since the connection outlives this call. Slider 10 sets
        // factor 9, and factor 9 sets slider 10, so both lambdas must use the same distance of
        // one.
        connect(track, &QSlider::valueChanged, this, [edit](int p) {
            const QSignalBlocker quiet(edit);
            edit->setValue(p - 1);
        });
        connect(edit, &QSpinBox::valueChanged, this, [track](int v) {
            const QSignalBlocker quiet(track);
            track->setValue(v + 1);
        });
    };
    tie(EditWidth, TrackWidth);
    tie(EditHeight, TrackHeight);
    connect(OKbtn, &QPushButton::clicked, this, [this] {
        // Commits half-typed text before the dialog closes and the caller reads the factors.
        EditWidth->interpretText();
        EditHeight->interpretText();
        OkPressed = true;
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow("Horizonatal (width) factor:", EditWidth);
    fields->addRow(TrackWidth);
    fields->addRow("Vertical (height) factor:", EditHeight);
    fields->addRow(TrackHeight);
    fields->addRow(CapNote);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKbtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
}

int TTileForm::exec()
{
    // Cleared on each run, because a reused dialog would otherwise still report an earlier OK
    // after Cancel or Escape.
    OkPressed = false;
    return QDialog::exec();
}
