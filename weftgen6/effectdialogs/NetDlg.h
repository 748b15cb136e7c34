// "Net settings": how many threads, horizontal, vertical or both, a soft
// blur under them, their colour, and the background.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "Net.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

class CNetDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CNetDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Set this before exec(); the colour button and the background group keep working on this
    // object by pointer.
    NetParams m_Net;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusThreads();
    void OnOK();

    QCheckBox* WizardCheck() const { return m_wizard; }
    QCheckBox* BlurCheck() const { return m_blur; }
    QComboBox* Geometry() const { return m_geometry; }
    QSlider* ThreadsSlider() const { return m_threadsSlider; }
    QLineEdit* ThreadsEdit() const { return m_threadsEdit; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    // Called after loading, on a click on the wizard box and after a change of background.
    void Enable();

    // The combo box text, not a NET_ constant; OnOK() translates it by its first letter.
    QString m_csGeometry;
    // Working copy of the count; the edit accepts 20 to 2000, while the slider has its own limits.
    int m_iThreads = 0;
    int m_bBlur = 0;
    QCheckBox* m_wizard;
    QCheckBox* m_blur;
    QComboBox* m_geometry;
    QSlider* m_threadsSlider;
    QLineEdit* m_threadsEdit;
    BackgroundGroup m_background;
};

// Number 28 selects this dialog at compile time.
template <>
struct XformDialog<28> {
    using Dlg = CNetDlg;
    // For a dialog d, d.*kRecord is the NetParams to load and read back.
    static constexpr auto kRecord = &CNetDlg::m_Net;
};
