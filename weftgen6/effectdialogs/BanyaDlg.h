// "Banya Settings": the number of squares across (slider and edit) and the
// four colours. The shape and its size are the wizard's only.
#pragma once

#include "Banya.h"
#include "DlgControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class CBanyaDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CBanyaDlg(QWidget* parent = nullptr);
    int exec() override;

    BanyaParams m_Banya;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Squares() const { return m_squares; }

private:
    IntSliderEdit* m_squares;
};

template <>
struct XformDialog<0> {
    using Dlg = CBanyaDlg;
    static constexpr auto kRecord = &CBanyaDlg::m_Banya;
};
