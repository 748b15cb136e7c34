// "Explode Settings": the traces' colours (from the picture or chosen),
// their number, length, ending width and gravity, and the background.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Explode.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;

// Settings dialog for ExplodeParams. OnInitDialog is separate from the constructor, so the record
// can be filled in between.
class CExplodeDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CExplodeDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Public because the XformDialog<12> entry below takes a pointer to this member as its
    // kRecord.
    ExplodeParams m_Explode;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusTraces();
    void OnKillFocusGravity();
    void OnOK();

    QAbstractButton* Button(int id) const;
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

private:
    void Enable();

    SliderBuddy m_LengthBuddy, m_WidthBuddy;
    QString m_csLength, m_csWidth;
    int m_bStartFromImage = 0, m_bEndFromImage = 0;
    int m_iTraces = 0, m_iGravity = 0;
    // Unlike the integers above, these pointers have no initial value, so they must be assigned
    // before a method reads them.
    QCheckBox* m_wizard;
    QCheckBox* m_startFromImage;
    QCheckBox* m_endFromImage;
    BackgroundGroup m_background;
};

// Ties number 12 to the dialog class and to its settings member, so code can reach both at compile
// time from the number alone.
template <>
struct XformDialog<12> {
    using Dlg = CExplodeDlg;
    static constexpr auto kRecord = &CExplodeDlg::m_Explode;
};
