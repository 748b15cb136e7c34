/*
 * Edits how the cursor, the highlight under it and the two click highlights look, writing changes
 * straight into the record st_. The constructor gives the controls their starting values from st_
 * and connects the value handlers afterwards, so filling them in writes nothing back. The handlers
 * store a new value and call Previews(), whose repaints read st_ again through the paint
 * callbacks; the preview boxes hold no values of their own. The cursor picture takes a longer way:
 * OnCursorSetup() runs a second dialog on a copy and merges the result.
 */
#include "CursorEffectsDlg.h"

#include "CursorSetupDlg.h"
#include "HighlightShape.h"
#include "RecorderSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <functional>

namespace flickwell {

// The code, not the position, goes into the settings, so rows can be reordered but a code must
// keep its shape. The count 19 is repeated in the declaration and in the loop that fills the list.
const HighlightShapeName kHighlightShapes[19] = {
    {1000, "Square"},         {2000, "Rectangle"},      {2001, "Rounded Rectangle"}, {5000, "Triangle Left"},
    {5001, "Triangle Right"}, {5002, "Triangle Up"},    {5003, "Triangle Down"},     {6000, "Octagon"},
    {6001, "Diamond"},        {6002, "Pentagon"},       {6003, "Hexagon"},           {7000, "Circle"},
    {8000, "Ellipse"},        {9002, "Star"},           {10001, "Cross"},            {11000, "Arrow Left"},
    {11001, "Arrow Right"},   {11002, "Arrow Top"},     {11003, "Arrow Bottom"},
};

namespace {

// A preview box that paints through the page.
class Preview : public QWidget {
public:
    // The callbacks hold a pointer to the page; the boxes are created under the page's groups, so
    // they are destroyed along with it.
    Preview(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint))
    {
        setMinimumSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so without the
        // -1 the right and bottom edges would be cut off.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Antialiasing starts after the frame, which stays crisp. At the minimum 64 x 64 the
        // callback gets a 60 x 60 area inside it.
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, rect().adjusted(2, 2, -2, -2));
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

// `at` is the tip of the arrow; the outline reaches 12.5 to the right of it and 19.5 down.
void DrawArrowCursor(QPainter& p, QPointF at)
{
    QPainterPath a;
    a.moveTo(at);
    a.lineTo(at + QPointF(0, 17));
    a.lineTo(at + QPointF(4.5, 13));
    a.lineTo(at + QPointF(7.5, 19.5));
    a.lineTo(at + QPointF(10, 18.5));
    a.lineTo(at + QPointF(7, 12));
    a.lineTo(at + QPointF(12.5, 12));
    a.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(a);
}

} // namespace

CCursorEffectsDlg::CCursorEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Cursor", record, host, parent)
{
    auto* cursorGroup = new QGroupBox("Cursor", this);
    auto* cg = new QVBoxLayout(cursorGroup);
    cursorPreview_ = new Preview(
        [this](QPainter& p, const QRect& r) {
            // A custom cursor that is switched on but has no picture falls back to the drawn
            // arrow.
            const CursorPicture* custom = st_.CustomCursor ? st_.CustomCursorPicture() : nullptr;
            if (!custom) {
                DrawArrowCursor(p, QPointF(r.center().x() - 6, r.center().y() - 10));
                return;
            }
            const dib::Dib& d = custom->picture;
            QImage image(d.Width(), d.Height(), QImage::Format_ARGB32);
            // Copied row by row because the two row lengths in memory may differ; four bytes per
            // pixel means the picture has to be 32 bits deep.
            for (int y = 0; y < d.Height(); ++y)
                std::memcpy(image.scanLine(y), d.ViewRow(y), size_t(d.Width()) * 4);
            p.drawImage(r.center() - QPoint(d.Width() / 2, d.Height() / 2), image);
        },
        cursorGroup);
    setup_ = new QPushButton("&Cursor Setup...", cursorGroup);
    connect(setup_, &QPushButton::clicked, this, &CCursorEffectsDlg::OnCursorSetup);
    cg->addWidget(cursorPreview_);
    cg->addWidget(setup_);

    auto* highlightGroup = new QGroupBox("Highlight Cursor", this);
    auto* hg = new QGridLayout(highlightGroup);
    highlightPreview_ = new Preview(
        [this](QPainter& p, const QRect& r) {
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, "ABC");
            QRectF box = r;
            const int32_t shape = st_.HighlightShape;
            // Flat shapes get the middle half of the height: a 60 x 60 area becomes 60 x 30,
            // starting 15 down.
            if (HighlightShapeIsFlat(shape))
                box = QRectF(box.left(), box.top() + box.height() / 4, box.width(), box.height() / 2);
            // The slider's full 128 gives 32 / 32, the whole box; 64 gives 16 / 32, half of it in
            // both directions.
            const double scale = (st_.HighlightSize / 4) / 32.0;
            const QSizeF size(box.width() * scale, box.height() * scale);
            const QRectF at(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
            QColor c = FromColorRef(st_.HighlightColor);
            c.setAlpha(st_.HighlightTranslucent == 0 ? 255 : st_.HighlightTranslucent == 1 ? 170 : 100);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(HighlightShapePath(shape, at));
        },
        highlightGroup);
    shape_ = new QComboBox(highlightGroup);
    shape_->setObjectName("HighlightShape");
    // A stored code that is not in the table shows the first entry, while the record keeps its
    // code until the user picks another.
    int selected = 0;
    for (int i = 0; i < 19; ++i) {
        shape_->addItem(kHighlightShapes[i].name, kHighlightShapes[i].code);
        if (kHighlightShapes[i].code == st_.HighlightShape)
            selected = i;
    }
    shape_->setCurrentIndex(selected);
    color_ = new QPushButton("C&olor...", highlightGroup);
    size_ = new QSlider(Qt::Horizontal, highlightGroup);
    size_->setObjectName("HighlightSize");
    size_->setRange(1, 128);
    size_->setValue(st_.HighlightSize);
    const char* const translucency[3] = {"&Translucent", "Semi-translucent", "Opaque"};
    for (size_t i = 0; i < 3; ++i)
        translucency_[i] = new QRadioButton(translucency[i], highlightGroup);
    // The buttons run opposite to the stored values: 2 is button 0, 1 is button 1 and 0 is button
    // 2. translucencyValues below must mirror this.
    translucency_[st_.HighlightTranslucent == 1 ? 1 : st_.HighlightTranslucent == 0 ? 2 : 0]->setChecked(true);
    hg->addWidget(highlightPreview_, 0, 0, 4, 1);
    hg->addWidget(new QLabel("Half scale", highlightGroup), 4, 0);
    auto* shapeLabel = new QLabel("&Shape:", highlightGroup);
    shapeLabel->setBuddy(shape_);
    auto* sizeLabel = new QLabel("S&ize:", highlightGroup);
    sizeLabel->setBuddy(size_);
    hg->addWidget(shapeLabel, 0, 1);
    hg->addWidget(shape_, 0, 2);
    hg->addWidget(color_, 1, 2);
    hg->addWidget(sizeLabel, 2, 1);
    hg->addWidget(size_, 2, 2);
    for (size_t i = 0; i < 3; ++i)
        hg->addWidget(translucency_[i], 3 + int(i), 2);

    auto* clickGroup = new QGroupBox("Highlight Mouse Clicks", this);
    auto* kg = new QGridLayout(clickGroup);
    // Pointers to members let one loop body build the controls and handlers of both mouse buttons.
    struct ClickFields {
        const char* side;
        int32_t CRecorderSettings::*shape;
        int32_t CRecorderSettings::*color;
        int32_t CRecorderSettings::*size;
    };
    const ClickFields fields[2] = {
        {"Left", &CRecorderSettings::HighlightLBShape, &CRecorderSettings::HighlightLBColor,
         &CRecorderSettings::HighlightLClickSize},
        {"Right", &CRecorderSettings::HighlightRBShape, &CRecorderSettings::HighlightRBColor,
         &CRecorderSettings::HighlightRClickSize},
    };
    for (size_t i = 0; i < 2; ++i) {
        // The lambdas below capture this copy by value, since they outlive the local array.
        const ClickFields f = fields[i];
        Click& c = clicks_[i];
        c.preview = new Preview(
            [this, f](QPainter& p, const QRect& r) {
                // The click size runs from 1 to 32 and is used undivided: 16 gives half of the
                // box.
                const double scale = (st_.*f.size) / 32.0;
                const QSizeF size(r.width() * scale, r.height() * scale);
                const QRectF at(QPointF(r.center()) - QPointF(size.width() / 2, size.height() / 2), size);
                const QColor colour = FromColorRef(st_.*f.color);
                if (st_.*f.shape == 1) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    p.drawEllipse(at);
                    return;
                }
                p.setPen(QPen(colour, 2));
                p.setBrush(Qt::NoBrush);
                // The 2 taken off makes room for the pen, which reaches 1 pixel outside the
                // outline on each side: a 60-pixel box gets rings of 58, 38 and 18.
                for (double part : {1.0, 2.0 / 3.0, 1.0 / 3.0}) {
                    const QSizeF s = at.size() * part - QSizeF(2, 2);
                    p.drawEllipse(QRectF(at.center() - QPointF(s.width() / 2, s.height() / 2), s));
                }
            },
            clickGroup);
        c.shape = new QComboBox(clickGroup);
        c.shape->addItems({"Rings", "Circle"});
        c.shape->setCurrentIndex(std::clamp(st_.*f.shape, 0, 1));
        c.color = new QPushButton(i == 0 ? "Co&lor..." : "Colo&r...", clickGroup);
        c.size = new QSlider(Qt::Horizontal, clickGroup);
        c.size->setRange(1, 32);
        c.size->setValue(st_.*f.size);
        const int col = int(i) * 2;
        kg->addWidget(new QLabel(f.side, clickGroup), 0, col);
        kg->addWidget(c.preview, 1, col, 3, 1);
        kg->addWidget(c.shape, 1, col + 1);
        kg->addWidget(c.color, 2, col + 1);
        kg->addWidget(c.size, 3, col + 1);
        connect(c.shape, &QComboBox::currentIndexChanged, this, [this, f](int index) {
            st_.*f.shape = index;
            Previews();
        });
        connect(c.size, &QSlider::valueChanged, this, [this, f](int v) {
            st_.*f.size = v;
            Previews();
        });
        connect(c.color, &QPushButton::clicked, this, [this, f] {
            if (ChooseColor(this, st_.*f.color))
                Previews();
        });
    }
    connect(shape_, &QComboBox::currentIndexChanged, this, [this] {
        // The item data holds the shape code put there when the list was filled; the index would
        // be the wrong value to keep.
        st_.HighlightShape = shape_->currentData().toInt();
        Previews();
    });
    connect(size_, &QSlider::valueChanged, this, [this](int v) {
        st_.HighlightSize = v;
        Previews();
    });
    connect(color_, &QPushButton::clicked, this, [this] {
        if (ChooseColor(this, st_.HighlightColor))
            Previews();
    });
    const int32_t translucencyValues[3] = {2, 1, 0};
    for (size_t i = 0; i < 3; ++i)
        connect(translucency_[i], &QRadioButton::toggled, this, [this, v = translucencyValues[i]](bool on) {
            // A change of choice toggles two buttons, the one going off and the one going on; just
            // the latter may write its value.
            if (on)
                st_.HighlightTranslucent = v;
            Previews();
        });

    auto* layout = new QGridLayout(this);
    layout->addWidget(cursorGroup, 0, 0);
    layout->addWidget(highlightGroup, 0, 1);
    layout->addWidget(clickGroup, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);

    WatchControls();
}

void CCursorEffectsDlg::Previews()
{
    // update() schedules a repaint instead of painting at once, so several calls in a row can end
    // in one repaint.
    for (QWidget* w : {cursorPreview_, highlightPreview_, clicks_[0].preview, clicks_[1].preview})
        w->update();
}

void CCursorEffectsDlg::OnCursorSetup()
{
    // The dialog works on a copy, so cancelling leaves the page's record as it was.
    CRecorderSettings copy(st_);
    CCursorSetupDlg dialog(copy, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Just the cursor fields are taken over; the loading comes after them because it goes by their
    // values, and the dialog did its own loading on its copy.
    st_.CustomCursor = copy.CustomCursor;
    st_.CursorShape = copy.CursorShape;
    st_.CursorFromFile = copy.CursorFromFile;
    st_.CursorFile = copy.CursorFile;
    st_.LoadCustomCursor();
    Previews();
    // No control on this page has changed, so the page has to report the change itself.
    emit Modified();
}

bool CCursorEffectsDlg::OnKillActive()
{
    // Every control writes its field as it changes.
    return true;
}

} // namespace flickwell
