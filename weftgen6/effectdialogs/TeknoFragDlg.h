// "Tekno Cubism Settings": how many triangles and how large, where their
// two colours come from, and the background. Every control writes the
// record at once; OK only checks the edits.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "TeknoFrag.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class CTeknoFragDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CTeknoFragDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    TeknoFragParams m_TeknoFrag;

    void OnInitDialog();
    void OnSliderMoved();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    QRadioButton* Radio(int id) const;
    QPushButton* Button(int id) const;
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    SliderBuddy m_SizeBuddy;
    QString m_csSize;
    int m_iCount = 0;
    QCheckBox* m_wizard;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<43> {
    using Dlg = CTeknoFragDlg;
    static constexpr auto kRecord = &CTeknoFragDlg::m_TeknoFrag;
};
