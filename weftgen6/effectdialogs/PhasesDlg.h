// "Phases settings": how many planets across, their size, their colours and
// whether their surface is textured.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Phases.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

class CPhasesDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CPhasesDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    PhasesParams m_Phases;

    void OnInitDialog();
    void OnSliderMoved();
    void OnOK();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    QPushButton* Button(int id) const;
    QCheckBox* Textured() const { return m_textured; }

private:
    void Enable();

    // Working copies of the record's fields. OnInitDialog replaces these starting values before
    // exec shows the dialog.
    int m_iAcross = 15, m_iDiameter = 10, m_bTextured = 0;
    QCheckBox* m_wizard;
    QCheckBox* m_textured;
};

template <>
struct XformDialog<34> {
    using Dlg = CPhasesDlg;
    // Points to the member inside the class, so code that knows only the number 34 can take the
    // record from a dialog without naming m_Phases.
    static constexpr auto kRecord = &CPhasesDlg::m_Phases;
};
