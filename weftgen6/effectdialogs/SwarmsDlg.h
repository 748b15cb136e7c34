// "Swarm Settings": how many sticks, what the picture decides (places,
// sizes, angles), and their colours.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Swarms.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

// The two control pointers have no initialisers, so the constructor has to create both before
// CountSlider() or CountEdit() is used.
class CSwarmsDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CSwarmsDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    SwarmsParams m_Swarms;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusCount();
    void OnOK();

    QCheckBox* Check(int id) const;
    QAbstractButton* Button(int id) const;
    QSlider* CountSlider() const { return m_countSlider; }
    QLineEdit* CountEdit() const { return m_countEdit; }

private:
    void Enable();

    int m_iCount = 0;
    int m_bAngle = 0, m_bIntensity = 0, m_bSize = 0, m_bFromImage = 0;
    QSlider* m_countSlider;
    QLineEdit* m_countEdit;
};

// Binds the number 42 to this dialog and, through a pointer to member, to the record inside it, so
// code that knows only the number can build a Dlg and reach its settings as dlg.*kRecord.
template <>
struct XformDialog<42> {
    using Dlg = CSwarmsDlg;
    static constexpr auto kRecord = &CSwarmsDlg::m_Swarms;
};
