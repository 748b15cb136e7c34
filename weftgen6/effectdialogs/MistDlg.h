// "Mist Formation Settings": the two colours; the waves are the wizard's
// or the defaults.
#pragma once

#include "Mist.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class CMistDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CMistDlg(QWidget* parent = nullptr);
    int exec() override;

    MistParams m_Mist;

    void OnInitDialog();
    void OnOK();
};

template <>
struct XformDialog<25> {
    using Dlg = CMistDlg;
    static constexpr auto kRecord = &CMistDlg::m_Mist;
};
