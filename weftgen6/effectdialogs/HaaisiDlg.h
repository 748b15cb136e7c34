// "Haaisi Parameters": the three colours and the detail (the number of
// rings). The segments' shape is the wizard's only.
#pragma once

#include "Haaisi.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QSlider;

class CHaaisiDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CHaaisiDlg(QWidget* parent = nullptr);
    int exec() override;

    HaaisiParams m_Haaisi;

    void OnInitDialog();
    void OnOK();

    QSlider* Detail() const { return m_detail; }

private:
    QSlider* m_detail;
};

template <>
struct XformDialog<17> {
    using Dlg = CHaaisiDlg;
    static constexpr auto kRecord = &CHaaisiDlg::m_Haaisi;
};
