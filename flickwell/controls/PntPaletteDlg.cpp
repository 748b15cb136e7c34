/*
 * Paints up to 256 palette entries as a 16-column grid over the area of a hidden child widget,
 * which serves just to hold the geometry. CellRect turns an index into a rectangle for painting
 * and CellAt does the reverse for the mouse, so both must divide the area in the same way.
 * SetPalette fills entries_; hover_ is the index that mouse moves set and paintEvent outlines.
 */
#include "PntPaletteDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace controls {

CPntPaletteDlg::CPntPaletteDlg(QWidget* parent) : CPntDlg(kTemplateId, parent)
{
    setWindowTitle("Palette View");
    // Without tracking, Qt sends move events just while a button is held, and the outline could
    // not follow a free pointer.
    setMouseTracking(true);
    gridFrame_ = new QWidget(this);
    gridFrame_->setObjectName("Palette view");
    gridFrame_->setGeometry(10, 10, 256, 256);
    gridFrame_->hide();
    count_ = new QLabel("No. colors", this);
    count_->setGeometry(10, 274, 160, 20);
    colour_ = new QLabel("Color", this);
    colour_->setGeometry(10, 296, 200, 20);
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(280, 10, 80, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPntPaletteDlg::accept);
    resize(370, 324);
}

CPntPaletteDlg::CPntPaletteDlg(QWidget* parent, const std::vector<PALETTEENTRY>& palette) : CPntPaletteDlg(parent)
{
    SetPalette(palette);
}

void CPntPaletteDlg::SetPalette(const std::vector<PALETTEENTRY>& palette)
{
    // The cap keeps the entries within 16 rows of 16; hover_ is dropped next because its index may
    // lie beyond a shorter palette.
    entries_.assign(palette.begin(), palette.begin() + std::min<size_t>(palette.size(), 256));
    hover_ = -1;
    countText_ = QString("%1 colors").arg(entries_.size());
    count_->setText(countText_);
    update();
}

QString CPntPaletteDlg::ColourText() const
{
    return colour_->text();
}

bool CPntPaletteDlg::OnInitDialog()
{
    CPntDlg::OnInitDialog();
    gridFrame_->hide();
    colour_->clear();
    return true;
}

QRect CPntPaletteDlg::GridArea() const
{
    return gridFrame_->geometry();
}

QRect CPntPaletteDlg::CellRect(int index) const
{
    const QRect area = GridArea();
    // An area of 256 × 256 gives cells of 16 × 16. Index 35 is column 3, row 2, and so lies at (10
    // + 48, 10 + 32) = (58, 42).
    const int cw = area.width() / columns_, ch = area.height() / (256 / columns_);
    if (index < 0 || index >= int(entries_.size()) || cw <= 0 || ch <= 0)
        return {};
    const int col = index % columns_, row = index / columns_;
    if (row >= 256 / columns_)
        return {};
    return QRect(area.left() + col * cw, area.top() + row * ch, cw, ch);
}

int CPntPaletteDlg::CellAt(const QPoint& p) const
{
    const QRect area = GridArea();
    const int cw = area.width() / columns_, ch = area.height() / (256 / columns_);
    if (!area.contains(p) || cw <= 0 || ch <= 0)
        return -1;
    const int col = (p.x() - area.left()) / cw, row = (p.y() - area.top()) / ch;
    // When the width is no multiple of the column count, pixels are left over at the right;
    // without this test they would count as cells of the next row.
    if (col >= columns_)
        return -1;
    const int index = row * columns_ + col;
    return index < int(entries_.size()) ? index : -1;
}

void CPntPaletteDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < int(entries_.size()); ++i) {
        const QRect r = CellRect(i);
        if (r.isEmpty())
            continue;
        const PALETTEENTRY& e = entries_[size_t(i)];
        p.setPen(Qt::black);
        p.setBrush(QColor(e.peRed, e.peGreen, e.peBlue));
        // With a one-pixel pen drawRect covers one pixel more each way than the rectangle's size,
        // so the size is cut by one to stay inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (i == hover_) {
            p.setPen(Qt::white);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void CPntPaletteDlg::mouseMoveEvent(QMouseEvent* event)
{
    CPntDlg::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // Outside the grid the last cell stays outlined.
    if (!GridArea().contains(at)) {
        colour_->clear();
        return;
    }
    // Inside the grid the outline moves with the pointer, and goes where
    // the cell under it holds no entry.
    const int index = CellAt(at);
    hover_ = index;
    update();
    if (index < 0)
        return;
    const PALETTEENTRY& e = entries_[size_t(index)];
    colour_->setText(QString("RGB: %1, %2, %3").arg(e.peRed).arg(e.peGreen).arg(e.peBlue));
}

} // namespace controls
