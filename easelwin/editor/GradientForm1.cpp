/*
 * Edits the main form's gradient table in place, one entry at a time. The slider, the spin box and
 * a press on the bar each select an entry; their handlers load its colour into the shape and the
 * HSV box and move the other selectors with signals blocked, so the three stay in step. A new
 * colour comes from the colour dialog or from a double click in the HSV box, passes through
 * shape_, is stored in the entry the spin box names and is then blended into the neighbours. The
 * bar reads the same table by reference, so a repaint is enough to show an edit.
 */
#include "GradientForm1.h"

#include "Gradientmask.h"
#include "SDIMain.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Table colours carry red in the low byte and blue in the third, so 0x8000 is green 128 with no
// red or blue. The top byte is ignored.
QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of ToQColor; alpha is dropped and the top byte comes out as zero.
uint32_t FromQColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

} // namespace

// Only a reference to the table is kept, so the table must outlive the bar. The fixed height of
// 256 gives each entry exactly one pixel row, which the row arithmetic here and in
// GradientBarMouseDown relies on.
TGradientBar::TGradientBar(const std::array<ColorSpec, 256>& palette, QWidget* parent)
    : QWidget(parent), palette_(palette)
{
    setObjectName("GradientBar");
    setFixedSize(40, 256);
    setCursor(Qt::PointingHandCursor);
}

void TGradientBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Row 0 paints entry 255 and row 255 paints entry 0.
    for (int y = 0; y < 256; ++y)
        p.fillRect(0, y, width(), 1, ToQColor(palette_[size_t(255 - y)].Color));
}

void TGradientBar::mousePressEvent(QMouseEvent* e)
{
    // The signal carries the raw row, counted from the top; the receiver turns it into an entry
    // number.
    const int y = int(e->position().y());
    if (y >= 0 && y < 256)
        emit RowPressed(y);
}

THsvBox::THsvBox(QWidget* parent) : QWidget(parent)
{
    setObjectName("GradientHSV");
    setFixedSize(180, 128);
    setToolTip("Double click to take the colour");
}

void THsvBox::SetColor(uint32_t colour)
{
    // Clearing the top byte keeps Color() in the plain 24-bit form that goes into the table.
    colour_ = colour & 0xFFFFFFu;
    update();
}

void THsvBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QImage box(width(), height(), QImage::Format_RGB32);
    // Hue grows from left to right and stays just below a full turn (179/180 in the last column),
    // while saturation falls from 1 in the top row to 0 in the bottom row.
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            box.setPixel(x, y, QColor::fromHsvF(float(x) / float(width()), 1.0f - float(y) / float(height() - 1), 1.0f).rgb());
    p.drawImage(0, 0, box);
    const QColor c = ToQColor(colour_);
    // Qt reports hue -1 for greys; they are marked at the left edge instead of outside the box.
    const int hue = std::max(c.hsvHue(), 0);
    // Pure green has hue 120 and saturation 255, so its mark sits at x = 120 * 180 / 360 = 60, y =
    // 0. Brightness has no axis here, so a dark green is marked at the same spot.
    const QPoint at(hue * width() / 360, (255 - c.hsvSaturation()) * (height() - 1) / 255);
    p.setPen(Qt::black);
    // A black ring inside a white one stays visible on both light and dark parts of the box.
    p.drawEllipse(at, 4, 4);
    p.setPen(Qt::white);
    p.drawEllipse(at, 5, 5);
}

// Reverses the mapping of paintEvent: x = 90 of 180 gives hue 0.5, which is cyan. The hue is held
// below 1 because a full turn is red again. Value is fixed at 1, so darker colours have to come
// from the colour dialog.
void THsvBox::PickAt(const QPoint& at)
{
    const float h = std::clamp(float(at.x()) / float(width()), 0.0f, 0.9999f);
    const float s = std::clamp(1.0f - float(at.y()) / float(height() - 1), 0.0f, 1.0f);
    SetColor(FromQColor(QColor::fromHsvF(h, s, 1.0f)));
}

void THsvBox::mousePressEvent(QMouseEvent* e)
{
    PickAt(e->position().toPoint());
}

// The colour is picked again at the second click before the signal goes out, because the form
// reads Color() in its handler.
void THsvBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    PickAt(e->position().toPoint());
    emit DoubleClicked();
}

TGradientForm::TGradientForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("GradientForm");
    setWindowTitle("Gradient Settings...");

    GradientBar = new TGradientBar(form_.GradientPalette, this);
    connect(GradientBar, &TGradientBar::RowPressed, this, &TGradientForm::GradientBarMouseDown);

    GradientTrack = new QSlider(Qt::Vertical, this);
    GradientTrack->setObjectName("GradientTrack");
    GradientTrack->setRange(0, 255);
    // The slider and the spin box get their starting values before they are connected; otherwise
    // their handlers would run while widgets they use are still null.
    GradientTrack->setValue(0);
    GradientTrack->setFixedHeight(256 + 12);
    GradientTrack->setToolTip("Falloff percentage");
    connect(GradientTrack, &QSlider::valueChanged, this, &TGradientForm::GradientTrackChange);

    GradientShape = new QFrame(this);
    GradientShape->setObjectName("GradientShape");
    GradientShape->setFrameShape(QFrame::Box);
    GradientShape->setFixedSize(60, 40);
    GradientShape->setAutoFillBackground(true);
    GradientShape->setCursor(Qt::PointingHandCursor);
    GradientShape->setToolTip("Click to choose the colour of the entry");
    // A QFrame has no click signal, so its mouse presses are caught in eventFilter.
    GradientShape->installEventFilter(this);

    GradientHSV = new THsvBox(this);
    connect(GradientHSV, &THsvBox::DoubleClicked, this, &TGradientForm::GradientHSVDblClick);

    GradientIndex = new QSpinBox(this);
    GradientIndex->setObjectName("GradientIndex");
    GradientIndex->setRange(0, 255);
    GradientIndex->setValue(255);
    connect(GradientIndex, &QSpinBox::valueChanged, this, &TGradientForm::GradientIndexChange);

    GradientBtn1 = new QRadioButton("Linear fall", this);
    GradientBtn1->setObjectName("GradientBtn1");
    GradientBtn1->setChecked(true);
    GradientBtn2 = new QRadioButton("Quadratic fall", this);
    GradientBtn2->setObjectName("GradientBtn2");

    Gradient_OK = new QPushButton("OK", this);
    Gradient_OK->setObjectName("Gradient_OK");
    connect(Gradient_OK, &QPushButton::clicked, this, &QDialog::accept);
    GradientDef = new QPushButton("Default", this);
    GradientDef->setObjectName("GradientDef");
    connect(GradientDef, &QPushButton::clicked, this, &TGradientForm::GradientDefClick);

    auto* right = new QVBoxLayout;
    auto* index = new QHBoxLayout;
    index->addWidget(new QLabel("Color index", this));
    index->addWidget(GradientIndex);
    index->addStretch(1);
    right->addLayout(index);
    right->addWidget(GradientShape);
    right->addWidget(GradientHSV);
    right->addWidget(GradientBtn1);
    right->addWidget(GradientBtn2);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(GradientDef);
    buttons->addWidget(Gradient_OK);
    right->addLayout(buttons);
    auto* all = new QHBoxLayout(this);
    all->addWidget(GradientBar, 0, Qt::AlignVCenter);
    all->addWidget(GradientTrack, 0, Qt::AlignVCenter);
    all->addSpacing(8);
    all->addLayout(right);
    SetShape(form_.GradientPalette[255].Color);
}

// shape_ is the value later written to the table; the frame only displays it, through its
// automatically filled background.
void TGradientForm::SetShape(uint32_t colour)
{
    shape_ = colour & 0xFFFFFFu;
    QPalette p = GradientShape->palette();
    p.setColor(QPalette::Window, ToQColor(shape_));
    GradientShape->setPalette(p);
}

// The table is rebuilt first because moving the slider runs GradientTrackChange, which reads entry
// 127 from it. The HSV colour is set last, since that handler loads the box too and would replace
// it.
void TGradientForm::SetDefaultGradient()
{
    ::SetDefaultGradient(form_.GradientPalette);
    GradientTrack->setValue(127);
    GradientHSV->SetColor(0x8000);
}

void TGradientForm::PaintGradientBar()
{
    GradientBar->update();
}

// The fall is read from the radio buttons at the moment of the blend, so switching them affects
// the next edit and not the colours already in the table.
void TGradientForm::InterpolateGradient(int k)
{
    ::InterpolateGradient(form_.GradientPalette, k,
                          GradientBtn1->isChecked() ? GradientFall::Linear : GradientFall::Quadratic);
}

void TGradientForm::GradientDefClick()
{
    SetDefaultGradient();
    PaintGradientBar();
}

// The slider's range of 0 to 255 keeps the index inside the table. Blocking the spin box prevents
// GradientIndexChange from loading the same entry a second time.
void TGradientForm::GradientTrackChange(int p)
{
    const uint32_t c = form_.GradientPalette[size_t(p)].Color;
    SetShape(c);
    {
        const QSignalBlocker quiet(GradientIndex);
        GradientIndex->setValue(p);
    }
    GradientHSV->SetColor(c);
}

void TGradientForm::GradientIndexChange(int k)
{
    const uint32_t c = form_.GradientPalette[size_t(k)].Color;
    SetShape(c);
    {
        const QSignalBlocker quiet(GradientTrack);
        GradientTrack->setValue(k);
    }
    GradientHSV->SetColor(c);
}

// Both selectors are blocked because both are moved here. The row is flipped into an entry, so row
// 0 selects 255 and row 200 selects 55; the clamp covers direct calls with a row outside the bar.
void TGradientForm::GradientBarMouseDown(int y)
{
    const QSignalBlocker quietTrack(GradientTrack);
    const QSignalBlocker quietIndex(GradientIndex);
    const int entry = 255 - std::clamp(y, 0, 255);
    const uint32_t c = form_.GradientPalette[size_t(entry)].Color;
    SetShape(c);
    GradientTrack->setValue(entry);
    GradientIndex->setValue(entry);
    GradientHSV->SetColor(c);
}

bool TGradientForm::ChooseColour(uint32_t& colour)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), this, "Color");
    // A cancelled colour dialog returns an invalid colour, and the caller's value then stays as it
    // was.
    if (!chosen.isValid())
        return false;
    colour = FromQColor(chosen);
    return true;
}

void TGradientForm::GradientShapeMouseDown()
{
    // Works on a copy, so cancelling leaves the shape and the table alone.
    uint32_t c = shape_;
    if (!ChooseColour(c))
        return;
    SetShape(c);
    TakeShapeColour();
}

void TGradientForm::GradientHSVDblClick()
{
    SetShape(GradientHSV->Color());
    TakeShapeColour();
}

// The spin box decides which entry is written. The entry must be stored before the blend, which
// receives only the table and the index and so has to find the new colour there; the repaint comes
// last to show both.
void TGradientForm::TakeShapeColour()
{
    const int k = GradientIndex->value();
    ColorSpec spec;
    spec.Color = shape_;
    form_.GradientPalette[size_t(k)] = PainterState::SetColourRecord(spec);
    InterpolateGradient(k);
    PaintGradientBar();
}

bool TGradientForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == GradientShape && e->type() == QEvent::MouseButtonPress) {
        GradientShapeMouseDown();
        // The press is consumed here; other events go on to the dialog's own filter.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
