// "Dice Settings": the number of dice across, the area they cover, the
// colours of faces and dots, and the background between them (designed
// colours or the original).
#pragma once

#include "Dice.h"
#include "DlgControls.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class CDiceDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CDiceDlg(QWidget* parent = nullptr);
    int exec() override;

    DiceParams m_Dice;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Across() const { return m_across; }
    IntSliderEdit* Area() const { return m_area; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    IntSliderEdit* m_across;
    IntSliderEdit* m_area;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<9> {
    using Dlg = CDiceDlg;
    static constexpr auto kRecord = &CDiceDlg::m_Dice;
};
