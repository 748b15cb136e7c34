// "Mosaic settings": geometry, tile size and spacing, the floor (through
// the Background designer) and the highlight side and colour.
#pragma once

#include "DlgHelpers.h"
#include "Mosaic.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QAbstractButton;
class QLineEdit;
class QSlider;

class CMosaicDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CMosaicDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Assign this before exec(), which loads the widgets from it. The slider buddies and the
    // sample painters refer to this very object.
    MosaicParams m_Mosaic;

    void OnInitDialog();
    void OnGeometry(int geometry);
    void OnHiliteSide(int side);
    void OnWizard();
    void OnSliderMoved();
    void OnKillFocusTileSize();
    void OnKillFocusSpacing();
    void OnBackground();
    void OnHiliteColor();
    void OnOK();

    // Finds push and radio buttons alike through their common base; null if no button has the id.
    QAbstractButton* Button(int id) const;
    QSlider* TileSlider() const { return m_tileSlider; }
    QSlider* SpacingSlider() const { return m_spacingSlider; }
    QLineEdit* TileEdit() const { return m_tileEdit; }
    QLineEdit* SpacingEdit() const { return m_spacingEdit; }

private:
    // These hold the addresses of fields in m_Mosaic and of the two strings below, so they are
    // valid only as long as the dialog lives.
    SliderBuddy m_TileBuddy, m_SpacingBuddy;
    QString m_csTileSize, m_csSpacing;
    QSlider* m_tileSlider;
    QSlider* m_spacingSlider;
    QLineEdit* m_tileEdit;
    QLineEdit* m_spacingEdit;
    QCheckBox* m_wizard;
};

// Number 27 selects this dialog at compile time.
template <>
struct XformDialog<27> {
    using Dlg = CMosaicDlg;
    // Lets generic code reach the record as dialog.*kRecord.
    static constexpr auto kRecord = &CMosaicDlg::m_Mosaic;
};
