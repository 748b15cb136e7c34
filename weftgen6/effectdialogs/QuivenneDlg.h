// "Amsolet Quivenne Settings": the waves' frequency, amplitude and number,
// how far the picture moves them, their top and bottom colours, and the
// background.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Quivenne.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CQuivenneDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CQuivenneDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    QuivenneParams m_Quivenne;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusLines();
    void OnOK();

    QCheckBox* WizardCheck() const { return m_wizard; }
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    SliderBuddy m_ForceBuddy, m_AmplitudeBuddy, m_FrequencyBuddy;
    QString m_csForce, m_csAmplitude, m_csFrequency;
    unsigned m_uLines = 0;
    int m_iRadio = -1;
    QCheckBox* m_wizard;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<39> {
    using Dlg = CQuivenneDlg;
    static constexpr auto kRecord = &CQuivenneDlg::m_Quivenne;
};
