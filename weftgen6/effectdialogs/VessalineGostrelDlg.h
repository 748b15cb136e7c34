// "Vessalyne Gostrel Settings": the copies across and down, the splodge, the
// number of inks (each a slider with its edit) and the hand's steadiness.
#pragma once

#include "DlgControls.h"
#include "VessalineGostrel.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QSlider;

class CVessalineGostrelDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CVessalineGostrelDlg(QWidget* parent = nullptr);
    int exec() override;

    VessalineGostrelParams m_VessalineGostrel;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Across() const { return m_across; }
    IntSliderEdit* Down() const { return m_down; }
    IntSliderEdit* Splodge() const { return m_splodge; }
    IntSliderEdit* Inks() const { return m_inks; }
    QSlider* Steadiness() const { return m_steadiness; }

private:
    IntSliderEdit* m_across;
    IntSliderEdit* m_down;
    IntSliderEdit* m_splodge;
    IntSliderEdit* m_inks;
    QSlider* m_steadiness;
};

template <>
struct XformDialog<24> {
    using Dlg = CVessalineGostrelDlg;
    static constexpr auto kRecord = &CVessalineGostrelDlg::m_VessalineGostrel;
};
