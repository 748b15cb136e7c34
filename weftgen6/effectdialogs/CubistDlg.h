// "Cubist Settings": the size of the facets.
#pragma once

#include "Cubist.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLineEdit;
class QSlider;

class CCubistDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CCubistDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    CubistParams m_Cubist;

    void OnInitDialog();

    QSlider* Slider() const { return m_slider; }
    QLineEdit* Edit() const { return m_edit; }

private:
    // Points at the record, the text and the slider of this same object, so it is valid only as
    // long as the dialog lives.
    SliderBuddy m_SizeBuddy;
    QString m_csSize;
    QSlider* m_slider;
    QLineEdit* m_edit;
};

// Ties index 7 to this dialog; kRecord is a pointer to member and needs an instance to reach the
// parameters.
template <>
struct XformDialog<7> {
    using Dlg = CCubistDlg;
    static constexpr auto kRecord = &CCubistDlg::m_Cubist;
};
