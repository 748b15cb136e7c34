// "Warp Print Settings": the number of warp threads, their length (a real
// slider with its edit) and the sixteen print colours (double click one to
// change it).
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "WarpPrint.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;
class QSlider;

class CWarpPrintDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CWarpPrintDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    WarpPrintParams m_WarpPrint;

    void OnInitDialog();
    void OnKillFocusLength();
    // A double click on palette cell `index` (-1 outside every cell).
    void OnPaletteDoubleClick(int index);
    void OnOK();

    IntSliderEdit* Lines() const { return m_lines; }
    QSlider* LengthSlider() const { return m_lengthSlider; }
    QLineEdit* LengthEdit() const { return m_lengthEdit; }
    CPaletteFrame* Palette() const { return m_palette; }

private:
    SliderBuddy m_LengthBuddy;
    QString m_csLength;
    IntSliderEdit* m_lines;
    QSlider* m_lengthSlider;
    QLineEdit* m_lengthEdit;
    CPaletteFrame* m_palette;
};

template <>
struct XformDialog<47> {
    using Dlg = CWarpPrintDlg;
    static constexpr auto kRecord = &CWarpPrintDlg::m_WarpPrint;
};
