// "Primitive Art Settings": how dense the net grows, the area it covers,
// the width and shape of its features, and the line and ground colours.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "PrimitiveArt.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CPrimitiveArtDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CPrimitiveArtDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    PrimitiveArtParams m_PrimitiveArt;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Density() const { return m_density; }
    IntSliderEdit* Area() const { return m_area; }
    QSlider* WidthSlider() const { return m_width.pSld; }
    QLineEdit* WidthEdit() const { return m_widthEdit; }
    QComboBox* Shape() const { return m_shape; }

private:
    IntSliderEdit* m_density;
    IntSliderEdit* m_area;
    SliderBuddy m_width;
    QString m_csWidth;
    QString m_csShape;
    QLineEdit* m_widthEdit;
    QComboBox* m_shape;
};

template <>
struct XformDialog<37> {
    using Dlg = CPrimitiveArtDlg;
    static constexpr auto kRecord = &CPrimitiveArtDlg::m_PrimitiveArt;
};
