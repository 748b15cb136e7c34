// The brush specification dialog: the one editor of the brush record, the
// per-type page settings and the bump settings. It loads its controls from
// the records each time it is shown and writes them back only on OK.
#pragma once

#include "Pixelpainter.h"

#include <QDialog>

#include <array>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

// The records the dialog edits; they must outlive it.
struct BrushRecords {
    BrushSpec& Brush;
    BrushTypeSettings& Types;
    BumpSettings& Bump;

    BrushRecords(BrushSpec& brush, BrushTypeSettings& types, BumpSettings& bump)
        : Brush(brush), Types(types), Bump(bump)
    {
    }
    // The painter state holds all three.
    BrushRecords(PainterState& state) : BrushRecords(state.Brush, state, state) {}
};

class TBrushForm : public QDialog {
    Q_OBJECT
public:
    explicit TBrushForm(BrushRecords records, QWidget* parent = nullptr);

    void FormActivate();
    void ApplySettings();
    void SetDefaults();
    void ShowTypePage(int type);

    // The light offset that OK will store.
    int PendingOffsetX() const { return pendingX_; }
    int PendingOffsetY() const { return pendingY_; }

    // Controls, under the names the handlers and the records refer to.
    std::array<QToolButton*, 6> BrBt{};
    QButtonGroup* TypeGroup = nullptr;
    QStackedWidget* BrushBook = nullptr;
    QTabBar* BrushTabCtrl = nullptr;
    QStackedWidget* BrushEffBook = nullptr;

    QSlider *TrackSize, *TrackQpct, *TrackColorVary, *TrackSizeVary, *TrackCapVary, *TrackStep;
    QSpinBox *SizeEdit, *QpctEdit, *ColorVaryEdit, *SizeVaryEdit, *CapVaryEdit, *StepEdit;
    QRadioButton *BrushShape1, *BrushShape2;
    QLabel* BrushShp;
    QCheckBox *BrushRFall, *Br_rand, *Br_invert, *Br_blur, *Br_bump;
    QSpinBox* Br_edit;
    QDoubleSpinBox* Br_edit1;
    QSlider *Br_track1, *Br_track2, *Br_track3;
    QSpinBox *Br_edit2, *Br_edit3;
    std::array<QToolButton*, 9> Shift{}; // ShiftNW .. ShiftSE, tags 0..8
    QLabel *ShiftLR, *ShiftUD;
    QComboBox* BrS_comb1;
    QSlider *BrS_track1, *BrS_track2;
    QLabel *BrS_lab1, *BrS_lab2;
    QSlider *TrackSFade, *TrackCFade, *TrackJitter, *TrackLoop;
    QSpinBox *SFadeEdit, *CFadeEdit, *JitterEdit, *LoopEdit;
    QComboBox *FH_combo1, *FH_combo2;
    QCheckBox* FH_chk1;

    QSlider* Br1_track1;
    QLabel* Br1_lab1;
    // Pages 3, 4 and 5 (index 0, 1, 2): thickness, intensity, points, auto.
    struct SprayPage {
        QSlider *thickness, *vary, *points;
        QCheckBox* automatic;
        QLabel *thicknessLab, *varyLab, *pointsLab;
    };
    std::array<SprayPage, 3> SprayPages{};
    QSlider* Br3_track4;
    QLabel* Br3_lab4;
    QSlider *Br6_track1, *Br6_track2, *Br6_track3, *Br6_track4;
    QLabel *Br6_lab1, *Br6_lab2, *Br6_lab3, *Br6_lab4;
    QRadioButton *Br6_rad1, *Br6_rad2;

    QPushButton *BrushOK, *BrushDef, *BrushCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Handlers.
    void BrushOKClick();
    void BrushCancelClick();
    void BrushDefClick();
    void BrBtClick();
    void BrushTabCtrlTabChanged(int index);
    void BrushShape1Click();
    void ShiftOffset(int tag);
    void TrackSizeChange();
    void SizeEditChange();
    void TrackQpctChange(QSlider* sender);
    void QpctEditChange(QSpinBox* sender);
    void TrackFadeChange();
    void FadeEditChange(QSpinBox* sender);
    void Br_track1Change(QSlider* sender);
    void Br_Edit1Change(QObject* sender);
    void Br1_track1Change();
    void SprayPageChange(int page); // Br3_track1Change, Br4_track1Change, Br5_track1Change
    void Br6_track1Change();
    void BrS_track1Change();

    void PenSizeChanged();
    void ShowOffset();
    int DownTypeTag() const;

    // A slider and its spin edit that mirror each other, edit = slider + offset.
    struct Pair {
        QSlider* track;
        QSpinBox* edit;
        int offset;
    };
    std::vector<Pair> pairs_;

    BrushRecords records_;
    int pendingX_ = 0, pendingY_ = 0;
};
