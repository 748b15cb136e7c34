// "Zemvo Settings": how many squares across and how freely their colours
// wander.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"
#include "Zemvo.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CZemvoDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CZemvoDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // The caller assigns this before exec and reads it after acceptance; the working members below
    // are loaded from it in OnInitDialog.
    ZemvoParams m_Zemvo;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusStrokes();
    void OnKillFocusFreedom();
    void OnOK();

    QCheckBox* WizardCheck() const { return m_wizard; }
    QSlider* StrokesSlider() const { return m_strokesSlider; }
    QSlider* FreedomSlider() const { return m_freedomSlider; }
    QLineEdit* StrokesEdit() const { return m_strokesEdit; }
    QLineEdit* FreedomEdit() const { return m_freedomEdit; }

private:
    // Holds pointers to m_dFreedom, m_csFreedom and the freedom slider of this same object, so it
    // is meaningful only while the dialog lives.
    SliderBuddy m_FreedomBuddy;
    // The freedom edit's text, shown cut to eight characters.
    QString m_csFreedom;
    double m_dFreedom = 0.0;
    // The working stroke count, which may lie outside the slider's range when the record's value
    // does.
    int m_iStrokes = 0;
    QCheckBox* m_wizard;
    QSlider* m_strokesSlider;
    QSlider* m_freedomSlider;
    QLineEdit* m_strokesEdit;
    QLineEdit* m_freedomEdit;
};

// Enters this dialog in the table as effect 21; two specialisations for one number would not
// compile together.
template <>
struct XformDialog<21> {
    using Dlg = CZemvoDlg;
    static constexpr auto kRecord = &CZemvoDlg::m_Zemvo;
};
