/*
 * Lets the user set an annotation's horizontal and vertical scale in percent, by typing or by
 * small step bars. Edits pass through Echo, Step, OnKeep or OnDefault, which keep the two fields
 * equal while the box is ticked and use guard_ to stop their own text changes from echoing back.
 * The shape is touched only in accept, after both values have been checked, so Cancel leaves it as
 * it was.
 */
#include "ResizeAnnotationDlg.h"

#include "ShapeObject.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace flickwell {

namespace {

// A whole number from 10 to 400, or −1.
int ScaleValue(const QString& text)
{
    // Empty text, "50%" and "12.5" all fail the conversion and give −1, just as the out-of-range
    // 401 does; spaces around the number are allowed.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 10 && v <= 400 ? v : -1;
}

} // namespace

// The shape is held by reference and has to outlive the dialog.
CResizeAnnotationDlg::CResizeAnnotationDlg(CShapeObject& shape, const QRect& window, const QRect& screen,
                                           QWidget* parent)
    : QDialog(parent), shape_(shape)
{
    setWindowTitle("Resize annotation");
    bool keep = true;
    uint32_t hs = 100, vs = 100;
    shape.GetScale(keep, hs, vs);
    h_ = new QLineEdit(QString::number(hs), this);
    v_ = new QLineEdit(QString::number(vs), this);
    // The small vertical bars only step: their own position means nothing.
    const auto spinner = [this](bool horizontal) {
        auto* bar = new QScrollBar(Qt::Vertical, this);
        // One step of room on each side of 0 lets both arrows trigger an action.
        bar->setRange(-1, 1);
        bar->setValue(0);
        bar->setFixedHeight(h_->sizeHint().height());
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, horizontal](int action) {
            // The upper arrow of a vertical bar is the "sub" action, yet here it has to raise the
            // scale, so the signs are turned round.
            const int dir = action == QAbstractSlider::SliderSingleStepSub   ? 1
                            : action == QAbstractSlider::SliderSingleStepAdd ? -1
                                                                              : 0;
            Step(horizontal, dir);
            // The signal comes before the bar takes over its new position, so putting it back to 0
            // leaves the bar centred and ready for the next step either way.
            bar->setSliderPosition(0);
        });
        return bar;
    };
    hSpin_ = spinner(true);
    vSpin_ = spinner(false);
    keep_ = new QCheckBox("&Keep scale factors equal", this);
    keep_->setChecked(keep);

    auto* grid = new QGridLayout;
    auto* hLabel = new QLabel("&Horizontal Scale:", this);
    hLabel->setBuddy(h_);
    auto* vLabel = new QLabel("&Vertical Scale:", this);
    vLabel->setBuddy(v_);
    grid->addWidget(hLabel, 0, 0);
    grid->addWidget(h_, 0, 1);
    grid->addWidget(hSpin_, 0, 2);
    grid->addWidget(new QLabel("%", this), 0, 3);
    grid->addWidget(vLabel, 1, 0);
    grid->addWidget(v_, 1, 1);
    grid->addWidget(vSpin_, 1, 2);
    grid->addWidget(new QLabel("%", this), 1, 3);
    grid->addWidget(keep_, 2, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* def = buttons->addButton("&Default", QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CResizeAnnotationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CResizeAnnotationDlg::reject);
    connect(def, &QPushButton::clicked, this, &CResizeAnnotationDlg::OnDefault);
    connect(h_, &QLineEdit::textChanged, this, [this] { Echo(h_, v_); });
    connect(v_, &QLineEdit::textChanged, this, [this] { Echo(v_, h_); });
    // `clicked` fires only for the user, so setChecked in OnDefault does not run OnKeep.
    connect(keep_, &QCheckBox::clicked, this, &CResizeAnnotationDlg::OnKeep);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    say_ = [this](const QString& text) {
        ui::ShowMessage(this, ProductInfo().recorderName, text, QMessageBox::NoIcon);
    };

    // Centred on the floating window, then kept on the screen: right and
    // bottom edges first, then left and top.
    adjustSize();
    // Uses the size hint because the dialog has not been shown yet. If it is larger than the
    // screen, the left and top corrections win and the upper left corner stays visible.
    QRect r(QPoint(0, 0), sizeHint());
    r.moveCenter(window.center());
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    move(r.topLeft());
}

// Steps by 10 without rounding to tens and stops at the limits: 385 goes up to 395 and then to
// 400, 25 goes down to 15 and then to 10. Text that is not a valid scale starts again at 100.
int CResizeAnnotationDlg::SteppedValue(const QString& text, int direction)
{
    const int v = ScaleValue(text);
    if (v < 0)
        return 100;
    if (direction > 0)
        return v > 390 ? 400 : v + 10;
    if (direction < 0)
        return v < 20 ? 10 : v - 10;
    return v;
}

void CResizeAnnotationDlg::Step(bool horizontal, int direction)
{
    QLineEdit* own = horizontal ? h_ : v_;
    const QString value = QString::number(SteppedValue(own->text(), direction));
    // setText emits textChanged at once, so without the guard Echo would run inside this step; the
    // other field is written here directly.
    guard_ = true;
    own->setText(value);
    if (keep_->isChecked())
        (horizontal ? v_ : h_)->setText(value);
    guard_ = false;
}

// Copies the raw text, even if it is empty or half typed, so validity is left to accept.
void CResizeAnnotationDlg::Echo(QLineEdit* from, QLineEdit* to)
{
    if (guard_ || !keep_->isChecked())
        return;
    guard_ = true;
    to->setText(from->text());
    guard_ = false;
}

void CResizeAnnotationDlg::OnKeep()
{
    if (!keep_->isChecked())
        return;
    guard_ = true;
    // The horizontal value wins when the box is ticked, unless that field is empty.
    if (!h_->text().isEmpty())
        v_->setText(h_->text());
    else
        h_->setText(v_->text());
    guard_ = false;
}

void CResizeAnnotationDlg::OnDefault()
{
    guard_ = true;
    h_->setText("100");
    v_->setText("100");
    keep_->setChecked(true);
    guard_ = false;
}

// Checks the horizontal field first and stops at the first bad one, leaving the dialog open with
// the focus there.
void CResizeAnnotationDlg::accept()
{
    const int h = ScaleValue(h_->text());
    if (h < 0) {
        say_("You entered an invalid Horizonal Scale.  It must be a whole integer between 10 and 400.");
        h_->setFocus();
        return;
    }
    const int v = ScaleValue(v_->text());
    if (v < 0) {
        say_("You entered an invalid Vertical Scale.  It must be a whole integer between 10 and 400.");
        v_->setFocus();
        return;
    }
    bool keep = true;
    uint32_t oh = 0, ov = 0;
    shape_.GetScale(keep, oh, ov);
    // Compared with the shape's present scale, so pressing OK without a change neither writes to
    // the shape nor sets changed_. A change of the tick box alone counts as a change.
    if (uint32_t(h) != oh || uint32_t(v) != ov || keep != keep_->isChecked()) {
        changed_ = true;
        shape_.SetScale(keep_->isChecked(), uint32_t(h), uint32_t(v));
    }
    QDialog::accept();
}

} // namespace flickwell
