/*
 * Lets the user limit an action to certain pixels by a numbered rule, a tolerance and, for the
 * last rule, a low and a high colour. The widgets hold a working choice: ShowSelection fills them
 * from RestIndex and RestEpsilon whenever the dialog is shown, and OK writes them back, so Cancel
 * leaves both as they were. The range colours work differently, as a picked colour is stored at
 * once and Cancel does not undo it. Colours travel as integers with red in the lowest byte.
 */
#include "RestrictForm1.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The position in this array is the rule number: it becomes the button's Tag and, on OK,
// RestIndex. Reordering the captions would change what a stored number means.
const char* const kRuleCaptions[TRestrictForm::kRuleCount] = {
    "  0. No restrictions, apply action to all pixels.",
    "  1. Apply action to all pixels where: MAX(R,G,B) > Epsilon",
    "  2. Apply action to all pixels where: MIN(R,G,B) < Epsilon",
    "  3. Pixel restriction: RGB = FOREGROUND Color (+/- Epsilon)",
    "  4. Pixel restriction: R = G = B (+/- Epsilon)",
    "  5. Red ch. maximum: R = MAX(R,G,B) + Epsilon ",
    "  6. Red ch. medium: R = MID(R,G,B) + Epsilon",
    "  7. Red ch. minimum: R = MIN(R,G,B) - Epsilon",
    "  8. Green ch. maximum: G = MAX(R,G,B) + Epsilon ",
    "  9. Green ch. medium: G = MID(R,G,B) + Epsilon",
    "10. Green ch. minimum: G = MIN(R,G,B) - Epsilon",
    "11. Blue ch. maximum: B = MAX(R,G,B) + Epsilon ",
    "12. Blue ch. medium: B = MID(R,G,B) + Epsilon",
    "13. Blue ch. minimum: B = MIN(R,G,B) - Epsilon",
    "14. Apply action on randomly chosen pixels.",
    "15. Pixel restriction: RGB = BACKGROUND Color (+/- Epsilon)",
    "16. Color range restriction:",
};

// Controls of the rule panel that are not rule buttons carry this tag or more.
constexpr int kNotARule = 100;

// An object without the property reads as 0, the same as rule 0, so callers check that it is a
// radio button as well.
int TagOf(const QObject* o)
{
    return o->property("Tag").toInt();
}

} // namespace

// Red is the low byte, so 0x0000FF paints as #ff0000. The style selects the button by object name,
// which therefore has to be set before this call.
void PaintSwatch(QPushButton* swatch, uint32_t colour)
{
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    swatch->setStyleSheet(QString("QPushButton#%1 { background-color: %2; border: 1px solid #404040; }")
                              .arg(swatch->objectName(), c.name()));
}

// Returns nothing when the user cancels. Otherwise the bytes are packed in the order they came:
// red 16, green 32 and blue 48 give 0x302010.
std::optional<uint32_t> AskColour(QWidget* parent, uint32_t initial)
{
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    const QColor c = QColorDialog::getColor(start, parent, QString(), QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return std::nullopt;
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

TRestrictForm::TRestrictForm(RangeColours colours, QWidget* parent) : QDialog(parent), colours_(colours)
{
    setObjectName("RestrictForm");
    setWindowTitle("Color restrictions ...");
    setModal(true);
    // PickRangeColour asks through this member and not AskColour itself, so whatever is stored
    // here decides how a colour is chosen.
    ChooseColour = [this](uint32_t initial) { return AskColour(this, initial); };

    RestrictPan1 = new QWidget(this);
    RestrictPan1->setObjectName("RestrictPan1");
    auto* rules = new QGridLayout(RestrictPan1);
    rules->setContentsMargins(4, 4, 4, 4);
    rules->setVerticalSpacing(1);
    for (int i = 0; i < kRuleCount; ++i) {
        auto* b = new QRadioButton(kRuleCaptions[i], RestrictPan1);
        b->setObjectName(QString("Rest%1").arg(i));
        b->setProperty("Tag", i);
        rules->addWidget(b, i, 0, 1, 3);
        Rest[size_t(i)] = b;
    }
    auto swatch = [this](const char* name, uint32_t colour, const QString& hint) {
        auto* s = new QPushButton(RestrictPan1);
        s->setObjectName(name);
        s->setProperty("Tag", kNotARule);
        s->setFixedSize(40, 20);
        s->setToolTip(hint);
        PaintSwatch(s, colour);
        return s;
    };
    ColorLow = swatch("ColorLow", 0, "Lower limit of the colour range");
    ColorHigh = swatch("ColorHigh", 0xFFFFFF, "Upper limit of the colour range");
    // The rule buttons span columns 0 to 2, which leaves 3 and 4 free for the swatches on the row
    // of the last rule, the colour range.
    rules->addWidget(ColorLow, kRuleCount - 1, 3);
    rules->addWidget(ColorHigh, kRuleCount - 1, 4);
    connect(ColorLow, &QPushButton::clicked, this, &TRestrictForm::ColorLowMouseDown);
    connect(ColorHigh, &QPushButton::clicked, this, &TRestrictForm::ColorHighMouseDown);

    auto* epsiCaption = new QLabel("Epsilon", this);
    TrackEpsi = new QSlider(Qt::Horizontal, this);
    TrackEpsi->setObjectName("TrackEpsi");
    TrackEpsi->setRange(0, 128);
    TrackEpsi->setPageStep(12);
    TrackEpsi->setValue(0);
    LabEpsi = new QLabel("0", RestrictPan1);
    LabEpsi->setObjectName("LabEpsi");
    LabEpsi->setProperty("Tag", kNotARule);
    LabEpsi->setMinimumWidth(30);
    connect(TrackEpsi, &QSlider::valueChanged, this, &TRestrictForm::TrackEpsiChange);
    auto* epsiRow = new QHBoxLayout;
    epsiRow->addWidget(epsiCaption);
    epsiRow->addWidget(TrackEpsi, 1);
    epsiRow->addWidget(LabEpsi);

    RestOK = new QPushButton("OK", this);
    RestOK->setObjectName("RestOK");
    RestDef = new QPushButton("Default", this);
    RestDef->setObjectName("RestDef");
    RestNOK = new QPushButton("Cancel", this);
    RestNOK->setObjectName("RestNOK");
    RestOK->setDefault(true);
    connect(RestOK, &QPushButton::clicked, this, &TRestrictForm::RestOKClick);
    connect(RestDef, &QPushButton::clicked, this, &TRestrictForm::RestDefClick);
    connect(RestNOK, &QPushButton::clicked, this, &TRestrictForm::RestNOKClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RestOK);
    buttons->addWidget(RestDef);
    buttons->addWidget(RestNOK);

    auto* column = new QVBoxLayout(this);
    column->addWidget(RestrictPan1);
    column->addLayout(epsiRow);
    column->addLayout(buttons);
    // Comes last because it uses the rule buttons, the slider and the label, which must all exist
    // by now.
    ShowSelection();
}

void TRestrictForm::showEvent(QShowEvent* event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TRestrictForm::FormActivate()
{
    ShowSelection();
}

// Moves the widgets to the stored choice. If RestIndex matches no button, the checked one stays as
// it is.
void TRestrictForm::ShowSelection()
{
    for (QObject* o : RestrictPan1->children()) {
        auto* b = qobject_cast<QRadioButton*>(o);
        if (b && TagOf(b) < kNotARule && TagOf(b) == RestIndex) {
            b->setChecked(true);
            break;
        }
    }
    TrackEpsi->setValue(RestEpsilon);
    // Called directly because the slider sends no signal when its value has not changed, and the
    // label would then not be refreshed.
    TrackEpsiChange();
}

// Finds the checked button among the panel's children and returns its Tag. With none checked the
// answer is 0, which is no restriction.
int TRestrictForm::SelectedRule()
{
    TrackEpsiChange();
    for (QObject* o : RestrictPan1->children()) {
        auto* b = qobject_cast<QRadioButton*>(o);
        if (b && TagOf(b) < kNotARule && b->isChecked())
            return TagOf(b);
    }
    return 0;
}

void TRestrictForm::RestOKClick()
{
    RestIndex = SelectedRule();
    RestEpsilon = TrackEpsi->value();
    // Reads RestIndex, so it has to follow the assignment above.
    ShowRestriction();
    accept();
}

void TRestrictForm::RestNOKClick()
{
    reject();
}

// Resets only the widgets; the stored rule and epsilon change when OK is pressed, and Cancel still
// keeps the old ones.
void TRestrictForm::RestDefClick()
{
    TrackEpsi->setValue(0);
    Rest[0]->setChecked(true);
    TrackEpsiChange();
}

void TRestrictForm::TrackEpsiChange()
{
    LabEpsi->setText(QString::number(TrackEpsi->value()));
}

// The callback is optional; without one the choice is stored but not announced.
void TRestrictForm::ShowRestriction()
{
    if (ShowStatus)
        ShowStatus("Restrict: " + QString::number(RestIndex));
}

// With no chooser, or when the choice is cancelled, the record and the swatch stay untouched.
void TRestrictForm::PickRangeColour(QPushButton* swatch, ColorSpec& spec)
{
    if (!ChooseColour)
        return;
    const std::optional<uint32_t> c = ChooseColour(spec.Color);
    if (!c)
        return;
    // Drops the top byte, leaving 8 bits for each channel. SetColourRecord then works on the new
    // colour and factor, so both are set before it, and the swatch is painted from the record it
    // returns.
    spec.Color = *c & 0xFFFFFF;
    spec.Factor = 1.0f;
    spec = PainterState::SetColourRecord(spec);
    PaintSwatch(swatch, spec.Color);
}

void TRestrictForm::ColorLowMouseDown()
{
    PickRangeColour(ColorLow, colours_.Low);
}

void TRestrictForm::ColorHighMouseDown()
{
    PickRangeColour(ColorHigh, colours_.High);
}
