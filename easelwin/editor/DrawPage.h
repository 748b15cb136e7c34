// The Draw page: the draw mode and the colour source of strokes, shapes and
// the whole-picture pass, with the mode's "Complement" and "Bit shifting"
// and the "Wrap FH" of free-hand strokes.
#pragma once

#include "ToolPage.h"

class QCheckBox;
class QListWidget;
class QRadioButton;
class QSpinBox;

class TDrawPage : public TToolPage {
public:
    explicit TDrawPage(TEaselwinForm& form) : TToolPage(form) {}

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    QListWidget* Draw_LB1 = nullptr;   // draw modes
    QListWidget* Draw_LB2 = nullptr;   // "Color choice"
    QRadioButton* Draw_rbt1 = nullptr; // "Complement"
    QSpinBox* Draw_ed1 = nullptr;      // "Bit shifting"
    QCheckBox* Draw_chk1 = nullptr;    // "Wrap FH"

private:
    // The controls into the engine's Draw page record.
    void ReadControls();
};
