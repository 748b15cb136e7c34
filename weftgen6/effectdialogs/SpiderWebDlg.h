// "Spider's Web Settings": rings, spokes, gravity, dew area, drop size and
// wobble; whether the threads show; how threads and drops are coloured (a
// fixed colour's button only serves "Fixed"); and the background.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "SpiderWeb.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

class CSpiderWebDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CSpiderWebDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    SpiderWebParams m_SpiderWeb;

    void OnInitDialog();
    // A colouring list's selection changed; false (with the message) when
    // the list has none.
    bool OnColouringChanged(QComboBox* list, int32_t* mode);
    void OnOK();

    IntSliderEdit* Rings() const { return m_rings; }
    IntSliderEdit* Spokes() const { return m_spokes; }
    IntSliderEdit* DewArea() const { return m_dew; }
    QComboBox* ThreadColouring() const { return m_threadList; }
    QComboBox* DropColouring() const { return m_dropList; }
    QPushButton* ThreadColour() const { return m_threadButton; }
    QPushButton* DropColour() const { return m_dropButton; }
    QCheckBox* Threads() const { return m_threads; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();
    void AddBuddyRow(class QGridLayout* grid, int row, const char* label, int editId, int sliderId, int maxLength);

    SliderBuddy m_GravityBuddy, m_WobbleBuddy, m_DropBuddy;
    QString m_csGravity, m_csWobble, m_csDrop;
    IntSliderEdit* m_rings;
    IntSliderEdit* m_spokes;
    IntSliderEdit* m_dew;
    QCheckBox* m_threads;
    QComboBox* m_threadList;
    QComboBox* m_dropList;
    QPushButton* m_threadButton;
    QPushButton* m_dropButton;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<40> {
    using Dlg = CSpiderWebDlg;
    static constexpr auto kRecord = &CSpiderWebDlg::m_SpiderWeb;
};
