// The "Color Television" settings dialog: the wizard check box and the
// pixel-size slider, in steps of 3.
#pragma once

#include "ColorTV.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QSlider;

class CColorTVDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CColorTVDlg(QWidget* parent = nullptr);

    ColorTVParams m_ColorTV;

    // Shows the record's values; called by exec() through showEvent once.
    void OnInitDialog();
    void OnOK();

    QSlider* Slider() const { return m_slider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    bool m_initDone = false;
};

template <>
struct XformDialog<4> {
    using Dlg = CColorTVDlg;
    static constexpr auto kRecord = &CColorTVDlg::m_ColorTV;
};
