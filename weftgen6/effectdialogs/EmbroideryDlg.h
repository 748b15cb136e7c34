// "Embroidery settings": detail (stitches across), coverage and age on
// sliders, a bordered cloth, the thread colour and the cloth's design.
#pragma once

#include "Embroidery.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QSlider;

class CEmbroideryDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CEmbroideryDlg(QWidget* parent = nullptr);
    int exec() override;

    EmbroideryParams m_Embroidery;

    void OnInitDialog();
    void OnBackground();
    void OnOK();

    QSlider* Detail() const { return m_detail; }
    QSlider* Coverage() const { return m_coverage; }
    QSlider* Age() const { return m_age; }
    QCheckBox* Bordered() const { return m_bordered; }

private:
    QSlider* m_detail;
    QSlider* m_coverage;
    QSlider* m_age;
    QCheckBox* m_bordered;
    int m_bBordered = 0;
};

template <>
struct XformDialog<10> {
    using Dlg = CEmbroideryDlg;
    static constexpr auto kRecord = &CEmbroideryDlg::m_Embroidery;
};
