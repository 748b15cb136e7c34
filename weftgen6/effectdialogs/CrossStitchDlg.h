// "Cross Stitch Settings": the stitches across, the 25 thread colours
// (double click one to change it) and the cloth under them.
#pragma once

#include "CrossStitch.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CCrossStitchDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CCrossStitchDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    CrossStitchParams m_CrossStitch;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusStitches();
    // A double click at `at`, relative to the palette area's top left.
    void OnPaletteDoubleClick(QPoint at);
    void OnOK();

    QSlider* StitchesSlider() const { return m_slider; }
    QLineEdit* StitchesEdit() const { return m_edit; }
    QWidget* PaletteArea() const { return m_palette; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    unsigned m_uStitches = 0;
    QCheckBox* m_wizard;
    QSlider* m_slider;
    QLineEdit* m_edit;
    QWidget* m_palette;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<6> {
    using Dlg = CCrossStitchDlg;
    static constexpr auto kRecord = &CCrossStitchDlg::m_CrossStitch;
};
