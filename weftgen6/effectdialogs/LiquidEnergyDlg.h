// "Liquid Energy Settings": the ripple width (slider and edit) and the two
// colours.
#pragma once

#include "DlgControls.h"
#include "LiquidEnergy.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class CLiquidEnergyDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CLiquidEnergyDlg(QWidget* parent = nullptr);
    int exec() override;

    LiquidEnergyParams m_LiquidEnergy;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Ripple() const { return m_ripple; }

private:
    IntSliderEdit* m_ripple;
};

template <>
struct XformDialog<22> {
    using Dlg = CLiquidEnergyDlg;
    static constexpr auto kRecord = &CLiquidEnergyDlg::m_LiquidEnergy;
};
