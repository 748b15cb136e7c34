// "Fallen Leaves Settings": how many leaves of which kind and size, the
// three ways the picture steers them (piling, shading, angling), the area
// they pile on, and the ground they fall on.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "FallenLeaves.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CFallenLeavesDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CFallenLeavesDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    FallenLeavesParams m_FallenLeaves;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Leaves() const { return m_leaves; }
    IntSliderEdit* Area() const { return m_area; }
    QSlider* SizeSlider() const { return m_size.pSld; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    // 0 piling, 1 shading, 2 angling.
    QCheckBox* Switch(int which) const { return m_switches[which]; }
    QComboBox* LeafType() const { return m_type; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    IntSliderEdit* m_leaves;
    IntSliderEdit* m_area;
    SliderBuddy m_size;
    QString m_csSize;
    QString m_csType;
    QLineEdit* m_sizeEdit;
    QCheckBox* m_switches[3];
    QComboBox* m_type;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<13> {
    using Dlg = CFallenLeavesDlg;
    static constexpr auto kRecord = &CFallenLeavesDlg::m_FallenLeaves;
};
