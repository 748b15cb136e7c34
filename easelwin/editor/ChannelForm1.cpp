/*
 * Builds the dialog for transparency, channels, colours, pixel variation and mutation, and copies
 * its settings into the painter state. Values travel by two routes. Colours go through references
 * straight into the caller's records as soon as one is picked or Default is pressed, while sliders
 * and check boxes hold their values until ReadChannelSettings scales them into the state. The
 * swatch buttons store no colour of their own and are painted from the records. The constructor
 * has to create the widgets before it connects signals and paints the swatches, because the
 * handlers dereference them.
 */
#include "ChannelForm1.h"

#include "RestrictForm1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The range 0 to 100 is what ReadChannelSettings relies on when it multiplies by 0.01. The start
// value 0 matches the "0" given to the value labels, so they agree before any signal arrives.
QSlider* Slider(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, 100);
    s->setValue(0);
    return s;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* Explanation(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

TChannelForm::TChannelForm(ChannelRecords records, QWidget* parent) : QDialog(parent), records_(records)
{
    setObjectName("ChannelForm");
    setWindowTitle("Transparency & channels of interest");
    setModal(true);
    // The chooser is a replaceable function, so the picking code does not depend on a particular
    // colour dialog. This default captures the form as the chooser's parent.
    ChooseColour = [this](uint32_t initial) { return AskColour(this, initial); };

    auto* column = new QVBoxLayout(this);
    // The widgets get the dialog as parent and the row layout is handed to the column, so Qt
    // deletes them all with the dialog. The stretch factor 1 gives spare width to the slider, and
    // the label's minimum width leaves room for the digits.
    auto sliderRow = [&](const char* caption, QSlider* s, QLabel* l) {
        auto* row = new QHBoxLayout;
        auto* c = new QLabel(caption, this);
        c->setMinimumWidth(90);
        row->addWidget(c);
        row->addWidget(s, 1);
        l->setMinimumWidth(30);
        row->addWidget(l);
        column->addLayout(row);
    };

    column->addWidget(Explanation(this, "Adjust transparency of original vs. edited image when applying action on "
                                        "complete image. For  brush strokes, use brush capacity.  "));
    TrackTrans = Slider(this, "TrackTrans");
    LabTrans = Label(this, "LabTrans", "0");
    sliderRow("Transparency", TrackTrans, LabTrans);

    column->addWidget(Explanation(this, "Select channels of interest for selected action:"));
    CRed = new QCheckBox("Red channel", this);
    CRed->setObjectName("CRed");
    CGreen = new QCheckBox("Green channel", this);
    CGreen->setObjectName("CGreen");
    CBlue = new QCheckBox("Blue channel", this);
    CBlue->setObjectName("CBlue");
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* b : {CRed, CGreen, CBlue}) {
        b->setChecked(true);
        boxes->addWidget(b);
    }
    column->addLayout(boxes);

    column->addWidget(new QLabel("Multiplication scaling color             Bottom color limit                 "
                                 "Upper color limit",
                                 this));
    auto swatch = [this](const char* name) {
        auto* s = new QPushButton(this);
        s->setObjectName(name);
        s->setFixedSize(60, 22);
        return s;
    };
    ColorDiv = swatch("ColorDiv");
    ColorLow = swatch("ColorLow");
    ColorHigh = swatch("ColorHigh");
    auto* swatches = new QHBoxLayout;
    for (QPushButton* s : {ColorDiv, ColorLow, ColorHigh}) {
        swatches->addWidget(s);
        swatches->addStretch(1);
    }
    column->addLayout(swatches);
    connect(ColorDiv, &QPushButton::clicked, this, &TChannelForm::ColorDivMouseDown);
    connect(ColorLow, &QPushButton::clicked, this, &TChannelForm::ColorLowMouseDown);
    connect(ColorHigh, &QPushButton::clicked, this, &TChannelForm::ColorHighMouseDown);

    column->addWidget(Explanation(this, "Adjust amount of pixel color variation to apply after action:"));
    TrackPixelVary = Slider(this, "TrackPixelVary");
    LabPixelVary = Label(this, "LabPixelVary", "0");
    sliderRow("PixelVary", TrackPixelVary, LabPixelVary);

    column->addWidget(Explanation(this, "Adjust pixel mutation probability to apply after action:"));
    TrackMutate = Slider(this, "TrackMutate");
    LabMutate = Label(this, "LabMutate", "0");
    sliderRow("Mutation", TrackMutate, LabMutate);

    // One handler serves all three sliders. They are connected here, after the last label exists,
    // because the handler writes to all three labels whichever slider moved.
    for (QSlider* s : {TrackTrans, TrackPixelVary, TrackMutate})
        connect(s, &QSlider::valueChanged, this, &TChannelForm::TrackTransChange);

    Chann_OK = new QPushButton("OK", this);
    Chann_OK->setObjectName("Chann_OK");
    Chann_OK->setDefault(true);
    Chann_def = new QPushButton("Default", this);
    Chann_def->setObjectName("Chann_def");
    connect(Chann_OK, &QPushButton::clicked, this, &TChannelForm::Chann_OKClick);
    connect(Chann_def, &QPushButton::clicked, this, &TChannelForm::Chann_defClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Chann_OK);
    buttons->addWidget(Chann_def);
    column->addLayout(buttons);

    ShowColours();
}

void TChannelForm::TrackTransChange()
{
    LabTrans->setText(QString::number(TrackTrans->value()));
    LabPixelVary->setText(QString::number(TrackPixelVary->value()));
    LabMutate->setText(QString::number(TrackMutate->value()));
}

// Pixel variation is the one value stored at this point. The other sliders and the check boxes
// reach the state through ReadChannelSettings, which also reads this same slider again.
void TChannelForm::Chann_OKClick()
{
    records_.Channels.PixelVary = TrackPixelVary->value();
    accept();
}

// The colour records are reset at once, without waiting for OK, so closing the dialog afterwards
// does not bring the old colours back. The slider labels follow through valueChanged.
void TChannelForm::Chann_defClick()
{
    TrackTrans->setValue(0);
    TrackPixelVary->setValue(0);
    TrackMutate->setValue(0);
    records_.DivColor = MakeColourRecord(0xFFFFFF);
    records_.LowColor = MakeColourRecord(0);
    records_.HighColor = MakeColourRecord(0xFFFFFF);
    ShowColours();
    CRed->setChecked(true);
    CGreen->setChecked(true);
    CBlue->setChecked(true);
}

// Has to be called after the colour records change outside PickColour, since the buttons do not
// watch the records.
void TChannelForm::ShowColours()
{
    PaintSwatch(ColorDiv, records_.DivColor.Color);
    PaintSwatch(ColorLow, records_.LowColor.Color);
    PaintSwatch(ColorHigh, records_.HighColor.Color);
}

// An unset chooser or a cancelled choice leaves record and swatch as they were. Because spec is a
// reference into the caller's records, a picked colour takes effect immediately. The mask drops
// the top byte, so 0xFF123456 is stored as 0x123456.
void TChannelForm::PickColour(QPushButton* swatch, ColorSpec& spec)
{
    if (!ChooseColour)
        return;
    const std::optional<uint32_t> c = ChooseColour(spec.Color);
    if (!c)
        return;
    spec = MakeColourRecord(*c & 0xFFFFFF);
    PaintSwatch(swatch, spec.Color);
}

void TChannelForm::ColorDivMouseDown()
{
    PickColour(ColorDiv, records_.DivColor);
}

void TChannelForm::ColorLowMouseDown()
{
    PickColour(ColorLow, records_.LowColor);
}

void TChannelForm::ColorHighMouseDown()
{
    PickColour(ColorHigh, records_.HighColor);
}

// Overwrites the channel and restriction settings in the state with what the two dialogs hold now.
// The restriction values come from fields of that form, not from its controls.
void ReadChannelSettings(PainterState& state, const TChannelForm& channels, const TRestrictForm& restrict)
{
    ChannelSpec& c = state.Channels;
    // The percentage becomes a share of Capacity, with the fraction cut off: 0 gives 0 and 100
    // gives the full Capacity.
    c.Transparency = int32_t(channels.TrackTrans->value() * 0.01 * PainterState::Capacity);
    c.ChannelB = channels.CBlue->isChecked();
    c.ChannelG = channels.CGreen->isChecked();
    c.ChannelR = channels.CRed->isChecked();
    c.PixelVary = channels.TrackPixelVary->value();
    // Scales 0..100 to whole steps 0..8, cutting off the fraction. A slider at 50 gives 4, 13
    // gives 1 (from 1.04), and 12 or less gives 0, which means the lowest positions act like zero.
    c.Mutation = int32_t(channels.TrackMutate->value() * 0.01 * 8);
    state.Restrict.RestrictIndex = restrict.RestIndex;
    state.Restrict.RestrictEpsilon = restrict.RestEpsilon;
}
