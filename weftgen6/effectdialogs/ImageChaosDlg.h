// "Image Chaos Settings": the sub-blocks across and down the quarter and
// their shape.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "ImageChaos.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

// Dialog over one ImageChaosParams record: fill m_ImageChaos, call exec(), then read the record
// back.
class CImageChaosDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CImageChaosDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    ImageChaosParams m_ImageChaos;

    void OnInitDialog();
    // Shared by both sliders; refreshes the two working counts and then the edits.
    void OnSliderMoved();
    void OnKillFocusAcross();
    void OnKillFocusDown();
    void OnTypeChanged();
    void OnOK();

    QSlider* AcrossSlider() const { return m_acrossSlider; }
    QSlider* DownSlider() const { return m_downSlider; }
    QLineEdit* AcrossEdit() const { return m_acrossEdit; }
    QLineEdit* DownEdit() const { return m_downEdit; }
    QComboBox* TypeList() const { return m_type; }

private:
    // Working counts behind the edits, loaded by OnInitDialog. They may lie outside the block
    // limits until OnOK clamps them into the record.
    unsigned m_uAcross = 0, m_uDown = 0;
    QCheckBox* m_wizard;
    QSlider* m_acrossSlider;
    QSlider* m_downSlider;
    QLineEdit* m_acrossEdit;
    QLineEdit* m_downEdit;
    QComboBox* m_type;
};

// Lets code that knows only the number 18 find this dialog's class and the member holding its
// record.
template <>
struct XformDialog<18> {
    using Dlg = CImageChaosDlg;
    static constexpr auto kRecord = &CImageChaosDlg::m_ImageChaos;
};
