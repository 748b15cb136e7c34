// CPntPaletteDlg: "Palette View", the entries of a palette as a grid of
// coloured cells with their count; the cell under the pointer is outlined
// and its red, green and blue values shown.
#pragma once

#include "BitmapTypes.h"
#include "PntDlg.h"

#include <vector>

class QLabel;

namespace controls {

class CPntPaletteDlg : public CPntDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 28105;

    explicit CPntPaletteDlg(QWidget* parent = nullptr);
    CPntPaletteDlg(QWidget* parent, const std::vector<PALETTEENTRY>& palette);

    void SetPalette(const std::vector<PALETTEENTRY>& palette);
    int EntryCount() const { return int(entries_.size()); }
    int Hover() const { return hover_; }
    QString CountText() const { return countText_; }
    QString ColourText() const;
    // The grid's area and the rectangle of cell `index` (empty outside the
    // grid), in the dialog's client coordinates.
    QRect GridArea() const;
    QRect CellRect(int index) const;
    // The cell at a client point, −1 for none.
    int CellAt(const QPoint& p) const;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* gridFrame_;
    QLabel* count_;
    QLabel* colour_;
    QString countText_;
    std::vector<PALETTEENTRY> entries_;
    int columns_ = 16;
    int hover_ = -1;
};

} // namespace controls
