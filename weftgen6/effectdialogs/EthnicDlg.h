// "Ethnic Settings": the repeats across and down, the pattern's power, the
// pattern, and the 25 colours of the palette (double click one to change
// it).
#pragma once

#include "DlgControls.h"
#include "Ethnic.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QComboBox;

class CEthnicDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CEthnicDlg(QWidget* parent = nullptr);
    int exec() override;

    EthnicParams m_Ethnic;

    void OnInitDialog();
    void OnPatternChanged();
    // A double click on palette cell `index` (-1 outside every cell).
    void OnPaletteDoubleClick(int index);
    void OnOK();

    IntSliderEdit* Across() const { return m_across; }
    IntSliderEdit* Down() const { return m_down; }
    IntSliderEdit* Power() const { return m_power; }
    QComboBox* Patterns() const { return m_patterns; }
    CPaletteFrame* Palette() const { return m_palette; }

private:
    IntSliderEdit* m_across;
    IntSliderEdit* m_down;
    IntSliderEdit* m_power;
    QComboBox* m_patterns;
    CPaletteFrame* m_palette;
};

template <>
struct XformDialog<11> {
    using Dlg = CEthnicDlg;
    static constexpr auto kRecord = &CEthnicDlg::m_Ethnic;
};
