// "Pearls on Silk": how many pearls, the area they fall on and their size.
// The values go into the record as they change; OK only checks the edits.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "Pearls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;

class CPearlsDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CPearlsDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    PearlsParams m_Pearls;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Count() const { return m_count; }
    IntSliderEdit* Area() const { return m_area; }
    QSlider* SizeSlider() const { return m_size.pSld; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }

private:
    void OnWizard();

    IntSliderEdit* m_count;
    IntSliderEdit* m_area;
    SliderBuddy m_size;
    QString m_csSize;
    QLineEdit* m_sizeEdit;
};

template <>
struct XformDialog<32> {
    using Dlg = CPearlsDlg;
    static constexpr auto kRecord = &CPearlsDlg::m_Pearls;
};
