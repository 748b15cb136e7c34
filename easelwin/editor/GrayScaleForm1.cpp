/*
 * Asks for a percentage on a slider and hands the result back through OkPressed and Weight, with
 * the label and the reset button kept in step by the slider's valueChanged signal.
 */
#include "GrayScaleForm1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

TGrayScaleForm::TGrayScaleForm(TEaselwinForm&, QWidget* parent) : QDialog(parent)
{
    setObjectName("GrayScaleForm");
    setWindowTitle("Convert to GrayScale");
    setModal(true);
    TrackGray = new QSlider(Qt::Horizontal, this);
    TrackGray->setObjectName("TrackGray");
    TrackGray->setRange(0, 100);
    TrackGray->setValue(33);
    // The text repeats the starting position by hand, because the signal that updates the label is
    // connected further down.
    LabGray = new QLabel("33%", this);
    LabGray->setObjectName("LabGray");
    LabGray->setMinimumWidth(40);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("Grayscale");
    Gray_OK = new QPushButton("OK", this);
    Gray_OK->setObjectName("Gray_OK");
    Gray_OK->setDefault(true);
    Gray_NOK = new QPushButton("Cancel", this);
    Gray_NOK->setObjectName("Gray_NOK");
    connect(TrackGray, &QSlider::valueChanged, this, [this](int p) { LabGray->setText(QString::number(p) + "%"); });
    // Returns to the starting position; the label follows through valueChanged.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { TrackGray->setValue(33); });
    connect(Gray_OK, &QPushButton::clicked, this, [this] {
        // Set before the dialog closes, so the flag is ready when exec returns to the caller.
        OkPressed = true;
        accept();
    });
    connect(Gray_NOK, &QPushButton::clicked, this, [this] {
        OkPressed = false;
        reject();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(TrackGray, 1);
    row->addWidget(LabGray);
    row->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Gray_OK);
    buttons->addWidget(Gray_NOK);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row);
    all->addLayout(buttons);
}

// The flag is cleared on each run, so a reused dialog closed by Escape or its title bar does not
// report the OK of an earlier run.
int TGrayScaleForm::exec()
{
    OkPressed = false;
    return QDialog::exec();
}

// Position 33 gives about 0.33. The extra factor keeps the top position just under one: 100 gives
// 0.99999999.
double TGrayScaleForm::Weight() const
{
    return TrackGray->value() * 0.99999999 * 0.01;
}
