/*
 * Asks for a picture's width, height and depth through plain public members, which the caller
 * fills by SetValues or directly and reads back afterwards. UpdateData moves them both ways: with
 * false it fills the controls while the dialog is initialised, with true it reads the controls
 * back. The depth is kept as an index into one table, so the list position, depthIndex and the bit
 * count all follow that table's order. While the crop box is ticked the size fields are disabled,
 * because their contents are then ignored.
 */
#include "PntNewImageDlg.h"

#include "DataExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace controls {

namespace {

struct Depth {
    const char* text;
    int bits;
};
// The combo box is filled in this order, so its current index serves as depthIndex without
// conversion; the loop and the bounds below rely on six rows.
constexpr Depth kDepths[6] = {{"Monochrome", 1}, {"16 Colors", 4},   {"256 Colors", 8},
                              {"High Color", 16}, {"True Color", 24}, {"32 bit Colour", 32}};

} // namespace

CPntNewImageDlg::CPntNewImageDlg(QWidget* parent) : CPntDlg(28103, parent)
{
    setWindowTitle("Enter Bitmap Dimensions");
    widthLabel_ = new QLabel("&Width:", this);
    widthEdit_ = new QLineEdit(this);
    heightLabel_ = new QLabel("&Height:", this);
    heightEdit_ = new QLineEdit(this);
    auto* depthLabel = new QLabel("&Colors:", this);
    depthList_ = new QComboBox(this);
    cropCheck_ = new QCheckBox("Crop to selection rectangle", this);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    widthLabel_->setBuddy(widthEdit_);
    heightLabel_->setBuddy(heightEdit_);
    depthLabel->setBuddy(depthList_);
    ok->setDefault(true);
    widthLabel_->setGeometry(10, 12, 60, 20);
    widthEdit_->setGeometry(75, 10, 80, 24);
    heightLabel_->setGeometry(10, 44, 60, 20);
    heightEdit_->setGeometry(75, 42, 80, 24);
    depthLabel->setGeometry(10, 76, 60, 20);
    depthList_->setGeometry(75, 74, 140, 26);
    cropCheck_->setGeometry(10, 108, 220, 22);
    ok->setGeometry(240, 10, 80, 28);
    cancel->setGeometry(240, 44, 80, 28);
    resize(330, 140);
    for (const Depth& d : kDepths)
        depthList_->addItem(d.text);
    connect(ok, &QPushButton::clicked, this, &CPntNewImageDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPntNewImageDlg::reject);
    connect(cropCheck_, &QCheckBox::clicked, this, &CPntNewImageDlg::OnCropClicked);
}

void CPntNewImageDlg::SetValues(int w, int h, int bitsPerPixel)
{
    width = w;
    height = h;
    depthIndex = 2;
    // A match replaces the preset 2: 24 bits give index 4, while 15 matches no row and stays at
    // 256 colours.
    for (int i = 0; i < 6; ++i)
        if (kDepths[i].bits == bitsPerPixel)
            depthIndex = i;
}

int CPntNewImageDlg::GetBitCount() const
{
    return depthIndex >= 0 && depthIndex < 6 ? kDepths[depthIndex].bits : 8;
}

bool CPntNewImageDlg::OnInitDialog()
{
    CPntDlg::OnInitDialog();
    UpdateData(false);
    cropCheck_->setEnabled(cropAllowed);
    // setChecked in UpdateData does not emit clicked, so the size fields are brought in line by
    // hand, after the box has its value.
    OnCropClicked();
    return true;
}

bool CPntNewImageDlg::UpdateData(bool save)
{
    const ui::RangeMessage widthMessage{windowTitle(), "Enter a width between %1 and %2 pixels."};
    const ui::RangeMessage heightMessage{windowTitle(), "Enter a height between %1 and %2 pixels."};
    if (!save) {
        widthEdit_->setText(QString::number(width));
        heightEdit_->setText(QString::number(height));
        cropCheck_->setChecked(crop);
        depthList_->setCurrentIndex(depthIndex);
        return true;
    }
    crop = cropCheck_->isChecked() && cropAllowed;
    depthIndex = depthList_->currentIndex();
    // With cropping the sizes come from the selection.
    if (crop)
        return true;
    // The && stops at a width that fails, so the height is not exchanged then; crop and depthIndex
    // have already been stored by that time.
    return ui::ExchangeInt(widthEdit_, width, true, 1, kMaxSide, widthMessage) &&
           ui::ExchangeInt(heightEdit_, height, true, 1, kMaxSide, heightMessage);
}

void CPntNewImageDlg::OnCropClicked()
{
    const bool on = cropCheck_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(widthLabel_), static_cast<QWidget*>(widthEdit_),
                       static_cast<QWidget*>(heightLabel_), static_cast<QWidget*>(heightEdit_)})
        w->setEnabled(!on);
}

} // namespace controls
