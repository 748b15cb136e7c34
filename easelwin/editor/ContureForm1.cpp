/*
 * Lets the user make a contour, see it in a small preview and set how it clips. Create passes the
 * style and the grey level to the contour engine, which leaves its result in the form's display
 * bitmap, and the preview is drawn from there. OK passes the clipping choice and tolerance to the
 * engine. Whichever way the dialog closes, done puts the picture back on the display and updates
 * the status panel. Whether a contour exists is read from the form's ContourReady, not tracked
 * here.
 */
#include "ContureForm1.h"

#include "SDIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Entry i belongs to the radio button that takes its caption from kContourStyleNames[i], so both
// tables must keep the same order. That position plus one is also the style number passed to the
// engine.
constexpr const char* kStyleObjects[7] = {"Conture_SH", "Conture_SV", "Conture_GL", "Conture_BH",
                                          "Conture_ML", "Conture_GD", "Conture_77"};
constexpr int kPreviewSide = 150;

// Copies the bitmap into a separate Qt image. Source pixels are three bytes in the order blue,
// green, red, so the bytes 10, 20, 30 become qRgb(30, 20, 10). Each row is fetched anew through
// ViewRow, which keeps any row padding out of the pixel stepping.
QImage PictureImage(const dib::Dib& d)
{
    QImage image(d.Width(), d.Height(), QImage::Format_RGB32);
    for (int y = 0; y < d.Height(); ++y) {
        const uint8_t* src = d.ViewRow(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < d.Width(); ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

QSlider* PercentSlider(QWidget* parent, const char* name, int value)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, 100);
    s->setValue(value);
    return s;
}

} // namespace

TContureForm::TContureForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), Contour(form), form_(form)
{
    setObjectName("ContureForm");
    setWindowTitle("Contour Setup ...");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    auto* styleBox = new QGroupBox("Contour style", this);
    auto* styles = new QVBoxLayout(styleBox);
    for (int i = 0; i < 7; ++i) {
        Styles[i] = new QRadioButton(kContourStyleNames[i], styleBox);
        Styles[i]->setObjectName(kStyleObjects[i]);
        styles->addWidget(Styles[i]);
    }
    // Radio buttons in one parent exclude each other, so checking one here means Style starts at 1
    // and not at 0.
    Styles[0]->setChecked(true);
    top->addWidget(styleBox);

    ContureBox2 = new QGroupBox("Contour empty", this);
    ContureBox2->setObjectName("ContureBox2");
    auto* previewLayout = new QVBoxLayout(ContureBox2);
    PaintConture = new QLabel(ContureBox2);
    PaintConture->setObjectName("PaintConture");
    PaintConture->setFixedSize(kPreviewSide, kPreviewSide);
    PaintConture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewLayout->addWidget(PaintConture);
    top->addWidget(ContureBox2);

    auto* sliders = new QGridLayout;
    column->addLayout(sliders);
    // The start values 33 and 20 are repeated in the label texts, because the signals are
    // connected later, and in the two reset buttons' handlers. Change them together.
    TrackGray = PercentSlider(this, "TrackGray", 33);
    LabGray = new QLabel("33%", this);
    LabGray->setObjectName("LabGray");
    TrackTol = PercentSlider(this, "TrackTol", 20);
    LabTol = new QLabel("20%", this);
    LabTol->setObjectName("LabTol");
    SpeedButton1 = new QPushButton("Grayscale", this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton2 = new QPushButton("Tolerance", this);
    SpeedButton2->setObjectName("SpeedButton2");
    sliders->addWidget(SpeedButton1, 0, 0);
    sliders->addWidget(TrackGray, 0, 1);
    sliders->addWidget(LabGray, 0, 2);
    sliders->addWidget(SpeedButton2, 1, 0);
    sliders->addWidget(TrackTol, 1, 1);
    sliders->addWidget(LabTol, 1, 2);

    ContureClip = new QCheckBox("Use as clipping contour", this);
    ContureClip->setObjectName("ContureClip");
    ContureClip->setChecked(true);
    column->addWidget(ContureClip);
    auto* note = new QLabel("NOTE: When loading, reloading or creating new image, contour is empty.\r\n\r\n"
                            "To make a new contour, press CREATE button",
                            this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    Conture_CR = new QPushButton("Create", this);
    Conture_CR->setObjectName("Conture_CR");
    Conture_OK = new QPushButton("OK", this);
    Conture_OK->setObjectName("Conture_OK");
    Conture_CLR = new QPushButton("Clear", this);
    Conture_CLR->setObjectName("Conture_CLR");
    buttons->addWidget(Conture_CR);
    buttons->addWidget(Conture_OK);
    buttons->addWidget(Conture_CLR);
    column->addLayout(buttons);
    ShowEmptyPreview();

    connect(TrackGray, &QSlider::valueChanged, this, [this](int v) { LabGray->setText(QString::number(v) + "%"); });
    connect(TrackTol, &QSlider::valueChanged, this, [this](int v) { LabTol->setText(QString::number(v) + "%"); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TContureForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TContureForm::SpeedButton2Click);
    connect(Conture_CR, &QPushButton::clicked, this, &TContureForm::Conture_CRClick);
    connect(Conture_OK, &QPushButton::clicked, this, &TContureForm::Conture_OKClick);
    connect(Conture_CLR, &QPushButton::clicked, this, &TContureForm::Conture_CLRClick);

    // Gives the main form access to the engine owned by this dialog. The callback captures the
    // dialog, so it is valid for as long as the dialog lives.
    form.OnApplyThroughContour = [this] { Contour.ApplyThroughContour(true); };
}

// Adds i + 1 for each checked button. As at most one is checked, the sum is its number: the third
// button gives 3, and no checked button would give 0.
int TContureForm::Style() const
{
    int style = 0;
    for (int i = 0; i < 7; ++i)
        style += (i + 1) * int(Styles[i]->isChecked());
    return style;
}

void TContureForm::Conture_CRClick()
{
    if (!form_.HasDocument())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Turns the percentage into a fraction that stays just below 1: 100 gives 0.99999999 and 33
    // gives about 0.33.
    Contour.DetectContour(Style(), TrackGray->value() * 0.99999999 * 0.01);
    // Has to follow the detection, since it copies whatever the display bitmap holds at that
    // moment.
    ShowPreview();
    form_.RefreshView();
    ContureBox2->setTitle("Current contour");
    QApplication::restoreOverrideCursor();
}

// The clipping choice and tolerance reach the engine here, before accept. Accept ends in done,
// which then refreshes the status panel.
void TContureForm::Conture_OKClick()
{
    Contour.SetClipping(ContureClip->isChecked(), TrackTol->value());
    accept();
}

// Forgets the contour but leaves the dialog open and the sliders as they are, so another one can
// be created straight away.
void TContureForm::Conture_CLRClick()
{
    if (!form_.HasDocument())
        return;
    Contour.ResetContour();
    ShowEmptyPreview();
}

void TContureForm::SpeedButton1Click()
{
    // Moving the slider emits valueChanged, which updates the percentage label, so the label needs
    // no separate call.
    TrackGray->setValue(33);
}

void TContureForm::SpeedButton2Click()
{
    TrackTol->setValue(20);
}

// Without a ready contour the panel says OFF whatever the check box shows. The box merely chooses
// between CLIP and ON once a contour exists.
void TContureForm::ShowContourState()
{
    const char* text = "Contour: OFF";
    if (form_.ContourReady)
        text = ContureClip->isChecked() ? "Contour: CLIP" : "Contour: ON";
    form_.SetPanelText(3, text);
}

void TContureForm::ShowEmptyPreview()
{
    QPixmap blank(kPreviewSide, kPreviewSide);
    blank.fill(palette().color(QPalette::Button));
    PaintConture->setPixmap(blank);
    ContureBox2->setTitle("Contour empty");
}

// Fits the picture into the preview square with its proportions kept and draws it at the top left.
// Empty bitmaps are turned away first, as the scaling divides by the longer side.
void TContureForm::ShowPreview()
{
    const dib::Dib* shown = form_.DisplayBitmap;
    if (!shown || shown->Width() <= 0 || shown->Height() <= 0)
        return;
    const int w = shown->Width(), h = shown->Height();
    // The longer side becomes 150 and the other shrinks in proportion: 300 x 200 gives 150 x 100.
    // A very thin picture can round down to 0, as 2000 x 5 does, so the drawing call raises each
    // side to at least 1.
    const int pw = w >= h ? kPreviewSide : int(kPreviewSide * double(w) / h);
    const int ph = w >= h ? int(kPreviewSide * double(h) / w) : kPreviewSide;
    QPixmap preview(kPreviewSide, kPreviewSide);
    preview.fill(palette().color(QPalette::Button));
    QPainter painter(&preview);
    painter.drawImage(QRect(0, 0, std::max(pw, 1), std::max(ph, 1)), PictureImage(*shown));
    // The painter must let go of the pixmap before the label takes it.
    painter.end();
    PaintConture->setPixmap(preview);
}

void TContureForm::showEvent(QShowEvent* e)
{
    // A load, a new picture or Edit / Clear forgets the contour meanwhile.
    if (!form_.ContourReady)
        ShowEmptyPreview();
    QDialog::showEvent(e);
}

// OK, Escape and the window's close button all pass through here, so the display is restored on
// each of them.
void TContureForm::done(int r)
{
    // The display shows the grey edge image that "Create" left there.
    if (form_.HasDocument()) {
        form_.RestoreImage();
        form_.RefreshView();
        ShowContourState();
    }
    // Comes last because the base class hides the dialog and reports the result; by then the
    // picture and panel are up to date.
    QDialog::done(r);
}
