/*
 * Asks for an angle, a centre and an interpolation, and leaves the answers in the dialog for its
 * caller. Each exec first resets the confirmation and the centre, while angle, divisor and
 * interpolation keep their last values.
 */
#include "RotateForm1.h"

#include "SDIMain.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* Edit(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(lo, hi);
    e->setValue(value);
    return e;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

TRotateForm::TRotateForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("RotateForm");
    setWindowTitle("Rotate image...");
    setModal(true);
    EdAngle = Edit(this, "EdAngle", -360, 360, 0);
    // The divisor starts at 1, so Angle cannot divide by zero.
    EdDiv = Edit(this, "EdDiv", 1, 100, 1);
    EdXcent = Edit(this, "EdXcent", 0, 100, 0);
    EdYcent = Edit(this, "EdYcent", 0, 100, 0);
    auto* group = new QGroupBox("Interpolation type", this);
    InterNN = Radio(group, "InterNN", "Nearest neighbour");
    InterLinear = Radio(group, "InterLinear", "Linear interpolation");
    InterCubic = Radio(group, "InterCubic", "Cubic convolution");
    InterNN->setChecked(true);
    auto* g = new QVBoxLayout(group);
    g->addWidget(InterNN);
    g->addWidget(InterLinear);
    g->addWidget(InterCubic);
    OKbtn = new QPushButton("OK", this);
    OKbtn->setObjectName("OKbtn");
    OKbtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKbtn, &QPushButton::clicked, this, &TRotateForm::OKbtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow("Angle:", EdAngle);
    fields->addRow("DivFactor:", EdDiv);
    fields->addRow("X center of rotation:", EdXcent);
    fields->addRow("Y center of rotation:", EdYcent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKbtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addWidget(group);
    all->addLayout(buttons);
}

int TRotateForm::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TRotateForm::FormActivate()
{
    // The limits are set before the values because a spin box clamps to its range. With MaxX 799
    // the centre becomes 399; a negative maximum is taken as 0.
    EdXcent->setMaximum(std::max(0, form_.MaxX));
    EdYcent->setMaximum(std::max(0, form_.MaxY));
    EdXcent->setValue(EdXcent->maximum() / 2);
    EdYcent->setValue(EdYcent->maximum() / 2);
    OkPressed = false;
}

void TRotateForm::OKbtnClick()
{
    // Takes in text that is typed but not yet accepted by the boxes.
    for (QSpinBox* e : {EdAngle, EdDiv, EdXcent, EdYcent})
        e->interpretText();
    // An angle of 0 closes the dialog as accepted but leaves OkPressed false, so the caller sees
    // no turn to make.
    if (EdAngle->value() != 0) {
        OkPressed = true;
        Interpolation = InterNN->isChecked() ? 0 : InterLinear->isChecked() ? 1 : 2;
    }
    accept();
}

// The divisor gives fractions of a degree: 45 with divisor 2 is 22.5.
double TRotateForm::Angle() const
{
    return double(EdAngle->value()) / double(EdDiv->value());
}
