// "Dalmation Illusion Settings": the number and size of the blobs of each
// feature and the two colours.
#pragma once

#include "Dalmation.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class CDalmationDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CDalmationDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    DalmationParams m_Dalmation;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusBlobsA();
    void OnKillFocusBlobsB();
    void OnOK();

    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;

private:
    // Each holds pointers to a size in m_Dalmation, to its text below and to a slider, all
    // belonging to this object.
    SliderBuddy m_SizeA, m_SizeB;
    QString m_csSizeA, m_csSizeB;
    // Working counts, kept apart from the record so that the sliders and edits can change them
    // before OK.
    unsigned m_uBlobsA = 0, m_uBlobsB = 0;
    QCheckBox* m_wizard;
};

// Ties index 8 to this dialog and its parameter record.
template <>
struct XformDialog<8> {
    using Dlg = CDalmationDlg;
    static constexpr auto kRecord = &CDalmationDlg::m_Dalmation;
};
