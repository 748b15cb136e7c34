// "Thurlen Welkrin Settings": how many signs, on how much of the picture's
// brightest part, and the sign and canvas colours.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Welkrin.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CWelkrinDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CWelkrinDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    WelkrinParams m_Welkrin;

    void OnInitDialog();
    void OnSliderMoved();
    void OnOK();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

private:
    unsigned m_uSigns = 0, m_uArea = 0;
    QCheckBox* m_wizard;
};

template <>
struct XformDialog<45> {
    using Dlg = CWelkrinDlg;
    static constexpr auto kRecord = &CWelkrinDlg::m_Welkrin;
};
