// "Fendlaw settings": the tile count across, whether the rectangles are
// bordered, and the border and five palette colours.
#pragma once

#include "DlgControls.h"
#include "Fendlaw.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;

class CFendlawDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CFendlawDlg(QWidget* parent = nullptr);
    int exec() override;

    FendlawParams m_Fendlaw;

    void OnInitDialog();
    void OnOK();

    IntSliderEdit* Tiles() const { return m_tiles; }
    QCheckBox* Bordered() const { return m_bordered; }

private:
    IntSliderEdit* m_tiles;
    QCheckBox* m_bordered;
};

template <>
struct XformDialog<26> {
    using Dlg = CFendlawDlg;
    static constexpr auto kRecord = &CFendlawDlg::m_Fendlaw;
};
