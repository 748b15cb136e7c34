// "WEB Fading Settings": the fade's geometry (eight radio buttons), the width
// of its band (slider and edit) and the fade colour, typed as RRGGBB or
// chosen. Web Fade has no "Wizard chooses".
#pragma once

#include "DlgControls.h"
#include "WebFade.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QAbstractButton;
class QLineEdit;

class CWebFadeDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CWebFadeDlg(QWidget* parent = nullptr);
    int exec() override;

    WebFadeParams m_WebFade;

    void OnInitDialog();
    void OnType(int type);
    void OnKillFocusColour();
    void OnChooseColour();
    void OnOK();

    QAbstractButton* Radio(int type) const;
    IntSliderEdit* Percent() const { return m_percent; }
    QLineEdit* ColourEdit() const { return m_colour; }

private:
    void LoadControls();

    IntSliderEdit* m_percent;
    QLineEdit* m_colour;
};

template <>
struct XformDialog<48> {
    using Dlg = CWebFadeDlg;
    static constexpr auto kRecord = &CWebFadeDlg::m_WebFade;
};
