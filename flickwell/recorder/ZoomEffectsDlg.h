// "Zoom", a page of the Effects Settings sheet: the speeds of automatic zoom
// and pan, the zoom level a take starts at and the scaling switches.
#pragma once

#include "OptionSheet.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace flickwell {

class CZoomEffectsDlg : public COptionPage {
    Q_OBJECT
public:
    CZoomEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    QSlider* ZoomSpeed() const { return zoomSpeed_; }
    QSlider* PanSpeed() const { return panSpeed_; }
    QLineEdit* LevelBox() const { return level_; }
    QCheckBox* InterpolateBox() const { return interpolate_; }
    QCheckBox* TransInterpolateBox() const { return transInterpolate_; }

private:
    QSlider *zoomSpeed_, *panSpeed_;
    QLineEdit* level_;
    QCheckBox *center_, *interpolate_, *transInterpolate_;
};

} // namespace flickwell
