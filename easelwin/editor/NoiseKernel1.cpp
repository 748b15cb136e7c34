/*
 * Asks for the width and height of the noise kernel. Ask loads the current sizes, runs the dialog
 * and writes the edits back only if OK has set Confirmed. While the check box is ticked, each
 * edit's change handler copies its value into the other edit, so code that sets an edit blocks its
 * signals first.
 */
#include "NoiseKernel1.h"

#include "Imagenoise.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

TNoiseKernel::TNoiseKernel(QWidget* parent) : QDialog(parent)
{
    setObjectName("NoiseKernel");
    setWindowTitle("Noise kernel...");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    column->addLayout(fields);
    auto spin = [this](const char* name) {
        auto* s = new QSpinBox(this);
        s->setObjectName(name);
        s->setRange(TNoiseEngine::kMinKernelSide, TNoiseEngine::kMaxKernelSide);
        s->setValue(TNoiseEngine::kDefaultKernelSide);
        return s;
    };
    Noise_ed1 = spin("Noise_ed1");
    Noise_ed2 = spin("Noise_ed2");
    fields->addRow("Width", Noise_ed1);
    fields->addRow("Height", Noise_ed2);
    Noise_chk1 = new QCheckBox("Square kernel", this);
    Noise_chk1->setObjectName("Noise_chk1");
    Noise_chk1->setChecked(true);
    column->addWidget(Noise_chk1);
    auto* buttons = new QHBoxLayout;
    OK_btn = new QPushButton("OK", this);
    OK_btn->setObjectName("OK_btn");
    Default_btn = new QPushButton("Default", this);
    Default_btn->setObjectName("Default_btn");
    Cancel_btn = new QPushButton("Cancel", this);
    Cancel_btn->setObjectName("Cancel_btn");
    buttons->addWidget(OK_btn);
    buttons->addWidget(Default_btn);
    buttons->addWidget(Cancel_btn);
    column->addLayout(buttons);
    // Connected after the edits and the check box exist, because the handlers use all three.
    connect(Noise_ed1, &QSpinBox::valueChanged, this, &TNoiseKernel::Noise_ed1Change);
    connect(Noise_ed2, &QSpinBox::valueChanged, this, &TNoiseKernel::Noise_ed2Change);
    connect(OK_btn, &QPushButton::clicked, this, &TNoiseKernel::OK_btnClick);
    connect(Default_btn, &QPushButton::clicked, this, &TNoiseKernel::Default_btnClick);
    connect(Cancel_btn, &QPushButton::clicked, this, &TNoiseKernel::Cancel_btnClick);
}

// With signals on and the box ticked, setting 8 and then 4 would end as 4 by 4, the second edit
// overwriting the first. Blocked, unequal sizes stay as given until an edit is changed.
void TNoiseKernel::FormActivate(int width, int height)
{
    const QSignalBlocker a(Noise_ed1), b(Noise_ed2);
    Noise_ed1->setValue(width);
    Noise_ed2->setValue(height);
    Confirmed = false;
}

// On any way out other than OK, both references keep the caller's values.
bool TNoiseKernel::Ask(int& width, int& height)
{
    FormActivate(width, height);
    exec();
    if (Confirmed) {
        width = Noise_ed1->value();
        height = Noise_ed2->value();
    }
    return Confirmed;
}

void TNoiseKernel::Noise_ed1Change()
{
    if (!Noise_chk1->isChecked())
        return;
    // Unblocked, this change would call Noise_ed2Change, which writes back into the first edit.
    const QSignalBlocker quiet(Noise_ed2);
    Noise_ed2->setValue(Noise_ed1->value());
}

void TNoiseKernel::Noise_ed2Change()
{
    if (!Noise_chk1->isChecked())
        return;
    const QSignalBlocker quiet(Noise_ed1);
    Noise_ed1->setValue(Noise_ed2->value());
}

void TNoiseKernel::OK_btnClick()
{
    Confirmed = true;
    accept();
}

// Only fills in the edits: the dialog stays open and OK is still needed. Both get the same side,
// which also fits a square kernel.
void TNoiseKernel::Default_btnClick()
{
    const QSignalBlocker a(Noise_ed1), b(Noise_ed2);
    Noise_ed1->setValue(TNoiseEngine::kDefaultKernelSide);
    Noise_ed2->setValue(TNoiseEngine::kDefaultKernelSide);
}

void TNoiseKernel::Cancel_btnClick()
{
    reject();
}
