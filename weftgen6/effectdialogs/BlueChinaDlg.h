// "Blue China Settings": the white and blue colours, the frame's kind and
// width, the density of blue and the hatching.
#pragma once

#include "BlueChina.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

// DataExchange comes in beside the dialog base so that UpdateData can be overridden here; the
// shared slider helpers are given the dialog through the buddy's pDlg.
class CBlueChinaDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CBlueChinaDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Public because kRecord below takes this member's address from outside the class.
    BlueChinaParams m_BlueChina;

    void OnInitDialog();
    void OnSliderMoved();
    void OnFrameKind(int kind);
    void OnHatchGeom(int geometry);
    void OnOK();

    QSlider* FrameSlider() const { return m_frameSlider; }
    QSlider* DensitySlider() const { return m_densitySlider; }
    QLineEdit* FrameEdit() const { return m_frameEdit; }
    QLineEdit* DensityEdit() const { return m_densityEdit; }

private:
    // A SliderBuddy carries bare pointers to its value, text and slider, so whatever these two are
    // bound to has to live as long as they do.
    SliderBuddy m_FrameBuddy, m_DensityBuddy;
    QString m_csFrame, m_csDensity;
    QCheckBox* m_wizard;
    QSlider* m_frameSlider;
    QSlider* m_densitySlider;
    QLineEdit* m_frameEdit;
    QLineEdit* m_densityEdit;
};

// Ties number 1 to this dialog class at compile time; two effects can't share a number, as the
// second specialization would not compile.
template <>
struct XformDialog<1> {
    using Dlg = CBlueChinaDlg;
    static constexpr auto kRecord = &CBlueChinaDlg::m_BlueChina;
};
