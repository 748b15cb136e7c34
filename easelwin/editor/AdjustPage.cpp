/*
 * Turns three sliders, a mode list and a few switches into the adjustment words of Form.Restrict.
 * Build makes the controls and wires them by slider number; the change and reset handlers keep
 * sliders and labels in step, singly or all together under "Lock". Prepare then packs the state
 * for the engine, and ApplyToImage goes through Prepare before it runs the engine over the whole
 * picture.
 */
#include "AdjustPage.h"

#include "SDIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

TAdjustPage::TAdjustPage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

void TAdjustPage::Build(QWidget* page)
{
    Adjust_LB1 = AddList(page, "Adjust_LB1", Texts(kAdjustNames, 5));
    Adjust_LB1->setMaximumHeight(Adjust_LB1->sizeHintForRow(0) * 5 + 6);
    auto* sliders = new QWidget(page);
    auto* grid = new QGridLayout(sliders);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* const captions[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(captions[i], sliders);
        b->setObjectName(QString("Adjust_btn%1").arg(i + 1));
        b->setFixedWidth(28);
        b->setToolTip("Back to 0");
        auto* s = new QSlider(Qt::Horizontal, sliders);
        s->setObjectName(QString("Adjust_trk%1").arg(i + 1));
        s->setRange(-100, 100);
        s->setSingleStep(2);
        s->setPageStep(20);
        s->setTickInterval(20);
        s->setTickPosition(QSlider::TicksBelow);
        auto* l = new QLabel("0", sliders);
        l->setObjectName(QString("Adjust_lab%1").arg(i + 1));
        l->setFixedWidth(30);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(b, i, 0);
        grid->addWidget(s, i, 1);
        grid->addWidget(l, i, 2);
        Adjust_btn[size_t(i)] = b;
        Adjust_trk[size_t(i)] = s;
        Adjust_lab[size_t(i)] = l;
        // These handlers read Adjust_chk1, which is made further down, so nothing may move a
        // slider before then. They name no receiver object and stay connected as long as the
        // slider lives, so this page object must not go before its widgets.
        QObject::connect(s, &QSlider::valueChanged, [this, i] { Adjust_trk1Change(i); });
        QObject::connect(b, &QPushButton::clicked, [this, i] { Adjust_resetClick(i); });
    }
    page->layout()->addWidget(sliders);
    auto* choices = new QWidget(page);
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    Adjust_rbt1 = new QRadioButton("Current %", choices);
    Adjust_rbt1->setObjectName("Adjust_rbt1");
    Adjust_rbt1->setChecked(true);
    Adjust_rbt2 = new QRadioButton("Max %", choices);
    Adjust_rbt2->setObjectName("Adjust_rbt2");
    Adjust_chk1 = new QCheckBox("Lock", choices);
    Adjust_chk1->setObjectName("Adjust_chk1");
    row->addWidget(Adjust_rbt1);
    row->addWidget(Adjust_rbt2);
    row->addWidget(Adjust_chk1);
    page->layout()->addWidget(choices);
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TAdjustPage::ListClicked(QListWidget*, int index)
{
    static const char* const captions[4][3] = {{"Mi", "Me", "Ma"}, {"H", "S", "V"}, {"L", "M", "H"}, {"R", "G", "B"}};
    // Rows 2, 3 and 4 have captions of their own; all other rows use R, G, B. Only the button
    // texts change, the slider positions stay.
    const int model = index == 2 ? 0 : index == 3 ? 1 : index == 4 ? 2 : 3;
    for (size_t i = 0; i < 3; ++i)
        Adjust_btn[i]->setText(captions[model][i]);
}

void TAdjustPage::Adjust_trk1Change(int tag)
{
    if (Adjust_chk1->isChecked()) {
        LockAdjustSliders(Adjust_trk[size_t(tag)]->value());
        return;
    }
    Adjust_lab[size_t(tag)]->setText(QString::number(Adjust_trk[size_t(tag)]->value()));
}

void TAdjustPage::LockAdjustSliders(int position)
{
    for (size_t i = 0; i < 3; ++i) {
        // Without the blocker each setValue would come back through Adjust_trk1Change, which calls
        // this method again while "Lock" is on. As the signal is held back, the label has to be
        // set here too.
        const QSignalBlocker quiet(Adjust_trk[i]);
        Adjust_trk[i]->setValue(position);
        Adjust_lab[i]->setText(QString::number(position));
    }
}

void TAdjustPage::Adjust_resetClick(int tag)
{
    if (Adjust_chk1->isChecked()) {
        LockAdjustSliders(0);
        return;
    }
    const QSignalBlocker quiet(Adjust_trk[size_t(tag)]);
    Adjust_trk[size_t(tag)]->setValue(0);
    Adjust_lab[size_t(tag)]->setText("0");
}

bool TAdjustPage::Prepare()
{
    Form.ReadChannelSettings();
    const int index = ListTag(Adjust_LB1);
    // An index past the end of the list falls back to the first mode.
    const int mode = index < Adjust_LB1->count() ? index : 0;
    std::array<int32_t, 5>& w = Form.Restrict.Adjust;
    w[adjustword::Mode] = mode;
    w[adjustword::MaxFlag] = Adjust_rbt2->isChecked() ? 1 : 0;
    // Byte 0 (blue slot) is the third slider, byte 2 (red) the first.
    for (size_t k = 0; k < 3; ++k) {
        // The order is reversed: with the sliders at 10, 20 and 30 from top to bottom, the words
        // from Amount0 on take 30, 20 and 10. HSV keeps these plain positions; the other modes
        // scale them, so that -50 becomes minus half of PainterState::Capacity.
        const int position = Adjust_trk[2 - k]->value();
        w[adjustword::Amount0 + k] = AdjustMode(mode) == AdjustMode::Hsv
                                         ? position
                                         : int32_t(position * 0.01 * PainterState::Capacity);
    }
    Engine.InstallAdjust();
    Form.ShapeMenuItem = Form.CheckedShapeItem();
    return false;
}

void TAdjustPage::ApplyToImage()
{
    if (!Form.HasDocument())
        return;
    // The controls are read afresh, so the picture gets what the page shows now. The return value
    // is not needed here.
    Prepare();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Form.RunDisplayPass([&] { Engine.AdjustImage(Form.Restrict); });
    QApplication::restoreOverrideCursor();
    Form.RefreshView();
}
