// The Draw page: the draw mode and the colour source of strokes, shapes and
// the whole-picture pass.
#pragma once

#include "ToolPage.h"

class QListWidget;

class TDrawPage : public TToolPage {
public:
    explicit TDrawPage(TEaselwinForm& form) : TToolPage(form) {}

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    QListWidget* Draw_LB1 = nullptr; // draw modes
    QListWidget* Draw_LB2 = nullptr; // "Color choice"
};
