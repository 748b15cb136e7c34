// "Hulvane Drubwick settings": the drips' length, width and number, the
// margin kept free, and the background. Every control writes the record at
// once; OK only checks the edits.
#pragma once

#include "DlgHelpers.h"
#include "Drubwick.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CDrubwickDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CDrubwickDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    DrubwickParams m_Drubwick;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusCount();
    void OnKillFocusMargin();
    void OnOK();

    QCheckBox* WizardCheck() const { return m_wizard; }
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    SliderBuddy m_LengthBuddy, m_WidthBuddy;
    QString m_csLength, m_csWidth;
    int m_iCount = 0, m_iMargin = 0;
    QCheckBox* m_wizard;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<35> {
    using Dlg = CDrubwickDlg;
    static constexpr auto kRecord = &CDrubwickDlg::m_Drubwick;
};
