// "Flowers Settings": sizes and widths of leaves and petals, the flowers'
// centre size, how many flowers with how many petals, the area they may
// cover, their variability, the three colours or colours derived from the
// original.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "Flowers.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QPushButton;
class QSlider;

class CFlowersDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CFlowersDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    FlowersParams m_Flowers;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* FlowerCount() const { return m_flowers; }
    IntSliderEdit* Petals() const { return m_petals; }
    IntSliderEdit* Area() const { return m_area; }
    QSlider* Variability() const { return m_variability; }
    QCheckBox* Derived() const { return m_derived; }
    QPushButton* FlowerColour() const { return m_flowerColour; }

private:
    void Enable();

    struct Buddy {
        SliderBuddy buddy;
        QString text;
    };
    Buddy m_buddies[5]; // leaf width, leaf size, petal width, petal size, centre size
    IntSliderEdit* m_flowers;
    IntSliderEdit* m_petals;
    IntSliderEdit* m_area;
    QSlider* m_variability;
    QCheckBox* m_derived;
    QPushButton* m_flowerColour;
};

template <>
struct XformDialog<15> {
    using Dlg = CFlowersDlg;
    static constexpr auto kRecord = &CFlowersDlg::m_Flowers;
};
