// "Indigo Settings": the cloth and decoration colours, the field level that
// divides the dot pattern from the contour lines, the pattern, the colour
// variation, the dot size and the densities of pattern and lines.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Indigo.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QComboBox;
class QLineEdit;
class QSlider;

class CIndigoDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CIndigoDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    IndigoParams m_Indigo;

    void OnInitDialog();
    void OnOK();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    QComboBox* Pattern() const { return m_pattern; }

private:
    struct IntRow {
        int edit, slider, min, max;
        int32_t IndigoParams::*field;
        unsigned value = 0; // the edit's value
    };
    IntRow m_ints[3];
    SliderBuddy m_dot, m_variation;
    QString m_dotText, m_variationText;
    QComboBox* m_pattern;
};

template <>
struct XformDialog<19> {
    using Dlg = CIndigoDlg;
    static constexpr auto kRecord = &CIndigoDlg::m_Indigo;
};
