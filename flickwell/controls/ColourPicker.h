// CColourPicker: a drop-down combo whose value is a colour. The face shows
// the colour as a swatch; the popup shows a grid of named swatches with
// "Automatic" above and "More Colors..." (the desktop's colour dialog)
// below. Colours are 0x00BBGGRR; 0xFFFFFFFF is automatic.
#pragma once

#include "BitmapTypes.h"
#include "CoolCombo.h"

#include <string>
#include <vector>

namespace controls {

struct ColourTableEntry {
    COLORREF colour = 0;
    std::string name; // the swatch's tooltip
};

// The 40 built-in colours, shown in 8 columns.
const std::vector<ColourTableEntry>& BuiltInColours();

class CColourPickerPopup : public CCoolComboPopup {
    Q_OBJECT
public:
    CColourPickerPopup() = default;

    struct ColourParams {
        Params base;
        std::vector<COLORREF> colours;
        COLORREF current = kNoColour;
        COLORREF* customColours = nullptr; // 16 entries or none
    };
    virtual bool CreateColourPopup(const ColourParams& params);
    // A colour set by the picker while the popup is open.
    void SetColour(COLORREF colour);
    COLORREF Chosen() const { return chosen_; }
    void SetCustomColours(COLORREF* custom) { custom_ = custom; }
    // The selection that shows a colour: −2 automatic, its first grid index,
    // else the "More Colors..." item when there is one, else none.
    int IndexOf(COLORREF colour) const;

    // Runs "More Colors..." (also for tests, which answer the dialog).
    void RunColourDialog();
    bool InDialog() const { return inDialog_; }

protected:
    void OnSelectText() override;
    void OnSelectExtra(int k) override;
    void OnSelectItem(int i) override;
    void OnHover(int i) override;
    QSize CalcItemSize() override;
    void DrawItemContent(QPainter& p, int item, const QRect& r) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<COLORREF> colours_;
    COLORREF* custom_ = nullptr;
    COLORREF chosen_ = kNoColour;
    bool inDialog_ = false;
};

class CColourPicker : public CCoolCombo {
    Q_OBJECT
public:
    explicit CColourPicker(QWidget* parent = nullptr, unsigned id = 0);

    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return colour_; }
    // A table of colours; empty restores the built-in 40.
    void SetColours(const std::vector<ColourTableEntry>& table);
    const std::vector<ColourTableEntry>& Colours() const { return table_; }
    void SetCustomColours(COLORREF* custom);
    void SetSwatchInImage(bool inImage)
    {
        swatchInImage_ = inImage;
        update();
    }

    void DropDown() override;
    CColourPickerPopup* ColourPopup() const;

    intptr_t OnCoolComboNotify(const NMCOOLCOMBO& nm) override;

protected:
    virtual void DrawColourSwatch(QPainter& p, const QRect& r, bool enabled);
    void DrawFace(QPainter& p, const QRect& fill) override;
    void OnFaceClick() override {}
    intptr_t OnItemChosen(int colour) override;
    intptr_t OnTextChosen() override;
    intptr_t OnHover(int colour) override;

private:
    COLORREF colour_ = kNoColour;
    COLORREF* custom_ = nullptr;
    std::vector<ColourTableEntry> table_;
    bool swatchInImage_ = false;
};

} // namespace controls
