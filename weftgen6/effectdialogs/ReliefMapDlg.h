// "Aerial View Settings": the four levels of the relief (sea, hill, rock,
// snow line) on vertical sliders that never cross, the earth colours and
// the contour lines (none, plain or numbered).
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "ReliefMap.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QSlider;

class CReliefMapDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CReliefMapDlg(QWidget* parent = nullptr);
    int exec() override;

    ReliefMapParams m_ReliefMap;

    void OnInitDialog();
    // Slider k (0 sea level, 1 hill, 2 rock, 3 snow line) moved.
    void OnVScroll(int k);
    void OnOK();

    QSlider* Level(int k) const { return m_levels[k]; }
    QComboBox* Contours() const { return m_contours; }
    QCheckBox* Earth() const { return m_earth; }

private:
    int32_t* LevelOf(int k);
    void ShowLevel(int k);
    void Enable();

    QSlider* m_levels[4];
    QComboBox* m_contours;
    QCheckBox* m_earth;
    int m_bEarth = 1;
};

template <>
struct XformDialog<38> {
    using Dlg = CReliefMapDlg;
    static constexpr auto kRecord = &CReliefMapDlg::m_ReliefMap;
};
