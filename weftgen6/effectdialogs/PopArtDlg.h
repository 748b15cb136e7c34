// "Pop Art Settings": for each of the four brightness bands, its pattern
// (dots, left or right stripes), fore and back colours and cell size.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "PopArt.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

class CPopArtDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CPopArtDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    PopArtParams m_PopArt;

    void OnInitDialog();
    void OnSliderMoved();
    void OnShapeChanged(int band);
    void OnWizard();

    QComboBox* Shape(int band) const { return m_shape[band]; }
    QSlider* SizeSlider(int band) const { return m_slider[band]; }
    QLineEdit* SizeEdit(int band) const { return m_edit[band]; }

private:
    SliderBuddy m_Size[POPART_BANDS];
    QString m_csSize[POPART_BANDS];
    QComboBox* m_shape[POPART_BANDS];
    QSlider* m_slider[POPART_BANDS];
    QLineEdit* m_edit[POPART_BANDS];
    QCheckBox* m_wizard;
};

template <>
struct XformDialog<36> {
    using Dlg = CPopArtDlg;
    static constexpr auto kRecord = &CPopArtDlg::m_PopArt;
};
