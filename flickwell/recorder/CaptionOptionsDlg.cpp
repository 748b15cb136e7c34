/*
 * Edits a text overlay's style, font, colours and position with a live sample. The dialog works on
 * its own copy, spec_: toggles reach it through Update, fonts through OnFont and colours through
 * OnColor, and each then repaints the sample. The sample draws through DrawTextBox, which takes
 * its font from OverlayFont, so both functions decide how a spec looks.
 */
#include "CaptionOptionsDlg.h"

#include "ColorWnd.h"
#include "HelpWindow.h"
#include "OptionSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

// These three tables give the stored values by button index: styles in the order of their
// captions, columns from left to right, rows from top to bottom.
constexpr int kStyles[3] = {0, 5, 7};
constexpr int kColumns[3] = {0, 16, 32};
constexpr int kRows[3] = {0, 256, 512};

// The sample paints itself from the dialog's spec.
class Sample : public QWidget {
public:
    Sample(const CTextOverlaySpec& spec, QWidget* parent) : QWidget(parent), spec_(spec)
    {
        setMinimumSize(200, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        DrawTextBox(p, rect().adjusted(4, 4, -4, -4), spec_, "abc");
    }

private:
    // A reference, not a copy, so a repaint shows the dialog's latest edits. The spec has to
    // outlive the painting.
    const CTextOverlaySpec& spec_;
};

} // namespace

QFont OverlayFont(const CTextOverlaySpec& spec)
{
    // Height 0 means that no font was chosen, and the other font fields are then ignored.
    if (spec.FontHeight == 0)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont f(QString::fromStdString(spec.FontFace()));
    // The sign is dropped, so -16 and 16 both give 16 pixels; OnFont stores negative heights.
    f.setPixelSize(std::clamp(std::abs(spec.FontHeight), 1, 1000));
    if (spec.FontWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(spec.FontWeight, 1, 1000)));
    f.setItalic(spec.FontItalic != 0);
    f.setUnderline(spec.FontUnderline != 0);
    return f;
}

void DrawTextBox(QPainter& p, const QRect& area, const CTextOverlaySpec& spec, const QString& text)
{
    p.save();
    const QFont font = OverlayFont(spec);
    p.setFont(font);
    // Wrapping needs a transparent box. Without it the text is measured against a width of 100000,
    // so that only its own line breaks count.
    const bool wrap = spec.Transparent && spec.WordWrap;
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    const int shadow = spec.Style == 5 || spec.Style == 7 ? 2 : 0;
    QRect box = p.fontMetrics().boundingRect(QRect(0, 0, wrap ? area.width() : 100000, 100000), flags, text);
    // Makes room for the shadow and a one-pixel border: text of 40 x 16 with a shadow of 2 gets a
    // box of 44 x 20. The border also holds the outline, which reaches one pixel beyond the text.
    box.setSize(box.size() + QSize(shadow + 2, shadow + 2));
    // Values other than those in the tables count as left and top.
    const int col = spec.PosX == 32 ? 2 : spec.PosX == 16 ? 1 : 0;
    const int row = spec.PosY == 512 ? 2 : spec.PosY == 256 ? 1 : 0;
    // The free space is shared out by halves: an area 200 wide and a box 44 wide leave 156, giving
    // offsets of 0, 78 or 156 for columns 0, 1 and 2.
    box.moveLeft(area.left() + (area.width() - box.width()) * col / 2);
    box.moveTop(area.top() + (area.height() - box.height()) * row / 2);
    if (!spec.Transparent)
        p.fillRect(box, FromColorRef(spec.BackgroundColor));
    const QRect at = box.adjusted(1, 1, 0, 0);
    // Painting order matters: shadow first, then the outline, then the text, each covering the one
    // before.
    if (shadow) {
        p.setPen(FromColorRef(spec.ShadowColor));
        p.drawText(at.translated(shadow, shadow), flags, text);
    }
    if (spec.Style == 7) {
        p.setPen(FromColorRef(spec.OutlineColor));
        // Eight copies, each shifted by one pixel around the text, make the outline; the centre is
        // left to the text itself.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    p.drawText(at.translated(dx, dy), flags, text);
    }
    p.setPen(FromColorRef(spec.TextColor));
    p.drawText(at, flags, text);
    p.restore();
}

CCaptionOptionsDlg::CCaptionOptionsDlg(const CTextOverlaySpec& spec, QWidget* parent) : QDialog(parent), spec_(spec)
{
    setWindowTitle("Caption Options");
    auto* styleGroup = new QGroupBox("Style", this);
    auto* sg = new QVBoxLayout(styleGroup);
    const char* const styleTexts[3] = {"Normal", "Drop Shadow", "Outlined Shadow"};
    for (size_t i = 0; i < 3; ++i) {
        // Style and position buttons have different parent boxes, so Qt keeps each set exclusive
        // without touching the other. A stored style outside kStyles leaves all three unchecked,
        // and Update then keeps it.
        styles_[i] = new QRadioButton(styleTexts[i], styleGroup);
        styles_[i]->setChecked(spec_.Style == kStyles[i]);
        sg->addWidget(styles_[i]);
    }
    transparent_ = new QCheckBox("Transparent Background", this);
    transparent_->setChecked(spec_.Transparent != 0);
    wordWrap_ = new QCheckBox("Word Wrap", this);
    wordWrap_->setChecked(spec_.WordWrap != 0);
    wordWrap_->setEnabled(transparent_->isChecked());

    auto* colours = new QGridLayout;
    auto* font = new QPushButton("Font...", this);
    connect(font, &QPushButton::clicked, this, &CCaptionOptionsDlg::OnFont);
    colours->addWidget(font, 0, 0);
    struct ColourButton {
        const char* text;
        int32_t CTextOverlaySpec::*field;
    };
    const ColourButton buttons[] = {{"Text Color...", &CTextOverlaySpec::TextColor},
                                    {"Background Color...", &CTextOverlaySpec::BackgroundColor},
                                    {"Shadow Color...", &CTextOverlaySpec::ShadowColor},
                                    {"Outline Color...", &CTextOverlaySpec::OutlineColor}};
    int row = 1;
    for (const ColourButton& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        auto* swatch = new CColorWnd(this);
        swatch->setFixedSize(24, 18);
        swatch->SetColor(uint32_t(spec_.*b.field));
        // The member pointer is captured by value, because `buttons` is gone once the constructor
        // returns.
        connect(button, &QPushButton::clicked, this, [this, field = b.field, swatch] { OnColor(field, swatch); });
        colours->addWidget(button, row, 0);
        colours->addWidget(swatch, row, 1);
        ++row;
    }

    auto* positionGroup = new QGroupBox("Position", this);
    auto* pg = new QGridLayout(positionGroup);
    for (int i = 0; i < 9; ++i) {
        auto* choice = new QRadioButton(positionGroup);
        // Button i stands for column i % 3 and row i / 3: button 5 is the right column (32) of the
        // middle row (256).
        choice->setChecked(spec_.PosX == kColumns[i % 3] && spec_.PosY == kRows[i / 3]);
        positions_[size_t(i)] = choice;
        pg->addWidget(choice, i / 3, i % 3, Qt::AlignCenter);
    }

    sample_ = new Sample(spec_, this);
    // Connected after the initial states are set and sample_ exists, because Update writes to
    // spec_ and repaints the sample.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{styles_[0], styles_[1], styles_[2], transparent_,
                                                                      wordWrap_})
        connect(b, &QAbstractButton::toggled, this, &CCaptionOptionsDlg::Update);
    for (QRadioButton* b : positions_)
        connect(b, &QRadioButton::toggled, this, &CCaptionOptionsDlg::Update);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(this, "Options"); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(styleGroup, 0, 0);
    grid->addLayout(colours, 0, 1, 2, 1);
    grid->addWidget(positionGroup, 1, 0);
    grid->addWidget(transparent_, 2, 0);
    grid->addWidget(wordWrap_, 3, 0);
    grid->addWidget(sample_, 2, 1, 2, 1);
    grid->addWidget(box, 4, 0, 1, 2);
}

// Reads all the toggled controls again whichever one changed, so it can run any number of times
// with the same result.
void CCaptionOptionsDlg::Update()
{
    for (size_t i = 0; i < 3; ++i)
        if (styles_[i]->isChecked())
            spec_.Style = kStyles[i];
    spec_.Transparent = transparent_->isChecked() ? 1 : 0;
    // Word wrap applies to transparent boxes only; its value stays as it was.
    wordWrap_->setEnabled(transparent_->isChecked());
    if (wordWrap_->isEnabled())
        spec_.WordWrap = wordWrap_->isChecked() ? 1 : 0;
    for (int i = 0; i < 9; ++i)
        if (positions_[size_t(i)]->isChecked())
            spec_.PosX = kColumns[i % 3], spec_.PosY = kRows[i / 3];
    sample_->update();
}

void CCaptionOptionsDlg::OnFont()
{
    QFontDialog dialog(OverlayFont(spec_), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont f = dialog.selectedFont();
    // A font sized in points has a pixelSize of -1, and its line height is used instead. The
    // height is stored negated, so 16 pixels become -16.
    const int height = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    spec_.FontHeight = -height;
    // The remaining fields change only along with a usable height, since OverlayFont ignores them
    // at 0.
    if (spec_.FontHeight != 0) {
        spec_.FontWeight = f.weight();
        spec_.FontItalic = f.italic() ? 1 : 0;
        spec_.FontUnderline = f.underline() ? 1 : 0;
        spec_.FontPitchFamily = f.fixedPitch() ? 1 : 2;
        spec_.FontFaceName = f.family().left(31).toStdString();
    }
    sample_->update();
}

void CCaptionOptionsDlg::OnColor(int32_t CTextOverlaySpec::*field, CColorWnd* swatch)
{
    // If no colour is chosen, swatch and sample stay as they are.
    if (!ChooseColor(this, spec_.*field))
        return;
    swatch->SetColor(uint32_t(spec_.*field));
    sample_->update();
}

void CCaptionOptionsDlg::accept()
{
    // Brings spec_ in line with the controls even when none was toggled; a nonzero Transparent,
    // for example, becomes 1.
    Update();
    QDialog::accept();
}

} // namespace flickwell
