/*
 * Turns a typed line into an 8-bit mask and leaves it with the form as pending text. The dialog
 * reads and changes the font through the form, so the choice isn't held here. On OK,
 * RenderTextMask draws the text, shrinks it if super-sampled and rotates it if asked; the result
 * is then copied into the form's bitmap, its sizes are recorded and the preview is shown.
 * TextPending tells the form whether a usable mask exists, and the failure paths and the Cancel
 * button clear it.
 */
#include "TextForm1.h"

#include "Dib.h"
#include "Ipl.h"
#include "SDIMain.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

QFont FontOf(const FontSpec& spec)
{
    QFont f(QString::fromStdString(spec.Name));
    // Qt accepts point sizes above 0 only, so a missing or negative size becomes 8.
    f.setPointSize(spec.Size > 0 ? spec.Size : 8);
    f.setBold(spec.Bold);
    f.setItalic(spec.Italic);
    f.setUnderline(spec.Underline);
    f.setStrikeOut(spec.StrikeOut);
    return f;
}

FontSpec SpecOf(const QFont& font)
{
    FontSpec s;
    s.Name = font.family().toStdString();
    // A font sized in pixels reports a point size of -1 and is stored as 8.
    s.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    s.Bold = font.bold();
    s.Italic = font.italic();
    s.Underline = font.underline();
    s.StrikeOut = font.strikeOut();
    return s;
}

QString FontDescription(const FontSpec& spec)
{
    // Later tests overwrite earlier ones for weight and slant, while underline and strikeout are
    // appended. Bold and underlined at size 12 reads "bold underlined  - 12", with two blanks
    // because each style word brings its own.
    QString style = "regular ";
    if (spec.Bold)
        style = "bold ";
    if (spec.Italic)
        style = "italic ";
    if (spec.Bold && spec.Italic)
        style = "bold italic ";
    if (spec.Underline)
        style += "underlined ";
    if (spec.StrikeOut)
        style += "strikeout ";
    return "Font:  " + QString::fromStdString(spec.Name) + " - " + style + " - " + QString::number(spec.Size);
}

namespace {

// s drawn white on black, aliased, into an 8-bit bitmap of its text extent.
bool DrawAliased(const QString& s, QFont font, dib::Dib& out)
{
    // The font is a copy, so switching off smoothing doesn't reach the caller. It is done before
    // measuring, so that the extent belongs to the font actually drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(s), h = metrics.height();
    if (w <= 0 || h <= 0)
        return false;
    QImage image(w, h, QImage::Format_Grayscale8);
    if (image.isNull() || !out.Create(w, h, 8))
        return false;
    // A new QImage has undefined contents, so the black ground must be painted.
    image.fill(0);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(Qt::white);
        // drawText takes the baseline, so the ascent puts the top of the font at row 0.
        p.drawText(0, metrics.ascent(), s);
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(out.ViewRow(y), image.constScanLine(y), size_t(w));
    return true;
}

// The header borrows the bitmap's pixels without copying them, so d must outlive it and keep its
// buffer while the header is in use.
IplImagePtr GrayOver(dib::Dib& d)
{
    IplImagePtr im = TPictureDocument::CreateGrayHeader(d.Width(), d.Height());
    if (im)
        im->imageData = im->imageDataOrigin = d.Bits8();
    return im;
}

} // namespace

bool RenderTextMask(const QString& s, const QFont& font, int superSample, bool rotate, double angle, dib::Dib& out,
                    bool& rotationFailed)
{
    rotationFailed = false;
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(s), h = metrics.height();
    if (w <= 0 || h <= 0)
        return false;
    if (superSample >= 2) {
        QFont big = font;
        // Point size is -1 for a font set in pixels, and then the pixel size is scaled instead.
        if (font.pointSizeF() > 0)
            big.setPointSizeF(font.pointSizeF() * superSample);
        else
            big.setPixelSize(font.pixelSize() * superSample);
        dib::Dib large;
        if (!DrawAliased(s, big, large) || !out.Create(w, h, 8))
            return false;
        IplImagePtr from = GrayOver(large), to = GrayOver(out);
        // The ratio comes from the measured sizes, because font metrics rarely scale exactly:
        // three times a width of 50 may measure 148, and the whole of it must still fit into 50.
        iplResize(from.get(), to.get(), w, large.Width(), h, large.Height(), IPL_INTER_SUPER);
    } else {
        dib::Dib drawn;
        if (!DrawAliased(s, font, drawn))
            return false;
        // The box is the text's extent in the font as chosen.
        if (!out.Create(w, h, 8))
            return false;
        // Without smoothing the font may measure differently from the chosen one, so just the
        // overlap of the two boxes is copied.
        for (int y = 0; y < std::min(h, drawn.Height()); ++y)
            std::memcpy(out.ViewRow(y), drawn.ViewRow(y), size_t(std::min(w, drawn.Width())));
    }
    // The exact comparison works because the dialog's angle is a whole number. A turn of 360 isn't
    // skipped and still yields the square.
    if (!rotate || angle == 0.0)
        return true;
    // Half the diagonal plus a tenth: a 40 by 30 mask has r = 25, then 27.5, and so a square of
    // 55. No angle can push a corner outside it.
    double r = 0.5 * std::sqrt(double(w) * w + double(h) * h);
    r += 0.1 * r;
    const int d = int(2 * r);
    dib::Dib square;
    if (!square.Create(d, d, 8))
        return false;
    double xs = 0, ys = 0;
    // Finds the shift that keeps the text's centre in place during the turn. It must get the same
    // negated angle as iplRotate.
    iplGetRotateShift(0.5 * w, 0.5 * h, -angle, &xs, &ys);
    // Then moves that centre to the middle of the square, by 7.5 and 12.5 for the 40 by 30 mask in
    // a square of 55.
    xs += 0.5 * (d - w);
    ys += 0.5 * (d - h);
    IplImagePtr from = GrayOver(out), to = GrayOver(square);
    // The library's error status persists between calls, so it is cleared first; otherwise an
    // older error would pass for a failed rotation.
    iplSetErrStatus(IPL_StsOk);
    iplRotate(from.get(), to.get(), -angle, xs, ys, IPL_INTER_CUBIC);
    if (iplGetErrStatus() != IPL_StsOk) {
        rotationFailed = true;
        square.FillIndex(0);
    }
    // The caller receives the square's size, not the text's, and has to read it from the bitmap.
    out = std::move(square);
    return true;
}

TTextForm::TTextForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("TextForm");
    setWindowTitle("Edit Text");
    setModal(true);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName("TextEdit");
    TextEdit->setMinimumWidth(260);
    LabFont = new QLabel("Font: ", this);
    LabFont->setObjectName("LabFont");
    TextFont = new QPushButton("Change font", this);
    TextFont->setObjectName("TextFont");
    PPNop = new QRadioButton("normal aliased text", this);
    PPNop->setObjectName("PPNop");
    PPNop->setChecked(true);
    PPsuper = new QRadioButton("super sampling antialias : ", this);
    PPsuper->setObjectName("PPsuper");
    PPsuperEdit = new QSpinBox(this);
    PPsuperEdit->setObjectName("PPsuperEdit");
    // The lower end matches the smallest factor that RenderTextMask treats as super-sampling.
    PPsuperEdit->setRange(2, 5);
    PPsuperEdit->setValue(2);
    PPRotoChk = new QCheckBox("Rotate", this);
    PPRotoChk->setObjectName("PPRotoChk");
    PPRoto_track = new QSlider(Qt::Horizontal, this);
    PPRoto_track->setObjectName("PPRoto_track");
    PPRoto_track->setRange(-360, 360);
    PPRotoEdit = new QSpinBox(this);
    PPRotoEdit->setObjectName("PPRotoEdit");
    PPRotoEdit->setRange(-360, 360);
    TextOK = new QPushButton("OK", this);
    TextOK->setObjectName("TextOK");
    TextOK->setDefault(true);
    TextNOK = new QPushButton("Cancel", this);
    TextNOK->setObjectName("TextNOK");

    connect(PPRoto_track, &QSlider::valueChanged, this, [this](int v) {
        const QSignalBlocker quietT(PPRoto_track), quietE(PPRotoEdit);
        PPRotoEdit->setValue(v);
    });
    connect(PPRotoEdit, &QSpinBox::valueChanged, this, [this](int v) {
        const QSignalBlocker quietT(PPRoto_track), quietE(PPRotoEdit);
        PPRoto_track->setValue(v);
    });
    connect(TextFont, &QPushButton::clicked, this, &TTextForm::TextFontClick);
    connect(TextOK, &QPushButton::clicked, this, &TTextForm::TextOKClick);
    connect(TextNOK, &QPushButton::clicked, this, &TTextForm::TextNOKClick);

    auto* all = new QVBoxLayout(this);
    all->addWidget(TextEdit);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(LabFont, 1);
    fontRow->addWidget(TextFont);
    all->addLayout(fontRow);
    all->addWidget(PPNop);
    auto* superRow = new QHBoxLayout;
    superRow->addWidget(PPsuper);
    superRow->addWidget(PPsuperEdit);
    superRow->addStretch(1);
    all->addLayout(superRow);
    auto* rotoRow = new QHBoxLayout;
    rotoRow->addWidget(PPRotoChk);
    rotoRow->addWidget(PPRoto_track, 1);
    rotoRow->addWidget(PPRotoEdit);
    all->addLayout(rotoRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(TextOK);
    buttons->addWidget(TextNOK);
    all->addLayout(buttons);
}

int TTextForm::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TTextForm::FormActivate()
{
    TextEdit->setFocus();
    ShowFontDescription();
}

void TTextForm::ShowFontDescription()
{
    // form_.TextFont is the font record; the dialog's own TextFont is the button.
    LabFont->setText(FontDescription(form_.TextFont));
}

void TTextForm::TextFontClick()
{
    // The choice goes straight into the form, and cancelling this dialog doesn't undo it.
    form_.ChooseFont();
    ShowFontDescription();
}

void TTextForm::TextNOKClick()
{
    form_.TextPending = false;
    reject();
}

void TTextForm::TextOKClick()
{
    PPsuperEdit->interpretText();
    PPRotoEdit->interpretText();
    // The blanks leave a margin around the glyphs. An empty line becomes two blanks, which
    // normally still have a width and so give a black mask.
    const QString s = " " + TextEdit->text().trimmed() + " ";
    const double angle = PPRotoEdit->value();
    dib::Dib mask;
    bool rotationFailed = false;
    // 0 selects aliased drawing.
    const int k = PPsuper->isChecked() ? PPsuperEdit->value() : 0;
    if (!form_.HasDocument() ||
        !RenderTextMask(s, FontOf(form_.TextFont), k, PPRotoChk->isChecked(), angle, mask, rotationFailed)) {
        form_.TextPending = false;
        accept();
        return;
    }
    // A refused rotation isn't fatal: the blank square goes on as the pending mask and the panel
    // reports it.
    if (rotationFailed)
        form_.SetPanelText(0, "Rotation error ...");
    form_.CreateTextBitmap(mask.Width(), mask.Height());
    if (!form_.TextBitmap) {
        form_.TextPending = false;
        accept();
        return;
    }
    for (int y = 0; y < mask.Height(); ++y)
        std::memcpy(form_.TextBitmap->Row(y), mask.Row(y), size_t(mask.Width()));
    form_.TextString = s.toStdString();
    form_.TextBoxWidth = mask.Width();
    form_.TextBoxHeight = mask.Height();
    // Whole-pixel halves, rounded down: a width of 55 gives 27.
    form_.TextHalfWidth = mask.Width() / 2;
    form_.TextHalfHeight = mask.Height() / 2;
    form_.TextPending = true;
    form_.ShowTextPreview(ClickX, ClickY);
    accept();
}
