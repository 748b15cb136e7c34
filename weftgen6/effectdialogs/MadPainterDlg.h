// "Mad Painter Settings": the number of brush strokes, their average width
// and length, the painter's madness, and the background.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "MadPainter.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

// Forward declarations are enough because the header only stores and returns pointers to these
// widgets.
class QCheckBox;
class QLineEdit;
class QSlider;

// CXformDlg has to stay the first base: moc expects the QObject side of a multiple inheritance to
// come first.
class CMadPainterDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CMadPainterDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    MadPainterParams m_MadPainter;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusStrokes();
    void OnOK();

    QCheckBox* WizardCheck() const { return m_wizard; }
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    SliderBuddy m_WidthBuddy, m_LengthBuddy, m_MadnessBuddy;
    QString m_csWidth, m_csLength, m_csMadness;
    double m_dWidth = 0.0, m_dLength = 0.0, m_dMadness = 0.0;
    int m_iStrokes = 0;
    QCheckBox* m_wizard;
    BackgroundGroup m_background;
};

// Ties number 23 to this dialog at compile time; a second full specialization for 23 would not
// compile beside it.
template <>
struct XformDialog<23> {
    using Dlg = CMadPainterDlg;
    // A pointer to member: for a dialog d, d.*kRecord is its MadPainterParams, so generic code
    // needs no field name.
    static constexpr auto kRecord = &CMadPainterDlg::m_MadPainter;
};
