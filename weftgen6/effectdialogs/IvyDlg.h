// "Ivy Settings": how dense the ivy grows, the area it covers, the size of
// its leaves, its two colours, and what it grows on: designed colours, the
// original or a brick wall.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "Ivy.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class CIvyDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CIvyDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    IvyParams m_Ivy;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Density() const { return m_density; }
    IntSliderEdit* Area() const { return m_area; }
    QSlider* LeafSlider() const { return m_leaf.pSld; }
    QLineEdit* LeafEdit() const { return m_leafEdit; }
    // 0 colours, 1 image, 2 wall.
    QRadioButton* Ground(int which) const { return m_ground[which]; }
    QPushButton* Designer() const { return m_designer; }
    QPushButton* WallButton() const { return m_wallButton; }

private:
    void Enable();
    void OnGround(int which);

    IntSliderEdit* m_density;
    IntSliderEdit* m_area;
    SliderBuddy m_leaf;
    QString m_csLeaf;
    QLineEdit* m_leafEdit;
    QRadioButton* m_ground[3];
    QPushButton* m_designer;
    QPushButton* m_wallButton;
};

template <>
struct XformDialog<20> {
    using Dlg = CIvyDlg;
    static constexpr auto kRecord = &CIvyDlg::m_Ivy;
};
