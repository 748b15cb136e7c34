// "Cloud Formation Settings": the five colours, the horizon effect (a real
// slider with its edit), the cloud coverage and the cloud detail.
#pragma once

#include "Clouds.h"
#include "DlgControls.h"
#include "DlgHelpers.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;
class QSlider;

class CCloudsDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CCloudsDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    CloudsParams m_Clouds;

    void OnInitDialog();
    void OnOK();
    void OnKillFocusHorizon();

    QSlider* HorizonSlider() const { return m_horizonSlider; }
    QLineEdit* HorizonEdit() const { return m_horizonEdit; }
    IntSliderEdit* Coverage() const { return m_coverage; }
    IntSliderEdit* Detail() const { return m_detail; }

private:
    SliderBuddy m_HorizonBuddy;
    QString m_csHorizon;
    QSlider* m_horizonSlider;
    QLineEdit* m_horizonEdit;
    IntSliderEdit* m_coverage;
    IntSliderEdit* m_detail;
};

template <>
struct XformDialog<3> {
    using Dlg = CCloudsDlg;
    static constexpr auto kRecord = &CCloudsDlg::m_Clouds;
};
