// "Peeling plaster": the area the plaster covers, how much the picture
// outweighs the wall's own grey levels, the plaster's colour and the brick
// wall under it.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "PeelingPlaster.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QPushButton;

class CPeelingPlasterDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CPeelingPlasterDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    PeelingPlasterParams m_PeelingPlaster;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Area() const { return m_area; }
    IntSliderEdit* Thickness() const { return m_thickness; }
    QPushButton* ColourButton() const { return m_colour; }
    QPushButton* WallButton() const { return m_wall; }

private:
    IntSliderEdit* m_area;
    IntSliderEdit* m_thickness;
    QPushButton* m_colour;
    QPushButton* m_wall;
};

template <>
struct XformDialog<33> {
    using Dlg = CPeelingPlasterDlg;
    static constexpr auto kRecord = &CPeelingPlasterDlg::m_PeelingPlaster;
};
