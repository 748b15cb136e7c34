// The automatic brushing dialog: stroke style, how jitter moves a stroke's
// ends, the jittering rule, curvature, grid size, jitter amount and repeat.
// A run reads its controls when it starts.
#pragma once

#include "Abrushdraw.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

class TABrushForm : public QDialog {
    Q_OBJECT
public:
    explicit TABrushForm(QWidget* parent = nullptr);

    void FormActivate();
    void ABOKClick();
    void TrackGridChange();
    void ABrush_LB1Click(QListWidget* list);

    // The controls as a run takes them.
    AutoBrushSettings Settings() const;
    int GridSize() const;

    // The shown grid follows the slider.
    std::function<void(int)> OnGridChange;

    QListWidget* ABrush_LB1 = nullptr;
    QStackedWidget* ABrushBook1 = nullptr;
    QRadioButton* ABMoveAll = nullptr;
    QRadioButton* ABMoveStart = nullptr;
    QRadioButton* ABMoveEnd = nullptr;
    QListWidget* ABrush_LB2 = nullptr;
    QDoubleSpinBox* ABCurve_edit = nullptr;
    QSlider* TrackGrid = nullptr;
    QLabel* LabGrid = nullptr;
    QCheckBox* ABrushNPix = nullptr;
    QCheckBox* ABrushDPrev = nullptr;
    QCheckBox* ABrushClear = nullptr;
    QSpinBox* ABrushJitter = nullptr;
    QSpinBox* ABrushLoop = nullptr;
    QLabel* Warning_lab = nullptr;
    QPushButton* ABOK = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
