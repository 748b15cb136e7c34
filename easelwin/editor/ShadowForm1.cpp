/*
 * Collects shadow settings in a modal dialog, shows them in a small live preview and stores them
 * in Settings. Slider and spin box pairs are tied so that either one moves the other, and the spin
 * boxes are what the code reads back. Offset changes run PlacePreview, and colour changes go
 * through SetShadowColour, which keeps the packed value and repaints both swatch and shadow. Edits
 * stay in the widgets until OK copies them to Settings, while Default resets widgets and Settings
 * together and leaves the dialog open.
 */
#include "ShadowForm1.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSlider* Track(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setObjectName(name);
    // The range goes in before the value because a new slider spans 0 to 99: setting 100 first
    // would be clamped to 99.
    t->setRange(lo, hi);
    t->setValue(value);
    return t;
}

QSpinBox* Edit(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(lo, hi);
    e->setValue(value);
    return e;
}

// Red sits in the low byte and blue in the third, so 0x40C0F0 becomes rgb(240,192,64).
void Paint(QFrame* f, uint32_t colour)
{
    f->setStyleSheet(QString("background-color: rgb(%1,%2,%3); border: 1px solid gray;")
                         .arg(colour & 0xFF)
                         .arg((colour >> 8) & 0xFF)
                         .arg((colour >> 16) & 0xFF));
}

// Each side of a slider-and-edit pair sets the other without hearing its echo.
template <class After>
void Tie(QObject* owner, QSlider* track, QSpinBox* edit, After after)
{
    // Both widgets are muted while the partner is set, so one user change runs the handler once
    // instead of bouncing back. The callback comes last, when the two values already agree, so it
    // may read either widget. Both need the same range, or the partner would clamp the value and
    // the pair would drift apart.
    QObject::connect(track, &QSlider::valueChanged, owner, [track, edit, after](int v) {
        const QSignalBlocker quietT(track), quietE(edit);
        edit->setValue(v);
        after();
    });
    QObject::connect(edit, &QSpinBox::valueChanged, owner, [track, edit, after](int v) {
        const QSignalBlocker quietT(track), quietE(edit);
        track->setValue(v);
        after();
    });
}

} // namespace

TShadowForm::TShadowForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ShadowForm");
    setWindowTitle("Shadow settings...");
    setModal(true);

    auto* preview = new QWidget(this);
    preview->setFixedSize(260, 260);
    Shape1 = new QFrame(preview);
    Shape1->setObjectName("Shape1");
    Shape1->resize(50, 50);
    Paint(Shape1, 0x606060);
    Shape2 = new QFrame(preview);
    Shape2->setObjectName("Shape2");
    // At 105 the shape leaves room for the full offset range: the shadow's left edge runs from 5
    // to 205 and its right edge ends at 255, inside the 260 pixel preview.
    Shape2->setGeometry(105, 105, 50, 50);
    Paint(Shape2, 0x40C0F0);
    Shape3 = new QFrame(this);
    Shape3->setObjectName("Shape3");
    Shape3->setFixedSize(40, 22);
    Shape3->setCursor(Qt::PointingHandCursor);
    Shape3->setToolTip("Shadow colour");
    // A plain frame has no clicked signal, so the dialog watches the swatch's mouse presses
    // through eventFilter.
    Shape3->installEventFilter(this);
    // Paints Shape1 and Shape3, so both must exist by now.
    SetShadowColour(0);

    X_track = Track(this, "X_track", -100, 100, 4);
    XEdit = Edit(this, "XEdit", -100, 100, 4);
    Y_track = Track(this, "Y_track", -100, 100, 4);
    YEdit = Edit(this, "YEdit", -100, 100, 4);
    Blur_track = Track(this, "Blur_track", 3, 9, 3);
    BlurEdit = Edit(this, "BlurEdit", 3, 9, 3);
    BlurChk = new QCheckBox("Blur kernel", this);
    BlurChk->setObjectName("BlurChk");
    Qpct_track = Track(this, "Qpct_track", 0, 100, 100);
    QpctEdit = Edit(this, "QpctEdit", 0, 100, 100);
    // The three radio buttons share this group box as parent, which makes them exclude each other.
    auto* type = new QGroupBox("Shadow type", this);
    ShNOP = new QRadioButton("No shadow", type);
    ShNOP->setObjectName("ShNOP");
    ShNOP->setChecked(true);
    ShBDrop = new QRadioButton("Drop shadow with dark border on shape", type);
    ShBDrop->setObjectName("ShBDrop");
    ShDrop = new QRadioButton("Drop shadow", type);
    ShDrop->setObjectName("ShDrop");
    auto* t = new QVBoxLayout(type);
    t->addWidget(ShNOP);
    t->addWidget(ShBDrop);
    t->addWidget(ShDrop);
    OK_btn = new QPushButton("OK", this);
    OK_btn->setObjectName("OK_btn");
    OK_btn->setDefault(true);
    Default_btn = new QPushButton("Default", this);
    Default_btn->setObjectName("Default_btn");

    // Just the two offsets affect the preview; blur and capacity pass an empty callback.
    Tie(this, X_track, XEdit, [this] { PlacePreview(); });
    Tie(this, Y_track, YEdit, [this] { PlacePreview(); });
    Tie(this, Blur_track, BlurEdit, [] {});
    Tie(this, Qpct_track, QpctEdit, [] {});
    connect(OK_btn, &QPushButton::clicked, this, &TShadowForm::OK_bntClick);
    connect(Default_btn, &QPushButton::clicked, this, &TShadowForm::Default_btnClick);

    auto* fields = new QFormLayout;
    auto pair = [](QSlider* track, QSpinBox* edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(track, 1);
        row->addWidget(edit);
        return row;
    };
    fields->addRow("X offset:", pair(X_track, XEdit));
    fields->addRow("Y offset:", pair(Y_track, YEdit));
    fields->addRow(BlurChk, pair(Blur_track, BlurEdit));
    fields->addRow("Shadow capacity", pair(Qpct_track, QpctEdit));
    fields->addRow("Colour:", Shape3);
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(preview);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK_btn);
    buttons->addWidget(Default_btn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(type);
    all->addLayout(buttons);
    PlacePreview();
}

int TShadowForm::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TShadowForm::FormActivate()
{
    PlacePreview();
}

void TShadowForm::PlacePreview()
{
    // The offset is relative to the shape's corner: 4 and 4 put the shadow at 109,109. Positive Y
    // moves it down, as widget coordinates do.
    Shape1->move(Shape2->x() + XEdit->value(), Shape2->y() + YEdit->value());
    // Keeps the shadow beneath the shape where the two overlap.
    Shape1->lower();
}

void TShadowForm::SetShadowColour(uint32_t colour)
{
    // Drops the top byte so that swatch_ holds nothing but the three colour bytes.
    swatch_ = colour & 0xFFFFFF;
    Paint(Shape3, swatch_);
    Paint(Shape1, swatch_);
}

bool TShadowForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Shape3 && e->type() == QEvent::MouseButtonPress) {
        const QColor now(int(swatch_ & 0xFF), int((swatch_ >> 8) & 0xFF), int((swatch_ >> 16) & 0xFF));
        const QColor chosen = QColorDialog::getColor(now, this, QString(), QColorDialog::DontUseNativeDialog);
        // A cancelled colour dialog returns an invalid colour, and the old swatch then stays.
        if (chosen.isValid())
            SetShadowColour(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16);
        // The press counts as handled even after a cancel, so the frame itself doesn't see it.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TShadowForm::OK_bntClick()
{
    // Commits text still being typed, so that value() below returns what the user sees.
    for (QSpinBox* e : {XEdit, YEdit, BlurEdit, QpctEdit})
        e->interpretText();
    // The stored codes don't follow the order of the buttons: 1 is the plain drop shadow, 2 the
    // one with the dark border, 0 none.
    Settings.ShadowType = ShDrop->isChecked() ? 1 : ShBDrop->isChecked() ? 2 : 0;
    Settings.ShadowDX = XEdit->value();
    Settings.ShadowDY = YEdit->value();
    Settings.ShadowBlur = BlurChk->isChecked();
    Settings.ShadowKernel = BlurEdit->value();
    Settings.ShadowColor = swatch_;
    // The same colour split into bytes, blue first: 0x40C0F0 gives 0x40, 0xC0, 0xF0. It must be
    // rewritten whenever ShadowColor is.
    Settings.ShadowBgr[0] = uint8_t(swatch_ >> 16);
    Settings.ShadowBgr[1] = uint8_t(swatch_ >> 8);
    Settings.ShadowBgr[2] = uint8_t(swatch_);
    Settings.ShadowCapacity = QpctEdit->value();
    accept();
}

void TShadowForm::Default_btnClick()
{
    ShNOP->setChecked(true);
    BlurChk->setChecked(false);
    // Setting the spin boxes is enough, since their change signals carry the sliders and the
    // preview along.
    XEdit->setValue(4);
    YEdit->setValue(4);
    BlurEdit->setValue(3);
    QpctEdit->setValue(100);
    SetShadowColour(0);
    // Takes effect at once, without OK; closing the dialog afterwards doesn't bring the earlier
    // settings back.
    Settings = ShadowSettings{};
}
