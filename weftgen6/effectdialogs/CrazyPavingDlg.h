// "Crazy Paving Settings": the stones' size, crazyness and colours, the
// grass in the cracks and the borders.
#pragma once

#include "CrazyPaving.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

// The dialog keeps only pointers to these, so forward declarations are enough here.
class QComboBox;
class QLineEdit;
class QSlider;

class CCrazyPavingDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CCrazyPavingDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Public because kRecord, outside the class, takes its address.
    CrazyPavingParams m_CrazyPaving;

    void OnInitDialog();
    void OnSliderMoved();
    void OnBorderChanged();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    QComboBox* Border() const { return m_border; }

private:
    SliderBuddy m_TileBuddy, m_CrazyBuddy, m_GrassBuddy;
    QString m_csTile, m_csCrazy, m_csGrass;
    // Has no initial value here, so the constructor has to set it before Border() is called.
    QComboBox* m_border;
};

// Ties index 5 to this dialog: code that knows only the number gets the class from Dlg.
template <>
struct XformDialog<5> {
    using Dlg = CCrazyPavingDlg;
    static constexpr auto kRecord = &CCrazyPavingDlg::m_CrazyPaving;
};
