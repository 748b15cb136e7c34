/*
 * Asks for a new picture size and an interpolation, previewing the size through the zoom of the
 * form's picture view. exec first loads the current size into the controls; after that the two
 * edits, the aspect ratio and the zoom slider drive one another through their change signals. OK
 * stores the choice in OkPressed and Interpolation, and the resampling is left to the caller.
 * However the dialog ends, done puts the earlier zoom back.
 */
#include "ResizeForm1.h"

#include "ImageView.h"
#include "Imagemover.h"
#include "SDIMain.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QSpinBox* SizeEdit(QWidget* parent, const char* name)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(2, 20000);
    return e;
}

QToolButton* Speed(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

TResizeForm::TResizeForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("ResizeForm");
    setWindowTitle("Resize image...");
    setModal(true);
    EdXord = SizeEdit(this, "EdXord");
    EdYord = SizeEdit(this, "EdYord");
    Ratio = new QCheckBox("Maintain aspect ratio", this);
    Ratio->setObjectName("Ratio");
    Ratio->setChecked(true);
    TrackZoom = new QSlider(Qt::Horizontal, this);
    TrackZoom->setObjectName("TrackZoom");
    TrackZoom->setRange(10, 500);
    TrackZoom->setValue(100);
    LabZoom = new QLabel("100%", this);
    LabZoom->setObjectName("LabZoom");
    LabZoom->setMinimumWidth(40);
    Div2 = Speed(this, "Div2", "2->1");
    Reset = Speed(this, "Reset", "1:1");
    Mult2 = Speed(this, "Mult2", "1->2");
    auto* group = new QGroupBox("Interpolation type", this);
    InterNN = Radio(group, "InterNN", "Nearest neighbour");
    InterLinear = Radio(group, "InterLinear", "Linear interpolation");
    InterCubic = Radio(group, "InterCubic", "Cubic convolution");
    InterSuper = Radio(group, "InterSuper", "Super-sampling");
    InterNN->setChecked(true);
    auto* g = new QVBoxLayout(group);
    for (QRadioButton* r : {InterNN, InterLinear, InterCubic, InterSuper})
        g->addWidget(r);
    CapNote = new QLabel(QString("The new picture may have at most %1 million pixels.")
                             .arg(kMaxResultPixels / (1024 * 1024)),
                         this);
    CapNote->setObjectName("CapNote");
    OKbtn = new QPushButton("OK", this);
    OKbtn->setObjectName("OKbtn");
    OKbtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    // AspectRatio is width divided by height, so at a ratio of 2 a width of 501 gives a height of
    // 250, the fraction being cut off. The blocker keeps the height's own handler from answering
    // and changing the width being typed.
    connect(EdXord, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Ratio->isChecked() || AspectRatio <= 0)
            return;
        const QSignalBlocker quiet(EdYord);
        EdYord->setValue(int(v / AspectRatio));
    });
    connect(EdYord, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Ratio->isChecked())
            return;
        const QSignalBlocker quiet(EdXord);
        EdXord->setValue(int(v * AspectRatio));
    });
    connect(TrackZoom, &QSlider::valueChanged, this, &TResizeForm::TrackZoomChange);
    connect(Reset, &QToolButton::clicked, this, [this] { TrackZoom->setValue(100); });
    // The slider clamps to 10 to 500, so doubling 300 gives 500 and halving 15 gives 10.
    connect(Mult2, &QToolButton::clicked, this, [this] { TrackZoom->setValue(TrackZoom->value() * 2); });
    connect(Div2, &QToolButton::clicked, this, [this] { TrackZoom->setValue(TrackZoom->value() / 2); });
    connect(OKbtn, &QPushButton::clicked, this, &TResizeForm::OKbtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow("Width:", EdXord);
    fields->addRow("Height:", EdYord);
    fields->addRow(Ratio);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(TrackZoom, 1);
    zoom->addWidget(LabZoom);
    fields->addRow("Zoom:", zoom);
    auto* speeds = new QHBoxLayout;
    speeds->addWidget(Div2);
    speeds->addWidget(Reset);
    speeds->addWidget(Mult2);
    speeds->addStretch(1);
    fields->addRow(speeds);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKbtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addWidget(group);
    all->addWidget(CapNote);
    all->addLayout(buttons);
}

// Loads the controls at each opening, so the dialog starts from the picture's current size and not
// from the last entries.
int TResizeForm::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TResizeForm::FormActivate()
{
    // Must be read before SetZoom(100) below, or done would have no earlier zoom to restore.
    SavedZoom = int(form_.Paint1->Zoom());
    {
        // With signals on, these presets would run the handlers against the ratio of the previous
        // opening. The blocked slider does not update the label either, so its text is set by
        // hand.
        const QSignalBlocker quietX(EdXord), quietY(EdYord), quietZoom(TrackZoom);
        EdXord->setValue(form_.ImageWidth);
        EdYord->setValue(form_.ImageHeight);
        TrackZoom->setValue(100);
        LabZoom->setText("100%");
    }
    form_.Paint1->SetZoom(100);
    // Without a picture the height is 0 and the ratio falls back to 1.
    AspectRatio = form_.ImageHeight > 0 ? double(EdXord->value()) / double(EdYord->value()) : 1.0;
    OkPressed = false;
}

// Works from the picture's own size and not from the edits, so rounding does not build up as the
// slider moves. At 50 a 640 by 480 picture gives 320 by 240.
void TResizeForm::TrackZoomChange(int p)
{
    LabZoom->setText(QString::number(p) + "%");
    form_.Paint1->SetZoom(p);
    EdXord->setValue(int(form_.ImageWidth * (p * 0.01)));
    EdYord->setValue(int(form_.ImageHeight * (p * 0.01)));
}

void TResizeForm::OKbtnClick()
{
    // Takes in text still being typed, so that value() below matches what the edits show.
    EdXord->interpretText();
    EdYord->interpretText();
    // An unchanged size closes the dialog with OkPressed still false, which tells the caller there
    // is nothing to resample.
    if (EdXord->value() == form_.ImageWidth && EdYord->value() == form_.ImageHeight) {
        accept();
        return;
    }
    OkPressed = true;
    Interpolation = InterNN->isChecked() ? 0 : InterLinear->isChecked() ? 1 : InterCubic->isChecked() ? 2 : 3;
    // Super-sampling only reduces.
    if (Interpolation == 3 && (EdXord->value() > form_.ImageWidth || EdYord->value() > form_.ImageHeight)) {
        // One growing side is enough: 640 by 480 to 800 by 400 falls back to nearest. The button
        // is moved too, so the dialog shows what was used.
        InterNN->setChecked(true);
        Interpolation = 0;
    }
    accept();
}

// OK, Cancel and closing the window all end here, so this one place restores the zoom.
void TResizeForm::done(int result)
{
    form_.Paint1->SetZoom(SavedZoom);
    QDialog::done(result);
}
