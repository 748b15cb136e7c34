// "Futurist Settings": the cell size, how far stroke colours wander and the
// share of cells split into triangles.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Futurist.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;
class QSlider;

class CFuturistDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CFuturistDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    FuturistParams m_Futurist;

    void OnInitDialog();
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

private:
    SliderBuddy m_SizeBuddy, m_FreedomBuddy, m_TrianglesBuddy;
    QString m_csSize, m_csFreedom, m_csTriangles;
};

template <>
struct XformDialog<16> {
    using Dlg = CFuturistDlg;
    static constexpr auto kRecord = &CFuturistDlg::m_Futurist;
};
