// "Stardust Settings": the number of stars, the share of them with spikes
// and whether those have halos, the spikes' size (a real slider with its
// edit) and the energy of the background's glow.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "StarDust.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CStarDustDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CStarDustDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    StarDustParams m_StarDust;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Stars() const { return m_stars; }
    IntSliderEdit* Spiked() const { return m_spiked; }
    IntSliderEdit* Energy() const { return m_energy; }
    QCheckBox* Halos() const { return m_halos; }
    QSlider* SpikeSlider() const { return m_spikeSlider; }
    QLineEdit* SpikeEdit() const { return m_spikeEdit; }

private:
    SliderBuddy m_SpikeBuddy;
    QString m_csSpike;
    IntSliderEdit* m_stars;
    IntSliderEdit* m_spiked;
    IntSliderEdit* m_energy;
    QCheckBox* m_halos;
    QSlider* m_spikeSlider;
    QLineEdit* m_spikeEdit;
};

template <>
struct XformDialog<41> {
    using Dlg = CStarDustDlg;
    static constexpr auto kRecord = &CStarDustDlg::m_StarDust;
};
