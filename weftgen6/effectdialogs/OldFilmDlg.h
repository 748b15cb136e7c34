// "Old Film Settings": how dirty and scratched the film is, sprocket holes,
// and processing errors.
#pragma once

#include "DlgHelpers.h"
#include "EffectControls.h"
#include "OldFilm.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

// CXformDlg has to stay the first base: moc expects the QObject side of a class with Q_OBJECT to
// come first, and DataExchange after it.
class COldFilmDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit COldFilmDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    OldFilmParams m_OldFilm;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusDirt();
    void OnKillFocusScratches();
    void OnOK();

    QCheckBox* Check(int id) const;
    QSlider* DirtSlider() const { return m_dirtSlider; }
    QSlider* ScratchesSlider() const { return m_scratchesSlider; }
    QLineEdit* DirtEdit() const { return m_dirtEdit; }
    QLineEdit* ScratchesEdit() const { return m_scratchesEdit; }

private:
    int m_iDirt = 0, m_iScratches = 0, m_bSprockets = 0, m_bErrors = 0;
    // These pointers have no initialisers, so the constructor must set all five before an accessor
    // is called.
    QCheckBox* m_wizard;
    QSlider* m_dirtSlider;
    QSlider* m_scratchesSlider;
    QLineEdit* m_dirtEdit;
    QLineEdit* m_scratchesEdit;
};

template <>
struct XformDialog<30> {
    using Dlg = COldFilmDlg;
    // A pointer to a member, not to an object: code that knows only the number 30 can reach a
    // dialog's record as dlg.*kRecord.
    static constexpr auto kRecord = &COldFilmDlg::m_OldFilm;
};
