// "Vorticist Settings": the number of vortex zones, how much the strokes
// mix in the two other colours, and those colours.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Vorticist.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CVorticistDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CVorticistDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    VorticistParams m_Vorticist;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusZones();
    void OnOK();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

private:
    SliderBuddy m_MixingBuddy;
    QString m_csMixing;
    unsigned m_uZones = 0;
    QCheckBox* m_wizard;
};

template <>
struct XformDialog<46> {
    using Dlg = CVorticistDlg;
    static constexpr auto kRecord = &CVorticistDlg::m_Vorticist;
};
