// "Op Art Settings": the number of squares across, how the field shapes
// them (turn, size, both, or stretch and squeeze), outlines only, and the
// line and ground colours.
#pragma once

#include "DlgControls.h"
#include "OpArt.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;

class COpArtDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit COpArtDlg(QWidget* parent = nullptr);
    int exec() override;

    OpArtParams m_OpArt;

    void OnInitDialog();
    void OnGeometry(int geometry);
    void OnOK();

    IntSliderEdit* Squares() const { return m_squares; }
    QCheckBox* Outline() const { return m_outline; }
    int Geometry() const { return m_iGeometry; }

private:
    IntSliderEdit* m_squares;
    QCheckBox* m_outline;
    int m_iGeometry = 0;
    COLORREF m_crFore = 0xFFFFFF, m_crBack = 0x000000;
};

template <>
struct XformDialog<31> {
    using Dlg = COpArtDlg;
    static constexpr auto kRecord = &COpArtDlg::m_OpArt;
};
