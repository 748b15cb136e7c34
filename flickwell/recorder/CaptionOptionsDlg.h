// "Caption Options": the look of the caption or the time/date box (style,
// colours, font, transparency, word wrap, one of nine positions) with a
// sample drawn as it is set.
#pragma once

#include "RecorderSettings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPainter;
class QRadioButton;

namespace flickwell {

class CColorWnd;

// Draws `text` in a box laid out by `spec` inside `area`: its font and
// colours, background unless transparent, drop or outlined shadow, word wrap
// (transparent boxes only) and the 3 x 3 position.
void DrawTextBox(QPainter& p, const QRect& area, const CTextOverlaySpec& spec, const QString& text);
// The font a spec makes; a height of 0 gives the fixed-pitch system font.
QFont OverlayFont(const CTextOverlaySpec& spec);

class CCaptionOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CCaptionOptionsDlg(const CTextOverlaySpec& spec, QWidget* parent = nullptr);
    const CTextOverlaySpec& Spec() const { return spec_; }

    QRadioButton* StyleChoice(int index) const { return styles_[size_t(index)]; }
    // row * 3 + column, top left first.
    QRadioButton* PositionChoice(int index) const { return positions_[size_t(index)]; }
    QCheckBox* TransparentBox() const { return transparent_; }
    QCheckBox* WordWrapBox() const { return wordWrap_; }

public slots:
    void accept() override;

private:
    // spec_ follows the controls as soon as one changes.
    void Update();
    void OnFont();
    void OnColor(int32_t CTextOverlaySpec::*field, CColorWnd* swatch);

    CTextOverlaySpec spec_;
    std::array<QRadioButton*, 3> styles_{};
    std::array<QRadioButton*, 9> positions_{};
    QCheckBox *transparent_, *wordWrap_;
    QWidget* sample_;
};

} // namespace flickwell
