// "Number Puzzle Settings": tiles across, how hard they are scrambled,
// bevelled borders and numbers with their colours.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "NumberPuzzle.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

class CNumberPuzzleDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CNumberPuzzleDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // Fill before exec(). The scramble buddy and both colour buttons hold addresses inside it, so
    // it can be assigned but is never replaced by another object.
    NumberPuzzleParams m_NumberPuzzle;

    void OnInitDialog();
    void OnOK();

    QSlider* Tiles() const { return m_tiles; }
    QLineEdit* TilesEdit() const { return m_tilesEdit; }
    QLineEdit* ScrambleEdit() const { return m_scrambleEdit; }
    QCheckBox* Borders() const { return m_borders; }
    QCheckBox* Numbers() const { return m_numbers; }
    QPushButton* TileColour() const { return m_tileColour; }
    QPushButton* NumberColour() const { return m_numberColour; }

private:
    // Must run after each change of m_bBorders or m_bNumbers, or the colour buttons keep their old
    // state.
    void Enable();

    QSlider* m_tiles;
    QLineEdit* m_tilesEdit;
    QLineEdit* m_scrambleEdit;
    // Points at the record's scramble power and at m_scrambleText below.
    SliderBuddy m_scramble;
    QString m_scrambleText;
    QCheckBox* m_borders;
    QCheckBox* m_numbers;
    QPushButton* m_tileColour;
    QPushButton* m_numberColour;
    // Unsigned, unlike the record's count; negative records are loaded as 0.
    unsigned m_uTiles = 0;
    // Working flags, 0 or 1, copied to the record in OnOK().
    int m_bBorders = 0, m_bNumbers = 0;
};

// Number 29 selects this dialog at compile time.
template <>
struct XformDialog<29> {
    using Dlg = CNumberPuzzleDlg;
    // Gives generic code the record as dialog.*kRecord.
    static constexpr auto kRecord = &CNumberPuzzleDlg::m_NumberPuzzle;
};
