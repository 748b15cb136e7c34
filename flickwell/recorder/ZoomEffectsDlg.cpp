/*
 * Fills the page's controls from st_ when the page is built and writes them back when it is left.
 * OnKillActive checks the typed zoom level before it stores anything, so a refused level changes
 * none of the six values. The zoom speed is mirrored around kSlowestZoom on the way in and again
 * on the way out; the two places must change together, or a speed would shift each time the page
 * is opened and left.
 */
#include "ZoomEffectsDlg.h"

#include "RecorderSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace flickwell {

namespace {
// The zoom slider runs the other way round from the speed: its right end is
// the fastest (smallest) speed.
constexpr int kSlowestZoom = 8000;
} // namespace

CZoomEffectsDlg::CZoomEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Zoom", record, host, parent)
{
    auto* grid = new QGridLayout(this);
    zoomSpeed_ = new QSlider(Qt::Horizontal, this);
    zoomSpeed_->setObjectName("AutoZoomSpeed");
    // Positions 0 to 7500 stand for speeds 8000 down to 500. A stored 2000 puts the handle at
    // 6000; a stored 200 would ask for 7800, which QSlider cuts to 7500, so leaving the page would
    // store 500.
    zoomSpeed_->setRange(0, kSlowestZoom - 500);
    zoomSpeed_->setPageStep(500);
    zoomSpeed_->setValue(kSlowestZoom - st_.AutoZoomSpeed);
    grid->addWidget(new QLabel("AutoZoom speed:", this), 0, 0);
    grid->addWidget(new QLabel("Slow", this), 0, 1);
    grid->addWidget(zoomSpeed_, 0, 2);
    grid->addWidget(new QLabel("Fast", this), 0, 3);

    panSpeed_ = new QSlider(Qt::Horizontal, this);
    panSpeed_->setObjectName("AutoPanSpeed");
    panSpeed_->setRange(1, 16);
    panSpeed_->setPageStep(2);
    panSpeed_->setValue(st_.AutoPanSpeed);
    grid->addWidget(new QLabel("AutoPan speed:", this), 1, 0);
    grid->addWidget(panSpeed_, 1, 2);

    level_ = new QLineEdit(QString::number(st_.ZoomInitialLevel), this);
    level_->setObjectName("ZoomInitialLevel");
    level_->setMaximumWidth(70);
    auto* levelLabel = new QLabel("Zoom level at start of capture:", this);
    levelLabel->setBuddy(level_);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(level_);
    levelRow->addWidget(new QLabel("%", this));
    levelRow->addStretch(1);
    grid->addWidget(levelLabel, 2, 0, 1, 2);
    grid->addLayout(levelRow, 2, 2, 1, 2);

    center_ = new QCheckBox("Center zoom effect", this);
    center_->setObjectName("ZoomCenter");
    center_->setChecked(st_.ZoomCenter != 0);
    interpolate_ = new QCheckBox("Use smooth interpolated scaling", this);
    interpolate_->setObjectName("ZoomInterpolate");
    interpolate_->setChecked(st_.ZoomInterpolate != 0);
    transInterpolate_ = new QCheckBox("Smooth scale during AutoZoom", this);
    transInterpolate_->setObjectName("ZoomTransInterpolate");
    transInterpolate_->setChecked(st_.ZoomTransInterpolate != 0);
    // toggled fires only on a change, so the starting state has to be set by hand; the connection
    // below keeps it in step from then on.
    transInterpolate_->setEnabled(interpolate_->isChecked());
    connect(interpolate_, &QCheckBox::toggled, transInterpolate_, &QCheckBox::setEnabled);
    grid->addWidget(center_, 3, 0, 1, 4);
    grid->addWidget(interpolate_, 4, 0, 1, 4);
    grid->addWidget(transInterpolate_, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);
    WatchControls();
}

bool CZoomEffectsDlg::OnKillActive()
{
    const int level = WholeNumber(level_->text());
    if (level <= 0)
        return Refuse(level_, "Zoom level must be greater than 0 %");
    st_.AutoZoomSpeed = kSlowestZoom - zoomSpeed_->value();
    st_.AutoPanSpeed = panSpeed_->value();
    st_.ZoomInitialLevel = level;
    st_.ZoomCenter = center_->isChecked() ? 1 : 0;
    st_.ZoomInterpolate = interpolate_->isChecked() ? 1 : 0;
    // Stored even while the box is disabled, so its tick survives a spell with interpolation off.
    st_.ZoomTransInterpolate = transInterpolate_->isChecked() ? 1 : 0;
    return true;
}

} // namespace flickwell
