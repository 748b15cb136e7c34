// The Colors page: nineteen colour exchanges of a pixel's channels, with the
// foreground and background colours, a cast colour and a tolerance, and the
// palette reduction of the whole picture. Strokes exchange the pixels they
// cover; "Image" exchanges the whole picture.
#pragma once

#include "Colorexchange.h"
#include "ToolPage.h"

#include <functional>
#include <optional>

class QFrame;
class QListWidget;
class QSpinBox;

class TColorsPage : public TToolPage {
public:
    explicit TColorsPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;
    void Colors_shp1MouseDown();

    QListWidget* Colors_LB1 = nullptr;
    QSpinBox* Colors_ed1 = nullptr; // "Pal. entries"
    QSpinBox* Colors_ed2 = nullptr; // "FB tolerance"
    QFrame* Colors_shp1 = nullptr;  // the cast colour
    // The colour chooser: the picked colour, or nothing when cancelled.
    std::function<std::optional<uint32_t>(uint32_t initial)> ChooseColour;

    TColourPages Engine;

private:
    void ShowCastColour(uint32_t colour);
    uint32_t swatch_ = 0x808080;
};
