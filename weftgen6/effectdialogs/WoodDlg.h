// "Wood Settings": the grain width (slider and edit) and the kind of wood;
// the strokes' count, direction and angle are the wizard's only.
#pragma once

#include "DlgControls.h"
#include "Wood.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QComboBox;

class CWoodDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CWoodDlg(QWidget* parent = nullptr);
    int exec() override;

    WoodParams m_Wood;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Grain() const { return m_grain; }
    QComboBox* Woods() const { return m_woods; }

private:
    IntSliderEdit* m_grain;
    QComboBox* m_woods;
};

template <>
struct XformDialog<49> {
    using Dlg = CWoodDlg;
    static constexpr auto kRecord = &CWoodDlg::m_Wood;
};
