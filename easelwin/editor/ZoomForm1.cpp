/*
 * A slider dialog that previews a zoom on the view while the form's ZoomPercent still holds the
 * kept one. Only OK and Reset write ZoomPercent, and they do so before accept. Closing goes
 * through done, which sets the view from ZoomPercent, so a cancelled preview is undone there
 * without a saved copy.
 */
#include "ZoomForm1.h"

#include "ImageView.h"
#include "SDIMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

TZoomForm::TZoomForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("ZoomForm");
    setWindowTitle("Zooming...");
    setModal(true);
    TrackZoom = new QSlider(Qt::Horizontal, this);
    TrackZoom->setObjectName("TrackZoom");
    TrackZoom->setRange(10, 500);
    TrackZoom->setValue(100);
    LabZoom = new QLabel("100%", this);
    LabZoom->setObjectName("LabZoom");
    LabZoom->setMinimumWidth(40);
    ZoomOK = new QPushButton("OK", this);
    ZoomOK->setObjectName("ZoomOK");
    ZoomOK->setDefault(true);
    ZoomRes = new QPushButton("Reset to 1:1", this);
    ZoomRes->setObjectName("ZoomRes");
    connect(TrackZoom, &QSlider::valueChanged, this, [this](int p) {
        LabZoom->setText(QString::number(p) + "%");
        form_.Paint1->SetZoom(p);
    });
    connect(ZoomOK, &QPushButton::clicked, this, [this] {
        form_.ZoomPercent = TrackZoom->value();
        accept();
    });
    connect(ZoomRes, &QPushButton::clicked, this, [this] {
        form_.ZoomPercent = 100.0;
        accept();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Zoom amout", this));
    row->addWidget(TrackZoom, 1);
    row->addWidget(LabZoom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ZoomOK);
    buttons->addWidget(ZoomRes);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row);
    all->addLayout(buttons);
}

int TZoomForm::exec()
{
    // The fraction is dropped: a kept zoom of 33.3 puts the slider at 33. The label is set by hand
    // as well, because setValue signals only on a change and done moves the slider with its
    // signals blocked.
    TrackZoom->setValue(int(form_.ZoomPercent));
    LabZoom->setText(QString::number(TrackZoom->value()) + "%");
    return QDialog::exec();
}

void TZoomForm::done(int result)
{
    // Whatever closed the box, the view shows the zoom that is kept.
    form_.Paint1->SetZoom(int(form_.ZoomPercent));
    form_.Paint1->SetViewXY(0, 0);
    {
        // Blocked so that the preview handler does not run for a move the user did not make.
        const QSignalBlocker quiet(TrackZoom);
        TrackZoom->setValue(int(form_.ZoomPercent));
    }
    form_.Paint1->SetZoom(TrackZoom->value());
    QDialog::done(result);
}
